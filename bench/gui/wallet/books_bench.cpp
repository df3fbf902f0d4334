// saveIndex of a 1 MiB book index (lock file, compare with the file, compact
// JSON, atomic save) beside its anchor: write, fsync and rename of the same
// bytes. Both write the book folder's file system, alternating two states.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "gui/wallet/nativewallet.h"
#include "gui/wallet/walletbooks.h"

namespace
{
// Books until the compact index reaches 1 MiB.
QJsonArray manyBooks()
{
  // The first entry has no "personal" key and a shorter id than the generated ones, so it is not
  // as long as them. The trimming below works from the end and leaves it in place.
  QJsonArray books{QJsonObject{{QStringLiteral("id"), QStringLiteral("original")},
                               {QStringLiteral("address"), QStringLiteral("C") + QString(94, QLatin1Char('1'))}}};
  const QString alphabet = QStringLiteral("23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz");
  // 120 is a deliberately low guess of an entry's length, so the loop overshoots. It stops at 8739
  // books, since 8739 * 120 is the first product to reach 1048576, while a generated entry really
  // takes 145 bytes with its comma.
  for (int i = 0; books.size() * 120 < 1048576; ++i)
  {
    QString address = QStringLiteral("C") + QString(94, QLatin1Char('1'));
    QString id = QStringLiteral("book-");
    // Writes i in base 57, the alphabet's length, lowest digit first, into both the id and the
    // address. So i = 0 gives "222222", i = 1 gives "322222" and i = 57 gives "232222". Six digits
    // keep the ids distinct, and the address stays 95 characters long.
    for (int k = 0, n = i; k < 6; ++k, n /= alphabet.size())
    {
      address[1 + k] = alphabet.at(n % alphabet.size());
      id += alphabet.at(n % alphabet.size());
    }
    books.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("address"), address}, {QStringLiteral("personal"), true}});
  }
  // Trimmed to just under the 1 MiB the index may have (every entry is as long).
  const auto size = [&books]() {
    // Measured with the longer of the two active ids, 11 characters against the 8 of "original",
    // so the index stays within the limit in both states.
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                     {QStringLiteral("active"), QStringLiteral("book-222222")},
                                     {QStringLiteral("books"), books}})
        .toJson(QJsonDocument::Compact)
        .size();
  };
  // An array of one entry is the entry plus two brackets. Taking one off leaves the entry and the
  // comma that parts it from its neighbour.
  const qsizetype entry = QJsonDocument(QJsonArray{books.last()}).toJson(QJsonDocument::Compact).size() - 1;
  // Removes a batch, then measures again. With 300 bytes too many and 145 per entry, 300 / 145 + 1
  // = 3 entries go. Removal from the end keeps "book-222222", the second entry, which the
  // benchmarks make active.
  for (qsizetype excess = size() - 1048576; excess > 0; excess = size() - 1048576)
    for (qsizetype n = excess / entry + 1; n > 0; --n)
      books.removeLast();
  return books;
}

QByteArray indexBytes(const QJsonArray &books, const QString &active)
{
  // The same three keys as in the size measured by manyBooks. A key added here has to be added
  // there too, or the trimmed list may exceed 1 MiB.
  return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                   {QStringLiteral("active"), active},
                                   {QStringLiteral("books"), books}})
      .toJson(QJsonDocument::Compact);
}

// The benchmark folder lies beside the program, on the disk the build uses.
QString folder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/books-bench-XXXXXX"); }

// Prepares a book folder on disk, lets the real controllers load it, then times saveIndex alone.
// The files must be in place before the controllers are constructed, and the temporary folder is
// declared first so that it is removed after they are destroyed.
void SaveIndex(benchmark::State &state)
{
  QTemporaryDir dir(folder());
  const QString base = dir.path();
  const QJsonArray books = manyBooks();
  QDir(base).mkpath(QStringLiteral("books/book-222222"));
  QFile keys(base + QStringLiteral("/vorn.keys"));
  keys.open(QIODevice::WriteOnly);
  keys.close();
  QFile index(base + QStringLiteral("/books.json"));
  index.open(QIODevice::WriteOnly);
  // Seeded with "original" active, so the first timed save, which makes "book-222222" active,
  // already differs from the file.
  index.write(indexBytes(books, QStringLiteral("original")));
  index.close();
  NativeWallet wallet(base);
  WalletBooks walletBooks(base, wallet);
  // Unless the controller took in the whole list, the loop would time a different case, so the
  // benchmark stops here.
  if (walletBooks.property("entries").toList().size() != books.size())
  {
    state.SkipWithError("index not loaded");
    return;
  }
  // The lowest bit of turn picks the state: 0, 1, 0, 1. Each save therefore has content that
  // differs from the one before it, and none can be answered by finding the file unchanged.
  const QString actives[] = {QStringLiteral("book-222222"), QStringLiteral("original")};
  int turn = 0;
  for (auto _ : state)
    if (!walletBooks.saveIndex(books, actives[turn++ & 1]))
    {
      state.SkipWithError("saveIndex failed");
      return;
    }
  state.counters["bytes"] = static_cast<double>(indexBytes(books, actives[0]).size());
}

void WriteFsyncRename(benchmark::State &state)
{
  QTemporaryDir dir(folder());
  const QJsonArray books = manyBooks();
  // Both states are serialized before the loop, so the anchor's time holds only file work and no
  // JSON.
  const QByteArray states[] = {indexBytes(books, QStringLiteral("book-222222")),
                               indexBytes(books, QStringLiteral("original"))};
  const QByteArray target = QFile::encodeName(dir.path() + QStringLiteral("/books.json"));
  // In the same folder as the target, because rename replaces a file in one step only within a
  // single file system.
  const QByteArray temporary = QFile::encodeName(dir.path() + QStringLiteral("/books.json.tmp"));
  int turn = 0;
  for (auto _ : state)
  {
    const QByteArray &bytes = states[turn++ & 1];
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A short write counts as a failure, and fsync is reached only after a full write. The rename
    // below then never puts a partial file in the target's place.
    const bool ok = fd >= 0 && ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size() &&
                    ::fsync(fd) == 0;
    if (fd >= 0)
      ::close(fd);
    if (!ok || ::rename(temporary.constData(), target.constData()) != 0)
    {
      state.SkipWithError("write failed");
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(states[0].size());
}

BENCHMARK(SaveIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteFsyncRename)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv)
{
  // Must exist before the benchmarks run, because folder() asks it for the program's directory.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
