import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Dialogs

// The wallet page's dialogs: an address as a large QR code, reading an
// address from a QR image, and a decrypted payment message.
Item {
    id: dialogs
    required property var sheet
    property alias addressQrDialog: addressQrDialog
    property alias paymentMessageDialog: paymentMessageDialog
    property alias scanQrFile: scanQrFile
    visible: false

    Dialog {
        id: addressQrDialog
        objectName: "addressQrDialog"
        property string address: ""
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(450, parent.width - 24) : 320
        modal: true
        title: qsTranslate("NativePage", "QR kód adresy")
        standardButtons: Dialog.Close
        onClosed: address = ""

        ColumnLayout {
            width: parent ? parent.width : 300
            spacing: 8
            Image {
                objectName: "addressQrImage"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(addressQrDialog.width - 40, 330)
                Layout.preferredHeight: Layout.preferredWidth
                source: addressQrDialog.address !== "" ? mobile.qrImage(addressQrDialog.address) : ""
                smooth: false
                cache: false
                fillMode: Image.PreserveAspectFit
            }
            Paragraph {
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 13
                text: addressQrDialog.address
            }
            BookButton {
                Layout.fillWidth: true
                text: qsTranslate("NativePage", "Zkopírovat adresu")
                onClicked: nativeWallet.copyHistoryAddress(addressQrDialog.address)
            }
        }
    }

    FilePicker {
        id: scanQrFile
        objectName: "qrImagePicker"
        title: qsTranslate("NativePage", "Načíst adresu z obrázku QR kódu")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTranslate("NativePage", "Obrázky (*.png *.jpg *.jpeg *.bmp *.webp)")]
        onAccepted: {
            if (nativeWallet.open && dialogs.sheet.page === 1)
                mobile.scanFile(selectedFile)
        }
    }

    Dialog {
        id: paymentMessageDialog
        objectName: "paymentMessageDialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        margins: 12
        modal: true
        focus: true
        width: parent ? Math.min(600, parent.width - 24) : 320
        height: parent ? Math.min(implicitHeight, parent.height - 24) : 500
        title: qsTranslate("NativePage", "Zpráva k platbě")
        standardButtons: Dialog.Close
        onClosed: {
            dialogs.sheet.receivedMessage = ""
            dialogs.sheet.messageTxId = ""
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            Paragraph {
                wrapMode: Text.WrapAnywhere
                font.pixelSize: 12
                text: dialogs.sheet.messageTxId
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 40
                Layout.preferredHeight: Math.min(300, messageBody.implicitHeight + 20)
                TextArea {
                    id: messageBody
                    objectName: "messageBody"
                    readOnly: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    color: "#30221b"
                    text: dialogs.sheet.receivedMessage
                    Accessible.name: qsTranslate("NativePage", "Zpráva příjemci")
                }
            }
        }
    }
}
