import QtQuick

// Stub of the platform tools `mobile` for the pages' tables: signals the
// tests emit, calls recorded. The status line follows `status` as a source
// without values until a table sets it whole.
QtObject {
    property bool android: false
    property bool locked: false
    property string status: ""
    property var statusLine: ({ source: status, values: [], suffix: "" })
    property bool alerts: false
    property bool sound: false
    property bool customSound: false
    property bool bundledSound: false
    property bool notificationsAllowed: true
    property int biometricState: 0
    property bool enrolled: false
    property bool nfc: false
    property var calls: []
    // The clock of the buttons that wait until they stand still: a table moves it.
    property real clock: 0

    signal changed()
    signal paymentNotice(string message)
    signal scanned(string address)

    function reset() {
        statusLine = Qt.binding(function () { return { source: status, values: [], suffix: "" } })
        android = false; locked = false; status = ""; alerts = false; sound = false; customSound = false
        bundledSound = false; notificationsAllowed = true; biometricState = 0; enrolled = false; nfc = false
        calls = []
        existing = []
    }
    function count(name) { return calls.filter(function (c) { return c[0] === name }).length }
    function chooseSound() { calls.push(["chooseSound"]) }
    function useBuiltInSound(vorn) { calls.push(["useBuiltInSound", vorn]) }
    function testNotification() { calls.push(["testNotification"]) }
    function notificationSettings() { calls.push(["notificationSettings"]) }
    function openBioSettings() { calls.push(["openBioSettings"]) }
    function cancelBioSetup() { calls.push(["cancelBioSetup"]) }
    function setDesktopSound(url) { calls.push(["setDesktopSound", String(url)]) }
    function enableBio(password) { calls.push(["enableBio", password]) }
    function disableBio(password) { calls.push(["disableBio", password]) }
    function writeCard(password, phrase) { calls.push(["writeCard", password, phrase]) }
    function readCard(password, phrase) { calls.push(["readCard", password, phrase]) }
    function unlock() { calls.push(["unlock"]) }
    function passwordUnlock(password) { calls.push(["passwordUnlock", password]) }
    function milliseconds() { return clock }
    // Every frame is on screen as soon as it is asked about, and nothing covers a button.
    function frames(window) { return { synced: 0, shown: 1, shownAt: clock } }
    function coveredParts(item) { return 0 }
    function qrImage(text) { return "" }
    function scanFile(url) { calls.push(["scanFile", String(url)]) }
    // The files a save dialog would write over.
    property var existing: []
    function proposedFile(name) { return "file:///tmp/" + name }
    function fileExists(url) { return existing.indexOf(String(url)) >= 0 }
    // The save dialog's paths, without a look at the disk: every folder takes the file.
    function localPath(url) { return decodeURIComponent(String(url).replace(/^file:\/\//, "")) }
    function placeOf(url, isFolder) {
        const text = String(url)
        const slash = text.lastIndexOf("/")
        return isFolder ? { folder: text, name: "" } : { folder: text.slice(0, slash), name: localPath(text.slice(slash + 1)) }
    }
    function saveChoice(folder, name, suffix, required) {
        if (name === "")
            return { file: "", path: "", refusal: "noName" }
        const file = String(folder) + "/" + encodeURIComponent(name) + (name.indexOf(".") > 0 ? "" : "." + suffix)
        return { file: file, path: localPath(file), refusal: "" }
    }
    function folderChoice(current, typed) { return { folder: "file://" + typed, path: typed, refusal: "" } }
    function saveRefusal(url, suffix) { return "" }
}
