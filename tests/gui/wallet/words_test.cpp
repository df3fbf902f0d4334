// Recovery words, invoices, clipboard copies, the pool login signature, the
// altar, the genesis address proof and the parish record, against the fake
// service.
#include <sys/resource.h>

#include <csignal>

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "books_support.h"
#include "gui/wallet/vorn_vs.h"
#include "shipped_children.h"

using namespace books_test;

namespace
{
// An address here has 95 characters. The digits 1 and 2 are both valid in base58, so the two
// addresses are equal in form and differ only in whose wallet they name.
const QString own = QStringLiteral("C") + QString(94, QLatin1Char('1'));
const QString other = QStringLiteral("C") + QString(94, QLatin1Char('2'));
const QString txA = QString(64, QLatin1Char('a'));
// Built on a letter, so toUpper() really changes it; a nonce of digits alone would stay the same
// and the upper-case challenge below would test nothing.
const QString nonce = QString(64, QLatin1Char('e'));
const QString password = QStringLiteral("password-123");
// These messages hold UTF-8 bytes, so they are compared through QString::fromUtf8; QLatin1String
// would turn each accented letter into two characters.
const char wrongPassword[] = "Heslo nesouhlasí. Boží slova zůstávají skrytá.";
const char notLoaded[] = "Obnovovací frázi se nepodařilo načíst.";
const char noWords[] = "Tato peněženka nemá obnovovací frázi.";
const char badSymbol[] = "Variabilní symbol musí obsahovat 1 až 10 číslic.";
const char invoiceFailed[] = "Adresu s variabilním symbolem se nepodařilo vytvořit.";
const char badChallenge[] = "Výzva neodpovídá této adrese a síti VORN.";
const char signFailed[] = "Podpis se nepodařilo vytvořit a ověřit. Zkus to znovu.";
const char parishMismatch[] = "Záznam farnosti neodpovídá této peněžence nebo neobsahuje platný stav.";

// The returned QString shares its buffer with the wallet's property as long as neither is
// detached. wordsAreShownAndWiped relies on this to see a wipe through a copy taken earlier.
QString words(const NativeWallet &w) { return w.property("words").toString(); }

// The delay sits beside the result or error and not inside it, so one wrapper serves both kinds of
// answer.
QJsonObject delayed(QJsonObject answer, int ms)
{
  answer.insert(QStringLiteral("delay_ms"), ms);
  return answer;
}

QString challenge(const QString &genesis, const QString &address, const QString &tail)
{
  return QStringLiteral("VORN-MANA-POOL-LOGIN/1|") + genesis + QLatin1Char('|') + address + QLatin1Char('|') + tail;
}

QJsonObject verifyAnswer(bool good, int version, const char *type)
{
  return result(QJsonObject{{QStringLiteral("good"), good},
                            {QStringLiteral("version"), version},
                            {QStringLiteral("old"), false},
                            {QStringLiteral("signature_type"), QLatin1String(type)}});
}

QJsonObject signAnswer(const QString &signature) { return result(QJsonObject{{QStringLiteral("signature"), signature}}); }

QString clipboardText() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }
}  // namespace

// Qt Test runs the private slots one after another. Each creates its own Session, so no wallet
// state passes between them; the clipboard and the file size limit belong to the process, so the
// tests that use them set or restore them.
class WordsTest : public QObject
{
  Q_OBJECT

private slots:
  void wordsAreShownAndWiped();
  void staleWordsRepliesAreIgnored();
  void personalWords();
  void invoices();
  void clipboardCopies();
  void poolLoginChallenges();
  void altarOfferings();
  void genesisProof();
  void proofFiles();
  void parishRecords();
};

