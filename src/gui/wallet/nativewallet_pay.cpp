// Payments: preparation of single, batch and split payments, the address
// check, the review's commit through the relay journal and the end of an
// accepted relay.
#include <algorithm>
#include <cerrno>
#include <limits>

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include "gui/wallet/nativewallet.h"
#include "gui/common/payment_json.h"
#include "gui/common/vorn_clock.h"
#include "gui/wallet/paymentvoice.h"
#include "gui/common/vorn_mainnet.h"
#include "gui/wallet/vorn_split.h"
#include "gui/wallet/vorn_vs.h"

using vorn_payment::integer;
using vorn_payment::text;

namespace
{
constexpr int batchMaxRows = 100;
// Counts the characters of the whole input, blank lines included. Spread over 100 rows it gives
// 160 each: 95 for the address, one for the line break and 64 for the separator, spaces and
// amount.
constexpr qsizetype batchMaxLength = 16000;
// Named because it is used twice: finishAccepted sets it as the status and settleHandOver
// recognises it there. Both must use the same text, or the waiting message would stay after the
// block.
const char handedToNode[] = QT_TRANSLATE_NOOP("NativeWallet", "Transakce předána uzlu. Čeká na potvrzení v bloku.");
const char aboveBalance[] =
    QT_TRANSLATE_NOOP("NativeWallet", "Částka i se síťovým poplatkem je vyšší než zůstatek k odeslání · %1 VORN.");

// The service found too little money, or too little of it unlocked.
bool aboveSpendable(int code) { return code == -17 || code == -37; }

// Said for a single or split payment and for a batch: the cause, and what can be sent instead.
const char ringsRepeatSingle[] = QT_TRANSLATE_NOOP(
    "NativeWallet", "Platbu nelze sestavit: tato částka by se skládala z tolika drobných příjmů, že by se v jejich "
                    "kruzích opakovalo příliš mnoho stejných členů. Pošli teď menší částku a zbytek v další platbě.");
const char ringsRepeatBatch[] = QT_TRANSLATE_NOOP(
    "NativeWallet", "Hromadnou platbu nelze sestavit: její součet by se skládal z tolika drobných příjmů, že by se v "
                    "jejich kruzích opakovalo příliš mnoho stejných členů. Pošli teď méně příjemců nebo menší částky a "
                    "zbytek v další platbě.");

// Shared by transfer and transfer_split. The service only builds the transaction and returns its
// metadata; nothing goes out until send() relays it, which leaves room for the review.
QJsonObject transferParams(const QJsonArray &destinations)
{
  return QJsonObject{{QStringLiteral("destinations"), destinations},
                     {QStringLiteral("account_index"), 0},
                     {QStringLiteral("do_not_relay"), true},
                     {QStringLiteral("get_tx_metadata"), true}};
}

// With OpenAlias off, a domain name is not looked up and counts as an invalid address.
QJsonObject addressCheck(const QString &address)
{
  return QJsonObject{{QStringLiteral("address"), address},
                     {QStringLiteral("any_net_type"), false},
                     {QStringLiteral("allow_openalias"), false}};
}

// Takes its list by value, so the caller's order stays as it was.
QList<qint64> sorted(QList<qint64> values)
{
  std::sort(values.begin(), values.end());
  return values;
}
}  // namespace

// Does nothing while another operation runs or a prepared payment still waits for its decision;
// that one has to be sent or cancelled first.
void NativeWallet::prepare(const QString &recipient, const QString &amount, const QString &symbol,
                           const QString &message)
{
  if (!open() || operationBusy || !pendingPayment.isEmpty())
    return;
  // settleHandOver stops looking for the previous payment once its id is gone.
  if (!transferId.isEmpty())
    transferId.clear();
  // Comes before parsing, so this more exact refusal wins over the general message below.
  if (const StatusLine grouped = groupedAmountRefusal(amount); !grouped.isEmpty())
  {
    fail(grouped);
    return;
  }
  const qint64 atoms = parseAmount(amount);
  const QString to = recipient.trimmed();
  if (atoms <= 0 || to.isEmpty())
  {
    fail(QT_TR_NOOP("Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy."));
    return;
  }
  // Left empty when there is no message: preparePayment picks the plain transfer or attachVoice by
  // whether this object is empty.
  QJsonObject attachment;
  if (!message.isEmpty())
    attachment.insert(QStringLiteral("text"), message);
  preparePayment(to, atoms, symbol, QString(), attachment);
}

