import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "StakingPage"
    when: windowShown
    visible: true
    width: 640
    height: 900

    readonly property string depositId: "a1".repeat(32)
    readonly property string withdrawnId: "b2".repeat(32)

    Component {
        id: pageComponent
        StakingPage {
            width: 600
            hasStakingReview: nativeWallet.review.kind === "stake" || nativeWallet.review.kind === "unstake"
        }
    }

    property var page: null

    function init() {
        nativeWallet.reset()
        page = createTemporaryObject(pageComponent, testCase)
        verify(page)
    }

    function item(name) {
        const found = findChild(page, name)
        verify(found, name)
        return found
    }

    // Visible as the user sees it: the item and every parent up to the page.
    function shown(name) {
        for (let p = item(name); p && p !== page; p = p.parent) {
            if (!p.visible)
                return false
        }
        return page.visible
    }

    function atTip(ready) {
        nativeWallet.networkBlocks = 10001
        nativeWallet.scannedBlocks = 10001
        nativeWallet.stakingReady = ready
    }

    function test_activationLine() {
        const line = item("stakingActivation")
        verify(line.visible)
        compare(line.text, "Aktivace stakingu od bloku 10000")
        compare(line.textFormat, Text.PlainText)
    }

    function test_stateLine_data() {
        return [
            { tag: "height unknown (-1)", network: -1, scanned: -1, ready: false, busy: false, left: -1,
              line: "Výška hlavní sítě zatím není dostupná.", load: false, prepare: false },
            { tag: "height unknown (0)", network: 0, scanned: 0, ready: true, busy: false, left: -1,
              line: "Výška hlavní sítě zatím není dostupná.", load: false, prepare: false },
            { tag: "one block: no grouping", network: 1, scanned: 1, ready: false, busy: false, left: 10000,
              line: "Do aktivace zbývá 10000 bloků.", load: false, prepare: false },
            { tag: "count 10000 is tip 9999", network: 10000, scanned: 10000, ready: true, busy: false, left: 1,
              line: "Do aktivace zbývá 1 blok.", load: false, prepare: false },
            { tag: "count 10001 reaches it", network: 10001, scanned: 10001, ready: false, busy: false, left: 0,
              line: "Načti vklady a ověř dostupnost stakingu.", load: true, prepare: false },
            { tag: "scanned one below", network: 10001, scanned: 10000, ready: true, busy: false, left: 0,
              line: "Počkej na dosynchronizování peněženky.", load: false, prepare: false },
            { tag: "active", network: 25000, scanned: 25000, ready: true, busy: false, left: 0,
              line: "Staking je aktivní.", load: true, prepare: true },
            { tag: "active but busy", network: 25000, scanned: 25000, ready: true, busy: true, left: 0,
              line: "Staking je aktivní.", load: false, prepare: false }
        ]
    }

    function test_stateLine(data) {
        nativeWallet.networkBlocks = data.network
        nativeWallet.scannedBlocks = data.scanned
        nativeWallet.stakingReady = data.ready
        nativeWallet.busy = data.busy
        compare(page.blocksLeft, data.left)
        compare(item("stakingState").text, data.line)
        compare(item("loadStakes").enabled, data.load)
        compare(item("prepareStake").enabled, data.prepare)
        mouseClick(item("loadStakes"))
        compare(nativeWallet.count("loadStakes"), data.load ? 1 : 0)
    }

    function test_sections_data() {
        return [
            { tag: "not confirmed active", ready: false, review: {}, deposit: false, other: false, review_: false },
            { tag: "active, no review", ready: true, review: {}, deposit: true, other: false, review_: false },
            { tag: "ordinary payment under review", ready: true, review: { id: "f0", kind: "transfer" },
              deposit: false, other: true, review_: false },
            { tag: "stake review", ready: true, review: { id: "f1", kind: "stake", amount: "5", days: 30, fee: "0.01" },
              deposit: false, other: false, review_: true },
            { tag: "unstake review", ready: true, review: { id: "f2", kind: "unstake", amount: "5", fee: "0.01" },
              deposit: false, other: false, review_: true }
        ]
    }

    function test_sections(data) {
        atTip(data.ready)
        nativeWallet.review = data.review
        compare(shown("stakingDeposit"), data.deposit)
        compare(shown("stakingOtherReview"), data.other)
        compare(shown("stakingReview"), data.review_)
        // The activation line and the state line stay in every case.
        verify(shown("stakingActivation"))
        verify(shown("stakingState"))
    }

    function test_depositList() {
        atTip(true)
        verify(shown("noStakes"))
        nativeWallet.stakes = [
            { id: depositId, output: 1, amount: "12.5", days: 90, withdrawal: "" },
            { id: withdrawnId, output: 0, amount: "3", days: 10, withdrawal: "c3".repeat(32) }
        ]
        verify(!shown("noStakes"))
        const first = item("stake0")
        const second = item("stake1")
        compare(first.children[0].text, "12.5 VORN · 90 dní")
        compare(first.children[1].text, depositId)
        compare(first.children[1].wrapMode, Text.WrapAnywhere)
        compare(first.children[1].font.pixelSize, 12)
        verify(!first.children[2].visible)
        verify(shown("withdraw0"))
        // A withdrawn deposit: "Vybráno" and no withdrawal button.
        compare(second.children[2].text, "Vybráno")
        verify(second.children[2].visible)
        verify(!shown("withdraw1"))

        mouseClick(item("withdraw0"))
        compare(nativeWallet.last("prepareWithdrawal"), ["prepareWithdrawal", depositId, 1])

        // Off the tip nothing can be prepared.
        nativeWallet.scannedBlocks = 10000
        verify(!item("withdraw0").enabled)
        verify(!item("prepareStake").enabled)
    }

    function test_termsByPosition_data() {
        return [
            { tag: "first", moves: -1, days: 10 },
            { tag: "second, the default", moves: 0, days: 30 },
            { tag: "third", moves: 1, days: 90 },
            { tag: "fourth", moves: 2, days: 180 },
            { tag: "fifth", moves: 3, days: 365 }
        ]
    }

    function test_termsByPosition(data) {
        atTip(true)
        const term = item("stakeTerm")
        compare(term.displayText, "Doba vkladu · 30 dní")
        term.forceActiveFocus()
        for (let i = 0; i < Math.abs(data.moves); ++i)
            keyClick(data.moves < 0 ? Qt.Key_Up : Qt.Key_Down)
        compare(term.displayText, "Doba vkladu · " + data.days + " dní")
        // The amount goes as typed: the controller judges it.
        item("stakeAmount").forceActiveFocus()
        for (const c of " 1,5")
            keyClick(c)
        mouseClick(item("prepareStake"))
        compare(nativeWallet.last("prepareStake"), ["prepareStake", " 1,5", data.days])
    }

    function test_amountField() {
        atTip(true)
        const amount = item("stakeAmount")
        compare(amount.placeholderText, "Částka v VORN")
        compare(amount.Accessible.name, "Částka v VORN")
        compare(amount.inputMethodHints, Qt.ImhFormattedNumbersOnly)
        compare(amount.text, "")
        compare(item("stakeTerm").Accessible.name, "Doba vkladu")
    }

    function test_review_data() {
        return [
            { tag: "stake at the tip", kind: "stake", committed: false, tip: true, busy: false,
              summary: "Vklad · 2.5 VORN na 180 dní", warning: false, confirm: "Potvrdit a odeslat",
              confirmEnabled: true, cancelEnabled: true },
            { tag: "stake off the tip", kind: "stake", committed: false, tip: false, busy: false,
              summary: "Vklad · 2.5 VORN na 180 dní", warning: false, confirm: "Potvrdit a odeslat",
              confirmEnabled: false, cancelEnabled: true },
            { tag: "committed stake off the tip", kind: "stake", committed: true, tip: false, busy: false,
              summary: "Vklad · 2.5 VORN na 180 dní", warning: false, confirm: "Zopakovat předání transakce",
              confirmEnabled: true, cancelEnabled: false },
            { tag: "committed while busy", kind: "stake", committed: true, tip: true, busy: true,
              summary: "Vklad · 2.5 VORN na 180 dní", warning: false, confirm: "Zopakovat předání transakce",
              confirmEnabled: false, cancelEnabled: false },
            { tag: "unstake", kind: "unstake", committed: false, tip: true, busy: false,
              summary: "Výběr vkladu · jistina 2.5 VORN", warning: true, confirm: "Potvrdit a odeslat",
              confirmEnabled: true, cancelEnabled: true }
        ]
    }

    function test_review(data) {
        atTip(true)
        if (!data.tip)
            nativeWallet.scannedBlocks = 10000
        nativeWallet.busy = data.busy
        nativeWallet.review = { id: "d4".repeat(32), kind: data.kind, amount: "2.5", days: 180, fee: "0.0123",
                                committed: data.committed }
        compare(item("stakingReviewSummary").text, data.summary)
        compare(item("stakingReviewFee").text, "Síťový poplatek · 0.0123 VORN")
        compare(shown("stakingEarlyWarning"), data.warning)
        compare(item("stakingConfirm").text, data.confirm)
        compare(item("stakingConfirm").enabled, data.confirmEnabled)
        compare(item("stakingCancel").enabled, data.cancelEnabled)
        // The confirmation takes a click once it has stood still a moment,
        // and looks not ready until then.
        const confirm = item("stakingConfirm")
        waitForRendering(confirm)
        verify(!confirm.looksReady)
        mouseClick(confirm)
        compare(nativeWallet.count("send"), 0)
        mobile.clock += 500
        tryVerify(function () { return confirm.looksReady === data.confirmEnabled })
        mouseClick(confirm)
        mouseClick(item("stakingCancel"))
        compare(nativeWallet.count("send"), data.confirmEnabled ? 1 : 0)
        compare(nativeWallet.count("cancelReview"), data.cancelEnabled ? 1 : 0)
    }

    // The service's amounts reach the page as texts: a marker in one stays as it came.
    function test_markersInAmounts() {
        atTip(true)
        nativeWallet.stakes = [{ id: depositId, output: 1, amount: "12%2", days: 90, withdrawal: "" }]
        compare(item("stake0").children[0].text, "12%2 VORN · 90 dní")
        nativeWallet.review = { id: "d4".repeat(32), kind: "stake", amount: "2%2", days: 180, fee: "0.01" }
        compare(item("stakingReviewSummary").text, "Vklad · 2%2 VORN na 180 dní")
    }

    function test_reviewWithoutValues() {
        atTip(true)
        nativeWallet.review = { id: "e5".repeat(32), kind: "stake" }
        compare(item("stakingReviewSummary").text, "Vklad ·  VORN na 0 dní")
        compare(item("stakingReviewFee").text, "Síťový poplatek ·  VORN")
        // The review goes away when the controller drops it.
        nativeWallet.review = {}
        verify(!shown("stakingReview"))
        verify(shown("stakingDeposit"))
    }
}
