import QtQuick

// Stub of the wallet controller for the pages' tables: plain properties the
// tests set, and every call recorded in `calls`. Each line (statusLine,
// syncLine, contactsLine, genesisErrorLine, historyReceiptLine) follows its
// text property as a source without values until a table sets it whole.
QtObject {
    property bool open: false
    property bool exists: false
    property bool busy: false
    property string status: ""
    property var statusLine: made(status)
    property string address: ""
    property string balance: ""
    property string unlocked: ""
    property real scannedBlocks: -1
    property real networkBlocks: -1
    property string syncStatus: ""
    property var syncLine: made(syncStatus)
    property bool syncReady: false
    property string words: ""
    property string transferId: ""
    property var review: ({})
    property string altarReceipt: ""
    property var parishStatus: ({})
    property string manaAvailable: ""
    property string manaConfirmed: ""
    property string genesisMessage: ""
    property string genesisProof: ""
    property string genesisError: ""
    property var genesisErrorLine: made(genesisError)
    property bool genesisSigning: false
    property bool genesisFounder: false
    property string manaSignature: ""
    property string invoiceAddress: ""
    property var history: []
    property var recipientValidation: ({})
    property string historyReceiptWarning: ""
    property var historyReceiptLine: made(historyReceiptWarning)
    property var contacts: []
    property string contactsStatus: ""
    property var contactsLine: made(contactsStatus)
    property bool contactsSavePending: false
    property bool unsavedChange: false
    property var saveFailureLine: made("")
    property var voiceIds: []
    property bool copyResult: true
    property bool saveResult: true
    property bool altarAvailable: true
    property var altarPrices: ({ blessing: 2, sermon: 3, cleansing: 5, redemption: 10, candle: 1 })
    readonly property int stakingHeight: 10000
    property bool stakingReady: false
    property var stakes: []
    property bool autoVoice: true

    property var calls: []

    signal changed()
    signal syncChanged()
    signal closed()
    signal contactSaved()
    signal paymentMessageReceived(string id, string text)

    function made(source) { return { source: source, values: [], suffix: "" } }
    // A line as the controller makes it: kept with its source and values, and
    // its text in the language in force when it was made.
    function say(source, values, suffix) {
        statusLine = { source: source, values: values || [], suffix: suffix || "" }
        let text = qsTranslate("NativeWallet", source)
        for (let i = 0; values && i < values.length; ++i)
            text = text.replace("%" + (i + 1), values[i])
        status = text + (suffix || "")
        changed()
    }
    function reset() {
        statusLine = Qt.binding(function () { return made(status) })
        syncLine = Qt.binding(function () { return made(syncStatus) })
        contactsLine = Qt.binding(function () { return made(contactsStatus) })
        genesisErrorLine = Qt.binding(function () { return made(genesisError) })
        historyReceiptLine = Qt.binding(function () { return made(historyReceiptWarning) })
        open = false; exists = false; busy = false; status = ""; address = ""; balance = ""; unlocked = ""
        scannedBlocks = -1; networkBlocks = -1; syncStatus = ""; syncReady = false; words = ""; transferId = ""
        review = ({}); altarReceipt = ""; parishStatus = ({}); manaAvailable = ""; manaConfirmed = ""
        genesisMessage = ""; genesisProof = ""; genesisError = ""; genesisSigning = false; genesisFounder = false
        manaSignature = ""; invoiceAddress = ""; history = []; recipientValidation = ({}); historyReceiptWarning = ""
        contacts = []; contactsStatus = ""; contactsSavePending = false; voiceIds = []
        unsavedChange = false; saveFailureLine = made("")
        copyResult = true; saveResult = true; altarAvailable = true
        stakingReady = false; stakes = []; autoVoice = true
        calls = []
    }
    function record(name, args) {
        const call = [name]
        for (let i = 0; i < args.length; ++i)
            call.push(args[i])
        calls.push(call)
    }
    function callNames() { return calls.map(function (c) { return c[0] }) }
    function count(name) { return callNames().filter(function (n) { return n === name }).length }
    function last(name) {
        for (let i = calls.length - 1; i >= 0; --i) {
            if (calls[i][0] === name)
                return calls[i]
        }
        return null
    }

    function access(password, words) { record("access", [password, words]) }
    function refresh() { record("refresh", []) }
    function repairHistory() { record("repairHistory", []) }
    function importParish(url) { record("importParish", [url]) }
    function signGenesisAddress(password) { record("signGenesisAddress", [password]) }
    function copyGenesisProof() { record("copyGenesisProof", []); return copyResult }
    function saveGenesisProof(url) { record("saveGenesisProof", [url]); return saveResult }
    function signManaLogin(challenge) { record("signManaLogin", [challenge]) }
    function prepare(recipient, amount, symbol, message) { record("prepare", [recipient, amount, symbol, message]) }
    function prepareWithVoice(recipient, amount, symbol, data, format, message) {
        record("prepareWithVoice", [recipient, amount, symbol, data, format, message])
    }
    function loadContacts() { record("loadContacts", []) }
    function saveContact(name, address, index) { record("saveContact", [name, address, index]) }
    function deleteContact(index, address) { record("deleteContact", [index, address]) }
    function retryContactsStore() { record("retryContactsStore", []) }
    function retrySave() { record("retrySave", []) }
    function checkPendingPayment() { record("checkPendingPayment", []) }
    function copyTransactionId(id) { record("copyTransactionId", [id]) }
    function copyHistoryAddress(address) { record("copyHistoryAddress", [address]) }
    function checkRecipient(address) { record("checkRecipient", [address]) }
    function registerVoice() { record("registerVoice", []) }
    function receiveVoice(id) { record("receiveVoice", [id]) }
    function retryVoice() { record("retryVoice", []) }
    function prepareBatch(input) { record("prepareBatch", [input]) }
    function prepareGenesisMigration() { record("prepareGenesisMigration", []) }
    function makeInvoice(symbol) { record("makeInvoice", [symbol]) }
    function clearInvoice() { record("clearInvoice", []) }
    function copyInvoice() { record("copyInvoice", []) }
    function copyAddress() { record("copyAddress", []) }
    function loadStakes() { record("loadStakes", []) }
    function prepareStake(amount, days) { record("prepareStake", [amount, days]) }
    function prepareWithdrawal(deposit, output) { record("prepareWithdrawal", [deposit, output]) }
    function send() { record("send", []) }
    function cancelReview() { record("cancelReview", []) }
    function altarPrice(key) { return altarPrices[key] || 0 }
    function prepareAltar(key) { record("prepareAltar", [key]) }
    function reveal(password) { record("reveal", [password]) }
    function revealPersonal(password) { record("revealPersonal", [password]) }
    function hideWords() { record("hideWords", []); words = "" }
    function lock() {
        record("lock", [])
        words = ""
        closed()
        open = false
        changed()
    }
    function lockKeepingBookOpen() {
        record("lockKeepingBookOpen", [])
        words = ""
        closed()
        open = false
        changed()
    }
}
