// The controller's QML face, its amount texts and its JSON-RPC client.
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include "gui/common/twem_amount.h"
#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"
#include "shipped_children.h"

namespace
{
// Checks the wallet controller from three sides: the interface QML sees, the reading and writing
// of amounts, and the outcome of JSON-RPC calls. The interface is compared entry by entry with the
// tables below, in their order, so a change in the controller's declarations has to be made here
// as well. Amounts are compared with a separate Python version and with fixed edge values. The
// call tests unlock a wallet on a FakeService, send scripted methods through callInto, and count
// in an Outcome which continuation ran.
struct PropertyRow
{
  const char *name;
  // The name as QMetaProperty::typeName reports it, so a 64-bit count is written qlonglong here.
  const char *type;
  bool writable;
  // The signal's bare name without brackets, or nullptr for a property that has none. In the table
  // the two rows with nullptr are the two constant ones.
  const char *notify;
  bool constant;
};

// Name, type, member (writable), notify, constant; in meta-object order.
const PropertyRow properties[] = {
    {"exists", "bool", false, "changed", false},
    {"open", "bool", false, "changed", false},
    {"busy", "bool", false, "changed", false},
    {"address", "QString", true, "changed", false},
    {"balance", "QString", true, "changed", false},
    {"unlocked", "QString", true, "changed", false},
    {"scannedBlocks", "qlonglong", false, "syncChanged", false},
    {"networkBlocks", "qlonglong", true, "syncChanged", false},
    {"stakingHeight", "int", false, nullptr, true},
    {"stakingReady", "bool", true, "changed", false},
    {"stakes", "QVariantList", true, "changed", false},
    {"syncStatus", "QString", true, "syncChanged", false},
    {"syncReady", "bool", false, "syncChanged", false},
    {"status", "QString", true, "changed", false},
    {"words", "QString", false, "wordsChanged", false},
    {"transferId", "QString", true, "changed", false},
    {"review", "QVariantMap", false, "changed", false},
    {"altarAvailable", "bool", false, nullptr, true},
    {"altarReceipt", "QString", true, "changed", false},
    {"parishStatus", "QVariantMap", true, "changed", false},
    {"manaAvailable", "QString", true, "changed", false},
    {"manaConfirmed", "QString", true, "changed", false},
    {"genesisMessage", "QString", false, "changed", false},
    {"genesisProof", "QString", true, "changed", false},
    {"genesisError", "QString", true, "changed", false},
    {"genesisSigning", "bool", true, "changed", false},
    {"genesisFounder", "bool", false, "changed", false},
    {"manaSignature", "QString", true, "changed", false},
    {"invoiceAddress", "QString", true, "changed", false},
    {"history", "QVariantList", true, "changed", false},
    {"recipientValidation", "QVariantMap", true, "changed", false},
    {"historyReceiptWarning", "QString", true, "changed", false},
    {"contacts", "QVariantList", true, "contactsChanged", false},
    {"contactsStatus", "QString", true, "contactsChanged", false},
    {"contactsBusy", "bool", true, "contactsChanged", false},
    {"contactsSavePending", "bool", true, "contactsChanged", false},
    {"unsavedChange", "bool", false, "changed", false},
    {"voiceIds", "QStringList", false, "changed", false},
    {"autoVoice", "bool", true, "changed", false},
    {"statusLine", "QVariantMap", false, "changed", false},
    {"syncLine", "QVariantMap", false, "syncChanged", false},
    {"contactsLine", "QVariantMap", false, "contactsChanged", false},
    {"genesisErrorLine", "QVariantMap", false, "changed", false},
    {"historyReceiptLine", "QVariantMap", false, "changed", false},
    {"saveFailureLine", "QVariantMap", false, "changed", false},
};

// Signals then invokables, each as its normalised signature and return type.
const char *const methods[][2] = {
    {"localTransactionQueued()", "void"},
    {"historyLoaded()", "void"},
    {"contactsChanged()", "void"},
    {"contactSaved()", "void"},
    {"paymentMessageReceived(QString,QString)", "void"},
    {"changed()", "void"},
    {"syncChanged()", "void"},
    {"wordsChanged()", "void"},
    {"closed()", "void"},
    {"voiceReceived(QByteArray,QString)", "void"},
    {"altarPrice(QString)", "int"},
    {"prepareAltar(QString)", "void"},
    {"access(QString,QString)", "void"},
    {"access(QString)", "void"},
    {"refresh()", "void"},
    {"repairHistory()", "void"},
    {"recoverGenesisMigration()", "void"},
    {"loadStakes()", "void"},
    {"prepareStake(QString,int)", "void"},
    {"prepareWithdrawal(QString,int)", "void"},
    {"importParish(QUrl)", "void"},
    {"signGenesisAddress(QString)", "void"},
    {"copyGenesisProof()", "bool"},
    {"saveGenesisProof(QUrl)", "bool"},
    {"signManaLogin(QString)", "void"},
    {"prepare(QString,QString,QString,QString)", "void"},
    {"prepare(QString,QString,QString)", "void"},
    {"prepare(QString,QString)", "void"},
    {"prepareWithVoice(QString,QString,QString,QByteArray,QString,QString)", "void"},
    {"prepareWithVoice(QString,QString,QString,QByteArray,QString)", "void"},
    {"loadContacts()", "void"},
    {"saveContact(QString,QString,int)", "void"},
    {"saveContact(QString,QString)", "void"},
    {"deleteContact(int,QString)", "void"},
    {"retryContactsStore()", "void"},
    {"retrySave()", "void"},
    {"checkPendingPayment()", "void"},
    {"copyTransactionId(QString)", "void"},
    {"copyHistoryAddress(QString)", "void"},
    {"checkRecipient(QString)", "void"},
    {"registerVoice()", "void"},
    {"receiveVoice(QString)", "void"},
    {"retryVoice()", "void"},
    {"prepareBatch(QString)", "void"},
    {"prepareGenesisMigration()", "void"},
    {"makeInvoice(QString)", "void"},
    {"clearInvoice()", "void"},
    {"copyInvoice()", "void"},
    {"send()", "void"},
    {"cancelReview()", "void"},
    {"reveal(QString)", "void"},
    {"revealPersonal(QString)", "void"},
    {"hideWords()", "void"},
    {"lock()", "void"},
    {"lockKeepingBookOpen()", "void"},
    {"copyAddress()", "void"},
};

// The amount rule and the display form, written again in Python with Decimal.
const char amountReference[] = R"PY(
import re, sys
from decimal import Decimal
def parse(t):
    t = t.strip().replace("\u00a0", " ").replace("\u202f", " ").replace(" ", "")
    c, s = t.count(","), t.count(".")
    if c > 1 or s > 1 or (c and s):
        return 0
    t = t.replace(",", ".")
    if t.startswith("."):
        t = "0" + t
    if not re.fullmatch(r"[0-9]+(\.[0-9]{1,8})?", t) or len(t) > 28:
        return 0
    atoms = int(Decimal(t) * 100000000)
    return atoms if atoms < 2**63 else 0
def show(n):
    if n < 0:
        return "\u2014"
    whole = "{:,}".format(n // 100000000).replace(",", " ")
    frac = "%08d" % (n % 100000000)
    groups = [frac[i:i + 3] for i in range(0, 8, 3)]
    while groups and set(groups[-1]) == {"0"}:
        groups.pop()
    return whole + ("," + " ".join(groups) if groups else "")
for line in sys.stdin.read().split("\n")[:-1]:
    kind, text = line.split("\t", 1)
    text = text.encode().decode("unicode_escape")
    print(parse(text) if kind == "p" else show(int(text)))
)PY";

QString escaped(const QString &text)
{
  QString out;
  for (QChar c : text)
    out += c.unicode() < 0x80 && c != QLatin1Char('\\') ? QString(c)
                                                        : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
  return out;
}
}  // namespace

