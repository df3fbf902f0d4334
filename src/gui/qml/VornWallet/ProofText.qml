import QtQuick

Paragraph {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
