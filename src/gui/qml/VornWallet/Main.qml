import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 960
    height: 640
    visible: true
    title: "VORN"
    color: "#f8efd9"
    font.family: "Segoe UI"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        width: Math.min(parent.width - 48, 420)

        Label {
            objectName: "walletStatus"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: "#564538"
            text: qsTranslate("Runtime", nativeWallet.status)
        }
        Label {
            objectName: "walletBalance"
            visible: nativeWallet.open
            color: "#68291f"
            text: (nativeWallet.balance === "" ? "—" : nativeWallet.balance) + " VORN"
        }
        Label {
            objectName: "walletSync"
            visible: nativeWallet.open
            color: "#564538"
            text: qsTranslate("Runtime", nativeWallet.syncStatus)
        }
        TextField {
            id: password
            objectName: "walletPassword"
            visible: !nativeWallet.open
            Layout.fillWidth: true
            Layout.minimumHeight: 44
            echoMode: TextInput.Password
        }
        Button {
            objectName: "walletUnlock"
            Layout.minimumHeight: 44
            enabled: !nativeWallet.busy
            text: nativeWallet.open ? qsTr("Zamknout") : qsTr("Odemknout")
            onClicked: {
                if (nativeWallet.open) {
                    nativeWallet.lock()
                } else {
                    nativeWallet.access(password.text)
                    password.text = ""
                }
            }
        }
    }
    onClosing: nativeWallet.lock()
}
