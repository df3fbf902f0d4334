import QtQuick

// Stub of the release check `walletUpdates` for the pages' tables: plain
// properties the tests set, and every call recorded in `calls`.
QtObject {
    property bool automatic: false
    property bool checking: false
    property bool downloading: false
    property bool updateReady: false
    property bool inAppInstallSupported: false
    property string availableVersion: ""
    property string status: ""
    // Follows `status` as a source without values.
    property var statusLine: ({ source: status, values: [], suffix: "" })
    property var calls: []

    signal changed()

    function reset() {
        automatic = false; checking = false; downloading = false; updateReady = false
        inAppInstallSupported = false; availableVersion = ""; status = ""; calls = []
    }
    function checkNow() { calls.push(["checkNow"]) }
    function openDownload() { calls.push(["openDownload"]) }
    function downloadUpdate() { calls.push(["downloadUpdate"]) }
    function installUpdate() { calls.push(["installUpdate"]) }
}
