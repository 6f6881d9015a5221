import QtQuick 2.2
import com.orvane.DataProvider 1.0

// The pages of one section, side by side, moved by the arrows and the dots.
Item {
    id: notebook
    property DataProvider dataProvider: null
    property var keys: []
    property int controlHeight: 32
    property int controlsPerPage: -1
    property real viewHeight: height
    // A page's control changed its form and the view took that page's height:
    // the section follows it and the pages are not rebuilt for it.
    property bool followingPage: false
    property int pageCount: 0
    readonly property bool propertiesPage: dataProvider !== null
                                           && dataProvider.controlId === DataProvider.PropertiesControl
    readonly property int navigatorHeight: 20

    // The controls of the page shown took this height between them.
    signal itemsHeightChanged(real height)

    function rebuild() {
        pagesModel.clear()
        pageCount = 0
        if (!dataProvider || viewHeight <= 0) {
            notifySelected()
            return
        }
        controlHeight = propertiesPage ? viewHeight - 36 : 32
        controlsPerPage = controlHeight > 0 ? Math.floor((viewHeight - 16) / controlHeight) : 0
        var all = []
        for (var i = 0; i < dataProvider.controlsCount; ++i)
            all.push(dataProvider.controlCodeAt(i))
        keys = all
        if (controlsPerPage <= 0) {
            notifySelected()
            return
        }
        pageCount = Math.ceil(all.length / controlsPerPage)
        for (var p = 0; p < pageCount; ++p)
            pagesModel.append({ first: p * controlsPerPage,
                                last: Math.min((p + 1) * controlsPerPage, all.length) })
        pages.currentIndex = 0
        pages.positionViewAtBeginning()
        dotsPlacement.restart()
        notifySelected()
    }
    // The view's height changed (a dock resized, the status bar's progress
    // shown or hidden during a render). Pages that still hold the same
    // controls are kept: rebuilding them would take the field the person is
    // typing in from under the keys.
    function refit() {
        if (dataProvider && viewHeight > 0 && pageCount > 0 && dataProvider.controlsCount === keys.length) {
            var height = propertiesPage ? viewHeight - 36 : 32
            var perPage = height > 0 ? Math.floor((viewHeight - 16) / height) : 0
            if (perPage === controlsPerPage) {
                controlHeight = height
                return
            }
        }
        rebuild()
    }
    function keysOf(first, last) {
        return keys.slice(first, last)
    }
    function notifySelected() {
        if (!propertiesPage || !dataProvider)
            return
        if (pageCount === 0 || pages.currentIndex < 0)
            dataProvider.notifyPropertiesControlSelected(0)
        else
            dataProvider.notifyPropertiesControlSelected(keys[pages.currentIndex * controlsPerPage])
    }
    function openPage(index) {
        if (index >= 0 && index < pageCount)
            pages.currentIndex = index
    }

    onViewHeightChanged: rebuildTimer.restart()
    onHeightChanged: if (!followingPage) viewHeight = height
    function followHeight() {
        followingPage = false
        viewHeight = height
    }
    function pageResized(controlsHeight, contentHeight) {
        followingPage = true
        itemsHeightChanged(controlsHeight)
        viewHeight = contentHeight
        rebuildTimer.stop()
    }
    Connections {
        target: notebook.dataProvider
        function onDataChanged() {
            notebook.followingPage = false
            notebook.viewHeight = notebook.height
            notebook.rebuild()
        }
    }
    Timer {
        id: rebuildTimer
        interval: 200
        onTriggered: notebook.refit()
    }

    ListModel { id: pagesModel }

    ListView {
        id: pages
        objectName: "notebookPages"
        anchors.fill: parent
        anchors.bottomMargin: notebook.pageCount > 1 ? notebook.navigatorHeight : 0
        orientation: ListView.Horizontal
        interactive: false
        clip: true
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 400
        model: pagesModel
        onCurrentIndexChanged: notebook.notifySelected()
        delegate: NotebookPage {
            width: pages.width
            height: pages.height
            dataProvider: notebook.dataProvider
            keys: notebook.keysOf(model.first, model.last)
            onContentResized: notebook.pageResized(controlsHeight(), contentHeight())
        }
    }

    // Arrows at both edges: shown while the mouse is over them and a further
    // page exists that way.
    Repeater {
        model: [ -1, 1 ]
        Item {
            id: arrow
            readonly property int direction: modelData
            readonly property bool further: direction < 0 ? pages.currentIndex > 0
                                                          : pages.currentIndex < notebook.pageCount - 1
            objectName: direction < 0 ? "arrowLeft" : "arrowRight"
            width: 20
            anchors.top: parent.top
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 32
            x: direction < 0 ? 0 : notebook.width - width
            opacity: arrowMouse.containsMouse && further ? 0.2 : 0
            Rectangle { anchors.fill: parent; radius: 5; color: "black" }
            Canvas {
                id: triangle
                width: 10
                height: 50
                anchors.centerIn: parent
                scale: arrowMouse.pressed ? 0.8 : 1
                Behavior on scale { NumberAnimation { duration: 100 } }
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = "white"
                    ctx.lineWidth = 2.5
                    ctx.beginPath()
                    if (arrow.direction > 0) {
                        ctx.moveTo(1.5, 1.5); ctx.lineTo(8.5, 25); ctx.lineTo(1.5, 48.5)
                    } else {
                        ctx.moveTo(8.5, 1.5); ctx.lineTo(1.5, 25); ctx.lineTo(8.5, 48.5)
                    }
                    ctx.stroke()
                }
            }
            MouseArea {
                id: arrowMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: if (arrow.further) notebook.openPage(pages.currentIndex + arrow.direction)
            }
        }
    }

    // The dots: one per page, none for a single page.
    Item {
        id: dotsStrip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 45
        anchors.rightMargin: 45
        anchors.bottom: parent.bottom
        height: 20
        clip: true
        visible: notebook.pageCount > 1
        Row {
            id: dots
            objectName: "notebookDots"
            height: parent.height
            spacing: 10
            Behavior on x { NumberAnimation { duration: 400; easing.type: Easing.OutQuart } }
            Repeater {
                model: notebook.pageCount > 1 ? notebook.pageCount : 0
                Item {
                    objectName: "notebookDot_" + index
                    width: 10
                    height: 20
                    Rectangle {
                        anchors.centerIn: parent
                        width: dotMouse.containsMouse ? 6 : 4
                        height: width
                        radius: width / 2
                        color: index === pages.currentIndex ? "#dcdfe9" : "black"
                    }
                    MouseArea {
                        id: dotMouse
                        width: 20
                        height: 20
                        anchors.centerIn: parent
                        hoverEnabled: true
                        onClicked: notebook.openPage(index)
                    }
                }
            }
        }
        function place() {
            var rowWidth = notebook.pageCount * 20 - 10
            if (rowWidth <= width) {
                dots.x = (width - rowWidth) / 2
                return
            }
            var dotX = pages.currentIndex * 20 + dots.x
            if (dotX < 30)
                dots.x += 30 - dotX
            else if (dotX > width - 30)
                dots.x -= dotX - (width - 30)
        }
        Connections {
            target: pages
            function onCurrentIndexChanged() { dotsStrip.place() }
        }
        Timer {
            id: dotsPlacement
            interval: 300
            onTriggered: dotsStrip.place()
        }
    }
}
