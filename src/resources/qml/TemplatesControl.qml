import QtQuick 2.2
import com.orvane.DataProvider 1.0

// The chooser of a group's template kind, five kinds per chooser page.
Item {
    id: chooser
    property DataProvider dataProvider: null
    property var codeControl: 0
    property int kindsPerPage: 5
    property int pageWidth: 35
    property int currentIndex: -1
    property int currentPage: -1
    property int lastPage: 0
    property var kinds: []
    property bool editable: dataProvider !== null && codeControl !== 0
                            && dataProvider.getBoolValue(codeControl, DataProvider.IsEnabled)

    width: 174
    height: 50
    visible: false
    enabled: editable
    opacity: editable ? 1 : 0.6

    onDataProviderChanged: {
        kinds = dataProvider ? dataProvider.getTemplatesStr().split(",").filter(function (s) { return s.length > 0 }) : []
        lastPage = Math.max(0, Math.floor((kinds.length - 1) / kindsPerPage))
        dotsModel.clear()
        var dots = lastPage <= 2 ? lastPage + 1 : 3
        for (var i = 0; i < dots; ++i)
            dotsModel.append({ page: i })
    }
    onCurrentIndexChanged: currentPage = currentIndex < 0 ? -1 : Math.floor(currentIndex / kindsPerPage)

    function select(key) {
        if (!dataProvider)
            return
        if (key === 0 || key === undefined) {
            visible = false
            return
        }
        var kind = dataProvider.getVariantValue(key, DataProvider.TemplateType)
        for (var i = 0; i < kinds.length; ++i) {
            if (Number(kinds[i]) === Number(kind)) {
                codeControl = key
                visible = true
                currentIndex = i
                return
            }
        }
    }
    function pick(index) {
        if (!dataProvider || !dataProvider.getBoolValue(codeControl, DataProvider.IsEnabled))
            return
        currentIndex = index
        dataProvider.setVariantValue(codeControl, DataProvider.TemplateType, Number(kinds[index]))
        dataProvider.notifyValuesChanged()
        dataProvider.editFinished()
    }

    Connections {
        target: chooser.dataProvider
        function onPropertiesControlSelected(key) { chooser.select(key) }
        function onValuesChanged() { chooser.editable = Qt.binding(function () {
            return chooser.dataProvider !== null && chooser.codeControl !== 0
                    && chooser.dataProvider.getBoolValue(chooser.codeControl, DataProvider.IsEnabled) }) }
    }

    Item {
        id: window
        anchors.fill: parent
        anchors.bottomMargin: 15
        clip: true
        Row {
            id: kindsRow
            x: 2 - (chooser.currentPage > 0 ? chooser.pageWidth * chooser.kindsPerPage * chooser.currentPage : 0)
            y: 2
            spacing: 6
            Behavior on x { NumberAnimation { duration: 600; easing.type: Easing.OutQuart } }
            Repeater {
                model: chooser.kinds
                TemplateItem {
                    index: model.index
                    typeCode: Number(modelData)
                    selected: model.index === chooser.currentIndex
                    onClicked: chooser.pick(index)
                }
            }
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: -5
        Repeater {
            model: ListModel { id: dotsModel }
            Item {
                width: 15
                height: 15
                Rectangle {
                    anchors.centerIn: parent
                    width: 4
                    height: 4
                    radius: 2
                    color: model.page === chooser.currentPage ? "#dcdfe9" : "black"
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: chooser.editable
                    onClicked: chooser.currentPage = model.page
                }
            }
        }
    }
}
