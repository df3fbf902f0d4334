import QtQuick
import QtQuick.Layouts

// Page text: wrapped, and never read as markup.
Text {
    Layout.fillWidth: true
    wrapMode: Text.WordWrap
    color: "#564538"
    font.pixelSize: 15
    textFormat: Text.PlainText
}
