// History: the payment receipts kept in a wallet attribute, the history rows
// built from the service's lists, and the mana sums at the end of a balance
// round.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QJsonDocument>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include "gui/common/clipboard.h"
#include "gui/common/vorn_hex.h"
#include "gui/wallet/history_row.h"
#include "gui/wallet/nativewallet.h"
#include "gui/common/payment_json.h"
#include "gui/common/vorn_mainnet.h"
#include "gui/wallet/vorn_vs.h"

using vorn_payment::integer;
using vorn_payment::text;

// Holds one JSON object that maps a transaction id to its receipt: "owner", "destinations" and,
// for payments saved by saveAcceptedHistory, "sentAt". It is read and written whole, and another
// key would leave the stored receipts unread.
const QString NativeWallet::receiptAttribute = QStringLiteral("vorn.payment.receipts.v1");

namespace
{
// The one error code that readHistoryReceipts takes as "nothing stored yet" instead of a failed
// read.
constexpr int attributeMissing = -45;

// A table in place of a pattern: a row checks one or two addresses of about
// a hundred characters.
constexpr std::array<bool, 128> base58Characters = []() {
  std::array<bool, 128> table{};
  for (char16_t c = 0; c < 128; ++c)
    table[c] = (c >= u'1' && c <= u'9') || (c >= u'A' && c <= u'Z' && c != u'I' && c != u'O') ||
               (c >= u'a' && c <= u'z' && c != u'l');
  return table;
}();

// A standard address (95 characters) or an integrated one (106).
bool historyAddress(const QString &candidate)
{
  // The length is tested first, so most other text is refused without a look at its characters.
  // This checks form only; the checksum inside an address is not verified.
  return (candidate.size() == 95 || candidate.size() == 106) &&
         std::all_of(candidate.cbegin(), candidate.cend(),
                     [](QChar c) { return c.unicode() < 128 && base58Characters[c.unicode()]; });
}

// The addresses of the rows repeat (nearly every row names the wallet's own
// account, and recipients recur): the last valid one is kept, so that a repeat
// is neither checked again nor held twice.
class Addresses
{
public:
  // The candidate when it is a valid address, else an empty text.
  QString operator()(QString candidate)
  {
    if (candidate.isEmpty())
      return QString();
    if (candidate != last)
    {
      if (!historyAddress(candidate))
        return QString();
      // A refused candidate returns before this line, so the last valid address survives it.
      // Returned copies share the same string data.
      last = std::move(candidate);
    }
    return last;
  }

private:
  // Either empty or a text that passed historyAddress, which is why equality alone is enough to
  // accept a repeat.
  QString last;
};

// Hands keep(address, amount) each destination worth keeping: a valid address and an amount of 0 or more.
template <typename Keep> void eachKeptDestination(const QJsonArray &array, Addresses &addresses, Keep keep)
{
  for (const QJsonValue &value : array)
  {
    const QJsonObject destination = value.toObject();
    // A missing amount reads as -1 and is dropped, while 0 is kept: of the amounts 5, missing and
    // 0, the first and last go on to the address check.
    const qint64 amount = integer(destination, "amount", -1);
    if (amount < 0)
      continue;
    const QString to = addresses(text(destination, "address"));
    if (!to.isEmpty())
      keep(to, amount);
  }
}

// The form for storage, with amounts as numbers; shownDestinations makes the form for display,
// with amounts as text. Both filter through eachKeptDestination, so they accept the same entries.
QJsonArray historyDestinations(const QJsonArray &array)
{
  QJsonArray kept;
  Addresses addresses;
  eachKeptDestination(array, addresses, [&](const QString &to, qint64 amount) {
    kept.append(QJsonObject{{QStringLiteral("address"), to}, {QStringLiteral("amount"), amount}});
  });
  return kept;
}

// These bytes are what is measured against receiptLimit and what is stored, so the size check
// matches the written value.
QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

QVariant destinationRow(const QString &address, const QString &amount)
{
  // The destination is created inside the variant and filled in place, which saves a copy. The
  // cast holds because the variant was made with exactly this type.
  QVariant entry(QMetaType::fromType<HistoryDestination>());
  HistoryDestination &destination = *static_cast<HistoryDestination *>(entry.data());
  destination.address = address;
  destination.amount = amount;
  return entry;
}

// The amount texts of a row repeat (a received amount is also its one
// destination's; fees are often alike): the last one is kept for reuse.
class AmountTexts
{
public:
  const QString &operator()(qint64 atoms)
  {
    // The null test covers the first call: last starts at 0, so a first request for 0 would
    // otherwise return a text not yet made. The returned reference changes with the next call, so
    // callers copy it at once.
    if (atoms != last || text.isNull())
    {
      last = atoms;
      text = amountText(atoms);
    }
    return text;
  }

private:
  qint64 last = 0;
  QString text;
};

// The kept destinations of a list, as shown.
QVariantList shownDestinations(const QJsonArray &array, Addresses &addresses, AmountTexts &amounts)
{
  QVariantList shown;
  eachKeptDestination(array, addresses, [&](const QString &to, qint64 amount) {
    shown.append(destinationRow(to, amounts(amount)));
  });
  return shown;
}

HistoryRow genesisRow(const QString &id, qint64 amount, qint64 timestamp, qint64 scannedHeight)
{
  HistoryRow row;
  row.kind = QStringLiteral("Genesis");
  row.category = QStringLiteral("genesis");
  row.height = 0;
  row.id = id;
  row.timestamp = timestamp;
  row.amount = amountText(amount);
  // The same rule as for other rows, scanned height minus block height, with a block height of 0:
  // at scanned height 500 the row shows 500. Without a scan the count is unknown, -1.
  row.confirmations = scannedHeight > 0 ? scannedHeight : qint64(-1);
  return row;
}
}  // namespace

