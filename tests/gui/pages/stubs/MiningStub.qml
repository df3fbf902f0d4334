import QtQuick

// Stub of the miner's settings and state `mining` for the pages' tables:
// plain properties the tests set, and every call recorded in `calls`.
QtObject {
    property int algorithm: 0
    property bool active: false
    property real rate: 0
    property int accepted: 0
    property int rejected: 0
    property var events: []
    property string status: ""
    property int threads: 1
    property int limit: 100
    property bool solo: false
    property int maxThreads: 4
    property string endpoint: ""
    property bool mineOnStartup: false
    property string startupAddress: ""
    property string payoutAddress: ""
    property bool mobileProfiles: false
    property int mobileProfile: 0
    property bool preparing: false
    property int preparationPercent: 0
    property string memoryMode: ""
    property bool jitActive: false
    property int effectiveDuty: 0
    property int effectiveThreads: 0
    property int thermalStatus: 0
    property string safetyDetail: ""
    property var calls: []

    signal changed()

    function reset() {
        algorithm = 0; active = false; rate = 0; accepted = 0; rejected = 0; events = []; status = ""
        threads = 1; limit = 100; solo = false; endpoint = ""; mineOnStartup = false; startupAddress = ""
        payoutAddress = ""; mobileProfile = 0; preparing = false; preparationPercent = 0; memoryMode = ""
        jitActive = false; effectiveDuty = 0; effectiveThreads = 0; thermalStatus = 0; safetyDetail = ""
        calls = []
    }
    function start(address) { calls.push(["start", address]) }
    function stop() { calls.push(["stop"]) }
}
