import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "Texts.js" as Texts

// Offerings to the maker. The page only asks for the payment; confirming it
// is the send chapter's, like any other payment.
ColumnLayout {
    id: altar
    objectName: "altarPage"
    spacing: 10

    readonly property var offerings: [
        { key: "blessing", title: qsTr("Požehnání"),
          description: qsTr("Ať ti pool odpoví dřív než modlitba vyprchá."),
          reward: qsTr("Požehnání odesláno. Ať jsou tvé podíly platné.") },
        { key: "sermon", title: qsTr("Kázání"),
          description: qsTr("Krátké slovo z digitální kazatelny."),
          reward: qsTr("Kázání dne: Kdo slíbil jistý výnos, ať jako první ukáže účet.") },
        { key: "cleansing", title: qsTr("Očista"),
          description: qsTr("Smýt prach z neplatných podílů."),
          reward: qsTr("Očista dokončena. Historie těžaře si své hříchy pamatuje.") },
        { key: "redemption", title: qsTr("Vykoupení"),
          description: qsTr("Slavnostní návrat z říše odmítnutých podílů."),
          reward: qsTr("Vykoupení přijato. Síťový poplatek zůstává smrtelný.") },
        { key: "candle", title: qsTr("Digitální svíčka"),
          description: qsTr("Zapálit malý plamen v knize."),
          reward: qsTr("Digitální svíčka hoří. Ať se data cestou neztratí.") }
    ]
    readonly property var review: nativeWallet.review || ({})
    readonly property bool reviewing: (review.id || "") !== ""

    // Whether the controller's line was made here, where alone it is true.
    property bool statusHere: true

    signal unlockRequested()
    signal reviewRequested()

    component Note: Text {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        color: "#4c3b2d"
        font.pixelSize: 14
    }

    function offeringFor(key) {
        for (const offering of offerings) {
            if (offering.key === key)
                return offering
        }
        return undefined
    }

    // An uncommitted altar payment belongs to the send chapter: hand it over
    // whenever the controller speaks, also after the chapter was reopened.
    Connections {
        target: nativeWallet
        function onChanged() {
            const pending = nativeWallet.review || ({})
            if ((pending.altarOffering || "") !== "" && !pending.committed)
                altar.reviewRequested()
        }
    }

    Note {
        text: qsTr("Dobrovolné satirické příspěvky autorovi VORN. Síťový poplatek uvidíš před potvrzením.")
    }
    Note {
        objectName: "altarUnavailable"
        visible: !nativeWallet.altarAvailable
        text: qsTr("Toto sestavení nemá adresu oltáře. Příspěvky jsou vypnuté, aby mince neodešly na adresu, ke které nikdo nemá klíče.")
        font.bold: true
    }
    BookButton {
        objectName: "altarUnlock"
        Layout.fillWidth: true
        visible: !nativeWallet.open
        text: qsTr("Odemknout peněženku")
        onClicked: altar.unlockRequested()
    }
    Note {
        objectName: "altarReceipt"
        visible: nativeWallet.altarReceipt !== ""
        text: {
            const offering = altar.offeringFor(nativeWallet.altarReceipt)
            return offering ? offering.reward : ""
        }
        font.bold: true
    }
    Note {
        objectName: "altarStatus"
        visible: nativeWallet.busy
                 || ((altar.review.altarOffering || "") === "" && text !== "" && nativeWallet.open)
        text: altar.statusHere ? Texts.line(nativeWallet.statusLine) : ""
    }
    BookButton {
        objectName: "altarReview"
        Layout.fillWidth: true
        visible: altar.reviewing
        text: qsTr("Zobrazit připravenou platbu")
        onClicked: altar.reviewRequested()
    }
    Repeater {
        model: altar.offerings
        delegate: Rectangle {
            objectName: "altar-" + modelData.key
            Layout.fillWidth: true
            implicitHeight: content.implicitHeight + 20
            color: "#fff8e9"
            border.color: "#cbb894"
            radius: 6

            ColumnLayout {
                id: content
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 10
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Rectangle {
                        Layout.preferredWidth: 47
                        Layout.preferredHeight: 47
                        color: "#ffffff"
                        radius: 4
                        border.color: "#d3c9b7"
                        AltarSymbol {
                            anchors.centerIn: parent
                            kind: modelData.key
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Note {
                            text: modelData.title
                            font.pixelSize: 16
                            font.bold: true
                        }
                        Note {
                            text: modelData.description
                        }
                    }
                }
                BookButton {
                    objectName: "altarOffer-" + modelData.key
                    Layout.fillWidth: true
                    text: qsTr("Přispět %1 VORN").arg(nativeWallet.altarPrice(modelData.key))
                    Accessible.name: modelData.title + " · " + text
                    enabled: nativeWallet.altarAvailable && nativeWallet.open && !nativeWallet.busy && !altar.reviewing
                    onClicked: nativeWallet.prepareAltar(modelData.key)
                }
            }
        }
    }
}