// The tests from callOutcomes on start the service as a child process and therefore open with the
// skip macro. The ones before it work on plain functions or on a wallet that is never unlocked.
class ControllerTest : public QObject
{
  Q_OBJECT

private slots:
  void metaObjectMatchesTheQmlInterface();
  void propertiesFollowTheirFields();
  void amountsAgreeWithPython();
  void amountEdgesAndCanonicalForm();
  void timeOutsByMethod();
  void callOutcomes();
  void callBodyAndLogin();
  void replyAfterLockChangesNothing();
  void refusedLoginIsOfferedOnce();
  void callsThroughLighttpd();
};

// Compares the counts first and then each entry at its position. A property or method that is
// added, removed, renamed or moved fails at the first place where table and class differ.
void ControllerTest::metaObjectMatchesTheQmlInterface()
{
  const QMetaObject &mo = NativeWallet::staticMetaObject;
  QCOMPARE(QByteArray(mo.className()), QByteArray("NativeWallet"));
  QCOMPARE(mo.superClass(), &QObject::staticMetaObject);
  const int propertyCount = static_cast<int>(std::size(properties));
  // propertyCount includes what QObject declares, such as objectName. Taking off the offset leaves
  // the wallet's own properties, and the same is done for methods below.
  QCOMPARE(mo.propertyCount() - mo.propertyOffset(), propertyCount);
  for (int i = 0; i < propertyCount; ++i)
  {
    const PropertyRow &row = properties[i];
    const QMetaProperty p = mo.property(mo.propertyOffset() + i);
    QCOMPARE(QByteArray(p.name()), QByteArray(row.name));
    QCOMPARE(QByteArray(p.typeName()), QByteArray(row.type));
    QVERIFY2(p.isReadable(), row.name);
    QCOMPARE(p.isWritable(), row.writable);
    QCOMPARE(p.isConstant(), row.constant);
    // A property without a notify signal must be a null row and the other way round. The name is
    // compared only when there is one, since notifySignal has nothing valid to return otherwise.
    QCOMPARE(p.hasNotifySignal(), row.notify != nullptr);
    if (row.notify)
      QCOMPARE(p.notifySignal().name(), QByteArray(row.notify));
  }
  const int methodCount = static_cast<int>(std::size(methods));
  // A default argument makes moc list an extra, shorter signature, and each of these is an entry
  // of its own. prepare takes three rows that way, with four, three and two arguments.
  QCOMPARE(mo.methodCount() - mo.methodOffset(), methodCount);
  for (int i = 0; i < methodCount; ++i)
  {
    const QMetaMethod m = mo.method(mo.methodOffset() + i);
    QCOMPARE(m.methodSignature(), QByteArray(methods[i][0]));
    QCOMPARE(QByteArray(m.typeName()), QByteArray(methods[i][1]));
    QCOMPARE(m.access(), QMetaMethod::Public);
    // The first ten rows of the table are the signals, since moc lists signals before invokables.
    // A new signal needs its row among them and this 10 raised by one. The rest must be plain
    // invokables, because a slot would report another method type.
    QCOMPARE(m.methodType(), i < 10 ? QMetaMethod::Signal : QMetaMethod::Method);
  }
  FakeService fake;
  NativeWallet wallet(fake.walletDir());
  // Casting by class name must give back the same object for its own class and for its base, and
  // null for a class it does not derive from.
  QCOMPARE(wallet.qt_metacast("NativeWallet"), static_cast<void *>(&wallet));
  QCOMPARE(wallet.qt_metacast("QObject"), static_cast<void *>(&wallet));
  QVERIFY(wallet.qt_metacast("QTcpServer") == nullptr);
}