// Follows the recovery words from reveal() to three ways of losing them: hideWords(), a wrong
// password and lock(). Each round keeps a copy first, because only a copy can tell an overwritten
// buffer from one that was merely dropped.
void WordsTest::wordsAreShownAndWiped()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // The key has a leading blank, a double blank and a line break. The property must read "alpha
  // beta gamma": the ends are trimmed and each run inside becomes one blank.
  Session s({{QStringLiteral("query_key"), result(QJsonObject{{QStringLiteral("key"), QStringLiteral(" alpha  beta\n gamma ")}})}});
  QVERIFY(s.open());
  QSignalSpy shown(&s.wallet, &NativeWallet::wordsChanged);
  s.wallet.reveal(password);
  QVERIFY(waitUntil([&]() { return !words(s.wallet).isEmpty(); }, 10000));
  QCOMPARE(words(s.wallet), QStringLiteral("alpha beta gamma"));
  // The last one: the inbox registration asked for the view key before.
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("query_key")).last()),
           (QJsonObject{{QStringLiteral("key_type"), QStringLiteral("mnemonic")}}));
  QCOMPARE(shown.size(), 1);
  QVERIFY(!s.wallet.busy());

  // A copy the page holds shares the buffer: hiding turns it to zero characters.
  QString held = words(s.wallet);
  s.wallet.hideWords();
  // The 16 is the length of "alpha beta gamma": 5 + 1 + 4 + 1 + 5. The length stays while the
  // characters turn to zero, so the shared buffer was overwritten in place.
  QCOMPARE(held, QString(16, QChar(0)));
  QCOMPARE(shown.size(), 2);
  s.wallet.hideWords();
  QCOMPARE(shown.size(), 2);

  // A wrong password hides words already shown and asks nothing.
  s.wallet.reveal(password);
  QVERIFY(waitUntil([&]() { return !words(s.wallet).isEmpty(); }, 10000));
  held = words(s.wallet);
  const qsizetype asked = s.asked();
  s.wallet.reveal(QStringLiteral("wrong-password"));
  QCOMPARE(words(s.wallet), QString());
  QCOMPARE(held, QString(16, QChar(0)));
  QCOMPARE(s.status(), QString::fromUtf8(wrongPassword));
  // Gives a request sent in spite of the wrong password time to reach the service; comparing at
  // once could miss it.
  QTest::qWait(200);
  QCOMPARE(s.asked(), asked);

  // The lock wipes them too.
  s.wallet.reveal(password);
  QVERIFY(waitUntil([&]() { return !words(s.wallet).isEmpty(); }, 10000));
  held = words(s.wallet);
  s.wallet.lock();
  QCOMPARE(held, QString(16, QChar(0)));
  QCOMPARE(words(s.wallet), QString());
}

// Hides the words while the reply is still on its way, once for a good reply and once for an
// error. Neither may change the words or the status when it arrives.
void WordsTest::staleWordsRepliesAreIgnored()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QVERIFY(s.open());
  for (const QJsonObject &answer :
       {delayed(result(QJsonObject{{QStringLiteral("key"), QStringLiteral("late words")}}), 400), delayed(error(-29), 400)})
  {
    s.setMethods({{QStringLiteral("query_key"), answer}});
    const qsizetype before = s.fake.requests(QStringLiteral("query_key")).size();
    s.wallet.reveal(password);
    // hideWords() has to fall between request and reply. Waiting until the service has the
    // request, while its answer is held for 400 ms, puts it there.
    QVERIFY(waitUntil([&]() { return s.fake.requests(QStringLiteral("query_key")).size() > before; }, 5000));
    const QString shownStatus = s.status();
    s.wallet.hideWords();
    // Twice the delay of the reply. With a wait shorter than 400 ms the checks would pass before
    // the late reply had come in.
    QTest::qWait(800);
    QCOMPARE(words(s.wallet), QString());
    QCOMPARE(s.status(), shownStatus);
  }
}

// Personal words come from a wallet attribute and appear in the same property as the recovery
// phrase. A failed read and a value of blanks give different messages: the words could not be
// loaded, or there are none.
void WordsTest::personalWords()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QVERIFY(s.open());
  // Never stored: the service answers -45.
  s.wallet.revealPersonal(password);
  QVERIFY(waitUntil([&]() { return s.status() == QString::fromUtf8(notLoaded); }, 10000));
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("get_attribute")).last()),
           (QJsonObject{{QStringLiteral("key"), QStringLiteral("vorn.personal.words.v1")}}));
  // Stored but empty.
  s.setMethods({{QStringLiteral("get_attribute"), result(QJsonObject{{QStringLiteral("value"), QStringLiteral("  ")}})}});
  s.wallet.revealPersonal(password);
  QVERIFY(waitUntil([&]() { return s.status() == QString::fromUtf8(noWords); }, 10000));
  QCOMPARE(words(s.wallet), QString());
  s.setMethods({{QStringLiteral("get_attribute"), result(QJsonObject{{QStringLiteral("value"), QStringLiteral("my own")}})}});
  s.wallet.revealPersonal(password);
  QVERIFY(waitUntil([&]() { return words(s.wallet) == QStringLiteral("my own"); }, 10000));
}

