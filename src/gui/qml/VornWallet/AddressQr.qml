import QtQuick
import QtQuick.Layouts

// An address as a QR code; a tap asks the page to show it large.
Image {
    id: qr
    required property string address
    signal activated(string address)

    visible: address !== ""
    Layout.alignment: Qt.AlignHCenter
    Layout.preferredWidth: Math.min(parent ? parent.width : 232, 232)
    Layout.preferredHeight: Layout.preferredWidth
    fillMode: Image.PreserveAspectFit
    smooth: false
    cache: false
    source: visible ? mobile.qrImage(address) : ""
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTranslate("NativePage", "QR kód adresy")
    Accessible.description: address

    TapHandler { onTapped: qr.activated(qr.address) }
}
