// A separate, read-only account on the test network: its own password-
// protected key file, its address, and a ledger view from a test-network node
// or from the built-in demo snapshot. It never signs or sends.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QNetworkReply;

class DevWallet : public QObject
{
  Q_OBJECT
  Q_PROPERTY(bool hasKey READ hasKey NOTIFY identityChanged)
  Q_PROPERTY(QString address READ unlockedAddress NOTIFY identityChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY viewChanged)
  Q_PROPERTY(QVariantMap view READ ledgerView NOTIFY viewChanged)
  Q_PROPERTY(QString error READ errorText NOTIFY viewChanged)

public:
  explicit DevWallet(const QString &keyPath, QObject *parent = nullptr);

  // The test network this build belongs to: 64 lower-case hexadecimal digits.
  static QString chainId();
  static bool validAddress(const QString &text);

  bool hasKey() const;
  QString unlockedAddress() const { return address; }
  bool busy() const { return !reply.isNull(); }
  QVariantMap ledgerView() const { return view; }
  QString errorText() const { return error; }

  Q_INVOKABLE QString createKey(const QString &password);
  Q_INVOKABLE QString unlock(const QString &password);
  Q_INVOKABLE void copyAddress();
  Q_INVOKABLE void demo();
  Q_INVOKABLE void refresh(const QString &endpoint, const QString &watchAddress);

signals:
  void identityChanged();
  void viewChanged();

private:
  void cancel();
  void fail(const QString &text);
  bool accept(const QByteArray &data, const QString &expectedAddress, bool demo);
  void chunk(QNetworkReply *source);
  void completed(QNetworkReply *source, const QString &watched);

  QString keyPath;
  QString address;
  QNetworkAccessManager network;
  QPointer<QNetworkReply> reply;
  QByteArray body;
  QVariantMap view;
  QString error;
};

namespace vorn_devnet
{
// The address of a 32-byte seed, empty when the key pair cannot be made.
QString seedAddress(const unsigned char *seed);
// Argon2id key of a password (2 passes, 64 MiB); false on failure.
bool derive(const QString &password, const QByteArray &salt, unsigned char *key);
// Coins with a decimal comma, the whole part grouped by three with spaces.
QString formatAtoms(qint64 atoms);
}