// An invoice is an integrated address that carries the variable symbol as its payment id. The test
// makes one, then tries refused symbols, replies that do not fit and a reply that comes after
// clearInvoice().
void WordsTest::invoices()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QVERIFY(s.open());
  const QString id = vorn_vs::encode(QStringLiteral("123"));
  const QString integrated = own + QString(11, QLatin1Char('z'));
  s.setMethods({{QStringLiteral("make_integrated_address"),
                 result(QJsonObject{{QStringLiteral("integrated_address"), integrated},
                                    {QStringLiteral("payment_id"), id}})}});
  // The blanks around the symbol are trimmed before encoding, since the request below must carry
  // the payment id of "123".
  s.wallet.makeInvoice(QStringLiteral(" 123 "));
  QVERIFY(s.settled());
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("make_integrated_address")).at(0)),
           (QJsonObject{{QStringLiteral("standard_address"), own}, {QStringLiteral("payment_id"), id}}));
  QCOMPARE(s.wallet.property("invoiceAddress").toString(), integrated);
  QCOMPARE(s.status(), QStringLiteral("Adresa s variabilním symbolem je připravená."));

  // Symbols that do not encode call nothing and clear the earlier invoice.
  for (const QString &symbol : {QStringLiteral("12345678901"), QStringLiteral("12a"), QString()})
  {
    const qsizetype asked = s.asked();
    s.wallet.makeInvoice(symbol);
    QCOMPARE(s.status(), QString::fromUtf8(badSymbol));
    // In the first pass this drops the invoice made above, so a page cannot go on showing an
    // address for the symbol entered before.
    QCOMPARE(s.wallet.property("invoiceAddress").toString(), QString());
    QVERIFY(!s.wallet.busy());
    QTest::qWait(100);
    QCOMPARE(s.asked(), asked);
  }

  // A reply for another id, and a failed call.
  for (const QJsonObject &answer :
       {result(QJsonObject{{QStringLiteral("integrated_address"), integrated},
                           {QStringLiteral("payment_id"), vorn_vs::encode(QStringLiteral("124"))}}),
        result(QJsonObject{{QStringLiteral("payment_id"), id}}), error(-5)})
  {
    // The replies are an id for 124 when 123 was asked, an answer without an address, and an
    // error. Checking the id matters because a payment to the first address would carry the wrong
    // symbol.
    s.setMethods({{QStringLiteral("make_integrated_address"), answer}});
    s.wallet.makeInvoice(QStringLiteral("123"));
    QVERIFY(s.settled());
    QCOMPARE(s.status(), QString::fromUtf8(invoiceFailed));
    QCOMPARE(s.wallet.property("invoiceAddress").toString(), QString());
  }

  // A reply after clearInvoice clears the status and the busy flag only.
  s.setMethods({{QStringLiteral("make_integrated_address"),
                 delayed(result(QJsonObject{{QStringLiteral("integrated_address"), integrated},
                                            {QStringLiteral("payment_id"), id}}),
                         300)}});
  s.wallet.makeInvoice(QStringLiteral("123"));
  QVERIFY(s.wallet.busy());
  s.wallet.clearInvoice();
  QVERIFY(s.settled());
  QCOMPARE(s.status(), QString());
  QCOMPARE(s.wallet.property("invoiceAddress").toString(), QString());
}

// A copy call either puts one whole value on the clipboard or leaves the clipboard alone. The
// refusal cases therefore place a known value first and look for it afterwards.
void WordsTest::clipboardCopies()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const QString integrated = own + QString(11, QLatin1Char('y'));
  const QString id = vorn_vs::encode(QStringLiteral("5"));
  Session s({{QStringLiteral("make_integrated_address"),
              result(QJsonObject{{QStringLiteral("integrated_address"), integrated}, {QStringLiteral("payment_id"), id}})}});
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  // Nothing is open yet: nothing is copied.
  s.wallet.copyAddress();
  // The address itself is well formed, so it is the closed wallet alone that makes this call do
  // nothing.
  s.wallet.copyHistoryAddress(own);
  QCOMPARE(clipboardText(), QStringLiteral("before"));
  QVERIFY(s.open());
  s.wallet.copyAddress();
  QCOMPARE(clipboardText(), own);
  s.wallet.copyInvoice();
  QCOMPARE(clipboardText(), own);
  s.wallet.makeInvoice(QStringLiteral("5"));
  QVERIFY(s.settled());
  s.wallet.copyInvoice();
  QCOMPARE(clipboardText(), integrated);
  s.wallet.copyTransactionId(txA);
  QCOMPARE(clipboardText(), txA);
  // Refused are upper-case hex, 63 characters, a line end after a full id, and 65 characters. The
  // line end matters because a regular expression ending in $ can also match before a final line
  // break.
  for (const QString &bad : {txA.toUpper(), txA.left(63), txA + QLatin1Char('\n'), txA + QLatin1Char('a')})
  {
    s.wallet.copyTransactionId(bad);
    QCOMPARE(clipboardText(), txA);
  }
  // A history address: standard or integrated, whole and in base58 only.
  s.wallet.copyHistoryAddress(integrated);
  QCOMPARE(clipboardText(), integrated);
  s.wallet.copyHistoryAddress(own);
  QCOMPARE(clipboardText(), own);
  // The first two have 94 and 96 characters. The next three have the right 95 but contain 0, l or
  // a blank, which base58 does not use, so a check of length alone would let them through.
  for (const QString &bad : {own.left(94), own + QLatin1Char('1'), own.left(94) + QLatin1Char('0'),
                             own.left(94) + QLatin1Char('l'), QLatin1Char(' ') + own.left(94), own + QLatin1Char('\n'),
                             QString()})
  {
    s.wallet.copyHistoryAddress(bad);
    QCOMPARE(clipboardText(), own);
  }
}