void NativeWallet::prepareWithVoice(const QString &recipient, const QString &amount, const QString &symbol,
                                    const QByteArray &data, const QString &format, const QString &message)
{
  if (!open() || operationBusy || genesisSigning || !pendingPayment.isEmpty())
    return;
  if (const StatusLine grouped = groupedAmountRefusal(amount); !grouped.isEmpty())
  {
    fail(grouped);
    return;
  }
  const qint64 atoms = parseAmount(amount);
  const QString to = recipient.trimmed();
  if (atoms <= 0 || to.isEmpty())
  {
    fail(QT_TR_NOOP("Zadej adresu příjemce a kladnou částku."));
    return;
  }
  // The recording is checked before any call, so a bad one costs no address check and never
  // reaches the journal.
  const bool accepted = vorn_voice::validMedia(data, format);
  if (!accepted)
  {
    fail(QT_TR_NOOP("Nahrávku nelze přiložit. Nahraj ji znovu nebo ji odeber."));
    return;
  }
  // JSON can't hold raw bytes, hence Base64. All three keys are set even for an empty message, so
  // the attachment counts as present.
  const QJsonObject attachment{{QStringLiteral("data"), QString::fromLatin1(data.toBase64())},
                               {QStringLiteral("format"), format},
                               {QStringLiteral("text"), message}};
  preparePayment(to, atoms, symbol, QString(), attachment);
}

// Finds the address to pay, then hands over to prepareTransfer or attachVoice. An integrated
// recipient is split to read its symbol, a plain one with a typed symbol is made integrated, and a
// plain one without a symbol is paid as it is. Each step starts in the reply to the one before and
// ends in fail() if something does not fit.
void NativeWallet::preparePayment(const QString &recipient, qint64 amount, const QString &symbol,
                                  const QString &altarOffering, const QJsonObject &attachment)
{
  if (!syncReady())
  {
    fail(QT_TR_NOOP("Nejprve dokonči synchronizaci peněženky."));
    return;
  }
  const QString typed = symbol.trimmed();
  // An empty result means two things: nothing was typed, which is fine, or the symbol could not be
  // encoded. The test below tells them apart by looking at typed.
  const QString encoded = typed.isEmpty() ? QString() : vorn_vs::encode(typed);
  if (!typed.isEmpty() && encoded.isEmpty())
  {
    fail(QT_TR_NOOP("Variabilní symbol musí obsahovat 1 až 10 číslic."));
    return;
  }
  operationBusy = true;
  status = QT_TR_NOOP("Připravuji platbu a počítám síťový poplatek…");
  emit changed();
  // The lambdas capture by value because the parameters are references, and the caller's strings
  // may be gone when the reply comes.
  call(QStringLiteral("validate_address"), addressCheck(recipient), [=](const QJsonObject &result) {
    if (!result.value(QLatin1String("valid")).toBool() || text(result, "nettype") != QLatin1String("mainnet"))
    {
      fail(QT_TR_NOOP("Neplatná adresa VORN."));
      return;
    }
    const bool integrated = result.value(QLatin1String("integrated")).toBool();
    const bool subaddress = result.value(QLatin1String("subaddress")).toBool();
    if (!altarOffering.isEmpty() && (integrated || subaddress))
    {
      fail(QT_TR_NOOP("Oltář potřebuje hlavní příjmovou adresu VORN."));
      return;
    }
    // A plain address that passes here is a main one, so it can go to attachVoice below as the
    // standard address too.
    if (!attachment.isEmpty() && subaddress)
    {
      fail(QT_TR_NOOP("Pro zprávu nebo zvuk použij hlavní příjmovou adresu VORN."));
      return;
    }
    if (integrated)
    {
      call(QStringLiteral("split_integrated_address"), QJsonObject{{QStringLiteral("integrated_address"), recipient}},
           [=](const QJsonObject &split) {
             const QString decoded = vorn_vs::decode(text(split, "payment_id"));
             // A typed symbol must equal the one inside the address. If the address decodes to 42,
             // typing 42 or nothing goes on with 42, and typing 43 is refused.
             if (!typed.isEmpty() && typed != decoded)
             {
               fail(QT_TR_NOOP("Variabilní symbol nesouhlasí s adresou příjemce."));
               return;
             }
             if (attachment.isEmpty())
               prepareTransfer(recipient, recipient, amount, decoded, altarOffering);
             else
               attachVoice(recipient, recipient, text(split, "standard_address"), amount, decoded, attachment);
           });
      return;
    }
    if (typed.isEmpty())
    {
      if (attachment.isEmpty())
        prepareTransfer(recipient, recipient, amount, QString(), altarOffering);
      else
        attachVoice(recipient, recipient, recipient, amount, QString(), attachment);
      return;
    }
    // An integrated address is built from a main address, so a subaddress can't carry the symbol.
    if (subaddress)
    {
      fail(QT_TR_NOOP("Pro platbu s variabilním symbolem použij hlavní adresu příjemce."));
      return;
    }
    call(QStringLiteral("make_integrated_address"),
         QJsonObject{{QStringLiteral("standard_address"), recipient}, {QStringLiteral("payment_id"), encoded}},
         [=](const QJsonObject &made) {
           const QString integratedAddress = text(made, "integrated_address");
           // The service returns the payment id it used. Comparing it with the one sent makes sure
           // the new address carries the symbol the user typed.
           if (integratedAddress.isEmpty() || text(made, "payment_id") != encoded)
           {
             fail(QT_TR_NOOP("Adresu s variabilním symbolem se nepodařilo vytvořit."));
             return;
           }
           // The transaction pays the integrated address, while the journal keeps the recipient as
           // entered, so the review shows the address the user knows.
           if (attachment.isEmpty())
             prepareTransfer(integratedAddress, recipient, amount, typed, altarOffering);
           else
             attachVoice(integratedAddress, recipient, recipient, amount, typed, attachment);
         });
  });
}

