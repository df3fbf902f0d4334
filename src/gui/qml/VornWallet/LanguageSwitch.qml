import QtQuick
import QtQuick.Layouts

// Czech, English and German: narrow code buttons in the header, named
// buttons sharing the row on the settings page. The choice lives in
// `preferences`, so every instance follows it.
RowLayout {
    id: selector

    property bool inHeader: false

    spacing: inHeader ? 3 : 6

    // The languages' own names, never translated.
    readonly property var languages: [{ code: "cs", name: "Čeština" }, { code: "en", name: "English" },
                                      { code: "de", name: "Deutsch" }]

    Repeater {
        model: selector.languages
        BookButton {
            required property var modelData
            readonly property string code: modelData.code
            objectName: (selector.inHeader ? "headerLanguage_" : "settingsLanguage_") + code
            text: selector.inHeader ? code.toUpperCase() : modelData.name
            selected: typeof preferences !== "undefined" && preferences !== null && preferences.language === code
            coverAction: selector.inHeader && !selected
            Layout.fillWidth: !selector.inHeader
            Layout.preferredWidth: selector.inHeader ? 47 : 1
            Layout.minimumWidth: selector.inHeader ? 44 : 0
            leftPadding: 4
            rightPadding: 4
            Accessible.name: selector.inHeader ? modelData.name + " (" + code.toUpperCase() + ")" : modelData.name
            Accessible.checkable: true
            Accessible.checked: selected
            onClicked: {
                if (typeof preferences !== "undefined" && preferences !== null)
                    preferences.language = code
            }
        }
    }
}
