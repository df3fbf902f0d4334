// The book index: loading, the compare-and-replace write and selecting.
#include "gui/wallet/walletbooks.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include "gui/common/private_file.h"
#include "gui/common/session_folder.h"
#include "gui/wallet/nativewallet.h"
#include "gui/wallet/walletbooks_job.h"
#include "gui/wallet/walletbooks_lock.h"

namespace
{
const QString original = QStringLiteral("original");
const QString localKey = QStringLiteral("vorn.keys");
const QString indexName = QStringLiteral("books.json");
constexpr qint64 indexLimit = 1048576;
const char readyToUnlock[] = QT_TRANSLATE_NOOP("WalletBooks", "Vybraná peněženka je připravená k odemčení.");
}  // namespace

const char WalletBooks::unsavedRefusal[] =
    QT_TRANSLATE_NOOP("WalletBooks", "Poslední změnu peněženky se nepodařilo uložit. Nejdřív ji ulož, nebo zavři knihu "
                                     "a změnu zahoď.");

bool WalletBooks::validId(const QString &id)
{
  // Whole-text matches: "$" alone would also match before a final line feed.
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("book-[A-Za-z0-9]{6,32}")));
  return id == original || pattern.match(id).hasMatch();
}

bool WalletBooks::validAddress(const QString &address)
{
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("C[1-9A-HJ-NP-Za-km-z]{94}")));
  return pattern.match(address).hasMatch();
}

QByteArray WalletBooks::readFile(const QString &path, qint64 limit)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray bytes = file.read(limit + 1);
  if (bytes.size() > limit || file.error() != QFileDevice::NoError || !file.atEnd())
    return {};
  return bytes;
}

WalletBooks::WalletBooks(const QString &directory, NativeWallet &controller, QObject *parent)
    : QObject(parent), root(directory), native(controller), activeId(original)
{
  // The selection's text speaks of a wallet still to unlock: it goes once that wallet is open.
  connect(&native, &NativeWallet::changed, this, [this]() {
    if (native.open() && status.is(readyToUnlock))
      statusOnly({});
  });
  // The refusal for a change not on disk goes once that change is saved, or
  // dropped by a lock.
  const auto unsavedGone = [this]() {
    if (status.is(unsavedRefusal) && !native.unsavedChange())
      statusOnly({});
  };
  connect(&native, &NativeWallet::changed, this, unsavedGone);
  connect(&native, &NativeWallet::contactsChanged, this, unsavedGone);
  const QString path = root.absoluteFilePath(indexName);
  if (!QFileInfo::exists(path))
  {
    removeLeftovers(QJsonArray());
    return;
  }
  indexBytes = readFile(path, indexLimit);
  const QJsonObject index = QJsonDocument::fromJson(indexBytes).object();
  const QString activeBook = index.value(QLatin1String("active")).toString();
  const QJsonValue version = index.value(QLatin1String("version"));
  const QJsonArray list = index.value(QLatin1String("books")).toArray();
  removeLeftovers(list);
  bool valid = version.isDouble() && version.toInteger(0) == 1 && !list.isEmpty();
  QSet<QString> ids;
  QSet<QString> addresses;
  for (const QJsonValue &value : list)
  {
    const QString id = value.toObject().value(QLatin1String("id")).toString();
    const QString address = value.toObject().value(QLatin1String("address")).toString();
    if (!validId(id) || !validAddress(address) || ids.contains(id) || addresses.contains(address))
      valid = false;
    ids.insert(id);
    addresses.insert(address);
  }
  if (valid && ids.contains(activeBook) && QFileInfo::exists(QDir(folder(activeBook)).absoluteFilePath(localKey)))
  {
    books = list;
    activeId = activeBook;
    native.changeDirectory(folder(activeBook));
    return;
  }
  indexValid = false;
  statusOnly(QT_TR_NOOP("Seznam peněženek se nepodařilo ověřit."));
}

QString WalletBooks::folder(const QString &id) const
{
  if (id == original)
    return root.absolutePath();
  return root.absoluteFilePath(QStringLiteral("books/") + id);
}

void WalletBooks::removeLeftovers(const QJsonArray &list) const
{
  // At the start, not at each book's unlock: a book the user never opens
  // again keeps nothing of a killed run.
  NativeWallet::removeLeftovers(vorn_session::programFolder(root.absolutePath()).absolutePath());
  vorn_private_file::removeStaleWriteChecks(root.absoluteFilePath(QStringLiteral("books")));
  // A folder of books that is a link leads to the user's own folders.
  if (QFileInfo(root.absoluteFilePath(QStringLiteral("books"))).isSymLink())
    return;
  for (const QJsonValue &value : list)
  {
    const QString id = value.toObject().value(QLatin1String("id")).toString();
    if (id == original || !validId(id))
      continue;
    // A book's folder that is a link is the book's own place, which may hold
    // the user's files too: only the program's dead sessions there go.
    const QString book = folder(id);
    if (QFileInfo(book).isSymLink())
      NativeWallet::removeDeadSessions(vorn_session::programFolder(book));
    else
      NativeWallet::removeLeftovers(book);
  }
}

void WalletBooks::statusOnly(const StatusLine &line)
{
  status = line;
  additionLine = false;
  emit changed();
}

void WalletBooks::forgetAddition()
{
  if (job || !additionLine)
    return;
  statusOnly({});
}

bool WalletBooks::saveIndex(const QJsonArray &entries, const QString &activeBook)
{
  if (!indexValid)
    return false;
  const BooksLock lock(root.absoluteFilePath(QStringLiteral("books.lock")));
  if (!lock.held())
    return false;
  // Only over the file as this object last saw it.
  const QString path = root.absoluteFilePath(indexName);
  if (QFileInfo::exists(path) != !indexBytes.isEmpty() || readFile(path, indexLimit) != indexBytes)
    return false;
  // The list is written again as it was last time unless it changed:
  // selecting only moves "active", and the list's text is most of the work.
  const QByteArray list = entries == books && !booksText.isEmpty()
                             ? booksText
                             : QJsonDocument(entries).toJson(QJsonDocument::Compact);
  const QByteArray active = QJsonDocument(QJsonArray{activeBook}).toJson(QJsonDocument::Compact);
  // Keys in order, as QJsonDocument writes an object.
  const QByteArray bytes =
      "{\"active\":" + active.mid(1, active.size() - 2) + ",\"books\":" + list + ",\"version\":1}";
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit())
    return false;
  indexBytes = bytes;
  books = entries;
  booksText = list;
  activeId = activeBook;
  return true;
}

void WalletBooks::select(const QString &id)
{
  if (isBusy() || native.busy() || id == activeId)
    return;
  if (!native.review().isEmpty())
  {
    statusOnly(QT_TR_NOOP("Nejdřív dokonči nebo zruš rozpracovanou platbu."));
    return;
  }
  // Another book closes this wallet: what it holds unsaved would go without a question.
  if (native.unsavedChange())
  {
    statusOnly(unsavedRefusal);
    return;
  }
  bool listed = false;
  for (const QJsonValue &value : books)
    if (value.toObject().value(QLatin1String("id")).toString() == id)
    {
      listed = true;
      break;
    }
  if (!listed)
    return;
  if (QFileInfo::exists(QDir(folder(id)).absoluteFilePath(localKey)) && saveIndex(books, id))
  {
    emit switching();
    native.changeDirectory(folder(id));
    status = readyToUnlock;
  }
  else
    status = QT_TR_NOOP("Výběr peněženky se nepodařilo uložit.");
  additionLine = false;
  emit changed();
}
