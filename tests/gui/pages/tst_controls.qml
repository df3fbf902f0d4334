import QtQuick
import QtTest
import VornWallet

TestCase {
    id: testCase
    name: "Controls"
    when: windowShown
    visible: true
    width: 400
    height: 400

    Column {
        id: column
        spacing: 10
        BookButton { id: first; objectName: "first"; text: "První" }
        BookButton { id: button; objectName: "button"; width: 200; text: "Tlačítko" }
        BookField { id: field; width: 200 }
    }

    function init() {
        button.primary = false
        button.selected = false
        button.coverAction = false
        button.enabled = true
        button.text = "Tlačítko"
        mouseMove(testCase, 390, 390)
    }

    function test_colours_data() {
        return [
            { tag: "plain", flags: {}, fill: "#f8efd9", hover: "#eddfbf", label: "#471e1b", border: "#cdbb97", bold: false },
            { tag: "primary", flags: { primary: true }, fill: "#62251e", hover: "#743026", pressed: "#4b1c17",
              label: "#fff5dc", border: "#cdbb97", bold: true },
            { tag: "selected", flags: { selected: true }, fill: "#decca5", hover: "#decca5", label: "#471e1b",
              border: "#cdbb97", bold: true },
            { tag: "cover", flags: { coverAction: true }, fill: "#401a14", hover: "#6a2d1d", label: "#fff5dc",
              border: "#b19358", bold: false },
            { tag: "primary and selected", flags: { primary: true, selected: true }, fill: "#62251e", hover: "#743026",
              pressed: "#4b1c17", label: "#fff5dc", border: "#cdbb97", bold: true },
            { tag: "primary and cover", flags: { primary: true, coverAction: true }, fill: "#62251e", hover: "#743026",
              pressed: "#4b1c17", label: "#fff5dc", border: "#b19358", bold: false },
            { tag: "cover and selected", flags: { coverAction: true, selected: true }, fill: "#401a14", hover: "#6a2d1d",
              label: "#fff5dc", border: "#b19358", bold: true },
            { tag: "disabled primary", flags: { primary: true, enabled: false }, fill: "#e8ddc5", hover: "#e8ddc5",
              label: "#6d5d52", border: "#cdbb97", bold: true },
            { tag: "disabled cover", flags: { coverAction: true, enabled: false }, fill: "#e8ddc5", hover: "#e8ddc5",
              label: "#6d5d52", border: "#b19358", bold: false }
        ]
    }

    function test_colours(data) {
        for (const key in data.flags)
            button[key] = data.flags[key]
        if (data.flags.primary && data.flags.coverAction)
            data.bold = true
        compare(String(button.background.color), data.fill)
        compare(String(button.contentItem.color), data.label)
        compare(String(button.background.border.color), data.border)
        compare(button.background.border.width, 1)
        compare(button.font.weight, data.bold ? Font.DemiBold : Font.Medium)
        mouseMove(button, 10, 10)
        if (button.enabled)
            tryCompare(button, "hovered", true)
        else
            wait(50)
        compare(String(button.background.color), data.hover)
        if (data.pressed) {
            mousePress(button)
            compare(String(button.background.color), data.pressed)
            mouseRelease(button)
        } else if (button.enabled) {
            mousePress(button)
            compare(String(button.background.color), data.hover, "only a main action has a pressed shade")
            mouseRelease(button)
        }
    }

    function test_heights() {
        compare(button.height, 44)
        compare(field.height, 46)
        button.text = "Velmi dlouhý popisek tlačítka, který se nevejde na jeden řádek a musí se zalomit"
        verify(button.contentItem.implicitHeight + 10 > 44)
        compare(button.implicitHeight, button.contentItem.implicitHeight + 10)
        compare(button.contentItem.horizontalAlignment, Text.AlignHCenter)
        button.leftAligned = true
        compare(button.contentItem.horizontalAlignment, Text.AlignLeft)
        button.leftAligned = false
    }

    function test_focusBorders() {
        mouseClick(button)
        verify(button.activeFocus)
        compare(button.background.border.width, 1, "a mouse click shows no focus border")
        first.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(button.activeFocus)
        compare(button.background.border.width, 2)
        compare(String(button.background.border.color), "#955619")
        let clicked = 0
        const connection = function () { ++clicked }
        button.clicked.connect(connection)
        keyClick(Qt.Key_Space)
        button.clicked.disconnect(connection)
        compare(clicked, 1, "Space activates the focused button")
        mouseClick(field)
        verify(field.activeFocus)
        compare(field.background.border.width, 2)
        compare(String(field.background.border.color), "#965728")
        first.forceActiveFocus()
        compare(field.background.border.width, 1)
        compare(String(field.background.border.color), "#cabb9d")
    }
}
