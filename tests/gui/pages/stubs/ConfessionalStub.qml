import QtQuick

// Stub of the chat service `confessional` for the pages' tables: plain
// properties the tests set, and every call recorded in `calls`.
QtObject {
    property var rooms: []
    property var messages: []
    property string nickname: ""
    property string error: ""
    // Follows `error` as a source without values.
    property var errorLine: ({ source: error, values: [], suffix: "" })
    property bool joined: false
    property bool busy: false
    property int online: 0
    property var calls: []

    signal changed()
    signal sent()

    function reset() {
        rooms = []; messages = []; nickname = ""; error = ""; joined = false; busy = false; online = 0; calls = []
    }
    function count(name) { return calls.filter(function (c) { return c[0] === name }).length }
    function last(name) {
        for (let i = calls.length - 1; i >= 0; --i) {
            if (calls[i][0] === name)
                return calls[i]
        }
        return null
    }
    function setVisible(visible) { calls.push(["setVisible", visible]) }
    function join(room) { calls.push(["join", room]) }
    function leave() { calls.push(["leave"]) }
    function send(text) { calls.push(["send", text]) }
    function report(id) { calls.push(["report", id]) }
    // Both markers put in in one pass, as the service's own does.
    function roomLine(text, nick, count) {
        return text.replace(/%([12])/g, function (marker, digit) { return digit === "1" ? nick : String(count) })
    }
}
