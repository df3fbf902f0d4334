import QtQuick
import QtQuick.Dialogs
import QtTest
import VornWallet

// Every file picker of the wallet, opened from its page's button as a user
// opens it. Qt builds its dialog from QML of its own at the first open; a
// module that QML needs but that is not installed ends the program there.
// Each open dialog is Qt's own, each save dialog the wallet's, with a title;
// a save dialog says so on its button.
TestCase {
    id: testCase
    name: "FilePickers"
    when: windowShown
    visible: true
    width: 640
    height: 2400

    readonly property string address: "C" + "1".repeat(60) + "abcdefghijkmnopqrstuvwxyzABCDEFGH"

    // The pages sit in plain items as in the window's loaders.
    Component {
        id: nativeComponent
        Item {
            property int page: 0
            property alias sheet: nativePage
            width: 600
            height: 2300
            NativePage {
                id: nativePage
                width: parent.width
                page: parent.page
            }
        }
    }
    Component {
        id: booksComponent
        Item {
            property alias pane: books
            width: 600
            height: 2300
            BooksPage {
                id: books
                width: parent.width
            }
        }
    }
    Component {
        id: settingsComponent
        Item {
            width: 600
            height: 2300
            SettingsPage { width: parent.width }
        }
    }

    function init() {
        nativeWallet.reset()
        wallet.reset()
        mobile.reset()
        walletBooks.reset()
    }

    function test_opens_data() {
        const open = { exists: true, open: true, address: address }
        return [
            { tag: "books: where to save a new wallet's backup", component: booksComponent, state: {}, way: "personal",
              button: "bookFileButton", picker: "bookFilePicker" },
            { tag: "books: the backup to restore", component: booksComponent, state: { exists: true }, way: "backup",
              button: "bookFileButton", picker: "bookFilePicker" },
            { tag: "overview: the parish record", component: nativeComponent, page: 0, state: open,
              button: "loadParishRecord", picker: "parishRecordPicker" },
            { tag: "receive: where to save the proof", component: nativeComponent, page: 2,
              state: Object.assign({ genesisProof: "{}" }, open), button: "saveProofFile", picker: "proofFilePicker" },
            { tag: "send: the QR image of the recipient", component: nativeComponent, page: 1, state: open,
              button: "scanRecipientQr", picker: "qrImagePicker" },
            { tag: "send: the MP3 of the payment", component: nativeComponent, page: 1, state: open,
              button: "attachPaymentMp3", picker: "paymentMp3Picker" },
            { tag: "settings: the notice sound", component: settingsComponent, mobile: { alerts: true, sound: true },
              button: "chooseDesktopSound", picker: "soundDialog" }
        ]
    }

    function test_opens(data) {
        for (const key in data.state)
            nativeWallet[key] = data.state[key]
        for (const key in data.mobile || {})
            mobile[key] = data.mobile[key]
        const host = createTemporaryObject(data.component, testCase, data.page === undefined ? {} : { page: data.page })
        verify(host)
        if (data.way)
            mouseClick(findChild(host, "bookWay_" + data.way))
        const button = findChild(host, data.button)
        const picker = findChild(host, data.picker)
        verify(button, data.button)
        verify(picker, data.picker)
        verify(button.visible && button.enabled, data.button + " can be pressed")
        verify(!picker.shown)
        // Clicked where the layout has placed it once the way is chosen.
        waitForItemPolished(host)
        waitForRendering(host)
        mouseClick(button)
        tryVerify(() => picker.shown, 5000, "the picker is open")
        if (picker.fileMode === FileDialog.SaveFile) {
            compare(picker.dialog.objectName, "saveDialog", "the wallet's own save dialog")
            compare(findChild(picker.dialog.footer, "saveAccept").text, "Uložit")
        } else {
            verify(picker.dialog.options & FileDialog.DontUseNativeDialog, "not the platform's dialog")
        }
        verify(picker.dialog.title !== "", "a title")
        picker.reject()
        tryVerify(() => !picker.shown, 5000, "the picker is closed")
    }
}