// Uses a wallet with no service running, so what changes here comes from writing properties, from
// the key file and from lock.
void ControllerTest::propertiesFollowTheirFields()
{
  FakeService fake;
  NativeWallet wallet(fake.walletDir());
  // The values before anything is known. Both block counts start at -1, so a height that was never
  // read differs from a real height of 0.
  QCOMPARE(wallet.property("stakingHeight").toInt(), 10000);
  QCOMPARE(wallet.property("altarAvailable").toBool(), true);
  QCOMPARE(wallet.property("scannedBlocks").toLongLong(), -1);
  QCOMPARE(wallet.property("networkBlocks").toLongLong(), -1);
  QVERIFY(!wallet.property("open").toBool());
  QVERIFY(!wallet.property("syncReady").toBool());
  QVERIFY(!wallet.property("exists").toBool());
  QVERIFY(wallet.property("genesisMessage").toString().isEmpty());

  QSignalSpy changed(&wallet, &NativeWallet::changed);
  // A member property stores what QML writes and notifies once per change.
  QVERIFY(wallet.setProperty("genesisSigning", true));
  QCOMPARE(changed.count(), 1);
  // genesisSigning makes the wallet busy on its own, while operationBusy stays false. Code that
  // needs to know whether the wallet is free has to ask busy().
  QVERIFY(wallet.busy());
  QVERIFY(!wallet.operationBusy);
  // Writing the value it already holds emits nothing, which keeps a QML binding from setting off
  // endless updates.
  QVERIFY(wallet.setProperty("genesisSigning", true));
  QCOMPARE(changed.count(), 1);
  // A status written from QML is a line of its own, its text its source.
  QVERIFY(wallet.setProperty("status", QStringLiteral("Vlastní text %1")));
  QCOMPARE(changed.count(), 2);
  QVERIFY(wallet.setProperty("status", QStringLiteral("Vlastní text %1")));
  QCOMPARE(changed.count(), 2);
  QCOMPARE(statusOf(wallet), QStringLiteral("Vlastní text %1"));
  // The line form keeps source text, values and suffix apart. With an empty values list there is
  // nothing to put in for %1, so the placeholder stays in the text as it was written.
  QCOMPARE(wallet.property("statusLine").toMap(),
           (QVariantMap{{QStringLiteral("source"), QStringLiteral("Vlastní text %1")},
                        {QStringLiteral("values"), QStringList()},
                        {QStringLiteral("suffix"), QString()}}));
  // So is every other line QML writes, each notified once per change by its own signal.
  const struct
  {
    const char *text;
    const char *line;
    // A pointer to the signal, so one loop can watch a different signal for each row.
    void (NativeWallet::*notify)();
  } written[] = {{"syncStatus", "syncLine", &NativeWallet::syncChanged},
                 {"contactsStatus", "contactsLine", &NativeWallet::contactsChanged},
                 {"genesisError", "genesisErrorLine", &NativeWallet::changed},
                 {"historyReceiptWarning", "historyReceiptLine", &NativeWallet::changed}};
  for (const auto &row : written)
  {
    // A new spy for each row starts at zero. Two equal writes then count as one change, and
    // clearing the text counts as the second and empties the source as well.
    QSignalSpy notified(&wallet, row.notify);
    QVERIFY(wallet.setProperty(row.text, QStringLiteral("Jinak %1")));
    QVERIFY(wallet.setProperty(row.text, QStringLiteral("Jinak %1")));
    QCOMPARE(notified.count(), 1);
    QCOMPARE(wallet.property(row.text).toString(), QStringLiteral("Jinak %1"));
    QCOMPARE(wallet.property(row.line).toMap().value(QStringLiteral("source")).toString(), QStringLiteral("Jinak %1"));
    QVERIFY(wallet.setProperty(row.text, QString()));
    QCOMPARE(notified.count(), 2);
    QVERIFY(wallet.property(row.line).toMap().value(QStringLiteral("source")).toString().isEmpty());
  }
  // open follows the address alone, with or without a child.
  QVERIFY(wallet.setProperty("address", QStringLiteral("C1")));
  QVERIFY(wallet.property("open").toBool());
  QVERIFY(!wallet.property("genesisFounder").toBool());
  QCOMPARE(wallet.property("genesisMessage").toString(),
           QStringLiteral("VORN-GENESIS-ADDRESS-CONTROL/1|1111111111111111111111111111111111111111111111111111111111111111|C1"));
  // The first part has 19 characters, and 76 more make 95. The two near misses that follow, one
  // character short and one with a different last character, show that the whole address is
  // compared and not just its beginning.
  const QString founder = QStringLiteral("CfounderTestAddress") + QString(76, QLatin1Char('1'));
  QVERIFY(wallet.setProperty("address", founder));
  QVERIFY(wallet.property("genesisFounder").toBool());
  QVERIFY(wallet.setProperty("address", founder.left(94)));
  QVERIFY(!wallet.property("genesisFounder").toBool());
  QVERIFY(wallet.setProperty("address", founder.left(94) + QLatin1Char('2')));
  QVERIFY(!wallet.property("genesisFounder").toBool());

  QDir().mkpath(fake.walletDir());
  // exists looks for the key file at the moment it is read: the wallet object was made earlier and
  // reported false above. An empty file is enough, as nothing tries to open it as a wallet here.
  QFile keys(fake.walletDir() + QStringLiteral("/vorn.keys"));
  QVERIFY(keys.open(QIODevice::WriteOnly));
  keys.close();
  QVERIFY(wallet.property("exists").toBool());

  // lock emits closed even with no wallet open, and leaves status empty then.
  NativeWallet idle(fake.walletDir() + QStringLiteral("/none"));
  QSignalSpy closed(&idle, &NativeWallet::closed);
  idle.lock();
  QCOMPARE(closed.count(), 1);
  QVERIFY(statusOf(idle).isEmpty());
  // With no wallet unlocked there is no password to compare with, so any text has to be refused.
  QVERIFY(!idle.matchesPassword(QStringLiteral("anything")));
}