// The wallet signs a pool challenge with its spend key, but only when the text has exactly the
// expected four fields and names this network and this address.
void WordsTest::poolLoginChallenges()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s({{QStringLiteral("sign"), signAnswer(QStringLiteral("SigV2abc"))}});
  QVERIFY(s.open());
  const QString genesis = QLatin1String(vorn_mainnet::genesis);
  const QString good = challenge(genesis, own, nonce);
  s.wallet.signManaLogin(good);
  QVERIFY(s.settled());
  QCOMPARE(s.wallet.property("manaSignature").toString(), QStringLiteral("SigV2abc"));
  QCOMPARE(s.status(), QStringLiteral("Podpis je připraven pro přihlášení těžaře."));
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("sign")).at(0)),
           (QJsonObject{{QStringLiteral("data"), good}, {QStringLiteral("signature_type"), QStringLiteral("spend")}}));

  // Each text breaks the form in its own way. Two of them add an empty field, at the end and
  // before the address: a split that skips empty parts would see four correct fields there and
  // accept them.
  const QString rejected[] = {
      good + QStringLiteral("|x"),                                   // five fields
      good + QLatin1Char('|'),                                       // a trailing empty field
      challenge(genesis, own, nonce.toUpper()),                      // upper-case nonce
      challenge(genesis, other, nonce),                              // another wallet
      challenge(QString(64, QLatin1Char('f')), own, nonce),          // another network
      challenge(genesis, own, nonce.left(63)),                       // short nonce
      challenge(genesis, own, nonce + QLatin1Char('\n')),           // a line end after the nonce
      QStringLiteral("VORN-MANA-POOL-LOGIN/1|") + genesis + QStringLiteral("||") + own + QLatin1Char('|') + nonce,
  };
  for (const QString &text : rejected)
  {
    s.wallet.signManaLogin(text);
    QCOMPARE(s.status(), QString::fromUtf8(badChallenge));
    // A refused challenge leaves the earlier signature in place, while an accepted one clears it
    // at once, as the next case shows.
    QCOMPARE(s.wallet.property("manaSignature").toString(), QStringLiteral("SigV2abc"));
    QVERIFY(!s.wallet.busy());
  }
  QCOMPARE(s.fake.requests(QStringLiteral("sign")).size(), 1);

  // A second request while the first one runs does nothing.
  s.setMethods({{QStringLiteral("sign"), delayed(signAnswer(QStringLiteral("SigV2def")), 300)}});
  s.wallet.signManaLogin(good);
  QCOMPARE(s.wallet.property("manaSignature").toString(), QString());
  s.wallet.signManaLogin(good);
  QVERIFY(s.settled());
  // One request from the first login and one from this pair; had the second call gone through,
  // there would be three.
  QCOMPARE(s.fake.requests(QStringLiteral("sign")).size(), 2);
  QCOMPARE(s.wallet.property("manaSignature").toString(), QStringLiteral("SigV2def"));

  // A failed signature leaves none.
  s.setMethods({{QStringLiteral("sign"), error(-47)}});
  s.wallet.signManaLogin(good);
  QVERIFY(s.settled());
  QCOMPARE(s.wallet.property("manaSignature").toString(), QString());
  QCOMPARE(s.status(), QStringLiteral("Jádro VORN požadavek nedokončilo. Zkontroluj spojení a zkus to znovu."));
}

