// The founder wallet's genesis migration: its one genesis output moved to a
// new output of its own through review and relay, and a sent migration
// settled from what the node knows.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <functional>

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include "gui/wallet/nativewallet.h"
#include "gui/common/payment_json.h"
#include "gui/common/vorn_hex.h"
#include "gui/common/vorn_mainnet.h"

using vorn_payment::integer;
using vorn_payment::text;

namespace
{
// Written into pendingPayment as its "kind" by sweepGenesis and demanded again by
// recoverGenesisMigration, so an ordinary payment waiting in the same field is not settled as a
// migration.
const QString migrationKind = QStringLiteral("genesis-migration");

// The length test makes an entry with an empty or cut hash fail, whatever the constant holds.
bool isGenesisEntry(const QJsonObject &entry)
{
  const QString hash = text(entry, "tx_hash");
  return hash.size() == 64 && hash == QLatin1String(vorn_mainnet::genesis_transaction);
}

// The caller's keyImage has a meaning only together with found: a second genesis entry turns the
// result to unusable after the first one's key image was already written.
enum class GenesisScan
{
  none,
  found,
  unusable,
};

// Looks for the one genesis output among the wallet's transfers: a second
// one, or one that fails the caller's check, leaves the scan unusable.
GenesisScan scanGenesisOutput(const QJsonObject &result,
                              const std::function<bool(const QJsonObject &, const QString &)> &acceptable,
                              QString &keyImage)
{
  bool found = false;
  for (const QJsonValue &value : result.value(QLatin1String("transfers")).toArray())
  {
    const QJsonObject entry = value.toObject();
    if (!isGenesisEntry(entry))
      continue;
    const QString key = text(entry, "key_image");
    // The default of -1 makes a missing amount or height fail like a wrong one; the genesis block
    // itself is height 0.
    if (found || integer(entry, "amount", -1) != vorn_mainnet::genesis_reward ||
        integer(entry, "block_height", -1) != 0 || !acceptable(entry, key))
      return GenesisScan::unusable;
    found = true;
    keyImage = key;
  }
  return found ? GenesisScan::found : GenesisScan::none;
}

// Renames without ever replacing a file of the target's name.
bool renameNoReplace(const QString &from, const QString &to)
{
  // RENAME_NOREPLACE makes the existence test and the rename one step in the kernel. An existing
  // target, or a file system that does not know the flag, gives an error and so false, with both
  // files left as they were.
  return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                     RENAME_NOREPLACE) == 0;
}
}  // namespace

// Runs as a chain of callbacks: list the outputs, have checkGenesisInput judge the one found, then
// let sweepGenesis build the transaction. A failure at any step ends the chain with fail, before
// pendingPayment is written.
void NativeWallet::prepareGenesisMigration()
{
  // pendingPayment must be empty here because sweepGenesis overwrites it, which would lose a
  // payment still waiting for review or recovery.
  if (!open() || operationBusy || genesisSigning || !pendingPayment.isEmpty() || !genesisFounder())
    return;
  if (!syncReady())
  {
    fail(QT_TR_NOOP("Nejprve dokonči synchronizaci peněženky."));
    return;
  }
  operationBusy = true;
  status = QT_TR_NOOP("Ověřuji původní výstup Genesis…");
  emit changed();
  call(QStringLiteral("incoming_transfers"),
       QJsonObject{{QStringLiteral("transfer_type"), QStringLiteral("available")}, {QStringLiteral("account_index"), 0}},
       [this](const QJsonObject &result) {
         static const QRegularExpression keyPattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
         QString keyImage;
         const GenesisScan scan = scanGenesisOutput(
             result,
             [](const QJsonObject &entry, const QString &key) {
               // The defaults count against the entry: without "spent" or "frozen" it is taken as
               // spent or frozen, and without "unlocked" as locked. Incomplete data therefore ends
               // as unusable.
               return !entry.value(QLatin1String("spent")).toBool(true) &&
                      !entry.value(QLatin1String("frozen")).toBool(true) &&
                      entry.value(QLatin1String("unlocked")).toBool(false) && keyPattern.match(key).hasMatch();
             },
             keyImage);
         if (scan == GenesisScan::unusable)
         {
           fail(QT_TR_NOOP("Výstup Genesis není možné bezpečně převést."));
           return;
         }
         if (scan == GenesisScan::none)
         {
           fail(QT_TR_NOOP("Žádný původní dostupný výstup Genesis. Další převod není potřeba."));
           return;
         }
         // The answer is 0 for unspent, 1 for spent and confirmed, and anything else for unknown.
         // Only 0 leads on to the sweep.
         checkGenesisInput(keyImage, [this, keyImage](int spent) {
           if (spent == 0)
           {
             sweepGenesis(keyImage);
             return;
           }
           if (spent == 1)
           {
             // The wallet listed the output as unspent while this check says spent, so its local
             // history is out of date. Besides ending the operation, the sync state is marked for
             // verification and refresh.
             fail(QT_TR_NOOP("Genesis už je potvrzeně utracený. Použij Opravit historii peněženky."));
             verifyPending = true;
             refreshRequired = true;
             syncedHeight = -1;
             syncStatus = QT_TR_NOOP("Historie Genesis vyžaduje opravu.");
             emit syncChanged();
             return;
           }
           fail(QT_TR_NOOP("Stav původního výstupu Genesis nelze ověřit. Nic nebylo připraveno."));
         });
       });
}