// Feeds the same inputs to the C++ functions and to the Python reference. Python runs once for the
// whole set, since a process for each of some five thousand rows would be far too slow.
void ControllerTest::amountsAgreeWithPython()
{
  // The seed is fixed, so a failing text comes back on the next run.
  QRandomGenerator rng(20261217);
  // The four digits have to stay in front, because the loop below draws from the first four
  // entries by position. After them come separators, two kinds of no-break space and characters
  // that must be refused, among them the Arabic-Indic digit three, which a general digit test
  // would let through.
  const QString pieces[] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("5"),
                            QStringLiteral("."), QStringLiteral(","), QStringLiteral(" "), QString(QChar(0x00A0)),
                            QString(QChar(0x202F)), QStringLiteral("-"), QStringLiteral("a"), QStringLiteral("\t"),
                            QString(QChar(0x0663))};
  // Limits that random texts would rarely hit: the largest 64-bit amount and one unit more,
  // lengths of 28 and 29 characters, nine decimals, two separators, an empty text and a separator
  // with nothing after it.
  QStringList texts = {QStringLiteral("1 234,5"), QStringLiteral(",5"), QStringLiteral(".5"),
                       QStringLiteral("0.123456789"), QStringLiteral("1,5.0"), QStringLiteral("1..5"),
                       QStringLiteral("-1"), QStringLiteral("92233720368.54775807"),
                       QStringLiteral("92233720368.54775808"), QStringLiteral("0000000000000000000000000001"),
                       QStringLiteral("00000000000000000000000000001"), QStringLiteral("0000000000000000001.12345678"),
                       QStringLiteral("00000000000000000001.12345678"), QStringLiteral("  12\u00a0345\u202f678,9  "),
                       QString(), QStringLiteral("."), QStringLiteral("1."), QStringLiteral("1e5")};
  for (int i = 0; i < 3000; ++i)
  {
    QString t;
    // Lengths run from 1 to 30, so some texts pass the limit of 28 characters.
    const int n = 1 + static_cast<int>(rng.bounded(30));
    for (int k = 0; k < n; ++k)
      t += rng.bounded(4) ? pieces[rng.bounded(4)] : pieces[rng.bounded(static_cast<int>(std::size(pieces)))];
    texts << t;
  }
  // Edges of the display form: zero, the last value below a whole unit, a whole unit, the largest
  // amount and a negative one, which is shown as a dash.
  QList<qint64> atoms = {0, 1, 99999999, 100000000, 150000000, 123456789000, 15000000000000000LL,
                         std::numeric_limits<qint64>::max(), -1};
  for (int i = 0; i < 2000; ++i)
    atoms << static_cast<qint64>(rng.generate64() >> rng.bounded(64));

  QByteArray input;
  // A row is a kind letter, a tab and the text, with p for parsing. An empty text still gives a
  // row, so the answers stay in step with the questions.
  for (const QString &t : texts)
    input += "p\t" + escaped(t).toUtf8() + '\n';
  for (qint64 a : atoms)
    input += "s\t" + QByteArray::number(a) + '\n';
  const QList<QByteArray> expected = python(QString::fromLatin1(amountReference), input).split('\n');
  // Python prints a line feed after each answer, so the split leaves one empty item at the end,
  // hence the 1. If the reference stops early, the test fails here and does not read past the
  // list.
  QCOMPARE(expected.size(), texts.size() + atoms.size() + 1);
  // One counter runs through both loops, so they must take texts and atoms in the order in which
  // they were written to the input.
  int row = 0;
  for (const QString &t : texts)
  {
    const qint64 want = expected[row++].toLongLong();
    // The message gives the text in escaped form, since a no-break space would look like an
    // ordinary one in the output.
    if (parseAmount(t) != want)
      QFAIL(qPrintable(QStringLiteral("parseAmount(\"%1\") = %2, Python %3").arg(escaped(t)).arg(parseAmount(t)).arg(want)));
  }
  for (qint64 a : atoms)
    QCOMPARE(amountText(a), QString::fromUtf8(expected[row++]));
}

