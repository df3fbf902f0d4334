// Payments against the fake service: preparation, batch and split, the relay
// journal and its recovery on a clock the test moves, staking, receipts and
// mana in the balance round, and a crash between journal and relay.
#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <utility>

#include "fake_clock.h"
#include "gui/wallet/nativewallet.h"
#include "gui/common/vorn_mainnet.h"
#include "gui_test_support.h"
#include "fake_node.h"
#include "shipped_children.h"
#include "test_process.h"

namespace
{
// The address is "C" plus 94 characters, 95 in all, and the journal and receipt checks expect it
// as the owner. The addresses below have the same length, so a wallet that looks at the shape of
// what was typed treats them alike, while the integrated one is 11 characters longer, 106 in all.
const QString own = QStringLiteral("C") + QString(94, QLatin1Char('1'));
const QString alice = QStringLiteral("C") + QString(94, QLatin1Char('a'));
const QString bob = QStringLiteral("C") + QString(94, QLatin1Char('b'));
const QString carol = QStringLiteral("C") + QString(94, QLatin1Char('c'));
const QString integrated = alice + QString(11, QLatin1Char('z'));
// Transaction ids are 64 lower-case hex digits. The tests lean on that form: a 40-digit hash, a
// 63-digit deposit id and an upper-case id are each turned away further down.
const QString txA = QString(64, QLatin1Char('a'));
const QString txB = QString(64, QLatin1Char('b'));
const QString txC = QString(64, QLatin1Char('c'));
// These two texts hold Czech letters in a plain char array, so they must go through
// QString::fromUtf8. QLatin1String would turn each accented letter into two wrong characters and
// the status comparisons would fail.
const char prepareFailed[] = "Platbu se nepodařilo připravit. Ověř adresu, spojení a dostupný zůstatek včetně poplatku.";
const char ringsRepeat[] = "Platbu nelze sestavit: tato částka by se skládala z tolika drobných příjmů, že by se v jejich "
                           "kruzích opakovalo příliš mnoho stejných členů. Pošli teď menší částku a zbytek v další platbě.";

// Text that does not parse, or parses to an array, comes back as an empty object. A slip in one of
// the raw JSON literals below therefore shows up as an empty reply or a failed comparison, not as
// a parse error.
QJsonObject json(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

QJsonObject result(const QJsonObject &r) { return QJsonObject{{QStringLiteral("result"), r}}; }
// The message is always the single letter "m", so a test that passes with this reply has told the
// cases apart by the code alone. Tests in which the message text matters write their own error
// object.
QJsonObject error(int code) { return json(QStringLiteral(R"({"error": {"code": %1, "message": "m"}})").arg(code)); }

// The defaults describe a plain main address on mainnet. Tests change one flag at a time, so a
// refusal can be put down to that flag.
QJsonObject valid(bool integratedAddress = false, bool subaddress = false, const char *net = "mainnet")
{
  return result(QJsonObject{{QStringLiteral("valid"), true},
                            {QStringLiteral("nettype"), QLatin1String(net)},
                            {QStringLiteral("integrated"), integratedAddress},
                            {QStringLiteral("subaddress"), subaddress}});
}

// The amount is in atoms, 100000000 to one coin, and has to match what the test typed, or the
// wallet refuses the answer. The metadata is derived from the hash, "beefaaaa" for txA, so two
// payments in one test can be told apart by what is relayed.
QJsonObject transferOk(qint64 amount, const QString &hash = txA, qint64 fee = 5)
{
  return result(QJsonObject{{QStringLiteral("tx_hash"), hash},
                            {QStringLiteral("tx_metadata"), QStringLiteral("beef") + hash.left(4)},
                            {QStringLiteral("fee"), fee},
                            {QStringLiteral("amount"), amount}});
}

// The service log keeps a request's body as text, so this parses twice over: the logged entry is
// already an object, its "body" is JSON inside a string. A body without params gives an empty
// object.
QJsonObject paramsOf(const QJsonObject &request)
{
  return json(request.value(QLatin1String("body")).toString()).value(QLatin1String("params")).toObject();
}

// The names come in the order of the log. Tests note the number of requests first and take
// mid(before), which leaves just the calls made by the step under test.
QStringList methodsCalled(const FakeService &fake)
{
  QStringList names;
  for (const QJsonObject &r : fake.requests())
    names.append(r.value(QLatin1String("method")).toString());
  return names;
}

// A journal event carries the file's mode and content. The split test finds one for each relay_tx,
// so the events show what was on disk for every hand-over, even though the file itself is gone
// once a payment completes.
QList<QJsonObject> journalsSeen(const FakeService &fake)
{
  QList<QJsonObject> seen;
  for (const QJsonObject &e : fake.log())
    if (e.value(QLatin1String("event")).toString() == QLatin1String("journal"))
      seen.append(e);
  return seen;
}

QJsonObject withMethods(const QJsonObject &methods) { return QJsonObject{{QStringLiteral("methods"), methods}}; }

bool ready(const NativeWallet &w) { return w.property("syncReady").toBool(); }
QVariantMap review(const NativeWallet &w) { return w.property("review").toMap(); }

// A wallet unlocked on the fake and synchronised at height 100.
struct Session
{
  // Members are built in this order and destroyed in reverse. The wallet needs the folder of the
  // service when it is built, and at the end it goes first, while the service and the node it
  // talks to still exist.
  FakeService fake;
  FakeNode node;
  NativeWallet wallet;
  // A constructor cannot use QVERIFY to fail the test, so a node that did not start is remembered
  // here and reported by open().
  bool routed = false;
  explicit Session(const QJsonObject &methods = QJsonObject(), qint64 height = 100)
      : fake(withMethods(methods)), wallet(fake.walletDir())
  {
    // The node's height is set before it starts answering, so the first synchronisation round
    // already sees the intended value.
    node.setHeights({height});
    routed = node.start() && node.route(wallet);
  }
  // Ready and idle: the end of the first round also starts the quiet inbox registration.
  bool open() { return routed && unlockNew(wallet) && waitUntil([&]() { return ready(wallet) && !wallet.busy(); }, 15000); }
  // The scenario is made from just the methods passed in. A test that needs a certain wallet
  // height or address through several scenarios has to pass it each time, which is what merged and
  // heightMethods are for.
  void setMethods(const QJsonObject &methods) const { fake.setScenario(withMethods(methods)); }
  // True at once when the wallet is idle, so it also fits calls that the wallet refuses without
  // asking the service. It says nothing about success; the tests read the status text or the
  // review for that.
  bool settled() { return waitUntil([&]() { return !wallet.busy(); }, 15000); }
  // One more synchronisation round, with its pending-payment check after it.
  bool round()
  {
    // The count is taken before the refresh because "store" comes at the end of a successful
    // balance round. Waiting for ready alone could be satisfied by the state left from the round
    // before.
    const qsizetype stores = fake.requests(QStringLiteral("store")).size();
    wallet.refresh();
    const bool done = waitUntil(
        [&]() { return fake.requests(QStringLiteral("store")).size() > stores && ready(wallet); }, 15000);
    // The check of a pending payment begins after the round. Turning the event loop for a moment
    // lets it start and mark the wallet busy; without this, settled() could see an idle wallet and
    // return before the check had begun.
    QTest::qWait(50);
    return done && settled();
  }
  // The journal is one fixed file in the wallet folder. Its presence means a payment was handed
  // over, or was about to be, and is not yet finished; tests look for it both ways.
  QString journalPath() const { return fake.walletDir() + QStringLiteral("/relay.json"); }
};

// This is the wallet's own height, as the service reports it. The node's height is set apart from
// it, so 99 here against 100 at the node gives a wallet that is still behind.
QJsonObject heightMethods(qint64 height)
{
  return QJsonObject{{QStringLiteral("get_height"), result(QJsonObject{{QStringLiteral("height"), height}})}};
}

// The base is a copy, so the caller's object stays as it was. A key found in both takes its value
// from the second argument, which is how a test swaps a default reply such as "transfer" for its
// own.
QJsonObject merged(QJsonObject base, const QJsonObject &more)
{
  for (auto it = more.begin(); it != more.end(); ++it)
    base.insert(it.key(), it.value());
  return base;
}

// The node's way of saying it does not have the transaction: the id is listed under missed_tx and
// there is no txs entry. This is the answer after which the wallet may relay the same transaction
// again.
QJsonObject notKnown(const QString &id)
{
  return json(QStringLiteral(R"({"status": "OK", "missed_tx": ["%1"]})").arg(id));
}

QJsonObject inPool(const QString &id)
{
  return json(QStringLiteral(R"({"status": "OK", "txs": [{"tx_hash": "%1", "in_pool": true, "confirmations": 0,
      "double_spend_seen": false}]})")
                  .arg(id));
}

// Two confirmations at block 98. Unlike the pool answer, this one makes the wallet want an "out"
// entry of its own, if need be after a scan, before it counts the payment as finished.
QJsonObject inBlock(const QString &id)
{
  return json(QStringLiteral(R"({"status": "OK", "txs": [{"tx_hash": "%1", "in_pool": false, "confirmations": 2,
      "block_height": 98, "double_spend_seen": false}]})")
                  .arg(id));
}

QJsonObject transferOfType(const QString &id, const char *type)
{
  return result(QJsonObject{
      {QStringLiteral("transfer"), QJsonObject{{QStringLiteral("txid"), id}, {QStringLiteral("type"), QLatin1String(type)}}}});
}

// Prepares a payment of 1 coin to alice and waits for the review.
bool prepared(Session &s, const QJsonObject &extra = QJsonObject())
{
  // Waiting comes first because prepare is refused while a round is not finished. A test that
  // calls this straight after another payment would otherwise fail by timing.
  if (!waitUntil([&]() { return ready(s.wallet) && !s.wallet.busy(); }, 15000))
    return false;
  // The extra methods are laid over the defaults, so a caller can add relay_tx or replace
  // "transfer", for instance to get txB as the id. The replies stay in force afterwards, and the
  // send that follows uses them.
  s.setMethods(merged(QJsonObject{{QStringLiteral("validate_address"), valid()},
                                  {QStringLiteral("transfer"), transferOk(100000000)}},
                      extra));
  s.wallet.prepare(alice, QStringLiteral("1"));
  return s.settled() && !review(s.wallet).isEmpty();
}

// When this variable is set in the environment, main runs a child mode in place of the tests. The
// crash tests start this very program again with it, so the code that dies is the same code that
// is tested.
const char crashChild[] = "VORN_PAYMENT_CHILD";
}  // namespace

// QTest runs each private slot as a test and init before each of them. Apart from the clock, which
// init resets, each test builds its own sessions, so they do not depend on one another's order.
class PaymentTest : public QObject
{
  Q_OBJECT

private slots:
  // Tests push the clock forward by minutes to reach retry times. Resetting it here keeps one
  // test's moves out of the next one's timings.
  void init() { fake_clock::now = 1000; }
  void preparationFailures();
  void preparedPayments();
  void batchRows();
  void sendWritesTheJournalBeforeTheRelay();
  void theHandOverTextLastsUntilABlockHoldsThePayment();
  void splitPartsAdvanceOnlyAfterAcceptance();
  void resendWaitsForTheRetryTime();
  void recoveryRoads();
  void unlockRefusesForeignJournals();
  void staking();
  void balanceRoundKeepsReceiptsAndMana();
  void longRepliesKeepTheirOrderAndErrors();
  void crashAfterTheJournalWrite();
  void crashDuringARewrite();
  void journalIsDurableBeforeItCounts();
};