void NativeWallet::prepareTransfer(const QString &address, const QString &recipient, qint64 amount,
                                   const QString &symbol, const QString &altarOffering)
{
  QJsonObject journal{{QStringLiteral("recipient"), recipient}, {QStringLiteral("variableSymbol"), symbol}};
  // Added only when there is one: the error handler of the other overload tests for the key
  // itself, not its value.
  if (!altarOffering.isEmpty())
    journal.insert(QStringLiteral("altarOffering"), altarOffering);
  const QJsonArray destinations{QJsonObject{{QStringLiteral("address"), address}, {QStringLiteral("amount"), amount}}};
  prepareTransfer(destinations, amount, journal);
}

// Builds one transaction for all destinations, checks what came back against what was asked and
// keeps it in pendingPayment for the review. Single payments and batches both come through here;
// the journal's kind tells them apart.
void NativeWallet::prepareTransfer(const QJsonArray &destinations, qint64 total, QJsonObject journal)
{
  journal.insert(QStringLiteral("historyDestinations"), destinations);
  const bool batch = text(journal, "kind") == QLatin1String("batch");
  call(
      QStringLiteral("transfer"), transferParams(destinations),
      [=](const QJsonObject &result) {
        const QString hash = text(result, "tx_hash");
        const QString metadata = text(result, "tx_metadata");
        const qint64 fee = integer(result, "fee", -1);
        // A missing fee or amount falls back to -1 and is refused, as the total is positive. The
        // amount must match to the atom, without the fee.
        if (hash.size() != 64 || metadata.isEmpty() || fee < 0 || integer(result, "amount", -1) != total)
        {
          fail(QT_TR_NOOP("Údaje připravené platby se neshodují."));
          return;
        }
        // An equal total doesn't prove an equal division: 3 and 5 asked but 4 and 4 built both
        // make 8. The lists are compared sorted, so the order of the reply doesn't matter; 5 and 3
        // match 3 and 5, and a missing amount shows as a shorter list.
        if (batch)
        {
          QList<qint64> asked;
          for (const QJsonValue &d : destinations)
            asked.append(integer(d.toObject(), "amount", 0));
          QList<qint64> built;
          const QJsonArray amounts =
              result.value(QLatin1String("amounts_by_dest")).toObject().value(QLatin1String("amounts")).toArray();
          for (const QJsonValue &a : amounts)
            built.append(integer(a, -1));
          if (sorted(asked) != sorted(built))
          {
            fail(QT_TR_NOOP("Částky jednotlivých plateb vrácené jádrem se neshodují."));
            return;
          }
        }
        // Values captured by the lambda are const, so the journal is copied before it is filled
        // in.
        QJsonObject prepared = journal;
        prepared.insert(QStringLiteral("id"), hash);
        prepared.insert(QStringLiteral("metadata"), metadata);
        // Here address is the wallet's own, the class member, not a destination as in the overload
        // above.
        prepared.insert(QStringLiteral("owner"), address);
        prepared.insert(QStringLiteral("amount"), amountText(total));
        prepared.insert(QStringLiteral("fee"), amountText(fee));
        pendingPayment = prepared;
        finish(batch ? QT_TR_NOOP("Zkontroluj všechny příjemce, částky a poplatek jedné transakce.")
                     : QT_TR_NOOP("Před odesláním ověř příjemce, částku a poplatek."));
      },
      nullptr,
      [=](int code) {
        // Only a plain payment to one recipient may be split into several transactions. A batch is
        // promised as one transaction, and an altar offering or a voice attachment belongs to a
        // single transaction id, so these get an error message instead.
        if (code == -18 && !batch && destinations.size() == 1 && !journal.contains(QLatin1String("altarOffering")) &&
            !journal.contains(QLatin1String("voice")))
        {
          prepareSplitPayment(destinations, total, journal);
          return;
        }
        if (code == -19 && address == QLatin1String(vorn_mainnet::founder))
        {
          fail(QT_TR_NOOP("Genesis potřebuje nejprve převod na vlastní adresu. Použij Připravit převod Genesis."));
          return;
        }
        // The fee comes out of the same balance: the refusal names what can be sent.
        if (aboveSpendable(code) && !unlocked.isEmpty())
        {
          fail(StatusLine(aboveBalance, {unlocked}));
          return;
        }
        // The general message is the fallback; the repeated rings replace it when they are the
        // cause. The code is added only when there is one, as 0 stands for none here.
        StatusLine message =
            batch ? QT_TR_NOOP("Hromadnou platbu nelze sestavit jako jednu transakci. Zkontroluj dostupný zůstatek nebo "
                               "zkrať seznam.")
                  : QT_TR_NOOP("Platbu se nepodařilo připravit. Ověř adresu, spojení a dostupný zůstatek včetně poplatku.");
        if (ringsWouldRepeat())
          message = StatusLine(batch ? ringsRepeatBatch : ringsRepeatSingle);
        fail(code != 0 ? message.withCode(code) : message);
      });
}

