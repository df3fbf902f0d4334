import QtQuick
import QtTest
import QtQuick.Templates as T
import VornWallet

TestCase {
    id: testCase
    name: "Window"
    when: windowShown

    Component {
        id: mainComponent
        Main {}
    }

    property var window: null

    function init() {
        nativeWallet.reset()
        wallet.reset()
        mobile.reset()
        walletAds.reset()
        walletBooks.reset()
        window = createTemporaryObject(mainComponent, testCase)
        verify(window)
        waitForRendering(window.contentItem)
    }

    function item(name) {
        const found = findChild(window.contentItem, name) || findChild(window, name)
        verify(found, name)
        return found
    }

    function openNow() {
        window.openBook()
        tryCompare(window, "bookOpened", true, 2000)
    }

    function settle(width, height) {
        window.width = width
        window.height = height
        // The resize arrives as an event, and the closed book's header then
        // moves to its details strip's height over an animation: the layout
        // is checked once both have happened.
        const details = item("headerDetails")
        tryVerify(function () {
            return window.contentItem.width === width && window.header.height === details.height
                && window.contentItem.height === height - details.height - window.footer.height
        }, 2000, "the layout settled at " + width + "x" + height)
    }

    function test_turnTo_data() {
        return [
            { tag: "above the last chapter", from: 0, to: 13, page: 0, hides: 0, stops: 0, top: false },
            { tag: "below the first chapter", from: 0, to: -1, page: 0, hides: 0, stops: 0, top: false },
            { tag: "the last chapter", from: 0, to: 12, page: 12, hides: 1, stops: 0, top: true },
            { tag: "the current chapter", from: 3, to: 3, page: 3, hides: 0, stops: 0, top: true },
            { tag: "send to staking", from: 1, to: 8, page: 8, hides: 1, stops: 1, top: true },
            { tag: "staking to send", from: 8, to: 1, page: 1, hides: 1, stops: 0, top: true }
        ]
    }

    function test_turnTo(data) {
        openNow()
        window.page = data.from
        const scroll = item("pageScroll")
        scroll.contentY = 40
        nativeWallet.calls = []
        wallet.calls = []
        window.turnTo(data.to)
        compare(window.page, data.page)
        // The wallet page hides the words too when its chapter changes.
        compare(nativeWallet.count("hideWords") >= 1, data.hides === 1)
        compare(wallet.count("stopVoice"), data.stops)
        compare(scroll.contentY, data.top ? 0 : 40)
        compare(item("pageTitle").text, window.chapters[data.page])
    }

    function test_pageLifetime_data() {
        return [
            { tag: "overview to history keeps the wallet page", to: 3, same: true },
            { tag: "overview to staking keeps it", to: 8, same: true },
            { tag: "overview to mining and back makes a new one", to: 5, same: false }
        ]
    }

    function test_pageLifetime(data) {
        openNow()
        const loader = item("pageLoader")
        const first = loader.item
        verify(first)
        first.historyLimit = 90
        window.turnTo(data.to)
        window.turnTo(0)
        compare(loader.item === first, data.same)
        compare(loader.item.historyLimit, data.same ? 90 : 30)
    }

    // The program ends its services before the window's engine, in this
    // order, once its event loop has returned.
    readonly property var endedFirst: ["mobile", "walletUpdates", "preferences", "bibleReader", "confessional",
                                       "vornNodeHost", "desktopStartup", "mining"]

    function test_servicesEndBeforeTheWindow_data() {
        const rows = [{ tag: "closed book", page: -1 },
                      { tag: "payment under review", page: 1, review: { id: "t", recipient: "A", amount: "1", fee: "0,01" } }]
        for (let page = 0; page <= 12; ++page)
            rows.push({ tag: "chapter " + page, page: page })
        return rows
    }

    function test_servicesEndBeforeTheWindow(data) {
        if (data.page >= 0) {
            openNow()
            nativeWallet.open = true
            if (data.review)
                nativeWallet.review = data.review
            window.turnTo(data.page)
            waitForRendering(window.contentItem)
        }
        Qt.application.aboutToQuit()
        wait(0)
        verify(!item("pageLoader").item, "the page goes as the event loop ends")
        const saved = endedFirst.map(function (name) { return testContext.get(name) })
        failOnWarning(/TypeError/)
        try {
            for (const name of endedFirst) {
                testContext.set(name, null)
                wait(0)
            }
        } finally {
            for (let i = 0; i < endedFirst.length; ++i)
                testContext.set(endedFirst[i], saved[i])
        }
    }

    function test_secondOpenDuringAnimation() {
        const spy = createTemporaryObject(signalSpyComponent, testCase, { target: window, signalName: "bookOpenedChanged" })
        window.openBook()
        verify(window.opening)
        // At once: a busy machine may turn the whole cover in one frame.
        window.openBook()
        verify(!window.bookOpened)
        tryCompare(window, "bookOpened", true, 2000)
        wait(300)
        compare(spy.count, 1)
        verify(!window.opening)
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }

    function test_closeDuringOpeningStaysClosed() {
        window.openBook()
        verify(window.opening)
        window.closeBook()
        wait(300)
        verify(!window.bookOpened)
        verify(!window.opening)
        verify(item("closedBook").visible)
        compare(nativeWallet.count("lock"), 1)
        openNow()
    }

    function test_closeAndReopen() {
        openNow()
        window.turnTo(3)
        const before = item("pageLoader").item
        window.closeBook()
        verify(!window.bookOpened)
        compare(nativeWallet.count("lock"), 1)
        compare(wallet.count("stopVoice"), 1)
        verify(item("openBook").activeFocus)
        verify(item("closedBook").visible)
        openNow()
        compare(window.page, 3)
        verify(item("pageLoader").item !== before)
    }

    function test_reopenedBookDropsTheClosingText_data() {
        const rows = []
        for (const lang of ["cs", "en", "de"]) {
            rows.push({ tag: "the closing's text, " + lang, made: lang, lang: lang,
                        status: "Kniha je zavřená. Peněženka je zamčená.", cancels: 1 },
                      { tag: "the closing's text made in English, opened in " + lang, made: "en", lang: lang,
                        status: "Kniha je zavřená. Peněženka je zamčená.", cancels: 1 },
                      { tag: "another text, " + lang, made: lang, lang: lang,
                        status: "Místní jádro peněženky se ukončilo. Peněženku můžeš znovu odemknout.", cancels: 0 })
        }
        return rows
    }

    // Known by its source, whichever language the controller made it in.
    function test_reopenedBookDropsTheClosingText(data) {
        openNow()
        window.closeBook()
        verify(testCatalogue.use(data.made))
        nativeWallet.say(data.status)
        verify(testCatalogue.use(data.lang))
        nativeWallet.calls = []
        try {
            openNow()
        } finally {
            testCatalogue.use("cs")
        }
        compare(nativeWallet.count("cancelReview"), data.cancels)
    }

    // The status line under the page, as the window's scroll shows it.
    function inView(line) {
        const scroll = item("pageScroll")
        const top = line.mapToItem(item("pageBody"), 0, 0).y
        return line.visible && top >= scroll.contentY - 0.5 && top + line.height <= scroll.contentY + scroll.height + 0.5
    }

    function test_sendOutcomeInView_data() {
        return [
            { tag: "refusal, 1180 wide", width: 1180, height: 780, review: false },
            { tag: "refusal, 300 wide", width: 300, height: 420, review: false },
            { tag: "success, 1180 wide", width: 1180, height: 780, review: true },
            { tag: "success, 300 wide", width: 300, height: 420, review: true }
        ]
    }

    // The outcome of a payment action is scrolled into view once the
    // controller is done; a later line of an idle controller moves nothing.
    function test_sendOutcomeInView(data) {
        settle(data.width, data.height)
        openNow()
        nativeWallet.exists = true
        nativeWallet.open = true
        nativeWallet.syncReady = true
        nativeWallet.unlocked = "1,500"
        if (data.review)
            nativeWallet.review = { id: "t", recipient: "C" + "1".repeat(94), amount: "601,500", fee: "0,010 200" }
        window.turnTo(1)
        waitForRendering(window.contentItem)
        const line = item("statusLine")
        const button = item(data.review ? "confirmPayment" : "preparePayment")
        button.clicked()
        compare(nativeWallet.count(data.review ? "send" : "prepare"), 1)
        nativeWallet.busy = true
        nativeWallet.say("Připravuji platbu a počítám síťový poplatek…")
        wait(50)
        compare(item("pageScroll").contentY, 0, "nothing moves while the controller works")
        nativeWallet.busy = false
        if (data.review) {
            nativeWallet.review = {}
            nativeWallet.transferId = "ab".repeat(32)
            nativeWallet.say("Transakce předána uzlu. Čeká na potvrzení v bloku.")
        } else {
            nativeWallet.say("Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.", ["1,500"])
        }
        // Below the fold at first: the page scrolls to it as its layouts place it.
        tryVerify(function () { return inView(line) && item("pageScroll").contentY > 0 }, 2000, "the outcome is in view")
        // Once it has settled, a line of an idle controller moves nothing.
        wait(600)
        verify(inView(line), "and stays there")
        item("pageScroll").contentY = 0
        nativeWallet.say("Peněženka je odemčená.")
        wait(100)
        compare(item("pageScroll").contentY, 0, "an idle controller's line moves nothing")
    }

    function test_layoutWidths_data() {
        return [
            { tag: "679 wide", width: 679, compact: true, columns: 4, panel: 170 },
            { tag: "680 wide", width: 680, compact: false, columns: 1, panel: -1 },
            { tag: "349 wide", width: 349, compact: true, columns: 3, panel: 220 },
            { tag: "350 wide", width: 350, compact: true, columns: 3, panel: 201 },
            { tag: "300 wide", width: 300, compact: true, columns: 2, panel: 299 }
        ]
    }

    function test_layoutWidths(data) {
        settle(data.width, 780)
        openNow()
        compare(window.compact, data.compact)
        compare(item("chapterGrid").columns, data.columns)
        const panel = item("chapterPanel")
        if (data.compact) {
            verify(!panel.visible)
            verify(item("toolbarToggle").activeFocus)
            mouseClick(item("toolbarToggle"))
            tryCompare(panel, "visible", true)
            compare(panel.implicitHeight, data.panel)
            compare(panel.height, data.panel)
        } else {
            verify(panel.visible)
            verify(item("chapter0").activeFocus)
            const paper = item("paper")
            verify(panel.mapToItem(null, 0, 0).x + panel.width <= paper.mapToItem(null, 0, 0).x)
        }
        const frame = item("openBookFrame")
        verify(frame.width <= window.width)
        verify(item("pageBody").width <= item("pageScroll").width)
        verify(item("pageScroll").width < item("paper").width)
    }

    function test_cover_data() {
        return [
            { tag: "start size", width: 1180, height: 780, cover: 420 },
            { tag: "minimum size", width: 300, height: 420, cover: 196.8 },
            { tag: "short wide window", width: 1180, height: 420, cover: 219.2 },
            { tag: "never below 182", width: 1180, height: 300, cover: 182 }
        ]
    }

    function test_cover(data) {
        settle(data.width, data.height)
        const cover = item("cover")
        fuzzyCompare(cover.width, data.cover, 0.01)
        fuzzyCompare(cover.height, data.cover * 1.25, 0.01)
        verify(cover.width >= 182)
    }

    function test_contentAreaAtStart() {
        compare(window.header.height, 66)
        compare(window.footer.height, 40)
        compare(window.contentItem.height, 674)
        compare(window.contentItem.width, 1180)
    }

    function test_headerHeights_data() {
        return [
            { tag: "wide closed", width: 1180, open: false, unfold: false, height: 66, close: false },
            { tag: "wide open", width: 1180, open: true, unfold: false, height: 66, close: false },
            { tag: "compact closed", width: 500, open: false, unfold: false, height: 100, close: false },
            { tag: "compact open folded", width: 500, open: true, unfold: false, height: 44, close: false },
            { tag: "compact open unfolded", width: 500, open: true, unfold: true, height: 144, close: true }
        ]
    }

    function test_headerHeights(data) {
        settle(data.width, 780)
        if (data.open)
            openNow()
        const toggle = item("toolbarToggle")
        compare(toggle.visible, data.width < 680 && data.open)
        if (data.unfold) {
            compare(toggle.text, "Zobrazit lištu")
            mouseClick(toggle)
            compare(toggle.text, "Skrýt lištu")
        }
        tryCompare(window.header, "height", data.height, 2000)
        tryCompare(item("headerCloseBook"), "visible", data.close)
        compare(item("languageLabel").visible, data.width < 680 && window.toolbarOpen)
        compare(item("chapterPanel").visible, data.open && (data.width >= 680 || data.unfold))
    }

    function test_settingsOpensClosedBookAtSettings() {
        mouseClick(item("openSettings"))
        compare(window.page, 7)
        tryCompare(window, "bookOpened", true, 2000)
        compare(item("pageTitle").text, "Nastavení")
    }

    function test_paymentNotice() {
        const popup = item("paymentNotice")
        const timer = item("paymentNoticeTimer")
        compare(timer.interval, 6000)
        verify(!timer.repeat)
        timer.interval = 400
        mobile.paymentNotice("Přišlo 1 VORN")
        verify(popup.opened || popup.visible)
        compare(popup.message, "Přišlo 1 VORN")
        wait(250)
        const second = Date.now()
        mobile.paymentNotice("Přišly 2 VORN")
        compare(popup.message, "Přišly 2 VORN")
        tryCompare(popup, "visible", false, 2000)
        // Measured, not sampled: a busy machine only delays the closing. The
        // frame clock that drives the timer may run a tick ahead.
        verify(Date.now() - second > timer.interval - 100, "the second notice restarted the time")
        compare(popup.message, "")

        mobile.paymentNotice("Přišly 3 VORN")
        verify(popup.visible)
        nativeWallet.closed()
        tryCompare(popup, "visible", false, 1000)
        compare(popup.message, "")

        mobile.android = true
        mobile.paymentNotice("ignored")
        verify(!popup.visible)
        compare(popup.message, "")
    }

    function test_advertisement_data() {
        return [
            { tag: "no advertisement", ad: {}, card: false },
            { tag: "empty title", ad: { title: "", text: "Text bez titulku" }, card: false },
            { tag: "markup shown literally", ad: { title: "<b>Svíce</b>", text: "<a href='x'>odkaz</a>" }, card: true }
        ]
    }

    function test_advertisement(data) {
        walletAds.current = data.ad
        const card = item("adCard")
        compare(card.visible, data.card)
        if (!data.card) {
            compare(window.footer.height, 40)
            verify(item("motto").visible)
            return
        }
        verify(!item("motto").visible)
        compare(item("adTitle").text, "Reklama · " + data.ad.title)
        compare(item("adTitle").textFormat, Text.PlainText)
        compare(item("adText").text, data.ad.text)
        compare(item("adText").textFormat, Text.PlainText)
        // The line of the motto and the notices stays below the card.
        compare(window.footer.height, card.height + 40)
        verify(card.height > 40)
    }

    // Every shown button under the item, where it stands in the window.
    function buttonPlaces(under, places) {
        if (!under.visible)
            return places
        if (under instanceof T.AbstractButton) {
            const at = under.mapToItem(null, 0, 0)
            places.push((under.text || under.objectName) + " at " + at.x + "," + at.y)
        }
        for (let i = 0; i < under.children.length; ++i)
            buttonPlaces(under.children[i], places)
        return places
    }

    function test_anAdGoingPullsNoPageDown_data() {
        return [
            { tag: "wide", width: 1180, height: 780 },
            { tag: "compact", width: 679, height: 780 },
            { tag: "smallest", width: 300, height: 420 }
        ]
    }

    // A page scrolled to its end, the ad card under it goes: its buttons stay where they stood.
    function test_anAdGoingPullsNoPageDown(data) {
        settle(data.width, data.height)
        openNow()
        window.turnTo(7)
        walletAds.current = { title: "Svíce", text: "Vosk z klášterní dílny" }
        const scroll = item("pageScroll")
        tryVerify(function () { return item("adCard").visible && scroll.contentHeight > scroll.height }, 2000)
        // The opened book's header has run its animation.
        wait(400)
        scroll.contentY = scroll.contentHeight - scroll.height
        waitForRendering(window.contentItem)
        verify(scroll.contentY > 0)
        const before = buttonPlaces(scroll, [])
        walletAds.dismissAd()
        tryCompare(window.footer, "height", window.compact ? 34 : 40)
        waitForRendering(window.contentItem)
        compare(buttonPlaces(scroll, []), before)
    }

    function test_lockScreen() {
        const privacy = item("privacy")
        verify(!privacy.visible)
        mobile.locked = true
        tryCompare(privacy, "visible", true)
        const field = item("resumePassword")
        field.text = "tajne"
        mobile.calls = []
        mouseClick(item("resumeUnlock"))
        compare(mobile.calls[0][0], "passwordUnlock")
        compare(mobile.calls[0][1], "tajne")
        compare(field.text, "")
        mobile.locked = false
        tryCompare(privacy, "visible", false)
    }

    function test_startFocusAndAdsRefresh() {
        verify(item("openBook").activeFocus)
        compare(walletAds.calls.indexOf("refresh") >= 0, true)
    }
}