// Reads all five lists into one block of rows, sorts small keys instead of the rows, then wraps
// each row as an entry pointing into the block. It works from its arguments alone because
// roundView calls it on a pool thread; reading wallet members here would race with the wallet's
// own thread.
QVariantList NativeWallet::transferHistory(const QJsonObject &transfers, const QJsonArray &incoming,
                                           qint64 scannedHeight, const QJsonObject &receipts)
{
  const QString genesisId = QLatin1String(vorn_mainnet::genesis_transaction);
  const QString native = QStringLiteral("native");
  const QString local = QStringLiteral("local");
  // The labels' Czech sources: the page translates them, so a row follows a
  // switch of language without waiting for the next round.
  const QString miningLabel = QStringLiteral(QT_TR_NOOP("Těžební odměna"));

  // Equal times keep the order of the lists as the service names them, and
  // each list's own order. The rows stay in the block in the order read; these
  // small keys are sorted, and the list's entries point at the rows in their order.
  struct Event
  {
    // The first three fields decide the order shown; entry is the row's position in the block and
    // plays no part in sorting.
    qint64 timestamp;
    int list;
    qsizetype index;
    size_t entry;
  };
  std::vector<Event> events;
  QExplicitlySharedDataPointer<HistoryRowBlock> block(new HistoryRowBlock);
  std::vector<HistoryRow> &entries = block->rows;
  size_t total = 0;
  // Counting first lets both vectors reserve once, so rows are not moved while the block grows.
  // The extra place is for the genesis row.
  for (const char *list : {"in", "out", "pending", "pool", "failed"})
    total += static_cast<size_t>(transfers.value(QLatin1String(list)).toArray().size());
  events.reserve(total);
  entries.reserve(total + 1);
  // Kept apart from the events, so it is appended after the sort and stands last whatever its
  // timestamp is.
  std::optional<HistoryRow> genesis;
  // Two caches, because amount and fee alternate within a row and would keep pushing each other
  // out of a single one. Accounts and recipients are split for the same reason.
  AmountTexts amounts;
  AmountTexts fees;
  Addresses accounts;
  Addresses recipients;
  // Outgoing lists first: the incoming rows look up their own sending address there.
  QHash<QString, QString> selfTransfers;
  selfTransfers.reserve(transfers.value(QLatin1String("out")).toArray().size() +
                        transfers.value(QLatin1String("pending")).toArray().size());
  // The position here is the reading order; the number is the rank among equal times. Incoming
  // rows are read third but have rank 0, so they still come before outgoing ones of the same
  // second.
  const std::pair<const char *, int> lists[] = {{"out", 1}, {"pending", 2}, {"in", 0}, {"pool", 3}, {"failed", 4}};
  for (const auto &[list, listOrder] : lists)
  {
    const QLatin1String category(list);
    const bool inOrOut = category == QLatin1String("in") || category == QLatin1String("out");
    const bool isIncoming = category == QLatin1String("in") || category == QLatin1String("pool");
    const bool isFailed = category == QLatin1String("failed");
    const QString categoryName = category;
    const QString label = QString::fromUtf8(category == QLatin1String("in")    ? QT_TR_NOOP("Příjem")
                                            : category == QLatin1String("out") ? QT_TR_NOOP("Odesláno")
                                            : isFailed                         ? QT_TR_NOOP("Platba selhala")
                                                                               : QT_TR_NOOP("Čeká na potvrzení"));
    const QJsonArray elements = transfers.value(category).toArray();
    for (qsizetype index = 0; index < elements.size(); ++index)
    {
      const QJsonObject element = elements.at(index).toObject();
      // Only the "in" and "out" lists give a height; the others stay at -1.
      const qint64 height = inOrOut ? integer(element, "height", -1) : -1;
      QString txid = text(element, "txid");
      qint64 timestamp = integer(element, "timestamp", 0);
      // A payment not yet in a block shows the time it was sent: the service
      // dates one it found again after a restart by the restart.
      if (!inOrOut && !isFailed && !receipts.isEmpty())
      {
        const qint64 sent = integer(receipts.value(txid).toObject(), "sentAt", 0);
        if (sent > 0)
          timestamp = sent;
      }
      const qint64 amount = integer(element, "amount", -1);
      // Taken out before an event is made, so the genesis output does not also appear as an
      // ordinary incoming row.
      if (category == QLatin1String("in") && height == 0 && txid == genesisId)
      {
        genesis = genesisRow(txid, amount, timestamp, scannedHeight);
        continue;
      }
      const bool mining = text(element, "type") == QLatin1String("block");

      QString accountAddress = accounts(text(element, "address"));
      QVariantList shown;
      QString source;
      QString from;
      if (!isIncoming)
      {
        // Remembers which of the wallet's addresses sent this transaction, for an incoming row
        // with the same id. Failed payments are left out, as they must not name a sender.
        if (!isFailed && !accountAddress.isEmpty() && vorn_hex::lowerHex64(txid))
          selfTransfers.insert(txid, accountAddress);
        shown = shownDestinations(element.value(QLatin1String("destinations")).toArray(), recipients, amounts);
        source = native;
        const QJsonObject receipt = receipts.isEmpty() ? QJsonObject() : receipts.value(txid).toObject();
        if (accountAddress.isEmpty())
          accountAddress = accounts(text(receipt, "owner"));
        // The receipt steps in only when the service gave no usable destination at all; the two
        // lists are not mixed. The source then tells the reader which one is shown, and is cleared
        // below if both are empty.
        if (shown.isEmpty())
        {
          shown = shownDestinations(receipt.value(QLatin1String("destinations")).toArray(), recipients, amounts);
          source = local;
        }
        from = accountAddress;
      }
      else
      {
        // An incoming row has one destination: the receiving account with the whole amount.
        if (!accountAddress.isEmpty() && amount >= 0)
        {
          shown.append(destinationRow(accountAddress, amounts(amount)));
          source = native;
        }
        // Stays empty unless the same transaction was seen in "out" or "pending", that is, when
        // the wallet paid itself.
        from = selfTransfers.value(txid);
      }
      if (shown.isEmpty())
        source.clear();

      const qint64 fee = integer(element, "fee", -1);
      const qint64 threshold = mining ? 60 : 10;
      qint64 confirmations = 0;
      // With scanned height 100 and block height 95 there are 5 confirmations, so 5 remain for a
      // payment and 55 for a mining reward. The lower bound of 0 covers a block above the scanned
      // height, and -1 means unknown. Pending and pool rows have 0 confirmations, so their full
      // threshold remains.
      if (inOrOut)
        confirmations = height >= 0 && scannedHeight > 0 ? std::max<qint64>(0, scannedHeight - height) : -1;
      const qint64 maturity = isFailed || confirmations == -1 ? -1 : std::max<qint64>(0, threshold - confirmations);
      // Still locked after the usual threshold means that some lock beyond ordinary maturity
      // applies.
      const bool additionalLock =
          inOrOut && confirmations >= threshold && element.value(QLatin1String("locked")).toBool(false);

      // Must come before emplace_back: the current size is the index the new row is about to get.
      events.push_back(Event{timestamp, listOrder, index, entries.size()});
      HistoryRow &row = entries.emplace_back();
      row.kind = mining ? miningLabel : label;
      row.category = categoryName;
      row.height = height;
      // The id is moved away only here, after its last use as a key for receipts and
      // selfTransfers.
      row.id = std::move(txid);
      row.timestamp = timestamp;
      row.amount = amounts(amount);
      row.variableSymbol = vorn_vs::decode(text(element, "payment_id"));
      row.incoming = isIncoming;
      row.failed = isFailed;
      row.mining = mining;
      row.sourceAddress = std::move(from);
      row.accountAddress = std::move(accountAddress);
      row.destinations = std::move(shown);
      row.destinationSource = std::move(source);
      if (fee >= 0)
        row.fee = fees(fee);
      row.note = text(element, "note");
      row.doubleSpendSeen = element.value(QLatin1String("double_spend_seen")).toBool(false);
      row.confirmations = confirmations;
      row.maturityRemaining = maturity;
      row.additionalLock = additionalLock;
    }
  }
  // Falls back to the output list when the "in" list had no genesis entry. No time is read from an
  // output, so the row gets timestamp 0.
  if (!genesis)
    for (const QJsonValue &value : incoming)
    {
      const QJsonObject output = value.toObject();
      const qint64 amount = integer(output, "amount", -1);
      if (integer(output, "block_height", -1) == 0 && text(output, "tx_hash") == genesisId && amount > 0)
      {
        genesis = genesisRow(genesisId, amount, 0, scannedHeight);
        break;
      }
    }
  // Newest first. List rank and index together are unique, so no two events compare equal and the
  // result is fixed even though std::sort is not stable.
  std::sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
    if (a.timestamp != b.timestamp)
      return a.timestamp > b.timestamp;
    return a.list != b.list ? a.list < b.list : a.index < b.index;
  });
  // Moving the row out leaves the optional engaged, so the same test still holds below, where the
  // last index is taken for it.
  if (genesis)
    entries.push_back(std::move(*genesis));
  // Taken after the last change to the rows: from here on they are reached through a pointer to
  // const, and the block lives as long as any entry refers to it.
  const QExplicitlySharedDataPointer<const HistoryRowBlock> shared(block.data());
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(entries.size()));
  const auto entryAt = [&](size_t index) {
    return QVariant::fromValue(HistoryEntry{shared, static_cast<qsizetype>(index)});
  };
  for (const Event &event : events)
    rows.append(entryAt(event.entry));
  if (genesis)
    rows.append(entryAt(entries.size() - 1));
  return rows;
}

