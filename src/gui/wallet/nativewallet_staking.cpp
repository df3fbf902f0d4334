// Staking: the wallet's positions, and deposits and withdrawals prepared for
// review; they are relayed like any payment.
#include <limits>
#include <utility>

#include "gui/wallet/nativewallet.h"
#include "gui/common/payment_json.h"

using vorn_payment::integer;
using vorn_payment::text;

namespace
{
// Checked before a deposit request is sent to the service: 90 days passes, 60 ends in
// prepareStake's refusal.
bool allowedTerm(int days) { return days == 10 || days == 30 || days == 90 || days == 180 || days == 365; }
}  // namespace

// The comparison is strict: with a staking height of 1000, a network count of 1000 is not enough
// and 1001 is. syncReady() comes along, so staking also stops whenever the wallet falls behind.
bool NativeWallet::stakingSynchronized() const { return syncReady() && networkBlocks > stakingHeight(); }

// Reloads the positions under operationBusy and decides whether deposits and withdrawals may be
// prepared at all.
void NativeWallet::loadStakes()
{
  if (!open() || operationBusy || genesisSigning || !stakingSynchronized())
    return;
  // Dropped before the call, so both prepare methods refuse while the list is loading and after a
  // failed load, until a later load finds staking active.
  stakingReady = false;
  operationBusy = true;
  emit changed();
  call(
      QStringLiteral("vorn_stakes"), QJsonObject(),
      [this](const QJsonObject &result) {
        // The old list is cleared only once a result has arrived; a failed call leaves it in
        // place.
        stakes.clear();
        for (const QJsonValue &value : result.value(QLatin1String("positions")).toArray())
        {
          const QJsonObject position = value.toObject();
          const QString id = text(position, "deposit_txid");
          const qint64 index = integer(position, "output_index", -1);
          const qint64 principal = integer(position, "principal", -1);
          const qint64 term = integer(position, "term_days", 0);
          // An entry that breaks a rule is skipped and the rest still load. Missing numbers fall
          // to -1 or 0 and fail these tests, and the upper bounds keep the casts to int below from
          // changing the value.
          if (id.size() != 64 || index < 0 || index > std::numeric_limits<int>::max() || principal <= 0 ||
              term <= 0 || term > std::numeric_limits<int>::max())
            continue;
          stakes.append(QVariantMap{{QStringLiteral("id"), id},
                                    {QStringLiteral("output"), static_cast<int>(index)},
                                    {QStringLiteral("amount"), amountText(principal)},
                                    {QStringLiteral("days"), static_cast<int>(term)},
                                    {QStringLiteral("withdrawal"), text(position, "withdrawal_txid")}});
        }
        // Positions are filled in even when the service does not report staking as active; only
        // the preparing of new transactions is held back.
        stakingReady = result.value(QLatin1String("active")).toBool(false);
        finish(stakingReady ? StatusLine() : StatusLine(QT_TR_NOOP("Uzel zatím nepotvrdil aktivaci stakingu.")));
      },
      [this]() { fail(QT_TR_NOOP("Staking se nepodařilo načíst. Ověř synchronizaci a zkus to znovu.")); });
}

// The state guard returns without a message, while bad input gets one. pendingPayment must be
// empty, so a prepared or unfinished payment is not replaced by a deposit.
void NativeWallet::prepareStake(const QString &amount, int days)
{
  if (!open() || operationBusy || genesisSigning || !pendingPayment.isEmpty() || !stakingReady ||
      !stakingSynchronized())
    return;
  // Comes before parsing, so an amount refused for its grouping gets its own message instead of
  // the general one.
  if (const StatusLine grouped = groupedAmountRefusal(amount); !grouped.isEmpty())
  {
    fail(grouped);
    return;
  }
  const qint64 atoms = parseAmount(amount);
  if (atoms <= 0 || !allowedTerm(days))
  {
    fail(QT_TR_NOOP("Zadej kladnou částku VORN a vyber dobu vkladu."));
    return;
  }
  // The service gets the parsed atoms and the journal gets the text made from the same number, so
  // the amount to review is the one requested, not the characters typed.
  prepareStakingTransaction(QStringLiteral("vorn_prepare_stake"),
                            QJsonObject{{QStringLiteral("amount"), atoms}, {QStringLiteral("term_days"), days}},
                            QJsonObject{{QStringLiteral("kind"), QStringLiteral("stake")},
                                        {QStringLiteral("amount"), amountText(atoms)},
                                        {QStringLiteral("days"), days}});
}

