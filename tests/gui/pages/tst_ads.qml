import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "AdsPage"
    when: windowShown
    visible: true
    width: 600
    height: 900

    Component {
        id: pageComponent
        Item {
            property alias pane: ads
            width: 580
            height: 880
            AdsPage {
                id: ads
                width: parent.width
            }
        }
    }

    property var pane: null

    function init() {
        walletAds.reset()
        nativeWallet.reset()
    }

    function make(walletState, adsState) {
        for (const key in walletState)
            nativeWallet[key] = walletState[key]
        for (const key in adsState)
            walletAds[key] = adsState[key]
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
            { tag: "off, wallet open", open: true, ads: {}, form: false, search: false, notice: false },
            { tag: "off, allowed while locked", open: false, ads: { whileLocked: true }, form: false, search: false,
              notice: false },
            { tag: "on, wallet open", open: true, ads: { enabled: true }, form: true, search: true, notice: true },
            { tag: "on, locked", open: false, ads: { enabled: true }, form: true, search: false, notice: true },
            { tag: "on, locked, allowed while locked", open: false, ads: { enabled: true, whileLocked: true },
              form: true, search: true, notice: true },
            { tag: "on, searching", open: true, ads: { enabled: true, loading: true }, form: true, search: false,
              notice: true }
        ]
    }

    function test_enabling(data) {
        make({ open: data.open }, data.ads)
        compare(item("showVornAdsWhileLocked").enabled, data.form)
        for (const name of ["adsReward", "adsLimit", "adsCountry", "adsRegion", "adsSave"])
            compare(item(name).enabled, data.form, name)
        compare(item("adsSearch").enabled, data.search)
        compare(item("adsSearch").text, data.ads.loading ? "Hledám kampaně…" : "Vyhledat schválenou kampaň")
        compare(item("adsNotice").visible, data.notice)
        verify(item("receiveVornAds").enabled)
    }

    function test_switchesWrite() {
        make({}, {})
        mouseClick(item("receiveVornAds"))
        verify(walletAds.enabled)
        mouseClick(item("showVornAdsWhileLocked"))
        verify(walletAds.whileLocked)
        mouseClick(item("adsSearch"))
        compare(walletAds.calls, ["refresh"])
    }

    function test_fieldLimits() {
        make({}, { enabled: true })
        const reward = item("adsReward")
        reward.text = "1".repeat(40)
        compare(reward.text.length, 30)
        const country = item("adsCountry")
        country.text = "cze"
        compare(country.text, "cz")
        const region = item("adsRegion")
        region.text = "r".repeat(60)
        compare(region.text.length, 48)
        const limit = item("adsLimit")
        limit.value = 30
        compare(limit.value, 24)
        limit.value = 0
        compare(limit.value, 1)
    }

    function test_saveAndStoredValues() {
        make({ open: true }, { enabled: true, minimum: "0.5", dailyLimit: 7, country: "CZ", region: "Praha" })
        compare(item("adsReward").text, "0,5")
        compare(item("adsLimit").value, 7)
        compare(item("adsCountry").text, "CZ")
        compare(item("adsRegion").text, "Praha")
        item("adsReward").text = "1,25"
        item("adsLimit").value = 4
        item("adsCountry").text = "de"
        item("adsRegion").text = ""
        mouseClick(item("adsSave"))
        compare(walletAds.calls, [["save", "1,25", 4, "de", ""]])
        // A refusal stores nothing; its announcement brings the stored offer back.
        walletAds.status = "Ověř odměnu, denní limit a dvoupísmenný kód země."
        walletAds.changed()
        compare(item("adsReward").text, "0,5")
        compare(item("adsLimit").value, 7)
        compare(item("adsCountry").text, "CZ")
        compare(item("adsRegion").text, "Praha")
        verify(item("adsStatus").visible)
        compare(item("adsStatus").text, walletAds.status)
    }
}
