import QtQuick

// Stub of the advertisements `walletAds` for the pages' tables: the offer
// and the settings the tests set, calls recorded.
QtObject {
    property var current: ({})
    property bool enabled: false
    property bool whileLocked: false
    property bool loading: false
    property string minimum: "0.1"
    property int dailyLimit: 3
    property string country: ""
    property string region: ""
    property string status: ""
    // Follows `status` as a source without values.
    property var statusLine: ({ source: status, values: [], suffix: "" })
    property var calls: []
    signal changed()

    function reset() {
        current = ({}); enabled = false; whileLocked = false; loading = false; minimum = "0.1"; dailyLimit = 3
        country = ""; region = ""; status = ""; calls = []
    }
    function refresh() { calls.push("refresh") }
    function openAd() { calls.push("openAd") }
    function dismissAd() { calls.push("dismissAd"); current = ({}) }
    function save(minimum, limit, country, region) { calls.push(["save", minimum, limit, country, region]); return true }
}
