import QtQuick

// Stub of the start-with-the-system switch `desktopStartup` for the pages'
// tables: plain properties the tests set.
QtObject {
    property bool supported: true
    property bool enabled: false
    property string error: ""

    signal changed()

    function reset() { supported = true; enabled = false; error = "" }
}