// Fixed values that can be checked by hand, beside the comparison with Python. One whole unit is
// 100000000 atoms.
void ControllerTest::amountEdgesAndCanonicalForm()
{
  // Spaces are dropped and the comma is the decimal mark: 1234.5 times 100000000 is 123450000000.
  QCOMPARE(parseAmount(QStringLiteral("1 234,5")), 123450000000LL);
  QCOMPARE(parseAmount(QStringLiteral(",5")), 50000000LL);
  // Nine decimals are refused, not rounded to eight. The result 0 stands for refused as well as
  // for a real zero, so a caller cannot tell the two apart.
  QCOMPARE(parseAmount(QStringLiteral("0.123456789")), 0LL);
  QCOMPARE(parseAmount(QStringLiteral("92233720368.54775807")), std::numeric_limits<qint64>::max());
  // One atom above the largest 64-bit value gives 0 and does not wrap round to a negative amount.
  QCOMPARE(parseAmount(QStringLiteral("92233720368.54775808")), 0LL);
  // 28 characters are read, 29 are refused although the value would fit.
  QCOMPARE(parseAmount(QString(27, QLatin1Char('0')) + QLatin1Char('1')), 100000000LL);
  QCOMPARE(parseAmount(QString(28, QLatin1Char('0')) + QLatin1Char('1')), 0LL);
  // The decimals 50000000 are split into 500, 000 and 00, and groups of zeros at the end are
  // dropped. The last group kept stays whole, so the text is 1,500 and not 1,5.
  QCOMPARE(amountText(150000000), QStringLiteral("1,500"));
  QCOMPARE(amountText(0), QStringLiteral("0"));
  QCOMPARE(amountText(-5), QString(QChar(0x2014)));
  QCOMPARE(amountText(15000000000000000LL), QStringLiteral("150 000 000"));

  // Each row holds the input, the form with a comma and the form with a point. In 1234567.12345000
  // the decimals split into 123, 450 and 00, and the last group goes. A sign is kept and leading
  // zeros are dropped. Input that does not have the canonical form, such as 12. or 1,5, comes back
  // with only its outer blanks removed. A short fraction is not padded: -0001.5 gives -1,5.
  const char *const rows[][3] = {
      {"1.50000000", "1,500", "1.500"},
      {"0.00000000", "0", "0"},
      {"1234567.12345000", "1 234 567,123 450", "1 234 567.123 450"},
      {"+00012.000001", "+12,000 001", "+12.000 001"},
      {"-0001.5", "-1,5", "-1.5"},
      {"12.", "12.", "12."},
      {"1,5", "1,5", "1,5"},
      {" 12 ", "12", "12"},
      {"1 000", "1 000", "1 000"},
      {"000", "0", "0"},
  };
  for (const auto &r : rows)
  {
    // The flag chooses only the decimal mark. Rows that are not canonical give the same text both
    // ways.
    QCOMPARE(TwemAmount::formatCanonical(QString::fromUtf8(r[0]), true), QString::fromUtf8(r[1]));
    QCOMPARE(TwemAmount::formatCanonical(QString::fromUtf8(r[0]), false), QString::fromUtf8(r[2]));
  }
}

