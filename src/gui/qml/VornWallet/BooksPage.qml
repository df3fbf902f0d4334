import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Dialogs
import "Texts.js" as Texts

// Adding a further wallet: collects the way, the words, the password and the
// backup file and hands them to the books in one call.
ColumnLayout {
    id: pane
    objectName: "booksPage"
    spacing: 8

    property string mode: ""
    property url chosenFile
    property string inputError: ""
    readonly property bool personal: mode === "personal" || mode === "backup"

    signal finished()

    component Line: Text {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        color: "#564538"
        font.pixelSize: 15
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Secret: BookField {
        Layout.fillWidth: true
        echoMode: TextInput.Password
        maximumLength: 2048
        selectByMouse: false
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        Accessible.name: placeholderText
    }

    // The secrets were cleared as the window stopped being active: the form says why it is empty.
    property bool clearedAsLeft: false

    function clearForm() {
        mode = ""
        chosenFile = ""
        inputError = ""
        clearSecrets()
        clearedAsLeft = false
    }
    // Back, another way, another form: the last addition's outcome goes with its form.
    function reset() {
        clearForm()
        walletBooks.forgetAddition()
    }
    function clearSecrets() {
        if (mode !== "" && Qt.application.state !== Qt.ApplicationActive
                && (password.text !== "" || passwordAgain.text !== "" || custom.text !== "" || customAgain.text !== ""))
            clearedAsLeft = true
        password.clear()
        passwordAgain.clear()
        custom.clear()
        customAgain.clear()
    }
    function begin(choice) {
        reset()
        mode = choice
    }
    function submit() {
        clearedAsLeft = false
        if ((!nativeWallet.exists && password.text !== passwordAgain.text)
                || (mode === "personal" && custom.text !== customAgain.text)) {
            inputError = qsTr("Zadané údaje se při opakování neshodují.")
            return
        }
        inputError = ""
        walletBooks.forgetAddition()
        // Kept as typed until the wallet is made, the form is left or the
        // application stops being active: a refusal, on the spot or from the
        // backup's write, leaves them for the user to mend, and one that sends
        // the user to another window says that they go as the window is left.
        walletBooks.add(mode, password.text, custom.text, chosenFile)
        Qt.inputMethod.hide()
    }

    Connections {
        target: walletBooks
        function onAdded() {
            // The line that the new wallet is selected stays.
            pane.clearForm()
            pane.finished()
        }
    }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state !== Qt.ApplicationActive)
                pane.clearSecrets()
        }
    }

    readonly property bool idle: !walletBooks.busy && !nativeWallet.busy

    Repeater {
        model: [
            { way: "random", label: qsTr("Vygenerovat nová Boží slova"), needsOpen: true },
            { way: "personal", label: qsTr("Použít vlastní slova"), needsOpen: false },
            { way: "backup", label: qsTr("Obnovit z vlastních slov a souboru"), needsOpen: false },
            { way: "seed", label: qsTr("Použít jinou 25slovnou frázi"), needsOpen: true }
        ]
        BookButton {
            required property var modelData
            objectName: "bookWay_" + modelData.way
            Layout.fillWidth: true
            visible: pane.mode === "" && (!modelData.needsOpen || nativeWallet.open)
            enabled: pane.idle
            text: modelData.label
            onClicked: pane.begin(modelData.way)
        }
    }

    ColumnLayout {
        objectName: "bookForm"
        visible: pane.mode !== ""
        Layout.fillWidth: true
        spacing: 8

        Line {
            objectName: "bookExplanation"
            text: pane.mode === "random" ? qsTr("Vznikne nová adresa s náhodnými 25 slovy. Předchozí adresu a její mince najdeš v Přehledu.")
                : pane.mode === "personal" ? qsTr("Zvol vlastní slova v libovolném jazyce. Vznikne nová adresa. Pro obnovu si uschovej svá slova a šifrovaný soubor .vornkeys.")
                : pane.mode === "backup" ? qsTr("Vyber šifrovaný soubor .vornkeys a zadej vlastní slova, která jsi při jeho uložení použil.")
                : qsTr("Zadej původních 25 slov ve stejném pořadí. Obnovená adresa se přidá do Přehledu.")
        }
        BookButton {
            objectName: "bookFileButton"
            visible: pane.personal
            Layout.fillWidth: true
            text: pane.mode === "backup" ? qsTr("Vybrat šifrovanou zálohu") : qsTr("Zvolit místo pro šifrovanou zálohu")
            onClicked: {
                // A new backup is proposed among the user's documents (in the home without them),
                // under a name the user types over.
                filePicker.selectedFile = pane.chosenFile.toString() !== "" ? pane.chosenFile
                    : pane.mode === "backup" ? "" : mobile.proposedFile("VORN-wallet.vornkeys")
                filePicker.open()
            }
        }
        FilePicker {
            id: filePicker
            objectName: "bookFilePicker"
            title: pane.mode === "backup" ? qsTr("Vybrat šifrovanou zálohu") : qsTr("Zvolit místo pro šifrovanou zálohu")
            fileMode: pane.mode === "backup" ? FileDialog.OpenFile : FileDialog.SaveFile
            defaultSuffix: "vornkeys"
            outsideWallet: true
            // A backup saved under another suffix is restored too.
            nameFilters: pane.mode === "backup" ? [qsTr("Záloha peněženky (*.vornkeys)"), qsTr("Všechny soubory (*)")]
                                                : [qsTr("Záloha peněženky (*.vornkeys)")]
            onAccepted: {
                // A refusal of the file before goes with the choice.
                pane.inputError = ""
                walletBooks.forgetAddition()
                pane.chosenFile = selectedFile
            }
        }
        Line {
            objectName: "bookFileChosen"
            // A long path breaks where it must.
            wrapMode: Text.Wrap
            visible: pane.personal && pane.chosenFile.toString() !== ""
            text: qsTr("Záložní soubor je vybraný: %1").arg(mobile.localPath(pane.chosenFile))
        }
        Secret {
            id: custom
            objectName: "bookWords"
            visible: pane.mode !== "random"
            placeholderText: pane.mode === "seed" ? qsTr("Původních 25 slov") : qsTr("Moje vlastní slova")
        }
        Secret {
            id: customAgain
            objectName: "bookWordsAgain"
            visible: pane.mode === "personal"
            placeholderText: qsTr("Zopakuj vlastní slova")
        }
        Secret {
            id: password
            objectName: "bookPassword"
            maximumLength: 256
            placeholderText: nativeWallet.exists ? qsTr("Potvrď heslo peněženky") : qsTr("Nové heslo peněženky")
        }
        Secret {
            id: passwordAgain
            objectName: "bookPasswordAgain"
            visible: !nativeWallet.exists
            maximumLength: 256
            placeholderText: qsTr("Zopakuj nové heslo")
        }
        BookButton {
            objectName: "bookSubmit"
            primary: true
            Layout.fillWidth: true
            enabled: pane.mode !== "" && password.text !== "" && pane.idle
                     && (!pane.personal || pane.chosenFile.toString() !== "")
                     && (pane.mode === "random" || custom.text !== "")
            text: pane.mode === "backup" || pane.mode === "seed" ? qsTr("Obnovit a vybrat peněženku")
                                                                 : qsTr("Vytvořit a vybrat novou peněženku")
            onClicked: pane.submit()
        }
        BookButton {
            objectName: "bookBack"
            Layout.fillWidth: true
            enabled: !walletBooks.busy
            text: qsTr("Zpět")
            onClicked: pane.reset()
        }
    }

    Line {
        objectName: "bookStatus"
        visible: text !== ""
        text: pane.inputError !== "" ? pane.inputError : Texts.line(walletBooks.statusLine)
    }
    // A refusal that the user mends in another window (a file manager frees
    // space, another stick goes in) says beforehand that the secrets go when
    // this window stops being active, as they do; once they went, the form
    // says why it is empty until something is typed again.
    readonly property var mendedElsewhere: [
        QT_TRANSLATE_NOOP("WalletBooks", "Záložní soubor %1 se nepodařilo uložit: ve složce není dost volného místa. Uvolni místo nebo vyber jiné umístění."),
        QT_TRANSLATE_NOOP("WalletBooks", "Záložní soubor %1 se nepodařilo uložit: do složky nelze zapisovat (chybí oprávnění). Vyber jiné umístění."),
        QT_TRANSLATE_NOOP("WalletBooks", "Záložní soubor %1 se nepodařilo uložit: jeho složka neexistuje. Vyber jiné umístění."),
        QT_TRANSLATE_NOOP("WalletBooks", "Novou peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Uvolni místo na disku a zkus to znovu."),
        QT_TRANSLATE_NOOP("WalletBooks", "Novou peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Povol zápis a zkus to znovu.")]
    readonly property bool holdsSecrets: password.text !== "" || passwordAgain.text !== "" || custom.text !== ""
                                         || customAgain.text !== ""
    onHoldsSecretsChanged: if (holdsSecrets) clearedAsLeft = false
    Line {
        objectName: "bookSecretsNote"
        visible: text !== ""
        text: pane.mode === "" ? ""
            : pane.clearedAsLeft ? qsTr("Hesla a slova se z formuláře smazala, když okno přestalo být aktivní. Zadej je znovu.")
            : pane.inputError === "" && !walletBooks.busy && pane.holdsSecrets
              && pane.mendedElsewhere.indexOf((walletBooks.statusLine || ({})).source) >= 0
              ? qsTr("Jakmile přepneš do jiného okna, hesla a slova se z formuláře smažou; po návratu je zadej znovu.")
            : ""
    }
}
