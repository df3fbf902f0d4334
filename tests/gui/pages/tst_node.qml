import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "NodePage"
    when: windowShown
    visible: true
    width: 600
    height: 1200

    Component {
        id: pageComponent
        Item {
            property alias pane: node
            width: 580
            height: 1180
            NodePage {
                id: node
                width: parent.width
            }
        }
    }

    property var pane: null

    function init() {
        vornNodeHost.reset()
        desktopStartup.reset()
    }

    function make(state) {
        for (const key in state)
            vornNodeHost[key] = state[key]
        pane = createTemporaryObject(pageComponent, testCase).pane
        verify(pane)
    }

    function item(name) {
        const found = findChild(pane, name)
        verify(found, name)
        return found
    }

    function shown() {
        const names = []
        for (const name of ["installOwnNode", "startOwnNode", "stopOwnNode"]) {
            if (item(name).visible)
                names.push(name)
        }
        return names
    }

    function test_buttons_data() {
        return [
            { tag: "unsupported", state: { supported: false }, shown: [], install: "" },
            { tag: "unsupported, automatic start left on", state: { supported: false, autoStart: true },
              shown: ["stopOwnNode"], install: "" },
            { tag: "not installed", state: {}, shown: ["installOwnNode"], install: "Stáhnout a spustit vlastní uzel" },
            { tag: "installed", state: { installed: true }, shown: ["installOwnNode", "startOwnNode"],
              install: "Ověřit nové vydání a spustit uzel" },
            { tag: "not installed, automatic start", state: { autoStart: true },
              shown: ["installOwnNode", "stopOwnNode"], install: "Stáhnout a spustit vlastní uzel" },
            { tag: "installed, automatic start", state: { installed: true, autoStart: true },
              shown: ["installOwnNode", "startOwnNode", "stopOwnNode"], install: "Ověřit nové vydání a spustit uzel" },
            { tag: "busy", state: { installed: true, busy: true },
              shown: ["installOwnNode", "startOwnNode", "stopOwnNode"], install: "Ověřit nové vydání a spustit uzel" },
            { tag: "running", state: { installed: true, running: true }, shown: ["stopOwnNode"], install: "" }
        ]
    }

    function test_buttons(data) {
        make(data.state)
        compare(shown(), data.shown)
        if (data.install !== "")
            compare(item("installOwnNode").text, data.install)
        const busy = !!data.state.busy
        compare(item("installOwnNode").enabled, !busy)
        compare(item("startOwnNode").enabled, !busy)
        verify(item("stopOwnNode").enabled)
        const supported = data.state.supported !== false
        compare(item("ownNodeUnsupported").visible, !supported)
        compare(item("ownNodeAtWalletStart").visible, supported)
        compare(item("ownNodeWalletAtLogin").visible, supported)
        compare(item("shareOwnNode").enabled, supported)
    }

    function test_blockLine_data() {
        return [
            { tag: "target unknown", height: 12, target: 0, peers: 0, text: "Bloky: 12 / … · dostupné uzly: 0" },
            { tag: "target known", height: 12, target: 30000, peers: 3, text: "Bloky: 12 / 30000 · dostupné uzly: 3" }
        ]
    }

    function test_blockLine(data) {
        make({ running: true, height: data.height, targetHeight: data.target, peerCount: data.peers })
        const line = item("ownNodeBlocks")
        verify(line.visible)
        compare(line.text, data.text)
    }

    function test_progress_data() {
        return [
            { tag: "0 %", progress: 0, indeterminate: true },
            { tag: "40 %", progress: 40, indeterminate: false },
            { tag: "100 %", progress: 100, indeterminate: true }
        ]
    }

    function test_progress(data) {
        make({ busy: true, progress: data.progress })
        const bar = item("ownNodeProgress")
        verify(bar.visible)
        compare(bar.indeterminate, data.indeterminate)
        compare(bar.value, data.progress)
    }

    function test_install_data() {
        return [
            { tag: "start-up supported, switched off by the user", supported: true, writes: [true] },
            { tag: "start-up not supported", supported: false, writes: [] }
        ]
    }

    function test_install(data) {
        desktopStartup.supported = data.supported
        desktopStartup.writes = []
        make({})
        mouseClick(item("installOwnNode"))
        compare(vornNodeHost.calls, [["installAndStart"]])
        compare(desktopStartup.writes, data.writes)
    }

    function test_statusAndErrors() {
        make({ status: "Uzel běží.", ready: true, error: "" })
        compare(item("localNodeStatus").text, "Uzel běží.")
        compare(String(item("localNodeStatus").color), "#326947")
        verify(!item("ownNodeError").visible)
        desktopStartup.error = "Nastavení spuštění se systémem se nepodařilo uložit."
        verify(item("ownNodeError").visible)
        compare(item("ownNodeError").text, desktopStartup.error)
        vornNodeHost.error = "Zadej port 1024–65535 a nejvýše 16 adres uzlů."
        compare(item("ownNodeError").text, vornNodeHost.error)
        vornNodeHost.ready = false
        compare(String(item("localNodeStatus").color), "#564538")
    }

    // The host sets its texts in Czech before the catalogue is loaded; those
    // with markers arrive filled in and are still shown in the chosen language.
    function test_hostTextsInLanguage_data() {
        return [
            { tag: "plain text, English", language: "en", field: "status", item: "localNodeStatus",
              text: "Vlastní uzel je vypnutý.", shown: "Your own node is off." },
            { tag: "start failed, English", language: "en", field: "error", item: "ownNodeError",
              text: "Uzel se nepodařilo spustit: No such file or directory",
              shown: "The node could not be started: No such file or directory" },
            { tag: "start failed, a marker in the reason", language: "de", field: "error", item: "ownNodeError",
              text: "Uzel se nepodařilo spustit: %1 (%2)", shown: "Der Knoten konnte nicht gestartet werden: %1 (%2)" },
            { tag: "restart, German", language: "de", field: "status", item: "localNodeStatus",
              text: "Uzel se přerušil. Za 10 s jej automaticky spustím znovu.",
              shown: "Der Knoten wurde unterbrochen. In 10 s wird er automatisch neu gestartet." },
            { tag: "peer port, English", language: "en", field: "sharingStatus", item: "ownNodeSharingStatus",
              text: "Komunitní VORN peer naslouchá na portu 47800.", shown: "The community VORN peer listens on port 47800." },
            { tag: "peer rounds, German", language: "de", field: "status", item: "localNodeStatus",
              text: "Ověřuji HTP kola: 120 / 3000 bloků.", shown: "HTP-Runden werden geprüft: 120 / 3000 Blöcke." },
            { tag: "set after the catalogue", language: "en", field: "status", item: "localNodeStatus",
              text: "The node stopped. I will start it again automatically in 5 s.",
              shown: "The node stopped. I will start it again automatically in 5 s." },
            { tag: "Czech", language: "cs", field: "sharingStatus", item: "ownNodeSharingStatus",
              text: "Komunitní VORN peer naslouchá na portu 47800.", shown: "Komunitní VORN peer naslouchá na portu 47800." },
            { tag: "unknown text", language: "en", field: "status", item: "localNodeStatus",
              text: "Uzel se přerušil.", shown: "Uzel se přerušil." }
        ]
    }

    function test_hostTextsInLanguage(data) {
        verify(testCatalogue.use(data.language))
        try {
            const state = { shareEnabled: true }
            state[data.field] = data.text
            make(state)
            compare(item(data.item).text, data.shown)
        } finally {
            testCatalogue.use("cs")
        }
    }

    function test_sharingStatusColour_data() {
        return [
            { tag: "wanted but not listening", share: true, active: 0, colour: "#68291f" },
            { tag: "listening", share: true, active: 18090, colour: "#564538" },
            { tag: "not wanted", share: false, active: 0, colour: "#564538" }
        ]
    }

    function test_sharingStatusColour(data) {
        make({ sharingStatus: "Sdílení", shareEnabled: data.share, activeListenPort: data.active })
        compare(String(item("ownNodeSharingStatus").color), data.colour)
    }

    function test_unsavedEditsReplaced() {
        make({ peersText: "https://a.example", shareEnabled: false, listenPort: 18090 })
        const peers = item("ownNodePeers")
        const port = item("ownNodePeerPort")
        const share = item("shareOwnNode")
        compare(peers.text, "https://a.example")
        compare(port.text, "18090")
        verify(port.height >= 44)
        peers.text = "https://b.example"
        port.text = "80"
        mouseClick(share)
        verify(share.checked)
        // The explanation follows the switch before anything is saved.
        verify(item("ownNodeSharingNote").visible)
        vornNodeHost.height = 5
        vornNodeHost.changed()
        compare(peers.text, "https://a.example")
        compare(port.text, "18090")
        verify(!share.checked)
        verify(!item("ownNodeSharingNote").visible)
    }

    function test_save_data() {
        return [
            { tag: "typed values", peers: "https://a.example\nhttp://b.example:8080", port: "20000", share: true,
              call: ["configurePeers", "https://a.example\nhttp://b.example:8080", 20000, true] },
            { tag: "port below the range passes on", peers: "https://a.example", port: "80", share: false,
              call: ["configurePeers", "https://a.example", 80, false] },
            { tag: "empty port passes on as 0", peers: "", port: "", share: false, call: ["configurePeers", "", 0, false] }
        ]
    }

    function test_save(data) {
        make({})
        item("ownNodePeers").text = data.peers
        item("ownNodePeerPort").text = data.port
        item("shareOwnNode").checked = data.share
        mouseClick(item("saveOwnNodePeers"))
        compare(vornNodeHost.calls, [data.call])
    }

    function test_switches() {
        make({ autoStart: true })
        const auto = item("ownNodeAtWalletStart")
        verify(auto.checked)
        mouseClick(auto)
        compare(vornNodeHost.autoStart, false)
        desktopStartup.writes = []
        mouseClick(item("ownNodeWalletAtLogin"))
        compare(desktopStartup.writes, [true])
        vornNodeHost.autoStart = true
        mouseClick(item("stopOwnNode"))
        compare(vornNodeHost.calls, [["stop"]])
    }
}