void NativeWallet::sweepGenesis(const QString &keyImage)
{
  // The transaction is built but not sent; the metadata is what a later relay needs. Neither the
  // transaction key nor the raw hex is requested.
  QJsonObject params{{QStringLiteral("do_not_relay"), true},
                     {QStringLiteral("get_tx_metadata"), true},
                     {QStringLiteral("get_tx_keys"), false},
                     {QStringLiteral("get_tx_hex"), false}};
  // The request does not name an input, so only the key images in the reply show whether the
  // genesis output, and nothing else, was spent.
  call(
      QStringLiteral("sweep_dust"), params,
      [this, keyImage](const QJsonObject &result) {
        const QJsonArray hashes = result.value(QLatin1String("tx_hash_list")).toArray();
        const QJsonArray metadatas = result.value(QLatin1String("tx_metadata_list")).toArray();
        const QJsonArray amounts = result.value(QLatin1String("amount_list")).toArray();
        const QJsonArray fees = result.value(QLatin1String("fee_list")).toArray();
        const QJsonArray spent = result.value(QLatin1String("spent_key_images_list")).toArray();
        // The lists run in parallel, one element per transaction. Two transactions would not fit
        // the single record kept in pendingPayment, so a split result is refused whole.
        if (hashes.size() != 1 || metadatas.size() != 1 || amounts.size() != 1 || fees.size() != 1 ||
            spent.size() != 1)
        {
          fail(QT_TR_NOOP("Genesis: jádro nevrátilo přesně jednu bezpečnou transakci."));
          return;
        }
        static const QRegularExpression metadataPattern(QStringLiteral("^[0-9a-fA-F]+$"));
        const QString hash = hashes.at(0).toString();
        const QString metadata = metadatas.at(0).toString();
        const qint64 amount = integer(amounts.at(0), -1);
        const qint64 fee = integer(fees.at(0), -1);
        const QJsonArray keyImages = spent.at(0).toObject().value(QLatin1String("key_images")).toArray();
        // Amount and fee must add up to the reward exactly. With a reward of 1000, 990 and 10
        // pass, while 990 and 9 fail because one unit is unaccounted for. A missing value reads as
        // -1 and fails the lower bounds.
        const qint64 reward = vorn_mainnet::genesis_reward;
        // amount <= reward and fee >= 0 keep the sum from overflowing.
        const bool accepted = keyImages.size() == 1 && keyImages.at(0).toString() == keyImage && vorn_hex::lowerHex64(hash) &&
                              !metadata.isEmpty() && metadata.size() % 2 == 0 &&
                              metadataPattern.match(metadata).hasMatch() && amount >= 1 && amount <= reward &&
                              fee >= 0 && fee <= reward && amount + fee == reward;
        if (!accepted)
        {
          fail(QT_TR_NOOP("Genesis: nesouhlasí vstup, částka nebo síťový poplatek."));
          return;
        }
        // Owner and recipient are both this wallet's address; recoverGenesisMigration compares
        // each with the open wallet before it touches the record.
        pendingPayment = QJsonObject{{QStringLiteral("kind"), migrationKind},
                                     {QStringLiteral("recipient"), address},
                                     {QStringLiteral("owner"), address},
                                     {QStringLiteral("id"), hash},
                                     {QStringLiteral("metadata"), metadata},
                                     {QStringLiteral("amount"), amountText(amount)},
                                     {QStringLiteral("fee"), amountText(fee)}};
        finish(QT_TR_NOOP("Převod Genesis na vlastní adresu. Ověř částku a poplatek; nic zatím nebylo odesláno."));
      },
      nullptr,
      [this](int code) { fail(StatusLine(QT_TR_NOOP("Převod Genesis nelze připravit.")).withCode(code)); });
}

