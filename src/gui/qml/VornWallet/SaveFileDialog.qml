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
// as typed in the folder shown, the suffix added when the name has none. What
// cannot be written there is refused in the dialog with its cause.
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
    // The file kept at the accept.
    property url selectedFile
    // What the last try met, as mobile.saveChoice names it, and its path.
    property string refusal: ""
    property string refusedPath: ""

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

    function refusalText() {
        const path = dialog.refusedPath
        switch (dialog.refusal) {
        case "": return ""
        case "noName": return qsTr("Zadej název souboru.")
        case "control": return qsTr("Název souboru nesmí obsahovat řídicí znak (například konec řádku).")
        case "tooLong": return qsTr("Název souboru je delší, než složka dovolí (nejvýš 255 bajtů).")
        case "suffix": return qsTr("Soubor musí mít příponu .%1.").arg(dialog.defaultSuffix)
        case "isAFolder": return qsTr("%1 je složka. Zadej název souboru.").arg(path)
        case "noFolder": return qsTr("Složka %1 neexistuje.").arg(path)
        case "notAFolder": return qsTr("%1 není složka.").arg(path)
        case "noPermission": return qsTr("Do složky %1 nelze zapisovat (chybí oprávnění).").arg(path)
        case "noSpace": return qsTr("Ve složce %1 není volné místo.").arg(path)
        default: return qsTr("Do složky %1 se nepodařilo zapsat.").arg(path)
        }
    }
    function save() {
        const choice = mobile.saveChoice(currentFolder, nameField.text, defaultSuffix, suffixRequired)
        refusal = choice.refusal
        refusedPath = choice.path
        if (refusal !== "")
            return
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

    contentItem: ColumnLayout {
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Button {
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
                model: FolderListModel {
                    id: folders
                    folder: dialog.currentFolder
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
        Label {
            objectName: "saveRefusal"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.refusalText()
            wrapMode: Text.Wrap
            color: "#882719"
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "saveAccept"
            text: qsTr("Uložit")
            enabled: dialog.named
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: dialog.save()
        }
        Button {
            text: qsTr("Zrušit")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
