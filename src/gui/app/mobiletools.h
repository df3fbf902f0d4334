// Payment notices, receipt tracking and the address QR helpers of the desktop
// wallet. Its members for a phone build are constants or do nothing here.
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "gui/common/status_line.h"

class NativeWallet;
class WalletBooks;
class QMediaPlayer;
class QAudioOutput;
class QQuickItem;

class MobileTools : public QObject
{
  Q_OBJECT
  Q_PROPERTY(bool android READ android CONSTANT)
  Q_PROPERTY(bool alerts READ alerts WRITE setAlerts NOTIFY changed)
  Q_PROPERTY(bool sound READ sound WRITE setSound NOTIFY changed)
  Q_PROPERTY(bool customSound READ customSound NOTIFY changed)
  Q_PROPERTY(bool bundledSound READ bundledSound NOTIFY changed)
  Q_PROPERTY(bool notificationsAllowed READ notificationsAllowed NOTIFY changed)
  Q_PROPERTY(int biometricState READ biometricState NOTIFY changed)
  Q_PROPERTY(bool enrolled READ enrolled NOTIFY changed)
  Q_PROPERTY(bool nfc READ nfc NOTIFY changed)
  Q_PROPERTY(bool locked READ isLocked NOTIFY changed)
  Q_PROPERTY(QString status READ statusText WRITE setStatus NOTIFY changed)
  // The status as made, {"source", "values", "suffix"}: the pages show it in the language in force.
  Q_PROPERTY(QVariantMap statusLine READ statusLineMap NOTIFY changed)

public:
  MobileTools(NativeWallet &wallet, WalletBooks &books);
  ~MobileTools() override;

  bool android() const { return false; }
  bool alerts() const;
  bool sound() const;
  bool customSound() const;
  bool bundledSound() const { return !customSound(); }
  bool notificationsAllowed() const { return true; }
  int biometricState() const { return 12; }
  bool enrolled() const { return false; }
  bool nfc() const { return false; }
  bool isLocked() const { return locked; }
  QString statusText() const { return status.shown("MobileTools"); }
  // A text QML writes is kept as its own source.
  void setStatus(const QString &text);
  QVariantMap statusLineMap() const { return status.toMap(); }

  Q_INVOKABLE void chooseSound() {}
  Q_INVOKABLE void useBuiltInSound(bool vorn);
  Q_INVOKABLE void testNotification();
  Q_INVOKABLE void notificationSettings() {}
  Q_INVOKABLE void openBioSettings() {}
  Q_INVOKABLE void cancelBioSetup();
  Q_INVOKABLE QString qrImage(const QString &address) const;
  Q_INVOKABLE void showQr(const QString &) {}
  Q_INVOKABLE void scan() {}
  Q_INVOKABLE void scanFile(const QUrl &file);
  Q_INVOKABLE void setDesktopSound(const QUrl &file);
  // For the save dialogs: where a file of this name is proposed, and whether
  // a picked file is there already (to ask before it is written over).
  Q_INVOKABLE QUrl proposedFile(const QString &name) const;
  Q_INVOKABLE bool fileExists(const QUrl &file) const;
  // The wallet's save dialog: the file a typed name stands for in the folder
  // shown, {"file", "path", "refusal"}, the refusal naming why no file can be written
  // there now ("" when one can), a name longer than `nameLimit` bytes refused,
  // and with `outsideWallet` a file in the wallet's own folders; the folder a
  // typed path line names, {"folder", "path", "refusal"}; and the local path
  // of a file or folder.
  Q_INVOKABLE QVariantMap saveChoice(const QUrl &folder, const QString &name, const QString &suffix,
                                     bool suffixRequired, int nameLimit = 255, bool outsideWallet = false) const;
  Q_INVOKABLE QVariantMap folderChoice(const QUrl &current, const QString &typed) const;
  // Why a save to the file failed, as saveChoice names it, when a write it
  // let through fails after all; "" when nothing found explains it.
  Q_INVOKABLE QString saveRefusal(const QUrl &file, const QString &requiredSuffix) const;
  Q_INVOKABLE QString localPath(const QUrl &file) const;
  // Where a save dialog opens: {"folder", "name"} of a proposed file, or the
  // folder itself under no name.
  Q_INVOKABLE QVariantMap placeOf(const QUrl &place, bool isFolder) const;
  // The monotonic clock's milliseconds, for the buttons that wait until they stand still.
  Q_INVOKABLE qint64 milliseconds() const;
  // The frames the window has synchronised and shown (FrameClock::frames).
  Q_INVOKABLE QVariantMap frames(QObject *window) const;
  // Which parts of the item a press would not reach (vorn_press_cover::coveredParts).
  Q_INVOKABLE int coveredParts(QQuickItem *item) const;
  Q_INVOKABLE void enableBio(const QString &) {}
  Q_INVOKABLE void disableBio(const QString &) {}
  Q_INVOKABLE void unlock() {}
  Q_INVOKABLE void passwordUnlock(const QString &password);
  Q_INVOKABLE void writeCard(const QString &, const QString &) {}
  Q_INVOKABLE void readCard(const QString &, const QString &) {}

  // A notice by its Czech source (QT_TR_NOOP), with its sound.
  void desktopNotice(const char *notice);
  // Announces the incoming payments that arrived since the last load.
  void history();
  void setAlerts(bool value);
  void setSound(bool value);

signals:
  void changed();
  void scanned(QString address);
  void downloadFinished(bool ok, QString version);
  // The notice's Czech source: the window translates it while it shows it,
  // so that it is in the language in force and follows a switch.
  void paymentNotice(QString source);

private:
  NativeWallet &controller;
  WalletBooks &books;
  StatusLine status;
  QString restorePhrase;
  QSettings settings;
  bool locked = false;
  QString bioSetupText;
  QString bioSetupSecret;
  QMediaPlayer *notifier;
  QAudioOutput *notifierOutput;
};
