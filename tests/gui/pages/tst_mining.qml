import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "MiningPage"
    when: windowShown
    visible: true
    width: 600
    height: 1200

    readonly property string address: "C" + "1".repeat(94)

    Component {
        id: pageComponent
        Item {
            property alias pane: miner
            width: 580
            height: 1180
            MiningPage {
                id: miner
                width: parent.width
            }
        }
    }

    property var pane: null

    function init() {
        mining.reset()
        nativeWallet.reset()
        preferences.language = "cs"
    }

    function make(walletState, minerState) {
        for (const key in walletState)
            nativeWallet[key] = walletState[key]
        for (const key in minerState)
            mining[key] = minerState[key]
        pane = createTemporaryObject(pageComponent, testCase).pane
        verify(pane)
    }

    function item(name) {
        const found = findChild(pane, name)
        verify(found, name)
        return found
    }

    function test_enabling_data() {
        return [
            { tag: "locked, idle", open: false, active: false, action: false, text: "Spustit těžbu",
              unlockHint: true, lockedHint: false, address: "" },
            { tag: "open, idle", open: true, active: false, action: true, text: "Spustit těžbu",
              unlockHint: false, lockedHint: false, address: "own" },
            { tag: "locked while mining", open: false, active: true, action: true, text: "Zastavit těžbu",
              unlockHint: false, lockedHint: true, address: "payout" },
            { tag: "open while mining", open: true, active: true, action: true, text: "Zastavit těžbu",
              unlockHint: false, lockedHint: false, address: "payout" }
        ]
    }

    function test_enabling(data) {
        make({ open: data.open, address: data.open ? testCase.address : "" },
             { active: data.active, payoutAddress: data.active ? "C" + "2".repeat(94) : "" })
        const action = item("miningAction")
        compare(action.enabled, data.action)
        compare(action.text, data.text)
        compare(item("miningUnlockHint").visible, data.unlockHint)
        compare(item("miningLockedHint").visible, data.lockedHint)
        const shown = item("miningAddress")
        compare(shown.visible, data.address !== "")
        if (data.address === "own")
            compare(shown.text, testCase.address)
        if (data.address === "payout")
            compare(shown.text, mining.payoutAddress)
        // While mining only the algorithm can change.
        for (const name of ["miningMode", "miningThreads", "miningLoad"])
            compare(item(name).enabled, !data.active, name)
        verify(item("miningAlgorithm").enabled)
    }

    function test_action() {
        make({ open: true, address: testCase.address }, {})
        mouseClick(item("miningAction"))
        compare(mining.calls, [["start", testCase.address]])
        mining.active = true
        mouseClick(item("miningAction"))
        compare(mining.calls[1], ["stop"])
    }

    function test_rate_data() {
        return [
            { tag: "cs", language: "cs", rate: 1234.56, text: "Výkon · 1\u00a0234,6 H/s" },
            { tag: "en", language: "en", rate: 1234.56, text: "Výkon · 1,234.6 H/s" },
            { tag: "de", language: "de", rate: 1234.56, text: "Výkon · 1.234,6 H/s" },
            { tag: "en, zero", language: "en", rate: 0, text: "Výkon · 0.0 H/s" },
            { tag: "de, rounding", language: "de", rate: 2.25, text: "Výkon · 2,3 H/s" }
        ]
    }

    function test_rate(data) {
        preferences.language = data.language
        make({}, { rate: data.rate })
        compare(item("miningRate").text, data.text)
    }

    function test_rateFollowsLanguage() {
        make({}, { rate: 7.5 })
        compare(item("miningRate").text, "Výkon · 7,5 H/s")
        preferences.language = "en"
        compare(item("miningRate").text, "Výkon · 7.5 H/s")
    }

    function test_events() {
        make({}, {})
        verify(item("miningNoEvents").visible)
        mining.events = [
            { time: "12:00:02", message: "Pool přijal podíl.", detail: "" },
            { time: "12:00:01", message: "Připojuji se k poolu…", detail: "pool.example:43433" }
        ]
        verify(!item("miningNoEvents").visible)
        const lines = item("miningEvents")
        compare(lines.count, 2)
        compare(lines.itemAt(0).text, "12:00:02  Pool přijal podíl.")
        compare(lines.itemAt(1).text, "12:00:01  Připojuji se k poolu… · pool.example:43433")
    }

    function test_settingsWrites() {
        make({}, { maxThreads: 3, threads: 3 })
        const threads = item("miningThreads")
        compare(threads.to, 3)
        threads.forceActiveFocus()
        keyClick(Qt.Key_Up)
        compare(threads.value, 3)
        keyClick(Qt.Key_Down)
        compare(mining.threads, 2)
        const algorithm = item("miningAlgorithm")
        algorithm.activated(2)
        compare(mining.algorithm, 2)
        item("miningMode").activated(1)
        verify(mining.solo)
        compare(item("miningMode").currentIndex, 1)
    }

    function test_noThreadCountStillOffersOne() {
        make({}, { maxThreads: 0, threads: 1 })
        const threads = item("miningThreads")
        compare(threads.from, 1)
        compare(threads.to, 1)
        compare(threads.value, 1)
    }

    function test_preparation_data() {
        return [
            { tag: "at 0 %", percent: 0, indeterminate: true },
            { tag: "above 0 %", percent: 35, indeterminate: false }
        ]
    }

    function test_preparation(data) {
        make({}, { preparing: true, preparationPercent: data.percent })
        const bar = item("miningPreparation")
        verify(bar.visible)
        compare(bar.indeterminate, data.indeterminate)
    }

    function test_deviceProfilesHiddenOnDesktop() {
        make({}, { algorithm: 2, memoryMode: "light", safetyDetail: "Teplota" })
        verify(!item("mobileRandomXProfile").visible)
        verify(!item("miningActualMode").visible)
        verify(!item("miningThermal").visible)
        verify(!item("miningSafety").visible)
    }

    function test_deviceProfilesWhenOffered() {
        make({}, { algorithm: 2, mobileProfiles: true, memoryMode: "light", jitActive: false, effectiveThreads: 2,
                   effectiveDuty: 35, thermalStatus: -1, safetyDetail: "a\nb" })
        verify(item("mobileRandomXProfile").visible)
        compare(item("miningActualMode").text, "Skutečný režim: light · interpret · 2 vlákna · limit 35 %")
        compare(item("miningThermal").text, "Teplotní stav zařízení není dostupný.")
        compare(item("miningSafety").text, "a\nb")
        mining.thermalStatus = 2
        compare(item("miningThermal").text, "Teplotní stav Android: 2 / 6")
        mining.algorithm = 0
        verify(!item("mobileRandomXProfile").visible)
    }
}
