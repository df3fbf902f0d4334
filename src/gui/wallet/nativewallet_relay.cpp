// The relay of a committed payment and its recovery: the journal on disk,
// "relay_tx", and what the node knows of the transaction when the outcome
// is unclear. The same signed transaction is sent again; never a second one.
#include <algorithm>
#include <cerrno>

#include <QFile>
#include <QJsonDocument>

#include "gui/wallet/nativewallet.h"
#include "gui/common/payment_json.h"
#include "gui/common/private_file.h"
#include "gui/common/vorn_clock.h"
#include "gui/common/vorn_hex.h"
#include "gui/wallet/vorn_split.h"

using vorn_payment::integer;
using vorn_payment::text;

namespace
{
// In seconds: the pause between two automatic checks of a pending payment, and the base of the
// wait before a resend. With relayFailures at 1, 2 and 3 that wait is 60, 120 and 240, and it
// stays at 240 beyond that.
constexpr qint64 recoverySpacing = 30;
}  // namespace

// The journal argument is overwritten even when the answer is false, so a caller may use it only
// after true. Broken JSON becomes an empty object and fails on the missing metadata. "parts" is
// optional, but once present it has to pass its own check.
bool NativeWallet::readRelayJournal(const QByteArray &content, const QString &owner, QJsonObject &journal)
{
  journal = QJsonDocument::fromJson(content).object();
  const QJsonValue metadata = journal.value(QLatin1String("metadata"));
  return journal.value(QLatin1String("owner")).toString() == owner && metadata.isString() &&
         !metadata.toString().isEmpty() &&
         (!journal.contains(QLatin1String("parts")) || vorn_split::validJournal(journal));
}

bool NativeWallet::writeRelayJournal(const QJsonObject &record)
{
  const QByteArray content = QJsonDocument(record).toJson(QJsonDocument::Compact);
  // The limit is on the encoded bytes, and a record above it is refused before relay.json is
  // touched.
  if (content.size() > vorn_payment::relayJournalLimit)
  {
    // No cause of the folder's.
    errno = EFBIG;
    return false;
  }
  // Durable before "relay_tx": after a power loss a relayed payment must
  // still find its journal, or it would be built a second time.
  return vorn_private_file::write(walletDirectory.absoluteFilePath(QStringLiteral("relay.json")), content, true);
}

// Sends the metadata stored in pendingPayment, so a repeated call hands over the same signed
// transaction. It does not test operationBusy, because recoverRelay calls it for a resend while
// that flag is already held.
void NativeWallet::relayPendingPayment()
{
  if (!open() || !relayPending || pendingPayment.isEmpty())
    return;
  operationBusy = true;
  status = QT_TR_NOOP("Předávám podepsanou platbu uzlu…");
  emit changed();
  // Moved before the call goes out, so the automatic recovery counts its pause from the start of
  // this attempt.
  recoveryCheckAt = vorn_clock::seconds() + recoverySpacing;
  call(
      QStringLiteral("relay_tx"), QJsonObject{{QStringLiteral("hex"), pendingPayment.value(QLatin1String("metadata"))}},
      [this](const QJsonObject &result) {
        const QString id = text(pendingPayment, "id");
        // Success needs the node's hash to equal the journal's id. The emptiness test keeps a
        // missing id from matching a missing hash; any other reply is treated as unclear and
        // looked up.
        if (!id.isEmpty() && text(result, "tx_hash") == id)
          accepted();
        else
          recoverRelay(0, false);
      },
      nullptr,
      [this](int code) {
        ++relayFailures;
        // The shift is capped at 3, so the wait stops growing after the third failure and the
        // shift cannot overflow.
        relayRetryAt = vorn_clock::seconds() + recoverySpacing * (qint64(1) << std::min(relayFailures, 3));
        // An error does not prove that the transaction stayed here, so the node is asked about it.
        // Passing false keeps a failed relay from leading straight into another one.
        recoverRelay(code, false);
      });
}

