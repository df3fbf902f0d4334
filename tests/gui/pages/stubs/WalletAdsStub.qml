import QtQuick

// Stub of the advertisements `walletAds` for the pages' tables: the offer
// the tests set, calls recorded.
QtObject {
    property var current: ({})
    property var calls: []
    signal changed()

    function reset() { current = ({}); calls = [] }
    function refresh() { calls.push("refresh") }
    function openAd() { calls.push("openAd") }
    function dismissAd() { calls.push("dismissAd"); current = ({}) }
}
