import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "SettingsPage"
    when: windowShown
    visible: true
    width: 640
    height: 1600

    Component {
        id: pageComponent
        SettingsPage { width: 600 }
    }
    Component {
        id: mainComponent
        Main {}
    }

    property var page: null

    function init() {
        nativeWallet.reset()
        mobile.reset()
        walletUpdates.reset()
        desktopStartup.reset()
        mining.reset()
        preferences.language = "cs"
        preferences.screenshots = false
    }

    function make() {
        page = createTemporaryObject(pageComponent, testCase)
        verify(page)
    }

    function item(name) {
        const found = findChild(page, name)
        verify(found, name)
        return found
    }

    function shown(name) {
        for (let p = item(name); p && p !== page; p = p.parent) {
            if (!p.visible)
                return false
        }
        return page.visible
    }

    function test_installedVersion() {
        make()
        verify(shown("installedWalletVersion"))
        compare(item("installedWalletVersion").text, "Nainstalovaná verze 1.0.20")
    }

    function test_updates_data() {
        return [
            { tag: "nothing found", set: {}, state: "", download: false, verified: false, check: true,
              switchText: "Automaticky hledat aktualizace" },
            { tag: "a version, no in-app install", set: { availableVersion: "1.0.21" },
              state: "Je dostupná verze 1.0.21.", download: true, verified: false, check: true,
              switchText: "Automaticky hledat aktualizace" },
            { tag: "the service's status goes first", set: { availableVersion: "1.0.21", status: "Kontroluji aktualizace…" },
              state: "Kontroluji aktualizace…", download: true, verified: false, check: true,
              switchText: "Automaticky hledat aktualizace" },
            { tag: "in-app: download first", set: { availableVersion: "1.0.21", inAppInstallSupported: true },
              state: "Je dostupná verze 1.0.21.", download: true, verified: true, verifiedText: "Stáhnout ověřenou aktualizaci",
              call: "downloadUpdate", check: true, switchText: "Automaticky hledat a stahovat aktualizace" },
            { tag: "in-app: install once ready",
              set: { availableVersion: "1.0.21", inAppInstallSupported: true, updateReady: true },
              state: "Je dostupná verze 1.0.21.", download: true, verified: true,
              verifiedText: "Nainstalovat ověřenou aktualizaci", call: "installUpdate", check: true,
              switchText: "Automaticky hledat a stahovat aktualizace" },
            { tag: "while checking", set: { availableVersion: "1.0.21", inAppInstallSupported: true, checking: true },
              state: "Je dostupná verze 1.0.21.", download: true, verified: true,
              verifiedText: "Stáhnout ověřenou aktualizaci", call: "", check: false,
              switchText: "Automaticky hledat a stahovat aktualizace" },
            { tag: "while downloading", set: { availableVersion: "1.0.21", inAppInstallSupported: true, downloading: true },
              state: "Je dostupná verze 1.0.21.", download: true, verified: true,
              verifiedText: "Stáhnout ověřenou aktualizaci", call: "", check: false,
              switchText: "Automaticky hledat a stahovat aktualizace" }
        ]
    }

    function test_updates(data) {
        for (const key in data.set)
            walletUpdates[key] = data.set[key]
        make()
        compare(item("automaticWalletUpdates").text, data.switchText)
        compare(shown("updateState"), data.state !== "")
        compare(item("updateState").text, data.state)
        compare(shown("openWalletDownload"), data.download)
        compare(shown("verifiedWalletUpdate"), data.verified)
        compare(item("checkWalletUpdates").enabled, data.check)
        if (data.download) {
            // Opening the official page never waits for a check.
            verify(item("openWalletDownload").enabled)
            mouseClick(item("openWalletDownload"))
            compare(walletUpdates.calls[walletUpdates.calls.length - 1], ["openDownload"])
        }
        if (data.verified) {
            compare(item("verifiedWalletUpdate").text, data.verifiedText)
            compare(item("verifiedWalletUpdate").enabled, data.check)
            walletUpdates.calls = []
            mouseClick(item("verifiedWalletUpdate"))
            compare(walletUpdates.calls, data.call === "" ? [] : [[data.call]])
        }
        walletUpdates.calls = []
        mouseClick(item("checkWalletUpdates"))
        compare(walletUpdates.calls, data.check ? [["checkNow"]] : [])
    }

    function test_switches_data() {
        return [
            { tag: "automatic updates", name: "automaticWalletUpdates", service: walletUpdates, key: "automatic" },
            { tag: "start with the system", name: "walletStartAtLogin", service: desktopStartup, key: "enabled" },
            { tag: "mining at start", name: "mineAtWalletStart", service: mining, key: "mineOnStartup" },
            { tag: "payment notices", name: "desktopAlerts", service: mobile, key: "alerts" },
            { tag: "notice sound", name: "desktopSound", service: mobile, key: "sound", before: { alerts: true } },
            { tag: "automatic voice", name: "automaticPaymentVoice", service: nativeWallet, key: "autoVoice" }
        ]
    }

    // The user's toggle reaches the service, and the switch keeps following
    // the service afterwards: a value the service changes back shows again.
    function test_switches(data) {
        for (const key in data.before || {})
            data.service[key] = data.before[key]
        make()
        const control = item(data.name)
        const start = data.service[data.key]
        compare(control.checked, start)
        mouseClick(control)
        compare(data.service[data.key], !start)
        compare(control.checked, !start)
        data.service[data.key] = start
        compare(control.checked, start)
        data.service[data.key] = !start
        compare(control.checked, !start)
    }

    function test_startWithSystem() {
        desktopStartup.supported = false
        desktopStartup.error = "Nastavení spuštění se systémem se nepodařilo uložit."
        make()
        verify(!shown("walletStartAtLogin"))
        verify(shown("desktopStartupError"))
        compare(item("desktopStartupError").text, desktopStartup.error)
        desktopStartup.error = ""
        verify(!shown("desktopStartupError"))
    }

    function test_miningNote_data() {
        return [
            { tag: "off", on: false, address: "", note: "" },
            { tag: "on, no address yet", on: true, address: "",
              note: "Odemkni peněženku jednou, aby se uložila její veřejná adresa pro těžbu." },
            { tag: "on with an address", on: true, address: "C" + "1".repeat(94),
              note: "Těžba se spustí i se zamčenou peněženkou. Použije uloženou veřejnou adresu." }
        ]
    }

    function test_miningNote(data) {
        mining.mineOnStartup = data.on
        mining.startupAddress = data.address
        make()
        compare(shown("mineAtWalletStartNote"), data.note !== "")
        if (data.note !== "")
            compare(item("mineAtWalletStartNote").text, data.note)
    }

    function test_desktopNotices_data() {
        return [
            { tag: "notices off", alerts: false, sound: true, custom: true, soundOn: false, choose: false, test: false,
              selected: "", vornButton: true },
            { tag: "sound off", alerts: true, sound: false, custom: false, soundOn: true, choose: false, test: true,
              selected: "", vornButton: false },
            { tag: "the VORN sound", alerts: true, sound: true, custom: false, soundOn: true, choose: true, test: true,
              selected: "Vybraný zvuk: VORN", vornButton: false },
            { tag: "a custom sound", alerts: true, sound: true, custom: true, soundOn: true, choose: true, test: true,
              selected: "Vybraný zvuk: vlastní soubor", vornButton: true }
        ]
    }

    function test_desktopNotices(data) {
        mobile.alerts = data.alerts
        mobile.sound = data.sound
        mobile.customSound = data.custom
        make()
        compare(item("desktopSound").enabled, data.soundOn)
        compare(item("chooseDesktopSound").enabled, data.choose)
        compare(item("testDesktopNotification").enabled, data.test)
        compare(shown("desktopSelectedSound"), data.selected !== "")
        if (data.selected !== "")
            compare(item("desktopSelectedSound").text, data.selected)
        compare(shown("useVornSound"), data.vornButton)
        if (data.vornButton) {
            mouseClick(item("useVornSound"))
            compare(mobile.calls[mobile.calls.length - 1], ["useBuiltInSound", true])
            // The service's answer takes the button away.
            mobile.customSound = false
            verify(!shown("useVornSound"))
        }
        mouseClick(item("testDesktopNotification"))
        compare(mobile.count("testNotification"), data.test ? 1 : 0)
    }

    function test_soundDialog() {
        mobile.alerts = true
        mobile.sound = true
        make()
        const dialog = item("soundDialog")
        compare(dialog.title, "Vybrat vlastní zvuk")
        compare(dialog.nameFilters, ["Zvuk (*.wav *.mp3 *.ogg *.flac *.m4a)"])
        dialog.rejected()
        compare(mobile.count("setDesktopSound"), 0)
        const file = Qt.resolvedUrl("altar_symbols.py")
        dialog.selectedFile = file
        dialog.accepted()
        compare(mobile.calls[mobile.calls.length - 1], ["setDesktopSound", String(file)])
    }

    function test_noticeStatus() {
        mobile.status = "Zvol podporovaný místní zvukový soubor do 20 MB."
        make()
        verify(shown("desktopNoticeError"))
        compare(item("desktopNoticeError").text, mobile.status)
    }

    function test_platform_data() {
        return [
            { tag: "desktop", android: false },
            { tag: "an android stand-in", android: true }
        ]
    }

    function test_platform(data) {
        mobile.android = data.android
        make()
        compare(shown("desktopNotifications"), !data.android)
        compare(shown("mobileSettings"), data.android)
        // The screenshot switch follows the real platform, which is not a phone here.
        verify(!shown("allowScreenshots"))
        verify(shown("openAdsSettings"))
        verify(shown("openNodeSettings"))
        verify(shown("settingsLanguage"))
    }

    function test_chapterButtons() {
        make()
        const ads = createTemporaryObject(signalSpy, testCase, { target: page, signalName: "adsRequested" })
        const node = createTemporaryObject(signalSpy, testCase, { target: page, signalName: "nodeRequested" })
        compare(item("openAdsSettings").text, "Reklamy")
        compare(item("openNodeSettings").text, "Vlastní VORN uzel")
        mouseClick(item("openAdsSettings"))
        compare([ads.count, node.count], [1, 0])
        mouseClick(item("openNodeSettings"))
        compare([ads.count, node.count], [1, 1])
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }

    function test_hostTurnsChapters_data() {
        return [
            { tag: "advertising", button: "openAdsSettings", page: 11 },
            { tag: "own node", button: "openNodeSettings", page: 12 }
        ]
    }

    function test_hostTurnsChapters(data) {
        const window = createTemporaryObject(mainComponent, testCase)
        window.openBook()
        tryCompare(window, "bookOpened", true, 2000)
        window.turnTo(7)
        const button = findChild(window.contentItem, data.button)
        verify(button)
        // Below the fold of the window: clicked as the self-test clicks it.
        button.clicked()
        compare(window.page, data.page)
    }
}
