// The release check of the desktop wallet: reads the maker's release page,
// offers a newer version's download link and hands it to the browser.
#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QVersionNumber>

#include "gui/common/status_line.h"

namespace vorn_release
{
struct Release
{
  QVersionNumber version;
  QString path;
};

// The archive name of this build's release channel, "%1" standing for the
// version; empty where the platform has no channel.
QString archivePattern();
// The highest version linked on the page with an acceptable link form.
Release latest(const QRegularExpression &pattern, const QString &page);
// The link pattern of the channel on the maker's origin; empty without a channel.
QString linkPattern(const QString &origin);
}

class WalletUpdates : public QObject
{
  Q_OBJECT
  Q_PROPERTY(bool automatic READ isAutomatic WRITE setAutomatic NOTIFY changed)
  Q_PROPERTY(bool checking READ isChecking NOTIFY changed)
  Q_PROPERTY(bool downloading READ isDownloading NOTIFY changed)
  Q_PROPERTY(bool updateReady READ updateReady NOTIFY changed)
  Q_PROPERTY(bool inAppInstallSupported READ inAppInstallSupported CONSTANT)
  Q_PROPERTY(QString availableVersion READ available WRITE setAvailableVersion NOTIFY changed)
  Q_PROPERTY(QString status READ statusText WRITE setStatus NOTIFY changed)
  // The status as made, {"source", "values", "suffix"}: the pages show it in the language in force.
  Q_PROPERTY(QVariantMap statusLine READ statusLineMap NOTIFY changed)

public:
  explicit WalletUpdates(QObject *parent = nullptr);

  bool isAutomatic() const { return automatic; }
  bool isChecking() const { return checking; }
  bool isDownloading() const { return downloading; }
  bool updateReady() const { return !readyVersion.isEmpty() && readyVersion == availableVersion; }
  bool inAppInstallSupported() const { return false; }
  QString available() const { return availableVersion; }
  QString statusText() const { return status.shown("WalletUpdates"); }
  QVariantMap statusLineMap() const { return status.toMap(); }
  void setAvailableVersion(const QString &version);
  // A text QML writes is kept as its own source.
  void setStatus(const QString &text);
  void setAutomatic(bool on);
  // Completion of an in-app download where the platform installs updates itself.
  void androidDownloadFinished(bool ok, const QString &version);

  Q_INVOKABLE void checkNow();
  Q_INVOKABLE void openDownload();
  Q_INVOKABLE void downloadUpdate() {}
  Q_INVOKABLE void installUpdate() {}

signals:
  void changed();

private:
  void complete(QNetworkReply *reply, const QRegularExpression &pattern);

  QSettings settings;
  QTimer checkTimer;
  QTimer downloadTimer;
  QNetworkAccessManager network;
  bool automatic = false;
  bool checking = false;
  bool downloading = false;
  StatusLine status;
  QString availableVersion;
  QString readyVersion;
  QString downloadUrl;
};
