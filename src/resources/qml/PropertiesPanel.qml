import QtQuick 2.2
import com.orvane.DataProvider 1.0

// The parameters frame of the Properties section: the template chooser over
// a notebook of one parameter page per group.
Item {
    id: frame
    property DataProvider dataProvider: null

    width: 200
    height: 280

    TemplatesControl {
        id: templates
        objectName: "templatesControl"
        y: 10
        anchors.horizontalCenter: parent.horizontalCenter
        dataProvider: frame.dataProvider
    }
    NotebookPanel {
        id: notebook
        objectName: "propertiesNotebook"
        y: templates.height - 8
        width: parent.width
        height: frame.height - templates.height
        dataProvider: frame.dataProvider
    }
}