// Depends on the errorMessage of the call that just failed, so ask only from an error handler. If
// the service worded it differently, the callers would fall back to their general message.
bool NativeWallet::ringsWouldRepeat() const
{
  // The service's own words, as its decoy check refuses the rings it drew.
  return errorMessage.contains(QLatin1String("Transaction sanity check failed"));
}

// Second attempt at a payment that did not fit into one transaction, with the same destinations.
// Its errors are final: nothing is tried after it.
void NativeWallet::prepareSplitPayment(const QJsonArray &destinations, qint64 total, QJsonObject journal)
{
  journal.insert(QStringLiteral("historyDestinations"), destinations);
  status = QT_TR_NOOP("Připravuji části velké platby a počítám celkový poplatek…");
  emit changed();
  call(
      QStringLiteral("transfer_split"), transferParams(destinations),
      [=](const QJsonObject &result) { splitPrepared(result, total, journal); }, nullptr,
      [this](int code) {
        if (aboveSpendable(code) && !unlocked.isEmpty())
          fail(StatusLine(aboveBalance, {unlocked}));
        else if (ringsWouldRepeat())
          fail(StatusLine(ringsRepeatSingle).withCode(code));
        else
          fail(StatusLine(QT_TR_NOOP("Velkou platbu se nepodařilo připravit.")).withCode(code));
      });
}

