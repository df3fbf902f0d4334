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

    Component.onCompleted: {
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
