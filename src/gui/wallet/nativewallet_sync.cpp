// Synchronisation: the wallet's height against the network's, the service's
// refresh, and the balance verification that ends every round.
#include <QJsonArray>

#include "gui/wallet/nativewallet.h"

#include "gui/common/payment_json.h"
#include "gui/common/vorn_hex.h"

namespace
{
// Both in milliseconds. The short interval follows a failed, interrupted or incomplete round, the
// long one a round that ended with wallet and network at the same height.
constexpr int unsettledInterval = 5000;
constexpr int settledInterval = 15000;

}  // namespace

// All three heights must agree: with network and scanned height at 500 but the last verified one
// at 499, the answer is no. syncStatus counts as state as well, so any text left in it keeps
// payments recovery and staking waiting.
bool NativeWallet::syncReady() const
{
  return open() && networkBlocks > 0 && scannedHeight == networkBlocks && syncedHeight == networkBlocks &&
         syncStatus.isEmpty() && !refreshRequired && !syncHoldsBusy;
}

// Asks for a full round. If one is already running, pollSync returns at once, but the two flags
// stay set and the running round or the next poll picks them up.
void NativeWallet::refresh()
{
  if (!open())
    return;
  verifyPending = true;
  refreshRequired = true;
  syncStatus = QT_TR_NOOP("Synchronizuji peněženku…");
  emit syncChanged();
  // A running timer is left alone, so repeated requests do not keep pushing the next poll back.
  if (!syncTimer.isActive())
    syncTimer.start(unsettledInterval);
  pollSync();
}

// Both heights are dropped at once, so syncReady() is false from here on and a round under way
// fails its final comparison in finishSync. The new poll is queued, so it starts after the caller
// has returned.
void NativeWallet::routeChanged()
{
  verifyPending = true;
  refreshRequired = true;
  networkBlocks = -1;
  syncedHeight = -1;
  syncStatus = QT_TR_NOOP("Ověřuji spojení a stav peněženky…");
  emit syncChanged();
  if (open())
    QTimer::singleShot(0, this, [this]() { pollSync(); });
}

// pollPending lets only one round run at a time; each way a round can end has to clear it, or
// polling would stop for good.
void NativeWallet::pollSync()
{
  if (!open() || operationBusy || genesisSigning || pollPending)
    return;
  pollPending = true;
  // An answer that belongs to an earlier generation is dropped and does not touch the heights.
  const qint64 asked = generation;
  nodeBridge.blockCount([this, asked](qint64 count) {
    if (asked == generation)
      syncAtCount(count);
  });
}

// Second step of a round, entered with the network's count. It reads the wallet's height and then
// chooses between finishing, checking the balance and a full refresh.
void NativeWallet::syncAtCount(qint64 count)
{
  networkBlocks = count;
  if (count <= 0)
  {
    syncFailed(QT_TR_NOOP("Výška hlavní sítě není dostupná."));
    return;
  }
  // Another operation may have begun while the count was on its way. The round gives way and
  // retries in five seconds; operationBusy is not cleared, because it belongs to that operation.
  if (operationBusy || genesisSigning)
  {
    pollPending = false;
    if (count != scannedHeight)
      syncStatus = QT_TR_NOOP("Synchronizace pokračuje…");
    emit syncChanged();
    syncTimer.start(unsettledInterval);
    return;
  }
  if (count != scannedHeight || refreshRequired || verifyPending || count != syncedHeight)
    syncStatus = QT_TR_NOOP("Synchronizuji peněženku…");
  emit syncChanged();
  call(
      QStringLiteral("get_height"), QJsonObject(),
      [this](const QJsonObject &result) {
        scannedHeight = vorn_payment::integer(result, "height", -1);
        if (scannedHeight <= 0)
        {
          syncFailed(QT_TR_NOOP("Výška peněženky není dostupná."));
          return;
        }
        // Tested again because get_height is also answered later, and an operation could have
        // started in between.
        if (operationBusy || genesisSigning)
        {
          pollPending = false;
          emit syncChanged();
          syncTimer.start(unsettledInterval);
          return;
        }
        // With equal heights no refresh is needed. At 500 of 500, a syncedHeight of 500 and no
        // verification pending ends the round; otherwise only the balance is verified.
        if (!refreshRequired && scannedHeight == networkBlocks)
        {
          if (!verifyPending && scannedHeight == syncedHeight)
          {
            pollPending = false;
            syncStatus.clear();
            emit syncChanged();
            syncTimer.start(settledInterval);
            // Queued after syncStatus is cleared, because maybeRecoverPayment does nothing unless
            // syncReady() holds.
            QTimer::singleShot(0, this, [this]() { settle(); });
            return;
          }
          operationBusy = true;
          // Marks operationBusy as taken by the sync round, so syncFailed releases the flag only
          // when the round owns it.
          syncHoldsBusy = true;
          verifyPending = false;
          syncStatus = QT_TR_NOOP("Ověřuji zůstatek peněženky…");
          emit syncChanged();
          emit changed();
          balances();
          return;
        }
        operationBusy = true;
        verifyPending = true;
        syncHoldsBusy = true;
        // Cleared before the call, not after it: a refresh() arriving during the round sets it
        // again, and finishSync then schedules another round soon.
        refreshRequired = false;
        syncStatus = QT_TR_NOOP("Synchronizuji peněženku…");
        emit syncChanged();
        emit changed();
        call(
            QStringLiteral("refresh"), QJsonObject{{QStringLiteral("start_height"), 0}},
            [this](const QJsonObject &refreshed) {
              // Zero fetched blocks is a valid result; only a missing or negative number fails.
              if (vorn_payment::integer(refreshed, "blocks_fetched", -1) < 0)
                syncFailed(QT_TR_NOOP("Jádro nevrátilo výsledek synchronizace."));
              else
                readSyncedHeight();
            },
            nullptr,
            [this](int code) {
              const StatusLine line(QT_TR_NOOP("Synchronizace jádra selhala."));
              syncFailed(code != 0 ? line.withCode(code) : line);
            });
      },
      [this]() {
        scannedHeight = -1;
        syncFailed(QT_TR_NOOP("Výška peněženky není dostupná."));
      });
}

