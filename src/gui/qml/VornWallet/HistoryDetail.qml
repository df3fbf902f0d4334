import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "Texts.js" as Texts

// One payment's details, built only while its row is open.
ColumnLayout {
    id: detail
    required property var row
    required property bool incoming
    required property bool failed
    required property bool genesis
    required property var destinations
    required property var sheet
    spacing: 5

    readonly property string source: value("sourceAddress")
    function value(key) { return row[key] === undefined || row[key] === null ? "" : String(row[key]) }

    Paragraph {
        visible: !detail.genesis
        font.bold: true
        text: detail.incoming ? qsTranslate("NativePage", "Odesílatel") : qsTranslate("NativePage", "Z účtu (adresa účtu)")
    }
    Paragraph {
        visible: !detail.genesis
        font.pixelSize: 13
        wrapMode: Text.WrapAnywhere
        text: detail.source !== "" ? detail.source
            : detail.row.mining === true ? qsTranslate("NativePage", "Odměna protokolu, bez odesílající peněženky.")
            : detail.incoming ? qsTranslate("NativePage", "Veřejná adresa odesílatele není ve stealth transakci dostupná.")
            : qsTranslate("NativePage", "Zdrojová adresa se v místním záznamu nezachovala.")
    }
    BookButton {
        visible: !detail.genesis && detail.source !== ""
        Layout.fillWidth: true
        text: qsTranslate("NativePage", "Zkopírovat zdrojovou adresu")
        onClicked: nativeWallet.copyHistoryAddress(detail.source)
    }
    Paragraph {
        visible: !detail.genesis
        font.bold: true
        text: detail.incoming ? qsTranslate("NativePage", "Na vlastní přijímací adresu") : qsTranslate("NativePage", "Příjemci")
    }
    Paragraph {
        visible: !detail.genesis && detail.destinations.length === 0
        text: qsTranslate("NativePage", "Adresa příjemce není v místní historii dostupná. Nelze ji odvodit z blockchainu.")
    }
    Paragraph {
        visible: detail.value("destinationSource") === "local"
        text: qsTranslate("NativePage", "Příjemce z dříve uloženého místního záznamu.")
    }
    Repeater {
        model: detail.destinations
        ColumnLayout {
            required property var modelData
            readonly property string address: modelData.address === undefined ? "" : String(modelData.address)
            Layout.fillWidth: true
            spacing: 4
            Paragraph {
                font.bold: true
                text: (modelData.amount === undefined ? "" : Texts.amount(modelData.amount)) + " VORN"
            }
            Paragraph {
                objectName: "destinationAddress"
                font.pixelSize: 13
                wrapMode: Text.WrapAnywhere
                text: parent.address
            }
            BookButton {
                Layout.fillWidth: true
                text: qsTranslate("NativePage", "Zkopírovat adresu")
                onClicked: nativeWallet.copyHistoryAddress(parent.address)
            }
            BookButton {
                Layout.fillWidth: true
                text: qsTranslate("NativePage", "QR kód adresy")
                onClicked: detail.sheet.showAddressQr(parent.address)
            }
        }
    }
    Paragraph {
        visible: detail.value("fee") !== ""
        text: qsTranslate("NativePage", "Síťový poplatek · %1 VORN").arg(Texts.amount(detail.value("fee")))
    }
    Paragraph {
        visible: detail.incoming && !detail.failed && Number(detail.row.maturityRemaining) > 0
        text: qsTranslate("NativePage", "Do běžného odemčení zbývá %n bloků", "", Number(detail.row.maturityRemaining))
    }
    Paragraph {
        visible: detail.row.additionalLock === true
        text: qsTranslate("NativePage", "Platba má další omezení odemčení.")
    }
    Paragraph {
        visible: detail.row.doubleSpendSeen === true
        color: "#993429"
        text: qsTranslate("NativePage", "Uzel hlásí možný dvojí výdaj. Platba není bezpečně potvrzena.")
    }
    Paragraph {
        visible: detail.value("variableSymbol") !== ""
        text: qsTranslate("NativePage", "Variabilní symbol · %1").arg(detail.value("variableSymbol"))
    }
    Paragraph {
        objectName: "transactionNote"
        visible: detail.value("note") !== ""
        wrapMode: Text.WrapAnywhere
        text: qsTranslate("NativePage", "Místní poznámka: %1").arg(detail.value("note"))
    }
    Paragraph { font.bold: true; text: "TXID" }
    Paragraph {
        font.pixelSize: 12
        wrapMode: Text.WrapAnywhere
        text: detail.value("id")
    }
    BookButton {
        Layout.fillWidth: true
        text: qsTranslate("NativePage", "Zkopírovat TXID")
        onClicked: nativeWallet.copyTransactionId(detail.value("id"))
    }
    BookButton {
        objectName: "playTransactionVoice"
        visible: (nativeWallet.voiceIds || []).indexOf(detail.value("id")) >= 0
        Layout.fillWidth: true
        enabled: !nativeWallet.busy && !wallet.recording && !wallet.playing
        text: qsTranslate("NativePage", "Otevřít zprávu / zvuk")
        onClicked: nativeWallet.receiveVoice(detail.value("id"))
    }
}
