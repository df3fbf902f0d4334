import QtQuick

// Stub of the voice recorder `wallet` for the pages' tables: calls recorded,
// recording state set by the tests. The error's line follows `audioError` as
// a source without values until a table sets it whole.
QtObject {
    property bool recording: false
    property bool audioReady: false
    property bool playing: false
    property string audioError: ""
    property var audioErrorLine: ({ source: audioError, values: [], suffix: "" })
    property var calls: []

    signal audioChanged()

    function reset() {
        audioErrorLine = Qt.binding(function () { return { source: audioError, values: [], suffix: "" } })
        recording = false; audioReady = false; playing = false; audioError = ""; calls = []
    }
    function count(name) { return calls.filter(function (c) { return c === name }).length }
    function startVoice() { calls.push("startVoice"); recording = true }
    function stopVoice() { calls.push("stopVoice"); recording = false }
    function importMp3(url) { calls.push("importMp3") }
    function playVoice() { calls.push("playVoice") }
    function clearVoice() { calls.push("clearVoice"); audioReady = false; audioError = "" }
    function voiceData() { return "voice-bytes" }
    function voiceFormat() { return "ogg" }
}
