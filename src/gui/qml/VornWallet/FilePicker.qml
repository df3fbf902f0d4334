import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Templates as T

// Qt's own file dialog, never the platform's, for every file the wallet reads
// or writes. It is made anew at each opening: Qt labels the dialog's buttons
// once, when it makes it, and a language switch since would leave them in the
// language before. A save dialog says so on its button, and asks before it
// writes over a file that exists; `accepted` comes once the file is kept.
Item {
    id: picker
    // Not laid out: only its dialogs are seen.
    visible: false

    property string title
    property int fileMode: FileDialog.OpenFile
    property var nameFilters: []
    property string defaultSuffix
    // The file proposed at the opening, then the one the user kept.
    property url selectedFile
    // From the opening until the dialog's answer is taken.
    readonly property bool shown: dialog !== null
    property FileDialog dialog: null
    // The folder of the last dialog, where the next one opens.
    property url folder

    signal accepted()
    signal rejected()

    function open() {
        if (dialog !== null)
            return
        const properties = { title: title, fileMode: fileMode, nameFilters: nameFilters, defaultSuffix: defaultSuffix }
        if (fileMode === FileDialog.SaveFile)
            properties.acceptLabel = qsTr("Uložit")
        // At the proposed file, else where the last dialog was left, else among
        // the user's documents (in the home without them).
        if (selectedFile.toString() !== "")
            properties.selectedFile = selectedFile
        else
            properties.currentFolder = folder.toString() !== "" ? folder : mobile.proposedFile("")
        dialog = dialogComponent.createObject(picker, properties)
        dialog.open()
    }
    function reject() {
        if (dialog !== null)
            dialog.reject()
    }
    function done() {
        folder = dialog.currentFolder
        dialog.destroy()
        dialog = null
    }
    function shownPath(file) {
        const text = file.toString()
        try {
            return decodeURIComponent(text.replace(/^file:\/\//, ""))
        } catch (e) {
            return text
        }
    }
    function keep(file) {
        selectedFile = file
        accepted()
    }

    Component {
        id: dialogComponent
        FileDialog {
            options: FileDialog.DontUseNativeDialog
            onAccepted: {
                const file = selectedFile
                picker.done()
                if (picker.fileMode === FileDialog.SaveFile && mobile.fileExists(file)) {
                    overwrite.file = file
                    overwrite.open()
                } else {
                    picker.keep(file)
                }
            }
            onRejected: {
                picker.done()
                picker.rejected()
            }
        }
    }

    Dialog {
        id: overwrite
        objectName: "overwriteQuestion"
        property url file
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(550, parent.width - 24) : 320
        margins: 12
        modal: true
        focus: true
        title: qsTr("Přepsat soubor?")
        // Buttons of its own: Qt's standard ones keep the language they were made in.
        footer: DialogButtonBox {
            Button {
                text: qsTr("Přepsat")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Zrušit")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: picker.keep(file)
        onRejected: picker.rejected()
        contentItem: Label {
            objectName: "overwriteText"
            wrapMode: Text.WrapAnywhere
            text: qsTr("Soubor %1 už existuje. Přepsat ho?").arg(picker.shownPath(overwrite.file))
        }
    }
}
