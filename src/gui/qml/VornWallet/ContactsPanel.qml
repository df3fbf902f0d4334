import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import "Texts.js" as Texts

// The recipient address book under the send form; the controller keeps,
// checks and stores the contacts, the panel only filters and asks.
ColumnLayout {
    id: panel
    required property var sheet
    required property string recipientText
    property alias searchField: contactSearch
    property alias nameField: contactName
    property alias addressField: contactAddress
    property alias removeDialog: removeContact
    Layout.fillWidth: true
    spacing: 8

    readonly property bool locked: nativeWallet.busy || nativeWallet.contactsSavePending
    readonly property string search: contactSearch.text.trim().toLocaleLowerCase()
    readonly property var rows: {
        const all = nativeWallet.contacts || []
        if (search === "")
            return all
        return all.filter(function (c) {
            return String(c.name).toLocaleLowerCase().indexOf(search) >= 0
                || String(c.address).toLocaleLowerCase().indexOf(search) >= 0
        })
    }
    onRowsChanged: contactsList.positionViewAtBeginning()

    function closeForLock() {
        removeContact.close()
        contactSearch.clear()
        contactName.clear()
        contactAddress.clear()
    }

    BookField {
        id: contactSearch
        objectName: "recipientContactSearch"
        Layout.fillWidth: true
        placeholderText: qsTranslate("NativePage", "Najít jméno nebo adresu")
        Accessible.name: placeholderText
    }
    Paragraph { text: qsTranslate("NativePage", "Kontakty jsou uložené v této peněžence.") }
    ListView {
        id: contactsList
        objectName: "recipientContactsList"
        Layout.fillWidth: true
        // While the editor is open the list keeps the height it had (at
        // least a row's): a contact the save brings scrolls in, and the
        // editor's buttons below stay where they stood.
        readonly property real naturalHeight: count === 0 ? 0 : Math.max(72, Math.min(276, contentHeight))
        property real editingHeight: 0
        Layout.preferredHeight: panel.sheet.editContact ? editingHeight : naturalHeight
        Connections {
            target: panel.sheet
            function onEditContactChanged() {
                if (panel.sheet.editContact)
                    contactsList.editingHeight = Math.max(72, contactsList.naturalHeight)
            }
        }
        clip: true
        spacing: 4
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        model: panel.rows
        delegate: RowLayout {
            id: contactRow
            required property var modelData
            width: contactsList.width - 8
            spacing: 4
            BookButton {
                objectName: "chooseRecipientContact"
                Layout.fillWidth: true
                leftPadding: 10
                rightPadding: 10
                Accessible.name: String(contactRow.modelData.name)
                Accessible.description: String(contactRow.modelData.address)
                implicitHeight: Math.max(44, contactColumn.implicitHeight + 10)
                contentItem: Column {
                    id: contactColumn
                    spacing: 3
                    Text {
                        width: parent.width
                        text: contactRow.modelData.name
                        textFormat: Text.PlainText
                        color: "#471e1b"
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: contactRow.modelData.address
                        textFormat: Text.PlainText
                        color: "#564538"
                        font.pixelSize: 12
                        wrapMode: Text.WrapAnywhere
                    }
                }
                onClicked: panel.sheet.chooseContact(contactRow.modelData.address)
            }
            BookButton {
                id: optionsButton
                text: "⋯"
                Accessible.name: qsTranslate("NativePage", "Možnosti kontaktu %1").arg(contactRow.modelData.name)
                enabled: !panel.locked
                onClicked: contactOptions.popup(optionsButton, optionsButton.width - contactOptions.width, optionsButton.height)
                Menu {
                    id: contactOptions
                    MenuItem {
                        text: qsTranslate("NativePage", "Upravit")
                        onTriggered: {
                            panel.sheet.contactIndex = contactRow.modelData.index
                            contactName.text = contactRow.modelData.name
                            contactAddress.text = contactRow.modelData.address
                            panel.sheet.editContact = true
                        }
                    }
                    MenuItem {
                        text: qsTranslate("NativePage", "Smazat")
                        onTriggered: {
                            removeContact.index = contactRow.modelData.index
                            removeContact.address = contactRow.modelData.address
                            removeContact.open()
                        }
                    }
                }
            }
        }
    }
    Paragraph {
        objectName: "noMatchingContact"
        visible: panel.search !== "" && contactsList.count === 0
        text: qsTranslate("NativePage", "Žádný odpovídající kontakt.")
    }
    Dialog {
        id: removeContact
        property int index: -1
        property string address: ""
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(550, parent.width - 24) : 320
        margins: 12
        modal: true
        focus: true
        title: qsTranslate("NativePage", "Odstranit kontakt z adresáře?")
        standardButtons: Dialog.Yes | Dialog.No
        onAccepted: nativeWallet.deleteContact(index, address)
        contentItem: Label {
            wrapMode: Text.WrapAnywhere
            textFormat: Text.PlainText
            text: removeContact.address
        }
    }
    BookButton {
        objectName: "addKnownContact"
        Layout.fillWidth: true
        enabled: !panel.locked
        text: qsTranslate("NativePage", "Přidat známou adresu")
        onClicked: {
            panel.sheet.contactIndex = -1
            contactName.clear()
            contactAddress.text = panel.recipientText
            panel.sheet.editContact = true
        }
    }
    ColumnLayout {
        objectName: "contactEditor"
        visible: panel.sheet.editContact
        Layout.fillWidth: true
        spacing: 8
        BookField {
            id: contactName
            objectName: "contactName"
            Layout.fillWidth: true
            maximumLength: 80
            enabled: !nativeWallet.contactsSavePending
            placeholderText: qsTranslate("NativePage", "Jméno příjemce")
            Accessible.name: placeholderText
        }
        BookField {
            id: contactAddress
            objectName: "contactAddress"
            Layout.fillWidth: true
            maximumLength: 106
            enabled: !nativeWallet.contactsSavePending
            placeholderText: qsTranslate("NativePage", "Celá adresa VORN")
            Accessible.name: placeholderText
        }
        BookButton {
            objectName: "saveContact"
            primary: true
            Layout.fillWidth: true
            enabled: !panel.locked
            text: qsTranslate("NativePage", "Uložit kontakt")
            onClicked: nativeWallet.saveContact(contactName.text, contactAddress.text, panel.sheet.contactIndex)
        }
        BookButton {
            Layout.fillWidth: true
            text: qsTranslate("NativePage", "Zavřít úpravu kontaktu")
            onClicked: panel.sheet.editContact = false
        }
    }
    // The address book's line and its save asked for again, below the
    // editor's buttons: while the editor is open their room is kept, the
    // longest warning's and the button's, so that no button moves as a save
    // fails, is retried or holds.
    ColumnLayout {
        objectName: "contactsStoreRoom"
        readonly property bool shows: status.text !== "" || nativeWallet.contactsSavePending
        visible: panel.sheet.editContact || shows
        Layout.fillWidth: true
        spacing: 8
        Paragraph {
            id: status
            objectName: "recipientContactsStatus"
            text: Texts.line(nativeWallet.contactsLine)
            roomFor: panel.sheet.editContact ? Texts.longest([
                qsTranslate("Runtime", "Změna adresáře ještě není uložená na disku: ve složce peněženky není dost volného místa. Jakmile místo uvolníš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej."),
                qsTranslate("Runtime", "Změna adresáře ještě není uložená na disku: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile zápis povolíš, uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej."),
                qsTranslate("Runtime", "Změna adresáře ještě není potvrzená na disku. Uložení se zopakuje samo, nebo použij Zopakovat uložení adresáře. Do té doby peněženku nezavírej.")]) : ""
        }
        Item {
            Layout.fillWidth: true
            visible: panel.sheet.editContact || nativeWallet.contactsSavePending
            implicitHeight: retryStore.implicitHeight
            BookButton {
                id: retryStore
                objectName: "retryRecipientContactsStore"
                visible: nativeWallet.contactsSavePending
                enabled: !nativeWallet.busy
                width: parent.width
                text: qsTranslate("NativePage", "Zopakovat uložení adresáře")
                onClicked: {
                    panel.retrying = true
                    panel.retryFailed = false
                    nativeWallet.retryContactsStore()
                }
            }
        }
        // A save asked for again that failed again says so, as the close question does.
        Paragraph {
            objectName: "contactsRetryFailed"
            visible: panel.sheet.editContact || nativeWallet.contactsSavePending
            readonly property string failed: qsTranslate("NativePage", "Uložení se zopakovalo a znovu se nepodařilo.")
            color: "#882719"
            text: panel.retryFailed && nativeWallet.contactsSavePending ? failed : ""
            roomFor: failed
        }
    }
    // The retry asked for here, whose end decides whether it failed again.
    property bool retrying: false
    property bool retryFailed: false
    Connections {
        target: nativeWallet
        function onChanged() {
            if (!nativeWallet.contactsSavePending)
                panel.retryFailed = false
            if (!panel.retrying || nativeWallet.busy)
                return
            panel.retrying = false
            panel.retryFailed = nativeWallet.contactsSavePending
        }
    }
}
