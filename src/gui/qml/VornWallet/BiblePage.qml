import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import "Texts.js" as Texts

// The book that ships with the wallet, one chapter at a time. The place is
// stored on every move, so reopening the chapter continues where the reader
// stopped.
ColumnLayout {
    id: reader
    objectName: "biblePage"
    spacing: 10

    property var edition: bibleReader.edition(preferences.language)
    readonly property var sections: edition && edition.sections ? edition.sections : []
    property point saved
    property int bookIndex: 0
    property int chapterIndex: 0
    readonly property var book: bookIndex >= 0 && bookIndex < sections.length ? sections[bookIndex]
                                                                              : ({ title: "", part: "", chapters: [] })
    readonly property var bookChapters: book.chapters || []
    readonly property var chapter: chapterIndex >= 0 && chapterIndex < bookChapters.length
                                   ? bookChapters[chapterIndex] : ({ title: "", rows: [] })
    readonly property var chapterRows: chapter.rows || []
    readonly property bool hasPrevious: bookIndex > 0 || chapterIndex > 0
    readonly property bool hasNext: bookIndex + 1 < sections.length || chapterIndex + 1 < bookChapters.length
    readonly property color ink: "#30221b"
    readonly property color muted: "#655444"
    readonly property bool hasBooks: sections.length > 0
    readonly property var choices: pickerChoices(search.text, picker.books, book)

    signal requestedTop()

    // False until the saved place is set: the rows and the picture wait for
    // it, so that opening builds one chapter, not the first one and then this.
    property bool placed: false

    // The saved place is read once per opening; the reader owns no notice of it.
    Component.onCompleted: {
        saved = bibleReader.savedPlace()
        bookIndex = clamp(saved.x, sections.length)
        chapterIndex = clamp(saved.y, chaptersOf(bookIndex).length)
        placed = true
    }

    function clamp(value, count) {
        return Math.max(0, Math.min(value, Math.max(0, count - 1)))
    }
    function chaptersOf(b) {
        const entry = sections[b]
        return entry && entry.chapters ? entry.chapters : []
    }
    function selectPlace(b, c) {
        if (b < 0 || b >= sections.length || c < 0 || c >= chaptersOf(b).length)
            return
        bookIndex = b
        chapterIndex = c
        bibleReader.remember(b, c)
        requestedTop()
    }
    function step(direction) {
        const next = chapterIndex + direction
        if (next >= 0 && next < bookChapters.length)
            selectPlace(bookIndex, next)
        else if (direction > 0 && hasNext)
            selectPlace(bookIndex + 1, 0)
        else if (direction < 0 && hasPrevious)
            selectPlace(bookIndex - 1, chaptersOf(bookIndex - 1).length - 1)
    }
    function chapterLabel(entry) {
        return entry.number !== undefined && entry.number !== null ? entry.number + " · " + entry.title : entry.title
    }
    function pickerChoices(query, books, current) {
        const needle = query.toLocaleLowerCase().trim()
        const items = books ? sections : (current.chapters || [])
        const rows = []
        for (let i = 0; i < items.length; ++i) {
            const label = books ? items[i].title : chapterLabel(items[i])
            if (needle === "" || String(label).toLocaleLowerCase().indexOf(needle) >= 0)
                rows.push({ originalIndex: i, title: label })
        }
        return rows
    }
    function showPicker(books) {
        picker.books = books
        search.clear()
        picker.open()
        Qt.callLater(function () {
            entries.positionViewAtIndex(books ? bookIndex : chapterIndex, ListView.Center)
        })
    }
    function choose(originalIndex) {
        if (picker.books)
            selectPlace(originalIndex, 0)
        else
            selectPlace(bookIndex, originalIndex)
        picker.close()
    }
    function rowLabel(row) {
        if (row.term !== undefined && row.term !== null)
            return row.term + "\n" + (row.text || "")
        if (row.number !== undefined && row.number !== null)
            return row.number + ". " + (row.text || "")
        return row.text || ""
    }

    Text {
        objectName: "bibleHeader"
        Layout.fillWidth: true
        text: reader.hasBooks ? (reader.edition.title || "") + " · " + (reader.edition.version || "") + "\n"
                                + (reader.edition.author || "")
                              : qsTr("Text knihy se nepodařilo načíst.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: reader.muted
        font.pixelSize: 13
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    BookButton {
        objectName: "bibleBook"
        Layout.fillWidth: true
        visible: reader.hasBooks
        leftAligned: true
        text: qsTr("Kniha · %1").arg(reader.book.title || "")
        Accessible.name: text
        onClicked: reader.showPicker(true)
    }

    Text {
        objectName: "biblePart"
        Layout.fillWidth: true
        visible: (reader.book.part || "") !== ""
        text: reader.book.part || ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: reader.muted
        font.pixelSize: 14
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    RowLayout {
        Layout.fillWidth: true
        visible: reader.hasBooks
        spacing: 5

        BookButton {
            objectName: "biblePrevious"
            Layout.preferredWidth: 48
            leftPadding: 3
            rightPadding: 3
            font.pixelSize: 24
            enabled: reader.hasPrevious
            text: "‹"
            Accessible.name: qsTr("Předchozí kapitola")
            onClicked: reader.step(-1)
        }
        BookButton {
            objectName: "bibleChapter"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            leftPadding: 6
            rightPadding: 6
            readonly property bool numbered: reader.chapter.number !== undefined && reader.chapter.number !== null
            enabled: numbered
            text: numbered ? Texts.fill(qsTr("Kapitola %1 · %2"), [reader.chapter.number, reader.chapter.title || ""])
                           : (reader.chapter.title || "")
            Accessible.name: text
            onClicked: reader.showPicker(false)
        }
        BookButton {
            objectName: "bibleNext"
            Layout.preferredWidth: 48
            leftPadding: 3
            rightPadding: 3
            font.pixelSize: 24
            enabled: reader.hasNext
            text: "›"
            Accessible.name: qsTr("Další kapitola")
            onClicked: reader.step(1)
        }
    }

    Repeater {
        objectName: "bibleRows"
        // A count, not the rows: a script array as a model is copied into
        // variants and back for every delegate.
        model: reader.placed ? reader.chapterRows.length : 0
        delegate: Text {
            required property int index
            Layout.fillWidth: true
            text: index < reader.chapterRows.length ? reader.rowLabel(reader.chapterRows[index]) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.22
            font.family: "serif"
            font.pixelSize: 18
            color: reader.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Image {
        id: picture
        objectName: "biblePicture"
        readonly property string file: reader.placed ? reader.chapter.image || "" : ""
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Math.min(480, reader.width)
        Layout.preferredHeight: visible && implicitWidth > 0 ? width * implicitHeight / implicitWidth : 0
        visible: file !== ""
        source: file !== "" ? bibleReader.assetBase() + file : ""
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        Accessible.role: Accessible.Graphic
        Accessible.name: reader.chapter.caption || ""
    }

    BookButton {
        objectName: "bibleContinue"
        Layout.fillWidth: true
        visible: reader.hasNext
        text: qsTr("Pokračovat ve čtení")
        onClicked: reader.step(1)
    }

    Dialog {
        id: picker
        objectName: "biblePicker"
        property bool books: true
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(525, parent.width - 24) : 320
        height: parent ? Math.min(620, parent.height * 0.8) : 440
        padding: 12
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: books ? qsTr("Vyber knihu") : qsTr("Vyber kapitolu")

        ColumnLayout {
            anchors.fill: parent
            spacing: 5

            BookField {
                id: search
                objectName: "biblePickerSearch"
                Layout.fillWidth: true
                placeholderText: qsTr("Hledat v seznamu")
                Accessible.name: placeholderText
                onTextChanged: entries.positionViewAtBeginning()
            }
            ListView {
                id: entries
                objectName: "biblePickerList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 3
                // Rows are built only while the picker is shown.
                model: picker.visible ? reader.choices : []
                ScrollBar.vertical: ScrollBar {}
                delegate: BookButton {
                    objectName: "biblePickerRow" + index
                    width: entries.width - 8
                    leftAligned: true
                    text: modelData.title
                    selected: modelData.originalIndex === (picker.books ? reader.bookIndex : reader.chapterIndex)
                    onClicked: reader.choose(modelData.originalIndex)
                }

                Text {
                    objectName: "biblePickerEmpty"
                    anchors.centerIn: parent
                    visible: entries.count === 0
                    text: qsTr("Žádné výsledky")
                    color: reader.muted
                }
            }
            BookButton {
                objectName: "biblePickerClose"
                Layout.fillWidth: true
                text: qsTr("Zavřít seznam")
                onClicked: picker.close()
            }
        }
    }
}