// The method name has to match exactly: a capital letter or a blank at the end falls back to the
// default of 60000. sweep_all and an empty name get that default too, while the two transfer
// methods have the longest limit.
void ControllerTest::timeOutsByMethod()
{
  const QPair<const char *, int> rows[] = {
      {"transfer", 600000},          {"transfer_split", 600000}, {"refresh", 180000},     {"rescan_blockchain", 180000},
      {"scan_tx", 180000},           {"get_balance", 60000},     {"Transfer", 60000},     {"transfer ", 60000},
      {"sweep_all", 60000},          {"", 60000},
  };
  for (const auto &r : rows)
    QCOMPARE(callTimeout(QString::fromLatin1(r.first)), r.second);
}

namespace
{
// Counts how a call ended. Results, failures and codes should add up to one, and keeping counts
// instead of flags lets a test notice a continuation that ran twice.
struct Outcome
{
  int results = 0;
  int failures = 0;
  QList<int> codes;
  QJsonObject result;
};

// Sends a call with empty parameters and records its end in o. The continuations hold o by
// reference, so it must live until the reply has come or can no longer come. A continuation that
// is not wanted stays an empty function, which is how the tests choose between the error and the
// failure path.
void callInto(NativeWallet &wallet, const QString &method, Outcome &o, bool withError, bool withFailure = true)
{
  NativeWallet::FailureContinuation failure;
  if (withFailure)
    failure = [&o]() { ++o.failures; };
  NativeWallet::ErrorContinuation error;
  if (withError)
    error = [&o](int code) { o.codes << code; };
  // Only the last result is kept, while the count shows whether there was more than one.
  wallet.call(method, QJsonObject(), [&o](const QJsonObject &r) { ++o.results, o.result = r; }, failure, error);
}

// Turns a JSON text into the script for one method of the fake. Text that does not parse gives an
// empty object without any warning, so a typing error here shows up only as an unexpected outcome.
QJsonObject answer(const char *json) { return QJsonDocument::fromJson(json).object(); }
}  // namespace