// Asks the node about the txid first and the wallet second, and calls accepted() only when the
// wallet shows an outgoing transfer. The code merely decorates the messages; resend allows a new
// relay when the node reports the transaction as missing.
void NativeWallet::recoverRelay(int code, bool resend)
{
  const QString txid = text(pendingPayment, "id");
  const QString suffix = code != 0 ? QStringLiteral(" (RPC %1)").arg(code) : QString();
  publicRead(QStringLiteral("get_transactions"),
             QJsonObject{{QStringLiteral("txs_hashes"), QJsonArray{txid}}, {QStringLiteral("decode_as_json"), false}},
             [=](const QJsonObject &answer) {
               // The answer comes later; if another payment is pending by then, it says nothing
               // about that one.
               if (text(pendingPayment, "id") != txid)
                 return;
               const int state = verifiedPendingState(txid, answer);
               if (state == 0)
               {
                 // Both conditions are needed: a caller that permits resending and a relayRetryAt
                 // that has passed. A check started by checkPendingPayment therefore only reports.
                 if (resend && vorn_clock::seconds() >= relayRetryAt)
                   relayPendingPayment();
                 else
                   fail(StatusLine(QT_TR_NOOP("Uzel platbu zatím neeviduje. Stejnou podepsanou transakci peněženka znovu "
                                           "předá automaticky."),
                                {}, suffix));
                 return;
               }
               // A reply that is incomplete or contradicts itself leads to neither a resend nor
               // acceptance; the journal stays for the next check.
               if (state != 1 && state != 2)
               {
                 fail(StatusLine(QT_TR_NOOP("Stav platby zatím nelze ověřit. Záznam zůstává uložený a kontrola pokračuje "
                                            "automaticky."),
                                 {}, suffix));
                 return;
               }
               const auto waitForWallet = [this]() {
                 fail(QT_TR_NOOP("Síť transakci eviduje. Peněženka ověřuje místní záznam a použití mincí; kontrola "
                         "pokračuje automaticky."));
               };
               const QJsonObject lookup{{QStringLiteral("txid"), txid}};
               // In a block but not yet in the wallet: scan it, then accept only an outgoing transfer.
               const auto notShown = [=]() {
                 // A transaction still in the pool stops here and waits for a later round.
                 if (state != 2)
                 {
                   waitForWallet();
                   return;
                 }
                 call(
                     QStringLiteral("scan_tx"), QJsonObject{{QStringLiteral("txids"), QJsonArray{txid}}},
                     [=](const QJsonObject &) {
                       call(
                           QStringLiteral("get_transfer_by_txid"), lookup,
                           [=](const QJsonObject &result) {
                             if (hasOutgoingTransfer(txid, result, true))
                               accepted();
                             else
                               waitForWallet();
                           },
                           waitForWallet);
                     },
                     waitForWallet);
               };
               // The wallet's own record is tried first. An error and a reply without a suitable
               // transfer both go on to notShown.
               call(
                   QStringLiteral("get_transfer_by_txid"), lookup,
                   [=](const QJsonObject &result) {
                     if (hasOutgoingTransfer(txid, result, false))
                       accepted();
                     else
                       notShown();
                   },
                   notShown);
             });
}