// An offering is a payment of a fixed amount to one recipient, with a variable symbol that tells
// which offering it is. All five go through prepareAltar(), the review and send(); an ordinary
// payment follows for contrast.
void WordsTest::altarOfferings()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  const struct
  {
    const char *id;
    int price;
  } prices[] = {{"blessing", 2}, {"sermon", 3}, {"cleansing", 5}, {"redemption", 10}, {"candle", 1},
                {"Candle", 0},   {"CANDLE", 0}, {"", 0},          {"candle ", 0}};
  // A price of 0 marks an unknown id. Ids match exactly, so "Candle" and "candle " with a blank
  // give 0. The prices are read before open() and need no open wallet.
  for (const auto &row : prices)
    QCOMPARE(s.wallet.altarPrice(QLatin1String(row.id)), row.price);
  QVERIFY(s.open());

  const QString recipient = QLatin1String(vorn_altar::recipient);
  const QString integrated = recipient + QString(11, QLatin1Char('x'));
  const auto offeringMethods = [&](const QString &symbol, qint64 atoms) {
    return QJsonObject{
        {QStringLiteral("validate_address"),
         result(QJsonObject{{QStringLiteral("valid"), true}, {QStringLiteral("nettype"), QStringLiteral("mainnet")},
                            {QStringLiteral("integrated"), false}, {QStringLiteral("subaddress"), false}})},
        {QStringLiteral("make_integrated_address"),
         result(QJsonObject{{QStringLiteral("integrated_address"), integrated},
                            {QStringLiteral("payment_id"), vorn_vs::encode(symbol)}})},
        {QStringLiteral("transfer"), result(QJsonObject{{QStringLiteral("tx_hash"), txA},
                                                       {QStringLiteral("tx_metadata"), QStringLiteral("beef")},
                                                       {QStringLiteral("fee"), 5},
                                                       {QStringLiteral("amount"), atoms}})},
        {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), txA}})}};
  };
  // The atoms are the price times 10^8: a sermon costs 3, so 3 * 100000000 = 300000000.
  const struct
  {
    const char *id;
    const char *symbol;
    qint64 atoms;
  } offerings[] = {{"blessing", "11001", 200000000},
                   {"sermon", "11002", 300000000},
                   {"cleansing", "11003", 500000000},
                   {"redemption", "11004", 1000000000},
                   {"candle", "11005", 100000000}};
  for (const auto &row : offerings)
  {
    QVERIFY(waitUntil([&]() { return s.wallet.property("syncReady").toBool() && !s.wallet.busy(); }, 15000));
    s.setMethods(offeringMethods(QLatin1String(row.symbol), row.atoms));
    const qsizetype transfers = s.fake.requests(QStringLiteral("transfer")).size();
    // Unknown and capitalised ids change nothing.
    s.wallet.prepareAltar(QStringLiteral("Candle"));
    s.wallet.prepareAltar(QStringLiteral("altar"));
    // Checked before the valid id is used: had an unknown id started a payment, the wallet would
    // be busy here.
    QVERIFY(!s.wallet.busy());
    s.wallet.prepareAltar(QLatin1String(row.id));
    QVERIFY(s.settled());
    QCOMPARE(s.fake.requests(QStringLiteral("transfer")).size(), transfers + 1);
    QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("validate_address")).last()).value(QLatin1String("address")),
             QJsonValue(recipient));
    QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("make_integrated_address")).last())
                 .value(QLatin1String("payment_id")),
             QJsonValue(vorn_vs::encode(QLatin1String(row.symbol))));
    const QJsonArray destinations =
        paramsOf(s.fake.requests(QStringLiteral("transfer")).last()).value(QLatin1String("destinations")).toArray();
    QCOMPARE(destinations.at(0).toObject().value(QLatin1String("amount")).toInteger(), row.atoms);
    const QVariantMap review = s.wallet.property("review").toMap();
    QCOMPARE(review.value(QStringLiteral("altarOffering")).toString(), QLatin1String(row.id));
    QCOMPARE(review.value(QStringLiteral("variableSymbol")).toString(), QLatin1String(row.symbol));
    // Under review another offering does nothing.
    s.wallet.prepareAltar(QStringLiteral("candle"));
    // The review holds the prepared offering, and a second prepareAltar() must not swap it between
    // the user's look at it and send().
    QVERIFY(!s.wallet.busy());
    s.wallet.send();
    QVERIFY(waitUntil([&]() { return s.wallet.property("review").toMap().isEmpty() && !s.wallet.busy(); }, 15000));
    QCOMPARE(s.wallet.property("altarReceipt").toString(), QLatin1String(row.id));
  }

  // An ordinary payment clears nothing before its relay, and leaves no receipt after it.
  QVERIFY(waitUntil([&]() { return s.wallet.property("syncReady").toBool() && !s.wallet.busy(); }, 15000));
  QJsonObject methods = offeringMethods(QStringLiteral("1"), 100000000);
  methods.remove(QStringLiteral("make_integrated_address"));
  s.setMethods(methods);
  s.wallet.prepare(other, QStringLiteral("1"));
  QVERIFY(s.settled());
  QVERIFY(!s.wallet.property("review").toMap().isEmpty());
  s.wallet.send();
  QVERIFY(waitUntil([&]() { return s.wallet.property("review").toMap().isEmpty() && !s.wallet.busy(); }, 15000));
  // The last pass of the loop left "candle" here, so the empty value shows that the ordinary
  // payment took it away.
  QCOMPARE(s.wallet.property("altarReceipt").toString(), QString());
  s.wallet.lock();
  QCOMPARE(s.wallet.property("altarReceipt").toString(), QString());
}

