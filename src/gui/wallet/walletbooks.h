// The wallet books: several wallets of one installation, each in a folder of
// its own, the index "books.json" that lists them, and the move of the
// wallet controller to the active one.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "gui/common/status_line.h"
#include "gui/wallet/save_failure.h"

class NativeWallet;

class WalletBooks : public QObject
{
  Q_OBJECT
  Q_PROPERTY(bool busy READ isBusy NOTIFY changed)
  Q_PROPERTY(QString status READ statusText NOTIFY changed)
  Q_PROPERTY(QString activeId READ active NOTIFY changed)
  Q_PROPERTY(QVariantList entries READ entryList NOTIFY changed)
  // The status as made, {"source", "values", "suffix"}: the pages show it in
  // the language in force and tell it apart by its source.
  Q_PROPERTY(QVariantMap statusLine READ statusLineMap NOTIFY changed)

public:
  WalletBooks(const QString &directory, NativeWallet &controller, QObject *parent = nullptr);
  ~WalletBooks() override;
  WalletBooks(const WalletBooks &) = delete;
  WalletBooks &operator=(const WalletBooks &) = delete;

  Q_INVOKABLE void add(const QString &mode, const QString &password, const QString &words, const QUrl &backup);
  Q_INVOKABLE void select(const QString &id);
  // The outcome of the last addition goes: the user went back from its form,
  // chose another way or tries again, and it would read as that one's.
  Q_INVOKABLE void forgetAddition();

  bool isBusy() const { return job != nullptr; }
  QString statusText() const { return status.shown("WalletBooks"); }
  QVariantMap statusLineMap() const { return status.toMap(); }
  QString active() const { return activeId; }
  // A fresh copy at every read.
  QVariantList entryList() const { return books.toVariantList(); }

  // Writes the index as compare-and-replace under "books.lock" and adopts it.
  bool saveIndex(const QJsonArray &entries, const QString &activeBook);
  QString folder(const QString &id) const;
  // Whether a backup at the path would lie in the wallet's own folders (or
  // is a link): the books' folders are no place for a copy of their keys.
  bool holds(const QString &path) const;

  static bool validId(const QString &id);
  static bool validAddress(const QString &address);
  // The file's bytes, or nothing when it cannot be read whole within the limit.
  static QByteArray readFile(const QString &path, qint64 limit);

signals:
  void changed();
  void switching();
  void added();

private:
  struct Job;

  // The refusal of a change of book while the open wallet holds a change not on disk.
  static const char unsavedRefusal[];

  void statusOnly(const StatusLine &line);
  // What killed runs left in the folders of the books listed and of the original wallet.
  void removeLeftovers(const QJsonArray &list) const;
  // A refusal of add(): the outcome of that addition.
  void refuseAddition(const StatusLine &line);
  // With secretMember, that text member of the result reaches onResult in the
  // controller's replySecret only (see NativeWallet::post).
  void rpc(const QString &method, QByteArray params, std::function<void(const QJsonObject &)> onResult,
           const char *secretMember = nullptr);
  void rpc(const QString &method, const QJsonObject &params, std::function<void(const QJsonObject &)> onResult);
  void run();
  void readAddress();
  void personalise();
  void verifyKey();
  void commit();
  void reject(const StatusLine &line);
  // The refusal of a new wallet that its folder would not take, or otherwise the line given.
  static StatusLine refusedWrite(vorn_save::Cause cause, const StatusLine &otherwise);
  void closeThen(std::function<void()> next);

  QDir root;
  NativeWallet &native;
  QString activeId;
  StatusLine status;
  QJsonArray books;
  // The compact text of books as last written.
  QByteArray booksText;
  QByteArray indexBytes;
  bool indexValid = true;
  // The status is an addition's outcome, which forgetAddition takes away.
  bool additionLine = false;
  std::unique_ptr<Job> job;
};