// Each row sets the service's replies, prepares one payment and asks for the exact status text and
// an empty review. The rows share one session, so a row that left a review behind would block the
// next: prepare does nothing while a review is open.
void PaymentTest::preparationFailures()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QVERIFY(s.open());
  // In these tests this id goes with symbol 7. The row that types 8 for the integrated address
  // therefore contradicts it and must be refused, not silently corrected.
  const QJsonObject vsId = result(QJsonObject{{QStringLiteral("payment_id"), QStringLiteral("5653017fffffffff")},
                                              {QStringLiteral("standard_address"), alice}});
  // Fields are filled by position, so a new one has to go in the same place in each row. The empty
  // braces stand for no symbol, no message or no special replies.
  struct Row
  {
    const char *name;
    QString recipient;
    QString amount;
    QString symbol;
    QString message;
    QJsonObject methods;
    QString status;
  };
  // The values sit right next to the limits: nine decimals where eight fit, 11 digits where 10
  // fit, 99999999 atoms where 100000000 were asked for. Code -4 appears twice on purpose, since
  // the text "Transaction sanity check failed" leads to another status than the same code with
  // "m". A reply with no error object gives no RPC suffix for a single transfer, but "RPC 0" for a
  // split.
  const Row rows[] = {
      {"amount 0", alice, QStringLiteral("0"), {}, {}, {},
       QStringLiteral("Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy.")},
      {"nine decimals", alice, QStringLiteral("1.000000001"), {}, {}, {},
       QStringLiteral("Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy.")},
      {"no recipient", QStringLiteral("  "), QStringLiteral("1"), {}, {}, {},
       QStringLiteral("Zadej nativní adresu příjemce a kladnou částku s nejvýše osmi desetinnými místy.")},
      {"11-digit symbol", alice, QStringLiteral("1"), QStringLiteral("12345678901"), {}, {},
       QStringLiteral("Variabilní symbol musí obsahovat 1 až 10 číslic.")},
      {"invalid address", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), result(json(R"({"valid": false, "nettype": "mainnet"})"))}},
       QStringLiteral("Neplatná adresa VORN.")},
      {"other network", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid(false, false, "testnet")}}, QStringLiteral("Neplatná adresa VORN.")},
      {"address check fails", alice, QStringLiteral("1"), {}, {}, {{QStringLiteral("validate_address"), error(-1)}},
       QStringLiteral("Jádro VORN požadavek nedokončilo. Zkontroluj spojení a zkus to znovu.")},
      {"message to a subaddress", alice, QStringLiteral("1"), {}, QStringLiteral("hi"),
       {{QStringLiteral("validate_address"), valid(false, true)}},
       QStringLiteral("Pro zprávu nebo zvuk použij hlavní příjmovou adresu VORN.")},
      {"symbol with a subaddress", alice, QStringLiteral("1"), QStringLiteral("7"), {},
       {{QStringLiteral("validate_address"), valid(false, true)}},
       QStringLiteral("Pro platbu s variabilním symbolem použij hlavní adresu příjemce.")},
      {"symbol against the address's", integrated, QStringLiteral("1"), QStringLiteral("8"), {},
       {{QStringLiteral("validate_address"), valid(true)}, {QStringLiteral("split_integrated_address"), vsId}},
       QStringLiteral("Variabilní symbol nesouhlasí s adresou příjemce.")},
      {"integrated address with another id", alice, QStringLiteral("1"), QStringLiteral("7"), {},
       {{QStringLiteral("validate_address"), valid()},
        {QStringLiteral("make_integrated_address"),
         result(QJsonObject{{QStringLiteral("integrated_address"), integrated},
                            {QStringLiteral("payment_id"), QStringLiteral("5653018fffffffff")}})}},
       QStringLiteral("Adresu s variabilním symbolem se nepodařilo vytvořit.")},
      {"amount differs", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()}, {QStringLiteral("transfer"), transferOk(99999999)}},
       QStringLiteral("Údaje připravené platby se neshodují.")},
      {"40-digit hash", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()},
        {QStringLiteral("transfer"), transferOk(100000000, QString(40, QLatin1Char('a')))}},
       QStringLiteral("Údaje připravené platby se neshodují.")},
      {"no fee", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()},
        {QStringLiteral("transfer"), result(QJsonObject{{QStringLiteral("tx_hash"), txA},
                                                        {QStringLiteral("tx_metadata"), QStringLiteral("ab")},
                                                        {QStringLiteral("amount"), 100000000}})}},
       QStringLiteral("Údaje připravené platby se neshodují.")},
      {"transfer error", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()}, {QStringLiteral("transfer"), error(-4)}},
       QString::fromUtf8(prepareFailed) + QStringLiteral(" (RPC -4)")},
      {"founder's -19 in another wallet", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()}, {QStringLiteral("transfer"), error(-19)}},
       QString::fromUtf8(prepareFailed) + QStringLiteral(" (RPC -19)")},
      {"transfer without error object", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()},
        {QStringLiteral("transfer"), json(R"({"status": 500, "body": "no"})")}},
       QString::fromUtf8(prepareFailed)},
      {"rings would repeat", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()},
        {QStringLiteral("transfer"), json(R"({"error": {"code": -4, "message": "Transaction sanity check failed"}})")}},
       QString::fromUtf8(ringsRepeat) + QStringLiteral(" (RPC -4)")},
      {"too large, split's rings would repeat", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()},
        {QStringLiteral("transfer"), error(-18)},
        {QStringLiteral("transfer_split"), json(R"({"error": {"code": -4, "message": "Transaction sanity check failed"}})")}},
       QString::fromUtf8(ringsRepeat) + QStringLiteral(" (RPC -4)")},
      {"too large, split fails", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()},
        {QStringLiteral("transfer"), error(-18)},
        {QStringLiteral("transfer_split"), error(-5)}},
       QStringLiteral("Velkou platbu se nepodařilo připravit. (RPC -5)")},
      {"too large, split without error object", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()},
        {QStringLiteral("transfer"), error(-18)},
        {QStringLiteral("transfer_split"), json(R"({"status": 500, "body": "no"})")}},
       QStringLiteral("Velkou platbu se nepodařilo připravit. (RPC 0)")},
      {"split answer does not add up", alice, QStringLiteral("1"), {}, {},
       {{QStringLiteral("validate_address"), valid()},
        {QStringLiteral("transfer"), error(-18)},
        {QStringLiteral("transfer_split"),
         result(QJsonObject{{QStringLiteral("tx_hash_list"), QJsonArray{txA}},
                            {QStringLiteral("tx_metadata_list"), QJsonArray{QStringLiteral("ab")}},
                            {QStringLiteral("amount_list"), QJsonArray{99999999}},
                            {QStringLiteral("fee_list"), QJsonArray{3}},
                            {QStringLiteral("amounts_by_dest_list"),
                             QJsonArray{QJsonObject{{QStringLiteral("amounts"), QJsonArray{99999999}}}}}})}},
       QStringLiteral("Údaje připravené platby se neshodují.")},
      {"message payment while the voice service is out", alice, QStringLiteral("1"), {}, QStringLiteral("hi"),
       {{QStringLiteral("validate_address"), valid()}},
       QStringLiteral("Příjemce zatím nemá ověřený příjem příloh nebo služba neodpovídá. Otevření nové peněženky "
                      "příjem zapne automaticky. Platbu lze připravit znovu po obnovení služby nebo bez přílohy.")},
  };
  for (const Row &row : rows)
  {
    s.setMethods(row.methods);
    // Counted for each row, so a later comparison shows that this row made exactly one fall-back
    // call, not that some row before it did.
    const qsizetype splits = s.fake.requests(QStringLiteral("transfer_split")).size();
    s.wallet.prepare(row.recipient, row.amount, row.symbol, row.message);
    QVERIFY2(s.settled(), row.name);
    // QVERIFY2 is used in place of QCOMPARE so the failure names the row and shows the text that
    // came, which a bare line number in a loop would not tell.
    QVERIFY2(statusOf(s.wallet) == row.status, qPrintable(QString::fromLatin1(row.name) + ": " + statusOf(s.wallet)));
    QVERIFY2(review(s.wallet).isEmpty(), row.name);
    if (QByteArray(row.name).startsWith("too large"))
      QCOMPARE(s.fake.requests(QStringLiteral("transfer_split")).size(), splits + 1);
  }
  // Only a plain single payment falls back to a split; a message payment never reaches "transfer".
  QCOMPARE(s.fake.requests(QStringLiteral("transfer_split")).size(), 4);

  // The founder's wallet is told to migrate first.
  Session founder(QJsonObject{{QStringLiteral("get_address"),
                               result(QJsonObject{{QStringLiteral("address"), QLatin1String(vorn_mainnet::founder)}})}});
  QVERIFY(founder.open());
  // The address is given again because the new scenario has to keep this wallet the founder's. The
  // same code -19 gave the general failure text in the table above; here the wallet's own address
  // makes the difference.
  founder.setMethods(QJsonObject{{QStringLiteral("get_address"),
                                  result(QJsonObject{{QStringLiteral("address"), QLatin1String(vorn_mainnet::founder)}})},
                                 {QStringLiteral("validate_address"), valid()},
                                 {QStringLiteral("transfer"), error(-19)}});
  founder.wallet.prepare(alice, QStringLiteral("1"));
  QVERIFY(founder.settled());
  QCOMPARE(statusOf(founder.wallet),
           QStringLiteral("Genesis potřebuje nejprve převod na vlastní adresu. Použij Připravit převod Genesis."));

  // Not synchronised: refused before any call.
  Session behind(heightMethods(99));
  // open() is not usable here, as it waits for a synchronised wallet and this one stays at 99
  // while the node is at 100. Unlocking and then waiting for the progress text reaches the state
  // wanted.
  QVERIFY(unlockNew(behind.wallet));
  QVERIFY(waitUntil(
      [&]() { return !behind.wallet.busy() && syncStatusOf(behind.wallet) == QStringLiteral("Synchronizace pokračuje…"); },
      10000));
  behind.wallet.prepare(alice, QStringLiteral("1"));
  // The status is read with no wait in between: the refusal has to happen inside prepare itself,
  // before it starts anything.
  QCOMPARE(statusOf(behind.wallet), QStringLiteral("Nejprve dokonči synchronizaci peněženky."));
  QCOMPARE(behind.fake.requests(QStringLiteral("validate_address")).size(), 0);
}

