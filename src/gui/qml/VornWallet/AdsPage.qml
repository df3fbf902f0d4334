import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "Texts.js" as Texts

// The terms on which the wallet takes advertisements. The switches act at
// once; the offer only through its save button, and the fields show the
// stored offer again whenever the advertisements announce a change.
ColumnLayout {
    id: ads
    objectName: "adsPage"
    spacing: 11

    component Line: Text {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        color: "#30221b"
    }

    // The stored reward as the language in force writes its decimal sign: it
    // is stored with a point, which a Czech or German reader may take for a
    // thousands separator.
    function storedReward() {
        return Qt.uiLanguage === "en" ? walletAds.minimum : walletAds.minimum.replace(".", ",")
    }
    property string filledReward: ""
    function showStored() {
        reward.text = storedReward()
        filledReward = reward.text
        limit.value = walletAds.dailyLimit
        country.text = walletAds.country
        region.text = walletAds.region
    }
    // A reward left as it was filled in follows a switch of language.
    readonly property string language: Qt.uiLanguage
    onLanguageChanged: {
        if (reward.text === filledReward) {
            reward.text = storedReward()
            filledReward = reward.text
        }
    }

    Component.onCompleted: showStored()
    Connections {
        target: walletAds
        function onChanged() { ads.showStored() }
    }

    Switch {
        objectName: "receiveVornAds"
        Layout.fillWidth: true
        text: qsTr("Přijímat reklamy")
        checked: walletAds.enabled
        onToggled: walletAds.enabled = checked
    }
    Switch {
        objectName: "showVornAdsWhileLocked"
        Layout.fillWidth: true
        enabled: walletAds.enabled
        text: qsTr("Zobrazovat i při zamčené peněžence")
        checked: walletAds.whileLocked
        onToggled: walletAds.whileLocked = checked
    }
    ColumnLayout {
        objectName: "adsOffer"
        Layout.fillWidth: true
        enabled: walletAds.enabled

        Line {
            text: qsTr("Minimální nabízená odměna za reklamu v VORN")
        }
        BookField {
            id: reward
            objectName: "adsReward"
            Layout.fillWidth: true
            maximumLength: 30
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Accessible.name: qsTr("Minimální odměna v VORN")
        }
        Line {
            text: qsTr("Maximum reklam za 24 hodin")
        }
        SpinBox {
            id: limit
            objectName: "adsLimit"
            from: 1
            to: 24
        }
        Line {
            text: qsTr("Dobrovolné cílení podle země a regionu")
        }
        BookField {
            id: country
            objectName: "adsCountry"
            Layout.fillWidth: true
            maximumLength: 2
            placeholderText: qsTr("Kód země, např. CZ")
        }
        BookField {
            id: region
            objectName: "adsRegion"
            Layout.fillWidth: true
            maximumLength: 48
            placeholderText: qsTr("Region")
        }
        BookButton {
            objectName: "adsSave"
            Layout.fillWidth: true
            primary: true
            text: qsTr("Uložit nabídku")
            onClicked: walletAds.save(reward.text, limit.value, country.text, region.text)
        }
        BookButton {
            objectName: "adsSearch"
            Layout.fillWidth: true
            enabled: !walletAds.loading && (nativeWallet.open || walletAds.whileLocked)
            text: walletAds.loading ? qsTr("Hledám kampaně…") : qsTr("Vyhledat schválenou kampaň")
            onClicked: walletAds.refresh()
        }
    }
    Line {
        objectName: "adsStatus"
        visible: walletAds.status !== ""
        text: Texts.line(walletAds.statusLine)
    }
    Line {
        objectName: "adsNotice"
        visible: walletAds.enabled
        text: qsTr("Katalog ukazuje nabídky kampaní. Výplaty odměn VORN zatím nejsou aktivní.")
    }
}
