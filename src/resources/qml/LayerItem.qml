import QtQuick 2.2
import com.orvane.ModelItem 1.0

// The content of a row after the kind of its object.
Item {
    id: layerItem
    property ModelItem modelItem: null
    property bool selectedRow: false

    Loader {
        anchors.fill: parent
        sourceComponent: !layerItem.modelItem ? null
                         : layerItem.modelItem.isSection() ? section
                         : layerItem.modelItem.isFreemesh() ? freemesh : template
    }
    Component { id: section; SectionControl { modelItem: layerItem.modelItem; selectedRow: layerItem.selectedRow } }
    Component { id: freemesh; FreemeshControl { modelItem: layerItem.modelItem; selectedRow: layerItem.selectedRow } }
    Component { id: template; TemplateControl { modelItem: layerItem.modelItem; selectedRow: layerItem.selectedRow } }
}