// The good cases, in one session: what is asked of the service, in which order, and what the
// review then shows. Each part ends with cancelReview, because the next prepare would otherwise be
// ignored.
void PaymentTest::preparedPayments()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QVERIFY(s.open());
  // A symbol to a standard address goes to the integrated address built from it.
  s.setMethods(QJsonObject{{QStringLiteral("validate_address"), valid()},
                           {QStringLiteral("make_integrated_address"),
                            result(QJsonObject{{QStringLiteral("integrated_address"), integrated},
                                               {QStringLiteral("payment_id"), QStringLiteral("565303123fffffff")}})},
                           {QStringLiteral("transfer"), transferOk(150000000)}});
  const qsizetype before = s.fake.requests().size();
  // The input is untidy on purpose. Spaces and a line break around the address and the symbol have
  // to be trimmed, and a decimal comma has to be read like a point, so "1,5" becomes 150000000
  // atoms.
  s.wallet.prepare(QStringLiteral("  ") + alice + QStringLiteral("\n"), QStringLiteral("1,5"), QStringLiteral(" 123 "));
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Před odesláním ověř příjemce, částku a poplatek."));
  // The whole list is compared, so an extra call fails the test as well. The address is checked
  // before the integrated one is made, and only then is the transaction built.
  QCOMPARE(methodsCalled(s.fake).mid(before),
           (QStringList{QStringLiteral("validate_address"), QStringLiteral("make_integrated_address"),
                        QStringLiteral("transfer")}));
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("validate_address")).last()),
           json(QStringLiteral(R"({"address": "%1", "any_net_type": false, "allow_openalias": false})").arg(alice)));
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("make_integrated_address")).last()),
           json(QStringLiteral(R"({"standard_address": "%1", "payment_id": "565303123fffffff"})").arg(alice)));
  // With do_not_relay the service builds and signs the transaction but keeps it from the network,
  // and get_tx_metadata asks for the data that relay_tx needs later. Without the first, money
  // would leave before the user had seen the review.
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("transfer")).last()),
           json(QStringLiteral(R"({"destinations": [{"address": "%1", "amount": 150000000}], "account_index": 0,
                                   "do_not_relay": true, "get_tx_metadata": true})")
                    .arg(integrated)));
  QVariantMap shown = review(s.wallet);
  // A fixed count guards the shape of the review: adding or dropping a field fails here and calls
  // for a look at whatever reads the map.
  QCOMPARE(shown.size(), 15);
  QCOMPARE(shown.value(QStringLiteral("recipient")).toString(), alice);
  QCOMPARE(shown.value(QStringLiteral("variableSymbol")).toString(), QStringLiteral("123"));
  QCOMPARE(shown.value(QStringLiteral("amount")).toString(), QStringLiteral("1,500"));
  // The fee of 5 atoms shows the formatting of small amounts: eight decimals in groups of three,
  // while 150000000 above is shortened to "1,500".
  QCOMPARE(shown.value(QStringLiteral("fee")).toString(), QStringLiteral("0,000 000 05"));
  QCOMPARE(shown.value(QStringLiteral("id")).toString(), txA);
  QCOMPARE(shown.value(QStringLiteral("committed")).toBool(), false);
  QCOMPARE(shown.value(QStringLiteral("saveOnly")).toBool(), false);
  // A single payment has partCount 0, not 1, yet partNumber 1. Code that shows "part x of y" must
  // therefore go by the count.
  QCOMPARE(shown.value(QStringLiteral("partCount")).toLongLong(), 0);
  QCOMPARE(shown.value(QStringLiteral("partNumber")).toInt(), 1);
  // A second preparation waits for the review to end; cancelling ends it.
  s.wallet.prepare(bob, QStringLiteral("2"));
  QCOMPARE(review(s.wallet).value(QStringLiteral("recipient")).toString(), alice);
  s.wallet.cancelReview();
  QVERIFY(review(s.wallet).isEmpty());
  QVERIFY(statusOf(s.wallet).isEmpty());
  // Preparing and cancelling leave nothing on disk. The journal belongs to send, so a cancelled
  // payment cannot be picked up after a restart.
  QVERIFY(!QFile::exists(s.journalPath()));

  // An integrated address keeps its own symbol; an id that is no symbol gives none.
  for (const auto &[id, symbol] : {std::pair{QStringLiteral("5653017fffffffff"), QStringLiteral("7")},
                                   std::pair{QStringLiteral("0123456789abcdef"), QString()}})
  {
    s.setMethods(QJsonObject{{QStringLiteral("validate_address"), valid(true)},
                             {QStringLiteral("split_integrated_address"),
                              result(QJsonObject{{QStringLiteral("payment_id"), id},
                                                 {QStringLiteral("standard_address"), alice}})},
                             {QStringLiteral("transfer"), transferOk(100000000)}});
    s.wallet.prepare(integrated, QStringLiteral("1"));
    QVERIFY(s.settled());
    QCOMPARE(review(s.wallet).value(QStringLiteral("variableSymbol")).toString(), symbol);
    // The transfer goes to the address as typed. The standard address from the split serves the
    // review only; paying to it would lose the payment id and with it the receiver's means of
    // matching the payment.
    QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("transfer")).last())
                 .value(QLatin1String("destinations"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QLatin1String("address"))
                 .toString(),
             integrated);
    s.wallet.cancelReview();
  }

  // The address check before a payment: trimmed, the service asked only for a well-formed address.
  struct Check
  {
    QString typed;
    QJsonObject answer;
    const char *state;
    bool asked;
  };
  // The last column tells whether the service may be asked. The last row cuts the address to 94
  // characters, one too few, so it is refused locally even though a "valid" answer is waiting. An
  // error from the service gives "unavailable", not "invalid", since a check that failed says
  // nothing about the address.
  const Check checks[] = {
      {QStringLiteral(" ") + alice + QStringLiteral(" "), valid(), "valid", true},
      {integrated, valid(true), "valid", true},
      {bob, valid(false, false, "testnet"), "invalid", true},
      {bob, error(-2), "unavailable", true},
      {alice.left(94), valid(), "invalid", false},
  };
  for (const Check &check : checks)
  {
    s.setMethods(QJsonObject{{QStringLiteral("validate_address"), check.answer}});
    const qsizetype asked = s.fake.requests(QStringLiteral("validate_address")).size();
    s.wallet.checkRecipient(check.typed);
    QVERIFY(s.settled());
    const QVariantMap outcome = s.wallet.property("recipientValidation").toMap();
    // The outcome carries the trimmed address it belongs to, so a caller can tell whether the
    // answer still fits what is in the input field.
    QCOMPARE(outcome.value(QStringLiteral("address")).toString(), check.typed.trimmed());
    QCOMPARE(outcome.value(QStringLiteral("state")).toString(), QLatin1String(check.state));
    QCOMPARE(s.fake.requests(QStringLiteral("validate_address")).size(), asked + (check.asked ? 1 : 0));
  }

  // Too large for one transaction: a payment in two parts, the first current.
  s.setMethods(QJsonObject{
      {QStringLiteral("validate_address"), valid()},
      {QStringLiteral("transfer"), error(-18)},
      {QStringLiteral("transfer_split"),
       result(json(QStringLiteral(R"({"tx_hash_list": ["%1", "%2"], "tx_metadata_list": ["AB01", "cd02"],
                "amount_list": [60000000, 40000000], "fee_list": [3, 4],
                "amounts_by_dest_list": [{"amounts": [60000000]}, {"amounts": [40000000]}]})")
                       .arg(txA, txB)))}});
  // The parts add up to the amount typed, 60000000 + 40000000 = 100000000 atoms for "1", and the
  // review shows the fees summed, 3 + 4 = 7. The metadata comes in mixed case to show that both
  // cases are accepted.
  s.wallet.prepare(alice, QStringLiteral("1"));
  QVERIFY(s.settled());
  shown = review(s.wallet);
  QCOMPARE(shown.value(QStringLiteral("partCount")).toLongLong(), 2);
  QCOMPARE(shown.value(QStringLiteral("partNumber")).toInt(), 1);
  QCOMPARE(shown.value(QStringLiteral("id")).toString(), txA);
  QCOMPARE(shown.value(QStringLiteral("fee")).toString(), QStringLiteral("0,000 000 07"));
  // The split repeats the parameters of the refused transfer unchanged, so nothing of the
  // recipient, the amount or the do_not_relay flag is lost on the way.
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("transfer_split")).last()),
           paramsOf(s.fake.requests(QStringLiteral("transfer")).last()));
  s.wallet.cancelReview();
}

// The batch input is a list of lines. The first table covers what the wallet must refuse by
// reading the text alone; after it come the replies of the service, the largest batch allowed, and
// answers that do not match the request.
void PaymentTest::batchRows()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QVERIFY(s.open());
  // Makes distinct well-formed addresses of 1 + 91 + 3 = 95 characters. The last three characters
  // are i written in base 58 with the Base58 alphabet: 0 ends in "111" and 59, being 1 * 58 + 1,
  // ends in "122". Repeats would trip the duplicate check and hide what a test is after.
  const auto address = [](int i) {
    const char *alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    QString a = QStringLiteral("C") + QString(91, QLatin1Char('x'));
    a.append(QLatin1Char(alphabet[i / 58 / 58 % 58]));
    a.append(QLatin1Char(alphabet[i / 58 % 58]));
    a.append(QLatin1Char(alphabet[i % 58]));
    return a;
  };
  const auto rowsOf = [&](int n) {
    QStringList lines;
    for (int i = 0; i < n; ++i)
      lines.append(address(i) + QStringLiteral(";1"));
    return lines.join(QLatin1Char('\n'));
  };
  // The two rows use different separators, a semicolon and a comma followed by a space, so the
  // inputs built on this text try both forms.
  const QString two = address(0) + QStringLiteral(";1\n") + address(1) + QStringLiteral(", 2");
  QString longest = two + QLatin1Char('\n');
  // Spaces fill the text up to exactly 16000 characters. They form a blank third line, which is
  // not taken as a recipient, so the list still holds two rows and only its length is at the
  // limit.
  longest += QString(16000 - longest.size(), QLatin1Char(' '));
  const qint64 max = std::numeric_limits<qint64>::max();
  // Each amount fits by itself and only the sum overflows. The largest qint64 divided by 100000000
  // is 92233720368 coins, which leaves 54775807 atoms of room; one more coin needs 100000000. The
  // sum must be checked before it is added, as signed overflow is undefined in C++.
  const QString tooMuch = address(0) + QStringLiteral(";") + QString::number(max / 100000000) +
                          QStringLiteral("\n") + address(1) + QStringLiteral(";1");
  const char *lineText = "Řádek %1: zadej adresu VORN bez VS a kladnou částku s nejvýše osmi desetinnými místy.";
  struct Row
  {
    const char *name;
    QString input;
    QString status;
  };
  // The number in a status is the line the user sees, blank ones included: in "blank lines
  // counted" the two good rows are 1 and 2, the blank ones 3 and 4, and the faulty row is 5. The
  // row with 0.000000001 has nine decimals and must be refused, not rounded to zero.
  const Row rows[] = {
      {"one row", address(0) + QStringLiteral(";1"), QStringLiteral("Hromadná platba potřebuje 2 až 100 příjemců.")},
      {"101 rows", rowsOf(101), QStringLiteral("Hromadná platba potřebuje 2 až 100 příjemců.")},
      {"16001 characters", longest + QLatin1Char(' '), QStringLiteral("Seznam hromadné platby je příliš dlouhý.")},
      {"blank lines counted", two + QStringLiteral("\n\n \r\n") + address(2) + QStringLiteral(";x"),
       QString::fromUtf8(lineText).arg(5)},
      {"repeated address", two + QStringLiteral("\n") + address(1) + QStringLiteral(";3"),
       QStringLiteral("Řádek 3: příjemce už je v seznamu.")},
      {"integrated address", two + QStringLiteral("\n") + integrated + QStringLiteral(";1"),
       QString::fromUtf8(lineText).arg(3)},
      {"amount below one unit", two + QStringLiteral("\n") + address(2) + QStringLiteral(";0.000000001"),
       QString::fromUtf8(lineText).arg(3)},
      {"total overflows", tooMuch, QStringLiteral("Celková částka je příliš vysoká.")},
  };
  for (const Row &row : rows)
  {
    const qsizetype checks = s.fake.requests(QStringLiteral("validate_address")).size();
    s.wallet.prepareBatch(row.input);
    QVERIFY2(s.settled(), row.name);
    QVERIFY2(statusOf(s.wallet) == row.status, qPrintable(QString::fromLatin1(row.name) + ": " + statusOf(s.wallet)));
    QVERIFY2(review(s.wallet).isEmpty(), row.name);
    // The number of address checks has not moved, so the text was judged as a whole first. One bad
    // line must not cost a round of calls for the lines before it.
    QCOMPARE(s.fake.requests(QStringLiteral("validate_address")).size(), checks);
  }

  // A row on another network is named by its position; a failed check has its own text.
  s.setMethods(QJsonObject{{QStringLiteral("validate_address"),
                            QJsonArray{valid(), valid(false, true), valid(false, false, "stagenet")}}});
  // An array of replies is used up one per call, in order. The second recipient is a subaddress
  // and passes; the third is on stagenet, and its position is what the status names.
  s.wallet.prepareBatch(rowsOf(3));
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Příjemce 3 nemá platnou adresu VORN bez VS."));
  // 16000 characters are still read.
  s.setMethods(QJsonObject{{QStringLiteral("validate_address"), error(-2)}});
  // The text of exactly 16000 characters gets as far as the address check, which is the sign that
  // the length was accepted; one character more was refused in the table.
  s.wallet.prepareBatch(longest);
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Adresy příjemců se nepodařilo ověřit."));

  // Amounts as typed: "1,5" after ";" and after ",", up to 100 rows, one transaction.
  QJsonArray amounts;
  // With the two 1.5 coin rows added below, the total is 98 + 3 = 101 coins, or 10100000000 atoms.
  // The last two amounts differ from the rest so that a shifted order would show.
  for (int i = 0; i < 98; ++i)
    amounts.append(100000000);
  amounts.append(150000000);
  amounts.append(150000000);
  const qint64 total = 98 * 100000000LL + 300000000;
  // The batch answer needs the amounts per recipient besides the total. The helper's result is
  // therefore taken out of its wrapper, extended and wrapped again.
  QJsonObject built = transferOk(total).value(QLatin1String("result")).toObject();
  built.insert(QStringLiteral("amounts_by_dest"), QJsonObject{{QStringLiteral("amounts"), amounts}});
  s.setMethods(QJsonObject{{QStringLiteral("validate_address"), valid()}, {QStringLiteral("transfer"), result(built)}});
  // The last line reads "address,1,5". The first comma parts the address from the amount and the
  // second is the decimal comma, so the amount must come out as 150000000 and not as 1.
  QString hundred = rowsOf(98) + QLatin1Char('\n') + address(98) + QStringLiteral(" ; 1,5\n") + address(99) +
                    QStringLiteral(",1,5");
  s.wallet.prepareBatch(hundred);
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Zkontroluj všechny příjemce, částky a poplatek jedné transakce."));
  const QVariantMap shown = review(s.wallet);
  QCOMPARE(shown.value(QStringLiteral("kind")).toString(), QStringLiteral("batch"));
  QCOMPARE(shown.value(QStringLiteral("recipients")).toList().size(), 100);
  QCOMPARE(shown.value(QStringLiteral("recipients")).toList().at(99).toMap().value(QStringLiteral("amount")).toString(),
           QStringLiteral("1,500"));
  const QJsonArray sent = paramsOf(s.fake.requests(QStringLiteral("transfer")).last())
                              .value(QLatin1String("destinations"))
                              .toArray();
  QCOMPARE(sent.size(), 100);
  // Both spellings of 1,5 reach the service as the same whole number of atoms, at the places where
  // they stood in the list.
  QCOMPARE(sent.at(98).toObject().value(QLatin1String("amount")).toInteger(), 150000000);
  QCOMPARE(sent.at(99).toObject().value(QLatin1String("amount")).toInteger(), 150000000);
  s.wallet.cancelReview();

  // The service built other amounts, or refused the batch as too large: no split.
  amounts[0] = 100000001;
  built.insert(QStringLiteral("amounts_by_dest"), QJsonObject{{QStringLiteral("amounts"), amounts}});
  s.setMethods(QJsonObject{{QStringLiteral("validate_address"), valid()}, {QStringLiteral("transfer"), result(built)}});
  s.wallet.prepareBatch(hundred);
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Částky jednotlivých plateb vrácené jádrem se neshodují."));
  // For a single payment error -18 leads to a split. A batch is promised as one transaction, so
  // here the same code ends the preparation.
  s.setMethods(QJsonObject{{QStringLiteral("validate_address"), valid()}, {QStringLiteral("transfer"), error(-18)}});
  s.wallet.prepareBatch(rowsOf(2));
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Hromadnou platbu nelze sestavit jako jednu transakci. Zkontroluj "
                                              "dostupný zůstatek nebo zkrať seznam. (RPC -18)"));
  QCOMPARE(s.fake.requests(QStringLiteral("transfer_split")).size(), 0);
  QVERIFY(review(s.wallet).isEmpty());
}

