import QtQuick

// Stand-in of the advertisements `walletAds` until the GUI application
// services issue publishes WalletAds; replaced by it then.
QtObject {
    property var current: ({})
    property var calls: []
    signal changed()

    function reset() { current = ({}); calls = [] }
    function refresh() { calls.push("refresh") }
    function openAd() { calls.push("openAd") }
    function dismissAd() { calls.push("dismissAd"); current = ({}) }
}
