import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "BiblePage"
    when: windowShown
    visible: true
    width: 600
    height: 800

    // Four books: one unnumbered chapter, twelve numbered ones, none at all,
    // and two with a glossary row; the real editions have the same shape.
    function fixture(title) {
        const chapters = []
        for (let n = 1; n <= 12; ++n)
            chapters.push({ number: n, title: n === 5 ? "Rok 1000" : "Den", rows: [{ id: "g" + n, number: 1, text: "Verš" }] })
        return {
            title: title, version: "0.4.2", author: "Autor",
            sections: [
                { key: "uvod", title: "Úvod", part: "", chapters: [{ title: "Předmluva", rows: [{ text: "Bez čísla" }] }] },
                { key: "gen", title: "Genesis", part: "Stará smlouva", chapters: chapters },
                { key: "empty", title: "Prázdná", part: "", chapters: [] },
                { key: "exo", title: "Exodus", part: "", chapters: [
                    { number: 1, title: "Odchod", rows: [{ term: "Slovo", number: 7, text: "Výklad" }, { text: "Jen text" }] },
                    { number: 2, title: "Poušť", rows: [], image: "missing.png", caption: "Poušť" }] }
            ]
        }
    }

    Component {
        id: pageComponent
        Item {
            property alias pane: bible
            property int tops: 0
            width: 580
            height: 780
            BiblePage {
                id: bible
                width: parent.width
                onRequestedTop: parent.tops += 1
            }
        }
    }

    property var host: null
    property var pane: null

    function init() {
        bibleReader.reset()
        preferences.language = "cs"
        bibleReader.editions = { cs: fixture("Kniha"), en: fixture("Book") }
    }

    function make(place) {
        if (place !== undefined)
            bibleReader.place = place
        host = createTemporaryObject(pageComponent, testCase)
        pane = host.pane
        verify(pane)
    }

    function item(name) {
        const found = findChild(pane, name)
        verify(found, name)
        return found
    }

    function place() { return [pane.bookIndex, pane.chapterIndex] }

    function test_defaultPlace() {
        make()
        compare(place(), [1, 0])
        compare(item("bibleHeader").text, "Kniha · 0.4.2\nAutor")
        compare(item("bibleBook").text, "Kniha · Genesis")
        verify(item("biblePart").visible)
        compare(item("bibleChapter").text, "Kapitola 1 · Den")
        verify(item("biblePrevious").enabled)
        // Opening reads the place; only a move stores one.
        compare(bibleReader.calls, [])
    }

    // An edition is a file: a marker in its numbers or titles stays as it came.
    function test_chapterWithMarkers() {
        bibleReader.editions = { cs: { title: "Kniha", sections: [{ key: "gen", title: "Genesis", part: "", chapters: [
            { number: "1%2", title: "Den %1", rows: [] }] }] } }
        make(Qt.point(0, 0))
        compare(item("bibleChapter").text, "Kapitola 1%2 · Den %1")
    }

    function test_savedPlaceClamped_data() {
        return [
            { tag: "negative", saved: Qt.point(-3, -2), place: [0, 0] },
            { tag: "beyond the last book", saved: Qt.point(99, 0), place: [3, 0] },
            { tag: "beyond the last chapter", saved: Qt.point(1, 99), place: [1, 11] },
            { tag: "a book without chapters", saved: Qt.point(2, 4), place: [2, 0] }
        ]
    }

    function test_savedPlaceClamped(data) {
        make(data.saved)
        compare(place(), data.place)
    }

    function test_step_data() {
        return [
            { tag: "forward across a book end", from: Qt.point(0, 0), dir: 1, place: [1, 0], stored: true },
            { tag: "back into the previous book's last chapter", from: Qt.point(1, 0), dir: -1, place: [0, 0], stored: true },
            { tag: "back to the previous chapter", from: Qt.point(1, 5), dir: -1, place: [1, 4], stored: true },
            { tag: "forward into a book without chapters", from: Qt.point(1, 11), dir: 1, place: [1, 11], stored: false },
            { tag: "back into a book without chapters", from: Qt.point(3, 0), dir: -1, place: [3, 0], stored: false },
            { tag: "back at the very start", from: Qt.point(0, 0), dir: -1, place: [0, 0], stored: false },
            { tag: "forward at the very end", from: Qt.point(3, 1), dir: 1, place: [3, 1], stored: false }
        ]
    }

    function test_step(data) {
        make(data.from)
        pane.step(data.dir)
        compare(place(), data.place)
        compare(bibleReader.calls.length, data.stored ? 1 : 0)
        compare(host.tops, data.stored ? 1 : 0)
        if (data.stored)
            compare(bibleReader.calls[0], data.place)
    }

    function test_ends() {
        make(Qt.point(0, 0))
        verify(!item("biblePrevious").enabled)
        verify(item("bibleContinue").visible)
        make(Qt.point(3, 1))
        verify(!item("bibleNext").enabled)
        verify(!item("bibleContinue").visible)
        mouseClick(item("biblePrevious"))
        compare(place(), [3, 0])
    }

    function test_rowsAndChapterButton() {
        make(Qt.point(0, 0))
        const button = item("bibleChapter")
        verify(!button.enabled)
        compare(button.text, "Předmluva")
        make(Qt.point(3, 0))
        verify(item("bibleChapter").enabled)
        const rows = item("bibleRows")
        compare(rows.count, 2)
        compare(rows.itemAt(0).text, "Slovo\nVýklad")
        compare(rows.itemAt(1).text, "Jen text")
        make(Qt.point(1, 2))
        compare(item("bibleRows").itemAt(0).text, "1. Verš")
    }

    function test_missingPicture() {
        make(Qt.point(3, 1))
        const picture = item("biblePicture")
        verify(picture.visible)
        compare(picture.source, "qrc:/biblia/missing.png")
        tryCompare(picture, "status", Image.Error)
        compare(picture.height, 0)
        verify(item("bibleContinue").visible === false)
    }

    function test_choices_data() {
        return [
            { tag: "a digit in the chapter list", books: false, query: "1", rows: [0, 4, 9, 10, 11] },
            { tag: "upper case matches lower", books: true, query: "  ÚVOD ", rows: [0] },
            { tag: "anywhere in the title", books: true, query: "od", rows: [0, 3] },
            { tag: "number and title joined", books: false, query: "5 · rok", rows: [4] },
            { tag: "nothing", books: true, query: "zzz", rows: [] },
            { tag: "empty keeps all", books: true, query: "", rows: [0, 1, 2, 3] }
        ]
    }

    function test_choices(data) {
        make(Qt.point(1, 0))
        const rows = pane.pickerChoices(data.query, data.books, pane.book)
        compare(rows.map(function (r) { return r.originalIndex }), data.rows)
    }

    function test_pickerChoosesByOriginalIndex() {
        make(Qt.point(1, 0))
        mouseClick(item("bibleChapter"))
        const picker = item("biblePicker")
        tryCompare(picker, "opened", true)
        compare(picker.title, "Vyber kapitolu")
        const search = item("biblePickerSearch")
        search.text = "12"
        const list = item("biblePickerList")
        tryCompare(list, "count", 1)
        host.tops = 0
        mouseClick(list.itemAtIndex(0))
        compare(place(), [1, 11])
        compare(host.tops, 1)
        tryCompare(picker, "visible", false)

        // A chosen book opens at its first chapter; the search starts empty.
        mouseClick(item("bibleBook"))
        tryCompare(picker, "opened", true)
        compare(picker.title, "Vyber knihu")
        compare(search.text, "")
        search.text = "exo"
        tryCompare(list, "count", 1)
        mouseClick(list.itemAtIndex(0))
        compare(place(), [3, 0])
        compare(bibleReader.calls, [[1, 11], [3, 0]])
    }

    function test_pickerNoResults() {
        make(Qt.point(1, 0))
        mouseClick(item("bibleBook"))
        const picker = item("biblePicker")
        tryCompare(picker, "opened", true)
        verify(!item("biblePickerEmpty").visible)
        item("biblePickerSearch").text = "zzz"
        tryCompare(item("biblePickerEmpty"), "visible", true)
        mouseClick(item("biblePickerClose"))
        tryCompare(picker, "visible", false)
        compare(place(), [1, 0])
    }

    function test_noEdition() {
        bibleReader.editions = ({})
        make(Qt.point(1, 0))
        compare(item("bibleHeader").text, "Text knihy se nepodařilo načíst.")
        verify(!item("bibleBook").visible)
        verify(!item("biblePrevious").visible)
        verify(!item("bibleContinue").visible)
        compare(item("bibleRows").count, 0)
        verify(!item("biblePicture").visible)
    }

    function test_languageKeepsPlace() {
        make(Qt.point(3, 1))
        preferences.language = "en"
        compare(item("bibleHeader").text, "Book · 0.4.2\nAutor")
        compare(place(), [3, 1])
        preferences.language = "de"
        compare(item("bibleHeader").text, "Text knihy se nepodařilo načíst.")
        compare(place(), [3, 1])
    }
}
