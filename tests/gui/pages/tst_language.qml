import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "LanguageSwitch"
    when: windowShown
    visible: true
    width: 640
    height: 300

    Component {
        id: switchComponent
        LanguageSwitch {}
    }

    readonly property var codes: ["cs", "en", "de"]
    readonly property var names: ["Čeština", "English", "Deutsch"]

    function init() {
        preferences.language = "cs"
    }

    function make(inHeader, width, y) {
        const selector = createTemporaryObject(switchComponent, testCase,
                                               { inHeader: inHeader, width: width, y: y || 0 })
        verify(selector)
        waitForRendering(selector)
        return selector
    }

    function button(selector, inHeader, code) {
        const found = findChild(selector, (inHeader ? "headerLanguage_" : "settingsLanguage_") + code)
        verify(found, code)
        return found
    }

    function test_forms_data() {
        return [
            { tag: "header", inHeader: true, texts: ["CS", "EN", "DE"],
              accessible: ["Čeština (CS)", "English (EN)", "Deutsch (DE)"], spacing: 3 },
            { tag: "settings", inHeader: false, texts: names, accessible: names, spacing: 6 }
        ]
    }

    function test_forms(data) {
        const selector = make(data.inHeader, 600)
        compare(selector.spacing, data.spacing)
        for (let i = 0; i < codes.length; ++i) {
            const b = button(selector, data.inHeader, codes[i])
            compare(b.text, data.texts[i])
            compare(b.Accessible.name, data.accessible[i])
            compare(b.leftPadding, 4)
            compare(b.rightPadding, 4)
            // Dark cover buttons in the header, except the language in use.
            compare(b.coverAction, data.inHeader && codes[i] !== "cs")
        }
    }

    function test_selection_data() {
        return [
            { tag: "cs", language: "cs", selected: "cs" },
            { tag: "en", language: "en", selected: "en" },
            { tag: "de", language: "de", selected: "de" },
            { tag: "unknown code", language: "fr", selected: "" },
            { tag: "upper case is another code", language: "EN", selected: "" },
            { tag: "empty", language: "", selected: "" }
        ]
    }

    function test_selection(data) {
        const header = make(true, 200)
        const settings = make(false, 600)
        preferences.language = data.language
        for (const code of codes) {
            for (const form of [[header, true], [settings, false]]) {
                const b = button(form[0], form[1], code)
                compare(b.selected, code === data.selected, code)
                compare(b.Accessible.checked, code === data.selected, code)
                verify(b.Accessible.checkable)
            }
        }
    }

    function test_clickWrites() {
        const header = make(true, 200)
        const settings = make(false, 600, 100)
        mouseClick(button(settings, false, "de"))
        compare(preferences.language, "de")
        // Every instance follows the one stored choice.
        verify(button(header, true, "de").selected)
        verify(!button(header, true, "cs").selected)
        mouseClick(button(header, true, "en"))
        compare(preferences.language, "en")
        verify(button(settings, false, "en").selected)
        // Clicking never makes the button itself checked: the selection is the binding's.
        verify(!button(settings, false, "en").checkable)
    }

    function test_withoutPreferences() {
        const saved = preferences
        const selector = make(false, 600)
        testContext.set("preferences", null)
        try {
            for (const code of codes)
                verify(!button(selector, false, code).selected, code)
            mouseClick(button(selector, false, "en"))
        } finally {
            testContext.set("preferences", saved)
        }
        compare(preferences.language, "cs")
        verify(button(selector, false, "cs").selected)
    }

    function test_widths_data() {
        return [
            { tag: "header with room", inHeader: true, width: 400, each: 47 },
            { tag: "header a little short", inHeader: true, width: 141, each: 47 },
            { tag: "header far too short", inHeader: true, width: 60, each: 44 },
            { tag: "settings thirds", inHeader: false, width: 612, each: 200 },
            { tag: "settings narrow thirds", inHeader: false, width: 72, each: 20 }
        ]
    }

    function test_widths(data) {
        const selector = make(data.inHeader, data.width)
        for (const code of codes) {
            const width = button(selector, data.inHeader, code).width
            if (data.tag === "header far too short")
                verify(width >= 44, code + " " + width)
            else
                compare(width, data.each, code)
        }
    }
}
