import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Dialogs
import "Texts.js" as Texts

// The wallet page of chapters 0, 1, 2, 3, 4 and 8: one instance while the
// user moves among them, so typed fields survive and secrets are wiped here.
ColumnLayout {
    id: sheet
    objectName: "nativePage"
    spacing: 10

    required property int page
    readonly property bool stakingReview: nativeWallet.review.kind === "stake" || nativeWallet.review.kind === "unstake"
    property bool showGenesis: false
    property bool showPool: false
    property bool showChallenge: false
    property int exportResult: 0
    // Why the last save of the proof failed, as mobile.saveRefusal names it.
    property string exportCause: ""
    // Where the last save of the proof put it.
    property string exportFile: ""
    readonly property bool hasProof: nativeWallet.genesisProof !== ""
    property bool batchMode: false
    property bool showContacts: false
    property bool contactsNeedLoad: false
    property bool editContact: false
    property int contactIndex: -1
    property string messageTxId: ""
    property string receivedMessage: ""
    property string lastSeenTransfer: ""
    property int historyLimit: 30
    // The rows as script objects with their lower-cased search texts, made once
    // per history change: converting the controller's rows costs far more than
    // a search, so a keystroke only searches.
    readonly property var historyIndex: indexHistory(nativeWallet.history)
    readonly property var filteredHistory: filterHistory(historyIndex, historyChapter.filterIndex,
                                                         historyChapter.searchText)
    property bool restoring: false
    property bool showBooks: false
    property bool showBookActions: false
    readonly property bool personalBook: {
        const entries = walletBooks.entries
        for (let i = 0; i < entries.length; ++i) {
            if (entries[i].id === walletBooks.activeId)
                return entries[i].personal === true
        }
        return false
    }
    property string validation: ""
    // Whether the controller's line was made on this chapter, where alone it
    // is true, and the chapter it was made on (-1: none of the window's).
    property bool statusHere: true
    property int statusPage: -1
    readonly property bool showingWords: nativeWallet.words !== ""
    property bool initialized: false

    signal requestedTop()
    // The lock button's wish: the window asks first when a change is not on disk.
    signal lockRequested()
    signal returnToAltar()
    // Asks the window to scroll until the item is in view.
    signal requestedView(Item item)

    function runtime(text) { return text === "" ? "" : qsTranslate("Runtime", text) }
    // The status line where the user is, its new text placed by this page's layouts first.
    function showStatus() {
        if (!statusLine.visible)
            return
        sheet.ensurePolished()
        requestedView(statusLine)
    }
    function shortAddress(address) {
        return address.length > 18 ? address.slice(0, 10) + "…" + address.slice(-8) : address
    }

    // One read of the history per evaluation: it is a copy of the whole list.
    // The amount is searched as the row shows it, so the index follows the language.
    function indexHistory(history) {
        const source = history || []
        const rows = []
        const haystacks = []
        for (let i = 0; i < source.length; ++i) {
            const row = source[i]
            const shownAmount = row.amount === undefined || row.amount === null ? row.amount : Texts.amount(row.amount)
            const parts = [row.id, shownAmount, row.sourceAddress, row.accountAddress, row.variableSymbol, row.note]
            const destinations = row.destinations || []
            for (let d = 0; d < destinations.length; ++d)
                parts.push(destinations[d].address)
            let haystack = ""
            for (let p = 0; p < parts.length; ++p)
                haystack += (p ? " " : "") + (parts[p] === undefined || parts[p] === null ? "" : parts[p])
            rows.push(row)
            haystacks.push(haystack.toLocaleLowerCase())
        }
        return { rows: rows, haystacks: haystacks }
    }

    function keptByKind(row, kind) {
        if (kind === 1)
            return row.incoming === true
        if (kind === 2)
            return row.incoming !== true && row.category !== "genesis"
        if (kind === 3)
            return !(row.height >= 0) || row.failed === true
        return true
    }

    // The last answer is kept on the index: a keystroke that leaves the
    // trimmed search as it was (a space) searches nothing again.
    function filterHistory(index, kind, searchText) {
        const search = searchText.trim().toLocaleLowerCase()
        const rows = index.rows
        if (kind === 0 && search === "")
            return rows
        const last = index.last
        if (last && last.kind === kind && last.search === search)
            return last.kept
        const haystacks = index.haystacks
        const kept = []
        for (let i = 0; i < rows.length; ++i) {
            if (search !== "" && haystacks[i].indexOf(search) < 0)
                continue
            const row = rows[i]
            if (kind === 0 || keptByKind(row, kind))
                kept.push(row)
        }
        index.last = { kind: kind, search: search, kept: kept }
        return kept
    }

    function openGenesis() {
        receiveChapter.genesisPasswordField.clear()
        showChallenge = false
        exportResult = 0
        showPool = false
        showGenesis = true
        requestedTop()
    }

    function signProof() {
        nativeWallet.signGenesisAddress(receiveChapter.genesisPasswordField.text)
        receiveChapter.genesisPasswordField.clear()
        Qt.inputMethod.hide()
    }

    function loadVisibleContacts() {
        if (!showContacts || !contactsNeedLoad || !nativeWallet.open || nativeWallet.busy)
            return
        contactsNeedLoad = false
        nativeWallet.loadContacts()
    }

    function chooseContact(address) {
        sendChapter.recipientField.text = address
        showContacts = false
        Qt.inputMethod.hide()
        requestedTop()
    }

    function showAddressQr(address) {
        if (!nativeWallet.open || address === "")
            return
        addressQrDialog.address = address
        addressQrDialog.open()
    }

    function clearSendFields() {
        sendChapter.recipientField.clear()
        sendChapter.amountField.clear()
        sendChapter.symbolField.clear()
        sendChapter.messageField.clear()
        sendChapter.batchField.clear()
    }

    function clearPaymentFields() {
        clearSendFields()
        batchMode = false
        receiveChapter.symbolField.clear()
        nativeWallet.clearInvoice()
        wallet.clearVoice()
    }

    function clearSecrets() {
        password.clear()
        repeated.clear()
        receiveChapter.genesisPasswordField.clear()
        if (manager)
            manager.clearSecrets()
        wordsChapter.passwordField.clear()
        seedInput.clear()
        nativeWallet.hideWords()
    }

    function submitAccess() {
        const exists = nativeWallet.exists
        if (!exists && password.text !== repeated.text) {
            validation = "Zadaná hesla se neshodují."
            return
        }
        if (!exists && restoring && seedInput.text.trim() === "") {
            validation = "Zadej obnovovací frázi."
            return
        }
        validation = ""
        nativeWallet.access(password.text, !exists && restoring ? seedInput.text : "")
        clearSecrets()
    }

    function syncLine() {
        const made = Texts.line(nativeWallet.syncLine)
        if (made !== "")
            return made
        const scanned = nativeWallet.scannedBlocks
        const network = nativeWallet.networkBlocks
        if (scanned < 0 || network < 1)
            return qsTr("Zjišťuji stav synchronizace…")
        if (!nativeWallet.syncReady)
            return qsTr("Ověřuji zůstatek peněženky…")
        const pending = Math.max(0, network - scanned)
        // Hundredths, truncated: 99.999 % is still 99.99 %.
        const hundredths = pending === 0 ? 10000 : Math.floor(scanned * 10000 / network)
        const fraction = hundredths % 100
        const percent = Math.floor(hundredths / 100) + Qt.locale(preferences.language).decimalPoint
                      + (fraction < 10 ? "0" : "") + fraction
        return qsTr("Synchronizace · %1 % · Zbývá %n bloků", "", pending).arg(percent)
    }

    onPageChanged: {
        if (!initialized)
            return
        if (page !== 1)
            showContacts = false
        if (page !== 2) {
            receiveChapter.symbolField.clear()
            nativeWallet.clearInvoice()
        }
        clearSecrets()
        manager.reset()
        validation = ""
        restoring = false
        showBooks = false
        showGenesis = page === 2 && hasProof
        showPool = false
        showChallenge = false
        exportResult = 0
    }
    onShowBooksChanged: if (!showBooks) showBookActions = false
    onShowContactsChanged: {
        contactsNeedLoad = showContacts
        editContact = false
        sendChapter.contactsPanel.searchField.clear()
        if (showContacts)
            loadVisibleContacts()
    }
    onHasProofChanged: {
        if (hasProof && showGenesis && page === 2)
            Qt.callLater(sheet.requestedTop)
    }
    Component.onCompleted: {
        initialized = true
        showGenesis = page === 2 && hasProof
    }
    Component.onDestruction: nativeWallet.hideWords()

    Connections {
        target: nativeWallet
        function onChanged() {
            if (sheet.contactsNeedLoad && !nativeWallet.busy)
                Qt.callLater(sheet.loadVisibleContacts)
            const id = nativeWallet.transferId
            const reviewId = nativeWallet.review.id
            if (!nativeWallet.open || (id !== "" && id !== sheet.lastSeenTransfer && !reviewId)) {
                sheet.clearSendFields()
                wallet.clearVoice()
                if (!nativeWallet.open)
                    sheet.batchMode = false
            }
            sheet.lastSeenTransfer = id
        }
        function onContactSaved() {
            const panel = sendChapter.contactsPanel
            panel.nameField.clear()
            panel.addressField.clear()
            sheet.contactIndex = -1
            sheet.editContact = false
        }
        function onPaymentMessageReceived(id, text) {
            sheet.messageTxId = id
            sheet.receivedMessage = text
            paymentMessageDialog.open()
        }
        function onClosed() {
            paymentMessageDialog.close()
            sheet.messageTxId = ""
            sheet.receivedMessage = ""
            addressQrDialog.close()
            addressQrDialog.address = ""
            historyChapter.reset()
            sheet.historyLimit = 30
            sendChapter.contactsPanel.closeForLock()
            repairDialog.close()
            sheet.showContacts = false
            sheet.editContact = false
            sheet.contactIndex = -1
        }
    }
    Connections {
        target: mobile
        function onScanned(address) {
            if (sheet.page === 1 && nativeWallet.open && !sheet.batchMode && !nativeWallet.review.id)
                sendChapter.recipientField.text = address
        }
    }
    Connections {
        target: walletBooks
        function onSwitching() {
            sheet.clearSecrets()
            sheet.clearPaymentFields()
            sheet.showBooks = false
        }
    }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state !== Qt.ApplicationActive)
                sheet.clearSecrets()
        }
    }

    Paragraph {
        text: qsTr("Nativní VORN · hlavní síť")
        font.bold: true
        color: "#68291f"
    }

    ColumnLayout {
        objectName: "unlockSection"
        visible: !nativeWallet.open
        Layout.fillWidth: true
        spacing: 8

        Paragraph {
            objectName: "unlockHint"
            text: nativeWallet.exists ? qsTr("Odemkni svou peněženku heslem.")
                : sheet.restoring ? qsTr("Opiš Boží slova ve stejném pořadí a zvol heslo pro toto zařízení.")
                : qsTr("Založ si peněženku nebo ji obnov ze svých Božích slov.")
        }
        TextArea {
            id: seedInput
            objectName: "seedInput"
            visible: sheet.restoring && !nativeWallet.exists
            Layout.fillWidth: true
            Layout.preferredHeight: 96
            wrapMode: TextEdit.Wrap
            color: "#30221b"
            placeholderText: qsTr("Obnovovací fráze v původním pořadí")
            Accessible.name: placeholderText
            selectByMouse: false
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            background: Rectangle { color: "#fffaee"; radius: 4; border.color: "#cabb9d" }
        }
        SecretField {
            id: password
            objectName: "unlockPassword"
            placeholderText: qsTr("Heslo peněženky")
            onAccepted: if (unlockButton.enabled) sheet.submitAccess()
        }
        SecretField {
            id: repeated
            objectName: "unlockRepeat"
            visible: !nativeWallet.exists
            placeholderText: qsTr("Zopakuj heslo")
            onAccepted: if (unlockButton.enabled) sheet.submitAccess()
        }
        BookButton {
            id: unlockButton
            objectName: "unlockAction"
            primary: true
            Layout.fillWidth: true
            enabled: !nativeWallet.busy
            text: nativeWallet.exists ? qsTr("Odemknout peněženku")
                : sheet.restoring ? qsTr("Obnovit peněženku") : qsTr("Vytvořit peněženku")
            onClicked: sheet.submitAccess()
        }
        BookButton {
            objectName: "restoreToggle"
            visible: !nativeWallet.exists
            Layout.fillWidth: true
            enabled: !nativeWallet.busy
            text: sheet.restoring ? qsTr("Založit novou peněženku") : qsTr("Obnovit z Božích slov")
            onClicked: {
                sheet.clearSecrets()
                sheet.restoring = !sheet.restoring
                sheet.validation = ""
            }
        }
    }

    BookButton {
        objectName: "walletSwitcher"
        visible: (sheet.page === 0 || sheet.page === 2) && (nativeWallet.exists || walletBooks.entries.length > 0)
        Layout.fillWidth: true
        text: qsTr("Moje peněženky")
        onClicked: {
            sheet.showBooks = !sheet.showBooks
            manager.reset()
            sheet.requestedTop()
        }
    }

    ColumnLayout {
        objectName: "booksStrip"
        visible: (sheet.page === 0 || sheet.page === 2) && sheet.showBooks
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: walletBooks.entries.length > 0 ? walletBooks.entries
                 : nativeWallet.open ? [{ id: walletBooks.activeId, address: nativeWallet.address }] : []
            BookButton {
                required property var modelData
                readonly property string address: modelData.address || ""
                objectName: "bookEntry_" + modelData.id
                Layout.fillWidth: true
                selected: modelData.id === walletBooks.activeId
                enabled: !selected && !walletBooks.busy && !nativeWallet.busy
                text: (selected ? qsTr("Vybraná peněženka") : qsTr("Otevřít peněženku")) + " · "
                      + address.slice(0, 10) + "…" + address.slice(-8)
                Accessible.description: address
                onClicked: {
                    sheet.clearSecrets()
                    walletBooks.select(modelData.id)
                }
            }
        }
        BookButton {
            objectName: "addBook"
            visible: nativeWallet.open
            Layout.fillWidth: true
            text: qsTr("Přidat nebo obnovit peněženku")
            onClicked: {
                manager.reset()
                sheet.showBookActions = !sheet.showBookActions
            }
        }
        Paragraph {
            objectName: "booksStatus"
            text: Texts.line(walletBooks.statusLine)
            // Once only: the books' form below shows the line itself.
            visible: text !== "" && !manager.visible
        }
    }

    BooksPage {
        id: manager
        objectName: "booksManager"
        Layout.fillWidth: true
        visible: (sheet.showBooks && sheet.showBookActions && nativeWallet.open)
                 || (sheet.page === 4 && nativeWallet.open)
                 || (!nativeWallet.exists && !nativeWallet.open && (sheet.page === 0 || sheet.page === 4))
        onFinished: {
            sheet.validation = ""
            sheet.showBookActions = false
        }
    }

    OverviewChapter {
        id: overview
        objectName: "overviewChapter"
        sheet: sheet
        visible: sheet.page === 0 && nativeWallet.open
    }

    Loader {
        id: stakingLoader
        objectName: "stakingChapter"
        visible: sheet.page === 8
        Layout.fillWidth: true
        // The controller's refusals of a typed stake, known by their source in
        // every language: each goes on the first edit of the amount, as on Send.
        readonly property var amountRefusals: [
            QT_TRANSLATE_NOOP("NativeWallet", "V angličtině odděluje čárka před třemi číslicemi tisíce. Pro desetinná místa použij tečku, například 1.5."),
            QT_TRANSLATE_NOOP("NativeWallet", "V němčině odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5."),
            QT_TRANSLATE_NOOP("NativeWallet", "V češtině často odděluje tečka před třemi číslicemi tisíce. Pro desetinná místa použij čárku, například 1,5."),
            QT_TRANSLATE_NOOP("NativeWallet", "Zadej kladnou částku VORN a vyber dobu vkladu.")]
        Component.onCompleted: setSource("StakingPage.qml", { hasStakingReview: sheet.stakingReview })
        // The deposit form shows only while nothing is under review: cancelling takes just the line away.
        function dropRefusal() {
            if (amountRefusals.indexOf(nativeWallet.statusLine.source) >= 0 && !nativeWallet.busy
                    && !nativeWallet.review.id)
                nativeWallet.cancelReview()
        }
        onLoaded: {
            item.hasStakingReview = Qt.binding(function () { return sheet.stakingReview })
            item.amountEdited.connect(dropRefusal)
            // A new page's form is empty: a refusal of the last one's amount is true of nothing here.
            if (sheet.statusPage === 8)
                dropRefusal()
        }
    }

    Paragraph {
        objectName: "stakingNotice"
        visible: sheet.page === 1 && nativeWallet.open && sheet.stakingReview
        text: qsTr("Rozpracovanou stakingovou transakci najdeš v kapitole Staking.")
    }

    SendChapter {
        id: sendChapter
        objectName: "sendChapter"
        sheet: sheet
        visible: sheet.page === 1 && nativeWallet.open && !sheet.stakingReview
    }

    ReceiveChapter {
        id: receiveChapter
        objectName: "receiveChapter"
        sheet: sheet
        visible: sheet.page === 2 && nativeWallet.open
    }

    HistoryChapter {
        id: historyChapter
        objectName: "historyChapter"
        sheet: sheet
        visible: sheet.page === 3 && nativeWallet.open
    }

    WordsChapter {
        id: wordsChapter
        objectName: "wordsChapter"
        sheet: sheet
        visible: sheet.page === 4 && nativeWallet.open
    }

    // Above the status line, which comes and goes, so that it moves no button.
    BookButton {
        objectName: "lockWallet"
        visible: sheet.page === 0 && nativeWallet.open
        Layout.fillWidth: true
        text: qsTr("Zamknout peněženku")
        onClicked: {
            sheet.clearSecrets()
            sheet.lockRequested()
        }
    }

    Paragraph {
        id: statusLine
        objectName: "statusLine"
        readonly property string shown: sheet.validation !== "" ? sheet.runtime(sheet.validation)
                                        : sheet.statusHere ? Texts.line(nativeWallet.statusLine) : ""
        visible: shown !== "" && !(sheet.page === 2 && sheet.showGenesis && nativeWallet.open)
        text: shown
    }

    WalletDialogs {
        id: dialogs
        sheet: sheet
    }
    property alias addressQrDialog: dialogs.addressQrDialog
    property alias paymentMessageDialog: dialogs.paymentMessageDialog
    property alias scanQrFile: dialogs.scanQrFile
    property alias repairDialog: overview.repairDialog
}