// Follows a payment through send: the journal on disk, the relay, the receipt, the store, and the
// journal's removal. Then two failures, one before the relay, where the payment is still free to
// be cancelled or sent, and one after it, where it is not.
void PaymentTest::sendWritesTheJournalBeforeTheRelay()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QVERIFY(s.open());
  const qint64 big = 9007199254740993LL;  // 2^53 + 1: lost through a double
  s.setMethods(QJsonObject{{QStringLiteral("validate_address"), valid()},
                           {QStringLiteral("transfer"), transferOk(big)},
                           {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), txA}})}});
  // The amount typed gives exactly 9007199254740993 atoms. A double would round it to ...992, so
  // any step that passes the amount through one makes the answer differ from the request.
  s.wallet.prepare(bob, QStringLiteral("90071992.54740993"));
  QVERIFY(s.settled());
  QVERIFY(!review(s.wallet).isEmpty());
  const qsizetype before = s.fake.requests().size();
  // The test clock stands still unless a test moves it, so the time read before send can be
  // compared for equality with the one in the journal.
  const qint64 sendStarted = fake_clock::wall();
  s.wallet.send();
  s.wallet.send();  // busy: nothing more
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Transakce předána uzlu. Čeká na potvrzení v bloku."));
  QCOMPARE(s.wallet.property("transferId").toString(), txA);
  QVERIFY(review(s.wallet).isEmpty());
  QVERIFY(!QFile::exists(s.journalPath()));
  // The receipt is read, extended and written after the node has taken the payment, and the wallet
  // is stored last. The journal may go only after that store: until then it is the one lasting
  // record that the payment went out.
  QCOMPARE(methodsCalled(s.fake).mid(before, 4),
           (QStringList{QStringLiteral("relay_tx"), QStringLiteral("get_attribute"), QStringLiteral("set_attribute"),
                        QStringLiteral("store")}));
  QCOMPARE(s.fake.requests(QStringLiteral("relay_tx")).size(), 1);

  const QList<QJsonObject> journals = journalsSeen(s.fake);
  QCOMPARE(journals.size(), 1);
  // Mode 0600: the file holds a signed transaction, so no other user may read it.
  QCOMPARE(journals.at(0).value(QLatin1String("mode")).toInt(), 0600);
  const QJsonObject journal = journals.at(0).value(QLatin1String("content")).toObject();
  QCOMPARE(journal.value(QLatin1String("id")).toString(), txA);
  QCOMPARE(journal.value(QLatin1String("owner")).toString(), own);
  // What is relayed is the same text that the journal holds. A resend after a restart can
  // therefore send the identical transaction and cannot turn into a second payment.
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("relay_tx")).at(0)).value(QLatin1String("hex")),
           journal.value(QLatin1String("metadata")));
  // The time it was sent, in seconds of the wall clock.
  const qint64 sentAt = journal.value(QLatin1String("sentAt")).toInteger(-1);
  QCOMPARE(sentAt, sendStarted);

  // The receipt: compact JSON with sorted keys, as Python writes it, the amount intact.
  const QJsonObject set = paramsOf(s.fake.requests(QStringLiteral("set_attribute")).at(0));
  QCOMPARE(set.value(QLatin1String("key")).toString(), QStringLiteral("vorn.payment.receipts.v1"));
  // Python reads the value and writes it again with sorted keys and no spaces; the bytes must come
  // out equal. Python keeps whole numbers exact whatever their size, so the large amount is tested
  // on this way too.
  const QByteArray value = set.value(QLatin1String("value")).toString().toUtf8();
  const QByteArray canonical = python(QStringLiteral("import json, sys\nobj = json.loads(sys.stdin.read())\n"
                                                     "sys.stdout.write(json.dumps(obj, sort_keys=True, "
                                                     "separators=(',', ':'), ensure_ascii=False))"),
                                      value);
  QCOMPARE(value, canonical);
  QVERIFY(value.contains(QStringLiteral(R"({"%1":{"destinations":[{"address":"%2","amount":9007199254740993}],)"
                                        R"("owner":"%3","sentAt":%4}})")
                             .arg(txA, bob, own)
                             .arg(sentAt)
                             .toUtf8()));

  // A journal that cannot be written: nothing is relayed and nothing stays behind.
  QVERIFY(prepared(s, QJsonObject{{QStringLiteral("transfer"), transferOk(100000000, txB)}}));
  // A folder with the journal's name stands in the way, and a file cannot be renamed over it. This
  // makes the write fail even when the tests run as root, where taking away write permission would
  // have no effect.
  QDir(s.fake.walletDir()).mkdir(QStringLiteral("relay.json"));
  s.wallet.send();
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Platba nebyla odeslána: záznam platby se nepodařilo bezpečně uložit."));
  // A failed journal write leaves the payment uncommitted and in review. It can be sent again once
  // the obstacle is gone, which the next step does without preparing it anew.
  QCOMPARE(review(s.wallet).value(QStringLiteral("committed")).toBool(), false);
  QCOMPARE(s.fake.requests(QStringLiteral("relay_tx")).size(), 1);
  QDir(s.fake.walletDir()).rmdir(QStringLiteral("relay.json"));

  // Once committed the review cannot be cancelled, and "store" failing keeps the journal.
  s.setMethods(QJsonObject{{QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), txB}})},
                           {QStringLiteral("store"), error(-1)}});
  s.wallet.send();
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet),
           QStringLiteral("Uzel platbu přijal. Uložení peněženky ještě není potvrzené; ověření se zopakuje automaticky."));
  QCOMPARE(review(s.wallet).value(QStringLiteral("committed")).toBool(), true);
  // The node has it: what is left is the save.
  QCOMPARE(review(s.wallet).value(QStringLiteral("saveOnly")).toBool(), true);
  // Cancelling has no effect now. Dropping a payment that the node has accepted would lose track
  // of money already on its way.
  s.wallet.cancelReview();
  QCOMPARE(review(s.wallet).value(QStringLiteral("id")).toString(), txB);
  QVERIFY(QFile::exists(s.journalPath()));
  // The mask covers the rights of owner, current user, group and others. Qt reports the owner's
  // rights a second time as those of the current user, so a file of mode 0600 owned by this user
  // gives four flags, not two.
  QCOMPARE(QFile(s.journalPath()).permissions() & 0x7777,
           QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
  // send on that payment saves the wallet again; nothing is relayed a second time.
  const qsizetype stores = s.fake.requests(QStringLiteral("store")).size();
  s.setMethods(QJsonObject{{QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), txB}})}});
  s.wallet.send();
  QVERIFY(s.settled());
  QCOMPARE(s.wallet.property("transferId").toString(), txB);
  QVERIFY(review(s.wallet).isEmpty());
  QVERIFY(!QFile::exists(s.journalPath()));
  // The two relays are one for txA and one for txB. The second send on txB finds that the node
  // already has it and goes straight to saving.
  QCOMPARE(s.fake.requests(QStringLiteral("relay_tx")).size(), 2);
  QVERIFY(s.fake.requests(QStringLiteral("store")).size() > stores);
}

// The status text after a payment must survive synchronisation rounds and clear itself when, and
// only when, that very payment shows up in a block.
void PaymentTest::theHandOverTextLastsUntilABlockHoldsThePayment()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QVERIFY(s.open());
  QVERIFY(prepared(s, QJsonObject{{QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), txA}})}}));
  s.wallet.send();
  QVERIFY(s.settled());
  const QString handed = QStringLiteral("Transakce předána uzlu. Čeká na potvrzení v bloku.");
  QCOMPARE(statusOf(s.wallet), handed);
  // Builds a get_transfers answer with a single entry in the list named. The same entry is placed
  // in "pool", "pending" or "out", so the list and the id are all that can change the outcome.
  const auto listed = [](const char *list, const QString &id) {
    return QJsonObject{{QStringLiteral("get_transfers"),
                        result(QJsonObject{{QLatin1String(list),
                                            QJsonArray{QJsonObject{{QStringLiteral("txid"), id},
                                                                   {QStringLiteral("address"), own},
                                                                   {QStringLiteral("height"), 99},
                                                                   {QStringLiteral("amount"), 100000000}}}}})}};
  };
  // The rows run in sequence on one wallet. The one that clears the text has to stay last, as
  // nothing brings the text back for a row after it.
  const struct
  {
    const char *name;
    QJsonObject methods;
    QString status;
  } rows[] = {
      {"nothing listed yet", QJsonObject(), handed},
      {"in the pool", listed("pool", txA), handed},
      {"pending", listed("pending", txA), handed},
      {"another payment in a block", listed("out", txB), handed},
      {"in a block", listed("out", txA), QString()},
  };
  for (const auto &row : rows)
  {
    s.setMethods(row.methods);
    QVERIFY2(s.round(), row.name);
    QVERIFY2(statusOf(s.wallet) == row.status, row.name);
  }
  // Only the text goes away. The id of the last payment stays, so it can still be shown or copied.
  QCOMPARE(s.wallet.property("transferId").toString(), txA);
}

