import QtQuick 2.0

// The page a side panel shows while it has nothing of its own: the window's
// colour, no bindings to the data server.
Rectangle {
    color: "#434650"
}
