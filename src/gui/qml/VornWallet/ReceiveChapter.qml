import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Dialogs
import "Texts.js" as Texts

// Chapter 2: the receiving address, an address with a variable symbol, the
// pool login signature and the genesis ownership proof.
ColumnLayout {
    id: receive
    required property var sheet
    property alias symbolField: receiveSymbol
    property alias genesisPasswordField: genesisPassword
    property alias proofFileDialog: proofFile
    Layout.fillWidth: true
    spacing: 8

    readonly property bool busy: nativeWallet.busy

    // No root folder to propose here: the proof goes among the user's documents,
    // or into the home where that folder is missing.
    function proposedProofFile() {
        return mobile.proposedFile("VORN-genesis-" + nativeWallet.address.slice(-8) + ".json")
    }

    ColumnLayout {
        objectName: "receivePanel"
        visible: !receive.sheet.showGenesis
        Layout.fillWidth: true
        spacing: 8

        Paragraph { text: qsTranslate("NativePage", "Tuto adresu můžeš dát plátci nebo zadat mineru pro výplatu z poolu.") }
        Paragraph {
            objectName: "receiveAddress"
            wrapMode: Text.WrapAnywhere
            color: "#68291f"
            font.pixelSize: 17
            text: nativeWallet.address
        }
        AddressQr {
            objectName: "receiveAddressQr"
            address: nativeWallet.address
            onActivated: function (address) { receive.sheet.showAddressQr(address) }
        }
        BookButton {
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Zkopírovat příjmovou adresu")
            onClicked: nativeWallet.copyAddress()
        }
        BookButton {
            objectName: "registerPaymentVoice"
            Layout.fillWidth: true
            enabled: !receive.busy
            text: qsTranslate("NativePage", "Ověřit příjem zpráv a zvuku k platbám")
            onClicked: nativeWallet.registerVoice()
        }
        Paragraph { text: qsTranslate("NativePage", "Variabilní symbol (nepovinný)") }
        BookField {
            id: receiveSymbol
            objectName: "receiveVariableSymbol"
            Layout.fillWidth: true
            placeholderText: qsTranslate("NativePage", "Variabilní symbol (nepovinný)")
            Accessible.name: placeholderText
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,10}/ }
            onTextChanged: nativeWallet.clearInvoice()
        }
        BookButton {
            objectName: "makeInvoice"
            visible: receiveSymbol.text !== "" && nativeWallet.invoiceAddress === ""
            enabled: !receive.busy
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Vytvořit adresu s VS")
            onClicked: nativeWallet.makeInvoice(receiveSymbol.text)
        }
        Paragraph {
            objectName: "invoiceAddress"
            visible: nativeWallet.invoiceAddress !== ""
            wrapMode: Text.WrapAnywhere
            text: nativeWallet.invoiceAddress
        }
        AddressQr {
            objectName: "invoiceAddressQr"
            address: nativeWallet.invoiceAddress
            onActivated: function (address) { receive.sheet.showAddressQr(address) }
        }
        BookButton {
            visible: nativeWallet.invoiceAddress !== ""
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Kopírovat adresu s VS")
            onClicked: nativeWallet.copyInvoice()
        }
        BookButton {
            objectName: "openGenesis"
            primary: true
            Layout.fillWidth: true
            text: receive.sheet.hasProof ? qsTranslate("NativePage", "Zobrazit veřejný doklad")
                                         : qsTranslate("NativePage", "Potvrdit vlastnictví adresy pro genesis")
            onClicked: receive.sheet.openGenesis()
        }
        BookButton {
            objectName: "togglePoolLogin"
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Přihlášení těžaře k poolu")
            onClicked: receive.sheet.showPool = !receive.sheet.showPool
        }
        ColumnLayout {
            visible: receive.sheet.showPool
            Layout.fillWidth: true
            spacing: 8
            BookField {
                id: manaChallenge
                objectName: "manaChallenge"
                Layout.fillWidth: true
                maximumLength: 300
                placeholderText: qsTranslate("NativePage", "Podpisová výzva farnosti RandomX")
            }
            // A signature, as a payment, is given only by a press aimed at this button.
            BookButton {
                objectName: "signManaLogin"
                stillBeforePress: true
                Layout.fillWidth: true
                enabled: manaChallenge.text !== "" && !receive.busy
                text: qsTranslate("NativePage", "Podepsat přihlášení těžaře")
                onClicked: nativeWallet.signManaLogin(manaChallenge.text.trim())
            }
            TextArea {
                visible: nativeWallet.manaSignature !== ""
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                text: nativeWallet.manaSignature
                Accessible.name: qsTranslate("NativePage", "Podpis přihlášení")
            }
        }
    }

    ColumnLayout {
        id: proofPanel
        objectName: "proofPanel"
        visible: receive.sheet.showGenesis
        Layout.fillWidth: true
        spacing: 8

        ProofText {
            objectName: "proofTitle"
            font.bold: true
            font.pixelSize: 18
            color: receive.sheet.hasProof ? "#31523a" : "#68291f"
            text: receive.sheet.hasProof ? qsTranslate("NativePage", "Podepsáno a ověřeno v peněžence")
                                         : qsTranslate("NativePage", "Doklad o vlastnictví adresy")
        }
        ColumnLayout {
            visible: !receive.sheet.hasProof
            Layout.fillWidth: true
            spacing: 8
            Paragraph {
                objectName: "genesisIntro"
                text: nativeWallet.genesisFounder
                      ? qsTranslate("NativePage", "Podepisuješ zakladatelskou adresu tohoto kandidáta genesis.")
                      : qsTranslate("NativePage", "Podepisuješ svou aktuální adresu. Zakladatelský výstup tohoto kandidáta patří jiné adrese.")
            }
            Paragraph {
                objectName: "genesisAddress"
                wrapMode: Text.WrapAnywhere
                text: nativeWallet.address
            }
            BookButton {
                objectName: "toggleGenesisChallenge"
                Layout.fillWidth: true
                text: receive.sheet.showChallenge ? qsTranslate("NativePage", "Skrýt podepisovanou výzvu")
                                                  : qsTranslate("NativePage", "Zobrazit podepisovanou výzvu")
                onClicked: receive.sheet.showChallenge = !receive.sheet.showChallenge
            }
            Paragraph {
                visible: receive.sheet.showChallenge
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 13
                text: nativeWallet.genesisMessage
            }
            SecretField {
                id: genesisPassword
                objectName: "genesisPassword"
                enabled: !nativeWallet.genesisSigning
                placeholderText: qsTranslate("NativePage", "Heslo peněženky")
                onAccepted: if (text !== "" && !nativeWallet.genesisSigning) receive.sheet.signProof()
            }
            BookButton {
                objectName: "signGenesisProof"
                primary: true
                stillBeforePress: true
                Layout.fillWidth: true
                enabled: !nativeWallet.genesisSigning
                text: nativeWallet.genesisSigning ? qsTranslate("NativePage", "Podepisuji a ověřuji…")
                                                  : qsTranslate("NativePage", "Podepsat vlastnictví adresy")
                onClicked: {
                    if (genesisPassword.text === "")
                        genesisPassword.forceActiveFocus()
                    else
                        receive.sheet.signProof()
                }
            }
            Paragraph {
                objectName: "genesisHint"
                readonly property string error: Texts.line(nativeWallet.genesisErrorLine)
                visible: error !== "" || (genesisPassword.text === "" && !nativeWallet.genesisSigning)
                color: error !== "" ? "#882719" : "#564538"
                text: error !== "" ? error : qsTranslate("NativePage", "Zadej heslo k otevřené peněžence.")
            }
        }
        ColumnLayout {
            visible: receive.sheet.hasProof
            Layout.fillWidth: true
            spacing: 8
            Paragraph { text: qsTranslate("NativePage", "Tento veřejný JSON můžeš předat k ověření.") }
            BookButton {
                objectName: "saveProofFile"
                primary: true
                Layout.fillWidth: true
                text: qsTranslate("NativePage", "Uložit JSON do souboru")
                onClicked: {
                    // A save cancelled leaves no line of the one before.
                    receive.sheet.exportResult = 0
                    proofFile.selectedFile = receive.proposedProofFile()
                    proofFile.open()
                }
            }
            BookButton {
                objectName: "copyGenesisProof"
                Layout.fillWidth: true
                text: qsTranslate("NativePage", "Zkopírovat JSON")
                onClicked: receive.sheet.exportResult = nativeWallet.copyGenesisProof() ? 1 : -1
            }
            Paragraph {
                objectName: "exportResult"
                readonly property int result: receive.sheet.exportResult
                readonly property string cause: receive.sheet.exportCause
                visible: result !== 0
                color: result > 0 ? "#31523a" : "#882719"
                // With the file saved, a long path broken where it must.
                wrapMode: Text.Wrap
                text: result === 1 ? qsTranslate("NativePage", "Veřejný JSON je ve schránce.")
                    : result === 2 ? qsTranslate("NativePage", "Soubor s veřejným JSON je uložený.")
                                     + (receive.sheet.exportFile !== "" ? "\n" + receive.sheet.exportFile : "")
                    : result === -1 ? qsTranslate("NativePage", "Kopírování se nepodařilo ověřit. Doklad můžeš uložit do souboru.")
                    : cause === "noFolder" ? qsTranslate("NativePage", "Soubor se nepodařilo uložit: vybraná složka neexistuje. Vyber jiné umístění.")
                    : cause === "noPermission" ? qsTranslate("NativePage", "Soubor se nepodařilo uložit: do vybrané složky nelze zapisovat (chybí oprávnění). Vyber jiné umístění.")
                    : cause === "noSpace" ? qsTranslate("NativePage", "Soubor se nepodařilo uložit: ve vybrané složce není dost volného místa. Uvolni místo nebo vyber jiné umístění.")
                    : cause === "badName" ? qsTranslate("NativePage", "Soubor se nepodařilo uložit: souborový systém vybrané složky nepřijímá některý znak jeho názvu. Vyber jiný název nebo jiné umístění.")
                    : cause === "suffix" ? qsTranslate("NativePage", "Soubor se nepodařilo uložit: doklad se ukládá do souboru s příponou .json. Vyber jiný název.")
                    : qsTranslate("NativePage", "Soubor se nepodařilo uložit. Vyber jiné umístění.")
            }
            TextArea {
                objectName: "publicGenesisJson"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                font.pixelSize: 14
                color: "#30221b"
                padding: 9
                text: nativeWallet.genesisProof
                Accessible.name: qsTranslate("NativePage", "Veřejný JSON") + "\n" + nativeWallet.genesisProof
                background: Rectangle { color: "#fffaee"; radius: 4; border.color: "#cabb9d" }
            }
        }
        FilePicker {
            id: proofFile
            objectName: "proofFilePicker"
            title: qsTranslate("NativePage", "Uložit JSON do souboru")
            fileMode: FileDialog.SaveFile
            nameFilters: ["JSON (*.json)"]
            defaultSuffix: "json"
            suffixRequired: true
            // Its save writes a file beside it first, named 7 bytes longer.
            nameLimit: 248
            onAccepted: {
                const saved = nativeWallet.saveGenesisProof(selectedFile)
                receive.sheet.exportCause = saved ? "" : mobile.saveRefusal(selectedFile, "json")
                receive.sheet.exportFile = saved ? mobile.localPath(selectedFile) : ""
                receive.sheet.exportResult = saved ? 2 : -2
            }
        }
        BookButton {
            objectName: "backToReceive"
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Zpět na příjem")
            onClicked: {
                genesisPassword.clear()
                receive.sheet.showGenesis = false
                receive.sheet.requestedTop()
            }
        }
    }
}
