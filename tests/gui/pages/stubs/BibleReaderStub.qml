import QtQuick

// Stub of `bibleReader` for the pages' tables: the editions and the stored
// place the tests set, every remembered place recorded.
QtObject {
    property var editions: ({})
    property var place: Qt.point(1, 0)
    property var calls: []

    function reset() { editions = ({}); place = Qt.point(1, 0); calls = [] }
    function edition(language) { return editions[language] || ({}) }
    function savedPlace() { return place }
    function remember(book, chapter) { calls.push([book, chapter]); place = Qt.point(book, chapter) }
    function assetBase() { return "qrc:/biblia/" }
}
