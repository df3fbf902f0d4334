import QtQuick

// Stub of the platform tools `mobile` for the pages' tables: signals the
// tests emit, calls recorded.
QtObject {
    property bool android: false
    property bool locked: false
    property string status: ""
    property var calls: []

    signal changed()
    signal paymentNotice(string message)
    signal scanned(string address)

    function reset() { android = false; locked = false; status = ""; calls = [] }
    function unlock() { calls.push(["unlock"]) }
    function passwordUnlock(password) { calls.push(["passwordUnlock", password]) }
    function qrImage(text) { return "" }
    function scanFile(url) { calls.push(["scanFile", String(url)]) }
}
