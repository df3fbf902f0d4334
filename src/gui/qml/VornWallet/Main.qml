import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import "Texts.js" as Texts

// The program's one window: the wallet as a book, closed at start.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 1180
    height: 780
    minimumWidth: 300
    minimumHeight: 420
    visible: true
    color: "#191311"
    title: qsTr("VORN Wallet · Kniha apoštola")
    // The controls and Qt's dialogs (their file sizes) take the interface's locale,
    // switched with it; the services may end before the window.
    locale: Qt.locale(preferences ? preferences.language : "cs")

    property bool bookOpened: false
    property bool opening: false
    // Set as the event loop ends: the program ends its services before this
    // window, and the pages, which read them throughout, go first.
    property bool ending: false
    // The user chose to close the window without the change that is not on disk.
    property bool dropConfirmed: false
    property bool toolbarExpanded: false
    readonly property bool foldableToolbar: compact || Qt.platform.os === "android"
    readonly property bool toolbarOpen: !bookOpened || !foldableToolbar || toolbarExpanded
    property bool compact: width < 680
    property int page: 0
    property color wine: "#68291f"
    property string displaySerif: "Georgia"
    property var chapters: [qsTr("Přehled"), qsTr("Odeslat"), qsTr("Přijmout"), qsTr("Historie"),
        qsTr("Boží slova"), qsTr("Těžba"), qsTr("Bible"), qsTr("Nastavení"), qsTr("Staking"),
        qsTr("Zpovědnice"), qsTr("Oltář"), qsTr("Reklamy"), qsTr("Vlastní uzel")]
    property var hints: [qsTr("Zůstatek a síť"), qsTr("Platby VORN"), qsTr("Příjem plateb"), qsTr("Pohyb mincí"),
        qsTr("Obnovovací fráze peněženky"), qsTr("Těžba na CPU"), qsTr("Biblia Orvanea"),
        qsTr("Jazyk a aktualizace"), qsTr("Vklady a výběry VORN"), qsTr("Globální chat VORN"),
        qsTr("Satirické příspěvky v VORN"), qsTr("Nastavení příjmu reklam"),
        qsTr("Vlastní synchronizovaný blockchain")]

    readonly property var panelOrder: [0, 1, 2, 3, 11, 4, 5, 12, 6, 8, 9, 10]
    // The controller's line at the closing of an open wallet, known by its source in every language.
    readonly property string closingText: QT_TRANSLATE_NOOP("NativeWallet", "Kniha je zavřená. Peněženka je zamčená.")
    readonly property var nativeChapters: [0, 1, 2, 3, 4, 8]
    // The other chapters' pages, loaded by file so that each turn makes a new one.
    readonly property var pageFiles: ({ 5: "MiningPage.qml", 6: "BiblePage.qml", 7: "SettingsPage.qml",
        9: "ConfessionalPage.qml", 10: "AltarPage.qml", 11: "AdsPage.qml", 12: "NodePage.qml" })

    // The chapter the controller's line was made on, where alone it shows: a
    // refusal is not read under another chapter, where it is not true. A line
    // of an operation belongs where the operation began, or to the review it
    // brought up, and one of an offering's payment to the altar as well; one
    // made where no chapter shows these lines (-1) shows on any.
    property int linePage: -1
    property bool lineAltar: false
    property int operationPage: -1
    property bool operationAltar: false
    property string lineKey: ""
    readonly property bool lineHere: linePage < 0 || linePage === page || (lineAltar && page === 10)
    readonly property var controllerLine: nativeWallet.statusLine
    readonly property bool controllerBusy: nativeWallet.busy
    onControllerBusyChanged: {
        if (controllerBusy) {
            operationPage = page
            operationAltar = page === 10 || !!(nativeWallet.review || ({})).altarOffering
        } else { // After the line that ends the operation, which may come in the same change.
            Qt.callLater(function () { if (!nativeWallet.busy) window.operationPage = -1 })
        }
    }
    onControllerLineChanged: {
        const line = controllerLine || ({})
        const key = JSON.stringify([line.source || "", line.values || [], line.suffix || ""])
        if (key === lineKey)
            return
        lineKey = key
        const review = nativeWallet.review || ({})
        const operation = operationPage >= 0
        let made = operation ? operationPage : page
        if (operation && review.id)
            made = review.kind === "stake" || review.kind === "unstake" ? 8 : 1
        linePage = nativeChapters.indexOf(made) >= 0 || made === 10 ? made : -1
        lineAltar = operation && operationAltar
    }

    function turnTo(index) {
        if (index < 0 || index >= chapters.length)
            return
        if (page === 1 && index !== 1)
            wallet.stopVoice()
        if (index !== page)
            nativeWallet.hideWords()
        page = index
        pageScroll.contentY = 0
    }

    function openBook() {
        if (bookOpened || opening)
            return
        opening = true
        openAnimation.start()
    }

    // The book closes once nothing unsaved would go with it, or the user chose so.
    function closeBook() {
        if (!unsavedQuestion.ask("book"))
            shutBook()
    }

    function shutBook() {
        nativeWallet.lock()
        wallet.stopVoice()
        // A close during the opening turn must not let the turn open the book afterwards.
        openAnimation.stop()
        opening = false
        coverTurn.angle = 0
        bookOpened = false
        openButton.forceActiveFocus()
    }

    function backToTop() {
        pageScroll.cancelFlick()
        pageScroll.contentY = 0
    }

    // An item a page asked to see, kept in view for a moment: wrapped texts
    // take a few frames to settle in nested layouts, and the page grows or
    // shrinks as they do.
    property Item following: null
    function follow(item) {
        following = item
        followTime.restart()
        showInPage(item, 0)
    }
    Timer {
        id: followTime
        interval: 500
        onTriggered: window.following = null
    }
    Connections {
        target: window.following
        function onYChanged() { window.showInPage(window.following, 0) }
        function onHeightChanged() { window.showInPage(window.following, 0) }
    }

    // Scrolls the page as little as it takes to show an item of it whole,
    // with room below it: its lower edge first, then its upper one.
    function showInPage(item, room) {
        pageBody.ensurePolished()
        const top = item.mapToItem(pageBody, 0, 0).y
        const bottom = top + item.height + room
        if (bottom > pageScroll.contentY + pageScroll.height)
            pageScroll.contentY = Math.min(Math.max(0, pageScroll.contentHeight - pageScroll.height),
                                           bottom - pageScroll.height)
        if (top < pageScroll.contentY)
            pageScroll.contentY = Math.max(0, top)
    }

    function bookIsOpen() {
        toolbarExpanded = false
        bookOpened = true
        opening = false
        coverTurn.angle = 0
        // The closing's text is no longer true of the open book. The wallet
        // is locked, nothing is under review: cancelling only takes it away.
        if (nativeWallet.statusLine.source === closingText)
            nativeWallet.cancelReview()
        if (foldableToolbar)
            toolbarToggle.forceActiveFocus()
        else
            panelRepeater.itemAt(0).forceActiveFocus()
    }

    SequentialAnimation {
        id: openAnimation
        NumberAnimation { target: coverTurn; property: "angle"; from: 0; to: -75; duration: 225; easing.type: Easing.InCubic }
        ScriptAction { script: window.bookIsOpen() }
    }

    Component.onCompleted: {
        openButton.forceActiveFocus()
        walletAds.refresh()
    }

    onClosing: function (close) {
        if (Qt.platform.os === "android" && bookOpened) {
            close.accepted = false
            closeBook()
            return
        }
        if (!dropConfirmed && unsavedQuestion.ask("window"))
            close.accepted = false
    }

    Shortcut {
        sequences: [StandardKey.Back]
        enabled: Qt.platform.os === "android" && window.bookOpened && !Qt.inputMethod.visible
        onActivated: window.closeBook()
    }

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state !== Qt.ApplicationActive && wallet.recording)
                wallet.stopVoice()
        }
        function onAboutToQuit() { window.ending = true }
    }

    header: Rectangle {
        id: headerBar
        objectName: "windowHeader"
        color: "#1d1512"
        clip: true
        implicitHeight: (window.toolbarOpen ? details.height : 0) + (toolbarToggle.visible ? 44 : 0)
        Behavior on implicitHeight { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: "#50392a"
        }

        Item {
            id: details
            objectName: "headerDetails"
            width: parent.width
            height: window.compact ? (actionsApart ? 150 : 100) : 66
            y: window.toolbarOpen ? 0 : -height
            visible: y > -height
            enabled: window.toolbarOpen
            Behavior on y { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
            readonly property real margin: window.compact ? 10 : 28
            // The buttons take a row of their own where they do not fit beside
            // the name: a narrow window, long words of the language.
            readonly property bool actionsApart: window.compact &&
                brandRow.implicitWidth + brandRow.spacing + headerActions.implicitWidth > width - 2 * margin

            RowLayout {
                id: brandRow
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: details.actionsApart ? parent.right : headerActions.left
                anchors.leftMargin: details.margin
                anchors.rightMargin: details.actionsApart ? details.margin : spacing
                height: window.compact ? 50 : parent.height
                spacing: 10

                Rectangle {
                    width: 7
                    height: 7
                    rotation: 45
                    color: "#efd3a0"
                    Accessible.ignored: true
                }
                Text {
                    text: "VORN"
                    color: "#efd3a0"
                    font.family: window.displaySerif
                    font.letterSpacing: 2
                    font.bold: true
                    font.pixelSize: window.compact ? 17 : 21
                }
                Text {
                    visible: !window.compact
                    text: qsTr("Peněženka")
                    color: "#bb9f87"
                    font.pixelSize: 14
                }
                Item { Layout.fillWidth: true }
                Text {
                    text: "v" + Qt.application.version
                    color: "#e1be8f"
                    font.pixelSize: 12
                }
                Loader {
                    visible: !window.compact
                    source: "LanguageSwitch.qml"
                    onLoaded: item.inHeader = true
                }
            }
            RowLayout {
                id: headerActions
                y: details.actionsApart ? 50 : 0
                x: details.actionsApart ? details.margin : details.width - details.margin - width
                width: details.actionsApart ? details.width - 2 * details.margin : implicitWidth
                height: window.compact ? 50 : parent.height
                spacing: 10
                BookButton {
                    objectName: "openSettings"
                    Layout.fillWidth: details.actionsApart
                    coverAction: true
                    text: qsTr("Nastavení")
                    Accessible.name: text
                    onClicked: {
                        window.turnTo(7)
                        window.openBook()
                    }
                }
                BookButton {
                    objectName: "headerCloseBook"
                    Layout.fillWidth: details.actionsApart
                    coverAction: true
                    visible: window.compact && window.bookOpened
                    text: qsTr("Zavřít knihu")
                    onClicked: window.closeBook()
                }
            }

            Row {
                visible: window.compact
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                height: 50
                spacing: 10
                Text {
                    objectName: "languageLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Jazyk")
                    color: "#efd3a0"
                    font.pixelSize: 14
                }
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "LanguageSwitch.qml"
                    onLoaded: item.inHeader = true
                }
            }
        }

        BookButton {
            id: toolbarToggle
            objectName: "toolbarToggle"
            coverAction: true
            visible: window.foldableToolbar && window.bookOpened
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 44
            text: window.toolbarExpanded ? qsTr("Skrýt lištu") : qsTr("Zobrazit lištu")
            Accessible.description: qsTr("Kapitoly, nastavení a jazyk")
            onClicked: window.toolbarExpanded = !window.toolbarExpanded
        }
    }

    footer: Rectangle {
        objectName: "windowFooter"
        color: "#191311"
        readonly property string adTitle: walletAds.current && walletAds.current.title ? String(walletAds.current.title) : ""
        implicitHeight: adCard.height + noticeStrip.height

        Rectangle {
            id: adCard
            objectName: "adCard"
            width: parent.width
            visible: parent.adTitle !== ""
            height: visible ? adColumn.implicitHeight + 16 : 0
            color: "#2f231c"

            Column {
                id: adColumn
                x: 10
                y: 8
                width: parent.width - 20
                spacing: 6
                Text {
                    objectName: "adTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#f8efd9"
                    font.bold: true
                    text: qsTr("Reklama") + " · " + adCard.parent.adTitle
                }
                Text {
                    objectName: "adText"
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#f8efd9"
                    text: walletAds.current && walletAds.current.text ? String(walletAds.current.text) : ""
                }
                Row {
                    spacing: 8
                    BookButton { coverAction: true; text: qsTr("Otevřít"); onClicked: walletAds.openAd() }
                    BookButton { coverAction: true; text: qsTr("Skrýt"); onClicked: walletAds.dismissAd() }
                }
            }
        }

        // The line under the page, kept at all times: the motto, or for a few
        // seconds a notice. A notice takes no room of the page's, so nothing
        // on the page moves under the pointer as it comes and goes.
        Item {
            id: noticeStrip
            objectName: "noticeStrip"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: window.compact ? 34 : 40

            Text {
                objectName: "motto"
                visible: !adCard.visible && !paymentNotice.visible
                anchors.centerIn: parent
                text: qsTr("Hashrate s tebou.")
                color: "#ba9c7a"
                font.family: window.displaySerif
                font.italic: true
                font.pixelSize: 15
            }

            Rectangle {
                id: paymentNotice
                objectName: "paymentNotice"
                property string message: ""
                function show(text) {
                    message = text
                    noticeTimer.restart()
                }
                function close() {
                    noticeTimer.stop()
                    message = ""
                }
                // The notice by its source, in the language in force for as long as it stands.
                readonly property string shownText: qsTranslate("Runtime", message)
                // A text that fits the line at its smallest readable size stays in
                // it; a longer one rises from the line over the page's foot, as
                // high as it wraps to, so that it is read whole and the page
                // under it moves nothing.
                readonly property int smallest: 11
                readonly property bool fitsLine: smallestLines.implicitHeight <= noticeStrip.height - 6
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: fitsLine ? noticeStrip.height : risenLines.implicitHeight + 12
                visible: message !== ""
                color: "#f7edd6"
                border.color: "#83694b"

                Text {
                    id: smallestLines
                    visible: false
                    width: noticeText.width
                    text: paymentNotice.shownText
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    font.pixelSize: paymentNotice.smallest
                }
                Text {
                    id: risenLines
                    visible: false
                    width: noticeText.width
                    text: paymentNotice.shownText
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                }
                // A press on the risen notice is its own: it closes it and reaches nothing under it.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    onClicked: paymentNotice.close()
                }

                // A longer text takes a smaller size rather than more room.
                Text {
                    id: noticeText
                    objectName: "paymentNoticeText"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    anchors.topMargin: paymentNotice.fitsLine ? 3 : 6
                    anchors.bottomMargin: paymentNotice.fitsLine ? 3 : 6
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: paymentNotice.shownText
                    color: "#30221b"
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    font.pixelSize: paymentNotice.fitsLine ? 16 : risenLines.font.pixelSize
                    fontSizeMode: paymentNotice.fitsLine ? Text.Fit : Text.FixedSize
                    minimumPixelSize: paymentNotice.smallest
                }

                Timer {
                    id: noticeTimer
                    objectName: "paymentNoticeTimer"
                    // A risen notice is longer to read.
                    interval: paymentNotice.fitsLine ? 6000 : 12000
                    repeat: false
                    onTriggered: paymentNotice.close()
                }
            }
        }
    }

    Rectangle {
        id: contentArea
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#2d2019" }
            GradientStop { position: 1; color: "#171210" }
        }

        Item {
            id: closedBook
            objectName: "closedBook"
            anchors.fill: parent
            visible: !window.bookOpened

            readonly property real coverWidth: Math.max(182, Math.min(420, width - 56, (height - 40) * 0.8))

            Rectangle {
                width: cover.width + 12
                height: cover.height + 10
                radius: 10
                color: "#110d0b"
                x: cover.x + 6 + (cover.width - width) / 2
                y: cover.y + 8 + (cover.height - height) / 2
            }
            Rectangle {
                width: cover.width
                height: cover.height
                radius: 9
                color: "#bda476"
                border.color: "#725034"
                x: cover.x + 10
                y: cover.y + 6
            }
            Item {
                id: cover
                objectName: "cover"
                width: closedBook.coverWidth
                height: width * 1.25
                anchors.centerIn: parent
                transform: Rotation {
                    id: coverTurn
                    origin.x: 0
                    origin.y: cover.height / 2
                    axis { x: 0; y: 1; z: 0 }
                    angle: 0
                }

                Image {
                    anchors.fill: parent
                    source: "assets/bible-cover.jpg"
                    fillMode: Image.PreserveAspectFit
                    Accessible.ignored: true
                }
                Column {
                    width: cover.width - 34
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: cover.height * 0.49
                    spacing: Math.round(cover.width * 0.035)
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Kniha\napoštola")
                        color: "#f5d699"
                        style: Text.Raised
                        styleColor: "#381a13"
                        font.family: window.displaySerif
                        font.pixelSize: 0.127 * cover.width
                        lineHeight: 0.9
                    }
                    BookButton {
                        id: openButton
                        objectName: "openBook"
                        coverAction: true
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Otevřít peněženku")
                        onClicked: window.openBook()
                    }
                }
            }
        }

        Rectangle {
            id: openBookFrame
            objectName: "openBookFrame"
            visible: window.bookOpened
            anchors.fill: parent
            anchors.margins: window.compact ? 10 : 26
            radius: 10
            color: "#572921"
            border.color: "#8e6348"

            GridLayout {
                id: spread
                anchors.fill: parent
                anchors.margins: window.compact ? 4 : 8
                columns: window.compact ? 1 : 2
                rowSpacing: 0
                columnSpacing: 0

                Rectangle {
                    id: chapterPanel
                    objectName: "chapterPanel"
                    visible: !window.compact || window.toolbarOpen
                    Layout.fillWidth: window.compact
                    Layout.fillHeight: !window.compact
                    Layout.preferredWidth: window.compact ? -1 : 235
                    // Tall enough for every row of buttons where the columns are few.
                    implicitHeight: window.compact ? Math.max(window.width < 350 ? 220 : 170, panelGrid.implicitHeight + 10)
                                                   : 320
                    // Never taller than the book: in a short window the rows
                    // beyond it are a scroll of the list away, not under the footer.
                    Layout.maximumHeight: window.compact ? spread.height : Number.POSITIVE_INFINITY
                    clip: true
                    gradient: Gradient {
                        GradientStop { position: 0; color: "#f1e6cc" }
                        GradientStop { position: 1; color: "#dfcda8" }
                    }

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: window.compact ? 5 : 12
                        spacing: 5

                        Text {
                            visible: !window.compact
                            text: qsTr("Obsah")
                            font.family: window.displaySerif
                            font.pixelSize: 30
                            color: window.wine
                        }
                        Flickable {
                            id: chapterScroll
                            objectName: "chapterScroll"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            flickableDirection: Flickable.VerticalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true
                            contentWidth: width
                            contentHeight: panelGrid.implicitHeight
                            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                            GridLayout {
                                id: panelGrid
                                objectName: "chapterGrid"
                                width: chapterScroll.width - 8
                                rowSpacing: window.compact ? 5 : 4
                                columnSpacing: 4
                                // As many as leave the widest word of a chapter
                                // whole on its button, bolder when chosen.
                                columns: window.compact ? Math.max(2, Math.min(4, Math.floor((width + columnSpacing) /
                                                                   (chapterWords.widest + 4 + columnSpacing))))
                                                        : 1

                                FontMetrics {
                                    id: chapterWords
                                    font.family: window.font.family
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    readonly property real widest: {
                                        let most = 0
                                        for (const name of window.chapters)
                                            for (const word of String(name).split(/\s+/))
                                                most = Math.max(most, advanceWidth(word))
                                        return Math.ceil(most)
                                    }
                                }
                                Repeater {
                                    id: panelRepeater
                                    model: window.panelOrder
                                    BookButton {
                                        required property int modelData
                                        objectName: "chapter" + modelData
                                        Layout.fillWidth: true
                                        Layout.minimumWidth: 0
                                        Layout.preferredWidth: window.compact ? 1 : -1
                                        leftPadding: window.compact ? 2 : 12
                                        rightPadding: window.compact ? 2 : 12
                                        font.pixelSize: window.compact ? 13 : 15
                                        text: window.chapters[modelData]
                                        Accessible.description: window.hints[modelData]
                                        selected: window.page === modelData
                                        leftAligned: !window.compact
                                        onClicked: window.turnTo(modelData)
                                    }
                                }
                            }
                        }
                        BookButton {
                            objectName: "panelCloseBook"
                            visible: !window.compact
                            Layout.fillWidth: true
                            text: qsTr("Zavřít knihu")
                            onClicked: window.closeBook()
                        }
                    }
                    Rectangle {
                        visible: !window.compact
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        width: 1
                        color: "#b49b73"
                    }
                }

                Rectangle {
                    id: paper
                    objectName: "paper"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: "#f8efd9"
                    clip: true

                    Rectangle {
                        visible: !window.compact
                        width: 13
                        height: parent.height
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: "#cbb693" }
                            GradientStop { position: 1; color: "#00cbb693" }
                        }
                    }

                    Flickable {
                        id: pageScroll
                        objectName: "pageScroll"
                        anchors.fill: parent
                        anchors.margins: window.compact ? 12 : 33
                        flickableDirection: Flickable.VerticalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        contentWidth: width
                        contentHeight: pageBody.implicitHeight
                        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                        // A page scrolled to its end stays where it stood when the view
                        // grows below it (an ad card in the footer went): the room the
                        // end would lack is kept under it until the page is scrolled up
                        // or turned, rather than the page being pulled down.
                        property real keptEnd: 0
                        bottomMargin: keptEnd
                        function keepEnd(grown) {
                            const beyond = contentY > 0 ? contentY + height - contentHeight : 0
                            keptEnd = Math.max(0, grown ? beyond : Math.min(keptEnd, beyond))
                        }
                        onContentYChanged: if (keptEnd > 0) keepEnd(false)
                        onContentHeightChanged: {
                            if (keptEnd > 0)
                                keepEnd(false)
                            if (window.following)
                                window.showInPage(window.following, 0)
                        }
                        onHeightChanged: {
                            keepEnd(true)
                            if (Qt.platform.os !== "android" || !Qt.inputMethod.visible)
                                return
                            let item = window.activeFocusItem
                            let inside = false
                            for (let p = item; p; p = p.parent) {
                                if (p === pageBody) {
                                    inside = true
                                    break
                                }
                            }
                            if (inside)
                                window.showInPage(item, 12)
                        }

                        ColumnLayout {
                            id: pageBody
                            objectName: "pageBody"
                            width: pageScroll.width - 8
                            spacing: 11

                            Text {
                                objectName: "pageTitle"
                                Layout.fillWidth: true
                                text: window.chapters[window.page]
                                color: window.wine
                                font.family: window.displaySerif
                                font.pixelSize: window.compact ? 30 : 43
                                wrapMode: Text.Wrap
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                height: 1
                                color: "#cfbc98"
                            }
                            Loader {
                                id: pageLoader
                                objectName: "pageLoader"
                                Layout.fillWidth: true
                                active: window.bookOpened && !window.ending
                                sourceComponent: window.nativeChapters.indexOf(window.page) >= 0 ? nativePage : otherPage
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: nativePage
        NativePage {
            page: window.page
            statusHere: window.lineHere
            statusPage: window.linePage
            onLockRequested: if (!unsavedQuestion.ask("lock")) nativeWallet.lockKeepingBookOpen()
            onReturnToAltar: window.turnTo(10)
            onRequestedTop: window.backToTop()
            onRequestedView: function (item) { window.follow(item) }
        }
    }

    Component {
        id: otherPage
        Loader {
            id: chapterLoader
            source: window.pageFiles[window.page] || ""
            // The altar shows the controller's line too, when it was made there.
            onLoaded: if (item.statusHere !== undefined)
                          item.statusHere = Qt.binding(function () { return window.lineHere })
            Connections {
                target: chapterLoader.item
                ignoreUnknownSignals: true
                function onRequestedTop() { window.backToTop() }
                function onAdsRequested() { window.turnTo(11) }
                function onNodeRequested() { window.turnTo(12) }
                function onUnlockRequested() { window.turnTo(0) }
                function onReviewRequested() {
                    Qt.callLater(function () {
                        if (window.page === 10)
                            window.turnTo(1)
                    })
                }
            }
        }
    }

    Connections {
        target: mobile
        function onPaymentNotice(message) {
            if (mobile.android)
                return
            paymentNotice.show(message)
        }
    }

    // A language chosen in the header that could not be kept says so there;
    // the settings page says it under its own choice.
    Connections {
        target: typeof preferences !== "undefined" ? preferences : null
        function onLanguageChanged() {
            if (preferences.languageLine.source && !(window.bookOpened && window.page === 7))
                paymentNotice.show(preferences.languageLine.source)
        }
    }

    Connections {
        target: nativeWallet
        function onClosed() { paymentNotice.close() }
        function onChanged() { unsavedQuestion.retried() }
    }

    // A close while the wallet holds a change that is not on disk asks
    // first: the save again (the close goes on once it holds), a wait, or
    // the close without the change.
    Dialog {
        id: unsavedQuestion
        objectName: "unsavedQuestion"
        // What the answer goes on with: "book", "window" or "lock".
        property string action: ""
        // A save asked for here, whose end decides the close.
        property bool retrying: false
        // The save asked for here failed again: the question, back, says so.
        property bool retryFailed: false
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(520, parent.width - 24) : 320
        margins: 12
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        title: qsTr("Změna není uložená")

        // True when it asks; false when nothing unsaved stands in the way.
        function ask(next) {
            if (!nativeWallet.unsavedChange)
                return false
            action = next
            retrying = false
            retryFailed = false
            open()
            return true
        }
        function proceed() {
            if (action === "window") {
                window.dropConfirmed = true
                window.close()
            } else if (action === "lock") {
                nativeWallet.lockKeepingBookOpen()
            } else {
                window.shutBook()
            }
        }
        function retried() {
            if (!retrying || nativeWallet.busy)
                return
            retrying = false
            retryFailed = nativeWallet.unsavedChange
            if (nativeWallet.unsavedChange)
                open()
            else
                proceed()
        }

        // In a small window the question scrolls: none of its answers is out of reach.
        contentItem: Flickable {
            objectName: "unsavedScroll"
            implicitWidth: answers.implicitWidth
            implicitHeight: answers.implicitHeight
            contentWidth: width
            contentHeight: answers.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            ColumnLayout {
                id: answers
                width: parent.width
                spacing: 10
                Label {
                    objectName: "unsavedReason"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    color: "#30221b"
                    text: {
                        const reason = Texts.line(nativeWallet.saveFailureLine)
                        // A lock keeps the book open: it speaks of locking, the others of closing.
                        const locking = unsavedQuestion.action === "lock"
                        const loss = nativeWallet.contactsSavePending
                            ? (locking ? qsTr("Když peněženku zamkneš teď, změna adresáře, která ještě není na disku, se zahodí.")
                                       : qsTr("Když peněženku zavřeš teď, změna adresáře, která ještě není na disku, se zahodí."))
                            : (locking ? qsTr("Když peněženku zamkneš teď, zahodí se, co se od posledního uložení změnilo; bloky, příjmy a platby se při příštím odemčení znovu načtou z blockchainu.")
                                       : qsTr("Když peněženku zavřeš teď, zahodí se, co se od posledního uložení změnilo; bloky, příjmy a platby se při příštím odemčení znovu načtou z blockchainu."))
                        return reason === "" ? loss : reason + "\n\n" + loss
                    }
                }
                BookButton {
                    objectName: "retrySave"
                    primary: true
                    Layout.fillWidth: true
                    enabled: !nativeWallet.busy
                    text: qsTr("Zopakovat uložení")
                    onClicked: {
                        unsavedQuestion.retrying = true
                        unsavedQuestion.close()
                        nativeWallet.retrySave()
                        Qt.callLater(unsavedQuestion.retried)
                    }
                }
                BookButton {
                    objectName: "waitForSave"
                    Layout.fillWidth: true
                    text: qsTr("Počkat")
                    onClicked: unsavedQuestion.close()
                }
                // It may come right under a pointer that rested on the page:
                // it waits as the spending buttons do.
                BookButton {
                    objectName: "dropChange"
                    stillBeforePress: true
                    Layout.fillWidth: true
                    text: unsavedQuestion.action === "lock" ? qsTr("Zamknout a změnu zahodit") : qsTr("Zavřít a změnu zahodit")
                    onClicked: {
                        unsavedQuestion.close()
                        unsavedQuestion.proceed()
                    }
                }
                // Below the buttons, its room kept, so that none moves as it comes.
                Label {
                    id: retryFailedLine
                    objectName: "unsavedRetryFailed"
                    Layout.fillWidth: true
                    Layout.minimumHeight: retryFailedRoom.implicitHeight
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    color: "#882719"
                    readonly property string failed: qsTr("Uložení se zopakovalo a znovu se nepodařilo.")
                    text: unsavedQuestion.retryFailed ? failed : ""
                    Label {
                        id: retryFailedRoom
                        visible: false
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        font: parent.font
                        text: parent.failed
                    }
                }
            }
        }
    }

    Popup {
        id: privacy
        objectName: "privacy"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: parent ? parent.width : 320
        height: parent ? parent.height : 600
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        z: 10000
        visible: !!mobile && mobile.locked
        background: Rectangle { color: "#fff8e9" }
        onClosed: resumePass.clear()

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 28, 330)
            spacing: 10
            Label {
                Layout.fillWidth: true
                text: qsTr("Peněženka je zamčená")
                font.bold: true
                wrapMode: Text.Wrap
            }
            BookButton {
                Layout.fillWidth: true
                text: qsTr("Odemknout biometrií")
                onClicked: mobile.unlock()
            }
            BookField {
                id: resumePass
                objectName: "resumePassword"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                placeholderText: qsTr("Heslo peněženky")
            }
            BookButton {
                objectName: "resumeUnlock"
                Layout.fillWidth: true
                text: qsTr("Odemknout heslem")
                onClicked: {
                    mobile.passwordUnlock(resumePass.text)
                    resumePass.clear()
                }
            }
            Label {
                Layout.fillWidth: true
                text: mobile ? Texts.line(mobile.statusLine) : ""
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }
}