// Three parts are sent with one call of send, and the second is refused once. The test checks that
// the journal moves to the next part only when the current one has been accepted, and that the
// resend repeats part 2 and not part 1.
void PaymentTest::splitPartsAdvanceOnlyAfterAcceptance()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QVERIFY(s.open());
  s.setMethods(QJsonObject{
      {QStringLiteral("validate_address"), valid()},
      {QStringLiteral("transfer"), error(-18)},
      {QStringLiteral("transfer_split"),
       result(json(QStringLiteral(R"({"tx_hash_list": ["%1", "%2", "%3"], "tx_metadata_list": ["a1", "B2", "c3"],
                "amount_list": [5, 6, 7], "fee_list": [1, 1, 1],
                "amounts_by_dest_list": [{"amounts": [5]}, {"amounts": [6]}, {"amounts": [7]}]})")
                       .arg(txA, txB, txC)))},
      {QStringLiteral("relay_tx"),
       QJsonArray{result(QJsonObject{{QStringLiteral("tx_hash"), txA}}), error(-7),
                  result(QJsonObject{{QStringLiteral("tx_hash"), txB}}),
                  result(QJsonObject{{QStringLiteral("tx_hash"), txC}})}},
      {QStringLiteral("get_transfer_by_txid"), json("{\"result\": {}}")}});
  // 18 atoms, the sum of the parts 5, 6 and 7. The four relay answers are used in turn: part 1
  // taken, part 2 refused with -7, part 2 taken, part 3 taken.
  s.wallet.prepare(alice, QStringLiteral("0.00000018"));
  QVERIFY(s.settled());
  QCOMPARE(review(s.wallet).value(QStringLiteral("partCount")).toLongLong(), 3);
  // Time passes while each relay is under way.
  const QString relaying = QStringLiteral("Předávám podepsanou platbu uzlu…");
  QString shown;
  // Gone before what it reads: the wallet's lock as the session ends says it changed too.
  QObject clockHand;
  // The clock gains 5 seconds each time the status changes to the relaying text. Comparing with
  // the text shown before keeps further change signals during the same relay from moving it again.
  // Without this, every part would carry the same time and the order of the sentAt values would
  // prove nothing.
  QObject::connect(&s.wallet, &NativeWallet::changed, &clockHand, [&]() {
    if (statusOf(s.wallet) == relaying && shown != relaying)
      fake_clock::now += 5;
    shown = statusOf(s.wallet);
  });
  const qint64 sendStarted = fake_clock::wall();
  // After a failed relay the wallet asks the node about the transaction, and this is the answer to
  // that question. The error alone does not tell whether the node took it.
  s.node.setReads({notKnown(txB)});
  s.wallet.send();
  QVERIFY(s.settled());
  // Part 2's relay failed and the node does not know it: the journal stays on part 2.
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Uzel platbu zatím neeviduje. Stejnou podepsanou transakci peněženka "
                                              "znovu předá automaticky. (RPC -7)"));
  QCOMPARE(review(s.wallet).value(QStringLiteral("partNumber")).toInt(), 2);
  s.node.setReads({notKnown(txB)});
  // 60 seconds is the wait after a first failure. The round that follows looks the payment up,
  // resends part 2 and then goes on to part 3 by itself.
  fake_clock::now += 60;
  QVERIFY(s.round());
  QVERIFY(s.settled());
  QVERIFY(waitUntil([&]() { return review(s.wallet).isEmpty(); }, 10000));
  QCOMPARE(s.wallet.property("transferId").toString(), txC);

  QStringList relayed;
  for (const QJsonObject &r : s.fake.requests(QStringLiteral("relay_tx")))
    relayed.append(paramsOf(r).value(QLatin1String("hex")).toString());
  // "B2" appears twice, in its original case, and part 1 is not repeated. Changing the case of the
  // metadata or starting over from the first part would show here.
  QCOMPARE(relayed, (QStringList{QStringLiteral("a1"), QStringLiteral("B2"), QStringLiteral("B2"), QStringLiteral("c3")}));
  QList<int> indexes;
  QList<qint64> sent;
  for (const QJsonObject &j : journalsSeen(s.fake))
  {
    const QJsonObject content = j.value(QLatin1String("content")).toObject();
    indexes.append(content.value(QLatin1String("partIndex")).toInt());
    sent.append(content.value(QLatin1String("sentAt")).toInteger(-1));
  }
  // One entry per relay, with the journal already on the part being sent: 0, then 1 for the
  // refused try, 1 for the resend and 2. An index ahead of the relay could skip a part after a
  // crash.
  QCOMPARE(indexes, (QList<int>{0, 1, 1, 2}));
  // Each part records the time it went out; the resend of part 2 keeps part 2's.
  QCOMPARE(sent.size(), 4);
  QCOMPARE(sent.at(0), sendStarted);
  QVERIFY2(sent.at(0) < sent.at(1) && sent.at(1) == sent.at(2) && sent.at(2) < sent.at(3),
           qPrintable(QStringLiteral("%1 %2 %3 %4").arg(sent.at(0)).arg(sent.at(1)).arg(sent.at(2)).arg(sent.at(3))));
  // Each part was stored before the journal moved on; each receipt carries its own atoms.
  const QStringList order = methodsCalled(s.fake);
  QCOMPARE(order.count(QStringLiteral("store")) >= 3, true);
  QCOMPARE(s.fake.requests(QStringLiteral("transfer_split")).size(), 1);
  const QJsonObject receipts = json(paramsOf(s.fake.requests(QStringLiteral("set_attribute")).last())
                                        .value(QLatin1String("value"))
                                        .toString());
  QCOMPARE(receipts.size(), 3);
  // The receipt of part 2 names 6 atoms, its own share, and not the 18 of the whole payment.
  // Otherwise the history would add the total up three times.
  QCOMPARE(receipts.value(txB).toObject().value(QLatin1String("destinations")).toArray().at(0).toObject().value(
               QLatin1String("amount")),
           QJsonValue(6));
  // Receipts take their time from the journal and not from the moment of acceptance, which for
  // part 2 is more than a minute later.
  QCOMPARE(receipts.value(txA).toObject().value(QLatin1String("sentAt")).toInteger(-1), sent.at(0));
  QCOMPARE(receipts.value(txB).toObject().value(QLatin1String("sentAt")).toInteger(-1), sent.at(1));
  QCOMPARE(receipts.value(txC).toObject().value(QLatin1String("sentAt")).toInteger(-1), sent.at(3));
}

// A refused payment is retried on a growing delay. Each pass of the loop tries four moments: just
// before the retry time, exactly at it, a check asked for by hand, and 30 seconds later, when the
// resend is finally allowed.
void PaymentTest::resendWaitsForTheRetryTime()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  Session s;
  QVERIFY(s.open());
  QVERIFY(prepared(s, QJsonObject{{QStringLiteral("relay_tx"), error(-3)}}));
  const QString hex = review(s.wallet).value(QStringLiteral("id")).toString();
  QCOMPARE(hex, txA);
  s.wallet.send();
  QVERIFY(s.settled());
  s.node.setReads({});
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Stav platby zatím nelze ověřit. Záznam zůstává uložený a kontrola "
                                              "pokračuje automaticky. (RPC -3)"));
  qint64 failedAt = fake_clock::now;
  // Spacing after the n-th error: 60, 120, 240, then 240 again.
  for (int failures = 1; failures <= 4; ++failures)
  {
    // The shift doubles the wait and is capped at 3: 30 * 2 = 60, 30 * 4 = 120, 30 * 8 = 240, and
    // the fourth failure stays at 240. Four passes are needed to see the cap hold.
    const qint64 delay = 30 * (qint64(1) << std::min(failures, 3));
    const qsizetype relays = s.fake.requests(QStringLiteral("relay_tx")).size();
    // A round one second before the retry time: looked up, not sent.
    fake_clock::now = failedAt + delay - 1;
    s.node.setReads({notKnown(txA)});
    qsizetype reads = s.node.readBodies().size();
    QVERIFY(s.round());
    // The wallet asks the node once here although a resend is not yet allowed. The payment may
    // have reached the network in the meantime, and then no resend is needed.
    QCOMPARE(s.node.readBodies().size(), reads + 1);
    QCOMPARE(s.fake.requests(QStringLiteral("relay_tx")).size(), relays);
    QCOMPARE(statusOf(s.wallet), QStringLiteral("Uzel platbu zatím neeviduje. Stejnou podepsanou transakci "
                                                "peněženka znovu předá automaticky."));
    // Due, but within 30 s of the last check: not even looked up.
    fake_clock::now = failedAt + delay;
    reads = s.node.readBodies().size();
    // The last check was one second ago, so the 30-second spacing between checks holds this round
    // back even though the retry time has come. A resend needs both conditions.
    QVERIFY(s.round());
    QCOMPARE(s.node.readBodies().size(), reads);
    // checkPendingPayment looks, but never sends.
    s.node.setReads({notKnown(txA)});
    // A check asked for by hand ignores the 30-second spacing but starts it anew, which is why the
    // next round is placed 30 seconds after this moment.
    s.wallet.checkPendingPayment();
    QVERIFY(s.settled());
    QCOMPARE(s.node.readBodies().size(), reads + 1);
    QCOMPARE(s.fake.requests(QStringLiteral("relay_tx")).size(), relays);
    // The next round 30 s on sends the same transaction again, which fails again.
    fake_clock::now = failedAt + delay + 30;
    // Two answers are queued: one for the lookup before the resend and one for the lookup after
    // the relay has failed again.
    s.node.setReads({notKnown(txA), notKnown(txA)});
    QVERIFY(s.round());
    QCOMPARE(s.fake.requests(QStringLiteral("relay_tx")).size(), relays + 1);
    QCOMPARE(statusOf(s.wallet), QStringLiteral("Uzel platbu zatím neeviduje. Stejnou podepsanou transakci "
                                                "peněženka znovu předá automaticky. (RPC -3)"));
    // The next delay counts from the latest failure, not from the first one, so the base moves
    // along in each pass.
    failedAt = fake_clock::now;
  }
  const QList<QJsonObject> relays = s.fake.requests(QStringLiteral("relay_tx"));
  for (const QJsonObject &r : relays)
    QCOMPARE(paramsOf(r), paramsOf(relays.first()));
  QCOMPARE(s.fake.requests(QStringLiteral("transfer")).size(), 1);
  for (const QJsonObject &body : s.node.readBodies())
    QCOMPARE(body, json(QStringLiteral(R"({"txs_hashes": ["%1"], "decode_as_json": false})").arg(txA)));
}

// The relay ended with an HTTP error, so its outcome is unknown, and the node is then found to
// know the transaction. Each row tests what the wallet's own record must show before the journal
// may be dropped, and which calls it makes to find out.
void PaymentTest::recoveryRoads()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  struct Row
  {
    const char *name;
    QJsonObject read;
    QJsonObject methods;
    bool accepted;
    QStringList calls;
  };
  const QString known = QStringLiteral("Síť transakci eviduje. Peněženka ověřuje místní záznam a použití mincí; "
                                       "kontrola pokračuje automaticky.");
  // In the pool, a "pending" entry is enough. In a block, the entry must be "out"; if it is not,
  // the wallet scans the transaction and looks once more, and "pending" does not do even then. If
  // the scan fails there is no second look. A row that is not accepted keeps its journal and is
  // tried again later.
  const Row rows[] = {
      {"pool, wallet shows it pending", inPool(txA),
       {{QStringLiteral("get_transfer_by_txid"), transferOfType(txA, "pending")}}, true,
       {QStringLiteral("get_transfer_by_txid")}},
      {"pool, wallet does not show it", inPool(txA), {{QStringLiteral("get_transfer_by_txid"), error(-8)}}, false,
       {QStringLiteral("get_transfer_by_txid")}},
      {"block, scanned, out", inBlock(txA),
       {{QStringLiteral("get_transfer_by_txid"),
         QJsonArray{transferOfType(txA, "in"), transferOfType(txA, "out")}},
        {QStringLiteral("scan_tx"), result({})}},
       true,
       {QStringLiteral("get_transfer_by_txid"), QStringLiteral("scan_tx"), QStringLiteral("get_transfer_by_txid")}},
      {"block, scanned, only pending", inBlock(txA),
       {{QStringLiteral("get_transfer_by_txid"), QJsonArray{transferOfType(txA, "in"), transferOfType(txA, "pending")}},
        {QStringLiteral("scan_tx"), result({})}},
       false,
       {QStringLiteral("get_transfer_by_txid"), QStringLiteral("scan_tx"), QStringLiteral("get_transfer_by_txid")}},
      {"block, scan fails", inBlock(txA),
       {{QStringLiteral("get_transfer_by_txid"), error(-8)}, {QStringLiteral("scan_tx"), error(-1)}}, false,
       {QStringLiteral("get_transfer_by_txid"), QStringLiteral("scan_tx")}},
  };
  for (const Row &row : rows)
  {
    // A new session for each row, since an accepted payment removes its journal and a refused one
    // leaves the wallet with a committed review.
    Session s;
    QVERIFY(s.open());
    QVERIFY(prepared(s, QJsonObject{{QStringLiteral("relay_tx"), json(R"({"status": 502, "body": ""})")}}));
    // An empty answer tells the wallet nothing, so after the failed send the payment stays
    // pending. The row's own answer is set later, for the check that is under test.
    s.node.setReads({QJsonObject()});
    s.wallet.send();
    QVERIFY(s.settled());
    s.setMethods(row.methods);
    s.node.setReads({row.read});
    const qsizetype before = s.fake.requests().size();
    s.wallet.checkPendingPayment();
    QVERIFY2(s.settled(), row.name);
    QStringList calls = methodsCalled(s.fake).mid(before);
    if (row.accepted)
    {
      QVERIFY2(review(s.wallet).isEmpty(), row.name);
      QCOMPARE(statusOf(s.wallet), QStringLiteral("Transakce předána uzlu. Čeká na potvrzení v bloku."));
      // After acceptance the wallet goes on with the receipt, the store and its next round. Only
      // the calls up to the decision are compared; for a payment not accepted the whole list
      // counts.
      calls = calls.mid(0, row.calls.size());
    }
    else
    {
      QVERIFY2(statusOf(s.wallet) == known, row.name);
      QVERIFY2(QFile::exists(s.journalPath()), row.name);
    }
    QVERIFY2(calls == row.calls, qPrintable(QString::fromLatin1(row.name) + ": " + calls.join(QLatin1Char(' '))));
    // The single relay is the one from send. A transaction the node already knows must not be sent
    // again, whatever the wallet's own record says.
    QCOMPARE(s.fake.requests(QStringLiteral("relay_tx")).size(), 1);
  }
}

