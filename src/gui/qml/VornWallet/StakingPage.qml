import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "Texts.js" as Texts

// The staking chapter: activation state, the wallet's deposits and the
// staking review. Everything shown is the controller's; only the typed
// amount and the chosen term belong to the page.
ColumnLayout {
    id: staking

    required property bool hasStakingReview
    // The typed amount changed: a refusal of the one before goes (the window
    // knows the controller's refusals).
    signal amountEdited()
    // The tip's height is one below the block count.
    readonly property real blocksLeft: nativeWallet.networkBlocks < 1 ? -1
        : Math.max(0, nativeWallet.stakingHeight - (nativeWallet.networkBlocks - 1))
    readonly property bool atTip: blocksLeft === 0 && nativeWallet.scannedBlocks >= nativeWallet.networkBlocks
    readonly property string reviewId: nativeWallet.review.id === undefined ? "" : String(nativeWallet.review.id)
    readonly property bool committed: nativeWallet.review.committed === true
    readonly property bool canPrepare: nativeWallet.stakingReady && atTip && !nativeWallet.busy && reviewId === ""
    readonly property var terms: [10, 30, 90, 180, 365]

    function reviewText(key) {
        const value = nativeWallet.review[key]
        return value === undefined || value === null ? "" : String(value)
    }

    function stateLine() {
        if (blocksLeft < 0)
            return qsTr("Výška hlavní sítě zatím není dostupná.")
        if (blocksLeft > 0)
            return qsTr("Do aktivace zbývá %n bloků.", "", blocksLeft)
        if (!atTip)
            return qsTr("Počkej na dosynchronizování peněženky.")
        if (nativeWallet.stakingReady)
            return qsTr("Staking je aktivní.")
        return qsTr("Načti vklady a ověř dostupnost stakingu.")
    }

    component Note: Text {
        Layout.fillWidth: true
        color: "#564538"
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
    }

    Note {
        objectName: "stakingActivation"
        text: qsTr("Aktivace stakingu od bloku %1").arg(nativeWallet.stakingHeight)
    }
    // It changes as blocks come, above the buttons and the review: it keeps
    // the room of the longest state it can name.
    Note {
        objectName: "stakingState"
        text: staking.stateLine()
        Layout.minimumHeight: stateRoom.implicitHeight
        Note {
            id: stateRoom
            visible: false
            width: parent.width
            text: Texts.longest([qsTr("Výška hlavní sítě zatím není dostupná."),
                                 qsTr("Do aktivace zbývá %n bloků.", "", 99999999),
                                 qsTr("Počkej na dosynchronizování peněženky."), qsTr("Staking je aktivní."),
                                 qsTr("Načti vklady a ověř dostupnost stakingu.")])
        }
    }
    BookButton {
        objectName: "loadStakes"
        Layout.fillWidth: true
        enabled: staking.atTip && !nativeWallet.busy
        text: qsTr("Načíst moje vklady")
        onClicked: nativeWallet.loadStakes()
    }
    Note {
        objectName: "stakingOtherReview"
        visible: staking.reviewId !== "" && !staking.hasStakingReview
        text: qsTr("Nejprve dokonči rozpracovanou platbu v kapitole Odeslat.")
    }

    ColumnLayout {
        objectName: "stakingDeposit"
        Layout.fillWidth: true
        visible: nativeWallet.stakingReady && staking.reviewId === ""

        Note {
            text: qsTr("Nový vklad")
            font.bold: true
        }
        BookField {
            id: amount
            objectName: "stakeAmount"
            Layout.fillWidth: true
            placeholderText: qsTr("Částka v VORN")
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Accessible.name: placeholderText
            onTextChanged: staking.amountEdited()
        }
        ComboBox {
            id: term
            objectName: "stakeTerm"
            Layout.fillWidth: true
            // The days stay the model, so a language switch keeps the choice.
            model: staking.terms
            currentIndex: 1
            displayText: qsTr("Doba vkladu · %n dní", "", staking.terms[currentIndex])
            Accessible.name: qsTr("Doba vkladu")
            delegate: ItemDelegate {
                required property int index
                required property int modelData
                width: term.width
                text: qsTr("Doba vkladu · %n dní", "", modelData)
                highlighted: term.highlightedIndex === index
            }
        }
        BookButton {
            objectName: "prepareStake"
            Layout.fillWidth: true
            enabled: staking.canPrepare
            text: qsTr("Zkontrolovat vklad")
            onClicked: nativeWallet.prepareStake(amount.text, staking.terms[term.currentIndex])
        }
        Note {
            text: qsTr("Moje vklady")
            font.bold: true
        }
        Note {
            objectName: "noStakes"
            visible: nativeWallet.stakes.length === 0
            text: qsTr("Zatím nemáš žádný vklad.")
        }
        Repeater {
            model: nativeWallet.stakes
            ColumnLayout {
                id: entry
                required property var modelData
                required property int index
                readonly property bool withdrawn: modelData.withdrawal !== undefined && String(modelData.withdrawal) !== ""
                objectName: "stake" + index
                Layout.fillWidth: true

                Note { text: qsTr("%1 VORN · %n dní", "", Number(entry.modelData.days)).arg(Texts.amount(entry.modelData.amount)) }
                Note {
                    text: entry.modelData.id
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: 12
                }
                Note {
                    visible: entry.withdrawn
                    text: qsTr("Vybráno")
                }
                BookButton {
                    objectName: "withdraw" + entry.index
                    Layout.fillWidth: true
                    visible: !entry.withdrawn
                    enabled: staking.canPrepare
                    text: qsTr("Zkontrolovat výběr")
                    onClicked: nativeWallet.prepareWithdrawal(entry.modelData.id, entry.modelData.output)
                }
            }
        }
    }

    ColumnLayout {
        objectName: "stakingReview"
        Layout.fillWidth: true
        visible: staking.hasStakingReview

        Note {
            objectName: "stakingReviewSummary"
            text: nativeWallet.review.kind === "stake"
                  ? qsTr("Vklad · %1 VORN na %n dní", "", nativeWallet.review.days === undefined ? 0 : Number(nativeWallet.review.days))
                        .arg(Texts.amount(staking.reviewText("amount")))
                  : qsTr("Výběr vkladu · jistina %1 VORN").arg(Texts.amount(staking.reviewText("amount")))
        }
        Note {
            objectName: "stakingReviewFee"
            text: qsTr("Síťový poplatek · %1 VORN").arg(Texts.amount(staking.reviewText("fee")))
        }
        Note {
            objectName: "stakingEarlyWarning"
            visible: nativeWallet.review.kind === "unstake"
            text: qsTr("Při výběru před koncem sjednané doby se odměna nevyplatí.")
        }
        BookButton {
            objectName: "stakingConfirm"
            // Dark as the Send reviews' confirmation, so that its wait shows as plainly.
            primary: true
            stillBeforePress: true
            Layout.fillWidth: true
            enabled: !nativeWallet.busy && (staking.atTip || staking.committed)
            text: staking.committed ? qsTr("Zopakovat předání transakce") : qsTr("Potvrdit a odeslat")
            onClicked: nativeWallet.send()
        }
        BookButton {
            objectName: "stakingCancel"
            Layout.fillWidth: true
            enabled: !nativeWallet.busy && !staking.committed
            text: qsTr("Zrušit")
            onClicked: nativeWallet.cancelReview()
        }
    }
}