// Reads the height again after the refresh and compares it with the count taken at the start of
// the round, since a completed call alone does not show that the wallet caught up.
void NativeWallet::readSyncedHeight()
{
  call(
      QStringLiteral("get_height"), QJsonObject(),
      [this](const QJsonObject &result) {
        scannedHeight = vorn_payment::integer(result, "height", -1);
        if (scannedHeight <= 0)
        {
          syncFailed(QT_TR_NOOP("Výška peněženky není dostupná."));
          return;
        }
        if (scannedHeight == networkBlocks)
        {
          verifyPending = false;
          syncStatus = QT_TR_NOOP("Ověřuji zůstatek peněženky…");
          emit syncChanged();
          balances();
          return;
        }
        // Still behind: the round lets go of everything it holds so that other operations can run
        // between rounds. verifyPending stays set, so the balance is verified later.
        pollPending = false;
        operationBusy = false;
        syncHoldsBusy = false;
        syncStatus = QT_TR_NOOP("Synchronizace pokračuje…");
        emit syncChanged();
        emit changed();
        syncTimer.start(unsettledInterval);
      },
      [this]() {
        scannedHeight = -1;
        syncFailed(QT_TR_NOOP("Výška peněženky není dostupná."));
      });
}

// Last step of a good round. The heights are compared once more because routeChanged may have
// reset networkBlocks while the balance was being read.
void NativeWallet::finishSync(bool ok)
{
  if (!ok || scannedHeight <= 0 || scannedHeight != networkBlocks)
  {
    syncFailed(QT_TR_NOOP("Zůstatek se nepodařilo ověřit."));
    return;
  }
  syncedHeight = scannedHeight;
  pollPending = false;
  operationBusy = false;
  syncHoldsBusy = false;
  if (refreshRequired)
    syncStatus = QT_TR_NOOP("Synchronizace pokračuje…");
  else
    syncStatus.clear();
  emit syncChanged();
  emit changed();
  syncTimer.start(refreshRequired ? unsettledInterval : settledInterval);
  QTimer::singleShot(0, this, [this]() { settle(); });
}

// Common exit for failed rounds. With syncedHeight at -1 syncReady() is false, and both flags
// force a full refresh at the next poll. It may also be called while another operation is running,
// whose operationBusy it leaves set.
void NativeWallet::syncFailed(const StatusLine &line)
{
  pollPending = false;
  verifyPending = true;
  refreshRequired = true;
  syncedHeight = -1;
  syncStatus = line;
  if (syncHoldsBusy)
  {
    syncHoldsBusy = false;
    operationBusy = false;
  }
  emit syncChanged();
  emit changed();
  if (open())
    syncTimer.start(unsettledInterval);
}

void NativeWallet::settle()
{
  maybeRecoverPayment();
  refreshVoiceIndex();
}

// Chain of verification: balance, then transfers, then the receipts merged into the history, then
// manaBalances with the same transfers. The caller must already hold operationBusy; a failure of
// either call here releases it through syncFailed.
void NativeWallet::balances()
{
  const auto failed = [this]() { syncFailed(QT_TR_NOOP("Zůstatek se nepodařilo ověřit.")); };
  call(
      QStringLiteral("get_balance"), QJsonObject{{QStringLiteral("account_index"), 0}},
      [this, failed](const QJsonObject &result) {
        const qint64 total = vorn_payment::integer(result, "balance", -1);
        const qint64 spendable = vorn_payment::integer(result, "unlocked_balance", -1);
        // Missing values read as -1. A spendable part above the total, such as 7 of 5, contradicts
        // itself and fails the round before the shown amounts change.
        if (total < 0 || spendable < 0 || spendable > total)
        {
          failed();
          return;
        }
        balance = amountText(total);
        unlocked = amountText(spendable);
        QJsonObject lists;
        for (const char *flag : {"in", "out", "pending", "pool", "failed"})
          lists.insert(QLatin1String(flag), true);
        lists.insert(QStringLiteral("account_index"), 0);
        call(
            QStringLiteral("get_transfers"), lists,
            [this](const QJsonObject &transfers) {
              settleHandOver(transfers);
              mergeHistoryReceipts(transfers, [this, transfers]() { manaBalances(transfers); });
            },
            failed);
      },
      failed);
}

