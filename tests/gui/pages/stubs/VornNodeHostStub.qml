import QtQuick

// Stub of the node host `vornNodeHost` for the pages' tables: the state the
// tests set, calls recorded; `changed` is emitted by the tests.
QtObject {
    property bool supported: true
    property bool installed: false
    property bool busy: false
    property bool running: false
    property bool ready: false
    property bool autoStart: false
    property int progress: 0
    property real height: 0
    property real targetHeight: 0
    property int peerCount: 0
    property string status: ""
    property string error: ""
    property string version: ""
    property string peersText: ""
    property bool shareEnabled: false
    property int listenPort: 18090
    property int activeListenPort: 0
    property string sharingStatus: ""
    property var calls: []

    signal changed()

    function reset() {
        supported = true; installed = false; busy = false; running = false; ready = false; autoStart = false
        progress = 0; height = 0; targetHeight = 0; peerCount = 0; status = ""; error = ""; version = ""
        peersText = ""; shareEnabled = false; listenPort = 18090; activeListenPort = 0; sharingStatus = ""
        calls = []
    }
    function installAndStart() { calls.push(["installAndStart"]) }
    function start() { calls.push(["start"]) }
    function stop() { calls.push(["stop"]) }
    function configurePeers(addresses, port, share) { calls.push(["configurePeers", addresses, port, share]); return true }
}
