import QtQuick

// Stand-in of the platform tools `mobile` until the GUI application services
// issue publishes MobileTools; replaced by it then.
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