// The wallet signs a fixed message with the spend key, has the new signature verified, and only
// then publishes the JSON proof. Errors of this flow go to genesisError and leave the status line
// as it was.
void WordsTest::genesisProof()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s({{QStringLiteral("sign"), signAnswer(QStringLiteral("SigV2first"))},
             {QStringLiteral("verify"), verifyAnswer(true, 2, "spend")}});
  QCOMPARE(s.wallet.genesisMessage(), QString());
  s.wallet.signGenesisAddress(password);
  QVERIFY(!s.wallet.property("genesisSigning").toBool());
  QVERIFY(s.open());
  const QString message = s.wallet.genesisMessage();
  // The tag with its '|' has 31 characters, the genesis 64, the second '|' 1 and the address 95:
  // 31 + 64 + 1 + 95 = 191.
  QCOMPARE(message.size(), 191);
  QCOMPARE(message.count(QLatin1Char('|')), 2);
  QCOMPARE(message, QStringLiteral("VORN-GENESIS-ADDRESS-CONTROL/1|") + QLatin1String(vorn_mainnet::genesis) +
                        QLatin1Char('|') + own);

  const QString unlocked = s.status();
  s.wallet.signGenesisAddress(QStringLiteral("wrong"));
  QCOMPARE(s.wallet.property("genesisError").toString(), QStringLiteral("Heslo nesouhlasí."));
  QVERIFY(!s.wallet.property("genesisSigning").toBool());
  QTest::qWait(100);
  QCOMPARE(s.fake.requests(QStringLiteral("sign")).size(), 0);

  s.wallet.signGenesisAddress(password);
  QVERIFY(s.wallet.property("genesisSigning").toBool());
  QVERIFY(s.wallet.busy());
  QVERIFY(s.settled());
  QCOMPARE(s.wallet.property("genesisError").toString(), QString());
  const QString proof = s.wallet.property("genesisProof").toString();
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("sign")).at(0)),
           (QJsonObject{{QStringLiteral("data"), message}, {QStringLiteral("signature_type"), QStringLiteral("spend")}}));
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("verify")).at(0)),
           (QJsonObject{{QStringLiteral("data"), message},
                        {QStringLiteral("address"), own},
                        {QStringLiteral("signature"), QStringLiteral("SigV2first")}}));
  // Compact JSON with the keys in alphabetical order, so the same three values give the same
  // bytes.
  QCOMPARE(proof, QStringLiteral(R"({"address":"%1","message":"%2","signature":"SigV2first"})").arg(own, message));
  // The bytes a Python client writes for the same object.
  QCOMPARE(python(QStringLiteral("import json,sys; o=json.load(sys.stdin); "
                                 "sys.stdout.write(json.dumps(o, sort_keys=True, separators=(',',':')))"),
                  proof.toUtf8()),
           proof.toUtf8());
  QVERIFY(s.wallet.copyGenesisProof());
  QCOMPARE(clipboardText(), proof);

  // Verifications that do not hold, and a failed signature: the proof stays.
  const QJsonObject failures[][2] = {
      {signAnswer(QStringLiteral("x")), verifyAnswer(true, 1, "spend")},
      {signAnswer(QStringLiteral("x")), verifyAnswer(true, 2, "view")},
      {signAnswer(QStringLiteral("x")), verifyAnswer(false, 2, "spend")},
      {signAnswer(QStringLiteral("x")), result(QJsonObject{{QStringLiteral("good"), true}})},
      {signAnswer(QStringLiteral("x")), error(-2)},
      {error(-47), verifyAnswer(true, 2, "spend")},
  };
  // The rows are a signature of version 1, one of type "view", one that is not good, an answer
  // without version and type, a failed verify and a failed sign. A missing field must count as a
  // failure, not as a default that passes.
  for (const auto &row : failures)
  {
    s.setMethods({{QStringLiteral("sign"), row[0]}, {QStringLiteral("verify"), row[1]}});
    s.wallet.signGenesisAddress(password);
    QVERIFY(s.settled());
    QCOMPARE(s.wallet.property("genesisError").toString(), QString::fromUtf8(signFailed));
    // The proof with SigV2first is still there, because a new one takes its place only after its
    // own verification has passed.
    QCOMPARE(s.wallet.property("genesisProof").toString(), proof);
    QCOMPARE(s.status(), unlocked);
  }
  s.setMethods({{QStringLiteral("sign"), signAnswer(QStringLiteral("SigV2second"))},
                {QStringLiteral("verify"), verifyAnswer(true, 2, "spend")}});
  s.wallet.signGenesisAddress(password);
  QVERIFY(s.settled());
  QCOMPARE(s.wallet.property("genesisError").toString(), QString());
  QVERIFY(s.wallet.property("genesisProof").toString().endsWith(QStringLiteral("\"SigV2second\"}")));
  s.wallet.lock();
  QCOMPARE(s.wallet.property("genesisProof").toString(), QString());
  QVERIFY(!s.wallet.copyGenesisProof());
}

