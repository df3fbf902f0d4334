import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "BooksPage"
    when: windowShown
    visible: true
    width: 500
    height: 900

    Component {
        id: booksComponent
        Item {
            property alias pane: books
            width: 480
            height: 880
            BooksPage {
                id: books
                width: parent.width
            }
        }
    }

    property var pane: null

    function init() {
        nativeWallet.reset()
        walletBooks.reset()
    }

    function make(state) {
        for (const key in state)
            nativeWallet[key] = state[key]
        pane = createTemporaryObject(booksComponent, testCase).pane
        verify(pane)
    }

    function item(name) {
        const found = findChild(pane, name)
        verify(found, name)
        return found
    }

    function test_ways_data() {
        return [
            { tag: "no wallet", state: {}, ways: ["personal", "backup"] },
            { tag: "locked wallet", state: { exists: true }, ways: ["personal", "backup"] },
            { tag: "open wallet", state: { exists: true, open: true }, ways: ["random", "personal", "backup", "seed"] }
        ]
    }

    function test_ways(data) {
        make(data.state)
        for (const way of ["random", "personal", "backup", "seed"])
            compare(item("bookWay_" + way).visible, data.ways.indexOf(way) >= 0, way)
        verify(!item("bookForm").visible)
    }

    function test_fields_data() {
        return [
            { tag: "random, open wallet", mode: "random", state: { exists: true, open: true },
              words: false, wordsAgain: false, file: false, passwordAgain: false, placeholder: "Potvrď heslo peněženky",
              submit: "Vytvořit a vybrat novou peněženku" },
            { tag: "personal, no wallet", mode: "personal", state: {}, words: true, wordsAgain: true, file: true,
              passwordAgain: true, placeholder: "Nové heslo peněženky", submit: "Vytvořit a vybrat novou peněženku",
              fileText: "Zvolit místo pro šifrovanou zálohu" },
            { tag: "backup", mode: "backup", state: { exists: true }, words: true, wordsAgain: false, file: true,
              passwordAgain: false, placeholder: "Potvrď heslo peněženky", submit: "Obnovit a vybrat peněženku",
              fileText: "Vybrat šifrovanou zálohu" },
            { tag: "seed", mode: "seed", state: { exists: true, open: true }, words: true, wordsAgain: false, file: false,
              passwordAgain: false, placeholder: "Potvrď heslo peněženky", submit: "Obnovit a vybrat peněženku",
              wordsPlaceholder: "Původních 25 slov" }
        ]
    }

    function test_fields(data) {
        make(data.state)
        mouseClick(item("bookWay_" + data.mode))
        compare(pane.mode, data.mode)
        compare(item("bookWords").visible, data.words)
        compare(item("bookWordsAgain").visible, data.wordsAgain)
        compare(item("bookFileButton").visible, data.file)
        compare(item("bookPasswordAgain").visible, data.passwordAgain)
        compare(item("bookPassword").placeholderText, data.placeholder)
        compare(item("bookSubmit").text, data.submit)
        if (data.fileText)
            compare(item("bookFileButton").text, data.fileText)
        if (data.wordsPlaceholder)
            compare(item("bookWords").placeholderText, data.wordsPlaceholder)
        compare(item("bookFilePicker").fileMode, data.mode === "backup" ? 0 : 2)
        compare(item("bookFilePicker").defaultSuffix, "vornkeys")
        // A backup saved under another suffix can be picked for a restore.
        compare(item("bookFilePicker").nameFilters, data.mode === "backup"
                ? ["Záloha peněženky (*.vornkeys)", "Všechny soubory (*)"] : ["Záloha peněženky (*.vornkeys)"])
        compare(item("bookPassword").maximumLength, 256)
        compare(item("bookWords").maximumLength, 2048)
    }

    function test_submitEnabling() {
        make({ exists: true, open: true })
        pane.begin("seed")
        const submit = item("bookSubmit")
        verify(!submit.enabled)
        item("bookPassword").text = "heslo"
        verify(!submit.enabled, "words are needed outside random")
        item("bookWords").text = "slova"
        verify(submit.enabled)
        walletBooks.busy = true
        verify(!submit.enabled)
        verify(!item("bookBack").enabled)
        walletBooks.busy = false
        nativeWallet.busy = true
        verify(!submit.enabled)
        nativeWallet.busy = false
        pane.begin("backup")
        item("bookPassword").text = "heslo"
        item("bookWords").text = "slova"
        verify(!submit.enabled, "a backup way needs a file")
        pane.chosenFile = "file:///tmp/a.vornkeys"
        verify(submit.enabled)
        verify(item("bookFileChosen").visible)
        compare(item("bookFileChosen").text, "Záložní soubor je vybraný: /tmp/a.vornkeys")
    }

    function test_submit_data() {
        return [
            { tag: "differing passwords", state: {}, mode: "personal", password: "a", again: "b", words: "w", wordsAgain: "w",
              error: "Zadané údaje se při opakování neshodují.", add: null },
            { tag: "differing words", state: {}, mode: "personal", password: "a", again: "a", words: "w", wordsAgain: "w ",
              error: "Zadané údaje se při opakování neshodují.", add: null },
            { tag: "personal", state: {}, mode: "personal", password: "a", again: "a", words: " Slova ", wordsAgain: " Slova ",
              error: "", add: ["add", "personal", "a", " Slova ", "file:///tmp/k.vornkeys"] },
            { tag: "random with an existing wallet", state: { exists: true, open: true }, mode: "random", password: "a",
              again: "x", words: "", wordsAgain: "", error: "", add: ["add", "random", "a", "", ""] },
            { tag: "seed", state: { exists: true, open: true }, mode: "seed", password: "a", again: "", words: "w1 w2",
              wordsAgain: "", error: "", add: ["add", "seed", "a", "w1 w2", ""] },
            { tag: "refused by the books on the spot", state: { exists: true, open: true }, mode: "seed", password: "a",
              again: "", words: "w1 w2", wordsAgain: "", error: "", add: ["add", "seed", "a", "w1 w2", ""],
              refusal: "Zkontroluj heslo peněženky." }
        ]
    }

    function test_submit(data) {
        make(data.state)
        pane.begin(data.mode)
        if (pane.personal)
            pane.chosenFile = "file:///tmp/k.vornkeys"
        item("bookPassword").text = data.password
        item("bookPasswordAgain").text = data.again
        item("bookWords").text = data.words
        item("bookWordsAgain").text = data.wordsAgain
        walletBooks.refusal = data.refusal || ""
        mouseClick(item("bookSubmit"))
        compare(pane.inputError, data.error)
        if (data.add === null) {
            compare(walletBooks.calls.length, 0)
            compare(item("bookPassword").text, data.password, "a refused submission keeps the fields")
            compare(item("bookStatus").text, data.error)
            walletBooks.status = "Připravuji peněženku…"
            compare(item("bookStatus").text, data.error, "the mismatch text hides the manager's status")
            return
        }
        compare(walletBooks.calls[0], data.add)
        // Handed over or refused, the secrets stay in the fields until the
        // wallet is made: a refusal later, from the backup's write, leaves
        // them to be mended too.
        const typed = { bookPassword: data.password, bookPasswordAgain: data.again, bookWords: data.words,
                        bookWordsAgain: data.wordsAgain }
        for (const name in typed)
            compare(item(name).text, typed[name], name)
        compare(pane.mode, data.mode)
        walletBooks.added()
        for (const name in typed)
            compare(item(name).text, "", name + " once the wallet is made")
    }

    function test_addedEndsTheRun() {
        make({ exists: true, open: true })
        let finished = 0
        pane.finished.connect(function () { ++finished })
        pane.begin("personal")
        pane.chosenFile = "file:///tmp/k.vornkeys"
        walletBooks.added()
        compare(pane.mode, "")
        compare(pane.chosenFile.toString(), "")
        compare(finished, 1)
    }

    function test_beginClearsTheFile() {
        make({ exists: true, open: true })
        pane.begin("personal")
        pane.chosenFile = "file:///tmp/k.vornkeys"
        item("bookPassword").text = "x"
        pane.begin("backup")
        compare(pane.chosenFile.toString(), "")
        compare(item("bookPassword").text, "")
    }

    function test_existsSwitchesPasswordFields() {
        make({})
        pane.begin("personal")
        verify(item("bookPasswordAgain").visible)
        nativeWallet.exists = true
        verify(!item("bookPasswordAgain").visible)
        compare(item("bookPassword").placeholderText, "Potvrď heslo peněženky")
    }

    function test_openFormStaysWhenWalletCloses() {
        make({ exists: true, open: true })
        pane.begin("random")
        nativeWallet.open = false
        verify(item("bookForm").visible)
        verify(!item("bookWay_random").visible)
    }
}
