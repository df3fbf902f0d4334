import QtQuick
import QtQuick.Controls.Basic
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "WalletPage"
    when: windowShown
    visible: true
    width: 640
    height: 900

    readonly property string address: "C" + "1".repeat(60) + "abcdefghijkmnopqrstuvwxyzABCDEFGH"

    // The page sits in a plain item as in the window's loader: Qt 6.4.2's
    // layouts crash when a layout is the root of a destroyed test object.
    Component {
        id: pageComponent
        Item {
            property int page: 0
            property alias sheet: nativePage
            width: 600
            height: 900
            NativePage {
                id: nativePage
                width: parent.width
                page: parent.page
            }
        }
    }

    property var host: null
    // The paper of a button that takes no press.
    readonly property color disabledPaper: "#e8ddc5"

    property var sheet: null

    function init() {
        testCatalogue.use("cs")
        nativeWallet.reset()
        wallet.reset()
        mobile.reset()
        walletBooks.reset()
        preferences.language = "cs"
    }

    function make(page, state) {
        for (const key in state)
            nativeWallet[key] = state[key]
        host = createTemporaryObject(pageComponent, testCase, { page: page })
        verify(host)
        sheet = host.sheet
        nativeWallet.calls = []
        return sheet
    }

    function item(name) {
        const found = findChild(sheet, name)
        verify(found, name)
        return found
    }

    function test_sections_data() {
        const stake = { id: "ab", kind: "stake" }
        return [
            { tag: "no wallet, overview", page: 0, state: {}, shown: ["unlockSection", "booksManager"],
              hidden: ["walletSwitcher", "overviewChapter", "lockWallet"] },
            { tag: "no wallet, words", page: 4, state: {}, shown: ["unlockSection", "booksManager"], hidden: ["wordsChapter"] },
            { tag: "locked wallet, overview", page: 0, state: { exists: true }, shown: ["unlockSection", "walletSwitcher"],
              hidden: ["booksManager", "overviewChapter"] },
            { tag: "locked wallet, send", page: 1, state: { exists: true }, shown: ["unlockSection"],
              hidden: ["walletSwitcher", "sendChapter"] },
            { tag: "open, overview", page: 0, state: { exists: true, open: true },
              shown: ["walletSwitcher", "overviewChapter", "lockWallet"], hidden: ["unlockSection", "booksManager", "booksStrip"] },
            { tag: "open, send", page: 1, state: { exists: true, open: true }, shown: ["sendChapter"],
              hidden: ["stakingNotice", "walletSwitcher", "lockWallet"] },
            { tag: "open, send with a staking review", page: 1, state: { exists: true, open: true, review: stake },
              shown: ["stakingNotice"], hidden: ["sendChapter"] },
            { tag: "open, receive", page: 2, state: { exists: true, open: true }, shown: ["receiveChapter", "walletSwitcher"],
              hidden: ["overviewChapter"] },
            { tag: "open, history", page: 3, state: { exists: true, open: true }, shown: ["historyChapter"], hidden: ["walletSwitcher"] },
            { tag: "open, words", page: 4, state: { exists: true, open: true }, shown: ["wordsChapter", "booksManager"],
              hidden: ["walletSwitcher"] },
            { tag: "locked, staking", page: 8, state: { exists: true }, shown: ["stakingChapter"], hidden: ["overviewChapter"] }
        ]
    }

    function test_sections(data) {
        make(data.page, data.state)
        for (const name of data.shown)
            verify(item(name).visible, name + " shown")
        for (const name of data.hidden)
            verify(!item(name).visible, name + " hidden")
    }

    function test_unlock_data() {
        return [
            { tag: "differing passwords win over an empty phrase", exists: false, restoring: true,
              password: "a", repeat: "b", seed: "  ", validation: "Zadaná hesla se neshodují.", access: null },
            { tag: "blank phrase", exists: false, restoring: true, password: "a", repeat: "a", seed: " \n ",
              validation: "Zadej obnovovací frázi.", access: null },
            { tag: "restore passes the phrase as typed", exists: false, restoring: true, password: "a", repeat: "a",
              seed: " slovo dva ", validation: "", access: ["a", " slovo dva "] },
            { tag: "create", exists: false, restoring: false, password: "a", repeat: "a", seed: "",
              validation: "", access: ["a", ""] },
            { tag: "unlock ignores the repeat field", exists: true, restoring: false, password: "a", repeat: "zzz",
              seed: "", validation: "", access: ["a", ""] }
        ]
    }

    function test_unlock(data) {
        make(0, { exists: data.exists })
        sheet.restoring = data.restoring
        item("unlockPassword").text = data.password
        item("unlockRepeat").text = data.repeat
        item("seedInput").text = data.seed
        mouseClick(item("unlockAction"))
        compare(sheet.validation, data.validation)
        compare(item("statusLine").text, data.validation)
        if (data.access === null) {
            compare(nativeWallet.count("access"), 0)
            compare(item("unlockPassword").text, data.password, "the fields keep their text")
            return
        }
        compare(nativeWallet.last("access").slice(1), data.access)
        compare(item("unlockPassword").text, "")
        compare(item("unlockRepeat").text, "")
        compare(item("seedInput").text, "")
        verify(nativeWallet.count("hideWords") > 0)
    }

    function test_unlockTexts() {
        make(0, {})
        compare(item("unlockAction").text, "Vytvořit peněženku")
        item("unlockPassword").text = "secret"
        mouseClick(item("restoreToggle"))
        compare(item("unlockPassword").text, "", "a restore-mode toggle wipes typed secrets")
        compare(item("unlockAction").text, "Obnovit peněženku")
        compare(item("unlockHint").text, "Opiš Boží slova ve stejném pořadí a zvol heslo pro toto zařízení.")
        nativeWallet.exists = true
        compare(item("unlockAction").text, "Odemknout peněženku")
        compare(item("unlockHint").text, "Odemkni svou peněženku heslem.")
        verify(!item("restoreToggle").visible)
    }

    function test_syncLine_data() {
        return [
            { tag: "heights unknown", scanned: -1, network: 5000, ready: false, lang: "cs", text: "Zjišťuji stav synchronizace…" },
            { tag: "no network height", scanned: 10, network: 0, ready: false, lang: "cs", text: "Zjišťuji stav synchronizace…" },
            { tag: "1234 of 5000 unverified", scanned: 1234, network: 5000, ready: false, lang: "cs",
              text: "Ověřuji zůstatek peněženky…", bar: 0.2468 },
            { tag: "4321 of 5000 cs", scanned: 4321, network: 5000, ready: true, lang: "cs",
              text: "Synchronizace · 86,42 % · Zbývá 679 bloků", bar: 0.8642 },
            { tag: "4321 of 5000 en", scanned: 4321, network: 5000, ready: true, lang: "en",
              text: "Synchronizace · 86.42 % · Zbývá 679 bloků" },
            { tag: "three pending", scanned: 4997, network: 5000, ready: true, lang: "cs",
              text: "Synchronizace · 99,94 % · Zbývají 3 bloky" },
            { tag: "49999 of 50000 truncates", scanned: 49999, network: 50000, ready: true, lang: "cs",
              text: "Synchronizace · 99,99 % · Zbývá 1 blok" },
            { tag: "nothing pending cs", scanned: 5000, network: 5000, ready: true, lang: "cs",
              text: "Synchronizace · 100,00 % · Zbývá 0 bloků", bar: 1 },
            { tag: "nothing pending en", scanned: 5000, network: 5000, ready: true, lang: "en",
              text: "Synchronizace · 100.00 % · Zbývá 0 bloků" },
            { tag: "a running synchronisation wins", scanned: 4321, network: 5000, ready: false, lang: "cs",
              status: "Synchronizuji peněženku…", text: "Synchronizuji peněženku…" }
        ]
    }

    function test_syncLine(data) {
        preferences.language = data.lang
        make(0, { exists: true, open: true, scannedBlocks: data.scanned, networkBlocks: data.network,
                  syncReady: data.ready, syncStatus: data.status || "", balance: "12,5", unlocked: "10" })
        compare(item("syncProgress").text, data.text)
        const known = data.scanned >= 0 && data.network > 0
        compare(item("syncBlocks").text !== "", known)
        if (known)
            compare(item("syncBlocks").text, "Bloky peněženky / sítě: %1 / %2".arg(data.scanned).arg(data.network))
        if (data.bar !== undefined)
            fuzzyCompare(item("syncBar").value, data.bar, 0.00001)
        compare(item("balanceAmount").text, "12,5 VORN")
        compare(item("balanceHeading").text, data.ready ? "Zůstatek" : "Neověřený zůstatek")
        compare(item("balanceSpendable").text, "K odeslání · %1 VORN".arg(data.ready ? "10" : "—"))
    }

    function test_parish() {
        make(0, { exists: true, open: true, parishStatus: { waiting: 2, karma: "x", aura: 3 } })
        verify(!item("parishStatus").visible, "no observed parish hides the paragraph")
        nativeWallet.parishStatus = { observed: "Sv. Vít", waiting: 2, aura: 3, guardians: 1 }
        verify(item("parishStatus").visible)
        compare(item("parishStatus").text,
                "Farnost · Sv. Vít\nČeká na potvrzení · 2 doklady\nKarma ·    Aura · 3/7\nStrážce brány · 1\nDostupný příděl · — VORN")
    }

    function test_controllerLabelsByLanguage_data() {
        return [
            { tag: "cs", lang: "cs", karma: "Karma · varování   Aura · 3/7", heads: ["Příjem · +1,500 VORN", "Těžební odměna · +2 VORN",
              "Odesláno · −0,010 200 VORN", "Platba selhala · 3 VORN", "Čeká na potvrzení · −4 VORN", "Genesis · 5 VORN"] },
            { tag: "en", lang: "en", karma: "Karma · warning   Aura · 3/7", heads: ["Received · +1.500 VORN", "Mining reward · +2 VORN",
              "Sent · −0.010 200 VORN", "Payment failed · 3 VORN", "Awaiting confirmation · −4 VORN", "Genesis · 5 VORN"] },
            { tag: "de", lang: "de", karma: "Karma · Warnung   Aura · 3/7", heads: ["Empfangen · +1,500 VORN",
              "Mining-Belohnung · +2 VORN", "Gesendet · −0,010 200 VORN", "Zahlung fehlgeschlagen · 3 VORN",
              "Wartet auf Bestätigung · −4 VORN", "Genesis · 5 VORN"] }
        ]
    }

    // The controller gives the parish karma and the history labels by their
    // Czech source: the page shows them in the language in force.
    function test_controllerLabelsByLanguage(data) {
        verify(testCatalogue.use(data.lang))
        const rows = [
            { kind: "Příjem", category: "in", amount: "1,500" },
            { kind: "Těžební odměna", category: "in", mining: true, amount: "2" },
            { kind: "Odesláno", category: "out", incoming: false, amount: "0,010 200" },
            { kind: "Platba selhala", category: "failed", incoming: false, failed: true, amount: "3" },
            { kind: "Čeká na potvrzení", category: "pending", incoming: false, amount: "4" },
            { kind: "Genesis", category: "genesis", incoming: false, amount: "5" }
        ].map(function (row, i) { return historyRow(i, Object.assign({ timestamp: 1700000000 - i }, row)) })
        make(0, { exists: true, open: true, history: rows,
                  parishStatus: { observed: "1. 1. 2026 10:00:00", waiting: 0, karma: "varování", aura: 3, guardians: 0,
                                  room: "2,500" } })
        compare(item("parishStatus").text.split("\n")[2], data.karma)
        host.page = 3
        const heads = []
        for (let i = 0; i < rows.length; ++i)
            heads.push(findChild(item("historyRows").itemAt(i), "transactionHead").text)
        compare(heads, data.heads)
    }

    // A marker inside a value stays as it came: the markers are filled in one pass.
    function test_markersInValues_data() {
        return [
            { tag: "parish name", page: 0, item: "parishStatus",
              state: { parishStatus: { observed: "Sv. %2 a %6", waiting: 2, aura: 3, guardians: 1, room: "4" } },
              text: "Farnost · Sv. %2 a %6\nČeká na potvrzení · 2 doklady\nKarma ·    Aura · 3/7\nStrážce brány · 1\nDostupný příděl · 4 VORN" },
            { tag: "single review", page: 1, item: "reviewSummary",
              state: { review: { id: "t", recipient: "A%2%3", amount: "1%3", fee: "0,01" } },
              text: "Příjemce\nA%2%3\n\nČástka · 1%3 VORN\nSíťový poplatek · 0,01 VORN" },
            { tag: "batch review", page: 1, item: "batchSummary",
              state: { review: { id: "t", kind: "batch", amount: "3%3", fee: "0,01",
                                 recipients: [{ address: "A1", amount: "1" }, { address: "A2", amount: "2" }] } },
              text: "2 příjemci · 1 transakce\nCelkem · 3%3 VORN\nSíťový poplatek · 0,01 VORN" },
            { tag: "batch recipient", page: 1, item: "batchRecipient0",
              state: { review: { id: "t", kind: "batch", amount: "3", fee: "0,01",
                                 recipients: [{ address: "A1", amount: "1%2" }, { address: "A2", amount: "2" }] } },
              text: "1%2 VORN\nA1" }
        ]
    }

    function test_markersInValues(data) {
        make(data.page, Object.assign({ exists: true, open: true }, data.state))
        compare(item(data.item).text, data.text)
    }

    function test_wordsNumbered() {
        const words = []
        for (let i = 1; i <= 25; ++i)
            words.push("w" + i)
        make(4, { exists: true, open: true })
        verify(item("revealHolyWords").visible)
        nativeWallet.words = words.join(" ")
        const text = item("holyWordsText").text
        verify(text.startsWith("1. w1     2. w2     3. w3"))
        verify(text.endsWith("24. w24     25. w25"))
        compare(text.split("     ").length, 25)
        verify(!item("revealHolyWords").visible)
    }

    function test_revealButtons_data() {
        return [
            { tag: "native book", personal: false, primary: "reveal", second: false },
            { tag: "personal book", personal: true, primary: "revealPersonal", second: true }
        ]
    }

    function test_revealButtons(data) {
        walletBooks.entries = [{ id: "original", address: address }, { id: "b1", address: address, personal: data.personal }]
        walletBooks.activeId = "b1"
        make(4, { exists: true, open: true })
        compare(item("revealNativeWords").visible, data.second)
        item("verifyPassword").text = "heslo"
        mouseClick(item("revealHolyWords"))
        compare(nativeWallet.last(data.primary), [data.primary, "heslo"])
        compare(item("verifyPassword").text, "")
        if (data.second) {
            item("verifyPassword").text = "heslo2"
            mouseClick(item("revealNativeWords"))
            compare(nativeWallet.last("reveal"), ["reveal", "heslo2"])
        }
    }

    function test_secretsClearedOnChapterChange() {
        make(4, { exists: true, open: true, words: "a b c" })
        item("verifyPassword").text = "x"
        host.page = 0
        compare(nativeWallet.words, "")
        compare(item("verifyPassword").text, "")
        host.page = 4
        verify(item("revealHolyWords").visible)
    }

    function test_secretsClearedOnSwitching() {
        make(2, { exists: true, open: true })
        item("genesisPassword").text = "x"
        item("receiveVariableSymbol").text = "12"
        sheet.batchMode = true
        walletBooks.switching()
        compare(item("genesisPassword").text, "")
        compare(item("receiveVariableSymbol").text, "")
        verify(!sheet.batchMode)
        verify(wallet.count("clearVoice") > 0)
    }

    function test_sendEnabling_data() {
        return [
            { tag: "not synchronised", ready: false, busy: false, recording: false, prepare: false, check: true },
            { tag: "busy", ready: true, busy: true, recording: false, prepare: false, check: false },
            { tag: "recording", ready: true, busy: false, recording: true, prepare: false, check: true },
            { tag: "ready", ready: true, busy: false, recording: false, prepare: true, check: true }
        ]
    }

    function test_sendEnabling(data) {
        make(1, { exists: true, open: true, syncReady: data.ready, busy: data.busy })
        wallet.recording = data.recording
        const recipient = item("sendRecipient")
        compare(item("checkRecipient").enabled, false, "an empty recipient cannot be checked")
        recipient.text = "  " + address + "  "
        compare(item("checkRecipient").enabled, data.check)
        compare(item("preparePayment").enabled, data.prepare)
        if (data.prepare) {
            item("sendAmount").text = "1,5"
            mouseClick(item("preparePayment"))
            compare(nativeWallet.last("prepare"), ["prepare", "  " + address + "  ", "1,5", "", ""])
        }
    }

    function test_recipientValidation() {
        make(1, { exists: true, open: true, syncReady: true })
        const recipient = item("sendRecipient")
        recipient.text = " " + address + " "
        mouseClick(item("checkRecipient"))
        compare(nativeWallet.last("checkRecipient"), ["checkRecipient", " " + address + " "])
        nativeWallet.recipientValidation = { address: address, state: "valid" }
        verify(item("recipientValidation").visible)
        compare(item("recipientValidation").text, "Adresa VORN je platná. Ověř, že patří správnému příjemci.")
        verify(item("recipientQr").visible)
        recipient.text = " " + address + "x"
        compare(item("recipientValidation").text, "")
        verify(!item("recipientQr").visible)
        recipient.text = address
        nativeWallet.recipientValidation = { address: address, state: "invalid" }
        compare(item("recipientValidation").text, "Neplatná adresa nebo nesprávná síť.")
        verify(!item("recipientQr").visible)
    }

    function test_anEditedRecipientDropsTheAddressRefusal_data() {
        const rows = []
        for (const lang of ["cs", "en", "de"]) {
            rows.push({ tag: "the refusal of the address, " + lang, lang: lang, status: "Neplatná adresa VORN.",
                        busy: false, review: {}, cancels: 1 },
                      { tag: "the refusal made before a switch to " + lang, lang: lang, madeIn: "en",
                        status: "Neplatná adresa VORN.", busy: false, review: {}, cancels: 1 },
                      { tag: "another text, " + lang, lang: lang, status: "Nejprve dokonči synchronizaci peněženky.",
                        busy: false, review: {}, cancels: 0 })
        }
        rows.push({ tag: "while busy", lang: "cs", status: "Neplatná adresa VORN.", busy: true, review: {}, cancels: 0 },
                  { tag: "with a review", lang: "cs", status: "Neplatná adresa VORN.", busy: false, review: { id: "ab" },
                    cancels: 0 })
        return rows
    }

    // The page knows the refusal by its source: the controller's text is in
    // the language it was made in.
    function test_anEditedRecipientDropsTheAddressRefusal(data) {
        verify(testCatalogue.use(data.madeIn || data.lang))
        make(1, { exists: true, open: true, syncReady: true })
        const recipient = item("sendRecipient")
        recipient.text = address + "x"
        nativeWallet.say(data.status)
        verify(testCatalogue.use(data.lang))
        nativeWallet.busy = data.busy
        nativeWallet.review = data.review
        nativeWallet.calls = []
        recipient.text = address
        compare(nativeWallet.count("cancelReview"), data.cancels)
    }

    function test_anEditedStakeDropsTheAmountRefusal_data() {
        const grouped = "V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5."
        const rows = []
        for (const lang of ["cs", "en", "de"]) {
            rows.push({ tag: "the refusal of a grouped amount, " + lang, lang: lang, status: grouped, busy: false,
                        cancels: 1 },
                      { tag: "the refusal of no amount, made in English, shown in " + lang, lang: lang, madeIn: "en",
                        status: "Zadej kladnou částku VORN a vyber dobu vkladu.", busy: false, cancels: 1 },
                      { tag: "another text, " + lang, lang: lang,
                        status: "Stakingovou transakci se nepodařilo připravit. Ověř synchronizaci a dostupný zůstatek.",
                        busy: false, cancels: 0 })
        }
        rows.push({ tag: "while busy", lang: "cs", status: grouped, busy: true, cancels: 0 })
        return rows
    }

    // As on Send, the stake's amount refusal goes on the first edit of the
    // amount, known by its source whatever the language.
    function test_anEditedStakeDropsTheAmountRefusal(data) {
        verify(testCatalogue.use(data.madeIn || data.lang))
        make(8, { exists: true, open: true, syncReady: true, networkBlocks: 10001, scannedBlocks: 10001,
                  stakingReady: true })
        const amount = item("stakeAmount")
        tryCompare(amount, "visible", true)
        amount.text = "12.500"
        nativeWallet.say(data.status)
        verify(testCatalogue.use(data.lang))
        nativeWallet.busy = data.busy
        nativeWallet.calls = []
        amount.text = "12,5"
        compare(nativeWallet.count("cancelReview"), data.cancels)
    }

    // The controller's texts, as amountText makes them, in every language's form.
    readonly property var amountRows: [
        { atoms: "1.5", made: "1,500", en: "1.500" },
        { atoms: "601.5", made: "601,500", en: "601.500" },
        { atoms: "0.0102", made: "0,010 200", en: "0.010 200" },
        { atoms: "23 998.4853", made: "23 998,485 300", en: "23 998.485 300" },
        { atoms: "0", made: "0", en: "0" },
        { atoms: "unknown", made: "", en: "" }
    ]
    readonly property var spendable: ({ cs: "K odeslání · %1 VORN", en: "Available to send · %1 VORN",
                                        de: "Zum Senden verfügbar · %1 VORN" })

    function shownAmount(row, lang) {
        return row.made === "" ? "—" : lang === "en" ? row.en : row.made
    }

    function test_amountsByLanguage_data() {
        const rows = []
        for (const row of amountRows) {
            for (const lang of ["cs", "en", "de"])
                rows.push({ tag: row.atoms + " " + lang, row: row, lang: lang, next: lang === "en" ? "de" : "en" })
        }
        return rows
    }

    // From the built catalogues; a switch of language turns the shown amounts at once.
    function test_amountsByLanguage(data) {
        verify(testCatalogue.use(data.lang))
        make(0, { exists: true, open: true, syncReady: true, balance: data.row.made, unlocked: data.row.made })
        for (const lang of [data.lang, data.next]) {
            verify(testCatalogue.use(lang))
            const shown = shownAmount(data.row, lang)
            compare(item("balanceAmount").text, shown + " VORN", lang)
            compare(item("balanceSpendable").text, spendable[lang].arg(shown), lang)
            host.page = 1
            compare(item("sendAvailable").text, spendable[lang].arg(shown), lang)
            host.page = 0
        }
    }

    function test_amountsInReviewHistoryAndStaking_data() {
        return [
            { tag: "cs", lang: "cs", review: "Příjemce\n" + address + "\n\nČástka · 601,500 VORN\nSíťový poplatek · 0,010 200 VORN",
              batch: "23 998,485 300 VORN\nA1", head: "Příjem · +1,500 VORN", fee: "Síťový poplatek · 0,010 200 VORN",
              mana: "Mana · dostupná · 0,010 200 VORN" },
            { tag: "en", lang: "en", review: "Recipient\n" + address + "\n\nAmount · 601.500 VORN\nNetwork fee · 0.010 200 VORN",
              batch: "23 998.485 300 VORN\nA1", head: "Received · +1.500 VORN", fee: "Network fee · 0.010 200 VORN",
              mana: "Mana · available · 0.010 200 VORN" },
            { tag: "de", lang: "de", review: "Empfänger\n" + address + "\n\nBetrag · 601,500 VORN\nNetzwerkgebühr · 0,010 200 VORN",
              batch: "23 998,485 300 VORN\nA1", head: "Empfangen · +1,500 VORN", fee: "Netzwerkgebühr · 0,010 200 VORN",
              mana: "Mana · verfügbar · 0,010 200 VORN" }
        ]
    }

    function test_amountsInReviewHistoryAndStaking(data) {
        verify(testCatalogue.use(data.lang))
        make(1, { exists: true, open: true, review: { id: "t", recipient: address, amount: "601,500", fee: "0,010 200" },
                  manaAvailable: "0,010 200" })
        compare(item("manaAvailable").text, data.mana)
        compare(item("reviewSummary").text, data.review)
        nativeWallet.review = { id: "t", kind: "batch", amount: "23 998,485 300", fee: "0,010 200",
                                recipients: [{ address: "A1", amount: "23 998,485 300" }, { address: "A2", amount: "0" }] }
        compare(item("batchRecipient0").text, data.batch)
        nativeWallet.review = {}
        nativeWallet.history = [{ id: "ab".repeat(32), kind: "Příjem", category: "in", incoming: true, amount: "1,500",
                                  fee: "0,010 200", height: 90, timestamp: 1700000000, destinations: [] }]
        host.page = 3
        compare(item("transactionHead").text, data.head)
        nativeWallet.review = { id: "t", kind: "stake", amount: "1,500", fee: "0,010 200", days: 30 }
        host.page = 8
        tryCompare(item("stakingReviewFee"), "text", data.fee)
    }

    // The search finds an amount as the row shows it in the language in force.
    function test_historySearchesTheShownAmount_data() {
        return [
            { tag: "cs", lang: "cs", found: "1,5", missed: "1.5" },
            { tag: "en", lang: "en", found: "1.5", missed: "1,5" },
            { tag: "de", lang: "de", found: "1,5", missed: "1.5" }
        ]
    }

    function test_historySearchesTheShownAmount(data) {
        verify(testCatalogue.use(data.lang))
        make(3, { exists: true, open: true, history: [{ id: "ab".repeat(32), kind: "Příjem", category: "in",
                                                        incoming: true, amount: "1,500", height: 90, timestamp: 1 }] })
        item("historySearch").text = data.found
        compare(sheet.filteredHistory.length, 1)
        item("historySearch").text = data.missed
        compare(sheet.filteredHistory.length, 0)
    }

    function test_statusLines_data() {
        return [
            { tag: "a plain line", source: "Peněženku se nepodařilo odemknout. Zkontroluj heslo.", values: [], suffix: "",
              cs: "Peněženku se nepodařilo odemknout. Zkontroluj heslo.",
              en: "The wallet could not be unlocked. Check the password.",
              de: "Das Wallet konnte nicht entsperrt werden. Prüfe das Passwort." },
            { tag: "a line with a value", source: "Řádek %1: příjemce už je v seznamu.", values: ["3"], suffix: "",
              cs: "Řádek 3: příjemce už je v seznamu.", en: "Line 3: the recipient is already in the list.",
              de: "Zeile 3: Der Empfänger steht bereits in der Liste." },
            { tag: "a line with an amount", source: "Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.",
              values: ["23 998,485 300"], suffix: "",
              cs: "Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · 23 998,485 300 VORN.",
              en: "The amount with the network fee is more than is available to send · 23 998.485 300 VORN.",
              de: "Der Betrag samt Netzwerkgebühr übersteigt das zum Senden verfügbare Guthaben · 23 998,485 300 VORN." },
            { tag: "a line with the service's code", source: "Platbu se nepodařilo připravit. Ověř adresu, spojení a dostupný zůstatek včetně poplatku.",
              values: [], suffix: " (RPC -4)",
              cs: "Platbu se nepodařilo připravit. Ověř adresu, spojení a dostupný zůstatek včetně poplatku. (RPC -4)",
              en: "The payment could not be prepared. Check the address, the connection and the available balance including the fee. (RPC -4)",
              de: "Die Zahlung konnte nicht vorbereitet werden. Prüfe Adresse, Verbindung und verfügbares Guthaben einschließlich Gebühr. (RPC -4)" },
            { tag: "a value that brings a marker", source: "Řádek %1: příjemce už je v seznamu.", values: ["%1"], suffix: "",
              cs: "Řádek %1: příjemce už je v seznamu.", en: "Line %1: the recipient is already in the list.",
              de: "Zeile %1: Der Empfänger steht bereits in der Liste." }
        ]
    }

    // Made in one language, every line follows each switch: the controller's,
    // its synchronisation's, the address book's, the proof's, the receipts',
    // the books', the voice note's and the QR scan's alike.
    function test_statusLines(data) {
        const line = { source: data.source, values: data.values, suffix: data.suffix }
        const shownBy = ["statusLine", "syncProgress", "booksStatus", "recipientContactsStatus", "genesisHint",
                         "historyReceiptWarning", "audioError", "scanStatus"]
        for (const made of ["cs", "en", "de"]) {
            verify(testCatalogue.use(made))
            make(0, { exists: true, open: true })
            nativeWallet.say(data.source, data.values, data.suffix)
            nativeWallet.syncLine = line
            nativeWallet.contactsLine = line
            nativeWallet.genesisErrorLine = line
            nativeWallet.historyReceiptLine = line
            walletBooks.statusLine = line
            wallet.audioErrorLine = line
            mobile.statusLine = line
            sheet.showBooks = true
            for (const lang of ["cs", "en", "de"]) {
                verify(testCatalogue.use(lang))
                for (const name of shownBy)
                    compare(item(name).text, data[lang], name + ", " + made + " then " + lang)
            }
            nativeWallet.reset()
            walletBooks.reset()
            wallet.reset()
            mobile.reset()
        }
    }

    function typeText(text) {
        for (const ch of text)
            keyClick(ch)
    }

    function test_symbolField() {
        make(1, { exists: true, open: true })
        const symbol = item("sendVariableSymbol")
        symbol.forceActiveFocus()
        typeText("12345678901")
        compare(symbol.text, "1234567890")
        symbol.text = ""
        typeText("12a3")
        compare(symbol.text, "123")
    }

    function test_confirmTexts_data() {
        return [
            { tag: "payment", review: { id: "t", kind: "payment" }, text: "Potvrdit a odeslat", edit: true, check: false },
            { tag: "committed", review: { id: "t", kind: "payment", committed: true }, text: "Zopakovat předání této platby",
              edit: false, check: true },
            { tag: "genesis", review: { id: "t", kind: "genesis-migration" }, text: "Potvrdit převod Genesis na vlastní adresu",
              edit: true, check: false },
            { tag: "committed genesis", review: { id: "t", kind: "genesis-migration", committed: true },
              text: "Ověřit převod Genesis v síti", edit: false, check: true }
        ]
    }

    function test_confirmTexts(data) {
        make(1, { exists: true, open: true, review: data.review })
        verify(!item("singleForm").visible)
        compare(item("confirmPayment").text, data.text)
        compare(item("editPayment").visible, data.edit)
        compare(item("checkPendingPayment").visible, data.check)
        // Just shown: it looks not ready, and neither a click nor its key sends.
        const confirm = item("confirmPayment")
        verify(!confirm.looksReady)
        verify(Qt.colorEqual(confirm.background.color, disabledPaper))
        mouseClick(confirm)
        confirm.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(nativeWallet.count("send"), 0)
        // A moment short of it, a click is still dropped, and it still looks so.
        mobile.clock += 499
        mouseClick(confirm)
        compare(nativeWallet.count("send"), 0)
        verify(!confirm.looksReady)
        // Half a second later, where it stood all along: it looks ready, then the key and a click send.
        mobile.clock += 1
        tryVerify(function () { return confirm.looksReady })
        verify(!Qt.colorEqual(confirm.background.color, disabledPaper))
        keyClick(Qt.Key_Space)
        compare(nativeWallet.count("send"), 1)
        mouseClick(confirm)
        compare(nativeWallet.count("send"), 2)
    }

    function test_partsText_data() {
        return [
            { tag: "no parts", review: { id: "t" }, shown: false },
            { tag: "one part", review: { id: "t", partCount: 1 }, shown: false },
            { tag: "three parts", review: { id: "t", partCount: 3 }, shown: true,
              text: "Platba se odešle jako 3 transakce. Částka i poplatek výše jsou součtem všech částí." },
            { tag: "five parts", review: { id: "t", partCount: 5 }, shown: true,
              text: "Platba se odešle jako 5 transakcí. Částka i poplatek výše jsou součtem všech částí." },
            { tag: "sending part 2", review: { id: "t", partCount: 3, partNumber: 2, committed: true }, shown: true,
              text: "Odesílám část 2 z 3." }
        ]
    }

    // Counts take the plural forms of each language from the built catalogues:
    // Czech has one for 1, another for 2 to 4 and a third from 5 on.
    function test_countsInEveryLanguage_data() {
        function batch(count) {
            const recipients = []
            for (let i = 0; i < count; ++i)
                recipients.push({ address: "A" + i, amount: "1" })
            return { review: { id: "t", kind: "batch", amount: String(count), fee: "0,01", recipients: recipients } }
        }
        function synced(pending) { return { scannedBlocks: 5000 - pending, networkBlocks: 5000, syncReady: true } }
        const parts = { review: { id: "t", partCount: 2 } }
        const parish = { parishStatus: { observed: "Sv. Vít", waiting: 1, aura: 3, guardians: 1 } }
        return [
            { tag: "cs 2 recipients", lang: "cs", page: 1, item: "batchSummary", state: batch(2), text: "2 příjemci · 1 transakce" },
            { tag: "cs 5 recipients", lang: "cs", page: 1, item: "batchSummary", state: batch(5), text: "5 příjemců · 1 transakce" },
            { tag: "en 2 recipients", lang: "en", page: 1, item: "batchSummary", state: batch(2), text: "2 recipients · 1 transaction" },
            { tag: "de 2 recipients", lang: "de", page: 1, item: "batchSummary", state: batch(2), text: "2 Empfänger · 1 Transaktion" },
            { tag: "cs 2 parts", lang: "cs", page: 1, item: "reviewParts", state: parts, text: "Platba se odešle jako 2 transakce." },
            { tag: "en 2 parts", lang: "en", page: 1, item: "reviewParts", state: parts, text: "The payment is sent as 2 transactions." },
            { tag: "de 2 parts", lang: "de", page: 1, item: "reviewParts", state: parts, text: "Die Zahlung wird als 2 Transaktionen gesendet." },
            { tag: "cs 1 block", lang: "cs", page: 0, item: "syncProgress", state: synced(1), text: "Synchronizace · 99,98 % · Zbývá 1 blok" },
            { tag: "cs 3 blocks", lang: "cs", page: 0, item: "syncProgress", state: synced(3), text: "Synchronizace · 99,94 % · Zbývají 3 bloky" },
            { tag: "cs 5 blocks", lang: "cs", page: 0, item: "syncProgress", state: synced(5), text: "Synchronizace · 99,90 % · Zbývá 5 bloků" },
            { tag: "en 1 block", lang: "en", page: 0, item: "syncProgress", state: synced(1), text: "Synchronisation · 99.98 % · 1 block left" },
            { tag: "de 3 blocks", lang: "de", page: 0, item: "syncProgress", state: synced(3), text: "Synchronisation · 99,94 % · 3 Blöcke verbleibend" },
            { tag: "cs 1 receipt", lang: "cs", page: 0, item: "parishStatus", state: parish, text: "Čeká na potvrzení · 1 doklad" },
            { tag: "en 1 receipt", lang: "en", page: 0, item: "parishStatus", state: parish, text: "Awaiting confirmation · 1 receipt" },
            { tag: "de 1 receipt", lang: "de", page: 0, item: "parishStatus", state: parish, text: "Wartet auf Bestätigung · 1 Beleg" }
        ]
    }

    function test_countsInEveryLanguage(data) {
        verify(testCatalogue.use(data.lang))
        preferences.language = data.lang
        make(data.page, Object.assign({ exists: true, open: true }, data.state))
        const lines = item(data.item).text.split("\n")
        // The line of the count, up to its sentence's end.
        const line = data.item === "parishStatus" ? lines[1] : lines[0]
        compare(data.item === "reviewParts" ? line.slice(0, line.indexOf(".") + 1) : line, data.text)
    }

    function test_partsText(data) {
        make(1, { exists: true, open: true, review: data.review })
        compare(item("reviewParts").visible, data.shown)
        if (data.shown)
            compare(item("reviewParts").text, data.text)
    }

    function test_batchReview() {
        make(1, { exists: true, open: true, review: { id: "t", kind: "batch", amount: "3", fee: "0,01",
                  recipients: [{ address: "A1", amount: "1" }, { address: "A2", amount: "2" }] } })
        compare(item("batchSummary").text, "2 příjemci · 1 transakce\nCelkem · 3 VORN\nSíťový poplatek · 0,01 VORN")
        verify(!item("reviewSummary").visible)
    }

    function test_paymentSentClearsForm() {
        make(1, { exists: true, open: true, syncReady: true })
        item("sendRecipient").text = address
        item("sendAmount").text = "2"
        nativeWallet.review = { id: "t" }
        nativeWallet.transferId = "t"
        nativeWallet.changed()
        compare(item("sendRecipient").text, address, "a review still pending keeps the form")
        nativeWallet.review = {}
        nativeWallet.transferId = "u"
        nativeWallet.changed()
        compare(item("sendRecipient").text, "")
        compare(item("sendAmount").text, "")
    }

    function test_contactListHeights_data() {
        const many = []
        for (let i = 0; i < 20; ++i)
            many.push({ name: "Kontakt " + i, address: address, index: i })
        return [
            { tag: "none", contacts: [], height: 0 },
            { tag: "one", contacts: [{ name: "Jan", address: "short", index: 0 }], height: 72 },
            { tag: "many", contacts: many, height: 276 }
        ]
    }

    function test_contactListHeights(data) {
        make(1, { exists: true, open: true, contacts: data.contacts })
        mouseClick(item("openRecipientContacts"))
        verify(sheet.showContacts)
        compare(nativeWallet.count("loadContacts"), 1)
        const list = item("recipientContactsList")
        tryCompare(list, "height", data.height)
    }

    function test_contactSearch() {
        make(1, { exists: true, open: true, contacts: [{ name: "Marie Nováková", address: "CXyZ1", index: 0 },
                                                       { name: "Jan", address: "Cabc2", index: 1 }] })
        sheet.showContacts = true
        const list = item("recipientContactsList")
        const search = item("recipientContactSearch")
        search.text = "   "
        compare(list.count, 2)
        verify(!item("noMatchingContact").visible)
        search.text = "NOVÁ"
        compare(list.count, 1)
        search.text = "xyz"
        compare(list.count, 1)
        search.text = "nikdo"
        compare(list.count, 0)
        verify(item("noMatchingContact").visible)
    }

    function test_exportLines_data() {
        return [
            { tag: "copied", result: 1, text: "Veřejný JSON je ve schránce.", color: "#31523a" },
            { tag: "saved", result: 2, file: "/home/u/doklad.json", color: "#31523a",
              text: "Soubor s veřejným JSON je uložený.\n/home/u/doklad.json" },
            { tag: "copy failed", result: -1, text: "Kopírování se nepodařilo ověřit. Doklad můžeš uložit do souboru.", color: "#882719" },
            { tag: "save failed", result: -2, text: "Soubor se nepodařilo uložit. Vyber jiné umístění.", color: "#882719" },
            { tag: "no folder", result: -2, cause: "noFolder", color: "#882719",
              text: "Soubor se nepodařilo uložit: vybraná složka neexistuje. Vyber jiné umístění." },
            { tag: "no permission", result: -2, cause: "noPermission", color: "#882719",
              text: "Soubor se nepodařilo uložit: do vybrané složky nelze zapisovat (chybí oprávnění). Vyber jiné umístění." },
            { tag: "no space", result: -2, cause: "noSpace", color: "#882719",
              text: "Soubor se nepodařilo uložit: ve vybrané složce není dost volného místa. Uvolni místo nebo vyber jiné umístění." },
            { tag: "another suffix", result: -2, cause: "suffix", color: "#882719",
              text: "Soubor se nepodařilo uložit: doklad se ukládá do souboru s příponou .json. Vyber jiný název." }
        ]
    }

    function test_exportLines(data) {
        make(2, { exists: true, open: true, address: address, genesisProof: "{\"address\":\"x\"}" })
        verify(sheet.showGenesis, "a wallet with a proof opens the receive chapter on it")
        verify(!item("statusLine").visible || item("statusLine").text === "")
        sheet.exportCause = data.cause || ""
        sheet.exportFile = data.file || ""
        sheet.exportResult = data.result
        compare(item("exportResult").text, data.text)
        compare(String(item("exportResult").color), data.color)
    }

    function test_copyAndSaveReplaceEachOther() {
        make(2, { exists: true, open: true, address: address, genesisProof: "{}" })
        const dialog = findChild(sheet, "receiveChapter").proofFileDialog
        nativeWallet.copyResult = false
        mouseClick(item("copyGenesisProof"))
        compare(sheet.exportResult, -1)
        dialog.accepted()
        compare(sheet.exportResult, 2, "a save replaces a copy result")
        compare(nativeWallet.count("saveGenesisProof"), 1)
        nativeWallet.copyResult = true
        mouseClick(item("copyGenesisProof"))
        compare(sheet.exportResult, 1, "a copy replaces a save result")
        nativeWallet.saveResult = false
        dialog.accepted()
        compare(sheet.exportResult, -2)
    }

    function test_proposedProofFile() {
        make(2, { exists: true, open: true, address: address, genesisProof: "{}" })
        const proposed = findChild(sheet, "receiveChapter").proposedProofFile()
        verify(proposed.startsWith("file:///"))
        verify(proposed !== "file:///VORN-genesis-" + address.slice(-8) + ".json", "not the root folder")
        verify(proposed.endsWith("/VORN-genesis-" + address.slice(-8) + ".json"))
    }

    function test_signProofWithEmptyPassword() {
        make(2, { exists: true, open: true, address: address })
        mouseClick(item("openGenesis"))
        verify(sheet.showGenesis)
        compare(item("genesisHint").text, "Zadej heslo k otevřené peněžence.")
        // Just shown, it looks not ready and a click does nothing yet.
        const sign = item("signGenesisProof")
        // The address above takes the height it wraps to once the layout is done.
        wait(100)
        verify(!sign.looksReady)
        mouseClick(sign)
        verify(!item("genesisPassword").activeFocus)
        mobile.clock += 500
        tryVerify(function () { return sign.looksReady })
        mouseClick(sign)
        compare(nativeWallet.count("signGenesisAddress"), 0)
        verify(item("genesisPassword").activeFocus)
        item("genesisPassword").text = "p"
        mouseClick(item("signGenesisProof"))
        compare(nativeWallet.last("signGenesisAddress"), ["signGenesisAddress", "p"])
        compare(item("genesisPassword").text, "")
    }

    // The miner's login is signed only by a click on a button that has stood
    // still where it was clicked, and it looks not ready until then.
    function test_manaLoginWaitsBeforeItSigns() {
        make(2, { exists: true, open: true, address: address })
        mouseClick(item("togglePoolLogin"))
        const challenge = item("manaChallenge")
        mouseClick(challenge)
        typeText(" vyzva-42 ")
        const sign = item("signManaLogin")
        waitForRendering(sign)
        verify(sign.enabled)
        verify(!sign.looksReady)
        mouseClick(sign)
        compare(nativeWallet.count("signManaLogin"), 0)
        mobile.clock += 500
        tryVerify(function () { return sign.looksReady })
        mouseClick(sign)
        compare(nativeWallet.last("signManaLogin"), ["signManaLogin", "vyzva-42"])
    }

    function test_invoice() {
        make(2, { exists: true, open: true, address: address })
        const symbol = item("receiveVariableSymbol")
        verify(!item("makeInvoice").visible)
        symbol.text = "42"
        verify(nativeWallet.count("clearInvoice") > 0)
        verify(item("makeInvoice").visible)
        mouseClick(item("makeInvoice"))
        compare(nativeWallet.last("makeInvoice"), ["makeInvoice", "42"])
        nativeWallet.invoiceAddress = address + "x"
        verify(!item("makeInvoice").visible)
        verify(item("invoiceAddress").visible)
    }

    function historyRow(i, extra) {
        const row = { id: "%1".arg(i).padStart(64, "0"), kind: "Příchozí platba", amount: "1", incoming: true,
                      timestamp: 1700000000, height: 100, confirmations: 5, destinations: [] }
        for (const key in extra)
            row[key] = extra[key]
        return row
    }

    function test_historyPaging_data() {
        return [{ tag: "30 rows", rows: 30, more: false }, { tag: "31 rows", rows: 31, more: true }]
    }

    function test_historyPaging(data) {
        const rows = []
        for (let i = 0; i < data.rows; ++i)
            rows.push(historyRow(i, {}))
        make(3, { exists: true, open: true, history: rows, syncReady: true })
        const repeater = item("historyRows")
        compare(repeater.count, 30)
        compare(item("moreHistory").visible, data.more)
        compare(item("historyCount").text, "Záznamů: %1 z %1".arg(data.rows))
        if (!data.more)
            return
        mouseClick(item("moreHistory"))
        compare(repeater.count, 31)
        verify(!item("moreHistory").visible)
        item("historySearch").text = "0"
        compare(sheet.historyLimit, 30)
    }

    function test_historyRows_data() {
        const a = "C" + "2".repeat(94)
        return [
            { tag: "incoming", row: { incoming: true }, head: "Příchozí platba · +1 VORN", color: "#35633b" },
            { tag: "outgoing", row: { incoming: false, kind: "Odchozí platba" }, head: "Odchozí platba · −1 VORN", color: "#49392f" },
            { tag: "failed outgoing", row: { incoming: false, failed: true, kind: "Odchozí platba" },
              head: "Odchozí platba · 1 VORN", color: "#993429", state: "Platba selhala" },
            { tag: "genesis", row: { incoming: false, category: "genesis", kind: "Genesis" }, head: "Genesis · 1 VORN",
              color: "#49392f", route: false },
            { tag: "pending", row: { height: -1 }, state: "Čeká v síti" },
            { tag: "mined", row: { mining: true }, routeText: "Těžební odměna  →  Příjemce neznámý" },
            { tag: "three recipients", row: { incoming: false, sourceAddress: a, destinations: [{ address: a, amount: "1" },
              { address: a, amount: "1" }, { address: a, amount: "1" }] },
              routeText: a.slice(0, 10) + "…" + a.slice(-8) + "  →  3 příjemci" },
            { tag: "unverified confirmations", row: { confirmations: -1 }, confirmations: "Potvrzení: neověřeno" },
            { tag: "no date", row: { timestamp: 0 }, date: "Datum: neověřeno" }
        ]
    }

    function test_historyRows(data) {
        make(3, { exists: true, open: true, history: [historyRow(0, data.row)], syncReady: true })
        const row = item("txRow")
        if (data.head)
            compare(findChild(row, "transactionHead").text, data.head)
        if (data.color)
            compare(String(findChild(row, "transactionHead").color), data.color)
        if (data.state)
            compare(findChild(row, "transactionState").text, data.state)
        if (data.route === false)
            verify(!findChild(row, "transactionRoute").visible)
        if (data.routeText)
            compare(findChild(row, "transactionRoute").text, data.routeText)
        if (data.confirmations)
            compare(findChild(row, "transactionConfirmations").text, data.confirmations)
        if (data.date)
            compare(findChild(row, "transactionDate").text, data.date)
    }

    function test_historyConfirmationsWhileSyncing() {
        make(3, { exists: true, open: true, history: [historyRow(0, {})], syncReady: false })
        compare(findChild(item("txRow"), "transactionConfirmations").text, "Potvrzení: neověřeno (poslední načtený stav: 5)")
    }

    function test_historyDates_data() {
        return Object.keys(pythonDates).map(function (ts) { return { tag: ts, ts: Number(ts), text: pythonDates[ts] } })
    }

    function test_historyDates(data) {
        make(3, { exists: true, open: true, history: [historyRow(0, { timestamp: data.ts })] })
        compare(findChild(item("txRow"), "transactionDate").text, data.text)
    }

    function test_historyEmptyTexts() {
        make(3, { exists: true, open: true, history: [] })
        compare(item("historyCount").text, "Záznamů: 0 z 0")
        verify(item("historyEmpty").visible)
        verify(!item("historyNoMatch").visible)
        nativeWallet.busy = true
        verify(!item("historyEmpty").visible)
    }

    function test_historyFilter_data() {
        const a = "C" + "3".repeat(94)
        const rows = [
            historyRow(1, { incoming: true, note: "Nájem za BŘEZEN" }),
            historyRow(2, { incoming: false, destinations: [{ address: a, amount: "1" }] }),
            historyRow(3, { incoming: false, category: "genesis" }),
            historyRow(4, { incoming: false, height: -1 }),
            historyRow(5, { incoming: false, failed: true, height: 90, variableSymbol: "777" })
        ]
        return [
            { tag: "all", rows: rows, filter: 0, search: "", ids: [1, 2, 3, 4, 5] },
            { tag: "incoming", rows: rows, filter: 1, search: "", ids: [1] },
            { tag: "outgoing", rows: rows, filter: 2, search: "", ids: [2, 4, 5] },
            { tag: "pending and failed", rows: rows, filter: 3, search: "", ids: [4, 5] },
            { tag: "note, any case", rows: rows, filter: 0, search: "  březen ", ids: [1] },
            { tag: "destination address", rows: rows, filter: 0, search: a.slice(20, 40), ids: [2] },
            { tag: "symbol within a filter", rows: rows, filter: 3, search: "777", ids: [5] },
            { tag: "no match", rows: rows, filter: 1, search: "777", ids: [] }
        ]
    }

    function test_historyFilter(data) {
        make(3, { exists: true, open: true, history: data.rows })
        item("historyFilter").currentIndex = data.filter
        item("historySearch").text = data.search
        compare(sheet.filteredHistory.map(function (r) { return Number(r.id) }), data.ids)
        compare(item("historyNoMatch").visible, data.ids.length === 0)
    }

    // The search texts are kept between keystrokes: a new history must replace them.
    function test_historySearchFollowsNewHistory() {
        make(3, { exists: true, open: true, history: [historyRow(1, { note: "Nájem" }), historyRow(2, { note: "Voda" })] })
        item("historySearch").text = "voda"
        compare(sheet.filteredHistory.map(function (r) { return Number(r.id) }), [2])
        nativeWallet.history = [historyRow(3, { note: "VODA" }), historyRow(4, { note: "Nájem" }), historyRow(5, { note: "voda" })]
        compare(sheet.filteredHistory.map(function (r) { return Number(r.id) }), [3, 5])
        nativeWallet.history = []
        compare(sheet.filteredHistory.length, 0)
        verify(item("historyEmpty").visible)
    }

    // Rows are refilled in place: an open row stays open while the same
    // payments stay on show, and closes when another payment takes its place.
    function test_historyRowKeepsExpansion_data() {
        return [
            { tag: "a search that keeps every row", search: "0", expanded: true },
            { tag: "another payment in the place", search: "nájem", expanded: false },
            { tag: "the same payments listed again", relist: true, expanded: true }
        ]
    }

    function test_historyRowKeepsExpansion(data) {
        const rows = []
        for (let i = 0; i < 32; ++i)
            rows.push(historyRow(i, { note: i === 0 ? "Voda" : "Nájem" }))
        make(3, { exists: true, open: true, history: rows })
        const repeater = item("historyRows")
        findChild(repeater.itemAt(0), "transactionDetails").clicked()
        verify(findChild(repeater.itemAt(0), "transactionDetailView").visible)
        if (data.relist)
            nativeWallet.history = rows.map(function (r) { return Object.assign({}, r) })
        else
            item("historySearch").text = data.search
        compare(repeater.count, 30)
        compare(repeater.itemAt(0).expanded, data.expanded)
        compare(findChild(repeater.itemAt(0), "transactionDetailView").visible, data.expanded)
    }

    function test_lockResetsPage() {
        make(3, { exists: true, open: true, history: [historyRow(0, {})] })
        item("historySearch").text = "x"
        item("historyFilter").currentIndex = 2
        sheet.historyLimit = 90
        sheet.showContacts = true
        nativeWallet.paymentMessageReceived("ab", "<b>tučně</b>")
        const dialog = sheet.paymentMessageDialog
        tryCompare(dialog, "opened", true)
        nativeWallet.lock()
        tryCompare(dialog, "visible", false)
        compare(sheet.receivedMessage, "")
        compare(sheet.messageTxId, "")
        compare(item("historySearch").text, "")
        compare(item("historyFilter").currentIndex, 0)
        compare(sheet.historyLimit, 30)
        verify(!sheet.showContacts)
    }

    function test_paymentMessageShownLiterally() {
        make(3, { exists: true, open: true })
        nativeWallet.paymentMessageReceived("ab", "<b>tučně</b> <a href='http://x'>odkaz</a>")
        const dialog = sheet.paymentMessageDialog
        tryCompare(dialog, "opened", true)
        const body = findChild(dialog.contentItem, "messageBody")
        verify(body)
        compare(body.textFormat, TextEdit.PlainText)
        compare(body.text, "<b>tučně</b> <a href='http://x'>odkaz</a>")
        compare(body.getText(0, 3), "<b>")
        dialog.close()
        tryCompare(dialog, "visible", false)
        compare(sheet.receivedMessage, "")
    }

    function test_showAddressQr() {
        make(3, { exists: false, open: false })
        sheet.showAddressQr(address)
        verify(!sheet.addressQrDialog.visible)
        nativeWallet.open = true
        sheet.showAddressQr("")
        verify(!sheet.addressQrDialog.visible)
        sheet.showAddressQr(address)
        tryCompare(sheet.addressQrDialog, "opened", true)
        compare(sheet.addressQrDialog.address, address)
        sheet.addressQrDialog.close()
        tryCompare(sheet.addressQrDialog, "visible", false)
        compare(sheet.addressQrDialog.address, "")
    }

    function test_scannedAddress_data() {
        return [
            { tag: "send chapter", page: 1, batch: false, review: {}, taken: true },
            { tag: "other chapter", page: 2, batch: false, review: {}, taken: false },
            { tag: "batch mode", page: 1, batch: true, review: {}, taken: false },
            { tag: "under review", page: 1, batch: false, review: { id: "t" }, taken: false }
        ]
    }

    function test_scannedAddress(data) {
        make(data.page, { exists: true, open: true, review: data.review })
        sheet.batchMode = data.batch
        mobile.scanned(address)
        compare(item("sendRecipient").text, data.taken ? address : "")
    }

    function test_booksStrip() {
        make(0, { exists: true, open: true, address: address })
        mouseClick(item("walletSwitcher"))
        verify(item("booksStrip").visible)
        const entry = item("bookEntry_original")
        verify(entry.selected)
        verify(!entry.enabled)
        compare(entry.text, "Vybraná peněženka · " + address.slice(0, 10) + "…" + address.slice(-8))
        walletBooks.entries = [{ id: "original", address: address }, { id: "b2", address: "C" + "9".repeat(94) }]
        const other = item("bookEntry_b2")
        verify(other.enabled)
        item("unlockPassword").text = "x"
        mouseClick(other)
        compare(walletBooks.calls[0], ["select", "b2"])
    }
}
