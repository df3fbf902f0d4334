import QtQuick

// Stand-in of `preferences` until the GUI application services issue
// publishes Preferences; replaced by it then.
QtObject {
    property string language: "cs"
}
