// Rewarded advertising: a small campaign catalogue from the maker's origin,
// one campaign at a time that fits the user's preferences.
#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariantMap>

#include "gui/common/status_line.h"

class WalletAds : public QObject
{
  Q_OBJECT
  Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY changed)
  Q_PROPERTY(bool whileLocked READ isWhileLocked WRITE setWhileLocked NOTIFY changed)
  Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
  Q_PROPERTY(QString minimum READ minimumText NOTIFY changed)
  Q_PROPERTY(int dailyLimit READ limit NOTIFY changed)
  Q_PROPERTY(QString country READ countryCode NOTIFY changed)
  Q_PROPERTY(QString region READ regionText NOTIFY changed)
  Q_PROPERTY(QVariantMap current READ current NOTIFY changed)
  Q_PROPERTY(QString status READ statusText NOTIFY changed)
  // The status as made, {"source", "values", "suffix"}: the pages show it in the language in force.
  Q_PROPERTY(QVariantMap statusLine READ statusLineMap NOTIFY changed)

public:
  explicit WalletAds(QObject *parent = nullptr);

  // Atomic units of a reward text, 0 when it is not acceptable; the
  // normalised text goes to `normalised` when given.
  static quint64 rewardAtoms(const QString &text, QString *normalised = nullptr);

  bool isEnabled() const { return enabled; }
  bool isWhileLocked() const { return whileLocked; }
  bool isLoading() const { return loading; }
  QString minimumText() const { return minimum; }
  int limit() const { return dailyLimit; }
  QString countryCode() const { return country; }
  QString regionText() const { return region; }
  QString statusText() const { return status.shown("WalletAds"); }
  QVariantMap statusLineMap() const { return status.toMap(); }
  QVariantMap current() const;
  bool allowed() const;

  void setEnabled(bool value);
  void setWhileLocked(bool value);
  void setWalletOpen(bool open);
  void closeAd();

  Q_INVOKABLE bool save(const QString &minimum, int limit, const QString &country, const QString &region);
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void openAd();
  Q_INVOKABLE void dismissAd();

signals:
  void changed();

private:
  void show(const QJsonObject &catalogue);

  QSettings settings;
  QNetworkAccessManager network;
  bool enabled = false;
  bool whileLocked = false;
  bool walletOpen = false;
  bool loading = false;
  qint64 generation = 0;
  int dailyLimit = 3;
  QString minimum;
  QString country;
  QString region;
  StatusLine status;
  QVariantMap shown;
};
