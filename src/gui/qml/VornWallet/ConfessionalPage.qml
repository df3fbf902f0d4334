import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "Texts.js" as Texts

// The confessional chat: the chat service holds the rooms, the nickname and
// the messages; the page only shows them and passes the user's actions on.
ColumnLayout {
    id: chat

    spacing: 10

    // The number of messages last scrolled to: edits in place keep the view where it is.
    property int seenCount: -1

    function followMessages() {
        const count = confessional.messages.length
        if (count === seenCount)
            return
        seenCount = count
        messageList.stickToEnd = true
        Qt.callLater(function () { messageList.positionViewAtEnd() })
    }

    Component.onCompleted: {
        confessional.setVisible(true)
        followMessages()
    }
    Component.onDestruction: {
        if (typeof confessional !== "undefined" && confessional)
            confessional.setVisible(false)
    }

    Connections {
        target: confessional
        function onChanged() { chat.followMessages() }
        function onSent() { message.clear() }
    }

    ComboBox {
        id: rooms
        objectName: "confessionalRooms"
        Layout.fillWidth: true
        enabled: !confessional.busy
        model: confessional.rooms
        textRole: "name"
        valueRole: "code"
        Accessible.name: qsTr("Místnost")
    }

    RowLayout {
        Layout.fillWidth: true
        BookButton {
            objectName: "confessionalJoin"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            enabled: !confessional.busy && rooms.currentIndex >= 0
            text: qsTr("Vstoupit")
            onClicked: confessional.join(rooms.currentValue)
        }
        BookButton {
            objectName: "confessionalLeave"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            visible: confessional.joined
            enabled: !confessional.busy
            text: qsTr("Odejít")
            onClicked: confessional.leave()
        }
    }

    Text {
        objectName: "confessionalRoomLine"
        Layout.fillWidth: true
        visible: confessional.joined
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "#44362c"
        text: confessional.roomLine(qsTr("%1 · Online %2"), confessional.nickname, confessional.online)
    }

    ListView {
        id: messageList
        objectName: "confessionalMessages"
        Layout.fillWidth: true
        Layout.preferredHeight: 295
        visible: confessional.joined
        clip: true
        spacing: 5
        // Counted, not copied: a message edited in place updates its bubble
        // without resetting the list, so the reader stays where they are.
        model: confessional.messages.length
        ScrollBar.vertical: ScrollBar {
            onPressedChanged: if (pressed) messageList.stickToEnd = false
        }

        // Wrapped messages settle their heights only after layout: the list
        // keeps to its end through that until the reader moves it.
        property bool stickToEnd: false
        function keepEnd() {
            if (stickToEnd)
                positionViewAtEnd()
        }
        onMovementStarted: stickToEnd = false
        onWidthChanged: keepEnd()
        onHeightChanged: keepEnd()
        onContentHeightChanged: keepEnd()
        onOriginYChanged: keepEnd()
        onContentYChanged: keepEnd()

        delegate: Rectangle {
            id: bubble
            required property int index
            readonly property var modelData: confessional.messages[index] || ({})
            readonly property bool mine: modelData.mine === true
            width: messageList.width
            height: content.implicitHeight + 16
            radius: 6
            color: mine ? "#e2d3b9" : "#f3e8d3"

            Column {
                id: content
                x: 8
                y: 8
                width: parent.width - 16
                Text {
                    width: parent.width
                    font.bold: true
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#44362c"
                    text: bubble.modelData.nick
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#30221b"
                    text: bubble.modelData.body
                }
                ToolButton {
                    objectName: "confessionalReport_" + bubble.modelData.id
                    visible: !bubble.mine
                    enabled: !confessional.busy
                    text: qsTr("Nahlásit")
                    onClicked: confessional.report(bubble.modelData.id)
                }
            }
        }
    }

    BookField {
        id: message
        objectName: "confessionalMessage"
        Layout.fillWidth: true
        visible: confessional.joined
        enabled: !confessional.busy
        maximumLength: 500
        placeholderText: qsTr("Veřejná zpráva")
        // The service judges the text, blanks included.
        onAccepted: confessional.send(text)
    }
    BookButton {
        objectName: "confessionalSend"
        Layout.fillWidth: true
        visible: confessional.joined
        enabled: !confessional.busy && message.text.trim() !== ""
        text: qsTr("Odeslat zprávu")
        onClicked: confessional.send(message.text)
    }
    Text {
        objectName: "confessionalError"
        Layout.fillWidth: true
        visible: confessional.error !== ""
        wrapMode: Text.Wrap
        color: "#682f23"
        text: Texts.line(confessional.errorLine)
    }
}
