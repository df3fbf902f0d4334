/*
 * Compiles a tiny in-memory document for each module of a fixed list and turns each failure into a
 * line with the engine's first error and the package to install. The probes are compiled but not
 * created as objects, so the check shows nothing on screen.
 */
#include "gui/app/qml_modules.h"

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

namespace vorn_qml_modules
{
namespace
{
struct Module
{
  const char *uri;
  const char *package;
};

// What the wallet's QML imports, then what Qt's file dialog implementation
// imports (tests/gui/pages/qml_packages.py holds this list against both and
// against dpkg's owner of each module).
constexpr Module needed[] = {
    {"QtQuick", "qml6-module-qtquick"},
    {"QtQuick.Controls.Basic", "qml6-module-qtquick-controls"},
    {"QtQuick.Layouts", "qml6-module-qtquick-layouts"},
    {"QtQuick.Templates", "qml6-module-qtquick-templates"},
    {"QtQuick.Dialogs", "qml6-module-qtquick-dialogs"},
    {"QtQuick.Dialogs.quickimpl", "qml6-module-qtquick-dialogs"},
    {"QtQuick.Controls", "qml6-module-qtquick-controls"},
    {"QtQuick.Controls.impl", "qml6-module-qtquick-controls"},
    {"Qt.labs.folderlistmodel", "qml6-module-qt-labs-folderlistmodel"},
};
}  // namespace

QStringList missing(QQmlEngine &engine)
{
  QStringList lines;
  for (const Module &module : needed)
  {
    QQmlComponent probe(&engine);
    // For QtQuick.Layouts the text imports QtQml, then QtQuick.Layouts, and holds an empty
    // QtObject. QtObject comes from QtQml, so the root needs nothing from the module under test.
    // The URL only names the text.
    probe.setData(QByteArrayLiteral("import QtQml\nimport ") + module.uri + QByteArrayLiteral("\nQtObject {}\n"),
                  QUrl(QStringLiteral("qrc:/vorn-startup/modules.qml")));
    if (!probe.isError())
      continue;
    // constFirst() needs a non-empty list; without an error entry the parentheses stay empty.
    const QString cause = probe.errors().isEmpty() ? QString() : probe.errors().constFirst().description();
    lines << QStringLiteral("The QML module %1 cannot be loaded (%2): install the Debian package %3.")
                 .arg(QLatin1String(module.uri), cause, QLatin1String(module.package));
  }
  return lines;
}
}  // namespace vorn_qml_modules
