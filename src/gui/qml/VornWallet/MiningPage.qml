import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The built-in miner's panel. The miner outlives the page and keeps running
// while the wallet is locked; only starting it needs the wallet's address.
ColumnLayout {
    id: miningPage
    objectName: "miningPage"
    spacing: 9

    readonly property bool walletOpen: nativeWallet.open
    readonly property bool profileBlock: mining.algorithm === 2 && mining.mobileProfiles

    component LabelText: Text {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        color: "#44362c"
        font.pixelSize: 15
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    function rateText(rate, language) {
        return Number(rate).toLocaleString(Qt.locale(language), "f", 1)
    }
    // The miner speaks Czech; its sentences are translated as they are shown.
    function runtime(text) {
        return qsTranslate("Runtime", text)
    }
    function eventLine(event) {
        let line = event.time + "  " + runtime(event.message)
        if ((event.detail || "") !== "")
            line += " · " + runtime(event.detail)
        return line
    }

    LabelText {
        text: qsTr("Algoritmus těžby")
        font.bold: true
    }
    ComboBox {
        objectName: "miningAlgorithm"
        Layout.fillWidth: true
        model: ["SHA-256d", "Scrypt", "RandomX"]
        currentIndex: mining.algorithm
        Accessible.name: qsTr("Algoritmus těžby")
        onActivated: function (index) { mining.algorithm = index }
    }
    LabelText {
        objectName: "miningPool"
        text: qsTr("Pool hlavní sítě VORN · %1").arg(mining.endpoint)
    }
    LabelText {
        objectName: "miningUnlockHint"
        visible: !miningPage.walletOpen && !mining.active
        text: qsTr("Pro zahájení těžby odemkni peněženku v Přehledu.")
    }
    LabelText {
        objectName: "miningLockedHint"
        visible: mining.active && !miningPage.walletOpen
        text: qsTr("Těžba běží se zamčenou peněženkou.")
    }
    LabelText {
        visible: miningPage.walletOpen || mining.active
        text: qsTr("Výplatní adresa")
    }
    LabelText {
        objectName: "miningAddress"
        visible: miningPage.walletOpen || mining.active
        text: mining.active ? mining.payoutAddress : nativeWallet.address
        wrapMode: Text.WrapAnywhere
        font.pixelSize: 13
    }
    RowLayout {
        Layout.fillWidth: true
        LabelText {
            text: qsTr("Režim těžby")
        }
        ComboBox {
            objectName: "miningMode"
            Layout.fillWidth: true
            model: [qsTr("Společná těžba"), "SOLO"]
            currentIndex: mining.solo ? 1 : 0
            enabled: !mining.active
            Accessible.name: qsTr("Režim těžby")
            onActivated: function (index) { mining.solo = index === 1 }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: miningPage.profileBlock
        LabelText {
            text: qsTr("Mobilní profil RandomX")
            font.bold: true
        }
        ComboBox {
            objectName: "mobileRandomXProfile"
            Layout.fillWidth: true
            model: [qsTr("Auto"), "Light + JIT", qsTr("Vyvážený · light + JIT"), "Fast · full + JIT", "Turbo · full + JIT"]
            currentIndex: mining.mobileProfile
            enabled: !mining.active
            Accessible.name: qsTr("Mobilní profil RandomX")
            onActivated: function (index) { mining.mobileProfile = index }
        }
        LabelText {
            text: qsTr("Auto: light, nejvýše 2 vlákna a 35 %. Light: nejvýše 35 %. Vyvážený: nejvýše 60 %. Fast: celý dataset, nejvýše 60 %. Turbo: celý dataset s tebou zvoleným limitem. Nižší vlastní limit platí vždy.")
        }
        LabelText {
            text: qsTr("Celý dataset potřebuje přibližně 2080 MiB plus 256 MiB cache, paměť vláken a rezervu systému. Při nedostatku paměti se použije light režim. JIT se zapne jen tam, kde ho zařízení podporuje.")
        }
    }
    RowLayout {
        Layout.fillWidth: true
        LabelText {
            text: qsTr("Vlákna CPU")
        }
        SpinBox {
            objectName: "miningThreads"
            from: 1
            to: Math.max(1, mining.maxThreads)
            value: mining.threads
            enabled: !mining.active
            Accessible.name: qsTr("Vlákna CPU")
            onValueModified: mining.threads = value
        }
    }
    RowLayout {
        Layout.fillWidth: true
        LabelText {
            text: qsTr("Vytížení na vlákno (%)")
        }
        SpinBox {
            objectName: "miningLoad"
            from: 10
            to: 100
            stepSize: 10
            value: mining.limit
            enabled: !mining.active
            Accessible.name: qsTr("Vytížení na vlákno (%)")
            onValueModified: mining.limit = value
        }
    }
    BookButton {
        objectName: "miningAction"
        Layout.fillWidth: true
        primary: true
        enabled: mining.active || miningPage.walletOpen
        text: mining.active ? qsTr("Zastavit těžbu") : qsTr("Spustit těžbu")
        onClicked: {
            if (mining.active)
                mining.stop()
            else
                mining.start(nativeWallet.address)
        }
    }
    LabelText {
        objectName: "miningStatus"
        visible: mining.status !== ""
        text: miningPage.runtime(mining.status)
    }
    ProgressBar {
        objectName: "miningPreparation"
        Layout.fillWidth: true
        visible: mining.preparing
        from: 0
        to: 100
        value: mining.preparationPercent
        indeterminate: mining.preparationPercent === 0
    }
    LabelText {
        visible: mining.preparing
        text: qsTr("Příprava RandomX · %1 % · lze zastavit").arg(mining.preparationPercent)
    }
    LabelText {
        objectName: "miningActualMode"
        visible: miningPage.profileBlock && mining.memoryMode !== ""
        text: qsTr("Skutečný režim: %1 · %2 · %n vláken · limit %3 %", "", mining.effectiveThreads).arg(mining.memoryMode)
              .arg(mining.jitActive ? "JIT" : qsTr("interpret")).arg(mining.effectiveDuty)
    }
    LabelText {
        objectName: "miningThermal"
        visible: mining.mobileProfiles
        text: mining.thermalStatus < 0 ? qsTr("Teplotní stav zařízení není dostupný.")
                                       : qsTr("Teplotní stav Android: %1 / 6").arg(mining.thermalStatus)
    }
    LabelText {
        objectName: "miningSafety"
        visible: mining.mobileProfiles && mining.safetyDetail !== ""
        text: mining.safetyDetail.split("\n").map(miningPage.runtime).join("\n")
    }
    LabelText {
        objectName: "miningRate"
        text: qsTr("Výkon · %1 H/s").arg(miningPage.rateText(mining.rate, preferences.language))
        font.bold: true
    }
    LabelText {
        objectName: "miningAccepted"
        text: qsTr("Přijaté podíly · %1").arg(mining.accepted)
    }
    LabelText {
        objectName: "miningRejected"
        text: qsTr("Odmítnuté podíly · %1").arg(mining.rejected)
    }
    LabelText {
        text: qsTr("Hlášky těžaře")
        font.bold: true
    }
    LabelText {
        objectName: "miningNoEvents"
        visible: mining.events.length === 0
        text: qsTr("Po spuštění se zde zobrazí odpovědi poolu.")
    }
    Repeater {
        objectName: "miningEvents"
        model: mining.events
        delegate: LabelText {
            textFormat: Text.PlainText
            text: miningPage.eventLine(modelData)
        }
    }
}