// Each row scripts one method, named after its case, and states which continuation must run. With
// an error continuation the failure one stays silent, even though both are passed.
void ControllerTest::callOutcomes()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // An error wins over a result in the same reply. A result that is not an object is an error, and
  // so is a 302 even when its body holds a good result. A 500 still has its body read for the
  // code. Where there is no whole-number code to report, as with plain text or 1.5, the code is 0.
  // In rows without an error continuation the code column is not used.
  struct Row
  {
    const char *method;
    const char *answer;
    bool withError;
    int results, failures, code;
  } rows[] = {
      {"ok", R"({"result": {"height": 15000000000000000}})", true, 1, 0, 0},
      {"both", R"({"result": {}, "error": {"code": -5, "message": "x"}})", true, 0, 0, -5},
      {"both_f", R"({"result": {}, "error": {"code": -5, "message": "x"}})", false, 0, 1, 0},
      {"array", R"({"result": [1, 2]})", true, 0, 0, 0},
      {"number", R"({"result": 7})", true, 0, 0, 0},
      {"moved", R"({"status": 302, "headers": {"Location": "http://127.0.0.1:1/json_rpc"},
                    "body": "{\"id\":\"book\",\"jsonrpc\":\"2.0\",\"result\":{}}"})", true, 0, 0, 0},
      {"broken", R"({"status": 500, "body": "{\"error\":{\"code\":-13,\"message\":\"No wallet file\"}}"})", true, 0, 0,
       -13},
      {"broken_f", R"({"status": 500, "body": "{\"error\":{\"code\":-13,\"message\":\"No wallet file\"}}"})", false, 0,
       1, 0},
      {"text", R"({"status": 200, "body": "not json"})", true, 0, 0, 0},
      {"rpc_error", R"({"error": {"code": -32601, "message": "Method not found"}})", true, 0, 0, -32601},
      {"float_code", R"({"error": {"code": 1.5}})", true, 0, 0, 0},
  };
  // All the rows go into one service, so the wallet is unlocked once and the calls run one after
  // another.
  QJsonObject methods;
  for (const Row &r : rows)
    methods.insert(QString::fromLatin1(r.method), answer(r.answer));
  FakeService fake(QJsonObject{{QStringLiteral("methods"), methods}});
  NativeWallet wallet(fake.walletDir());
  QVERIFY(unlockNew(wallet));
  for (const Row &r : rows)
  {
    Outcome o;
    callInto(wallet, QString::fromLatin1(r.method), o, r.withError);
    // The wait ends at the first continuation. The short pause after it gives a second one time to
    // run, which the exact counts below would then show.
    QVERIFY2(waitUntil([&]() { return o.results + o.failures + o.codes.size() > 0; }, 10000), r.method);
    QTest::qWait(50);
    QCOMPARE(o.results, r.results);
    QCOMPARE(o.failures, r.failures);
    // A code is expected just when an error continuation was passed and the call gave no result.
    QCOMPARE(o.codes.size(), r.withError && !r.results ? 1 : 0);
    if (!o.codes.isEmpty())
      QCOMPARE(o.codes.first(), r.code);
    if (r.results)
      QCOMPARE(o.result.value(QLatin1String("height")).toInteger(), 15000000000000000LL);
  }

  // With no continuation for failures the call sets the default text and
  // ends whatever operation was running.
  wallet.operationBusy = true;
  wallet.call(QStringLiteral("rpc_error"), QJsonObject(), [](const QJsonObject &) {});
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 10000));
  QCOMPARE(statusOf(wallet), QStringLiteral("Jádro VORN požadavek nedokončilo. Zkontroluj spojení a zkus to znovu."));

  // A refused connection: the child is gone, its port is closed.
  wallet.lock();
  // With the service stopped no reply can come. The call must still end, with code 0 and exactly
  // one continuation, or an operation waiting for it would hang.
  Outcome refused;
  callInto(wallet, QStringLiteral("get_height"), refused, true);
  QVERIFY(waitUntil([&]() { return !refused.codes.isEmpty(); }, 10000));
  QCOMPARE(refused.codes, QList<int>{0});
  QCOMPARE(refused.results + refused.failures, 0);
}

// Reads from the fake's log what was really sent, since a wrong header or parameter could pass
// unnoticed in a reply.
void ControllerTest::callBodyAndLogin()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  FakeService fake;
  NativeWallet wallet(fake.walletDir());
  QVERIFY(unlockNew(wallet));
  Outcome o;
  callInto(wallet, QStringLiteral("get_height"), o, false);
  QVERIFY(waitUntil([&]() { return o.results == 1; }, 10000));
  const QList<QJsonObject> heights = fake.requests(QStringLiteral("get_height"));
  QVERIFY(!heights.isEmpty());
  const QJsonObject last = heights.last();
  // The body is compared as text. QJsonObject writes its keys in sorted order, which makes that
  // stable, and empty parameters are sent as an empty object and not left out.
  QCOMPARE(last.value(QLatin1String("body")).toString(),
           QStringLiteral(R"({"id":"book","jsonrpc":"2.0","method":"get_height","params":{}})"));
  QCOMPARE(last.value(QLatin1String("path")).toString(), QStringLiteral("/json_rpc"));
  QCOMPARE(last.value(QLatin1String("content_type")).toString(), QStringLiteral("application/json"));
  // True when the fake accepted the login that came with the request. The test of a refused login
  // below shows that this is separate from the header merely being present.
  QVERIFY(last.value(QLatin1String("auth")).toBool());

  const QList<QJsonObject> creates = fake.requests(QStringLiteral("create_wallet"));
  QVERIFY(!creates.isEmpty());
  // The file name vorn goes with the vorn.keys file that exists looks for, so one cannot be
  // changed without the other.
  QCOMPARE(creates.last().value(QLatin1String("body")).toString(),
           QStringLiteral(R"({"id":"book","jsonrpc":"2.0","method":"create_wallet","params":)"
                          R"({"filename":"vorn","language":"English","password":"password-123"}})"));
  const QList<QJsonObject> addresses = fake.requests(QStringLiteral("get_address"));
  QVERIFY(!addresses.isEmpty());
  // The address is asked for account 0 by name and not left to a default.
  QCOMPARE(addresses.last().value(QLatin1String("body")).toString(),
           QStringLiteral(R"({"id":"book","jsonrpc":"2.0","method":"get_address","params":{"account_index":0}})"));
}

