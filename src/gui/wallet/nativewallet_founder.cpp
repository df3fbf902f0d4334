// The history repair: a soft rescan for every wallet, and for the founder
// wallet the direct scan of its migration transaction once the node shows
// the genesis output spent, with a byte copy of the wallet file kept first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "gui/wallet/nativewallet.h"
#include "gui/common/payment_json.h"
#include "gui/common/private_file.h"
#include "gui/common/vorn_hex.h"
#include "gui/common/vorn_mainnet.h"

using vorn_payment::integer;
using vorn_payment::text;

namespace
{
// Asks for spent outputs as well as unspent ones: verifiedFounderOutputs needs to see the genesis
// output after it has been spent.
QJsonObject allOutputs()
{
  return QJsonObject{{QStringLiteral("transfer_type"), QStringLiteral("all")}, {QStringLiteral("account_index"), 0}};
}

}  // namespace

// Returns true only when the whole file was copied, flushed and closed without error. The target
// must not exist yet.
bool NativeWallet::backupWalletFile(const QString &source, const QString &target)
{
  const QByteArray from = QFile::encodeName(source);
  const QByteArray to = QFile::encodeName(target);
  struct stat info{};
  // lstat examines the link itself, so a symbolic link is refused here, as is a directory;
  // O_NOFOLLOW repeats the link check at the moment of opening.
  if (::lstat(from.constData(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0)
    return false;
  // O_EXCL makes an existing target an error, so an earlier backup is never overwritten. Mode 0600
  // keeps the copy readable by its owner only.
  const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0)
  {
    ::close(in);
    return false;
  }
  bool copied = true;
  char buffer[65536];
  for (;;)
  {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    // A read interrupted by a signal has lost nothing and is simply repeated; other errors mark
    // the copy as failed, and zero is the normal end of file.
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      copied = false;
    if (n <= 0)
      break;
    if (!vorn_private_file::writeAll(out, buffer, n))
    {
      copied = false;
      break;
    }
  }
  // Without the flush, success could be reported for data still held only in memory.
  copied = copied && ::fsync(out) == 0;
  // close stands first in the condition so that it runs even when copied is already false; its own
  // error also spoils the copy.
  copied = ::close(out) == 0 && copied;
  ::close(in);
  // A partial copy is no backup; the name stays taken by nothing.
  if (!copied)
    ::unlink(to.constData());
  return copied;
}

// A pending genesis migration must be tested first, since the general check below would refuse it
// like any other unfinished payment.
void NativeWallet::repairHistory()
{
  if (!open() || operationBusy || genesisSigning)
    return;
  if (relayPending && text(pendingPayment, "kind") == QLatin1String("genesis-migration"))
  {
    recoverGenesisMigration();
    return;
  }
  if (pendingPayment.isEmpty())
  {
    startHistoryRepair();
    return;
  }
  fail(QT_TR_NOOP("Nejprve vyřeš rozpracovanou platbu."));
}

// Marks the wallet busy before the first call goes out, so repairHistory and prepareAltar return
// early while the repair runs.
void NativeWallet::startHistoryRepair()
{
  operationBusy = true;
  syncedHeight = -1;
  syncStatus = QT_TR_NOOP("Opravuji historii peněženky…");
  status = syncStatus;
  emit syncChanged();
  emit changed();
  if (genesisFounder())
    repairFounderHistory();
  else
    startSoftHistoryRepair();
}

// Besides showing the line, it drops the synced height and asks for a new verification and
// refresh, so a balance from before the failed repair does not pass as current.
void NativeWallet::historyRepairFailed(const StatusLine &line)
{
  syncedHeight = -1;
  syncStatus = line;
  verifyPending = true;
  refreshRequired = true;
  emit syncChanged();
  fail(line);
}

// Three calls in strict order: store, rescan, store. If the first store fails, the rescan is not
// started; the last one puts the rebuilt history on disk.
void NativeWallet::startSoftHistoryRepair()
{
  call(
      QStringLiteral("store"), QJsonObject(),
      [this](const QJsonObject &) {
        call(
            QStringLiteral("rescan_blockchain"), QJsonObject{{QStringLiteral("hard"), false}},
            [this](const QJsonObject &) {
              call(
                  QStringLiteral("store"), QJsonObject(),
                  [this](const QJsonObject &) {
                    // Both heights are reset after finish so that the refresh starts without the
                    // old progress, and it runs only if the wallet is still open.
                    finish(QT_TR_NOOP("Historie byla znovu načtena. Ověřuji zůstatek."));
                    syncedHeight = -1;
                    scannedHeight = -1;
                    if (open())
                      refresh();
                  },
                  [this]() { fail(QT_TR_NOOP("Opravenou historii nelze uložit.")); });
            },
            nullptr,
            [this](int code) {
              // This callback receives the error code, which is added to the line.
              fail(StatusLine(QT_TR_NOOP("Oprava historie selhala.")).withCode(code));
              verifyPending = true;
              refreshRequired = true;
              emit syncChanged();
            });
      },
      [this]() { fail(QT_TR_NOOP("Před opravou se nepodařilo uložit peněženku.")); });
}

// Finds the genesis output among the wallet's own transfers, takes its key image and asks
// checkGenesisInput whether it is spent. Unspent (0) means there is no migration to load, so the
// soft rescan is enough; spent (1) leads to the direct scan; other results stop the repair.
void NativeWallet::repairFounderHistory()
{
  call(
      QStringLiteral("incoming_transfers"), allOutputs(),
      [this](const QJsonObject &result) {
        QString keyImage;
        bool found = false;
        for (const QJsonValue &value : result.value(QLatin1String("transfers")).toArray())
        {
          const QJsonObject entry = value.toObject();
          const QString hash = text(entry, "tx_hash");
          // The length test keeps an entry with a missing or cut hash from matching, whatever the
          // constant holds.
          if (hash.size() != 64 || hash != QLatin1String(vorn_mainnet::genesis_transaction))
            continue;
          const QString key = text(entry, "key_image");
          // A second entry with the same hash is refused through found. The amount, height 0 and a
          // well-formed key image must all agree, because the key image later ties the migration
          // to this output.
          if (found || integer(entry, "amount", -1) != vorn_mainnet::genesis_reward ||
              integer(entry, "block_height", -1) != 0 || !vorn_hex::lowerHex64(key))
          {
            historyRepairFailed(QT_TR_NOOP("Původní výstup Genesis nelze ověřit."));
            return;
          }
          found = true;
          keyImage = key;
        }
        if (!found)
        {
          historyRepairFailed(QT_TR_NOOP("Původní výstup Genesis nebyl nalezen. Záznam zůstává zachován."));
          return;
        }
        checkGenesisInput(keyImage, [this, keyImage](int spent) {
          if (spent == 0)
            startSoftHistoryRepair();
          else if (spent == 1)
            scanFounderMigration(keyImage);
          else
            historyRepairFailed(QT_TR_NOOP("Stav Genesis v blockchainu nelze ověřit."));
        });
      },
      [this]() { historyRepairFailed(QT_TR_NOOP("Původní výstup Genesis nelze ověřit.")); });
}

// The order matters: the node's transaction is checked first, then the wallet is stored and its
// file copied, and only then does scan_tx change the wallet. The outputs are read back and
// verified before the result is stored.
void NativeWallet::scanFounderMigration(const QString &keyImage)
{
  const QString id = QLatin1String(vorn_mainnet::founder_migration);
  status = QT_TR_NOOP("Načítám potvrzenou Genesis transakci…");
  syncStatus = status;
  emit syncChanged();
  emit changed();
  publicRead(
      QStringLiteral("get_transactions"),
      QJsonObject{{QStringLiteral("txs_hashes"), QJsonArray{id}}, {QStringLiteral("decode_as_json"), true}},
      [this, id, keyImage](const QJsonObject &reply) {
        const QJsonArray txs = reply.value(QLatin1String("txs")).toArray();
        qint64 amount = 0;
        // The size test comes before at(0), which needs an element. amount is filled by
        // matchesFounderMigration and is used only when that returns true.
        if (text(reply, "status") != QLatin1String("OK") || txs.size() != 1 ||
            !matchesFounderMigration(txs.at(0).toObject(), keyImage, amount))
        {
          historyRepairFailed(QT_TR_NOOP("Potvrzenou Genesis transakci nelze bezpečně ověřit."));
          return;
        }
        // Captures by value because it runs after this callback has returned. Outputs that fail
        // the check are not stored by this step.
        const auto verifyAndStore = [this, id, keyImage, amount](const QJsonObject &outputs) {
          if (!verifiedFounderOutputs(outputs.value(QLatin1String("transfers")).toArray(), keyImage, amount))
          {
            historyRepairFailed(QT_TR_NOOP("Jádro zatím neověřilo vlastnictví převedených Genesis mincí."));
            return;
          }
          call(
              QStringLiteral("store"), QJsonObject(),
              [this, id](const QJsonObject &) {
                transferId = id;
                syncedHeight = -1;
                scannedHeight = -1;
                finish(QT_TR_NOOP("Genesis transakce byla ověřena a načtena. Ověřuji zůstatek."));
                if (open())
                  refresh();
              },
              [this]() { historyRepairFailed(QT_TR_NOOP("Opravenou historii nelze uložit.")); });
        };
        // Writes the current state first, so the file copied next is not older than the wallet in
        // memory.
        call(
            QStringLiteral("store"), QJsonObject(),
            [this, id, verifyAndStore](const QJsonObject &) {
              const QString wallet = walletDirectory.absoluteFilePath(QStringLiteral("vorn"));
              // The millisecond time gives each attempt its own name; should two coincide,
              // backupWalletFile fails rather than overwrite.
              const QString copy = wallet + QStringLiteral(".before-genesis-scan-") +
                                   QString::number(QDateTime::currentMSecsSinceEpoch());
              if (!backupWalletFile(wallet, copy))
              {
                historyRepairFailed(QT_TR_NOOP("Před opravou se nepodařilo zálohovat historii peněženky."));
                return;
              }
              call(
                  QStringLiteral("scan_tx"), QJsonObject{{QStringLiteral("txids"), QJsonArray{id}}},
                  [this, verifyAndStore](const QJsonObject &) {
                    call(QStringLiteral("incoming_transfers"), allOutputs(), verifyAndStore,
                         [this]() { historyRepairFailed(QT_TR_NOOP("Opravenou historii nelze ověřit.")); });
                  },
                  nullptr,
                  [this](int code) {
                    historyRepairFailed(StatusLine(QT_TR_NOOP("Přímé načtení Genesis selhalo.")).withCode(code));
                  });
            },
            [this]() { historyRepairFailed(QT_TR_NOOP("Před opravou se nepodařilo uložit peněženku.")); });
      });
}

// Writes amount only when it returns true: what the migration delivered, the genesis reward less
// the fee.
bool NativeWallet::matchesFounderMigration(const QJsonObject &tx, const QString &keyImage, qint64 &amount)
{
  const qint64 reward = vorn_mainnet::genesis_reward;
  const QString hash = text(tx, "tx_hash");
  if (hash.size() != 64 || hash != QLatin1String(vorn_mainnet::founder_migration))
    return false;
  // Both defaults are true, so a reply that omits either field is refused instead of being taken
  // as confirmed.
  if (tx.value(QLatin1String("in_pool")).toBool(true) || tx.value(QLatin1String("double_spend_seen")).toBool(true))
    return false;
  // Nine confirmations are refused, ten pass. A missing count or height falls back to a value that
  // fails.
  if (integer(tx, "confirmations", 0) < 10 || integer(tx, "block_height", -1) != vorn_mainnet::founder_migration_height)
    return false;
  // as_json is JSON text inside the reply. Text that cannot be parsed gives an empty object, which
  // the version test below rejects.
  const QJsonObject d = QJsonDocument::fromJson(text(tx, "as_json").toUtf8()).object();
  const QJsonArray vin = d.value(QLatin1String("vin")).toArray();
  if (integer(d, "version", 0) != 2 || !d.value(QLatin1String("vout")).isArray() ||
      d.value(QLatin1String("vout")).toArray().size() != 2 || !d.value(QLatin1String("vin")).isArray() ||
      vin.size() != 1)
    return false;
  const QJsonObject key = vin.at(0).toObject().value(QLatin1String("key")).toObject();
  const QJsonValue offsets = key.value(QLatin1String("key_offsets"));
  // The single input must spend the wallet's genesis output: same amount, same key image, and one
  // offset, so no other output could be the one meant.
  if (integer(key, "amount", -1) != reward || text(key, "k_image") != keyImage || !offsets.isArray() ||
      offsets.toArray().size() != 1)
    return false;
  // The fee must be below the reward, which keeps amount positive. With a reward of 1000, a fee of
  // 3 gives 997 and a fee of 1000 is refused.
  const qint64 fee = integer(d.value(QLatin1String("rct_signatures")).toObject(), "txnFee", -1);
  if (fee < 0 || fee >= reward)
    return false;
  amount = reward - fee;
  return true;
}

// Needs both halves: the genesis output recorded as spent, and migration outputs that add up
// exactly to amount. Transfers with other hashes are ignored.
bool NativeWallet::verifiedFounderOutputs(const QJsonArray &transfers, const QString &keyImage, qint64 amount)
{
  bool seen = false;
  qint64 sum = 0;
  for (const QJsonValue &value : transfers)
  {
    const QJsonObject entry = value.toObject();
    const QString hash = text(entry, "tx_hash");
    if (hash.size() != 64)
      continue;
    if (hash == QLatin1String(vorn_mainnet::genesis_transaction))
    {
      if (text(entry, "key_image") != keyImage || integer(entry, "block_height", -1) != 0 ||
          integer(entry, "amount", -1) != vorn_mainnet::genesis_reward ||
          !entry.value(QLatin1String("spent")).toBool(false))
        return false;
      seen = true;
    }
    else if (hash == QLatin1String(vorn_mainnet::founder_migration))
    {
      const qint64 a = integer(entry, "amount", -1);
      // Compares with what remains, so sum never exceeds amount and the addition cannot overflow.
      // With amount 997 and sum 600, an output of 397 fits and one of 398 is refused.
      if (integer(entry, "block_height", -1) != vorn_mainnet::founder_migration_height || a < 0 || amount - sum < a)
        return false;
      sum += a;
    }
  }
  // An exact sum is required, so a migration output the wallet has not recognised leaves the total
  // short and fails the check.
  return seen && amount > 0 && sum == amount;
}
