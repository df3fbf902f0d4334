import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import "Texts.js" as Texts

// The settings chapter: every switch shows a service's value and writes the
// user's choice back; the services store it, the page keeps nothing.
ColumnLayout {
    id: settings

    spacing: 12

    signal adsRequested()
    signal nodeRequested()

    readonly property string updateState: walletUpdates.status !== "" ? Texts.line(walletUpdates.statusLine)
        : walletUpdates.availableVersion !== "" ? qsTr("Je dostupná verze %1.").arg(walletUpdates.availableVersion) : ""
    readonly property bool updateIdle: !walletUpdates.checking && !walletUpdates.downloading

    // A switch shows its service again right after a toggle, so a value the
    // service refused does not stay on screen.
    component ServiceSwitch: Switch {
        id: control
        required property var service
        required property string key
        Layout.fillWidth: true
        checked: service[key]
        onToggled: {
            service[key] = checked
            checked = Qt.binding(function () { return control.service[control.key] })
        }
    }
    component Heading: Text {
        color: "#30221b"
        font.bold: true
    }
    component Explanation: Text {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        color: "#564538"
    }
    component ErrorText: Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: "#68291f"
    }

    Heading { text: qsTr("Aktualizace peněženky") }
    Text {
        objectName: "installedWalletVersion"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        color: "#30221b"
        text: qsTr("Nainstalovaná verze %1").arg(Qt.application.version)
    }
    ServiceSwitch {
        objectName: "automaticWalletUpdates"
        Layout.maximumWidth: settings.width
        service: walletUpdates
        key: "automatic"
        text: walletUpdates.inAppInstallSupported ? qsTr("Automaticky hledat a stahovat aktualizace")
                                                  : qsTr("Automaticky hledat aktualizace")
    }
    BookButton {
        objectName: "checkWalletUpdates"
        Layout.fillWidth: true
        enabled: settings.updateIdle
        text: qsTr("Zkontrolovat aktualizace")
        onClicked: walletUpdates.checkNow()
    }
    Explanation {
        objectName: "updateState"
        visible: text !== ""
        text: settings.updateState
    }
    BookButton {
        objectName: "openWalletDownload"
        Layout.fillWidth: true
        visible: walletUpdates.availableVersion !== ""
        text: qsTr("Otevřít oficiální stažení")
        onClicked: walletUpdates.openDownload()
    }
    BookButton {
        objectName: "verifiedWalletUpdate"
        Layout.fillWidth: true
        visible: walletUpdates.inAppInstallSupported && walletUpdates.availableVersion !== ""
        enabled: settings.updateIdle
        text: walletUpdates.updateReady ? qsTr("Nainstalovat ověřenou aktualizaci") : qsTr("Stáhnout ověřenou aktualizaci")
        onClicked: {
            if (walletUpdates.updateReady)
                walletUpdates.installUpdate()
            else
                walletUpdates.downloadUpdate()
        }
    }

    ServiceSwitch {
        objectName: "walletStartAtLogin"
        visible: desktopStartup.supported
        service: desktopStartup
        key: "enabled"
        text: qsTr("Spustit peněženku se systémem")
    }
    ErrorText {
        objectName: "desktopStartupError"
        visible: desktopStartup.error !== ""
        text: qsTranslate("Runtime", desktopStartup.error)
    }
    ServiceSwitch {
        objectName: "mineAtWalletStart"
        service: mining
        key: "mineOnStartup"
        text: qsTr("Spustit těžbu po startu peněženky")
    }
    Explanation {
        objectName: "mineAtWalletStartNote"
        visible: mining.mineOnStartup
        text: mining.startupAddress !== ""
              ? qsTr("Těžba se spustí i se zamčenou peněženkou. Použije uloženou veřejnou adresu.")
              : qsTr("Odemkni peněženku jednou, aby se uložila její veřejná adresa pro těžbu.")
    }

    MobileSettings {
        objectName: "mobileSettings"
        Layout.fillWidth: true
    }

    ColumnLayout {
        objectName: "desktopNotifications"
        Layout.fillWidth: true
        visible: !mobile.android

        Heading { text: qsTr("Oznámení a zvuky") }
        ServiceSwitch {
            objectName: "desktopAlerts"
            service: mobile
            key: "alerts"
            text: qsTr("Upozornit na příchozí platbu")
        }
        ServiceSwitch {
            objectName: "desktopSound"
            enabled: mobile.alerts
            service: mobile
            key: "sound"
            text: qsTr("Zvuk oznámení")
        }
        BookButton {
            objectName: "chooseDesktopSound"
            Layout.fillWidth: true
            enabled: mobile.alerts && mobile.sound
            text: qsTr("Vybrat vlastní zvuk")
            onClicked: soundDialog.open()
        }
        Explanation {
            objectName: "desktopSelectedSound"
            visible: mobile.alerts && mobile.sound
            text: mobile.customSound ? qsTr("Vybraný zvuk: vlastní soubor") : qsTr("Vybraný zvuk: VORN")
        }
        BookButton {
            objectName: "useVornSound"
            Layout.fillWidth: true
            visible: mobile.customSound
            text: qsTr("Použít zvuk VORN")
            onClicked: mobile.useBuiltInSound(true)
        }
        BookButton {
            objectName: "testDesktopNotification"
            Layout.fillWidth: true
            enabled: mobile.alerts
            text: qsTr("Vyzkoušet oznámení")
            onClicked: mobile.testNotification()
        }
        Explanation {
            text: qsTr("Oznámení jsou zobrazena v otevřené desktopové aplikaci. Po ukončení peněženky nejsou doručována.")
        }
        ErrorText {
            objectName: "desktopNoticeError"
            visible: text !== ""
            text: Texts.line(mobile.statusLine)
        }
        FilePicker {
            id: soundDialog
            objectName: "soundDialog"
            title: qsTr("Vybrat vlastní zvuk")
            nameFilters: [qsTr("Zvuk (*.wav *.mp3 *.ogg *.flac *.m4a)")]
            onAccepted: mobile.setDesktopSound(selectedFile)
        }
    }

    ServiceSwitch {
        objectName: "automaticPaymentVoice"
        service: nativeWallet
        key: "autoVoice"
        text: qsTr("Automaticky přehrát zvuk nové platby")
    }
    BookButton {
        objectName: "openNodeSettings"
        Layout.fillWidth: true
        text: qsTr("Vlastní VORN uzel")
        onClicked: settings.nodeRequested()
    }
    BookButton {
        objectName: "openAdsSettings"
        Layout.fillWidth: true
        text: qsTr("Reklamy")
        onClicked: settings.adsRequested()
    }
    Heading { text: qsTr("Jazyk") }
    LanguageSwitch {
        objectName: "settingsLanguage"
        Layout.fillWidth: true
    }
    ErrorText {
        objectName: "languageNotKept"
        visible: text !== ""
        text: Texts.line(preferences.languageLine)
    }
    ServiceSwitch {
        objectName: "allowScreenshots"
        visible: Qt.platform.os === "android"
        service: preferences
        key: "screenshots"
        text: qsTr("Povolit snímky obrazovky")
        Accessible.name: text
    }
}
