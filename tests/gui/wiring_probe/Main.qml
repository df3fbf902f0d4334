// The start-up test's main window: reports what start-up published and wired,
// one line per finding, then quits.
import QtQuick

Window {
    id: probe
    width: 320
    height: 240
    property string address: "C" + "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz".repeat(2).substring(0, 94)
    property string addressWhenOpened: ""
    property int voiceDrops: 0

    Connections {
        target: walletAds
        function onChanged() {
            if (walletAds.status !== "" && probe.addressWhenOpened === "")
                probe.addressWhenOpened = mining.startupAddress
        }
    }
    Connections {
        target: wallet
        function onAudioChanged() { probe.voiceDrops += 1 }
    }

    // With the argument "starts": which of the miner and the node start-up
    // started, in order. The node's start call is posted right after the
    // miner's, so a call deferred from the miner's first change runs after it.
    readonly property bool startsOnly: Qt.application.arguments.indexOf("starts") >= 0
    property var started: []
    function report() {
        console.info("PROBE starts " + probe.started.join(","))
        Qt.quit()
    }
    Connections {
        target: probe.startsOnly ? mining : null
        function onChanged() {
            if (mining.active && probe.started.indexOf("mining") < 0) {
                probe.started.push("mining")
                Qt.callLater(probe.report)
            }
        }
    }
    Connections {
        target: probe.startsOnly ? vornNodeHost : null
        function onChanged() {
            if ((vornNodeHost.busy || vornNodeHost.running) && probe.started.indexOf("node") < 0) {
                probe.started.push("node")
                Qt.callLater(probe.report)
            }
        }
    }

    // With the argument "waits": says so once started and runs until it is ended;
    // with "slowly" too, says so while the window is still loading, which then
    // takes two seconds more.
    readonly property bool waits: Qt.application.arguments.indexOf("waits") >= 0
    readonly property bool slowly: Qt.application.arguments.indexOf("slowly") >= 0

    Component.onCompleted: {
        if (waits)
            console.info("PROBE waiting")
        if (waits && slowly) {
            const until = Date.now() + 2000
            while (Date.now() < until) {}
        }
        if (startsOnly || waits)
            return
        const published = {
            vornNodeHost: typeof vornNodeHost, confessional: typeof confessional, desktopStartup: typeof desktopStartup,
            walletBooks: typeof walletBooks, mobile: typeof mobile, walletUpdates: typeof walletUpdates,
            bibleReader: typeof bibleReader, preferences: typeof preferences, mining: typeof mining,
            nativeWallet: typeof nativeWallet, devnet: typeof devnet, wallet: typeof wallet, walletAds: typeof walletAds,
            vornPeer: typeof vornPeer, engine: typeof engine
        }
        let seen = []
        for (const name in published) {
            if (published[name] === "object")
                seen.push(name)
        }
        console.info("PROBE properties " + seen.length + " " + seen.join(","))
        nativeWallet.address = probe.address
        nativeWallet.changed()
        console.info("PROBE opened " + (probe.addressWhenOpened === probe.address) + " " + walletAds.status)
        const before = probe.voiceDrops
        nativeWallet.closed()
        console.info("PROBE closedDropsVoice " + (probe.voiceDrops > before))
        Qt.callLater(Qt.quit)
    }
}
