import QtQuick 2.2

// The two spin arrows beside a numeric field. Holding an arrow repeats after
// 400 ms, faster each time down to every 50 ms.
Item {
    id: spinner
    width: 18
    height: 25
    state: "ALIVED"

    signal hovered()
    signal alived()
    signal plusClicked()
    signal minusClicked()

    property int repeatInterval: 100
    property bool repeatPlus: true

    function fire() {
        if (repeatPlus)
            plusClicked()
        else
            minusClicked()
    }
    function startRepeat(plus) {
        repeatPlus = plus
        repeatTimer.stop()
        delay.restart()
    }
    function stopRepeat() {
        delay.stop()
        repeatTimer.stop()
    }

    Timer {
        id: delay
        interval: 400
        onTriggered: {
            repeatTimer.interval = spinner.repeatInterval
            repeatTimer.restart()
        }
    }
    Timer {
        id: repeatTimer
        repeat: true
        onTriggered: {
            spinner.fire()
            if (spinner.repeatInterval > 50) {
                spinner.repeatInterval -= 10
                interval = spinner.repeatInterval
            }
        }
    }

    Repeater {
        model: [ { name: "plus", y: 2 }, { name: "minus", y: 12 } ]
        Image {
            cache: false
            y: modelData.y
            width: 18
            height: 10
            source: "images/spin_" + modelData.name + "_" + (area.pressed ? "p" : area.containsMouse ? "h" : "n") + ".png"
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                onEntered: { spinner.state = "HOVERED"; spinner.hovered() }
                onExited: { spinner.state = "ALIVED"; spinner.stopRepeat(); spinner.alived() }
                onPressed: spinner.startRepeat(modelData.name === "plus")
                onReleased: {
                    spinner.stopRepeat()
                    if (modelData.name === "plus")
                        spinner.plusClicked()
                    else
                        spinner.minusClicked()
                }
            }
        }
    }
    states: [ State { name: "ALIVED" }, State { name: "HOVERED" } ]
}