void NativeWallet::storeAndFinish()
{
  // The balance is verified; a store that fails says so, and the round,
  // with its store, comes again.
  storeWallet([this]() { finishSync(true); }, [this]() { syncFailed(saveFailureLine()); });
}

// Saves the wallet file and then runs exactly one of the two callbacks. saveFailed and saveCause
// are updated before that, so the callbacks can build their message from them.
void NativeWallet::storeWallet(std::function<void()> onSaved, std::function<void()> onFailed)
{
  call(
      QStringLiteral("store"), QJsonObject(),
      [this, onSaved = std::move(onSaved)](const QJsonObject &) {
        saveFailed = false;
        saveCause = vorn_save::Cause::unknown;
        // The address book is part of the wallet's file: its change is on disk too.
        if (contactsSavePending)
        {
          // The flag and the message are reset before the signals, so a slot that reacts to them
          // already finds the contact change settled.
          contactsSavePending = false;
          contactsStatus = contactsStoreMessage;
          contactsStoreMessage.clear();
          emit contactSaved();
          emit contactsChanged();
        }
        onSaved();
      },
      nullptr,
      [this, onFailed = std::move(onFailed)](int) {
        saveFailed = true;
        // errorMessage is read right here, before a further call can replace it.
        saveCause = vorn_save::ofServiceMessage(errorMessage);
        // The next round verifies the balance and stores again.
        verifyPending = true;
        onFailed();
      });
}

// Depends on the result of the last storeWallet and gives an empty line after a successful one.
StatusLine NativeWallet::saveFailureLine() const
{
  if (!saveFailed)
    return {};
  if (saveCause == vorn_save::Cause::noSpace)
    return QT_TR_NOOP("Peněženku se nepodařilo uložit: ve složce peněženky není dost volného místa. Jakmile místo "
                      "uvolníš, uložení se zopakuje samo.");
  if (saveCause == vorn_save::Cause::noPermission)
    return QT_TR_NOOP("Peněženku se nepodařilo uložit: do složky peněženky nelze zapisovat (chybí oprávnění). Jakmile "
                      "zápis povolíš, uložení se zopakuje samo.");
  return QT_TR_NOOP("Peněženku se nepodařilo uložit. Uložení se zopakuje samo.");
}

// The order matters: a waiting contact change comes first, then an accepted payment, whose path
// also has to finish that payment, and only then a plain save.
void NativeWallet::retrySave()
{
  if (!open() || busy() || contactsBusy)
    return;
  if (contactsSavePending)
  {
    retryContactsStore();
    return;
  }
  if (relayPending && acceptedUnsaved)
  {
    send();
    return;
  }
  if (!saveFailed)
    return;
  // Kept so that a successful save brings back the status shown before it.
  const StatusLine before = status;
  operationBusy = true;
  status = QT_TR_NOOP("Ukládám peněženku…");
  emit changed();
  storeWallet(
      [this, before]() {
        // The operation is finished before refresh(), because the poll that refresh() starts
        // returns at once while operationBusy is set.
        finish(before);
        refresh();
      },
      [this]() {
        // syncFailed schedules the next round but leaves this operation's busy flag, which the
        // round does not own; finish() then closes the operation.
        syncFailed(saveFailureLine());
        finish(saveFailureLine());
      });
}

// The callback is dropped, not called with an error, when the generation has changed or the wallet
// has closed. A caller cannot count on it to run.
void NativeWallet::publicRead(const QString &route, const QJsonObject &params,
                              std::function<void(QJsonObject)> callback)
{
  const qint64 asked = generation;
  nodeBridge.publicRead(route, params, [this, asked, callback = std::move(callback)](QJsonObject answer) {
    if (asked == generation && open())
      callback(answer);
  });
}

// Passes on a spent status of 0 to 2, or -1 when it is unknown. A malformed key image is answered
// immediately, before this method returns, so the caller must be ready for the callback by then.
void NativeWallet::checkGenesisInput(const QString &keyImage, std::function<void(int)> callback)
{
  if (!vorn_hex::lowerHex64(keyImage))
  {
    callback(-1);
    return;
  }
  publicRead(QStringLiteral("is_key_image_spent"), QJsonObject{{QStringLiteral("key_images"), QJsonArray{keyImage}}},
             [callback = std::move(callback)](const QJsonObject &reply) {
               const QJsonArray states = reply.value(QLatin1String("spent_status")).toArray();
               qint64 v = -1;
               if (states.size() == 1 && states.at(0).isDouble())
                 v = states.at(0).toInteger(-1);
               // A number outside the range, such as 3, and any status other than "OK" become -1,
               // so an unclear reply is not taken for unspent.
               if (reply.value(QLatin1String("status")).toString() != QLatin1String("OK") || v < 0 || v > 2)
                 v = -1;
               callback(static_cast<int>(v));
             });
}
