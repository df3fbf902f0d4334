import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "AltarPage"
    when: windowShown
    visible: true
    width: 600
    height: 1200

    readonly property var keys: ["blessing", "sermon", "cleansing", "redemption", "candle"]

    Component {
        id: pageComponent
        Item {
            property alias pane: altar
            property int reviews: 0
            property int unlocks: 0
            width: 580
            height: 1180
            AltarPage {
                id: altar
                width: parent.width
                onReviewRequested: parent.reviews += 1
                onUnlockRequested: parent.unlocks += 1
            }
        }
    }

    property var host: null
    property var pane: null

    function init() {
        nativeWallet.reset()
    }

    function make(state) {
        for (const key in state)
            nativeWallet[key] = state[key]
        host = createTemporaryObject(pageComponent, testCase)
        pane = host.pane
        verify(pane)
    }

    function item(name) {
        const found = findChild(pane, name)
        verify(found, name)
        return found
    }

    function offerButtons() {
        return keys.map(function (key) { return item("altarOffer-" + key) })
    }

    function test_lockedShowsCardsWithPrices() {
        make({})
        const prices = { blessing: 2, sermon: 3, cleansing: 5, redemption: 10, candle: 1 }
        for (const key of keys) {
            const card = item("altar-" + key)
            verify(card.visible, key)
            verify(card.height > 47, key)
            const button = item("altarOffer-" + key)
            compare(button.text, "Přispět " + prices[key] + " VORN")
            verify(!button.enabled, key)
        }
        compare(item("altarOffer-sermon").Accessible.name, "Kázání · Přispět 3 VORN")
        verify(item("altarUnlock").visible)
        mouseClick(item("altarUnlock"))
        compare(host.unlocks, 1)
    }

    function test_offerEnabling_data() {
        return [
            { tag: "open, nothing pending", state: { open: true }, enabled: true, review: false },
            { tag: "busy", state: { open: true, busy: true }, enabled: false, review: false },
            { tag: "an ordinary payment under review", state: { open: true, review: { id: "ab" } },
              enabled: false, review: true },
            { tag: "an altar payment under review",
              state: { open: true, review: { id: "ab", altarOffering: "candle", committed: false } },
              enabled: false, review: true },
            { tag: "altar payments not offered", state: { open: true, altarAvailable: false }, enabled: false,
              review: false }
        ]
    }

    function test_offerEnabling(data) {
        make(data.state)
        for (const button of offerButtons())
            compare(button.enabled, data.enabled)
        compare(item("altarReview").visible, data.review)
        verify(!item("altarUnlock").visible)
        // A build without the altar's address says why nothing is offered.
        compare(item("altarUnavailable").visible, data.state.altarAvailable === false)
    }

    function test_offerPrepares() {
        make({ open: true })
        mouseClick(item("altarOffer-redemption"))
        compare(nativeWallet.calls, [["prepareAltar", "redemption"]])
    }

    function test_statusNote_data() {
        return [
            { tag: "open with a status", state: { open: true, status: "Odmítnuto." }, visible: true },
            { tag: "locked with a status", state: { status: "Kniha je zavřená. Peněženka je zamčená." }, visible: false },
            { tag: "open without a status", state: { open: true }, visible: false },
            { tag: "altar review", state: { open: true, status: "Před odesláním ověř příjemce, částku a poplatek.",
                                             review: { id: "ab", altarOffering: "blessing" } }, visible: false },
            { tag: "altar review while busy", state: { open: true, busy: true, status: "Předávám…",
                                                       review: { id: "ab", altarOffering: "blessing" } }, visible: true },
            { tag: "ordinary review", state: { open: true, status: "Před odesláním ověř příjemce, částku a poplatek.",
                                               review: { id: "ab" } }, visible: true },
            { tag: "busy while locked", state: { busy: true, status: "Pracuji" }, visible: true }
        ]
    }

    function test_statusNote(data) {
        make(data.state)
        compare(item("altarStatus").visible, data.visible)
    }

    function test_receipt_data() {
        return [
            { tag: "none", receipt: "", visible: false, text: "" },
            { tag: "candle", receipt: "candle", visible: true, text: "Digitální svíčka hoří. Ať se data cestou neztratí." },
            { tag: "sermon", receipt: "sermon", visible: true,
              text: "Kázání dne: Kdo slíbil jistý výnos, ať jako první ukáže účet." },
            { tag: "unknown key", receipt: "tithe", visible: true, text: "" }
        ]
    }

    function test_receipt(data) {
        make({ open: true, altarReceipt: data.receipt })
        const note = item("altarReceipt")
        compare(note.visible, data.visible)
        compare(note.text, data.text)
        verify(note.font.bold)
    }

    function test_handOver_data() {
        return [
            { tag: "uncommitted altar review", review: { id: "ab", altarOffering: "candle", committed: false }, asks: 2 },
            { tag: "committed altar review", review: { id: "ab", altarOffering: "candle", committed: true }, asks: 0 },
            { tag: "ordinary review", review: { id: "ab", committed: false }, asks: 0 },
            { tag: "no review", review: {}, asks: 0 }
        ]
    }

    // Each announcement while an uncommitted altar review exists asks again:
    // the window decides whether the altar chapter is still current.
    function test_handOver(data) {
        make({ open: true, review: data.review })
        compare(host.reviews, 0)
        nativeWallet.changed()
        nativeWallet.changed()
        compare(host.reviews, data.asks)
        if (item("altarReview").visible) {
            mouseClick(item("altarReview"))
            compare(host.reviews, data.asks + 1)
        }
    }

    Component {
        id: mainComponent
        Main {}
    }

    // The window turns to the send chapter a turn later, and only when the
    // altar is still the open chapter then.
    function test_windowTurnsToSendOnlyFromAltar_data() {
        return [
            { tag: "altar still open", leaveTo: -1, page: 1 },
            { tag: "left for history first", leaveTo: 3, page: 3 }
        ]
    }

    function test_windowTurnsToSendOnlyFromAltar(data) {
        wallet.reset()
        mobile.reset()
        walletAds.reset()
        walletBooks.reset()
        const window = createTemporaryObject(mainComponent, testCase)
        verify(window)
        window.openBook()
        tryCompare(window, "bookOpened", true, 2000)
        nativeWallet.open = true
        window.turnTo(10)
        verify(findChild(window.contentItem, "altar-candle"))
        nativeWallet.review = { id: "ab", altarOffering: "candle", committed: false }
        nativeWallet.changed()
        compare(window.page, 10)
        if (data.leaveTo >= 0)
            window.turnTo(data.leaveTo)
        tryCompare(window, "page", data.page)
        wait(50)
        compare(window.page, data.page)
    }
}
