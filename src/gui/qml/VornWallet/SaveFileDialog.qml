import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Qt.labs.folderlistmodel

// The wallet's own save dialog. Qt 6.4's empties the proposed name at a change
// of folder, keeps Save greyed while a name is typed, cuts a typed name at "#"
// or "?" and adds its suffix only to a path with no dot anywhere. Here the
// name field is what is saved: Save holds while it holds a name, one click or
// Return saves, the name stays from folder to folder, and the file is the name
// as typed in the folder the path line shows, the suffix added when the name
// has none. What cannot be written there is refused in the dialog with its
// cause. By keyboard: Ctrl+L to the path line, Tab through the list, whose
// arrows move and Return opens, and Return or Space on a button presses it.
Dialog {
    id: dialog
    objectName: "saveDialog"

    // The folder shown, and the name proposed in it.
    property url currentFolder
    property string proposedName
    property var nameFilters: []
    property string defaultSuffix
    // The proof is a JSON file: another suffix typed is refused, not saved.
    property bool suffixRequired: false
    // The longest name, in bytes, the save writes.
    property int nameLimit: 255
    // A backup of the wallet's keys: its own folders are refused.
    property bool outsideWallet: false
    // The file kept at the accept.
    property url selectedFile
    // What the last try met, as mobile.saveChoice names it, and its path.
    property string refusal: ""
    property string refusedPath: ""
    // The longest name the folder refused a name for takes, in bytes.
    property int refusedLimit: nameLimit

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(640, parent.width - 16) : 320
    height: parent ? Math.min(560, parent.height - 16) : 420
    margins: 8
    padding: 10
    modal: true
    focus: true

    readonly property string folderPath: mobile.localPath(currentFolder)
    readonly property bool named: nameField.text.trim() !== ""

    function refusalText() { return refusalFor(dialog.refusal, dialog.refusedPath) }
    function refusalFor(refusal, path) {
        switch (refusal) {
        case "": return ""
        case "noName": return qsTr("Zadej název souboru.")
        case "blank": return qsTr("Název souboru nesmí být jen z mezer.")
        case "inWallet": return qsTranslate("WalletBooks", "Vyber záložní soubor mimo složku peněženky.")
        case "control": return qsTr("Název souboru nesmí obsahovat řídicí znak (například konec řádku).")
        case "tooLong": return (dialog.defaultSuffix !== ""
                                ? qsTr("Název souboru je příliš dlouhý: nejvýš %1 bajtů i s příponou .%2.").arg(dialog.refusedLimit).arg(dialog.defaultSuffix)
                                : qsTr("Název souboru je příliš dlouhý: nejvýš %1 bajtů.").arg(dialog.refusedLimit))
        case "link": return qsTr("%1 je symbolický odkaz. Vyber soubor, ne odkaz.").arg(path)
        case "badName": return qsTr("Souborový systém složky %1 nepřijímá některý znak názvu. Zadej jiný název.").arg(path)
        case "suffix": return qsTr("Soubor musí mít příponu .%1.").arg(dialog.defaultSuffix)
        case "isAFolder": return qsTr("%1 je složka. Zadej název souboru.").arg(path)
        case "noFolder": return qsTr("Složka %1 neexistuje.").arg(path)
        case "notAFolder": return qsTr("%1 není složka.").arg(path)
        case "noPermission": return qsTr("Do složky %1 nelze zapisovat (chybí oprávnění).").arg(path)
        case "noSpace": return qsTr("Ve složce %1 není dost volného místa.").arg(path)
        default: return qsTr("Do složky %1 se nepodařilo zapsat.").arg(path)
        }
    }
    // The path line first: the file goes to the folder it shows, typed or
    // pasted without Return too, and a folder missing there saves nothing.
    function save() {
        // The folder the line shows is taken as it is; only a typed one is read.
        const place = folderLine.text === folderPath
            ? { refusal: "", folder: currentFolder, path: folderPath }
            : mobile.folderChoice(currentFolder, folderLine.text)
        if (place.refusal !== "") {
            refusal = place.refusal
            refusedPath = place.path
            return
        }
        if (place.path !== folderPath)
            goTo(place.folder)
        const choice = mobile.saveChoice(place.folder, nameField.text, defaultSuffix, suffixRequired,
                                         nameLimit, outsideWallet)
        refusedLimit = choice.limit !== undefined ? choice.limit : nameLimit
        refusal = choice.refusal
        refusedPath = choice.path
        if (refusal !== "")
            return
        // A name with a folder of its own: shown where it goes, and the next dialog opens there.
        const into = mobile.placeOf(choice.file, false).folder
        if (mobile.localPath(into) !== folderPath)
            goTo(into)
        selectedFile = choice.file
        accept()
    }
    // When the folder shown last changed: the second click of a double-click,
    // which lands in the folder the first opened, opens nothing more.
    property double enteredAt: 0
    function goTo(folder) {
        refusal = ""
        enteredAt = Date.now()
        currentFolder = folder
    }
    function activate(entry) {
        if (Date.now() - enteredAt < Qt.styleHints.mouseDoubleClickInterval)
            return
        openEntry(entry)
    }
    function openEntry(entry) {
        if (!entry)
            return
        if (entry.fileIsDir)
            goTo(entry.fileUrl)
        else
            take(entry.fileName)
    }
    function take(name) {
        refusal = ""
        nameField.text = name
    }
    function goToTyped() {
        const choice = mobile.folderChoice(currentFolder, folderLine.text)
        refusal = choice.refusal
        refusedPath = choice.path
        if (refusal === "")
            goTo(choice.folder)
    }

    // The path line follows the folder shown, whatever was typed into it before.
    onFolderPathChanged: folderLine.text = folderPath

    onOpened: {
        nameField.forceActiveFocus()
        // The part before the suffix selected, to be typed over.
        const dot = proposedName.lastIndexOf(".")
        nameField.select(0, dot > 0 ? dot : proposedName.length)
    }

    header: Label {
        objectName: "saveDialogTitle"
        text: dialog.title
        wrapMode: Text.WordWrap
        font.pixelSize: 16
        font.weight: Font.DemiBold
        padding: 10
        bottomPadding: 4
    }

    // Return or Space on a focused button presses it.
    component KeyButton: Button {
        Keys.onReturnPressed: if (enabled) clicked()
        Keys.onEnterPressed: if (enabled) clicked()
    }

    // Scrolls when the window is too small for all of it, so that a refusal
    // is never cut off under the buttons.
    contentItem: Flickable {
        id: page
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar { policy: page.interactive ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Shortcut {
            sequence: "Ctrl+L"
            onActivated: {
                folderLine.forceActiveFocus()
                folderLine.selectAll()
            }
        }

        ColumnLayout {
            id: column
            width: page.width
            height: page.contentHeight
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                KeyButton {
                    objectName: "saveFolderUp"
                    text: qsTr("Nahoru")
                    enabled: dialog.folderPath !== "/"
                    Accessible.description: qsTr("Nadřazená složka")
                    onClicked: dialog.goTo(folders.parentFolder)
                }
                TextField {
                    id: folderLine
                    objectName: "saveFolderPath"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: dialog.folderPath
                    selectByMouse: true
                    Accessible.name: qsTr("Složka")
                    onTextEdited: dialog.refusal = ""
                    onAccepted: dialog.goToTyped()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 60
                color: "#fffdf7"
                border.color: "#cabb9d"
                radius: 3
                ListView {
                    id: list
                    objectName: "saveFolderList"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    // In the Tab chain: arrows move, Return opens a folder or takes a file's name.
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    Keys.onReturnPressed: dialog.openEntry(currentItem)
                    Keys.onEnterPressed: dialog.openEntry(currentItem)
                    // Each folder's list starts at its first entry.
                    onCountChanged: if (currentIndex < 0 && count > 0) currentIndex = 0
                    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                    model: FolderListModel {
                        id: folders
                        folder: dialog.currentFolder
                        onStatusChanged: if (status === FolderListModel.Ready) list.currentIndex = count > 0 ? 0 : -1
                        nameFilters: dialog.nameFilters.map(function (filter) {
                            const match = /\(([^)]*)\)/.exec(filter)
                            return match ? match[1] : filter
                        }).join(" ").split(" ").filter(function (part) { return part !== "" })
                        showDirsFirst: true
                        showDotAndDotDot: false
                        showHidden: false
                        sortCaseSensitive: false
                    }
                    delegate: ItemDelegate {
                        id: entry
                        required property string fileName
                        required property url fileUrl
                        required property bool fileIsDir
                        required property var fileSize
                        width: ListView.view.width
                        text: fileName
                        padding: 6
                        // The list takes the keys, not each entry.
                        focusPolicy: Qt.NoFocus
                        highlighted: ListView.isCurrentItem && list.activeFocus
                        // A folder opens with one click (or a double-click); a file gives its name to the field.
                        onClicked: dialog.activate(entry)
                        contentItem: RowLayout {
                            spacing: 8
                            Label {
                                Layout.fillWidth: true
                                Layout.minimumWidth: 0
                                text: entry.fileIsDir ? entry.fileName + "/" : entry.fileName
                                font.weight: entry.fileIsDir ? Font.DemiBold : Font.Normal
                                elide: Text.ElideMiddle
                            }
                            Label {
                                visible: !entry.fileIsDir
                                text: Qt.locale().formattedDataSize(Number(entry.fileSize), 2,
                                                                    Locale.DataSizeIecFormat)
                                color: "#6d5d52"
                            }
                        }
                    }
                }
            }

            Label {
                text: qsTr("Název souboru")
                Layout.fillWidth: true
            }
            TextField {
                id: nameField
                objectName: "saveFileName"
                text: dialog.proposedName
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                selectByMouse: true
                Accessible.name: qsTr("Název souboru")
                onTextEdited: dialog.refusal = ""
                onAccepted: dialog.save()
            }
            RowLayout {
                Layout.fillWidth: true
                visible: dialog.nameFilters.length > 0
                spacing: 6
                Label { text: qsTr("Filtr") }
                Label {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: dialog.nameFilters.join(", ")
                    wrapMode: Text.WordWrap
                    color: "#564538"
                }
            }
            // The refusal's room is kept while none shows, so that nothing
            // above or below it moves as it comes and goes: three lines, the
            // most one took since the dialog opened, and the longest one a
            // save could give for the paths the dialog holds (a long folder
            // typed, the folder shown, the file the name makes there).
            Label {
                id: longestRefusal
                visible: false
                width: refusalRoom.width
                wrapMode: Text.Wrap
                font: refusalLine.font
                readonly property string longestPath: {
                    const typed = folderLine.text === dialog.folderPath ? ""
                        : mobile.folderChoice(dialog.currentFolder, folderLine.text).path
                    const file = dialog.folderPath + "/" + nameField.text + (dialog.defaultSuffix !== "" ? "." + dialog.defaultSuffix : "")
                    return typed.length > file.length ? typed : file
                }
                // The refusals that name a path.
                readonly property var kinds: ["link", "badName", "isAFolder", "noFolder", "notAFolder", "noPermission",
                                              "noSpace", "unwritable"]
                text: kinds.map(function (kind) { return dialog.refusalFor(kind, longestPath) })
                      .reduce(function (a, b) { return b.length > a.length ? b : a }, "")
                // The room only grows while the dialog is open.
                onImplicitHeightChanged: refusalRoom.most = Math.max(refusalRoom.most, implicitHeight)
            }
            Item {
                id: refusalRoom
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                property real most: 0
                Layout.preferredHeight: Math.max(most, refusalLine.lineHeight * 3)
                // Where the dialog is too small for all of it, the room is kept
                // in view as it grows, so that a refusal coming there scrolls nothing.
                onHeightChanged: Qt.callLater(refusalLine.reveal, true)
                Label {
                    id: refusalLine
                    objectName: "saveRefusal"
                    width: parent.width
                    visible: text !== ""
                    text: dialog.refusalText()
                    wrapMode: Text.Wrap
                    color: "#882719"
                    readonly property real lineHeight: fontMetrics.height
                    FontMetrics {
                        id: fontMetrics
                        font: refusalLine.font
                    }
                    onImplicitHeightChanged: {
                        refusalRoom.most = Math.max(refusalRoom.most, implicitHeight)
                        reveal(false)
                    }
                    onVisibleChanged: reveal(false)
                    // Scrolled only as far as it takes to show it whole (or
                    // its room, while none shows).
                    function reveal(room) {
                        if (!visible && !room)
                            return
                        const top = refusalRoom.y
                        const bottom = top + Math.max(refusalRoom.height, implicitHeight)
                        if (bottom > page.contentY + page.height)
                            page.contentY = Math.min(Math.max(0, page.contentHeight - page.height),
                                                     bottom - page.height)
                        else if (top < page.contentY)
                            page.contentY = top
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        KeyButton {
            objectName: "saveAccept"
            text: qsTr("Uložit")
            enabled: dialog.named
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: dialog.save()
        }
        KeyButton {
            text: qsTr("Zrušit")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
