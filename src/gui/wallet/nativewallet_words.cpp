// Recovery words, shown for half a minute after the unlock password was
// given again, and invoices: an integrated address carrying a variable symbol.

#include "gui/common/clipboard.h"
#include "gui/common/vorn_hex.h"
#include "gui/wallet/nativewallet.h"
#include "gui/common/secrets.h"
#include "gui/wallet/vorn_vs.h"

namespace
{
constexpr int wordsShown = 30000;
// The attribute showWords() asks for through "get_attribute". Another string here would look up
// another attribute, and words kept under this one would no longer be found.
const QString personalWordsKey = QStringLiteral("vorn.personal.words.v1");
}  // namespace

void NativeWallet::reveal(const QString &password) { showWords(password, false); }

void NativeWallet::revealPersonal(const QString &password) { showWords(password, true); }

// Both ways of revealing end here and differ only in the RPC method, its parameter and the reply
// field. That field is named in the last argument of post(), and its text is then read from
// replySecret, not from the JSON object.
void NativeWallet::showWords(const QString &password, bool personal)
{
  // Whatever was shown goes first, also when the password turns out wrong.
  hideWords();
  if (!open() || unlockTag.isEmpty())
    return;
  if (!matchesPassword(password))
  {
    status = QT_TR_NOOP("Heslo nesouhlasí. Boží slova zůstávají skrytá.");
    emit changed();
    return;
  }
  // The reply comes later. Both callbacks compare this number and drop a reply that
  // wordsGeneration has overtaken in the meantime.
  const qint64 asked = wordsGeneration;
  const QString method = personal ? QStringLiteral("get_attribute") : QStringLiteral("query_key");
  vorn_secret::JsonWriter params;
  params.object(personal ? QJsonObject{{QStringLiteral("key"), personalWordsKey}}
                         : QJsonObject{{QStringLiteral("key_type"), QStringLiteral("mnemonic")}});
  post(
      method, params.take(),
      [this, asked](const QJsonObject &) {
        if (asked != wordsGeneration || !open())
          return;
        // The reply's own copy is wiped once the words are taken from it.
        QString raw = replySecret;
        shownWords = vorn_secret::simplified(raw);
        vorn_secret::wipe(raw);
        // An empty result counts as having no phrase: the timer is not started and wordsChanged()
        // is not emitted.
        if (shownWords.isEmpty())
        {
          status = QT_TR_NOOP("Tato peněženka nemá obnovovací frázi.");
          emit changed();
          return;
        }
        wordsTimer.start(wordsShown);
        emit wordsChanged();
      },
      [this, asked]() {
        if (asked != wordsGeneration)
          return;
        status = QT_TR_NOOP("Obnovovací frázi se nepodařilo načíst.");
        emit changed();
      },
      nullptr, personal ? "value" : "key");
}

void NativeWallet::makeInvoice(const QString &symbol)
{
  if (!open() || operationBusy)
    return;
  // Counted up before the symbol is checked, so an invalid symbol also leaves no earlier invoice
  // address on display.
  ++invoiceGeneration;
  if (!invoiceAddress.isEmpty())
  {
    invoiceAddress.clear();
    emit changed();
  }
  const QString paymentId = vorn_vs::encode(symbol.trimmed());
  if (paymentId.isEmpty())
  {
    fail(QT_TR_NOOP("Variabilní symbol musí obsahovat 1 až 10 číslic."));
    return;
  }
  operationBusy = true;
  const qint64 asked = invoiceGeneration;
  emit changed();
  const auto failed = [this]() { fail(QT_TR_NOOP("Adresu s variabilním symbolem se nepodařilo vytvořit.")); };
  call(
      QStringLiteral("make_integrated_address"),
      QJsonObject{{QStringLiteral("standard_address"), address}, {QStringLiteral("payment_id"), paymentId}},
      [this, asked, paymentId, failed](const QJsonObject &result) {
        // clearInvoice() may have run while the request was under way. The address is then
        // dropped, but finish() is still called, because operationBusy was set for this request.
        if (asked != invoiceGeneration)
        {
          finish({});
          return;
        }
        const QJsonValue integrated = result.value(QLatin1String("integrated_address"));
        // The reply must repeat the payment id that was asked for; otherwise the address would
        // carry another variable symbol than the one typed in.
        if (!integrated.isString() || integrated.toString().isEmpty() ||
            result.value(QLatin1String("payment_id")).toString() != paymentId)
        {
          failed();
          return;
        }
        invoiceAddress = integrated.toString();
        finish(QT_TR_NOOP("Adresa s variabilním symbolem je připravená."));
      },
      failed);
}

void NativeWallet::clearInvoice()
{
  // Counted up even when no address is shown, so that the reply to a pending makeInvoice() is
  // discarded.
  ++invoiceGeneration;
  if (!invoiceAddress.isEmpty())
  {
    invoiceAddress.clear();
    emit changed();
  }
}

void NativeWallet::copyInvoice()
{
  if (open() && !invoiceAddress.isEmpty())
    vorn_clipboard::put(invoiceAddress);
}

void NativeWallet::copyAddress()
{
  if (open())
    vorn_clipboard::put(address);
}

void NativeWallet::copyTransactionId(const QString &id)
{
  if (open() && vorn_hex::lowerHex64(id))
    vorn_clipboard::put(id);
}
