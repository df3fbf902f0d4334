#include "gui/app/desktopstartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

DesktopStartup::DesktopStartup(QObject *parent) : QObject(parent) {}

QString DesktopStartup::entryPath()
{
  // GenericConfigLocation honours $XDG_CONFIG_HOME.
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir(config).absoluteFilePath(QStringLiteral("autostart/OrvaneCoinWallet.desktop"));
}

QString DesktopStartup::execLine(const QString &program)
{
  QString quoted;
  for (const QChar c : program)
  {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  QString line = QStringLiteral("\"");
  for (const QChar c : quoted)
  {
    if (c == QLatin1Char('\\'))
      line += QStringLiteral("\\\\");
    else if (c == QLatin1Char('%'))
      line += QStringLiteral("%%");
    else if (c == QLatin1Char('\n'))
      line += QStringLiteral("\\n");
    else if (c == QLatin1Char('\t'))
      line += QStringLiteral("\\t");
    else if (c == QLatin1Char('\r'))
      line += QStringLiteral("\\r");
    else
      line += c;
  }
  line += QLatin1Char('"');
  return line;
}

QByteArray DesktopStartup::entryText(const QString &program)
{
  return "[Desktop Entry]\nType=Application\nName=VORN Wallet\nExec=" + execLine(program).toUtf8() +
         "\nTerminal=false\n";
}

bool DesktopStartup::enabled() const
{
  return QFileInfo::exists(entryPath());
}

void DesktopStartup::setEnabled(bool wanted)
{
  if (enabled() == wanted)
    return;
  const QString path = entryPath();
  bool written = true;
  if (wanted)
  {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray entry = entryText(QCoreApplication::applicationFilePath());
    written = file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size() && file.commit();
  }
  else
  {
    written = QFile::remove(path);
  }
  failure = written && enabled() == wanted
              ? QString()
              : tr("Nastavení spuštění se systémem se nepodařilo uložit.");
  emit changed();
}