// Works only from the positions last loaded. When none matches, nothing is sent and the status
// stays unchanged.
void NativeWallet::prepareWithdrawal(const QString &deposit, int output)
{
  if (!open() || operationBusy || genesisSigning || !pendingPayment.isEmpty() || !stakingReady ||
      !stakingSynchronized())
    return;
  for (const QVariant &entry : std::as_const(stakes))
  {
    const QVariantMap position = entry.toMap();
    // The txid alone does not name a position, so the output index has to match too. A position
    // that already has a withdrawal txid is passed over.
    if (position.value(QStringLiteral("id")).toString() != deposit ||
        position.value(QStringLiteral("output")).toInt() != output ||
        !position.value(QStringLiteral("withdrawal")).toString().isEmpty())
      continue;
    // For a withdrawal the journal's "recipient" holds the deposit's txid, and the amount is the
    // text shown in the list.
    prepareStakingTransaction(
        QStringLiteral("vorn_prepare_withdrawal"),
        QJsonObject{{QStringLiteral("deposit_txid"), deposit}, {QStringLiteral("output_index"), output}},
        QJsonObject{{QStringLiteral("kind"), QStringLiteral("unstake")},
                    {QStringLiteral("recipient"), deposit},
                    {QStringLiteral("amount"), position.value(QStringLiteral("amount")).toString()}});
    return;
  }
}

// Shared end of both prepare methods: it takes operationBusy, asks the service to build the
// transaction and completes the caller's journal with the result. The journal is passed by value
// because the callback, which is mutable for this reason, adds to its own copy.
void NativeWallet::prepareStakingTransaction(const QString &method, const QJsonObject &params, QJsonObject journal)
{
  operationBusy = true;
  status = QT_TR_NOOP("Připravuji stakingovou transakci a počítám poplatek…");
  emit changed();
  call(
      method, params,
      [this, journal](const QJsonObject &result) mutable {
        const QString hash = text(result, "tx_hash");
        const QString metadata = text(result, "tx_metadata");
        const qint64 fee = integer(result, "fee", -1);
        // A fee of 0 is accepted; a missing one reads as -1 and is refused. Without metadata there
        // would be nothing to relay later.
        if (hash.size() != 64 || metadata.isEmpty() || fee < 0)
        {
          fail(QT_TR_NOOP("Jádro nevrátilo úplné údaje transakce."));
          return;
        }
        journal.insert(QStringLiteral("id"), hash);
        journal.insert(QStringLiteral("metadata"), metadata);
        // readRelayJournal compares this owner with the one it is given, and "metadata" is what
        // relayPendingPayment sends.
        journal.insert(QStringLiteral("owner"), address);
        journal.insert(QStringLiteral("fee"), amountText(fee));
        // Set only in memory here, with nothing relayed yet. From now on the prepare methods
        // refuse until it is cleared.
        pendingPayment = journal;
        finish(QT_TR_NOOP("Před odesláním ověř údaje stakingové transakce."));
      },
      [this]() {
        fail(QT_TR_NOOP("Stakingovou transakci se nepodařilo připravit. Ověř synchronizaci a dostupný zůstatek."));
      },
      [this, method](int) {
        // A deposit draws its inputs as a payment does; a withdrawal spends the staked output alone.
        if (method == QLatin1String("vorn_prepare_stake") && ringsWouldRepeat())
          fail(QT_TR_NOOP("Stakingovou transakci nelze sestavit: vklad by se skládal z tolika drobných příjmů, že by se "
                          "v jejich kruzích opakovalo příliš mnoho stejných členů. Vlož teď menší částku a zbytek v "
                          "dalším vkladu."));
        else
          fail(QT_TR_NOOP("Stakingovou transakci se nepodařilo připravit. Ověř synchronizaci a dostupný zůstatek."));
      });
}
