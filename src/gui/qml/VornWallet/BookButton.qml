import QtQuick
import QtQuick.Controls.Basic

// The one push button of every page: paper, dark red main actions, light
// labels on the dark cover and header.
Button {
    id: control

    property bool primary: false
    property bool selected: false
    property bool leftAligned: false
    property bool coverAction: false
    // For a button that spends, sends or discards: it takes a press only
    // once it has stood still, uncovered, where the press lands for a
    // moment. A press soon after it appeared, moved or came out from under
    // something on screen (a band above it came or went, the page scrolled,
    // the window changed, a notice over it went) was aimed at what stood
    // there before.
    property bool stillBeforePress: false
    readonly property int stillTime: 500
    // Where it stood when last looked at (none since it appeared), and since
    // when; the parts a press would not reach then.
    property rect seenAt: Qt.rect(NaN, NaN, 0, 0)
    property real stillSince: 0
    property int coveredBefore: 0
    // The wait counts from the first frame on screen that shows it where it
    // stands: the frame's number while it is still to come, else 0.
    property real firstFrame: 0
    // The frame that shows it ready (stood still, and enabled again after a
    // wait for the controller): a press counts only once that is on screen.
    property real readyFrame: 0
    onLooksReadyChanged: if (stillBeforePress && looksReady) readyFrame = frames().synced + 1
    property bool keyRefused: false
    // It has stood still long enough to take a press. Until then it looks as
    // a disabled button does, so that a press it would drop is not made
    // unseen; the look and the press ask the same clock.
    property bool settled: true
    readonly property bool looksReady: enabled && settled

    function frames() {
        const shown = Window.window ? mobile.frames(Window.window) : null
        return shown && shown.synced !== undefined ? shown : { synced: 0, shown: -1, shownAt: 0 }
    }
    function appeared() {
        seenAt = Qt.rect(NaN, NaN, 0, 0)
        // What is set now is in the next frame synchronised.
        firstFrame = frames().synced + 1
        recheck()
    }
    // Where the button stands in the window, and what covers it: a new place
    // or size, or a part that stops being covered, starts the wait anew. The
    // first place after it appeared is part of its appearing.
    function notePlace() {
        const covered = mobile.coveredParts(control)
        const uncovered = coveredBefore & ~covered
        coveredBefore = covered
        const at = mapToItem(null, 0, 0, width, height)
        const same = at.x === seenAt.x && at.y === seenAt.y && at.width === seenAt.width && at.height === seenAt.height
        if (!same && isNaN(seenAt.x)) {
            seenAt = at
        } else if (!same || uncovered !== 0) {
            appeared()
            seenAt = at
        }
    }
    // Settled or not by the clock; while not, looked at again when it would be.
    function recheck() {
        const shown = frames()
        if (firstFrame > 0 && shown.shown >= firstFrame) {
            firstFrame = 0
            stillSince = shown.shownAt
        }
        const waited = firstFrame > 0 ? -1 : mobile.milliseconds() - stillSince
        settled = waited >= stillTime
        if (settled) {
            settleTimer.stop()
        } else {
            // A frame still to come is looked for at the next one.
            settleTimer.interval = waited < 0 ? 16 : Math.max(1, Math.min(stillTime, stillTime - waited))
            settleTimer.restart()
        }
    }
    // Whether a press now counts: stood still, and shown ready on screen.
    function standsStill() {
        notePlace()
        recheck()
        return settled && frames().shown >= readyFrame
    }
    function activationKey(key) {
        return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    Component.onCompleted: if (stillBeforePress) appeared()
    onVisibleChanged: {
        if (stillBeforePress && visible)
            appeared()
        else if (!visible)
            settleTimer.stop()
    }
    Timer {
        id: settleTimer
        repeat: false
        onTriggered: if (control.stillBeforePress && control.visible) control.standsStill()
    }
    // Each frame, once the layouts have placed everything.
    Connections {
        target: control.stillBeforePress && control.visible ? control.Window.window : null
        function onAfterAnimating() {
            control.notePlace()
            if (!control.settled)
                control.recheck()
        }
    }
    // A press too soon is taken here and dropped; any other goes on to the button.
    MouseArea {
        anchors.fill: parent
        z: 1
        enabled: control.stillBeforePress
        acceptedButtons: Qt.AllButtons
        onPressed: function (mouse) { mouse.accepted = !control.standsStill() }
    }
    // The keys that press it, the same; a key held down stays refused until it is let go.
    Keys.onPressed: function (event) {
        if (stillBeforePress && activationKey(event.key) && (keyRefused || !standsStill())) {
            keyRefused = true
            event.accepted = true
        }
    }
    Keys.onReleased: function (event) {
        if (keyRefused && activationKey(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                keyRefused = false
        }
    }

    font.pixelSize: 14
    font.weight: primary || selected ? Font.DemiBold : Font.Medium
    implicitHeight: Math.max(44, label.implicitHeight + 10)
    leftPadding: 14
    rightPadding: 14
    hoverEnabled: true

    contentItem: Text {
        id: label
        text: control.text
        font: control.font
        horizontalAlignment: control.leftAligned ? Text.AlignLeft : Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        color: !control.looksReady ? "#6d5d52"
             : control.primary || control.coverAction ? "#fff5dc" : "#471e1b"
    }

    background: Rectangle {
        radius: 4
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? "#955619" : control.coverAction ? "#b19358" : "#cdbb97"
        color: !control.looksReady ? "#e8ddc5"
             : control.primary ? (control.down ? "#4b1c17" : control.hovered ? "#743026" : "#62251e")
             : control.coverAction ? (control.hovered ? "#6a2d1d" : "#401a14")
             : control.selected ? "#decca5"
             : control.hovered ? "#eddfbf" : "#f8efd9"
    }
}