// Returns 0 when the node lists the txid as missed, 1 for the pool, 2 for a block and -1 for
// anything it cannot rely on. For example, in_pool false with 5 confirmations at height 100 gives
// 2; the same reply without a height gives -1.
int NativeWallet::verifiedPendingState(const QString &txid, const QJsonObject &reply)
{
  if (!vorn_hex::lowerHex64(txid) || reply.value(QLatin1String("status")).toString() != QLatin1String("OK"))
    return -1;
  const QJsonArray txs = reply.value(QLatin1String("txs")).toArray();
  const QJsonArray missed = reply.value(QLatin1String("missed_tx")).toArray();
  // Zero opens the way to a resend, so an empty "txs" is not enough: "missed_tx" must hold exactly
  // this txid.
  if (txs.isEmpty())
    return missed.size() == 1 && missed.at(0).toString() == txid ? 0 : -1;
  if (txs.size() != 1 || !missed.isEmpty())
    return -1;
  const QJsonObject tx = txs.at(0).toObject();
  const QJsonValue inPool = tx.value(QLatin1String("in_pool"));
  const QJsonValue doubleSpend = tx.value(QLatin1String("double_spend_seen"));
  // Both flags must be real booleans, so an absent one is not read as false. A reported double
  // spend also gives -1.
  if (text(tx, "tx_hash") != txid || !inPool.isBool() || !doubleSpend.isBool() || doubleSpend.toBool())
    return -1;
  // In the pool a missing count defaults to 0 and passes; for a block it defaults to -1 and fails,
  // since at least one confirmation is required there.
  if (inPool.toBool())
    return integer(tx, "confirmations", 0) == 0 ? 1 : -1;
  return integer(tx, "confirmations", -1) > 0 && integer(tx, "block_height", -1) >= 0 ? 2 : -1;
}

// Unlike the automatic recovery, this check does not wait for syncReady() or recoveryCheckAt, and
// for an ordinary payment it never resends.
void NativeWallet::checkPendingPayment()
{
  if (!open() || operationBusy || genesisSigning || !relayPending || pendingPayment.isEmpty())
    return;
  if (text(pendingPayment, "kind") == QLatin1String("genesis-migration"))
  {
    recoverGenesisMigration();
    return;
  }
  operationBusy = true;
  status = QT_TR_NOOP("Ověřuji stav původní transakce v síti…");
  recoveryCheckAt = vorn_clock::seconds() + recoverySpacing;
  emit changed();
  recoverRelay(0, false);
}

// Run from settle() after a sync round. The time test limits it to one attempt per recoverySpacing
// however often rounds end, and an ordinary payment goes to recoverRelay with resending allowed.
void NativeWallet::maybeRecoverPayment()
{
  if (!open() || !syncReady() || operationBusy || genesisSigning || !relayPending || pendingPayment.isEmpty() ||
      vorn_clock::seconds() < recoveryCheckAt)
    return;
  recoveryCheckAt = vorn_clock::seconds() + recoverySpacing;
  if (text(pendingPayment, "kind") == QLatin1String("genesis-migration"))
  {
    recoverGenesisMigration();
    return;
  }
  operationBusy = true;
  emit changed();
  recoverRelay(0, true);
}

void NativeWallet::accepted()
{
  saveAcceptedHistory([this]() { saveAccepted(); });
}

// storeWallet sets saveCause before it calls the failure handler, which is why the message can be
// chosen from it here. Until a store succeeds, acceptedUnsaved stays set and finishAccepted() is
// not reached.
void NativeWallet::saveAccepted()
{
  storeWallet(
      [this]() {
        acceptedUnsaved = false;
        finishAccepted();
      },
      [this]() {
        // The node has the payment: what is left is the save, which the main
        // action and the recovery after each round do again.
        acceptedUnsaved = true;
        if (saveCause == vorn_save::Cause::noSpace)
          fail(QT_TR_NOOP("Uzel platbu přijal, ale peněženku se nepodařilo uložit: ve složce peněženky není dost "
                          "volného místa. Uvolni místo a použij Zopakovat uložení peněženky."));
        else if (saveCause == vorn_save::Cause::noPermission)
          fail(QT_TR_NOOP("Uzel platbu přijal, ale peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat "
                          "(chybí oprávnění). Povol zápis a použij Zopakovat uložení peněženky."));
        else
          fail(QT_TR_NOOP("Uzel platbu přijal. Uložení peněženky ještě není potvrzené; ověření se zopakuje "
                          "automaticky."));
      });
}