// Asks first for the recorded transaction itself. Only when it is reported as missing does the
// genesis output decide: if that is spent, the record can be closed. Every uncertain answer keeps
// the record and relayPending as they are.
void NativeWallet::recoverGenesisMigration()
{
  if (!open() || operationBusy || genesisSigning || !relayPending || !genesisFounder() ||
      text(pendingPayment, "kind") != migrationKind || text(pendingPayment, "owner") != address ||
      text(pendingPayment, "recipient") != address)
    return;
  const QString id = text(pendingPayment, "id");
  // The id becomes part of a file name in finishRecoveredGenesis, so the strict hex form also
  // keeps path characters out of it.
  if (!vorn_hex::lowerHex64(id))
  {
    fail(QT_TR_NOOP("Záznam Genesis nelze ověřit."));
    return;
  }
  operationBusy = true;
  status = QT_TR_NOOP("Ověřuji převod Genesis v blockchainu…");
  emit changed();
  publicRead(
      QStringLiteral("get_transactions"),
      QJsonObject{{QStringLiteral("txs_hashes"), QJsonArray{id}}, {QStringLiteral("decode_as_json"), false}},
      [this, id](const QJsonObject &reply) {
        if (text(reply, "status") != QLatin1String("OK"))
        {
          fail(QT_TR_NOOP("Stav převodu Genesis nelze ověřit."));
          return;
        }
        const QJsonArray txs = reply.value(QLatin1String("txs")).toArray();
        const QJsonArray missed = reply.value(QLatin1String("missed_tx")).toArray();
        if (txs.size() == 1 && text(txs.at(0).toObject(), "tx_hash") == id)
        {
          const QJsonObject tx = txs.at(0).toObject();
          // Missing fields again count against success: no "in_pool" means still in the pool, no
          // "confirmations" means none, and no "double_spend_seen" means one was seen.
          if (tx.value(QLatin1String("in_pool")).toBool(true) || integer(tx, "confirmations", 0) <= 0 ||
              tx.value(QLatin1String("double_spend_seen")).toBool(true))
          {
            fail(QT_TR_NOOP("Převod Genesis zatím čeká na potvrzení."));
            return;
          }
          finishRecoveredGenesis(true);
          return;
        }
        // Absence is believed only when no transaction came back and exactly the requested id is
        // listed as missed. Any other mix says nothing certain.
        if (!txs.isEmpty() || missed.size() != 1 || missed.at(0).toString() != id)
        {
          fail(QT_TR_NOOP("Stav převodu Genesis nelze ověřit."));
          return;
        }
        // Asks for "all" outputs, unlike the preparation: the one sought here is expected to be
        // spent and would be absent from the available ones.
        call(QStringLiteral("incoming_transfers"),
             QJsonObject{{QStringLiteral("transfer_type"), QStringLiteral("all")}, {QStringLiteral("account_index"), 0}},
             [this](const QJsonObject &result) {
               QString keyImage;
               const GenesisScan scan = scanGenesisOutput(
                   result, [](const QJsonObject &, const QString &key) { return vorn_hex::lowerHex64(key); }, keyImage);
               if (scan == GenesisScan::unusable)
               {
                 fail(QT_TR_NOOP("Záznam Genesis nelze ověřit."));
                 return;
               }
               if (scan == GenesisScan::none)
               {
                 fail(QT_TR_NOOP("Původní výstup Genesis nebyl nalezen. Záznam zůstává zachován."));
                 return;
               }
               // Spent while the recorded transaction is unknown means another transaction used
               // the output, so this one can no longer confirm. If unspent or unknown, it might
               // still do so, and the record stays.
               checkGenesisInput(keyImage, [this](int spent) {
                 if (spent == 1)
                   finishRecoveredGenesis(false);
                 else
                   fail(QT_TR_NOOP("Původní výstup není potvrzeně utracený. Záznam zůstává zachován."));
               });
             });
      });
}

// The journal is moved first and memory cleared after. When the move fails, pendingPayment and
// relayPending are untouched, so the recovery can be run again.
void NativeWallet::finishRecoveredGenesis(bool confirmed)
{
  const QString id = text(pendingPayment, "id");
  const QString archive = walletDirectory.absoluteFilePath(QStringLiteral("relay-genesis-") + id + QStringLiteral(".json"));
  const QString journal = walletDirectory.absoluteFilePath(QStringLiteral("relay.json"));
  // The kernel refuses an existing archive; no check-then-rename window.
  if (!renameNoReplace(journal, archive))
  {
    fail(QT_TR_NOOP("Záznam převodu Genesis nelze bezpečně archivovat."));
    return;
  }
  // Only a transaction found in a block is published as transferId; after false the recorded id
  // did not take effect.
  if (confirmed)
    transferId = id;
  pendingPayment = QJsonObject();
  relayPending = false;
  startHistoryRepair();
}