// Saves the proof and tries targets that are refused. A refusal must leave no new file, and a save
// that breaks off must not damage the file it was to replace.
void WordsTest::proofFiles()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s({{QStringLiteral("sign"), signAnswer(QStringLiteral("SigV2file"))},
             {QStringLiteral("verify"), verifyAnswer(true, 2, "spend")}});
  QTemporaryDir folder;
  const QString upper = folder.filePath(QStringLiteral("proof.JSON"));
  QVERIFY(s.open());
  // No proof yet.
  QVERIFY(!s.wallet.saveGenesisProof(QUrl::fromLocalFile(upper)));
  QVERIFY(!QFile::exists(upper));
  s.wallet.signGenesisAddress(password);
  QVERIFY(s.settled());
  const QByteArray proof = s.wallet.property("genesisProof").toString().toUtf8();
  QVERIFY(s.wallet.saveGenesisProof(QUrl::fromLocalFile(upper)));
  QFile saved(upper);
  QVERIFY(saved.open(QIODevice::ReadOnly));
  QCOMPARE(saved.readAll(), proof);
  saved.close();
  const QString text = folder.filePath(QStringLiteral("proof.txt"));
  QVERIFY(!s.wallet.saveGenesisProof(QUrl::fromLocalFile(text)));
  QVERIFY(!s.wallet.saveGenesisProof(QUrl(QStringLiteral("https://example.invalid/proof.json"))));
  QVERIFY(!s.wallet.saveGenesisProof(QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone/proof.json")))));
  QVERIFY(!QFile::exists(text));

  // A write that cannot finish (the file size limit) keeps the old file whole.
  const QString old = folder.filePath(QStringLiteral("old.json"));
  QFile oldFile(old);
  QVERIFY(oldFile.open(QIODevice::WriteOnly));
  oldFile.write("previous proof");
  oldFile.close();
  struct rlimit before{};
  QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored, the
  // write fails with an error that saveGenesisProof() can report.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  // Only the soft limit is lowered, so an ordinary process may raise it again up to the hard one.
  // The message in the proof alone has 191 characters, so 16 bytes cannot hold it.
  small.rlim_cur = 16;
  QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later: a failing QVERIFY returns from the test at once and
  // would leave the small limit in force for the process.
  const bool written = s.wallet.saveGenesisProof(QUrl::fromLocalFile(old));
  QCOMPARE(setrlimit(RLIMIT_FSIZE, &before), 0);
  QVERIFY(!written);
  QVERIFY(oldFile.open(QIODevice::ReadOnly));
  QCOMPARE(oldFile.readAll(), QByteArray("previous proof"));
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files), (QStringList{QStringLiteral("old.json"), QStringLiteral("proof.JSON")}));
}