void NativeWallet::splitPrepared(const QJsonObject &result, qint64 total, QJsonObject journal)
{
  qint64 feeAtoms = 0;
  // An empty list means that the parts did not add up or could not be read; feeAtoms is filled in
  // by the same call.
  const QJsonArray parts = vorn_split::decode(result, total, feeAtoms);
  if (parts.isEmpty())
  {
    fail(QT_TR_NOOP("Údaje připravené platby se neshodují."));
    return;
  }
  journal.insert(QStringLiteral("owner"), address);
  journal.insert(QStringLiteral("totalAtoms"), total);
  journal.insert(QStringLiteral("feeAtoms"), feeAtoms);
  journal.insert(QStringLiteral("amount"), amountText(total));
  journal.insert(QStringLiteral("fee"), amountText(feeAtoms));
  journal.insert(QStringLiteral("parts"), parts);
  // Makes the first part the current one; finishAccepted moves on to the next after each accepted
  // relay. It comes before the size check, so the measured journal includes the selected part.
  vorn_split::selectPart(journal, 0);
  // The journal has to be on disk before anything is relayed, so one that is too large is refused
  // now and not in the middle of sending.
  if (QJsonDocument(journal).toJson(QJsonDocument::Compact).size() > vorn_payment::relayJournalLimit)
  {
    fail(QT_TR_NOOP("Platba je pro místní záznam příliš velká. Zkus menší částku."));
    return;
  }
  pendingPayment = journal;
  finish(QT_TR_NOOP("Před odesláním ověř příjemce, částku a poplatek."));
}

// Reads the whole list before the first call to the service: one bad line refuses it all. Then
// validateBatch asks about each address and prepareTransfer builds the transaction.
void NativeWallet::prepareBatch(const QString &input)
{
  if (!open() || busy() || !pendingPayment.isEmpty())
    return;
  if (!syncReady())
  {
    fail(QT_TR_NOOP("Nejprve dokonči synchronizaci peněženky."));
    return;
  }
  if (input.size() > batchMaxLength)
  {
    fail(QT_TR_NOOP("Seznam hromadné platby je příliš dlouhý."));
    return;
  }
  // ASCII classes only: \s must not take other scripts' spaces as separators.
  static const QRegularExpression row(QStringLiteral("^([1-9A-HJ-NP-Za-km-z]{95})\\s*[;,]\\s*(.+)$"));
  QJsonArray destinations;
  QJsonArray recipients;
  QSet<QString> seen;
  qint64 total = 0;
  const QStringList lines = input.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i)
  {
    const QString line = lines.at(i).trimmed();
    if (line.isEmpty())
      continue;
    // Blank lines are skipped but still counted, so the number in a message is the line the user
    // sees: with the second line blank, the next one is 3.
    const qsizetype number = i + 1;
    const QRegularExpressionMatch match = row.match(line);
    if (const StatusLine grouped = groupedAmountRefusal(match.captured(2), number); !grouped.isEmpty())
    {
      fail(grouped);
      return;
    }
    // A line that doesn't match gets amount 0 and so the same refusal as a zero amount.
    const qint64 amount = match.hasMatch() ? parseAmount(match.captured(2)) : 0;
    if (amount < 1)
    {
      fail(StatusLine(QT_TR_NOOP("Řádek %1: zadej adresu VORN bez VS a kladnou částku s nejvýše osmi desetinnými místy."),
                      {QString::number(number)}));
      return;
    }
    const QString to = match.captured(1);
    if (seen.contains(to))
    {
      fail(StatusLine(QT_TR_NOOP("Řádek %1: příjemce už je v seznamu."), {QString::number(number)}));
      return;
    }
    // Tested by subtraction before the sum is made, since signed overflow is undefined. With 5
    // atoms left below the maximum, an amount of 6 is refused and 5 still fits.
    if (amount > std::numeric_limits<qint64>::max() - total)
    {
      fail(QT_TR_NOOP("Celková částka je příliš vysoká."));
      return;
    }
    // Stands before the append, so the hundredth recipient is taken and the next one refused.
    if (destinations.size() >= batchMaxRows)
    {
      fail(QT_TR_NOOP("Hromadná platba potřebuje 2 až 100 příjemců."));
      return;
    }
    total += amount;
    seen.insert(to);
    // Two lists in the same order: destinations holds atoms for the service, recipients the
    // formatted amounts for the review.
    destinations.append(QJsonObject{{QStringLiteral("address"), to}, {QStringLiteral("amount"), amount}});
    recipients.append(QJsonObject{{QStringLiteral("address"), to}, {QStringLiteral("amount"), amountText(amount)}});
  }
  if (destinations.size() < 2)
  {
    fail(QT_TR_NOOP("Hromadná platba potřebuje 2 až 100 příjemců."));
    return;
  }
  operationBusy = true;
  status = QT_TR_NOOP("Ověřuji příjemce a počítám síťový poplatek…");
  emit changed();
  validateBatch(destinations, recipients, total, 0);
}

