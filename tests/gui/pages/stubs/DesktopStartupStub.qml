import QtQuick

// Stub of `desktopStartup` for the pages' tables: every write recorded.
QtObject {
    property bool supported: true
    property bool enabled: false
    property string error: ""
    property var writes: []

    signal changed()

    onEnabledChanged: writes.push(enabled)
    function reset() { supported = true; error = ""; enabled = false; writes = [] }
}