// importParish() reads a JSON record about one wallet and either shows it through parishStatus or
// refuses it and keeps what was shown. Most limits are tried from both sides.
void WordsTest::parishRecords()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("parish.json"));
  // Overwrites the same file each time and reads the status straight after the call, which works
  // because importParish() has its result when it returns.
  const auto import = [&](const QByteArray &bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.close();
    s.wallet.importParish(QUrl::fromLocalFile(path));
    return s.status();
  };
  const auto record = [](const char *key, const QJsonValue &value) {
    QJsonObject r = parishRecord(own);
    r.insert(QLatin1String(key), value);
    return QJsonDocument(r).toJson(QJsonDocument::Compact);
  };
  // JSON allows blanks after the opening brace, so the record stays valid while its length is set
  // exactly. The size must not be below that of the unpadded record.
  const auto padded = [](qsizetype size) {
    QByteArray bytes = QJsonDocument(parishRecord(own)).toJson(QJsonDocument::Compact);
    bytes.insert(1, QByteArray(size - bytes.size(), ' '));
    return bytes;
  };
  QVERIFY(s.open());
  const QString loaded = QStringLiteral("Záznam farnosti načten.");
  const QString mismatch = QString::fromUtf8(parishMismatch);

  QCOMPARE(import(record("karma", QStringLiteral("purgatory"))), loaded);
  const QVariantMap shown = s.wallet.property("parishStatus").toMap();
  QCOMPARE(shown.value(QStringLiteral("karma")).toString(), QStringLiteral("pozastavená"));
  QCOMPARE(shown.value(QStringLiteral("aura")).toLongLong(), 3LL);
  QCOMPARE(shown.value(QStringLiteral("room")).toString(), QStringLiteral("2,500"));
  QCOMPARE(shown.value(QStringLiteral("observed")).toString(),
           QDateTime::fromSecsSinceEpoch(1700000000).toLocalTime().toString(QStringLiteral("d. M. yyyy hh:mm:ss")));
  QCOMPARE(shown.size(), 6);


  // The pairs mark the limits: 16384 bytes pass and 16385 do not, aura 7 passes and 8 does not,
  // 10^14 atoms pass and one more does not. The other rows spoil the type, presence or value of a
  // field, or are not JSON.
  const struct
  {
    const char *name;
    QByteArray bytes;
    bool accepted;
  } rows[] = {
      {"16384 bytes", padded(16384), true},
      {"16385 bytes", padded(16385), false},
      {"aura 7", record("aura", 7), true},
      {"aura 8", record("aura", 8), false},
      {"aura -1", record("aura", -1), false},
      {"aura as text", record("aura", QStringLiteral("3")), false},
      {"guardians -1", record("guardians", -1), false},
      {"no pending_count", [] { QJsonObject r = parishRecord(own); r.remove(QStringLiteral("pending_count"));
                                return QJsonDocument(r).toJson(); }(), false},
      {"room 10^14", record("budget", QJsonObject{{QStringLiteral("available_atoms"), 100000000000000LL}}), true},
      {"room 10^14 + 1", record("budget", QJsonObject{{QStringLiteral("available_atoms"), 100000000000001LL}}), false},
      {"another wallet", record("address", other), false},
      {"another network", record("genesis", QString(64, QLatin1Char('f'))), false},
      {"other format", record("format", QStringLiteral("VORN-PARISH-2")), false},
      {"unknown karma", record("karma", QStringLiteral("Normal")), false},
      {"not JSON", QByteArray("VORN-PARISH-1"), false},
  };
  for (const auto &row : rows)
  {
    s.wallet.importParish(QUrl());
    QCOMPARE(import(row.bytes), row.accepted ? loaded : mismatch);
    QVERIFY2(!s.wallet.busy(), row.name);
  }
  // This comes from the last accepted row: 10^14 atoms / 10^8 = 1 000 000. The refused rows after
  // it left it in place.
  QCOMPARE(s.wallet.property("parishStatus").toMap().value(QStringLiteral("room")).toString(),
           QStringLiteral("1 000 000"));

  // Observed at most two minutes ahead; measured at the start of a second.
  QVERIFY(waitUntil([] { return QDateTime::currentMSecsSinceEpoch() % 1000 < 200; }, 2000));
  // If the second turned over before the import, now + 121 would be only 120 seconds ahead and
  // would be accepted.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  QCOMPARE(import(record("observed", now + 120)), loaded);
  QCOMPARE(import(record("observed", now + 121)), mismatch);
  QCOMPARE(import(record("observed", 0)), mismatch);
  // A failed import keeps what was shown.
  QCOMPARE(s.wallet.property("parishStatus").toMap().value(QStringLiteral("karma")).toString(),
           QStringLiteral("normální"));
  // This record is observed at 1700000000, far in the past, and still passes, so age alone does
  // not make a record invalid.
  QCOMPARE(import(record("karma", QStringLiteral("warning"))), loaded);
  QCOMPARE(s.wallet.property("parishStatus").toMap().value(QStringLiteral("karma")).toString(),
           QStringLiteral("varování"));

  s.wallet.importParish(QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.json"))));
  QCOMPARE(s.status(), QStringLiteral("Záznam farnosti se nepodařilo otevřít."));
}

// Creates the QGuiApplication that the clipboard needs and runs the slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WordsTest)
#include "words_test.moc"
