// Starting the desktop wallet with the user's session: an autostart entry of
// the desktop (XDG) that runs the program's own file with no arguments.
#pragma once

#include <QObject>
#include <QString>

class DesktopStartup : public QObject
{
  Q_OBJECT
  Q_PROPERTY(bool supported READ supported CONSTANT)
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)

public:
  explicit DesktopStartup(QObject *parent = nullptr);

  bool supported() const { return true; }
  // Whether the entry exists, read anew each time: an entry left by a copy
  // elsewhere counts as switched on.
  bool enabled() const;
  void setEnabled(bool enabled);
  QString error() const { return failure; }

  // The Exec value for a program path: quoted, escaped for the quoting rule,
  // then for the string rule, with field-code percent signs doubled.
  static QString execLine(const QString &program);
  // The whole autostart entry that starts this program file.
  static QByteArray entryText(const QString &program);
  static QString entryPath();

signals:
  void changed();

private:
  QString failure;
};
