import QtQuick

// Stub of the miner's settings and state `mining` for the pages' tables: the
// state the tests set, calls recorded.
QtObject {
    property int algorithm: 0
    property bool active: false
    property string endpoint: "pool.example:43433"
    property string payoutAddress: ""
    property bool solo: false
    property int threads: 1
    property int maxThreads: 4
    property bool mineOnStartup: false
    property string startupAddress: ""
    property int limit: 100
    property string status: ""
    property bool preparing: false
    property int preparationPercent: 0
    property real rate: 0
    property int accepted: 0
    property int rejected: 0
    property var events: []
    property bool mobileProfiles: false
    property int mobileProfile: 0
    property string memoryMode: ""
    property bool jitActive: false
    property int effectiveThreads: 0
    property int effectiveDuty: 0
    property int thermalStatus: -1
    property string safetyDetail: ""
    property var calls: []

    signal changed()

    function reset() {
        algorithm = 0; active = false; payoutAddress = ""; solo = false; threads = 1; maxThreads = 4; limit = 100
        status = ""; preparing = false; preparationPercent = 0; rate = 0; accepted = 0; rejected = 0; events = []
        mobileProfiles = false; mobileProfile = 0; memoryMode = ""; jitActive = false; effectiveThreads = 0
        effectiveDuty = 0; thermalStatus = -1; safetyDetail = ""; mineOnStartup = false; startupAddress = ""
        calls = []
    }
    function start(address) { calls.push(["start", address]) }
    function stop() { calls.push(["stop"]) }
}
