import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Dialogs
import "Texts.js" as Texts

// Chapter 0: balance, synchronisation, mana, the parish record and repairs.
ColumnLayout {
    id: overview
    required property var sheet
    property alias repairDialog: repairDialog
    Layout.fillWidth: true
    spacing: 8

    readonly property bool blocksKnown: nativeWallet.scannedBlocks >= 0 && nativeWallet.networkBlocks > 0
    readonly property var parish: nativeWallet.parishStatus || ({})

    function orDash(text) { return text === undefined || text === null || text === "" ? "—" : text }
    function orZero(value) { return value === undefined || value === null || value === "" ? 0 : value }

    Paragraph {
        objectName: "balanceHeading"
        font.bold: true
        text: nativeWallet.syncReady ? qsTranslate("NativePage", "Zůstatek") : qsTranslate("NativePage", "Neověřený zůstatek")
    }
    Paragraph {
        objectName: "balanceAmount"
        color: "#68291f"
        font.pixelSize: 28
        text: Texts.amount(overview.orDash(nativeWallet.balance)) + " VORN"
    }
    // The lines from here to the buttons change as the wallet syncs and
    // coins come: each keeps the room of the longest it can show.
    Paragraph {
        objectName: "balanceSpendable"
        text: qsTranslate("NativePage", "K odeslání · %1 VORN")
              .arg(nativeWallet.syncReady ? Texts.amount(overview.orDash(nativeWallet.unlocked)) : "—")
        roomFor: qsTranslate("NativePage", "K odeslání · %1 VORN").arg(Texts.widestAmount())
    }
    Paragraph {
        objectName: "syncProgress"
        text: overview.sheet.syncLine()
        roomFor: Texts.longest([
            qsTranslate("NativePage", "Zjišťuji stav synchronizace…"),
            qsTranslate("NativePage", "Ověřuji zůstatek peněženky…"),
            qsTranslate("NativePage", "Synchronizace · %1 % · Zbývá %n bloků", "", 99999999)
                .arg("99" + Qt.locale(preferences.language).decimalPoint + "99"),
            qsTranslate("Runtime", "Synchronizuji peněženku…"),
            qsTranslate("Runtime", "Ověřuji spojení a stav peněženky…"),
            qsTranslate("Runtime", "Synchronizace pokračuje…"),
            qsTranslate("Runtime", "Opravuji historii peněženky…"),
            qsTranslate("Runtime", "Historie Genesis vyžaduje opravu."),
            qsTranslate("Runtime", "Zůstatek se nepodařilo ověřit.")])
    }
    // The heights as whole numbers: arg() would write a number of a million
    // or more in exponent form.
    Paragraph {
        objectName: "syncBlocks"
        text: overview.blocksKnown ? qsTranslate("NativePage", "Bloky peněženky / sítě: %1 / %2")
                                     .arg(String(nativeWallet.scannedBlocks)).arg(String(nativeWallet.networkBlocks)) : ""
        roomFor: qsTranslate("NativePage", "Bloky peněženky / sítě: %1 / %2").arg("99999999").arg("99999999")
    }
    ProgressBar {
        objectName: "syncBar"
        // Its place is kept while the heights are not known yet.
        opacity: overview.blocksKnown ? 1 : 0
        Accessible.ignored: !overview.blocksKnown
        Layout.fillWidth: true
        indeterminate: !nativeWallet.syncReady && nativeWallet.scannedBlocks >= nativeWallet.networkBlocks
        value: overview.blocksKnown ? Math.min(1, nativeWallet.scannedBlocks / nativeWallet.networkBlocks) : 0
    }
    Paragraph {
        objectName: "manaConfirmed"
        text: nativeWallet.manaConfirmed === "" ? ""
              : qsTranslate("NativePage", "Mana · potvrzená, čeká na dozrání · %1 VORN").arg(Texts.amount(nativeWallet.manaConfirmed))
        roomFor: qsTranslate("NativePage", "Mana · potvrzená, čeká na dozrání · %1 VORN").arg(Texts.widestAmount())
    }
    Paragraph {
        objectName: "manaAvailable"
        text: nativeWallet.manaAvailable === "" ? ""
              : qsTranslate("NativePage", "Mana · dostupná · %1 VORN").arg(Texts.amount(nativeWallet.manaAvailable))
        roomFor: qsTranslate("NativePage", "Mana · dostupná · %1 VORN").arg(Texts.widestAmount())
    }
    Paragraph {
        objectName: "parishStatus"
        readonly property var p: overview.parish
        visible: p.observed !== undefined && p.observed !== null && p.observed !== ""
        text: Texts.fill(qsTranslate("NativePage", "Farnost · %1\nČeká na potvrzení · %n dokladů\nKarma · %2   Aura · %3/7\nStrážce brány · %4\nDostupný příděl · %5 VORN",
                                     "", Number(overview.orZero(p.waiting))),
                         [p.observed || "", p.karma ? qsTranslate("Runtime", p.karma) : "",
                          overview.orZero(p.aura), overview.orZero(p.guardians), Texts.amount(overview.orDash(p.room))])
    }
    BookButton {
        objectName: "loadParishRecord"
        Layout.fillWidth: true
        enabled: !nativeWallet.busy
        text: qsTranslate("NativePage", "Načíst záznam farnosti")
        onClicked: parishFile.open()
    }
    BookButton {
        objectName: "syncWallet"
        Layout.fillWidth: true
        enabled: !nativeWallet.busy
        text: qsTranslate("NativePage", "Synchronizovat peněženku")
        onClicked: nativeWallet.refresh()
    }
    BookButton {
        objectName: "repairHistory"
        Layout.fillWidth: true
        enabled: !nativeWallet.busy
        text: qsTranslate("NativePage", "Opravit historii peněženky")
        onClicked: repairDialog.open()
    }

    FilePicker {
        id: parishFile
        objectName: "parishRecordPicker"
        title: qsTranslate("NativePage", "Záznam farnosti VORN")
        fileMode: FileDialog.OpenFile
        nameFilters: ["JSON (*.json)"]
        onAccepted: nativeWallet.importParish(selectedFile)
    }

    Dialog {
        id: repairDialog
        objectName: "repairDialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(550, parent.width - 24) : 320
        margins: 12
        modal: true
        focus: true
        title: qsTranslate("NativePage", "Opravit historii peněženky")
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: nativeWallet.repairHistory()
        contentItem: Label {
            wrapMode: Text.WordWrap
            text: qsTranslate("NativePage", "Znovu načte historii blockchainu bez změny adresy a klíčů. Neodešle žádné mince.")
        }
    }
}
