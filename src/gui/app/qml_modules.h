// The QML modules the desktop wallet loads at run time, checked before the
// window is: Qt's file dialog builds itself from QML of its own at its first
// open, and this Qt ends the program there when a module it needs is missing.
#pragma once

#include <QStringList>

class QQmlEngine;

namespace vorn_qml_modules
{
// A line for each needed module the engine cannot import, naming the module
// and the Debian package that holds it; empty when every one loads.
QStringList missing(QQmlEngine &engine);
}  // namespace vorn_qml_modules