// Checks one address per call and calls itself from the reply with the next index. With three
// recipients it asks at 0, 1 and 2, and at 3 it builds the transfer; the first refusal ends the
// chain.
void NativeWallet::validateBatch(const QJsonArray &destinations, const QJsonArray &recipients, qint64 total,
                                 qint64 index)
{
  if (index == destinations.size())
  {
    prepareTransfer(destinations, total,
                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("batch")},
                                {QStringLiteral("recipients"), recipients}});
    return;
  }
  call(
      QStringLiteral("validate_address"), addressCheck(text(destinations.at(index).toObject(), "address")),
      [=](const QJsonObject &result) {
        if (result.value(QLatin1String("valid")).toBool() &&
            text(result, "nettype") == QLatin1String("mainnet") &&
            !result.value(QLatin1String("integrated")).toBool())
        {
          validateBatch(destinations, recipients, total, index + 1);
          return;
        }
        // Counts recipients, not input lines, so blank lines do not shift this number.
        fail(StatusLine(QT_TR_NOOP("Příjemce %1 nemá platnou adresu VORN bez VS."), {QString::number(index + 1)}));
      },
      [this]() { fail(QT_TR_NOOP("Adresy příjemců se nepodařilo ověřit.")); });
}

void NativeWallet::cancelReview()
{
  // Once relaying has begun the payment may already be with the node, so it can't be dropped here
  // any more.
  if (operationBusy || relayPending)
    return;
  pendingPayment = QJsonObject();
  status.clear();
  emit changed();
}

void NativeWallet::checkRecipient(const QString &candidate)
{
  if (!open() || busy())
    return;
  const QString checked = candidate.trimmed();
  // Starts as invalid, so a text of the wrong form needs only the signal below and no call to the
  // service.
  recipientValidation = {{QStringLiteral("address"), checked}, {QStringLiteral("state"), QStringLiteral("invalid")}};
  static const QRegularExpression form(
      QStringLiteral("\\A[1-9A-HJ-NP-Za-km-z]{95}(?:[1-9A-HJ-NP-Za-km-z]{11})?\\z"));
  if (!form.match(checked).hasMatch())
  {
    emit changed();
    return;
  }
  operationBusy = true;
  recipientValidation.insert(QStringLiteral("state"), QStringLiteral("checking"));
  emit changed();
  // Ends the check for both outcomes of the call. The address goes with its state, so the page can
  // tell which text the verdict is for. A failed call gives unavailable, which says nothing about
  // the address.
  const auto settle = [this, checked](const QString &state) {
    recipientValidation = {{QStringLiteral("address"), checked}, {QStringLiteral("state"), state}};
    operationBusy = false;
    emit changed();
  };
  call(
      QStringLiteral("validate_address"), addressCheck(checked),
      [settle](const QJsonObject &result) {
        const bool valid = result.value(QLatin1String("valid")).toBool() &&
                           result.value(QLatin1String("nettype")).toString() == QLatin1String("mainnet");
        settle(valid ? QStringLiteral("valid") : QStringLiteral("invalid"));
      },
      [settle]() { settle(QStringLiteral("unavailable")); });
}

// Commits the reviewed payment, or resumes one already under way. The order is fixed: journal on
// disk, then relayPending, then the relay, so that a crash in between leaves a record to recover
// from.
void NativeWallet::send()
{
  if (!open() || pendingPayment.isEmpty() || operationBusy)
    return;
  if (relayPending)
  {
    // The node has already accepted this payment; only saving the wallet remains, so it is not
    // relayed again.
    if (acceptedUnsaved)
    {
      operationBusy = true;
      status = QT_TR_NOOP("Ukládám peněženku…");
      emit changed();
      saveAccepted();
    }
    else if (text(pendingPayment, "kind") == QLatin1String("genesis-migration"))
      recoverGenesisMigration();
    else
      relayPendingPayment();
    return;
  }
  // The time it was sent goes with it: a recovery after a restart shows the
  // payment at this time, not at the restart's.
  QJsonObject journal = pendingPayment;
  journal.insert(QStringLiteral("sentAt"), vorn_clock::wallSeconds());
  if (!writeRelayJournal(journal))
  {
    // Read at once, because the removal below may change errno.
    const vorn_save::Cause cause = vorn_save::ofErrno(errno);
    // Nothing was relayed, so nothing may stay behind to be relayed at the
    // next unlock: a journal renamed into place whose folder could not be
    // synced goes too.
    QFile::remove(walletDirectory.absoluteFilePath(QStringLiteral("relay.json")));
    if (cause == vorn_save::Cause::noSpace)
      fail(QT_TR_NOOP("Platba nebyla odeslána: záznam platby nelze uložit, ve složce peněženky není dost volného "
                      "místa. Uvolni místo na disku a odešli ji znovu."));
    else if (cause == vorn_save::Cause::noPermission)
      fail(QT_TR_NOOP("Platba nebyla odeslána: záznam platby nelze uložit, do složky peněženky nelze zapisovat "
                      "(chybí oprávnění). Povol zápis a odešli ji znovu."));
    else
      fail(QT_TR_NOOP("Platba nebyla odeslána: záznam platby se nepodařilo bezpečně uložit."));
    return;
  }
  // Replaced only after the write, so memory and relay.json hold the same sentAt.
  pendingPayment = journal;
  relayPending = true;
  relayPendingPayment();
}

