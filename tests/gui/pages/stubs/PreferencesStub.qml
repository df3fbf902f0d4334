import QtQuick

// Stub of `preferences` for the pages' tables: the interface language
// the tests switch.
QtObject {
    property string language: "cs"
    property bool screenshots: false
    property var languageLine: ({ source: "", values: [], suffix: "" })
}