// A journal found at unlock is used only if it is complete and belongs to this wallet. If it is
// not, the wallet stays closed, because going on could hide a payment that is half done.
void PaymentTest::unlockRefusesForeignJournals()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  const QString part = QStringLiteral(R"({"id": "%1", "metadata": "ab", "atoms": 5, "fee": 1})").arg(txA);
  // The fragment is filled with the part and the index first and put into the row's text
  // afterwards. With one part the only index in range is 0, so the same fragment with 1 is the
  // case just past the end.
  const QString split = QStringLiteral(R"("parts": [%1], "totalAtoms": 5, "feeAtoms": 1, "partIndex": %2)");
  struct Row
  {
    const char *name;
    QString journal;
    bool accepted;
  };
  const Row rows[] = {
      {"own journal", QStringLiteral(R"({"id": "%1", "metadata": "ab", "owner": "%2"})").arg(txA, own), true},
      {"own split journal",
       QStringLiteral(R"({"id": "%1", "metadata": "ab", "owner": "%2", %3})").arg(txA, own, split.arg(part).arg(0)),
       true},
      {"another wallet's", QStringLiteral(R"({"id": "%1", "metadata": "ab", "owner": "%2"})").arg(txA, alice), false},
      {"no metadata", QStringLiteral(R"({"id": "%1", "metadata": "", "owner": "%2"})").arg(txA, own), false},
      {"split index past the end",
       QStringLiteral(R"({"id": "%1", "metadata": "ab", "owner": "%2", %3})").arg(txA, own, split.arg(part).arg(1)),
       false},
  };
  for (const Row &row : rows)
  {
    FakeService fake;
    // The journal has to lie in the folder before the wallet is built and unlocked, as after a
    // crash. That is why this test does not use Session, which makes its wallet at once.
    QDir().mkpath(fake.walletDir());
    QFile file(fake.walletDir() + QStringLiteral("/relay.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(row.journal.toUtf8());
    file.close();
    NativeWallet wallet(fake.walletDir());
    wallet.access(QStringLiteral("password-123"));
    QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 20000));
    QVERIFY2(wallet.open() == row.accepted, row.name);
    if (row.accepted)
      QCOMPARE(review(wallet).value(QStringLiteral("committed")).toBool(), true);
    else
      QCOMPARE(statusOf(wallet), QStringLiteral("Záznam rozpracované platby nelze ověřit."));
    // The file stays in both cases. A journal that cannot be read as one's own may still be the
    // only trace of a signed payment, so refusing it must not delete it.
    QVERIFY(QFile::exists(fake.walletDir() + QStringLiteral("/relay.json")));
    QCOMPARE(fake.requests(QStringLiteral("relay_tx")).size(), 0);
    wallet.lock();
  }
}

// Staking goes through the same review and send as a payment. What differs is tested here: the
// height from which it works, the listing, the fixed terms, the choice of a position to withdraw,
// and that no receipt is written.
void PaymentTest::staking()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // Of the eight positions three are kept. The others each have one fault: a 63-digit id, index
  // -1, principal 0, term 0, and no principal at all. One bad entry must not spoil the rest of the
  // list.
  const QString positions = QStringLiteral(R"({"active": true, "positions": [
      {"deposit_txid": "%1", "output_index": 0, "principal": 100000000, "term_days": 30},
      {"deposit_txid": "%1", "output_index": 1, "principal": 200000000, "term_days": 90},
      {"deposit_txid": "%2", "output_index": 0, "principal": 300000000, "term_days": 10, "withdrawal_txid": "%3"},
      {"deposit_txid": "%4", "output_index": 0, "principal": 1, "term_days": 10},
      {"deposit_txid": "%1", "output_index": -1, "principal": 1, "term_days": 10},
      {"deposit_txid": "%1", "output_index": 2, "principal": 0, "term_days": 10},
      {"deposit_txid": "%1", "output_index": 3, "principal": 1, "term_days": 0},
      {"deposit_txid": "%1", "output_index": 4, "term_days": 10}]})")
                                .arg(txA, txB, txC, QString(63, QLatin1Char('d')));
  // At height 10000 nothing runs.
  {
    Session low(merged(heightMethods(10000), {{QStringLiteral("vorn_stakes"), result(json(positions))}}), 10000);
    QVERIFY(low.open());
    low.wallet.loadStakes();
    // Checked with no wait: loadStakes has to turn the call down before it starts anything. The
    // session below runs at 10001, one block later, and there the service is asked.
    QVERIFY(!low.wallet.busy());
    QCOMPARE(low.fake.requests(QStringLiteral("vorn_stakes")).size(), 0);
  }
  Session s(merged(heightMethods(10001), {{QStringLiteral("vorn_stakes"), result(json(positions))}}), 10001);
  QVERIFY(s.open());
  s.wallet.loadStakes();
  QVERIFY(s.settled());
  QCOMPARE(s.fake.requests(QStringLiteral("vorn_stakes")).size(), 1);
  QVERIFY(statusOf(s.wallet).isEmpty());
  QCOMPARE(s.wallet.property("stakingReady").toBool(), true);
  const QVariantList stakes = s.wallet.property("stakes").toList();
  QCOMPARE(stakes.size(), 3);
  // The whole map is compared, so the keys are fixed as well. The amount is shown in coins,
  // 200000000 atoms as "2", and a position that was not withdrawn has an empty string and not a
  // missing key.
  QCOMPARE(stakes.at(1).toMap(), (QVariantMap{{QStringLiteral("id"), txA},
                                              {QStringLiteral("output"), 1},
                                              {QStringLiteral("amount"), QStringLiteral("2")},
                                              {QStringLiteral("days"), 90},
                                              {QStringLiteral("withdrawal"), QString()}}));
  QCOMPARE(stakes.at(2).toMap().value(QStringLiteral("withdrawal")).toString(), txC);

  struct Row
  {
    const char *name;
    QString amount;
    int days;
    QJsonObject reply;
    QString status;
  };
  // The fee is present and 0. The check for a complete answer must ask whether the field is there,
  // not whether it is above zero; the last row of the table relies on this.
  const QJsonObject complete = result(QJsonObject{{QStringLiteral("tx_hash"), txB},
                                                  {QStringLiteral("tx_metadata"), QStringLiteral("ab")},
                                                  {QStringLiteral("fee"), 0}});
  const Row rows[] = {
      {"364 days", QStringLiteral("1"), 364, {}, QStringLiteral("Zadej kladnou částku VORN a vyber dobu vkladu.")},
      {"amount 0", QStringLiteral("0"), 30, {}, QStringLiteral("Zadej kladnou částku VORN a vyber dobu vkladu.")},
      {"prepare fails", QStringLiteral("1"), 365, error(-1),
       QStringLiteral("Stakingovou transakci se nepodařilo připravit. Ověř synchronizaci a dostupný zůstatek.")},
      {"40-character hash", QStringLiteral("1"), 365,
       result(QJsonObject{{QStringLiteral("tx_hash"), QString(40, QLatin1Char('a'))},
                          {QStringLiteral("tx_metadata"), QStringLiteral("ab")},
                          {QStringLiteral("fee"), 1}}),
       QStringLiteral("Jádro nevrátilo úplné údaje transakce.")},
      {"no metadata", QStringLiteral("1"), 365,
       result(QJsonObject{{QStringLiteral("tx_hash"), txB}, {QStringLiteral("fee"), 1}}),
       QStringLiteral("Jádro nevrátilo úplné údaje transakce.")},
      {"fee 0 is complete", QStringLiteral("1"), 365, complete,
       QStringLiteral("Před odesláním ověř údaje stakingové transakce.")},
  };
  for (const Row &row : rows)
  {
    s.setMethods(merged(heightMethods(10001), {{QStringLiteral("vorn_prepare_stake"), row.reply}}));
    s.wallet.prepareStake(row.amount, row.days);
    QVERIFY2(s.settled(), row.name);
    QVERIFY2(statusOf(s.wallet) == row.status, qPrintable(QString::fromLatin1(row.name) + ": " + statusOf(s.wallet)));
  }
  // The last request must be the one for 365 days. The rows with 364 days and with amount 0 are
  // refused from the input, and "1" is sent as 100000000 atoms.
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("vorn_prepare_stake")).last()),
           json(R"({"amount": 100000000, "term_days": 365})"));
  QVariantMap shown = review(s.wallet);
  QCOMPARE(shown.value(QStringLiteral("kind")).toString(), QStringLiteral("stake"));
  QCOMPARE(shown.value(QStringLiteral("days")).toInt(), 365);
  QCOMPARE(shown.value(QStringLiteral("fee")).toString(), QStringLiteral("0"));
  s.wallet.cancelReview();

  // The second output of one deposit; a withdrawn or unlisted position is never sent.
  s.setMethods(merged(heightMethods(10001), {{QStringLiteral("vorn_prepare_withdrawal"), complete}}));
  // txB output 0 already has a withdrawal and txA has no listed output 5. Both are refused against
  // the list loaded before, with no call to the service.
  s.wallet.prepareWithdrawal(txB, 0);
  s.wallet.prepareWithdrawal(txA, 5);
  QCOMPARE(s.fake.requests(QStringLiteral("vorn_prepare_withdrawal")).size(), 0);
  // The deposit txA has two listed outputs, so the id alone is ambiguous. Picking by id and index
  // gives the second one, worth 2 coins, which the review below has to show; the first would give
  // 1.
  s.wallet.prepareWithdrawal(txA, 1);
  QVERIFY(s.settled());
  QCOMPARE(paramsOf(s.fake.requests(QStringLiteral("vorn_prepare_withdrawal")).last()),
           json(QStringLiteral(R"({"deposit_txid": "%1", "output_index": 1})").arg(txA)));
  shown = review(s.wallet);
  QCOMPARE(shown.value(QStringLiteral("kind")).toString(), QStringLiteral("unstake"));
  QCOMPARE(shown.value(QStringLiteral("recipient")).toString(), txA);
  QCOMPARE(shown.value(QStringLiteral("amount")).toString(), QStringLiteral("2"));

  // Relayed like a payment, and no receipt for it.
  s.setMethods(merged(heightMethods(10001), {{QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), txB}})}}));
  // Receipts record whom a payment went to, and a withdrawal has no recipient address. The count
  // of set_attribute calls must therefore not move.
  const qsizetype attributes = s.fake.requests(QStringLiteral("set_attribute")).size();
  s.wallet.send();
  QVERIFY(s.settled());
  QCOMPARE(s.wallet.property("transferId").toString(), txB);
  QCOMPARE(s.fake.requests(QStringLiteral("set_attribute")).size(), attributes);

  // Not active yet, an empty reply, a failing one.
  s.setMethods(merged(heightMethods(10001), {{QStringLiteral("vorn_stakes"), result(json(R"({"active": false})"))}}));
  // A relay is followed by more work in the wallet. Waiting for it to be synchronised and idle
  // keeps the next loadStakes from being turned down.
  QVERIFY(waitUntil([&]() { return ready(s.wallet) && !s.wallet.busy(); }, 15000));
  s.wallet.loadStakes();
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Uzel zatím nepotvrdil aktivaci stakingu."));
  // A reply without an active flag set to true also clears the positions listed earlier, so the
  // old ones cannot be withdrawn by mistake.
  QVERIFY(s.wallet.property("stakes").toList().isEmpty());
  s.setMethods(merged(heightMethods(10001), {{QStringLiteral("vorn_stakes"), error(-1)}}));
  s.wallet.loadStakes();
  QVERIFY(s.settled());
  QCOMPARE(statusOf(s.wallet), QStringLiteral("Staking se nepodařilo načíst. Ověř synchronizaci a zkus to znovu."));
  QCOMPARE(s.wallet.property("stakingReady").toBool(), false);
}

