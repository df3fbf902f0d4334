import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "Texts.js" as Texts

// Chapter 3: the payments as the controller lists them, 30 at a time.
ColumnLayout {
    id: history
    required property var sheet
    readonly property int filterIndex: historyFilter.currentIndex
    readonly property string searchText: historySearch.text
    Layout.fillWidth: true
    spacing: 8

    readonly property var allRows: nativeWallet.history || []
    readonly property var shownRows: history.sheet.filteredHistory.slice(0, history.sheet.historyLimit)
    property var lastShownRows: []

    // Sent when the rows on show differ from the last ones: each row then
    // starts collapsed, as if it were built anew.
    signal rowsReplaced()
    onShownRowsChanged: {
        if (!sameRows(shownRows, lastShownRows))
            rowsReplaced()
        lastShownRows = shownRows
    }

    function reset() {
        historySearch.clear()
        historyFilter.currentIndex = 0
    }
    // Equal rows are the same object, or, after the controller rebuilt its
    // list, the same content.
    function sameRows(a, b) {
        if (a.length !== b.length)
            return false
        for (let i = 0; i < a.length; ++i) {
            if (a[i] !== b[i] && JSON.stringify(a[i]) !== JSON.stringify(b[i]))
                return false
        }
        return true
    }
    function shortAddress(address) { return address.slice(0, 10) + "…" + address.slice(-8) }
    function field(row, key) { return row[key] === undefined || row[key] === null ? "" : String(row[key]) }
    // The date in the user's time zone; no time is "unverified", never 1970.
    function dateText(timestamp) {
        return timestamp > 0 ? new Date(timestamp * 1000).toLocaleString(Qt.locale(), "dd.MM.yyyy HH:mm:ss")
                             : qsTranslate("NativePage", "Datum: neověřeno")
    }

    BookButton {
        Layout.fillWidth: true
        enabled: !nativeWallet.busy
        text: qsTranslate("NativePage", "Zopakovat doručení zpráv a zvuku")
        onClicked: nativeWallet.retryVoice()
    }
    BookButton {
        objectName: "refreshHistory"
        Layout.fillWidth: true
        enabled: !nativeWallet.busy
        text: qsTranslate("NativePage", "Aktualizovat historii")
        onClicked: nativeWallet.refresh()
    }
    BookField {
        id: historySearch
        objectName: "historySearch"
        Layout.fillWidth: true
        placeholderText: qsTranslate("NativePage", "Hledat adresu, TXID, částku nebo poznámku")
        Accessible.name: placeholderText
        onTextChanged: history.sheet.historyLimit = 30
    }
    ComboBox {
        id: historyFilter
        objectName: "historyFilter"
        Layout.fillWidth: true
        model: [qsTranslate("NativePage", "Všechny platby"), qsTranslate("NativePage", "Příchozí"),
                qsTranslate("NativePage", "Odchozí"), qsTranslate("NativePage", "Čekající a neúspěšné")]
        onCurrentIndexChanged: history.sheet.historyLimit = 30
    }
    Paragraph {
        objectName: "historyReceiptWarning"
        visible: text !== ""
        color: "#993429"
        text: Texts.line(nativeWallet.historyReceiptLine)
    }
    Paragraph {
        objectName: "historyCount"
        text: qsTranslate("NativePage", "Záznamů: %1 z %2").arg(history.sheet.filteredHistory.length).arg(history.allRows.length)
    }
    Paragraph {
        objectName: "historyEmpty"
        visible: history.allRows.length === 0 && !nativeWallet.busy
        text: qsTranslate("NativePage", "Kniha zatím neobsahuje žádnou platbu.")
    }
    Paragraph {
        objectName: "historyNoMatch"
        visible: history.allRows.length > 0 && history.sheet.filteredHistory.length === 0
        text: qsTranslate("NativePage", "Žádná odpovídající platba.")
    }

    Repeater {
        id: historyRows
        objectName: "historyRows"
        // A count, so that a keystroke refills the rows in place instead of
        // building them anew; a script array would also be copied into
        // variants for every change.
        model: history.shownRows.length

        ColumnLayout {
            id: txRow
            objectName: "txRow"
            required property int index
            readonly property var modelData: index < history.shownRows.length ? history.shownRows[index] : ({})
            property bool expanded: false
            Connections {
                target: history
                function onRowsReplaced() { txRow.expanded = false }
            }
            readonly property var destinations: modelData.destinations || []
            readonly property bool incoming: modelData.incoming === true
            readonly property bool failed: modelData.failed === true
            readonly property bool genesis: modelData.category === "genesis"
            readonly property string source: history.field(modelData, "sourceAddress")
            Layout.fillWidth: true
            spacing: 5

            Rectangle { Layout.fillWidth: true; height: 1; color: "#b6a885" }
            Paragraph {
                objectName: "transactionHead"
                font.bold: true
                font.pixelSize: 18
                color: txRow.incoming ? "#35633b" : txRow.failed ? "#993429" : "#49392f"
                text: qsTranslate("Runtime", history.field(txRow.modelData, "kind")) + " · "
                      + (txRow.incoming ? "+" : txRow.genesis || txRow.failed ? "" : "−")
                      + Texts.amount(history.field(txRow.modelData, "amount")) + " VORN"
            }
            Paragraph {
                objectName: "transactionDate"
                text: history.dateText(Number(txRow.modelData.timestamp || 0))
            }
            Paragraph {
                objectName: "transactionState"
                text: txRow.failed ? qsTranslate("NativePage", "Platba selhala")
                    : Number(txRow.modelData.height) >= 0 ? qsTranslate("NativePage", "Blok %1").arg(txRow.modelData.height)
                    : qsTranslate("NativePage", "Čeká v síti")
            }
            Paragraph {
                objectName: "transactionConfirmations"
                font.bold: true
                readonly property real confirmations: Number(txRow.modelData.confirmations)
                text: !(confirmations >= 0) ? qsTranslate("NativePage", "Potvrzení: neověřeno")
                    : !nativeWallet.syncReady ? qsTranslate("NativePage", "Potvrzení: neověřeno (poslední načtený stav: %1)").arg(confirmations)
                    : qsTranslate("NativePage", "Potvrzení: %1").arg(confirmations)
            }
            Paragraph {
                objectName: "transactionRoute"
                visible: !txRow.genesis
                font.pixelSize: 13
                wrapMode: Text.WrapAnywhere
                readonly property string from: txRow.incoming
                    ? (txRow.source !== "" ? qsTranslate("NativePage", "Z vlastního účtu")
                       : txRow.modelData.mining === true ? qsTranslate("NativePage", "Těžební odměna")
                       : qsTranslate("NativePage", "Odesílatel skrytý"))
                    : (txRow.source !== "" ? history.shortAddress(txRow.source) : qsTranslate("NativePage", "Zdroj neznámý"))
                readonly property string to: txRow.destinations.length === 1 ? history.shortAddress(String(txRow.destinations[0].address))
                    : txRow.destinations.length > 1 ? qsTranslate("NativePage", "%n příjemců", "", txRow.destinations.length)
                    : qsTranslate("NativePage", "Příjemce neznámý")
                text: from + "  →  " + to
            }
            BookButton {
                objectName: "transactionDetails"
                Layout.fillWidth: true
                text: txRow.expanded ? qsTranslate("NativePage", "Skrýt detail platby") : qsTranslate("NativePage", "Detail platby")
                onClicked: txRow.expanded = !txRow.expanded
            }
            Loader {
                objectName: "transactionDetailView"
                Layout.fillWidth: true
                active: txRow.expanded
                visible: txRow.expanded
                sourceComponent: Component {
                    HistoryDetail {
                        row: txRow.modelData
                        incoming: txRow.incoming
                        failed: txRow.failed
                        genesis: txRow.genesis
                        destinations: txRow.destinations
                        sheet: history.sheet
                    }
                }
            }
        }
    }

    BookButton {
        objectName: "moreHistory"
        visible: history.sheet.filteredHistory.length > history.sheet.historyLimit
        Layout.fillWidth: true
        text: qsTranslate("NativePage", "Zobrazit dalších 30 plateb")
        onClicked: history.sheet.historyLimit += 30
    }
}
