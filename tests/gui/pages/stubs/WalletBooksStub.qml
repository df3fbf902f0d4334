import QtQuick

// Stub of the wallet books for the pages' tables.
QtObject {
    property bool busy: false
    property string status: ""
    // Follows `status` as a source without values until a table sets it whole.
    property var statusLine: ({ source: status, values: [], suffix: "" })
    property string activeId: "original"
    property var entries: []
    property var calls: []
    // The refusal an addition meets on the spot; none starts the addition.
    property string refusal: ""

    signal changed()
    signal switching()
    signal added()

    function reset() {
        statusLine = Qt.binding(function () { return { source: status, values: [], suffix: "" } })
        busy = false; status = ""; activeId = "original"; entries = []; calls = []; refusal = ""
    }
    function add(mode, password, words, backup) {
        calls.push(["add", mode, password, words, String(backup)])
        if (refusal !== "")
            status = refusal
        else
            busy = true
    }
    function select(id) { calls.push(["select", id]) }
    // The real books take an addition's outcome away; the tables set their own lines.
    function forgetAddition() {}
}