// A balance round reads transfers, receipts and outputs and then stores. The test follows how
// receipts are gathered from the lists, how stored ones are merged, the size limit, and what is
// left when one of the reads fails.
void PaymentTest::balanceRoundKeepsReceiptsAndMana()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // The lists hold traps. txA is in "out" and again in "pending" with another recipient, its
  // upper-case twin is no valid id, and txC has a negative amount. Two receipts should remain,
  // while the history still shows all 4 + 1 entries.
  const QString lists = QStringLiteral(R"({
    "out": [{"txid": "%1", "address": "%4", "timestamp": 5, "amount": 3, "destinations": [{"address": "%5", "amount": 3}]},
            {"txid": "%2", "address": "%4", "timestamp": 6, "amount": 4,
             "destinations": [{"address": "%5", "amount": 1}, {"address": "%6", "amount": 3}]},
            {"txid": "%7", "address": "%4", "destinations": [{"address": "%5", "amount": 1}]},
            {"txid": "%3", "address": "%4", "destinations": [{"address": "%5", "amount": -1}]}],
    "pending": [{"txid": "%1", "address": "%4", "destinations": [{"address": "%6", "amount": 9}]}]})")
                            .arg(txA, txB, txC, own, alice, bob, txA.toUpper());
  // The mended case: an ordinary output beside mana outputs still shows the sums.
  const QString outputs = QStringLiteral(R"({"transfers": [
      {"amount": 1000, "spent": false, "unlocked": true},
      {"amount": 500000000, "vorn_mana": true, "unlocked": true},
      {"amount": 700000000, "vorn_mana": true, "unlocked": false},
      {"amount": 1100000000, "vorn_mana": true, "unlocked": true, "frozen": true},
      {"amount": 1300000000, "vorn_mana": true, "unlocked": true, "spent": true}]})");
  Session s(QJsonObject{{QStringLiteral("get_transfers"), result(json(lists))},
                        {QStringLiteral("incoming_transfers"), result(json(outputs))}});
  QVERIFY(s.open());
  // 5 coins is the one mana output that is unlocked and neither frozen nor spent; its missing
  // "spent" counts as not spent. The locked 7, the frozen 11, the spent 13 and the ordinary output
  // all stay out of this figure.
  QCOMPARE(s.wallet.property("manaAvailable").toString(), QStringLiteral("5"));
  QCOMPARE(s.wallet.property("manaConfirmed").toString(), QStringLiteral("18"));
  QCOMPARE(s.wallet.property("history").toList().size(), 5);
  // get_transfers, then the receipts, then the outputs, then "store".
  const QStringList order = methodsCalled(s.fake);
  const qsizetype at = order.indexOf(QStringLiteral("get_transfers"));
  QCOMPARE(order.mid(at, 5), (QStringList{QStringLiteral("get_transfers"), QStringLiteral("get_attribute"),
                                          QStringLiteral("set_attribute"), QStringLiteral("incoming_transfers"),
                                          QStringLiteral("store")}));
  const QJsonObject receipts = json(paramsOf(s.fake.requests(QStringLiteral("set_attribute")).at(0))
                                        .value(QLatin1String("value"))
                                        .toString());
  // Not an upper-case id, nor an entry whose amounts are all negative.
  QCOMPARE(receipts.keys(), (QStringList{txA, txB}));
  QCOMPARE(receipts.value(txA).toObject().value(QLatin1String("destinations")).toArray().size(), 1);
  // alice comes from the "out" entry; the "pending" entry for the same id names bob and loses. An
  // upper-case id or a negative amount would have shown up as a further key above.
  QCOMPARE(receipts.value(txA).toObject().value(QLatin1String("destinations")).toArray().at(0).toObject().value(
               QLatin1String("address")),
           QJsonValue(alice));
  QCOMPARE(receipts.value(txB).toObject().value(QLatin1String("destinations")).toArray().size(), 2);

  // Stored receipts win over the service's lists, and an unchanged merge is not saved again.
  const QString stored =
      QStringLiteral(R"({"%1":{"destinations":[{"address":"%2","amount":1}],"owner":"%3"}})").arg(txA, bob, own);
  // The stored receipt for txA names bob and 1 atom while the lists say alice and 3. The merge has
  // to be saved here because txB is still missing from the stored text, and that save shows which
  // version of txA won.
  s.setMethods(QJsonObject{
      {QStringLiteral("get_transfers"), result(json(lists))},
      {QStringLiteral("get_attribute"), result(QJsonObject{{QStringLiteral("value"), stored}})},
      {QStringLiteral("incoming_transfers"), result(json(R"({"transfers": []})"))}});
  QVERIFY(s.round());
  const QJsonObject second = json(paramsOf(s.fake.requests(QStringLiteral("set_attribute")).last())
                                      .value(QLatin1String("value"))
                                      .toString());
  QCOMPARE(second.value(txA), json(stored).value(txA));
  // No mana outputs gives "0". At the end of this test, when the outputs cannot be read, the same
  // property is an empty string, so zero and unknown stay distinct.
  QCOMPARE(s.wallet.property("manaAvailable").toString(), QStringLiteral("0"));
  QCOMPARE(s.wallet.property("manaConfirmed").toString(), QStringLiteral("0"));

  // Receipts that would pass 4194304 bytes are not saved; an unreadable attribute keeps the round going.
  const qsizetype saves = s.fake.requests(QStringLiteral("set_attribute")).size();
  const QString padded = QStringLiteral(R"({"%1":{"destinations":[{"address":"%2","amount":1}],"owner":"%3"},"z":"%4"})");
  // The text is measured with no padding first, and the padding then fills it up to exactly
  // 4194304. All characters are ASCII, so characters and bytes agree, and the comparison below
  // makes sure of it.
  const QString skeleton = padded.arg(txA, bob, own, QString());
  QString atLimit = padded.arg(txA, bob, own, QString(4194304 - skeleton.size(), QLatin1Char('x')));
  QCOMPARE(atLimit.toUtf8().size(), 4194304);
  // Three values lead to the same result. The first is right at the limit, so adding the receipt
  // for txB would pass it; the second is one byte over already; the third is JSON but not an
  // object. In each case the stored text must not be overwritten with less.
  for (const QString &value : {atLimit, atLimit + QLatin1Char(' '), QStringLiteral("[1]")})
  {
    s.setMethods(QJsonObject{{QStringLiteral("get_transfers"), result(json(lists))},
                             {QStringLiteral("get_attribute"), result(QJsonObject{{QStringLiteral("value"), value}})},
                             {QStringLiteral("incoming_transfers"), result(json(R"({"transfers": []})"))}});
    QVERIFY(s.round());
    QCOMPARE(s.fake.requests(QStringLiteral("set_attribute")).size(), saves);
    QVERIFY(ready(s.wallet));
  }

  // The outputs cannot be read: history from the lists alone, no mana, a failed round.
  s.setMethods(QJsonObject{{QStringLiteral("get_transfers"), result(json(lists))},
                           {QStringLiteral("incoming_transfers"), error(-1)}});
  // refresh is called directly, since round() waits for a "store" and a ready wallet, and a failed
  // round ends without them. The status text marks the end here.
  s.wallet.refresh();
  QVERIFY(waitUntil([&]() { return syncStatusOf(s.wallet) == QStringLiteral("Zůstatek se nepodařilo ověřit."); },
                    15000));
  QVERIFY(s.wallet.property("manaAvailable").toString().isEmpty());
  QCOMPARE(s.wallet.property("history").toList().size(), 5);
}

// Replies past 64 KiB are read off the GUI thread: the rows and their order,
// and an error code, come back as from a short reply.
void PaymentTest::longRepliesKeepTheirOrderAndErrors()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  QJsonArray incoming;
  // The times are scrambled but distinct: 37 and 800 have no common factor, so i * 37 % 800 takes
  // each value from 0 to 799 once. Entry 21 gets 1777 and entry 22 gets 1014. A list that kept the
  // order of arrival would fail the check below.
  for (int i = 0; i < 800; ++i)
    incoming.append(QJsonObject{{QStringLiteral("txid"), QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0'))},
                                {QStringLiteral("address"), own},
                                {QStringLiteral("timestamp"), 1000 + (i * 37) % 800},
                                {QStringLiteral("amount"), 100000000LL + i},
                                {QStringLiteral("height"), 10 + i}});
  const QJsonObject lists{{QStringLiteral("in"), incoming}};
  // The test is worth something only if the reply is longer than 64 KiB, so this guards against
  // someone shortening the entries.
  QVERIFY(QJsonDocument(lists).toJson(QJsonDocument::Compact).size() > 65536);
  Session s(QJsonObject{{QStringLiteral("get_transfers"), result(lists)},
                        {QStringLiteral("incoming_transfers"), result(json(R"({"transfers": []})"))}});
  QVERIFY(s.open());
  const QVariantList rows = s.wallet.property("history").toList();
  QCOMPARE(rows.size(), 800);
  // Each row must be at least as new as the one after it, newest first.
  for (qsizetype i = 1; i < rows.size(); ++i)
    QVERIFY(scriptView(rows.at(i - 1)).value(QStringLiteral("timestamp")).toLongLong() >=
            scriptView(rows.at(i)).value(QStringLiteral("timestamp")).toLongLong());
  // The same lists go through transferHistory directly, and the count must agree: the longer way
  // through another thread must neither lose nor double rows.
  QCOMPARE(rows.size(), NativeWallet::transferHistory(lists, QJsonArray(), 1000, QJsonObject()).size());

  // A long error object still gives its code.
  QJsonObject longError = error(-13);
  QJsonObject body = longError.value(QLatin1String("error")).toObject();
  // The error object is filled up with a message of 70000 characters, which takes the reply past
  // the same limit while the code stays -13.
  body.insert(QStringLiteral("message"), QString(70000, QLatin1Char('m')));
  longError.insert(QStringLiteral("error"), body);
  s.setMethods(QJsonObject{{QStringLiteral("get_transfers"), result(lists)},
                           {QStringLiteral("incoming_transfers"), result(json(R"({"transfers": []})"))},
                           {QStringLiteral("create_address"), longError}});
  // 0 means no answer yet. The success callback sets 1 and the error callback the code itself, so
  // the final comparison also catches an error taken for a result. The callbacks write to this
  // local variable, so the test waits for one of them before it returns.
  int code = 0;
  s.wallet.call(
      QStringLiteral("create_address"), QJsonObject(), [&](const QJsonObject &) { code = 1; }, nullptr,
      [&](int c) { code = c; });
  QVERIFY(waitUntil([&]() { return code != 0; }, 15000));
  QCOMPARE(code, -13);
}

