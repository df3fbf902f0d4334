import QtQuick
import QtQuick.Layouts

// Page text: wrapped, and never read as markup.
Text {
    Layout.fillWidth: true
    wrapMode: Text.WordWrap
    color: "#564538"
    font.pixelSize: 15
    textFormat: Text.PlainText

    // A layout reads a wrapped text's height before it gives the text its new
    // width (a window made narrower), and does not take the height the text
    // wraps to while it lays out: it is handed over once the layout is done,
    // so that no line of it is left under what follows.
    property real wrappedHeight: -1
    Layout.preferredHeight: wrappedHeight
    function takeHeight() { wrappedHeight = implicitHeight }
    onImplicitHeightChanged: Qt.callLater(takeHeight)

    // For a line that comes, goes or changes above buttons: the longest text
    // it can show. The room that text wraps to at this width is kept at all
    // times, so that none of the buttons moves as the line does.
    property string roomFor: ""
    Layout.minimumHeight: roomFor === "" ? 0 : room.implicitHeight
    Text {
        id: room
        visible: false
        width: parent.width
        text: parent.roomFor
        font: parent.font
        wrapMode: parent.wrapMode
        textFormat: Text.PlainText
    }
}
