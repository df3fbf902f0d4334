import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "Texts.js" as Texts

// The phone's notification and security sheet. It holds only the action
// being entered and its own error; typed secrets are wiped whenever the
// form closes, the wallet changes or the application leaves the screen.
ColumnLayout {
    id: pane

    property string action: ""
    property string issue: ""

    readonly property bool walletExists: nativeWallet.exists
    readonly property string message: issue !== "" ? issue
        : Texts.line(mobile.statusLine) || Texts.line(walletBooks.statusLine)

    visible: mobile.android
    spacing: 8

    function reset() {
        action = ""
        issue = ""
        secret.clear()
        again.clear()
        pass.clear()
        repeatPass.clear()
    }

    function begin(next) {
        reset()
        action = next
    }

    function confirm() {
        if ((action === "write" && secret.text !== again.text) || (repeatPass.visible && pass.text !== repeatPass.text)) {
            issue = qsTr("Zadaná hesla se neshodují.")
            return
        }
        if (action === "bio") {
            if (mobile.enrolled)
                mobile.disableBio(pass.text)
            else
                mobile.enableBio(pass.text)
        } else if (action === "write") {
            mobile.writeCard(pass.text, secret.text)
        } else {
            mobile.readCard(pass.text, secret.text)
        }
        reset()
    }

    onVisibleChanged: {
        // During teardown the fields or the service may already be gone.
        if (visible || !pass || !repeatPass || !secret || !again || typeof mobile === "undefined" || !mobile)
            return
        mobile.cancelBioSetup()
        reset()
    }

    Connections {
        target: walletBooks
        function onSwitching() { pane.reset() }
    }
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationHidden || Qt.application.state === Qt.ApplicationSuspended)
                pane.reset()
        }
    }

    component LabelText: Text {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        color: "#49392f"
    }
    component Password: BookField {
        Layout.fillWidth: true
        echoMode: TextInput.Password
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        maximumLength: 256
    }

    LabelText {
        text: qsTr("Oznámení a zvuky")
        font.bold: true
    }
    Switch {
        id: alertsSwitch
        objectName: "mobileAlerts"
        text: qsTr("Upozornit na příchozí platbu")
        checked: mobile.alerts
        onToggled: {
            mobile.alerts = checked
            checked = Qt.binding(function () { return mobile.alerts })
        }
    }
    Switch {
        id: soundSwitch
        objectName: "mobileSound"
        text: qsTr("Zvuk oznámení")
        enabled: mobile.alerts
        checked: mobile.sound
        onToggled: {
            mobile.sound = checked
            checked = Qt.binding(function () { return mobile.sound })
        }
    }
    BookButton {
        objectName: "mobileChooseSound"
        Layout.fillWidth: true
        enabled: mobile.alerts && mobile.sound
        text: qsTr("Vybrat vlastní zvuk")
        onClicked: mobile.chooseSound()
    }
    LabelText {
        objectName: "mobileSelectedSound"
        visible: mobile.alerts && mobile.sound
        text: mobile.customSound ? qsTr("Vybraný zvuk: vlastní soubor")
            : mobile.bundledSound ? qsTr("Vybraný zvuk: VORN") : qsTr("Vybraný zvuk: systémový")
    }
    BookButton {
        objectName: "mobileVornSound"
        Layout.fillWidth: true
        visible: mobile.sound && mobile.alerts && !mobile.bundledSound
        text: qsTr("Použít zvuk VORN")
        onClicked: mobile.useBuiltInSound(true)
    }
    BookButton {
        objectName: "mobileSystemSound"
        Layout.fillWidth: true
        visible: mobile.sound && mobile.alerts && (mobile.customSound || mobile.bundledSound)
        text: qsTr("Obnovit systémový zvuk")
        onClicked: mobile.useBuiltInSound(false)
    }
    BookButton {
        objectName: "mobileTestNotification"
        Layout.fillWidth: true
        visible: mobile.alerts
        text: mobile.notificationsAllowed ? qsTr("Vyzkoušet oznámení") : qsTr("Povolit oznámení v Androidu")
        onClicked: {
            if (mobile.notificationsAllowed)
                mobile.testNotification()
            else
                mobile.notificationSettings()
        }
    }

    LabelText {
        text: qsTr("Zabezpečení peněženky")
        font.bold: true
    }
    LabelText {
        objectName: "mobileBioHint"
        visible: !mobile.enrolled && (!pane.walletExists || mobile.biometricState !== 0)
        text: !pane.walletExists ? qsTr("Nejdřív vytvoř nebo obnov peněženku.")
            : mobile.biometricState === 11 ? qsTr("V Androidu nejdřív zaregistruj otisk nebo jinou silnou biometrii.")
            : mobile.biometricState === 12 ? qsTr("Telefon neposkytuje silnou biometrii pro odemčení peněženky.")
            : qsTr("Biometrie je dočasně nedostupná. Zkontroluj zabezpečení telefonu.")
    }
    BookButton {
        objectName: "mobileBioSettings"
        Layout.fillWidth: true
        visible: pane.walletExists && !mobile.enrolled && mobile.biometricState !== 0
        text: qsTr("Otevřít zabezpečení telefonu")
        onClicked: mobile.openBioSettings()
    }
    BookButton {
        objectName: "mobileBioLock"
        Layout.fillWidth: true
        visible: pane.walletExists && (mobile.biometricState === 0 || mobile.enrolled)
        text: mobile.enrolled ? qsTr("Vypnout biometrický zámek") : qsTr("Zapnout biometrický zámek")
        onClicked: pane.begin("bio")
    }
    LabelText {
        objectName: "mobileNfcHeading"
        visible: pane.action !== "bio" && mobile.nfc
        text: qsTr("Šifrovaná NFC záloha")
        font.bold: true
    }
    LabelText {
        visible: pane.action !== "bio" && mobile.nfc
        text: qsTr("K obnově na jiném telefonu potřebuješ kartu a její samostatné heslo. Pro zápis použij prázdnou NDEF kartu.")
    }
    BookButton {
        objectName: "mobileWriteCard"
        Layout.fillWidth: true
        visible: pane.action !== "bio" && mobile.nfc && nativeWallet.open
        text: qsTr("Zálohovat 25 slov na NFC kartu")
        onClicked: pane.begin("write")
    }
    BookButton {
        objectName: "mobileReadCard"
        Layout.fillWidth: true
        visible: pane.action !== "bio" && mobile.nfc && (nativeWallet.open || !pane.walletExists)
        text: qsTr("Obnovit peněženku z NFC karty")
        onClicked: pane.begin("read")
    }

    ColumnLayout {
        objectName: "mobileForm"
        Layout.fillWidth: true
        visible: pane.action !== ""

        Password {
            id: pass
            objectName: "mobilePass"
            placeholderText: pane.walletExists ? qsTr("Heslo peněženky") : qsTr("Nové heslo peněženky")
            Accessible.name: placeholderText
        }
        Password {
            id: repeatPass
            objectName: "mobileRepeatPass"
            visible: !pane.walletExists && pane.action === "read"
            placeholderText: qsTr("Zopakuj nové heslo")
        }
        Password {
            id: secret
            objectName: "mobileSecret"
            visible: pane.action !== "bio"
            placeholderText: qsTr("Heslo ke kartě (alespoň 12 znaků)")
        }
        Password {
            id: again
            objectName: "mobileAgain"
            visible: pane.action === "write"
            placeholderText: qsTr("Zopakuj heslo ke kartě")
        }
        BookButton {
            objectName: "mobileContinue"
            Layout.fillWidth: true
            enabled: pass.text !== "" && !walletBooks.busy
                     && (!nativeWallet.busy || (pane.action === "bio" && nativeWallet.open))
            text: qsTr("Pokračovat")
            onClicked: pane.confirm()
        }
        BookButton {
            objectName: "mobileCancel"
            Layout.fillWidth: true
            text: qsTr("Zrušit")
            onClicked: pane.reset()
        }
    }

    LabelText {
        objectName: "mobileMessage"
        visible: pane.message !== ""
        text: pane.message
    }
}