// A child process is killed while its relay is under way, the point at which the payment may or
// may not have left. A new wallet on the same folder then has to find the journal, ask the node,
// and finish the same payment.
void PaymentTest::crashAfterTheJournalWrite()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  FakeService fake(withMethods(QJsonObject{
      {QStringLiteral("validate_address"), valid()},
      {QStringLiteral("transfer"), transferOk(100000000)},
      {QStringLiteral("relay_tx"), json(R"({"result": {"tx_hash": "x"}, "delay_ms": 600000})")}}));
  TestProcess child;
  const QTemporaryDir childTemp;
  // The child gets a temporary folder of its own, as it is killed and cannot tidy up; childTemp
  // removes what it leaves when the test ends.
  QProcessEnvironment env = environmentWithTemp(childTemp.path());
  env.insert(QLatin1String(crashChild), QStringLiteral("relay"));
  env.insert(QStringLiteral("VORN_PAYMENT_WALLET"), fake.walletDir());
  child.setProcessEnvironment(env);
  // The same executable with no arguments: the variable set above sends it into runChild and not
  // into the tests.
  child.start(QCoreApplication::applicationFilePath(), {});
  QVERIFY(child.waitForStarted());
  // Once the service has seen relay_tx the journal must already be on disk. The reply is held back
  // for 600000 ms, ten minutes, so the child is sure to be still waiting when it is killed.
  QVERIFY(waitUntil([&]() { return fake.requests(QStringLiteral("relay_tx")).size() == 1; }, 30000));
  const qint64 relayed = QDateTime::currentSecsSinceEpoch();
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  // SIGKILL cannot be caught, so no destructor and no handler runs in the child. What is on disk
  // now is what a real crash would leave.
  QVERIFY(child.waitForFinished(5000));
  // The child's service ends with it, asked to store the wallet.
  QVERIFY(waitUntil([&]() { return fake.events(QStringLiteral("SIGTERM")) == 1; }, 3000));

  const QByteArray written = [&]() {
    QFile f(fake.walletDir() + QStringLiteral("/relay.json"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  // The file after the kill is compared with what the service noted at the time of the relay, so
  // nothing changed it in between.
  QCOMPARE(QJsonDocument::fromJson(written).object(),
           journalsSeen(fake).at(0).value(QLatin1String("content")).toObject());
  // The journal holds the time the payment was sent, on the child's clock.
  const qint64 sentAt = QJsonDocument::fromJson(written).object().value(QLatin1String("sentAt")).toInteger(-1);
  // Holds because the child does not move its clock either. It is the test clock, not the real one
  // read into "relayed" above.
  QCOMPARE(sentAt, fake_clock::wall());

  // Restart: the journal comes back committed and the same transaction goes out once more.
  // The service dates the payment it finds again by the restart, as a wallet
  // read back from before the payment does.
  const QJsonObject found{{QStringLiteral("pending"),
                           QJsonArray{QJsonObject{{QStringLiteral("txid"), txA},
                                                  {QStringLiteral("timestamp"), relayed + 86400},
                                                  {QStringLiteral("address"), own},
                                                  {QStringLiteral("amount"), 100000000},
                                                  {QStringLiteral("fee"), 5}}}}};
  fake.setScenario(withMethods(QJsonObject{{QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), txA}})},
                                           {QStringLiteral("get_transfers"), result(found)}}));
  FakeNode node;
  node.setHeights({100});
  // The node does not know the transaction, which is what allows the new wallet to send it again.
  // The child had a node of its own, so this one starts with no history.
  node.setReads({notKnown(txA)});
  QVERIFY(node.start());
  NativeWallet wallet(fake.walletDir());
  QVERIFY(node.route(wallet));
  QVERIFY(unlockNew(wallet));
  // The unlock's last event-loop turn may already have seen the resend
  // through; until then the review shows the journal as committed.
  const QVariantMap shown = review(wallet);
  QVERIFY(shown.isEmpty() || shown.value(QStringLiteral("committed")).toBool());
  QVERIFY(waitUntil([&]() { return review(wallet).isEmpty() && !wallet.busy(); }, 20000));
  QCOMPARE(wallet.property("transferId").toString(), txA);
  // Its row keeps the time it was sent, through the round after the recovery.
  QVERIFY(waitUntil([&]() { return ready(wallet) && !wallet.busy(); }, 15000));
  // The time comes from the journal, through the receipt, and overrides the later one from the
  // service.
  QCOMPARE(historyRowById(wallet.property("history").toList(), txA).value(QStringLiteral("timestamp")).toLongLong(),
           sentAt);
  const QList<QJsonObject> relays = fake.requests(QStringLiteral("relay_tx"));
  QCOMPARE(relays.size(), 2);
  // The relay from the killed child and the one after the restart carry the same metadata, and
  // "transfer" was called once, by the child. However many times it is sent, the network can
  // accept it only once.
  QCOMPARE(paramsOf(relays.at(0)), paramsOf(relays.at(1)));
  QCOMPARE(fake.requests(QStringLiteral("transfer")).size(), 1);
  QVERIFY(!QFile::exists(fake.walletDir() + QStringLiteral("/relay.json")));
}

// The child rewrites the journal without pause and is killed at a random moment, five times.
// Whatever the moment, the file found must be one whole record, either the old or the new.
void PaymentTest::crashDuringARewrite()
{
  // The folder is shared by the attempts, so from the second one on the child starts by replacing
  // a journal that a killed process left, next to any unfinished file of its own.
  QTemporaryDir dir;
  for (int attempt = 0; attempt < 5; ++attempt)
  {
    TestProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(crashChild), QStringLiteral("rewrite"));
    env.insert(QStringLiteral("VORN_PAYMENT_WALLET"), dir.path());
    child.setProcessEnvironment(env);
    // Only the error output is passed through. Standard output stays on the pipe, because the
    // first line the child writes there is the signal to go on.
    child.setProcessChannelMode(TestProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(20000));  // the first journal is in place
    // Between 50 and 449 ms, so the kill falls at a different point of a write each time. A fixed
    // wait could keep hitting the same harmless spot.
    QTest::qWait(50 + QRandomGenerator::global()->bounded(400));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(5000));
    QFile f(dir.path() + QStringLiteral("/relay.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject journal = QJsonDocument::fromJson(f.readAll()).object();
    const QString fill = journal.value(QLatin1String("fill")).toString();
    // 4 << 20 is 4194304 characters, long enough for a write to take noticeable time. A file cut
    // short would not parse, and fill would then be empty; checking the size first also keeps
    // at(0) below from reading an empty string.
    QVERIFY2(fill.size() == 4 << 20, "the journal must be whole");
    // Successive records use different letters, so a file put together from two writes would hold
    // both. The id is checked for the same letter, as it belongs to the same record.
    QVERIFY(fill == QString(fill.size(), fill.at(0)));
    QCOMPARE(journal.value(QLatin1String("id")).toString(), QString(64, fill.at(0)));
    // Replacing the file again and again must not widen its rights: neither the group nor others
    // may read it.
    QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
  }
}

// Being whole is not enough if the power fails, and a test cannot cut the power. It reads the
// order of the system calls instead, and is skipped where strace is missing or may not trace.
void PaymentTest::journalIsDurableBeforeItCounts()
{
  // The system calls of one journal write: the file synced before its rename,
  // the folder synced after it, so a power loss cannot take the journal back.
  const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
  if (strace.isEmpty())
    QSKIP("strace is not installed");
  QTemporaryDir dir;
  TestProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QLatin1String(crashChild), QStringLiteral("journal"));
  env.insert(QStringLiteral("VORN_PAYMENT_WALLET"), dir.path());
  child.setProcessEnvironment(env);
  const QString trace = dir.path() + QStringLiteral("/trace");
  // With -f threads and child processes are traced too, and with -y each descriptor is printed
  // with its path in angle brackets. The search below needs the paths to tell a sync of the file
  // from a sync of the folder.
  child.start(strace, {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-o"), trace,
                       QStringLiteral("-e"),
                       QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2,linkat,open,openat,creat"),
                       QCoreApplication::applicationFilePath()});
  QVERIFY(child.waitForFinished(60000));
  QFile file(trace);
  if (child.exitCode() != 0 || !file.open(QIODevice::ReadOnly))
    QSKIP("strace cannot trace here");
  // The new file is renamed, or linked from an unnamed one, into place.
  const QString journal = dir.path() + QStringLiteral("/relay.json");
  // The closing bracket right after the folder's path matters: a file inside the folder prints a
  // "/" at that place, so its sync is not taken for that of the folder.
  const QString folder = QLatin1Char('<') + dir.path() + QLatin1Char('>');
  // These hold line numbers of the trace, -1 while nothing has been found. As strace writes the
  // calls in the order they happen, comparing line numbers compares times.
  int fileSync = -1, rename = -1, folderSync = -1, created = 0;
  const QList<QByteArray> lines = file.readAll().split('\n');
  for (int i = 0; i < lines.size(); ++i)
  {
    const QString line = QString::fromUtf8(lines.at(i));
    // The signed transaction is owner-only from the file's first byte.
    if ((line.contains(QLatin1String("O_CREAT")) || line.contains(QLatin1String("O_TMPFILE")) ||
         line.contains(QLatin1String("creat("))) && line.contains(dir.path() + QLatin1Char('/')))
    {
      ++created;
      // The mode must be given in the call that creates the file. Tightening it afterwards would
      // leave a short time in which others could open the file.
      QVERIFY2(line.contains(QLatin1String(", 0600)")), qPrintable(line));
    }
    const bool sync = line.contains(QLatin1String("fsync(")) || line.contains(QLatin1String("fdatasync("));
    // Takes the first sync of a file in the folder, provided no rename was seen before it. A sync
    // after the rename does not count, as the journal would by then have been replaced by data not
    // yet on disk.
    if (sync && line.contains(dir.path() + QLatin1Char('/')) && rename < 0 && fileSync < 0)
      fileSync = i;
    else if ((line.contains(QLatin1String("rename")) || line.contains(QLatin1String("linkat("))) &&
             line.contains(QLatin1Char('"') + journal + QLatin1Char('"')))
      rename = i;
    else if (sync && line.contains(folder) && rename >= 0)
      folderSync = i;
  }
  QVERIFY2(fileSync >= 0 && rename > fileSync, "the file is synced before it replaces the journal");
  // A rename changes the folder, not the file. Until the folder is synced, a power loss may bring
  // the earlier entry back, and a payment relayed by then would have no journal.
  QVERIFY2(folderSync > rename, "the folder is synced after the rename");
  // Makes sure that the mode check in the loop met at least one created file; with none it would
  // have passed without testing anything.
  QVERIFY(created > 0);
}

namespace
{
// The crash tests' second program: this one, started again with crashChild set.
int runChild(const QByteArray &mode)
{
  const QString directory = qEnvironmentVariable("VORN_PAYMENT_WALLET");
  NativeWallet wallet(directory);
  // Writes one journal and leaves, so the trace holds the calls of a single write. The wallet is
  // not unlocked for this: writeRelayJournal needs just its folder.
  if (mode == "journal")
    return wallet.writeRelayJournal(QJsonObject{{QStringLiteral("id"), txA}}) ? 0 : 2;
  if (mode == "rewrite")
  {
    QDir().mkpath(directory);
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    // This loop has no end of its own. The parent's kill stops it, or a failed write, which leaves
    // with code 2.
    for (int n = 0;; ++n)
    {
      // The letter changes with each write, a, b, a and so on, and fills both the id and the long
      // field. Two records in a row therefore differ throughout, and a mixture of them can be
      // recognised.
      const char c = n % 2 ? 'b' : 'a';
      const QJsonObject record{{QStringLiteral("id"), QString(64, QLatin1Char(c))},
                               {QStringLiteral("fill"), QString(4 << 20, QLatin1Char(c))}};
      if (!wallet.writeRelayJournal(record))
        return 2;
      // The parent may kill from this line on, so it comes after the first complete write. Output
      // to a pipe is buffered, and without the flush the parent would wait in vain.
      if (n == 0)
      {
        out.write("written\n");
        out.flush();
      }
    }
  }
  // The remaining mode, "relay": a full payment up to the relay, with a node of the child's own.
  // Each step that can fail has its own exit code, 3 for the start and 4 for the preparation, so a
  // failed run can be traced to its step.
  FakeNode node;
  node.setHeights({100});
  if (!node.start() || !node.route(wallet) || !unlockNew(wallet) ||
      !waitUntil([&]() { return ready(wallet) && !wallet.busy(); }, 15000))
    return 3;
  wallet.prepare(alice, QStringLiteral("1"));
  if (!waitUntil([&]() { return !wallet.busy(); }, 15000) || review(wallet).isEmpty())
    return 4;
  wallet.send();
  // The condition is never true, so this only keeps the event loop turning, and the relay needs
  // that to go out. The parent kills the process long before the ten minutes are over; code 5
  // would mean that it did not.
  waitUntil([]() { return false; }, 600000);
  return 5;
}
}  // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  // The mode is looked at after the application object exists, since the child modes need an event
  // loop as much as the tests do, and before QTest, so a child never runs the tests and so never
  // starts children of its own.
  const QByteArray mode = qgetenv(crashChild);
  if (!mode.isEmpty())
    return runChild(mode);
  PaymentTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "payment_test.moc"
