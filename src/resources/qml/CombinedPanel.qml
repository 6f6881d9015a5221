import QtQuick 2.2
import com.orvane.DataProvider 1.0

// One collapsible section of the Properties panel: the caption, the pages of
// its provider and a bottom edge that resizes it.
Item {
    id: section
    property DataProvider dataProvider: null
    property real maximizedHeight: 100
    property int controlsPerPage: 5
    // What the user last chose with the bottom edge; a page with fewer
    // controls shows them all without forgetting it.
    property int chosenPerPage: 5
    property var codeControl: 0
    property int controlHeight: 32
    property int navigatorHeight: 16
    property int controlsCount: 0
    readonly property int captionHeight: 20
    readonly property bool propertiesPage: dataProvider !== null
                                           && dataProvider.controlId === DataProvider.PropertiesControl

    signal resizeStarted()
    signal resizeFinished()

    objectName: dataProvider ? "section_" + dataProvider.pageState : "section"
    state: "MAXIMIZED"
    property bool shown: false
    // A section without controls takes no room in the panel's list.
    height: !shown ? 0 : state === "MAXIMIZED" ? maximizedHeight : captionHeight
    visible: shown
    clip: true
    Behavior on height { id: heightAnimation; NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }

    function navigatorFor(perPage) {
        return controlsCount <= perPage ? 16 : 35
    }
    function updateSize() {
        maximizedHeight = captionHeight + controlHeight * controlsPerPage + navigatorHeight
    }
    function refill() {
        if (!dataProvider)
            return
        codeControl = dataProvider.controlId
        controlsCount = dataProvider.controlsCount
        // Nothing to show (the selection went, or holds nothing of this
        // kind): the section gives its room back, as before any selection.
        if (controlsCount === 0) {
            shown = false
            return
        }
        shown = true
        controlsPerPage = propertiesPage ? 1 : chosenPerPage
        controlHeight = propertiesPage ? 200 : 32
        if (controlsCount <= controlsPerPage) {
            controlsPerPage = controlsCount
            navigatorHeight = 16
        } else {
            navigatorHeight = 35
        }
        updateSize()
    }
    function resnap(space) {
        var perPage = Math.ceil(space / controlHeight)
        controlsPerPage = Math.max(1, Math.min(perPage, controlsCount))
        chosenPerPage = controlsPerPage
        navigatorHeight = navigatorFor(controlsPerPage)
        updateSize()
    }

    Connections {
        target: section.dataProvider
        function onDataChanged() { section.refill() }
    }
    Component.onCompleted: refill()

    Text {
        id: caption
        objectName: "sectionCaption"
        width: parent.width
        height: section.captionHeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignBottom
        text: section.dataProvider ? section.dataProvider.getTitle() : ""
        font.family: "ProximaNova-Semibold"
        font.pointSize: 10
        font.bold: true
        font.letterSpacing: 1
        color: captionMouse.containsMouse ? "#f0f4fd" : "#dcdfe9"
        MouseArea {
            id: captionMouse
            anchors.fill: parent
            hoverEnabled: true
            onDoubleClicked: section.state = section.state === "MAXIMIZED" ? "MINIMIZED" : "MAXIMIZED"
        }
    }

    Item {
        id: contents
        y: section.captionHeight
        width: parent.width
        height: section.height - 12
        enabled: section.state === "MAXIMIZED"
        opacity: enabled ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        PropertiesPanel {
            id: parameters
            visible: section.propertiesPage
            width: parent.width
            height: parent.height
            dataProvider: section.propertiesPage ? section.dataProvider : null
        }
        NotebookPanel {
            id: notebook
            visible: !section.propertiesPage
            width: parent.width
            height: parent.height
            dataProvider: section.propertiesPage ? null : section.dataProvider
            // Sized as for its own count: the caption, the controls as they
            // now stand and the navigator's strip.
            onItemsHeightChanged: section.maximizedHeight = section.captionHeight + height + section.navigatorHeight
        }
    }

    // The bottom edge: drag to resize, double click for one or all controls
    // per page.
    Item {
        id: bottomEdge
        objectName: "sectionEdge"
        readonly property bool active: section.state === "MAXIMIZED" && !section.propertiesPage
                                       && section.controlsCount > 0
        width: parent.width
        height: 5
        y: section.height - height
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "black"
            opacity: edgeMouse.containsMouse && bottomEdge.active ? 0.1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        MouseArea {
            id: edgeMouse
            property real pressY: 0
            property real startHeight: 0
            anchors.fill: parent
            anchors.topMargin: -5
            anchors.bottomMargin: -5
            hoverEnabled: true
            enabled: bottomEdge.active
            cursorShape: Qt.SizeVerCursor
            onPressed: {
                pressY = mapToItem(null, mouse.x, mouse.y).y
                startHeight = section.height
                heightAnimation.enabled = false
                notebook.followHeight()
                section.resizeStarted()
            }
            onPositionChanged: {
                if (!pressed)
                    return
                var y = mapToItem(null, mouse.x, mouse.y).y
                section.maximizedHeight = Math.max(section.captionHeight + section.navigatorHeight,
                                                   startHeight + y - pressY)
            }
            onReleased: {
                heightAnimation.enabled = true
                section.resnap(section.maximizedHeight - section.captionHeight - section.navigatorHeight)
                section.resizeFinished()
            }
            onCanceled: {
                heightAnimation.enabled = true
                section.resizeFinished()
            }
            onDoubleClicked: {
                notebook.followHeight()
                section.controlsPerPage = section.controlsPerPage === 1 ? section.controlsCount : 1
                section.chosenPerPage = section.controlsPerPage
                section.navigatorHeight = section.navigatorFor(section.controlsPerPage)
                section.updateSize()
            }
        }
    }
    states: [ State { name: "MAXIMIZED" }, State { name: "MINIMIZED" } ]
}