// Runs after an accepted relay. If parts remain, it relays the next one; otherwise it stores the
// attachment, removes the journal and resets the relay state, in that order.
void NativeWallet::finishAccepted()
{
  const QJsonArray parts = pendingPayment.value(QLatin1String("parts")).toArray();
  const int index = pendingPayment.value(QLatin1String("partIndex")).toInt(0);
  // With three parts, indexes 0 and 1 go on to the next part and index 2 falls through to the
  // closing steps. A payment without parts goes straight there.
  if (!parts.isEmpty() && index + 1 < parts.size())
  {
    // Each part is its own transaction, sent now: its row and receipt show
    // this time, not the first part's.
    QJsonObject next = pendingPayment;
    vorn_split::selectPart(next, index + 1);
    next.insert(QStringLiteral("sentAt"), vorn_clock::wallSeconds());
    // The next part is on disk before it becomes current and is relayed, so a restart finds the
    // part that was being sent.
    if (!writeRelayJournal(next))
    {
      fail(QT_TR_NOOP("Platbu se nepodařilo bezpečně uložit."));
      return;
    }
    pendingPayment = next;
    // The failures and the waiting time belonged to the part before; the new one starts without
    // them.
    relayFailures = 0;
    relayRetryAt = 0;
    relayPendingPayment();
    return;
  }
  // The journal still holds the message or sound, so it may be removed only after this has
  // succeeded.
  if (!saveAcceptedVoice())
  {
    fail(QT_TR_NOOP("Platba byla předána. Uložení zprávy nebo zvuku se dokončí automaticky; původní záznam zůstává "
            "zachovaný."));
    return;
  }
  // Copied now with the transaction id, because pendingPayment is emptied before the upload at the
  // end.
  QJsonObject voice = pendingPayment.value(QLatin1String("voice")).toObject();
  voice.insert(QStringLiteral("id"), pendingPayment.value(QLatin1String("id")));
  transferId = text(pendingPayment, "id");
  // If the file can't be removed, pendingPayment and relayPending stay set, so the payment does
  // not look closed while its journal still exists.
  if (!QFile::remove(walletDirectory.absoluteFilePath(QStringLiteral("relay.json"))))
  {
    fail(QT_TR_NOOP("Platba byla předána. Záznam o předání se nepodařilo uzavřít."));
    return;
  }
  altarReceipt = text(pendingPayment, "altarOffering");
  pendingPayment = QJsonObject();
  relayPending = false;
  recoveryCheckAt = 0;
  relayRetryAt = 0;
  relayFailures = 0;
  finish(handedToNode);
  if (open())
    refresh();
  // Last, when the payment itself is closed, so the upload can't hold it up. Without a ciphertext
  // there is nothing to upload.
  if (voice.contains(QLatin1String("ciphertext")))
    uploadAcceptedVoice(voice);
}

void NativeWallet::settleHandOver(const QJsonObject &transfers)
{
  // Only its own message is cleared: if another status has replaced it since, that one stays.
  if (transferId.isEmpty() || !status.is(handedToNode))
    return;
  // The outgoing list holds only transfers in a block: the wait is over.
  for (const QJsonValue &value : transfers.value(QLatin1String("out")).toArray())
    if (text(value.toObject(), "txid") == transferId)
    {
      status.clear();
      emit changed();
      return;
    }
}
