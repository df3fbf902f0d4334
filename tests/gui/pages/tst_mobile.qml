import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "MobileSettings"
    when: windowShown
    visible: true
    width: 640
    height: 1600

    Component {
        id: sheetComponent
        MobileSettings { width: 600 }
    }

    property var sheet: null

    function init() {
        nativeWallet.reset()
        walletBooks.reset()
        mobile.reset()
        // The phone stand-in: the real `mobile` is a desktop here.
        mobile.android = true
    }

    function make(state) {
        for (const key in state.mobile || {})
            mobile[key] = state.mobile[key]
        for (const key in state.wallet || {})
            nativeWallet[key] = state.wallet[key]
        sheet = createTemporaryObject(sheetComponent, testCase)
        verify(sheet)
    }

    function item(name) {
        const found = findChild(sheet, name)
        verify(found, name)
        return found
    }

    function shown(name) {
        for (let p = item(name); p && p !== sheet; p = p.parent) {
            if (!p.visible)
                return false
        }
        return sheet.visible
    }

    function test_desktopHidesEverything() {
        mobile.android = false
        make({ mobile: { alerts: true, nfc: true }, wallet: { exists: true, open: true } })
        verify(!sheet.visible)
    }

    function test_sounds_data() {
        return [
            { tag: "notices off", alerts: false, sound: true, custom: true, bundled: false, soundOn: false, choose: false,
              selected: "", vorn: false, system: false, test: false },
            { tag: "sound off", alerts: true, sound: false, custom: false, bundled: false, soundOn: true, choose: false,
              selected: "", vorn: false, system: false, test: true },
            { tag: "custom sound", alerts: true, sound: true, custom: true, bundled: false, soundOn: true, choose: true,
              selected: "Vybraný zvuk: vlastní soubor", vorn: true, system: true, test: true },
            { tag: "VORN sound", alerts: true, sound: true, custom: false, bundled: true, soundOn: true, choose: true,
              selected: "Vybraný zvuk: VORN", vorn: false, system: true, test: true },
            { tag: "system sound", alerts: true, sound: true, custom: false, bundled: false, soundOn: true, choose: true,
              selected: "Vybraný zvuk: systémový", vorn: true, system: false, test: true }
        ]
    }

    function test_sounds(data) {
        make({ mobile: { alerts: data.alerts, sound: data.sound, customSound: data.custom, bundledSound: data.bundled } })
        compare(item("mobileSound").enabled, data.soundOn)
        compare(item("mobileChooseSound").enabled, data.choose)
        compare(shown("mobileSelectedSound"), data.selected !== "")
        if (data.selected !== "")
            compare(item("mobileSelectedSound").text, data.selected)
        compare(shown("mobileVornSound"), data.vorn)
        compare(shown("mobileSystemSound"), data.system)
        compare(shown("mobileTestNotification"), data.test)
        if (data.vorn) {
            mouseClick(item("mobileVornSound"))
            compare(mobile.calls[mobile.calls.length - 1], ["useBuiltInSound", true])
        }
        if (data.system) {
            mouseClick(item("mobileSystemSound"))
            compare(mobile.calls[mobile.calls.length - 1], ["useBuiltInSound", false])
        }
        if (data.choose) {
            mouseClick(item("mobileChooseSound"))
            compare(mobile.calls[mobile.calls.length - 1], ["chooseSound"])
        }
    }

    function test_notificationPermission_data() {
        return [
            { tag: "allowed", allowed: true, text: "Vyzkoušet oznámení", call: "testNotification" },
            { tag: "not allowed by the phone", allowed: false, text: "Povolit oznámení v Androidu",
              call: "notificationSettings" }
        ]
    }

    function test_notificationPermission(data) {
        make({ mobile: { alerts: true, notificationsAllowed: data.allowed } })
        compare(item("mobileTestNotification").text, data.text)
        mouseClick(item("mobileTestNotification"))
        compare(mobile.calls, [[data.call]])
    }

    function test_alertSwitch() {
        make({})
        mouseClick(item("mobileAlerts"))
        verify(mobile.alerts)
        // The service's value wins again at its next change.
        mobile.alerts = false
        verify(!item("mobileAlerts").checked)
    }

    function test_security_data() {
        const phone = { nfc: true }
        return [
            { tag: "no wallet", wallet: {}, mobile: phone,
              hint: "Nejdřív vytvoř nebo obnov peněženku.", settings: false, lock: "", write: false, read: true },
            { tag: "locked wallet", wallet: { exists: true }, mobile: { nfc: true, biometricState: 0 },
              hint: "", settings: false, lock: "Zapnout biometrický zámek", write: false, read: false },
            { tag: "nothing enrolled", wallet: { exists: true, open: true }, mobile: { nfc: true, biometricState: 11 },
              hint: "V Androidu nejdřív zaregistruj otisk nebo jinou silnou biometrii.", settings: true, lock: "",
              write: true, read: true },
            { tag: "no hardware", wallet: { exists: true, open: true }, mobile: { nfc: true, biometricState: 12 },
              hint: "Telefon neposkytuje silnou biometrii pro odemčení peněženky.", settings: true, lock: "",
              write: true, read: true },
            { tag: "temporarily unavailable", wallet: { exists: true, open: true }, mobile: { nfc: true, biometricState: 1 },
              hint: "Biometrie je dočasně nedostupná. Zkontroluj zabezpečení telefonu.", settings: true, lock: "",
              write: true, read: true },
            { tag: "available", wallet: { exists: true, open: true }, mobile: { nfc: true, biometricState: 0 },
              hint: "", settings: false, lock: "Zapnout biometrický zámek", write: true, read: true },
            { tag: "enrolled whatever the state", wallet: { exists: true, open: true },
              mobile: { nfc: true, biometricState: 11, enrolled: true },
              hint: "", settings: false, lock: "Vypnout biometrický zámek", write: true, read: true },
            { tag: "no NFC", wallet: { exists: true, open: true }, mobile: { biometricState: 0 },
              hint: "", settings: false, lock: "Zapnout biometrický zámek", write: false, read: false }
        ]
    }

    function test_security(data) {
        make({ wallet: data.wallet, mobile: data.mobile })
        compare(shown("mobileBioHint"), data.hint !== "")
        if (data.hint !== "")
            compare(item("mobileBioHint").text, data.hint)
        compare(shown("mobileBioSettings"), data.settings)
        compare(shown("mobileBioLock"), data.lock !== "")
        if (data.lock !== "")
            compare(item("mobileBioLock").text, data.lock)
        compare(shown("mobileWriteCard"), data.write)
        compare(shown("mobileReadCard"), data.read)
        compare(shown("mobileNfcHeading"), data.mobile.nfc === true)
        verify(!shown("mobileForm"))
    }

    function test_forms_data() {
        return [
            { tag: "restore without a wallet", wallet: {}, start: "mobileReadCard", pass: "Nové heslo peněženky",
              repeat: true, secret: true, again: false, nfcShown: true },
            { tag: "restore with an open wallet", wallet: { exists: true, open: true }, start: "mobileReadCard",
              pass: "Heslo peněženky", repeat: false, secret: true, again: false, nfcShown: true },
            { tag: "backup", wallet: { exists: true, open: true }, start: "mobileWriteCard", pass: "Heslo peněženky",
              repeat: false, secret: true, again: true, nfcShown: true },
            { tag: "biometric lock", wallet: { exists: true, open: true }, start: "mobileBioLock",
              pass: "Heslo peněženky", repeat: false, secret: false, again: false, nfcShown: false }
        ]
    }

    function test_forms(data) {
        make({ wallet: data.wallet, mobile: { nfc: true } })
        mouseClick(item(data.start))
        verify(shown("mobileForm"))
        compare(item("mobilePass").placeholderText, data.pass)
        compare(item("mobilePass").Accessible.name, data.pass)
        compare(shown("mobileRepeatPass"), data.repeat)
        compare(shown("mobileSecret"), data.secret)
        compare(shown("mobileAgain"), data.again)
        compare(shown("mobileNfcHeading"), data.nfcShown)
        for (const name of ["mobilePass", "mobileRepeatPass", "mobileSecret", "mobileAgain"]) {
            compare(item(name).echoMode, TextInput.Password, name)
            compare(item(name).maximumLength, 256, name)
            compare(item(name).inputMethodHints, Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText, name)
        }
    }

    function type(fields) {
        for (const name in fields)
            item(name).text = fields[name]
    }

    function test_confirm_data() {
        const card = "k".repeat(12)
        return [
            { tag: "turn the lock on", wallet: { exists: true, open: true }, mobile: {}, start: "mobileBioLock",
              fields: { mobilePass: "heslo" }, call: ["enableBio", "heslo"] },
            { tag: "turn the lock off", wallet: { exists: true, open: true }, mobile: { enrolled: true },
              start: "mobileBioLock", fields: { mobilePass: "heslo" }, call: ["disableBio", "heslo"] },
            { tag: "backup", wallet: { exists: true, open: true }, mobile: { nfc: true }, start: "mobileWriteCard",
              fields: { mobilePass: "heslo", mobileSecret: card, mobileAgain: card }, call: ["writeCard", "heslo", card] },
            { tag: "restore", wallet: {}, mobile: { nfc: true }, start: "mobileReadCard",
              fields: { mobilePass: "nove", mobileRepeatPass: "nove", mobileSecret: card }, call: ["readCard", "nove", card] },
            // The passphrase length is the card operation's to judge.
            { tag: "short passphrase passes on", wallet: { exists: true, open: true }, mobile: { nfc: true },
              start: "mobileReadCard", fields: { mobilePass: "heslo", mobileSecret: "kratke" },
              call: ["readCard", "heslo", "kratke"] }
        ]
    }

    function test_confirm(data) {
        make({ wallet: data.wallet, mobile: data.mobile })
        mouseClick(item(data.start))
        type(data.fields)
        mouseClick(item("mobileContinue"))
        compare(mobile.calls[mobile.calls.length - 1], data.call)
        // Confirming closes the form and wipes every typed secret.
        compare(sheet.action, "")
        for (const name of ["mobilePass", "mobileRepeatPass", "mobileSecret", "mobileAgain"])
            compare(item(name).text, "", name)
        verify(!shown("mobileForm"))
    }

    function test_mismatch_data() {
        return [
            { tag: "card passphrases", wallet: { exists: true, open: true }, start: "mobileWriteCard",
              fields: { mobilePass: "heslo", mobileSecret: "a".repeat(12), mobileAgain: "b".repeat(12) } },
            { tag: "new wallet passwords", wallet: {}, start: "mobileReadCard",
              fields: { mobilePass: "jedno", mobileRepeatPass: "druhe", mobileSecret: "a".repeat(12) } }
        ]
    }

    function test_mismatch(data) {
        make({ wallet: data.wallet, mobile: { nfc: true, status: "Zpráva služby" } })
        mouseClick(item(data.start))
        type(data.fields)
        mouseClick(item("mobileContinue"))
        compare(mobile.calls, [])
        verify(shown("mobileForm"))
        for (const name in data.fields)
            compare(item(name).text, data.fields[name], name)
        // The sheet's own error goes before the service's message.
        compare(item("mobileMessage").text, "Zadaná hesla se neshodují.")
        mouseClick(item("mobileCancel"))
        compare(item("mobileMessage").text, "Zpráva služby")
        verify(!shown("mobileForm"))
    }

    function test_continueEnabled_data() {
        return [
            { tag: "no password", start: "mobileBioLock", pass: "", booksBusy: false, walletBusy: false, enabled: false },
            { tag: "a wallet-book job", start: "mobileBioLock", pass: "x", booksBusy: true, walletBusy: false, enabled: false },
            { tag: "lock while the controller is busy", start: "mobileBioLock", pass: "x", booksBusy: false,
              walletBusy: true, enabled: true },
            { tag: "card while the controller is busy", start: "mobileWriteCard", pass: "x", booksBusy: false,
              walletBusy: true, enabled: false },
            { tag: "card when idle", start: "mobileWriteCard", pass: "x", booksBusy: false, walletBusy: false, enabled: true }
        ]
    }

    function test_continueEnabled(data) {
        make({ wallet: { exists: true, open: true }, mobile: { nfc: true } })
        mouseClick(item(data.start))
        item("mobilePass").text = data.pass
        walletBooks.busy = data.booksBusy
        nativeWallet.busy = data.walletBusy
        compare(item("mobileContinue").enabled, data.enabled)
    }

    function test_resets_data() {
        return [
            { tag: "another wallet becomes active", trigger: function () { walletBooks.switching() }, cancels: 0 },
            { tag: "the sheet is hidden", trigger: function () { mobile.android = false }, cancels: 1 },
            { tag: "another action", trigger: function () { mouseClick(item("mobileReadCard")) }, cancels: 0,
              action: "read" }
        ]
    }

    function test_resets(data) {
        make({ wallet: { exists: true, open: true }, mobile: { nfc: true } })
        mouseClick(item("mobileWriteCard"))
        type({ mobilePass: "heslo", mobileSecret: "a".repeat(12), mobileAgain: "b".repeat(12) })
        mouseClick(item("mobileContinue"))
        compare(sheet.issue, "Zadaná hesla se neshodují.")
        data.trigger()
        compare(sheet.action, data.action || "")
        compare(sheet.issue, "")
        for (const name of ["mobilePass", "mobileRepeatPass", "mobileSecret", "mobileAgain"])
            compare(item(name).text, "", name)
        compare(mobile.count("cancelBioSetup"), data.cancels)
    }

    function test_messageLine() {
        make({})
        verify(!shown("mobileMessage"))
        walletBooks.status = "Peněženka je přidaná."
        compare(item("mobileMessage").text, "Peněženka je přidaná.")
        mobile.status = "Heslo peněženky nesouhlasí."
        compare(item("mobileMessage").text, "Heslo peněženky nesouhlasí.")
    }
}
