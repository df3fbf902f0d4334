import QtQuick
import QtQuick.Layouts

// Passwords and phrases: hidden, no mouse selection, nothing learnt by the input method.
BookField {
    Layout.fillWidth: true
    echoMode: TextInput.Password
    maximumLength: 256
    selectByMouse: false
    inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
    Accessible.name: placeholderText
}
