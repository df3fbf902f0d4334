import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "Texts.js" as Texts

// The wallet's own node and its community peers. Everything shown comes from
// the host; the peer fields show the stored values again at each change the
// host announces, so an unsaved edit never outlives it.
ColumnLayout {
    id: node
    objectName: "nodePage"
    spacing: 12

    component Line: Text {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        color: "#564538"
        font.pixelSize: 15
    }
    component Toggle: Switch {
        Layout.fillWidth: true
    }

    // The host's texts may predate the interface language (the host starts
    // before the catalogue is loaded, or the user switched since).
    function runtime(text) {
        if (text === "")
            return ""
        const translated = qsTranslate("Runtime", text)
        if (translated !== text)
            return translated
        // A text with markers reaches the page filled in, which the catalogue
        // does not know: it is found again by its Czech form.
        for (const source of filledTexts) {
            const values = Texts.valuesOf(source, text)
            if (values !== null)
                return Texts.fill(qsTranslate("Runtime", source), values)
        }
        return text
    }
    // The host's and its peer's texts with markers, as they set them.
    readonly property var filledTexts: [
        QT_TRANSLATE_NOOP("Runtime", "Uzel se nepodařilo spustit: %1"),
        QT_TRANSLATE_NOOP("Runtime", "Uzel se přerušil. Za %1 s jej automaticky spustím znovu."),
        QT_TRANSLATE_NOOP("Runtime", "Komunitní VORN peer naslouchá na portu %1."),
        QT_TRANSLATE_NOOP("Runtime", "Ověřuji HTP kola: %1 / %2 bloků.")
    ]
    function showStored() {
        addresses.text = vornNodeHost.peersText
        share.checked = vornNodeHost.shareEnabled
        port.text = String(vornNodeHost.listenPort)
    }

    Component.onCompleted: showStored()
    Connections {
        target: vornNodeHost
        function onChanged() { node.showStored() }
    }

    Line {
        text: qsTr("Peněženka může provozovat vlastní ověřený uzel. Stažení probíhá z GitHubu a před spuštěním se kontroluje podpis vydavatele i obsah balíku.")
    }
    Line {
        objectName: "ownNodeUnsupported"
        visible: !vornNodeHost.supported
        color: "#68291f"
        text: qsTr("Pro tento systém zatím není podepsaný balík VORN uzlu. Tato peněženka může dál používat dostupné vzdálené uzly.")
    }
    Line {
        objectName: "localNodeStatus"
        text: node.runtime(vornNodeHost.status)
        color: vornNodeHost.ready ? "#326947" : "#564538"
        font.bold: true
    }
    Line {
        objectName: "ownNodeVersion"
        visible: vornNodeHost.version !== ""
        text: qsTr("Verze uzlu %1").arg(vornNodeHost.version)
    }
    Line {
        objectName: "ownNodeBlocks"
        visible: vornNodeHost.running
        color: "#30221b"
        text: qsTr("Bloky: %1 / %2 · dostupné uzly: %3").arg(vornNodeHost.height)
              .arg(vornNodeHost.targetHeight > 0 ? String(vornNodeHost.targetHeight) : "…")
              .arg(vornNodeHost.peerCount)
    }
    ProgressBar {
        objectName: "ownNodeProgress"
        Layout.fillWidth: true
        visible: vornNodeHost.busy
        from: 0
        to: 100
        value: vornNodeHost.progress
        indeterminate: vornNodeHost.progress === 0 || vornNodeHost.progress === 100
    }
    BookButton {
        objectName: "installOwnNode"
        Layout.fillWidth: true
        visible: vornNodeHost.supported && !vornNodeHost.running
        enabled: !vornNodeHost.busy
        text: vornNodeHost.installed ? qsTr("Ověřit nové vydání a spustit uzel")
                                     : qsTr("Stáhnout a spustit vlastní uzel")
        onClicked: {
            vornNodeHost.installAndStart()
            if (desktopStartup.supported)
                desktopStartup.enabled = true
        }
    }
    BookButton {
        objectName: "startOwnNode"
        Layout.fillWidth: true
        visible: vornNodeHost.supported && vornNodeHost.installed && !vornNodeHost.running
        enabled: !vornNodeHost.busy
        text: qsTr("Spustit už nainstalovaný uzel")
        onClicked: vornNodeHost.start()
    }
    BookButton {
        objectName: "stopOwnNode"
        Layout.fillWidth: true
        visible: vornNodeHost.running || vornNodeHost.busy || vornNodeHost.autoStart
        text: qsTr("Zastavit uzel a vypnout jeho automatický start")
        onClicked: vornNodeHost.stop()
    }
    Toggle {
        objectName: "ownNodeAtWalletStart"
        visible: vornNodeHost.supported
        text: qsTr("Spouštět vlastní uzel s peněženkou")
        checked: vornNodeHost.autoStart
        onToggled: vornNodeHost.autoStart = checked
    }
    Toggle {
        objectName: "ownNodeWalletAtLogin"
        visible: desktopStartup.supported && vornNodeHost.supported
        text: qsTr("Spouštět peněženku se systémem")
        checked: desktopStartup.enabled
        onToggled: desktopStartup.enabled = checked
    }
    Line {
        objectName: "ownNodeError"
        visible: text !== ""
        color: "#68291f"
        text: node.runtime(vornNodeHost.error !== "" ? vornNodeHost.error : desktopStartup.error)
    }
    Line {
        color: "#30221b"
        font.bold: true
        text: qsTr("Ostatní VORN uzly")
    }
    Line {
        text: qsTr("Ulož známé veřejné VORN peer adresy, každou na samostatný řádek. Pro spojení při výpadku Tavrin přidej také uzel provozovaný na jiném serveru. Úplná kola blockchainu vždy ověřuje místní uzel.")
    }
    ScrollView {
        id: peerScroll
        Layout.fillWidth: true
        Layout.preferredHeight: 130
        contentWidth: availableWidth
        clip: true

        TextArea {
            id: addresses
            objectName: "ownNodePeers"
            width: peerScroll.availableWidth
            wrapMode: TextEdit.WrapAnywhere
            selectByMouse: true
            color: "#30221b"
            background: Rectangle {
                color: "#fff9ec"
                border.color: "#cfbc98"
                radius: 6
            }
        }
    }
    Toggle {
        id: share
        objectName: "shareOwnNode"
        enabled: vornNodeHost.supported
        text: qsTr("Nabízet veřejná data uzlu ostatním")
    }
    BookField {
        id: port
        objectName: "ownNodePeerPort"
        Layout.fillWidth: true
        placeholderText: qsTr("Port veřejného peer spojení")
        inputMethodHints: Qt.ImhDigitsOnly
        validator: IntValidator { bottom: 1024; top: 65535 }
    }
    Line {
        objectName: "ownNodeSharingNote"
        visible: share.checked
        text: qsTr("Sdílí se veřejný blockchain a ověřené transakce. Soukromé RPC peněženky zůstává pouze na tomto zařízení. Pro příchozí spojení z internetu může být potřeba povolit zvolený port v routeru.")
    }
    Line {
        objectName: "ownNodeSharingStatus"
        visible: vornNodeHost.sharingStatus !== ""
        color: vornNodeHost.shareEnabled && vornNodeHost.activeListenPort === 0 ? "#68291f" : "#564538"
        text: node.runtime(vornNodeHost.sharingStatus)
    }
    BookButton {
        objectName: "saveOwnNodePeers"
        Layout.fillWidth: true
        text: qsTr("Uložit síť uzlů")
        onClicked: vornNodeHost.configurePeers(addresses.text, Number(port.text) || 0, share.checked)
    }
}
