import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Chapter 4: the recovery phrase, shown only after the password and only
// while the controller holds it.
ColumnLayout {
    id: words
    required property var sheet
    property alias passwordField: verifyPassword
    Layout.fillWidth: true
    spacing: 8

    function numbered(phrase) {
        return phrase.split(" ").map(function (word, i) { return (i + 1) + ". " + word }).join("     ")
    }
    function revealWith(personal) {
        if (personal)
            nativeWallet.revealPersonal(verifyPassword.text)
        else
            nativeWallet.reveal(verifyPassword.text)
        verifyPassword.clear()
        Qt.inputMethod.hide()
    }

    Paragraph {
        text: words.sheet.personalBook
              ? qsTranslate("NativePage", "Tato peněženka používá tvá vlastní slova a šifrovaný soubor .vornkeys. Pro obnovu potřebuješ obojí.")
              : qsTranslate("NativePage", "Boží slova jsou obnovovací fráze tvé peněženky. Kdo je zná, může utratit její mince. Opiš si je v uvedeném pořadí.")
    }
    ColumnLayout {
        visible: !words.sheet.showingWords
        Layout.fillWidth: true
        spacing: 8
        Paragraph {
            font.italic: true
            text: qsTranslate("NativePage", "Ani farář je po tobě chtít nebude.")
        }
        SecretField {
            id: verifyPassword
            objectName: "verifyPassword"
            placeholderText: qsTranslate("NativePage", "Pro zobrazení znovu zadej heslo")
            onAccepted: words.revealWith(words.sheet.personalBook)
        }
        BookButton {
            objectName: "revealHolyWords"
            primary: true
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Zobrazit Boží slova")
            onClicked: words.revealWith(words.sheet.personalBook)
        }
        BookButton {
            objectName: "revealNativeWords"
            visible: words.sheet.personalBook
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Zobrazit nativních 25 slov")
            onClicked: words.revealWith(false)
        }
    }
    ColumnLayout {
        visible: words.sheet.showingWords
        Layout.fillWidth: true
        spacing: 8
        Paragraph {
            objectName: "holyWordsText"
            color: "#421e18"
            font.pixelSize: 18
            text: words.sheet.showingWords ? words.numbered(nativeWallet.words) : ""
        }
        BookButton {
            objectName: "hideHolyWords"
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Skrýt Boží slova")
            onClicked: nativeWallet.hideWords()
        }
        Paragraph { text: qsTranslate("NativePage", "Slova se sama skryjí po 30 sekundách.") }
    }
}
