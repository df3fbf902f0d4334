import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Templates as T

// Every file the wallet reads or writes: Qt's own open dialog, never the
// platform's, and the wallet's own save dialog (SaveFileDialog.qml says why).
// Each is made anew at each opening: Qt labels its dialog's buttons once, when
// it makes it, and a language switch since would leave them in the language
// before. A save asks before it writes over a file that exists; `accepted`
// comes once the file is kept.
Item {
    id: picker
    // Not laid out: only its dialogs are seen.
    visible: false

    property string title
    property int fileMode: FileDialog.OpenFile
    property var nameFilters: []
    property string defaultSuffix
    // A save whose file must have the default suffix (another one is refused).
    property bool suffixRequired: false
    // The longest name a save writes, in bytes, and whether the wallet's own
    // folders are refused (SaveFileDialog's properties of these names).
    property int nameLimit: 255
    property bool outsideWallet: false
    // The file proposed at the opening, then the one the user kept.
    property url selectedFile
    // From the opening until the dialog's answer is taken.
    readonly property bool shown: dialog !== null
    property var dialog: null
    // The folder of the last dialog, where the next one opens.
    property url folder

    signal accepted()
    signal rejected()

    function open() {
        if (dialog !== null)
            return
        if (fileMode === FileDialog.SaveFile) {
            // At the proposed file, else where the last dialog was left, else among
            // the user's documents (in the home without them), under no name.
            const place = mobile.placeOf(selectedFile.toString() !== "" ? selectedFile
                                         : folder.toString() !== "" ? folder : mobile.proposedFile(""),
                                         selectedFile.toString() === "")
            dialog = saveComponent.createObject(picker, {
                title: title, nameFilters: nameFilters, defaultSuffix: defaultSuffix,
                suffixRequired: suffixRequired, nameLimit: nameLimit, outsideWallet: outsideWallet,
                currentFolder: place.folder, proposedName: place.name
            })
        } else {
            const properties = { title: title, fileMode: fileMode, nameFilters: nameFilters, defaultSuffix: defaultSuffix }
            if (selectedFile.toString() !== "")
                properties.selectedFile = selectedFile
            else
                properties.currentFolder = folder.toString() !== "" ? folder : mobile.proposedFile("")
            dialog = dialogComponent.createObject(picker, properties)
        }
        dialog.open()
    }
    function chosen(file) {
        picker.done()
        if (picker.fileMode === FileDialog.SaveFile && mobile.fileExists(file)) {
            overwrite.file = file
            overwrite.open()
        } else {
            picker.keep(file)
        }
    }
    function cancelled() {
        picker.done()
        picker.rejected()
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
        return mobile.localPath(file)
    }
    function keep(file) {
        selectedFile = file
        accepted()
    }

    Component {
        id: dialogComponent
        FileDialog {
            options: FileDialog.DontUseNativeDialog
            onAccepted: picker.chosen(selectedFile)
            onRejected: picker.cancelled()
        }
    }
    Component {
        id: saveComponent
        SaveFileDialog {
            onAccepted: picker.chosen(selectedFile)
            onRejected: picker.cancelled()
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
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Button {
                text: qsTr("Zrušit")
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: picker.keep(file)
        onRejected: picker.rejected()
        contentItem: Label {
            objectName: "overwriteText"
            // Between words; a long path breaks where it must.
            wrapMode: Text.Wrap
            text: qsTr("Soubor %1 už existuje. Přepsat ho?").arg(picker.shownPath(overwrite.file))
        }
    }
}
