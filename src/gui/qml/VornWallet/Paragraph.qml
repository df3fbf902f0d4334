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
}