// Locks the wallet while a call is still open. The late reply belongs to a session that is over,
// so it must touch neither the status nor the busy state.
void ControllerTest::replyAfterLockChangesNothing()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // The reply is an error on purpose. With no failure continuation it would put the default
  // failure text in the status, so a late reply that got through would be seen.
  FakeService fake(QJsonObject{{QStringLiteral("methods"),
                                QJsonObject{{QStringLiteral("slow"), answer(R"({"delay_ms": 600, "error": {"code": -1}})")}}}});
  NativeWallet wallet(fake.walletDir());
  QVERIFY(unlockNew(wallet));
  Outcome o;
  wallet.call(QStringLiteral("slow"), QJsonObject(), [&o](const QJsonObject &) { ++o.results; });
  // The request must have reached the service before the lock. Otherwise the test could pass
  // without any reply being on its way.
  QVERIFY(waitUntil([&]() { return fake.requests(QStringLiteral("slow")).size() > 0; }, 5000));
  wallet.lock();
  // This text appears because a wallet was open. Locking one that was never opened leaves the
  // status empty, as propertiesFollowTheirFields checks.
  QCOMPARE(statusOf(wallet), QStringLiteral("Kniha je zavřená. Peněženka je zamčená."));
  // Cleared by hand, so the busy check at the end tells only about what happened after the lock.
  wallet.operationBusy = false;
  // Twice the 600 ms delay of the reply, so its time has surely passed when the checks run.
  QTest::qWait(1200);
  QCOMPARE(o.results, 0);
  QCOMPARE(statusOf(wallet), QStringLiteral("Kniha je zavřená. Peněženka je zamčená."));
  QVERIFY(!wallet.busy());
}

// A client that kept answering the login challenge with the same refused password would never
// finish, so the number of attempts is limited and checked here.
void ControllerTest::refusedLoginIsOfferedOnce()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // The child's check refuses the password it wrote: one answer, then the failure.
  FakeService refusing(QJsonObject{{QStringLiteral("password"), QStringLiteral("not-the-written-one")}});
  NativeWallet wallet(refusing.walletDir());
  // No words are given, so this takes the path that creates a wallet, and the first request to
  // meet the login is create_wallet.
  wallet.access(QStringLiteral("password-123"));
  QVERIFY(waitUntil([&]() { return !wallet.busy(); }, 20000));
  QCOMPARE(statusOf(wallet), QStringLiteral("Peněženku se nepodařilo vytvořit. Při obnově ověř všechna slova i jejich pořadí."));
  // Leaves time for a third attempt to show up in the log before the requests are counted.
  QTest::qWait(300);
  const QList<QJsonObject> creates = refusing.requests(QStringLiteral("create_wallet"));
  // Digest login takes two requests: the first goes out without a header and receives the
  // challenge, the second answers it. That second one carries the header but is not accepted, and
  // no third may follow.
  QCOMPARE(creates.size(), 2);
  QVERIFY(!creates[0].value(QLatin1String("authorization")).toBool());
  QVERIFY(creates[1].value(QLatin1String("authorization")).toBool());
  QVERIFY(!creates[1].value(QLatin1String("auth")).toBool());
}

void ControllerTest::callsThroughLighttpd()
{
  SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service");
  // Another server's Digest and CGI, not the fake's own.
  FakeService fake(QJsonObject{{QStringLiteral("lighttpd"), true}});
  NativeWallet wallet(fake.walletDir());
  QVERIFY(unlockNew(wallet));
  // The service's address is 95 characters long and arrives complete, so the answers read during
  // unlocking also come through this server intact.
  QCOMPARE(wallet.property("address").toString(), QStringLiteral("C") + QString(94, QLatin1Char('1')));
  Outcome height;
  callInto(wallet, QStringLiteral("get_height"), height, true);
  QVERIFY(waitUntil([&]() { return height.results + height.codes.size() > 0; }, 10000));
  QCOMPARE(height.results, 1);
  QCOMPARE(height.result.value(QLatin1String("height")).toInteger(), 42);
  Outcome missing;
  // The service does not know this method. Its JSON-RPC code -32601 must reach the caller through
  // the other server unchanged, and not be flattened to 0 like a lost connection.
  callInto(wallet, QStringLiteral("no_such_method"), missing, true);
  QVERIFY(waitUntil([&]() { return missing.results + missing.codes.size() > 0; }, 10000));
  QCOMPARE(missing.codes, QList<int>{-32601});
  wallet.lock();
  // Locking ends the child with one SIGTERM. A count of two would mean that it was signalled again
  // while already stopping.
  QCOMPARE(fake.events(QStringLiteral("SIGTERM")), 1);
}

// These tests use no windows or clipboard, so the application object without a GUI is enough and
// no display is needed to run them.
QTEST_GUILESS_MAIN(ControllerTest)
#include "controller_test.moc"
