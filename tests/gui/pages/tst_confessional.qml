import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "ConfessionalPage"
    when: windowShown
    visible: true
    width: 640
    height: 900

    Component {
        id: pageComponent
        ConfessionalPage { width: 600 }
    }

    readonly property var twoRooms: [{ name: "Kaple", code: "kaple" }, { name: "Sakristie", code: "sakristie" }]
    property var page: null

    function init() {
        confessional.reset()
    }

    function make() {
        page = createTemporaryObject(pageComponent, testCase)
        verify(page)
        waitForRendering(page)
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

    function joinedWith(messages) {
        confessional.rooms = twoRooms
        confessional.joined = true
        confessional.nickname = "Poutník 7"
        confessional.online = 3
        confessional.messages = messages
        make()
    }

    function messageRows(count, from) {
        const rows = []
        for (let i = 0; i < count; ++i)
            rows.push({ id: (from || 0) + i + 1, nick: "Host " + i, body: "Zpráva číslo " + i, mine: i % 3 === 0 })
        return rows
    }

    // The delegates the list has made, in model order.
    function bubbles() {
        const list = item("confessionalMessages")
        const found = []
        const children = list.contentItem.children
        for (let i = 0; i < children.length; ++i) {
            if (children[i].modelData !== undefined)
                found.push(children[i])
        }
        found.sort(function (a, b) { return a.y - b.y })
        return found
    }

    function test_lifetime() {
        make()
        compare(confessional.calls, [["setVisible", true]])
        page.destroy()
        wait(0)
        compare(confessional.calls, [["setVisible", true], ["setVisible", false]])
    }

    function test_destroyedAfterTheService() {
        const saved = confessional
        make()
        testContext.set("confessional", null)
        try {
            page.destroy()
            wait(0)
        } finally {
            testContext.set("confessional", saved)
        }
        compare(confessional.calls, [["setVisible", true]])
    }

    function test_notJoined() {
        confessional.rooms = twoRooms
        make()
        for (const name of ["confessionalRooms", "confessionalJoin"])
            verify(shown(name), name)
        for (const name of ["confessionalLeave", "confessionalRoomLine", "confessionalMessages", "confessionalMessage",
                            "confessionalSend", "confessionalError"])
            verify(!shown(name), name)
        compare(item("confessionalRooms").Accessible.name, "Místnost")
        confessional.error = "Vstup do místnosti znovu."
        verify(shown("confessionalError"))
        compare(item("confessionalError").text, "Vstup do místnosti znovu.")
    }

    function test_join_data() {
        return [
            { tag: "no rooms", rooms: [], pick: -1, enabled: false, code: "" },
            { tag: "first room", rooms: twoRooms, pick: 0, enabled: true, code: "kaple" },
            { tag: "second room", rooms: twoRooms, pick: 1, enabled: true, code: "sakristie" }
        ]
    }

    function test_join(data) {
        confessional.rooms = data.rooms
        make()
        const picker = item("confessionalRooms")
        if (data.pick >= 0)
            picker.currentIndex = data.pick
        compare(picker.displayText, data.pick >= 0 ? data.rooms[data.pick].name : "")
        compare(item("confessionalJoin").enabled, data.enabled)
        mouseClick(item("confessionalJoin"))
        compare(confessional.last("join"), data.enabled ? ["join", data.code] : null)
    }

    function test_busy() {
        joinedWith(messageRows(2))
        item("confessionalMessage").text = "Amen"
        confessional.busy = true
        for (const name of ["confessionalRooms", "confessionalJoin", "confessionalLeave", "confessionalMessage",
                            "confessionalSend"])
            verify(!item(name).enabled, name)
        for (const bubble of bubbles()) {
            const report = findChild(bubble, "confessionalReport_" + bubble.modelData.id)
            verify(!report.enabled)
        }
        confessional.busy = false
        mouseClick(item("confessionalLeave"))
        compare(confessional.count("leave"), 1)
    }

    function test_joinedRoom() {
        joinedWith([{ id: 4, nick: "<b>Poutník</b>", body: "<i>ahoj</i> & <a href='x'>x</a>", mine: false },
                    { id: 5, nick: "Já", body: "Moje", mine: true }])
        verify(shown("confessionalRoomLine"))
        compare(item("confessionalRoomLine").text, "Poutník 7 · Online 3")
        compare(item("confessionalRoomLine").textFormat, Text.PlainText)
        // A nickname's own markers stay as written, and the line follows the count.
        confessional.nickname = "%2 a %1"
        compare(item("confessionalRoomLine").text, "%2 a %1 · Online 3")
        confessional.online = 4
        compare(item("confessionalRoomLine").text, "%2 a %1 · Online 4")
        const rows = bubbles()
        compare(rows.length, 2)
        // Others' messages: the light fill and a report button; own: the darker fill, none.
        compare(String(rows[0].color), "#f3e8d3")
        compare(String(rows[1].color), "#e2d3b9")
        const texts = rows[0].children[0].children
        compare(texts[0].text, "<b>Poutník</b>")
        compare(texts[0].textFormat, Text.PlainText)
        compare(texts[1].text, "<i>ahoj</i> & <a href='x'>x</a>")
        compare(texts[1].textFormat, Text.PlainText)
        verify(findChild(rows[0], "confessionalReport_4").visible)
        verify(!findChild(rows[1], "confessionalReport_5").visible)
        compare(rows[0].height, rows[0].children[0].implicitHeight + 16)
        mouseClick(findChild(rows[0], "confessionalReport_4"))
        compare(confessional.last("report"), ["report", 4])
    }

    function test_sending() {
        joinedWith([])
        const field = item("confessionalMessage")
        compare(field.placeholderText, "Veřejná zpráva")
        field.forceActiveFocus()
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Space)
        // Blanks: the button refuses, Enter passes them on for the service to judge.
        verify(!item("confessionalSend").enabled)
        keyClick(Qt.Key_Return)
        compare(confessional.last("send"), ["send", "  "])
        field.text = " Pokoj vám "
        mouseClick(item("confessionalSend"))
        compare(confessional.last("send"), ["send", " Pokoj vám "])
        // Only the service's acceptance clears the field.
        compare(field.text, " Pokoj vám ")
        confessional.sent()
        compare(field.text, "")
    }

    function test_fieldLimit() {
        joinedWith([])
        const field = item("confessionalMessage")
        compare(field.maximumLength, 500)
        field.text = "a".repeat(499)
        field.forceActiveFocus()
        field.cursorPosition = 499
        keyClick("b")
        keyClick("c")
        compare(field.text.length, 500)
        compare(field.text.slice(-1), "b")
    }

    function test_scrolling() {
        joinedWith(messageRows(30))
        const list = item("confessionalMessages")
        tryVerify(function () { return list.atYEnd && list.contentHeight > list.height })
        // The reader's wheel takes the list away from the end.
        const end = list.contentY
        mouseWheel(list, 100, 100, 0, 120)
        tryVerify(function () { return list.contentY < end }, 5000, "the wheel moves the list up")
        tryVerify(function () { return !list.moving && !list.flicking })
        // An edit in place leaves the reader where they are.
        list.positionViewAtIndex(5, ListView.Beginning)
        const top = list.contentY
        const edited = messageRows(30)
        edited[5].body = "Upraveno"
        confessional.messages = edited
        confessional.changed()
        tryVerify(function () {
            const row = list.itemAtIndex(5)
            return row && row.children[0].children[1].text === "Upraveno"
        }, 5000, "the edited row shows its new text")
        compare(list.contentY, top)
        compare(list.indexAt(10, list.contentY + 1), 5)
        // A new message brings the end into view.
        confessional.messages = edited.concat(messageRows(1, 30))
        confessional.changed()
        tryVerify(function () { return list.atYEnd })
    }
}