NativeWallet::RoundView NativeWallet::roundView(const QJsonObject &transfers, const QJsonArray &outputs,
                                                qint64 scannedHeight, const QJsonObject &receipts)
{
  RoundView view;
  view.history = transferHistory(transfers, outputs, scannedHeight, receipts);
  // The service writes "vorn_mana" only where it is true: a missing flag
  // is an ordinary output, so the sums are shown beside ordinary outputs.
  for (const QJsonValue &value : outputs)
  {
    const QJsonObject output = value.toObject();
    if (!output.value(QLatin1String("vorn_mana")).toBool(false) || output.value(QLatin1String("spent")).toBool(false))
      continue;
    const qint64 amount = integer(output, "amount", 0);
    // Everything unspent that cannot be used now counts as maturing, frozen outputs included. With
    // 30 unlocked, 20 frozen and 5 locked, 30 are available and 55 minus 30, so 25, are maturing.
    if (output.value(QLatin1String("unlocked")).toBool(false) && !output.value(QLatin1String("frozen")).toBool(false))
      view.manaAvailable += amount;
    else
      view.manaMaturing += amount;
  }
  return view;
}

// Each reply handler calls exactly one of the two callbacks. historyReceipts changes only on
// success, so a failed read keeps the receipts known before.
void NativeWallet::readHistoryReceipts(std::function<void()> onLoaded, std::function<void()> onFailed)
{
  call(
      QStringLiteral("get_attribute"), QJsonObject{{QStringLiteral("key"), receiptAttribute}},
      [this, onLoaded, onFailed](const QJsonObject &result) {
        const QByteArray value = text(result, "value").toUtf8();
        if (value.isEmpty())
        {
          historyReceipts = QJsonObject();
          onLoaded();
          return;
        }
        // Oversized or unreadable content is reported as a failure, not as an empty set; otherwise
        // the next save would replace the stored value with a nearly empty one.
        if (value.size() > vorn_payment::receiptLimit)
        {
          onFailed();
          return;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(value, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
        {
          onFailed();
          return;
        }
        historyReceipts = document.object();
        onLoaded();
      },
      nullptr,
      [this, onLoaded, onFailed](int code) {
        if (code != attributeMissing)
        {
          onFailed();
          return;
        }
        historyReceipts = QJsonObject();
        onLoaded();
      });
}

// Adds receipts for transactions the service lists with their destinations. It is an extra and
// must not stop the round: then runs after a failed read, an oversized result and a failed write
// too.
void NativeWallet::mergeHistoryReceipts(const QJsonObject &transferLists, std::function<void()> then)
{
  readHistoryReceipts(
      [this, transferLists, then]() {
        QJsonObject merged = historyReceipts;
        // The order matters: a transaction present in both lists takes its receipt from "out".
        for (const char *list : {"out", "pending"})
          for (const QJsonValue &value : transferLists.value(QLatin1String(list)).toArray())
          {
            const QJsonObject entry = value.toObject();
            const QString txid = text(entry, "txid");
            const QString owner = text(entry, "address");
            const QJsonArray destinations = historyDestinations(entry.value(QLatin1String("destinations")).toArray());
            // The first entry seen for a transaction wins; a stored receipt is never replaced here.
            if (vorn_hex::lowerHex64(txid) && historyAddress(owner) && !destinations.isEmpty() && !merged.contains(txid))
              merged.insert(txid, QJsonObject{{QStringLiteral("owner"), owner},
                                              {QStringLiteral("destinations"), destinations}});
          }
        // Without this test the attribute would be written again even when nothing new was found.
        if (merged == historyReceipts)
        {
          then();
          return;
        }
        const QByteArray value = compact(merged);
        if (value.size() > vorn_payment::receiptLimit)
        {
          then();
          return;
        }
        call(
            QStringLiteral("set_attribute"),
            QJsonObject{{QStringLiteral("key"), receiptAttribute}, {QStringLiteral("value"), QString::fromUtf8(value)}},
            [this, merged, then](const QJsonObject &) {
              // Memory follows only after the write succeeded, so historyReceipts does not hold
              // receipts the wallet has not stored.
              historyReceipts = merged;
              then();
            },
            then);
      },
      then);
}

QJsonObject NativeWallet::shownReceipts() const
{
  // The journal's time of a payment being recovered, before its receipt has it.
  const QString id = text(pendingPayment, "id");
  const qint64 sent = integer(pendingPayment, "sentAt", 0);
  QJsonObject receipt = historyReceipts.value(id).toObject();
  // A time already in the stored receipt wins over the journal's.
  if (!relayPending || sent <= 0 || !vorn_hex::lowerHex64(id) || receipt.contains(QLatin1String("sentAt")))
    return historyReceipts;
  // Works on copies, so the added time is shown but not stored. If there is no receipt yet, the
  // entry holds only "sentAt", and the row's owner and destinations are still looked up as if none
  // existed.
  receipt.insert(QStringLiteral("sentAt"), sent);
  QJsonObject receipts = historyReceipts;
  receipts.insert(id, receipt);
  return receipts;
}

// Stores who was paid by the pending payment. An incomplete record is passed over silently and a
// storage failure sets a warning, but then is called either way, so the payment's next step does
// not depend on the receipt.
void NativeWallet::saveAcceptedHistory(std::function<void()> then)
{
  const QString id = text(pendingPayment, "id");
  const QString owner = text(pendingPayment, "owner");
  if (!vorn_hex::lowerHex64(id) || owner != address || !historyAddress(owner))
  {
    then();
    return;
  }
  QJsonArray destinations = historyDestinations(pendingPayment.value(QLatin1String("historyDestinations")).toArray());
  const QJsonArray parts = pendingPayment.value(QLatin1String("parts")).toArray();
  if (!parts.isEmpty())
  {
    const qint64 index = integer(pendingPayment, "partIndex", -1);
    // A part replaces the amount of the destination, which is clear only when there is exactly
    // one.
    if (index < 0 || index >= parts.size() || destinations.size() != 1)
    {
      then();
      return;
    }
    const qint64 atoms = integer(parts.at(index).toObject(), "atoms", -1);
    if (atoms < 1)
    {
      then();
      return;
    }
    QJsonObject only = destinations.at(0).toObject();
    // Replaces the amount with that of the current part: for a destination of 100 with parts of 40
    // and 60 and partIndex 1, the receipt says 60.
    only.insert(QStringLiteral("amount"), atoms);
    destinations = QJsonArray{only};
  }
  if (destinations.isEmpty())
  {
    then();
    return;
  }
  QJsonObject receipt{{QStringLiteral("owner"), owner}, {QStringLiteral("destinations"), destinations}};
  const qint64 sent = integer(pendingPayment, "sentAt", 0);
  if (sent > 0)
    receipt.insert(QStringLiteral("sentAt"), sent);
  const auto warn = [this, then]() {
    historyReceiptWarning = QT_TR_NOOP("Záložní záznam příjemce nelze uložit. Historie používá údaje nativního jádra.");
    emit changed();
    then();
  };
  readHistoryReceipts(
      [this, id, receipt, then, warn]() {
        if (historyReceipts.value(id).toObject() == receipt)
        {
          then();
          return;
        }
        QJsonObject updated = historyReceipts;
        // Unlike the merge, this replaces an existing receipt for the id, because the payment's
        // own record also knows the time it was sent.
        updated.insert(id, receipt);
        const QByteArray value = compact(updated);
        if (value.size() > vorn_payment::receiptLimit)
        {
          warn();
          return;
        }
        call(
            QStringLiteral("set_attribute"),
            QJsonObject{{QStringLiteral("key"), receiptAttribute}, {QStringLiteral("value"), QString::fromUtf8(value)}},
            [this, updated, then](const QJsonObject &) {
              historyReceipts = updated;
              then();
            },
            warn);
      },
      warn);
}

// Accepts both shapes of reply, a single "transfer" object and a "transfers" array. A pending
// transfer counts only when confirmedOnly is false; incoming and failed ones do not match.
bool NativeWallet::hasOutgoingTransfer(const QString &txid, const QJsonObject &reply, bool confirmedOnly)
{
  if (!vorn_hex::lowerHex64(txid))
    return false;
  const auto matches = [&](const QJsonObject &transfer) {
    const QString type = text(transfer, "type");
    return text(transfer, "txid") == txid &&
           (type == QLatin1String("out") || (type == QLatin1String("pending") && !confirmedOnly));
  };
  if (matches(reply.value(QLatin1String("transfer")).toObject()))
    return true;
  for (const QJsonValue &value : reply.value(QLatin1String("transfers")).toArray())
    if (matches(value.toObject()))
      return true;
  return false;
}

// Fetches the outputs, has roundView build rows and sums on a pool thread, and takes the result
// over on the wallet's own thread before founderCheckOrStore. If the outputs cannot be read, the
// history is still built from the transfer lists, and both mana texts are cleared so that no old
// sum remains on show.
void NativeWallet::manaBalances(const QJsonObject &transferLists)
{
  call(
      QStringLiteral("incoming_transfers"),
      QJsonObject{{QStringLiteral("transfer_type"), QStringLiteral("all")}, {QStringLiteral("account_index"), 0}},
      [this, transferLists](const QJsonObject &result) {
        const QJsonArray outputs = result.value(QLatin1String("transfers")).toArray();
        // The rows and sums are built on a pool thread from copies; the round
        // goes on here, unless the wallet was closed meanwhile.
        const qint64 asked = generation;
        // Shared, so that the promise outlives this handler and stays valid until the pool task
        // has finished with it.
        auto built = std::make_shared<QPromise<RoundView>>();
        built->future().then(this, [this, asked, outputs](const RoundView &view) {
          // Testing open() alone would let rows built for one wallet appear in another opened
          // since; the generation tells them apart.
          if (asked != generation || !open())
            return;
          // The rows shown before are released on the pool as well.
          QThreadPool::globalInstance()->start([previous = std::exchange(history, view.history)]() mutable {
            previous.clear();
          });
          emit historyLoaded();
          // manaConfirmed receives the maturing sum, so it does not include what manaAvailable
          // shows.
          manaAvailable = amountText(view.manaAvailable);
          manaConfirmed = amountText(view.manaMaturing);
          founderCheckOrStore(outputs);
        });
        // Height and receipts are captured here, on the wallet's thread, so the task itself reads
        // no member.
        QThreadPool::globalInstance()->start(
            [built, transferLists, outputs, height = scannedHeight, receipts = shownReceipts()]() {
              // The continuation above runs only once finish is called, so the result must be
              // added before it.
              built->start();
              built->addResult(roundView(transferLists, outputs, height, receipts));
              built->finish();
            });
      },
      [this, transferLists]() {
        history = transferHistory(transferLists, QJsonArray(), scannedHeight, shownReceipts());
        manaAvailable.clear();
        manaConfirmed.clear();
        syncFailed(QT_TR_NOOP("Zůstatek se nepodařilo ověřit."));
      });
}

// For the founder's address, a genesis output listed as unspent is first confirmed through
// checkGenesisInput; any other case stores at once. A spent or unknown answer ends the round as
// failed, and nothing is stored.
void NativeWallet::founderCheckOrStore(const QJsonArray &outputs)
{
  if (address == QLatin1String(vorn_mainnet::founder))
    for (const QJsonValue &value : outputs)
    {
      const QJsonObject output = value.toObject();
      // A missing "spent" counts as spent: no check on incomplete data.
      if (text(output, "tx_hash") != QLatin1String(vorn_mainnet::genesis_transaction) ||
          integer(output, "block_height", -1) != 0 || output.value(QLatin1String("spent")).toBool(true))
        continue;
      checkGenesisInput(text(output, "key_image"), [this](int spent) {
        if (spent == 0)
          storeAndFinish();
        else if (spent == 1)
        {
          syncFailed(QT_TR_NOOP("Genesis už je utracený. Oprav historii peněženky."));
          // Started after syncFailed, so this interval of 15 seconds replaces one that may already
          // be running.
          syncTimer.start(15000);
        }
        else
          syncFailed(QT_TR_NOOP("Stav Genesis v blockchainu nelze ověřit."));
      });
      // The callback finishes the round; going on to the call below would store before the answer
      // is judged.
      return;
    }
  storeAndFinish();
}

void NativeWallet::copyHistoryAddress(const QString &candidate)
{
  // Only what history itself accepts reaches the clipboard: the text comes from
  // receipts and service replies.
  if (open() && historyAddress(candidate))
    vorn_clipboard::put(candidate);
}
