import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Dialogs
import "Texts.js" as Texts

// Chapter 1: a single or batch payment, prepared without relaying, then
// reviewed and confirmed.
ColumnLayout {
    id: send
    required property var sheet
    property alias recipientField: recipient
    property alias amountField: amount
    property alias symbolField: sendSymbol
    property alias messageField: sendMessage
    property alias batchField: batchInput
    property alias contactsPanel: contactsPanel
    Layout.fillWidth: true
    spacing: 8

    readonly property var review: nativeWallet.review || ({})
    readonly property bool hasReview: !!review.id
    readonly property bool single: !sheet.batchMode
    readonly property string trimmedRecipient: recipient.text.trim()
    readonly property var validationResult: nativeWallet.recipientValidation || ({})
    readonly property bool validationShown: validationResult.address === trimmedRecipient && !!validationResult.state
    readonly property bool busy: nativeWallet.busy
    readonly property int partCount: Number(review.partCount || 0)

    function text(key) { return review[key] === undefined || review[key] === null ? "" : String(review[key]) }
    // The controller's refusal of the recipient, known by its source in every language.
    readonly property string addressRefusal: QT_TRANSLATE_NOOP("NativeWallet", "Neplatná adresa VORN.")
    // Its refusals of the single form's amount and of the batch's list, known
    // the same way: each goes on the first edit of what it refused, and when
    // the user turns to the other form, where it is not true.
    readonly property var amountRefusals: [
        QT_TRANSLATE_NOOP("NativeWallet", "V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5."),
        QT_TRANSLATE_NOOP("NativeWallet", "V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5."),
        QT_TRANSLATE_NOOP("NativeWallet", "V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5."),
        QT_TRANSLATE_NOOP("NativeWallet", "Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy."),
        QT_TRANSLATE_NOOP("NativeWallet", "Zadej adresu příjemce a kladnou částku."),
        QT_TRANSLATE_NOOP("NativeWallet", "Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN."),
        QT_TRANSLATE_NOOP("NativeWallet", "Platba je pro místní záznam příliš velká. Zkus menší částku.")]
    readonly property var batchRefusals: [
        QT_TRANSLATE_NOOP("NativeWallet", "Řádek %1: v angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5."),
        QT_TRANSLATE_NOOP("NativeWallet", "Řádek %1: v němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5."),
        QT_TRANSLATE_NOOP("NativeWallet", "Řádek %1: v češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5."),
        QT_TRANSLATE_NOOP("NativeWallet", "Řádek %1: zadej adresu VORN bez VS a kladnou částku s nejvýše osmi desetinnými místy."),
        QT_TRANSLATE_NOOP("NativeWallet", "Řádek %1: příjemce už je v seznamu."),
        QT_TRANSLATE_NOOP("NativeWallet", "Příjemce %1 nemá platnou adresu VORN bez VS."),
        QT_TRANSLATE_NOOP("NativeWallet", "Hromadná platba potřebuje 2 až 100 příjemců."),
        QT_TRANSLATE_NOOP("NativeWallet", "Seznam hromadné platby je příliš dlouhý."),
        QT_TRANSLATE_NOOP("NativeWallet", "Celková částka je příliš vysoká.")]
    // Nothing is under review while a form is shown: cancelling only takes the text away.
    function dropRefusal(sources) {
        if (sources.indexOf(nativeWallet.statusLine.source) >= 0 && !busy && !hasReview)
            nativeWallet.cancelReview()
    }
    // The window makes a new page as the user comes back from a chapter of
    // its own: its forms are empty, and a refusal of what the last page's
    // held is true of nothing here.
    Component.onCompleted: if (sheet.statusPage === 1)
                               dropRefusal(amountRefusals.concat(batchRefusals, [addressRefusal]))
    // A payment action ran: its outcome, the status line under the chapter,
    // is shown where the user is once the controller is done with it. A
    // review that a preparation brings up is read from its top instead.
    property bool awaitingOutcome: false
    property bool reviewBefore: false
    // The save asked for again of a payment the node has: the review's id
    // while it runs, and once it has failed again, so that the review says so.
    property string retryingSaveOf: ""
    property string saveFailedAgainOf: ""
    function act(operation) {
        awaitingOutcome = true
        reviewBefore = hasReview
        operation()
    }
    // Once every binding has taken the controller's new state.
    function showOutcome() {
        if (sheet.page === 1 && (reviewBefore || !hasReview))
            sheet.showStatus()
    }
    Connections {
        target: nativeWallet
        function onChanged() {
            if (!send.awaitingOutcome || nativeWallet.busy)
                return
            send.awaitingOutcome = false
            if (send.retryingSaveOf !== "") {
                const still = send.hasReview && send.review.committed === true && send.review.saveOnly === true
                send.saveFailedAgainOf = still && send.review.id === send.retryingSaveOf ? send.retryingSaveOf : ""
                send.retryingSaveOf = ""
            }
            Qt.callLater(send.showOutcome)
        }
    }

    Paragraph {
        objectName: "sendAvailable"
        text: qsTranslate("NativePage", "K odeslání · %1 VORN")
              .arg(nativeWallet.syncReady && nativeWallet.unlocked !== "" ? Texts.amount(nativeWallet.unlocked) : "—")
        // It changes as coins unlock, above the form and the review.
        roomFor: qsTranslate("NativePage", "K odeslání · %1 VORN").arg(Texts.widestAmount())
    }
    BookButton {
        objectName: "sendModeToggle"
        visible: !send.hasReview
        enabled: !send.busy
        Layout.fillWidth: true
        text: send.sheet.batchMode ? qsTranslate("NativePage", "Jedna platba") : qsTranslate("NativePage", "Hromadná platba")
        onClicked: {
            send.dropRefusal(send.sheet.batchMode ? send.batchRefusals : send.amountRefusals.concat([send.addressRefusal]))
            send.sheet.batchMode = !send.sheet.batchMode
            wallet.clearVoice()
        }
    }

    ColumnLayout {
        objectName: "batchForm"
        visible: send.sheet.batchMode && !send.hasReview
        Layout.fillWidth: true
        spacing: 8
        Paragraph {
            text: qsTranslate("NativePage", "Na každý řádek vlož adresu;částku nebo CSV adresa,částka. Použij 2 až 100 různých adres bez VS.")
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 132
            clip: true
            contentWidth: availableWidth
            TextArea {
                id: batchInput
                objectName: "batchRecipients"
                placeholderText: qsTranslate("NativePage", "Adresa1;1,5\nAdresa2;2,75")
                Accessible.name: qsTranslate("NativePage", "Adresy a částky hromadné platby")
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.WrapAnywhere
                readOnly: send.busy
                selectByMouse: true
                background: Rectangle { color: "#fffaf0"; border.color: "#b6a885"; radius: 4 }
                onTextChanged: send.dropRefusal(send.batchRefusals)
            }
        }
        BookButton {
            objectName: "prepareBatch"
            primary: true
            Layout.fillWidth: true
            enabled: !send.busy && nativeWallet.syncReady && batchInput.text.trim() !== ""
            text: qsTranslate("NativePage", "Zkontrolovat hromadnou platbu")
            onClicked: send.act(function () { nativeWallet.prepareBatch(batchInput.text) })
        }
    }

    ColumnLayout {
        objectName: "singleForm"
        visible: send.single && !send.hasReview
        Layout.fillWidth: true
        spacing: 8
        Paragraph { text: qsTranslate("NativePage", "Nativní adresa příjemce") }
        BookButton {
            objectName: "scanRecipientQr"
            Layout.fillWidth: true
            enabled: !send.busy
            text: qsTranslate("NativePage", "Načíst adresu z obrázku QR kódu")
            onClicked: send.sheet.scanQrFile.open()
        }
        BookField {
            id: recipient
            objectName: "sendRecipient"
            Layout.fillWidth: true
            placeholderText: qsTranslate("NativePage", "Nativní adresa příjemce")
            Accessible.name: placeholderText
            // The refusal spoke of the address before this edit. Nothing is
            // under review, so cancelling only takes the text away.
            onTextChanged: if (nativeWallet.statusLine.source === send.addressRefusal && !send.busy && !send.hasReview)
                               nativeWallet.cancelReview()
        }
        // The scan's refusal, its room kept under the field it speaks of.
        Paragraph {
            objectName: "scanStatus"
            text: Texts.line(mobile.statusLine)
            roomFor: qsTranslate("Runtime", "Obrázek neobsahuje jediný čitelný QR kód adresy VORN.")
        }
        BookButton {
            objectName: "checkRecipient"
            Layout.fillWidth: true
            enabled: !send.busy && send.trimmedRecipient !== ""
            text: qsTranslate("NativePage", "Ověřit adresu (checksum)")
            onClicked: nativeWallet.checkRecipient(recipient.text)
        }
        // The check's answer and the code of a valid address keep their room
        // while neither shows, so that nothing below moves as they come.
        Paragraph {
            objectName: "recipientValidation"
            readonly property var answers: [qsTranslate("NativePage", "Adresa VORN je platná. Ověř, že patří správnému příjemci."),
                                            qsTranslate("NativePage", "Ověřuji adresu…"),
                                            qsTranslate("NativePage", "Adresu se nepodařilo ověřit."),
                                            qsTranslate("NativePage", "Neplatná adresa nebo nesprávná síť.")]
            roomFor: Texts.longest(answers)
            text: {
                if (!send.validationShown)
                    return ""
                switch (send.validationResult.state) {
                case "valid": return answers[0]
                case "checking": return answers[1]
                case "unavailable": return answers[2]
                default: return answers[3]
                }
            }
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: recipientQr.implicitHeight
            BookButton {
                id: recipientQr
                objectName: "recipientQr"
                visible: send.validationShown && send.validationResult.state === "valid"
                anchors.fill: parent
                text: qsTranslate("NativePage", "QR kód příjemce")
                onClicked: send.sheet.showAddressQr(send.trimmedRecipient)
            }
        }
        BookButton {
            objectName: "openRecipientContacts"
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Adresář příjemců")
            onClicked: send.sheet.showContacts = !send.sheet.showContacts
        }
        ContactsPanel {
            id: contactsPanel
            sheet: send.sheet
            recipientText: recipient.text
            visible: send.sheet.showContacts && !send.sheet.batchMode && !send.hasReview
        }
        Paragraph { text: qsTranslate("NativePage", "Částka v VORN") }
        BookField {
            id: amount
            objectName: "sendAmount"
            Layout.fillWidth: true
            placeholderText: qsTranslate("NativePage", "Částka v VORN")
            Accessible.name: placeholderText
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onTextChanged: send.dropRefusal(send.amountRefusals)
        }
        Paragraph { text: qsTranslate("NativePage", "Variabilní symbol (nepovinný)") }
        BookField {
            id: sendSymbol
            objectName: "sendVariableSymbol"
            Layout.fillWidth: true
            placeholderText: qsTranslate("NativePage", "Variabilní symbol (nepovinný)")
            Accessible.name: placeholderText
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,10}/ }
        }
        Paragraph { text: qsTranslate("NativePage", "Zpráva pro příjemce (nepovinná)") }
        TextArea {
            id: sendMessage
            objectName: "sendPaymentMessage"
            Layout.fillWidth: true
            Layout.preferredHeight: 96
            placeholderText: qsTranslate("NativePage", "Zpráva se příjemci doručí šifrovaně k této platbě.")
            Accessible.name: qsTranslate("NativePage", "Zpráva pro příjemce")
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: "#30221b"
            selectByMouse: true
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            background: Rectangle { color: "#fffaee"; radius: 4; border.color: "#cabb9d" }
        }
        Paragraph {
            font.pixelSize: 12
            text: qsTranslate("NativePage", "Nejvýše 4096 bajtů v UTF-8. Příjemce potřebuje peněženku s podporou zpráv.")
        }
        BookButton {
            objectName: "recordPaymentVoice"
            Layout.fillWidth: true
            enabled: !send.busy
            text: wallet.recording ? qsTranslate("NativePage", "Ukončit nahrávání") : qsTranslate("NativePage", "Nahrát zvuk k platbě")
            onClicked: wallet.recording ? wallet.stopVoice() : wallet.startVoice()
        }
        Paragraph { text: qsTranslate("NativePage", "Zvuk: nejvýše 30 sekund. Mikrofon 256 kB, MP3 512 kB.") }
        BookButton {
            objectName: "attachPaymentMp3"
            Layout.fillWidth: true
            enabled: !send.busy && !wallet.recording
            text: qsTranslate("NativePage", "Přiložit MP3")
            onClicked: paymentMp3.open()
        }
        RowLayout {
            visible: wallet.audioReady
            Layout.fillWidth: true
            BookButton {
                Layout.fillWidth: true
                text: qsTranslate("NativePage", "Přehrát nahrávku")
                onClicked: wallet.playVoice()
            }
            BookButton {
                text: qsTranslate("NativePage", "Odebrat")
                onClicked: wallet.clearVoice()
            }
        }
        BookButton {
            objectName: "preparePayment"
            primary: true
            Layout.fillWidth: true
            enabled: !send.busy && !wallet.recording && nativeWallet.syncReady
            text: qsTranslate("NativePage", "Zkontrolovat platbu")
            onClicked: send.act(function () {
                if (wallet.audioReady)
                    nativeWallet.prepareWithVoice(recipient.text, amount.text, sendSymbol.text,
                                                  wallet.voiceData(), wallet.voiceFormat(), sendMessage.text)
                else
                    nativeWallet.prepare(recipient.text, amount.text, sendSymbol.text, sendMessage.text)
            })
        }
        // Below the form's last button, which it would move as it comes and goes.
        Paragraph {
            objectName: "audioError"
            visible: text !== ""
            text: Texts.line(wallet.audioErrorLine)
        }
    }

    BookButton {
        objectName: "prepareGenesisMigration"
        visible: nativeWallet.genesisFounder && !send.hasReview
        Layout.fillWidth: true
        enabled: !send.busy && !wallet.recording && nativeWallet.syncReady
        text: qsTranslate("NativePage", "Připravit převod Genesis")
        onClicked: send.act(function () { nativeWallet.prepareGenesisMigration() })
    }

    ColumnLayout {
        objectName: "reviewBlock"
        visible: send.hasReview
        Layout.fillWidth: true
        spacing: 8
        readonly property string kind: send.text("kind")
        readonly property bool committed: send.review.committed === true

        Paragraph {
            visible: parent.kind === "genesis-migration"
            text: qsTranslate("NativePage", "Genesis: převod na vlastní adresu, nikoliv příjemci původní platby. Po potvrzení a odemčení nových výstupů znovu připrav původní platbu.")
        }
        Paragraph {
            objectName: "batchSummary"
            visible: parent.kind === "batch"
            text: Texts.fill(qsTranslate("NativePage", "%n příjemců · 1 transakce\nCelkem · %1 VORN\nSíťový poplatek · %2 VORN", "",
                                         send.review.recipients ? send.review.recipients.length : 0),
                             [Texts.amount(send.text("amount")), Texts.amount(send.text("fee"))])
        }
        Repeater {
            model: parent.kind === "batch" && send.review.recipients ? send.review.recipients : []
            Paragraph {
                required property var modelData
                required property int index
                objectName: "batchRecipient" + index
                // The address breaks anywhere; the amount's unit never does.
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                text: Texts.fill("%1 VORN\n%2", [Texts.amount(modelData.amount), modelData.address])
            }
        }
        Paragraph {
            objectName: "reviewSummary"
            visible: parent.kind !== "batch"
            // The address breaks anywhere; the amounts' unit never does.
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            text: Texts.fill(qsTranslate("NativePage", "Příjemce\n%1\n\nČástka · %2 VORN\nSíťový poplatek · %3 VORN"),
                             [send.text("recipient"), Texts.amount(send.text("amount")), Texts.amount(send.text("fee"))])
        }
        BookButton {
            visible: parent.kind !== "batch" && send.text("recipient") !== ""
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "QR kód příjemce")
            onClicked: send.sheet.showAddressQr(send.text("recipient"))
        }
        Paragraph {
            objectName: "reviewParts"
            visible: send.partCount > 1
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            // It turns to the part being sent as the node takes the first.
            roomFor: Texts.longest([qsTranslate("NativePage", "Odesílám část %1 z %2.").arg(send.partCount).arg(send.partCount),
                                    qsTranslate("NativePage", "Platba se odešle jako %n transakcí. Částka i poplatek výše jsou součtem všech částí.",
                                                "", send.partCount)])
            text: parent.committed
                  ? qsTranslate("NativePage", "Odesílám část %1 z %2.").arg(send.review.partNumber || 1).arg(send.review.partCount || 1)
                  : qsTranslate("NativePage", "Platba se odešle jako %n transakcí. Částka i poplatek výše jsou součtem všech částí.",
                                "", send.partCount)
        }
        Paragraph {
            visible: send.text("variableSymbol") !== ""
            text: qsTranslate("NativePage", "Variabilní symbol · %1").arg(send.text("variableSymbol"))
        }
        Paragraph {
            visible: send.review.hasVoice === true
            text: qsTranslate("NativePage", "Součástí platby je šifrovaná zvuková příloha.")
        }
        Paragraph {
            visible: send.review.hasMessage === true
            text: qsTranslate("NativePage", "Součástí platby je šifrovaná zpráva pro příjemce.")
        }
        Paragraph {
            font.pixelSize: 12
            wrapMode: Text.WrapAnywhere
            text: qsTranslate("NativePage", "ID rozpracované transakce\n%1").arg(send.text("id"))
        }
        BookButton {
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Zkopírovat ID transakce")
            onClicked: nativeWallet.copyTransactionId(nativeWallet.review.id)
        }
        // Once the node has the payment, no button takes the place of another:
        // the confirmation stays where it stood, the edit's place stays empty
        // and the status check comes below it, where no button stood. The page
        // may then scroll to the line that tells the outcome: the status check
        // too takes a press only once it has stood still.
        BookButton {
            objectName: "confirmPayment"
            primary: true
            stillBeforePress: true
            Layout.fillWidth: true
            enabled: !send.busy
            text: parent.committed && parent.kind === "genesis-migration" ? qsTranslate("NativePage", "Ověřit převod Genesis v síti")
                : parent.committed && send.review.saveOnly === true ? qsTranslate("NativePage", "Zopakovat uložení peněženky")
                : parent.committed ? qsTranslate("NativePage", "Zopakovat předání této platby")
                : parent.kind === "genesis-migration" ? qsTranslate("NativePage", "Potvrdit převod Genesis na vlastní adresu")
                : qsTranslate("NativePage", "Potvrdit a odeslat")
            onClicked: {
                send.retryingSaveOf = parent.committed && send.review.saveOnly === true ? send.text("id") : ""
                send.act(function () { nativeWallet.send() })
            }
        }
        // The edit's place, kept once it goes: there a save asked for again
        // that failed again says so.
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(editPayment.implicitHeight, saveFailedAgainRoom.implicitHeight)
            BookButton {
                id: editPayment
                objectName: "editPayment"
                visible: !parent.parent.committed
                width: parent.width
                enabled: !send.busy
                text: qsTranslate("NativePage", "Upravit platbu")
                onClicked: nativeWallet.cancelReview()
            }
            Paragraph {
                id: saveFailedAgain
                objectName: "saveFailedAgain"
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                color: "#882719"
                readonly property string line: qsTranslate("NativePage", "Uložení se zopakovalo a znovu se nepodařilo.")
                visible: parent.parent.committed && send.review.saveOnly === true && send.saveFailedAgainOf === send.text("id")
                text: line
            }
            Text {
                id: saveFailedAgainRoom
                visible: false
                width: parent.width
                text: saveFailedAgain.line
                font: saveFailedAgain.font
                wrapMode: Text.WordWrap
            }
        }
        BookButton {
            objectName: "checkPendingPayment"
            stillBeforePress: true
            visible: parent.committed
            Layout.fillWidth: true
            enabled: !send.busy
            text: qsTranslate("NativePage", "Ověřit stav platby")
            onClicked: send.act(function () { nativeWallet.checkPendingPayment() })
        }
    }

    BookButton {
        objectName: "returnToAltar"
        visible: nativeWallet.altarReceipt !== "" && !send.hasReview
        Layout.fillWidth: true
        text: qsTranslate("NativePage", "Zpět k Oltáři")
        onClicked: send.sheet.returnToAltar()
    }
    // Why a new payment waits: the wallet could not be saved. It may come at
    // any time, so it stands below the form's buttons, where it moves none;
    // once it has shown, its room stays while the form does, so that its
    // going does not pull a page scrolled to its end down under the pointer.
    Paragraph {
        id: saveFailure
        objectName: "sendSaveFailure"
        readonly property string reason: Texts.line(nativeWallet.saveFailureLine)
        readonly property string line: reason === "" ? ""
            : reason + " " + qsTranslate("NativePage", "Platbu půjde zkontrolovat a odeslat, až se peněženka uloží.")
        // The longest it has shown since the form was laid out.
        property string kept: ""
        onLineChanged: if (line.length > kept.length) kept = line
        Component.onCompleted: kept = line
        visible: !send.hasReview && kept !== ""
        text: line
        roomFor: kept
    }
    // A review, or another chapter, lays the form out anew.
    onHasReviewChanged: saveFailure.kept = saveFailure.line
    onVisibleChanged: saveFailure.kept = saveFailure.line
    Paragraph {
        objectName: "lastTransfer"
        visible: !send.hasReview && nativeWallet.transferId !== ""
        wrapMode: Text.WrapAnywhere
        text: qsTranslate("NativePage", "ID poslední odeslané transakce\n%1").arg(nativeWallet.transferId)
    }

    FilePicker {
        id: paymentMp3
        objectName: "paymentMp3Picker"
        title: qsTranslate("NativePage", "Vyber MP3 k platbě")
        fileMode: FileDialog.OpenFile
        nameFilters: ["MP3 (*.mp3 *.MP3)"]
        onAccepted: wallet.importMp3(selectedFile)
    }
}
