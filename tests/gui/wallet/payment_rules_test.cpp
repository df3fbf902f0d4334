// The controller's pure payment rules: variable symbols, split journals, the
// node answers a recovery trusts, and the history rows.
#include <time.h>

#include <QJSEngine>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QRandomGenerator>
#include <QTest>

#include "gui/wallet/history_row.h"
#include "gui/wallet/nativewallet.h"
#include "gui/common/vorn_clock.h"
#include "gui/common/vorn_mainnet.h"
#include "gui/wallet/vorn_split.h"
#include "gui/wallet/vorn_vs.h"
#include "gui_test_support.h"

namespace
{
// Malformed text does not fail here: fromJson() returns a null document and object() then gives an
// empty object. A typo in a literal therefore shows up later as missing fields.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

// Gives an id of the right length from one character, so rows in a test can be told apart by their
// digit: hex64('3') is 64 threes.
QString hex64(char c) { return QString(64, QLatin1Char(c)); }

// The two addresses have 95 characters each and differ in all but the first, so a swapped sender
// and recipient cannot compare equal.
const QString alice = QStringLiteral("C") + QString(94, QLatin1Char('a'));
const QString bob = QStringLiteral("C") + QString(94, QLatin1Char('b'));

// Builds a reply the split decoder accepts, with five parallel lists holding one entry for each
// part. With the defaults, n parts add up to 100 * n atoms and 7 * n in fees; the tests then spoil
// one field at a time.
QJsonObject splitReply(int parts, qint64 atoms = 100, qint64 fee = 7)
{
  QJsonArray hashes, metadata, amounts, fees, byDest;
  for (int i = 0; i < parts; ++i)
  {
    // The index padded to 64 hex digits keeps ids distinct within a reply: part 1 gets 63 zeros
    // and a 1. Part 0 has the same id whatever the number of parts, which the repeated-id case
    // relies on.
    hashes.append(QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0')));
    // Six hex digits, "ab0001" for part 1. The even length matters, since metadata with an odd
    // number of digits is refused.
    metadata.append(QStringLiteral("ab%1").arg(i, 4, 16, QLatin1Char('0')));
    amounts.append(atoms);
    fees.append(fee);
    // Each part pays a single destination, and that amount equals the part's entry in amount_list.
    byDest.append(QJsonObject{{QStringLiteral("amounts"), QJsonArray{atoms}}});
  }
  return QJsonObject{{QStringLiteral("tx_hash_list"), hashes},
                     {QStringLiteral("tx_metadata_list"), metadata},
                     {QStringLiteral("amount_list"), amounts},
                     {QStringLiteral("fee_list"), fees},
                     {QStringLiteral("amounts_by_dest_list"), byDest}};
}

// Replaces one entry of one list and leaves the other lists alone. The index must already exist in
// that list.
void setAt(QJsonObject &reply, const char *list, int index, const QJsonValue &value)
{
  // toArray() returns a copy, so the changed array has to be inserted again or the reply would
  // keep its old entry.
  QJsonArray array = reply.value(QLatin1String(list)).toArray();
  array[index] = value;
  reply.insert(QLatin1String(list), array);
}

}  // namespace

// Qt Test runs these private slots one by one in the order declared. They share no members, so
// each builds its own input and can be run alone. A failing QCOMPARE or QVERIFY returns from its
// slot at once, which is why size checks stand before the indexing that depends on them.
class PaymentRulesTest : public QObject
{
  Q_OBJECT

private slots:
  void symbolEncodingMatchesPython();
  void symbolVectorsAndRefusals();
  void randomIdsDecodeOnlyWhenCanonical();
  void splitReplies();
  void splitJournals();
  void pendingStates();
  void outgoingTransfers();
  void historyRows();
  void historyOrderAndGenesis();
  void historyRowsAsScriptsReadThem();
  void relayTimesFollowTheMonotonicClock();
};

// Compares the C++ encoder with a separate Python one-liner on 200 random symbols, 20 for each
// length from 1 to 10, then decodes Python's ids back to the symbols.
void PaymentRulesTest::symbolEncodingMatchesPython()
{
  QStringList symbols;
  auto *random = QRandomGenerator::global();
  for (int length = 1; length <= 10; ++length)
    for (int k = 0; k < 20; ++k)
    {
      QString s;
      // The first digit may be 0, so symbols with leading zeros are compared as well.
      for (int i = 0; i < length; ++i)
        s.append(QChar(u'0' + random->bounded(10)));
      symbols.append(s);
    }
  // The script writes the bytes 56 53, the digit count, then the digits padded with f to ten
  // nibbles. For "123" that is 56 53 03 followed by 123fffffff. All symbols go through one Python
  // run, one to a line, and the ids come back in the same order.
  const QByteArray out =
      python(QStringLiteral("import sys\n"
                            "for s in sys.stdin.read().split():\n"
                            "    print((bytes([0x56,0x53,len(s)]) + bytes.fromhex(s + 'f'*(10-len(s)))).hex())\n"),
             symbols.join(QLatin1Char('\n')).toLatin1());
  // print() ends its last line with a newline; without trimmed() the split would yield one extra
  // empty id and the size check would fail.
  const QList<QByteArray> ids = out.trimmed().split('\n');
  QCOMPARE(ids.size(), symbols.size());
  for (qsizetype i = 0; i < symbols.size(); ++i)
  {
    QCOMPARE(vorn_vs::encode(symbols.at(i)), QString::fromLatin1(ids.at(i)));
    QCOMPARE(vorn_vs::decode(QString::fromLatin1(ids.at(i))), symbols.at(i));
  }
}

void PaymentRulesTest::symbolVectorsAndRefusals()
{
  // Fixed vectors hold the format even where Python is not involved: count 01, the digit 7, then
  // nine f as padding.
  QCOMPARE(vorn_vs::encode(QStringLiteral("7")), QStringLiteral("5653017fffffffff"));
  QCOMPARE(vorn_vs::encode(QStringLiteral("123")), QStringLiteral("565303123fffffff"));
  // Ten digits fill the whole field, so no padding is left and the count byte is 0a, in hex.
  QCOMPARE(vorn_vs::encode(QStringLiteral("0123456789")), QStringLiteral("56530a0123456789"));
  // Leading zeros are part of the symbol.
  QVERIFY(vorn_vs::encode(QStringLiteral("0123")) != vorn_vs::encode(QStringLiteral("123")));
  // The encoder reports refusal with an empty string. The last symbol is made of Arabic-Indic
  // digits, which QChar::isDigit() accepts, so a digit test that is not limited to ASCII would let
  // it through.
  for (const QString &refused : {QString(), QStringLiteral("12345678901"), QStringLiteral("12a"),
                                 QStringLiteral(" 12"), QStringLiteral("-1"), QStringLiteral("\u0661\u0662")})
    QVERIFY2(vorn_vs::encode(refused).isEmpty(), qPrintable(refused));

  // An id has 16 hex digits in the short form; with these 48 zeros after it, it has the 64 of the
  // long form.
  const QString zeros(48, QLatin1Char('0'));
  // Each pair is an id and the symbol it must give, where an empty symbol means refusal. The row
  // 5653027fffffffff claims two digits but carries one, so its second digit position holds f and
  // the id is refused.
  const QPair<QString, QString> decodes[] = {
      {QStringLiteral("5653017fffffffff"), QStringLiteral("7")},
      {QStringLiteral("5653017FFFFFFFFF"), QStringLiteral("7")},
      {QStringLiteral("5653017fffffffff") + zeros, QStringLiteral("7")},
      {QStringLiteral("56530a0123456789"), QStringLiteral("0123456789")},
      // Count 0 and 11, a nibble other than F after the digits, a digit above 9.
      {QStringLiteral("565300ffffffffff"), QString()},
      {QStringLiteral("56530b0123456789"), QString()},
      {QStringLiteral("5653017effffffff"), QString()},
      {QStringLiteral("5653027fffffffff") + zeros, QString()},
      {QStringLiteral("565302afffffffff"), QString()},
      // Not "VS", wrong lengths, a stray digit in the long form, non-hex.
      {QStringLiteral("5753017fffffffff"), QString()},
      {QStringLiteral("5653017ffffffff"), QString()},
      {QStringLiteral("5653017fffffffff") + zeros.left(47) + QLatin1Char('1'), QString()},
      {QStringLiteral("5653017fffffffgf"), QString()},
      {QStringLiteral("1234567890abcdef"), QString()},
  };
  for (const auto &row : decodes)
    QVERIFY2(vorn_vs::decode(row.first) == row.second, qPrintable(row.first));
}

void PaymentRulesTest::randomIdsDecodeOnlyWhenCanonical()
{
  // Ids near the symbol form: "VS", a count of 0 to 11, digits and F biased
  // in, either case, sometimes in the 64-digit form; the independent rule
  // below says which are canonical.
  auto *random = QRandomGenerator::global();
  // The first ten entries are the decimal digits, so bounded(10) picks a digit and bounded(16) any
  // hex nibble.
  const char nibbles[] = "0123456789abcdef";
  int canonicalSeen = 0;
  for (int k = 0; k < 100000; ++k)
  {
    // bounded(12) gives 0 to 11, which puts one invalid count on either side of the valid 1 to 10.
    const int count = random->bounded(12);
    QString id = QStringLiteral("5653") + QStringLiteral("%1").arg(count, 2, 16, QLatin1Char('0'));
    // About one id in eight gets a random six-digit prefix in place of "5653" and the count. The
    // value is padded to six digits and cut to six, so the id still ends up with 16.
    if (random->bounded(8) == 0)
      id = QStringLiteral("%1").arg(random->generate(), 6, 16, QLatin1Char('0')).left(6);
    for (int i = 0; i < 10; ++i)
    {
      const int pick = random->bounded(10);
      // Seven times in ten the position gets what the count calls for, a digit or the padding f;
      // otherwise any nibble, which may still happen to fit.
      if (pick < 7)
        id.append(QLatin1Char(i < count ? nibbles[random->bounded(10)] : 'f'));
      else
        id.append(QLatin1Char(nibbles[random->bounded(16)]));
    }
    // The verdict is taken while the id is still lower-case and 16 digits long, so plain
    // comparisons are enough.
    bool canonical = id.startsWith(QLatin1String("5653")) && count >= 1 && count <= 10 &&
                     id.mid(4, 2) == QStringLiteral("%1").arg(count, 2, 16, QLatin1Char('0'));
    // Stops at the first nibble that breaks the form. With a count of 3, positions 6 to 8 must be
    // digits and 9 to 15 must be f.
    for (int i = 0; canonical && i < 10; ++i)
    {
      const QChar c = id.at(6 + i);
      canonical = i < count ? c.isDigit() : c == QLatin1Char('f');
    }
    // Upper case and the long form are applied after the verdict because neither may change it.
    if (random->bounded(2) == 0)
      id = id.toUpper();
    if (random->bounded(4) == 0)
      id += QString(48, QLatin1Char('0'));
    const QString decoded = vorn_vs::decode(id);
    // Holds when exactly one side is true: a canonical id must give a symbol and any other id an
    // empty string.
    QVERIFY2(decoded.isEmpty() != canonical, qPrintable(id));
    if (canonical)
    {
      ++canonicalSeen;
      // Works on the changed id too: toUpper() leaves digits alone and the zeros are added at the
      // end, so the symbol still starts at position 6.
      QCOMPARE(decoded, id.mid(6, count));
    }
  }
  // Guards the test itself: if the generator stopped making canonical ids, the loop would check
  // refusals only. With a count of 10, each nibble fits with probability 0.8875, so about 30% of
  // such ids with an intact prefix qualify, and far more than 100 are expected.
  QVERIFY(canonicalSeen > 100);
}

void PaymentRulesTest::splitReplies()
{
  const QString upperId = QString(64, QLatin1Char('A'));
  // A row is a reply, the total the payment was meant to have, and whether the decoder may accept
  // the two together.
  struct Row
  {
    const char *name;
    QJsonObject reply;
    qint64 total;
    bool accepted;
  };
  // Letter case is judged by field: upper-case metadata is accepted, while an upper-case id is
  // refused.
  QJsonObject upperMetadata = splitReply(2);
  setAt(upperMetadata, "tx_metadata_list", 1, QStringLiteral("ABCDEF"));
  QJsonObject upperHash = splitReply(2);
  setAt(upperHash, "tx_hash_list", 1, upperId);
  QJsonObject zeroFee = splitReply(2);
  setAt(zeroFee, "fee_list", 0, 0);
  // The two amounts still add up to the part's 100, so only their number can be the ground for
  // refusal.
  QJsonObject twoAmounts = splitReply(2);
  setAt(twoAmounts, "amounts_by_dest_list", 0, json(R"({"amounts": [50, 50]})"));
  QJsonObject shortList = splitReply(2);
  shortList.insert(QStringLiteral("fee_list"), QJsonArray{7});
  // Takes part 0's id from a one-part reply and writes it over part 1's, so both parts carry the
  // same 64 zeros.
  QJsonObject repeatedId = splitReply(2);
  setAt(repeatedId, "tx_hash_list", 1, splitReply(1).value(QLatin1String("tx_hash_list")).toArray().at(0));
  QJsonObject oddMetadata = splitReply(2);
  setAt(oddMetadata, "tx_metadata_list", 0, QStringLiteral("abc"));
  // Two parts of this size add up to 2^64 - 2, which wraps to -2 in 64 bits. The row passes -2 as
  // its total, so an unchecked sum would match it and be accepted.
  const qint64 max = std::numeric_limits<qint64>::max();
  QJsonObject atomsOverflow = splitReply(2, max);
  // The amounts are in order here and add up to 200; only the fees overflow.
  QJsonObject feeOverflow = splitReply(2, 100, max);
  // Totals are chosen so that a single rule decides each refusal. 129 parts come with their true
  // total of 12900, leaving the limit of 128 parts as the reason, and the empty reply comes with a
  // total of 0, which its empty sum would match.
  const Row rows[] = {
      {"one part", splitReply(1), 100, true},
      {"128 parts", splitReply(128), 12800, true},
      {"129 parts", splitReply(129), 12900, false},
      {"upper-case metadata", upperMetadata, 200, true},
      {"upper-case id", upperHash, 200, false},
      {"fee 0", zeroFee, 200, false},
      {"two amounts for one part", twoAmounts, 200, false},
      {"lists of different lengths", shortList, 200, false},
      {"repeated id", repeatedId, 200, false},
      {"odd metadata", oddMetadata, 200, false},
      {"atoms sum overflows", atomsOverflow, -2, false},
      {"fee sum overflows", feeOverflow, 200, false},
      {"total differs", splitReply(2), 201, false},
      {"empty", QJsonObject(), 0, false},
  };
  for (const Row &row : rows)
  {
    // A value no valid reply can produce. A refusal must leave the caller's fee untouched, so -5
    // has to survive the call.
    qint64 fee = -5;
    const QJsonArray parts = vorn_split::decode(row.reply, row.total, fee);
    QVERIFY2(parts.isEmpty() != row.accepted, row.name);
    if (row.accepted)
    {
      // The fee is the sum over the parts at 7 each, for example 896 for 128 parts.
      QCOMPARE(fee, 7 * parts.size());
      QCOMPARE(parts.at(0).toObject().value(QLatin1String("id")).toString().size(), 64);
    }
    else
      QCOMPARE(fee, -5);
  }
}

// Starts from a valid three-part journal and changes one field in a copy for each refusal, so the
// failures do not build on each other.
void PaymentRulesTest::splitJournals()
{
  qint64 fee = 0;
  // The order of the entries matters. A braced list is evaluated from left to right, so decode()
  // has set fee to 21 before feeAtoms reads it; with feeAtoms first the journal would record 0.
  QJsonObject journal{{QStringLiteral("parts"), vorn_split::decode(splitReply(3), 300, fee)},
                      {QStringLiteral("totalAtoms"), 300},
                      {QStringLiteral("feeAtoms"), fee}};
  // Has to come before validJournal(): it records which part is current, and a journal without
  // partIndex is invalid, as the last case shows.
  vorn_split::selectPart(journal, 2);
  QVERIFY(vorn_split::validJournal(journal));
  QCOMPARE(journal.value(QLatin1String("partIndex")).toInt(), 2);

  // Three parts have the indexes 0 to 2, so 3 is the first one out of range.
  QJsonObject pastEnd = journal;
  pastEnd.insert(QStringLiteral("partIndex"), 3);
  QVERIFY(!vorn_split::validJournal(pastEnd));
  // The journal's own id has to agree with its parts; this one belongs to none of them.
  QJsonObject otherId = journal;
  otherId.insert(QStringLiteral("id"), hex64('e'));
  QVERIFY(!vorn_split::validJournal(otherId));
  // 22 against the 21 that the parts add up to.
  QJsonObject otherFee = journal;
  otherFee.insert(QStringLiteral("feeAtoms"), fee + 1);
  QVERIFY(!vorn_split::validJournal(otherFee));
  // A missing key would read as 0 through toInt(), which is a real part, so absence has to be
  // refused in its own right.
  QJsonObject noIndex = journal;
  noIndex.remove(QStringLiteral("partIndex"));
  QVERIFY(!vorn_split::validJournal(noIndex));
}

void PaymentRulesTest::pendingStates()
{
  const QString id = hex64('a');
  // The two good answers, one for a transaction waiting in the pool and one for a mined one. Most
  // refusals below are one of these with a single change.
  const QString pool = QStringLiteral(R"({"status": "OK", "txs": [{"tx_hash": "%1", "in_pool": true,
      "block_height": 0, "confirmations": 0, "double_spend_seen": false}]})")
                           .arg(id);
  const QString block = QStringLiteral(R"({"status": "OK", "txs": [{"tx_hash": "%1", "in_pool": false,
      "block_height": 5, "confirmations": 3, "double_spend_seen": false}]})")
                            .arg(id);
  // Replaces all occurrences on a copy. If the pattern is not found, the text stays valid and
  // gives 1 or 2 where -1 is expected, so a stale pattern makes its row fail.
  const auto edited = [](const QString &text, const char *from, const char *to) {
    return QString(text).replace(QLatin1String(from), QLatin1String(to));
  };
  // The states are 1 for in the pool, 2 for in a block, 0 for an id the node reports as missed,
  // and -1 for an answer that settles nothing. Types are strict, so 1 does not pass for true, and
  // fields must agree: a pool transaction with a confirmation, or a mined one without any, gives
  // -1.
  const QPair<QString, int> rows[] = {
      {pool, 1},
      {block, 2},
      {QStringLiteral(R"({"status": "OK", "missed_tx": ["%1"]})").arg(id), 0},
      {QStringLiteral(R"({"status": "OK", "txs": [], "missed_tx": ["%1"]})").arg(id), 0},
      // Nothing can be concluded from these.
      {edited(pool, R"(, "double_spend_seen": false)", ""), -1},
      {edited(pool, R"("double_spend_seen": false)", R"("double_spend_seen": true)"), -1},
      {edited(pool, R"("double_spend_seen": false)", R"("double_spend_seen": 0)"), -1},
      {edited(pool, R"("in_pool": true)", R"("in_pool": 1)"), -1},
      {edited(pool, R"("confirmations": 0)", R"("confirmations": 1)"), -1},
      {edited(block, R"("confirmations": 3)", R"("confirmations": 0)"), -1},
      {edited(block, R"("block_height": 5, )", ""), -1},
      {edited(block, R"("status": "OK")", R"("status": "BUSY")"), -1},
      {edited(block, id.toLatin1().constData(), hex64('b').toLatin1().constData()), -1},
      {edited(block, "}]}", QStringLiteral(R"(}, {"tx_hash": "%1"}]})").arg(id).toLatin1().constData()), -1},
      {edited(block, "}]}", QStringLiteral(R"(}], "missed_tx": ["%1"]})").arg(id).toLatin1().constData()), -1},
      {QStringLiteral(R"({"status": "OK", "missed_tx": ["%1", "%1"]})").arg(id), -1},
      {QStringLiteral(R"({"status": "OK", "missed_tx": ["%1"]})").arg(hex64('b')), -1},
      {QStringLiteral(R"({"status": "OK"})"), -1},
      {QStringLiteral("{}"), -1},
  };
  // An edited row must remain valid JSON. Broken text would parse to an empty object and give -1
  // like the "{}" row, passing without testing its own rule.
  for (const auto &row : rows)
    QVERIFY2(NativeWallet::verifiedPendingState(id, QJsonDocument::fromJson(row.first.toUtf8()).object()) ==
                 row.second,
             qPrintable(row.first));
  // An id the journal could not have written is never looked up as valid.
  const QString upper = QString(block).replace(id, id.toUpper());
  QCOMPARE(NativeWallet::verifiedPendingState(id.toUpper(), QJsonDocument::fromJson(upper.toUtf8()).object()), -1);
}

void PaymentRulesTest::outgoingTransfers()
{
  const QString id = hex64('c');
  // Produces both reply shapes, a single "transfer" object or a "transfers" list. The list begins
  // with an outgoing entry for another id, so a search that ignored txid would find a false match.
  const auto reply = [&](const char *type, bool inList) {
    const QJsonObject transfer{{QStringLiteral("txid"), id}, {QStringLiteral("type"), QLatin1String(type)}};
    return inList ? QJsonObject{{QStringLiteral("transfers"), QJsonArray{json(R"({"txid": "x", "type": "out"})"), transfer}}}
                  : QJsonObject{{QStringLiteral("transfer"), transfer}};
  };
  for (bool inList : {false, true})
  {
    // The last argument decides about "pending": with true only "out" counts, with false "pending"
    // counts too.
    QVERIFY(NativeWallet::hasOutgoingTransfer(id, reply("out", inList), true));
    QVERIFY(NativeWallet::hasOutgoingTransfer(id, reply("pending", inList), false));
    QVERIFY(!NativeWallet::hasOutgoingTransfer(id, reply("pending", inList), true));
    // Checked with the looser setting, since a type refused there is not one the pending allowance
    // lets in.
    for (const char *never : {"in", "pool", "failed"})
      QVERIFY(!NativeWallet::hasOutgoingTransfer(id, reply(never, inList), false));
  }
  QVERIFY(!NativeWallet::hasOutgoingTransfer(id.toUpper(), reply("out", false), false));
}

void PaymentRulesTest::historyRows()
{
  // 106 characters, the 95 of the plain address and 11 more. Such a destination is kept, while the
  // one named "short" is dropped.
  const QString integrated = alice + QString(11, QLatin1Char('z'));
  // The amount 9007199254740993 is 2^53 + 1, which a double cannot hold, so any step through
  // floating point would show in the formatted text. The id of threes appears under both "in" and
  // "out", as a payment to oneself does.
  const QJsonObject transfers = QJsonDocument::fromJson(QStringLiteral(R"({
    "in": [{"txid": "%1", "address": "%3", "timestamp": 50, "amount": 500, "height": 41, "type": "block", "locked": true},
           {"txid": "%2", "address": "%3", "timestamp": 40, "amount": 9007199254740993, "height": 90,
            "payment_id": "5653017fffffffff000000000000000000000000000000000000000000000000"}],
    "out": [{"txid": "%2", "address": "%4", "timestamp": 40, "amount": 9007199254740993, "height": 90, "fee": 12,
             "destinations": []},
            {"txid": "%5", "address": "%4", "timestamp": 30, "amount": 3, "height": -1,
             "destinations": [{"address": "%6", "amount": 3}, {"address": "short", "amount": 1}]}],
    "pool": [{"txid": "%7", "address": "%3", "timestamp": 20, "amount": 8}],
    "failed": [{"txid": "%8", "timestamp": 10, "amount": 2, "note": "n", "double_spend_seen": true}]
  })")
                                                      .arg(hex64('1'), hex64('3'), bob, alice, hex64('5'), integrated,
                                                           hex64('7'), hex64('8'))
                                                      .toUtf8())
                                      .object();
  // Local receipts are keyed by transaction id. This one supplies the recipient that the outgoing
  // entry lacks and the sending account for the incoming row.
  const QJsonObject receipts{
      {hex64('3'), QJsonObject{{QStringLiteral("owner"), alice},
                               {QStringLiteral("destinations"),
                                QJsonArray{QJsonObject{{QStringLiteral("address"), bob},
                                                       {QStringLiteral("amount"), 9007199254740993LL}}}}}}};
  // At scanned height 100 there are two incoming, two outgoing, one pool and one failed row. They
  // come newest first, so the fixed positions below follow from the timestamps 50, 40, 40.
  const QVariantList rows = NativeWallet::transferHistory(transfers, QJsonArray(), 100, receipts);
  QCOMPARE(rows.size(), 6);
  // Scripts see exactly the twenty keys, in alphabetical order, on a published
  // row as on a row made alone.
  for (const QMetaObject *type : {&HistoryRow::staticMetaObject, rows.at(0).metaType().metaObject()})
  {
    QVERIFY(type);
    QStringList keys;
    for (int i = type->propertyOffset(); i < type->propertyCount(); ++i)
      keys << QString::fromLatin1(type->property(i).name());
    QCOMPARE(keys, (QStringList{"accountAddress", "additionalLock", "amount", "category", "confirmations",
                                "destinationSource", "destinations", "doubleSpendSeen", "failed", "fee", "height", "id",
                                "incoming", "kind", "maturityRemaining", "mining", "note", "sourceAddress", "timestamp",
                                "variableSymbol"}));
  }
  for (const QVariant &row : rows)
    QCOMPARE(scriptView(row).size(), 20);

  // Height 41 at scanned height 100 gives 59 confirmations, and a mining reward needs 60, so 1
  // remains. The lock is still explained by maturity, hence no additional lock.
  const QVariantMap mined = scriptView(rows.at(0));
  QCOMPARE(mined.value(QStringLiteral("kind")).toString(), QStringLiteral("Těžební odměna"));
  QCOMPARE(mined.value(QStringLiteral("confirmations")).toLongLong(), 59);
  QCOMPARE(mined.value(QStringLiteral("maturityRemaining")).toLongLong(), 1);
  QCOMPARE(mined.value(QStringLiteral("additionalLock")).toBool(), false);

  // The payment to oneself: twice, the incoming row naming the sending account.
  const QVariantMap in = scriptView(rows.at(1));
  const QVariantMap out = scriptView(rows.at(2));
  QCOMPARE(in.value(QStringLiteral("category")).toString(), QStringLiteral("in"));
  QCOMPARE(out.value(QStringLiteral("category")).toString(), QStringLiteral("out"));
  QCOMPARE(in.value(QStringLiteral("sourceAddress")).toString(), alice);
  // Decoded from the 64-digit payment id, the form with 48 trailing zeros.
  QCOMPARE(in.value(QStringLiteral("variableSymbol")).toString(), QStringLiteral("7"));
  // Amounts have eight decimals, with a comma before them and groups of three counted outwards
  // from it on both sides.
  QCOMPARE(in.value(QStringLiteral("amount")).toString(), QStringLiteral("90 071 992,547 409 93"));
  QCOMPARE(in.value(QStringLiteral("maturityRemaining")).toLongLong(), 0);
  // "local" marks recipients taken from the receipt, because the transfer's own list is empty;
  // "native" below marks those that came with the transfer.
  QCOMPARE(out.value(QStringLiteral("destinationSource")).toString(), QStringLiteral("local"));
  QCOMPARE(out.value(QStringLiteral("destinations")).toList().size(), 1);
  QCOMPARE(out.value(QStringLiteral("destinations")).toList().at(0).toMap().value(QStringLiteral("amount")).toString(),
           QStringLiteral("90 071 992,547 409 93"));
  QCOMPARE(out.value(QStringLiteral("fee")).toString(), QStringLiteral("0,000 000 12"));

  const QVariantMap native = historyRowById(rows, hex64('5'));
  QCOMPARE(native.value(QStringLiteral("destinationSource")).toString(), QStringLiteral("native"));
  QCOMPARE(native.value(QStringLiteral("destinations")).toList().size(), 1);
  // A height of -1 leaves the depth unknown, so both derived values are -1 and not 0.
  QCOMPARE(native.value(QStringLiteral("confirmations")).toLongLong(), -1);
  QCOMPARE(native.value(QStringLiteral("maturityRemaining")).toLongLong(), -1);
  // An absent fee gives empty text, which keeps it apart from a fee of zero.
  QCOMPARE(native.value(QStringLiteral("fee")).toString(), QString());

  const QVariantMap pool = historyRowById(rows, hex64('7'));
  QCOMPARE(pool.value(QStringLiteral("incoming")).toBool(), true);
  // A pool entry has no height, yet its confirmations are a known 0, so the full 10 blocks remain
  // for an ordinary payment.
  QCOMPARE(pool.value(QStringLiteral("height")).toLongLong(), -1);
  QCOMPARE(pool.value(QStringLiteral("confirmations")).toLongLong(), 0);
  QCOMPARE(pool.value(QStringLiteral("maturityRemaining")).toLongLong(), 10);
  QCOMPARE(pool.value(QStringLiteral("kind")).toString(), QStringLiteral("Čeká na potvrzení"));

  const QVariantMap failed = historyRowById(rows, hex64('8'));
  QCOMPARE(failed.value(QStringLiteral("failed")).toBool(), true);
  // A failed transfer has nothing to mature, so the value is -1 and no countdown.
  QCOMPARE(failed.value(QStringLiteral("maturityRemaining")).toLongLong(), -1);
  QCOMPARE(failed.value(QStringLiteral("doubleSpendSeen")).toBool(), true);
  QCOMPARE(failed.value(QStringLiteral("destinationSource")).toString(), QString());

  // Without a receipt the outgoing row has no recipients; at scanned height 0 nothing is confirmed.
  const QVariantList bare = NativeWallet::transferHistory(transfers, QJsonArray(), 0, QJsonObject());
  QCOMPARE(historyRowById(bare, hex64('3')).size(), 20);
  // The id of threes belongs to two rows, so the outgoing one has to be picked by category as
  // well.
  for (const QVariant &row : bare)
  {
    const QVariantMap m = scriptView(row);
    if (m.value(QStringLiteral("category")) == QStringLiteral("out") && m.value(QStringLiteral("id")) == hex64('3'))
    {
      QVERIFY(m.value(QStringLiteral("destinations")).toList().isEmpty());
      QCOMPARE(m.value(QStringLiteral("destinationSource")).toString(), QString());
    }
    // The incoming rows have heights 41 and 90, above the scanned 0. The result must be -1, not a
    // negative difference such as -41.
    if (m.value(QStringLiteral("category")) == QStringLiteral("in"))
      QCOMPARE(m.value(QStringLiteral("confirmations")).toLongLong(), -1);
  }

  // A mining reward 60 blocks deep that the service still holds.
  const QJsonObject held = json(R"({"in": [{"txid": "x", "height": 40, "type": "block", "locked": true}]})");
  // 100 - 40 reaches the 60 blocks a reward needs, so nothing remains. The entry is still locked,
  // which maturity no longer explains, and that makes it an additional lock.
  const QVariantMap heldRow = scriptView(NativeWallet::transferHistory(held, QJsonArray(), 100, QJsonObject()).at(0));
  QCOMPARE(heldRow.value(QStringLiteral("maturityRemaining")).toLongLong(), 0);
  QCOMPARE(heldRow.value(QStringLiteral("additionalLock")).toBool(), true);

  QVERIFY(NativeWallet::transferHistory(QJsonObject(), QJsonArray(), 100, QJsonObject()).isEmpty());
}

// The published rows point into one block of the list: scripts read them as
// they read a row made alone, and they outlive the list they came in.
void PaymentRulesTest::historyRowsAsScriptsReadThem()
{
  const QJsonObject transfers = QJsonDocument::fromJson(QStringLiteral(R"({
    "in": [{"txid": "%1", "address": "%3", "timestamp": 50, "amount": 500, "height": 41, "note": "rent"}],
    "out": [{"txid": "%2", "address": "%3", "timestamp": 40, "amount": 7, "height": 90, "fee": 12,
             "destinations": [{"address": "%4", "amount": 7}]}]
  })")
                                                      .arg(hex64('1'), hex64('2'), alice, bob)
                                                      .toUtf8())
                                      .object();
  QVariantList rows = NativeWallet::transferHistory(transfers, QJsonArray(), 100, QJsonObject());
  QCOMPARE(rows.size(), 2);
  // Copies each row's value into a variant of its own, giving the script checks a reference that
  // does not depend on the published list.
  QVariantList alone;
  for (const QVariant &row : rows)
    alone.append(QVariant::fromValue(*HistoryRow::of(row)));
  // Taken before the list is cleared, to be read again at the end.
  const QVariant kept = rows.at(1);
  QJSEngine engine;
  // Puts the given list into the engine as the global "rows" and returns the result as text. A
  // script error becomes text beginning with "error", so callers can tell it from a result.
  const auto read = [&](const QVariantList &list, const char *code) {
    engine.globalObject().setProperty(QStringLiteral("rows"), engine.toScriptValue(list));
    const QJSValue value = engine.evaluate(QString::fromLatin1(code));
    return value.isError() ? QStringLiteral("error: ") + value.toString() : value.toString();
  };
  // These cover key order, access by dot and by bracket, nested destinations, JSON output and
  // object identity.
  const char *const reads[] = {
      "Object.keys(rows[0]).join(',')",
      "rows[0].id + ' ' + rows[0]['note'] + ' ' + rows[0].incoming + ' ' + rows[0].confirmations",
      "rows[1].destinations.length + ' ' + rows[1].destinations[0].address + ' ' + rows[1].destinations[0].amount",
      "JSON.stringify(rows[1])",
      "rows[1] === rows[1]",
      "rows[0] === rows[1]",
  };
  for (const char *code : reads)
  {
    const QString published = read(rows, code);
    // Has to precede the comparison: if both lists failed in the same way, the error texts would
    // be equal and pass.
    QVERIFY2(!published.startsWith(QStringLiteral("error")), qPrintable(published));
    QCOMPARE(published, read(alone, code));
  }
  // Absolute values are needed besides the comparison, which would also hold if both kinds of row
  // were wrong alike.
  QCOMPARE(read(rows, "rows[0].id + ' ' + rows[0].note"), hex64('1') + QStringLiteral(" rent"));
  QCOMPARE(read(rows, "rows[0] === rows[1]"), QStringLiteral("false"));

  // A row kept alone holds its block; a default-made one reads as empty.
  rows.clear();
  QCOMPARE(HistoryRow::of(kept)->id, hex64('2'));
  QCOMPARE(HistoryRow::of(kept)->destinations.size(), 1);
  // Constructing HistoryEntry through its metatype gives one that refers to no row; its view must
  // equal that of an empty HistoryRow.
  QCOMPARE(scriptView(QVariant(QMetaType::fromType<HistoryEntry>())), scriptView(QVariant::fromValue(HistoryRow())));
}

void PaymentRulesTest::historyOrderAndGenesis()
{
  const QString genesis = QLatin1String(vorn_mainnet::genesis_transaction);
  // The entries are deliberately out of time order, with several sharing the time 100. "d" has no
  // timestamp at all, and the genesis entry has 1.
  const QJsonObject transfers = QJsonDocument::fromJson(QStringLiteral(R"({
    "in": [{"txid": "a", "timestamp": 100}, {"txid": "%1", "height": 0, "amount": 15000000000000000, "timestamp": 1},
           {"txid": "b", "timestamp": 200}, {"txid": "a2", "timestamp": 100}],
    "out": [{"txid": "c", "timestamp": 100}, {"txid": "d"}],
    "pending": [{"txid": "p", "timestamp": 100}],
    "pool": [{"txid": "q", "timestamp": 100}],
    "failed": [{"txid": "f", "timestamp": 100}]
  })")
                                                      .arg(genesis)
                                                      .toUtf8())
                                      .object();
  const QVariantList rows = NativeWallet::transferHistory(transfers, QJsonArray(), 7, QJsonObject());
  QStringList order;
  for (const QVariant &row : rows)
    order.append(scriptView(row).value(QStringLiteral("id")).toString());
  // Equal times keep the lists' order (in, out, pending, pool, failed) and each list's own.
  QCOMPARE(order, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("a2"), QStringLiteral("c"),
                               QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("f"), QStringLiteral("d"),
                               genesis}));
  const QVariantMap last = scriptView(rows.last());
  QCOMPARE(last.size(), 20);
  QCOMPARE(last.value(QStringLiteral("kind")).toString(), QStringLiteral("Genesis"));
  // 15000000000000000 atoms at eight decimals is a whole number, and then the fraction is left out
  // altogether.
  QCOMPARE(last.value(QStringLiteral("amount")).toString(), QStringLiteral("150 000 000"));
  // Genesis has height 0, so its confirmations equal the scanned height, 7.
  QCOMPARE(last.value(QStringLiteral("confirmations")).toLongLong(), 7);
  QCOMPARE(last.value(QStringLiteral("timestamp")).toLongLong(), 1);

  // Known only from the incoming outputs: amount 0 makes no entry, the first positive one does.
  const QJsonArray incoming = QJsonDocument::fromJson(QStringLiteral(R"([
    {"tx_hash": "%1", "block_height": 0, "amount": 0},
    {"tx_hash": "%1", "block_height": 1, "amount": 5},
    {"tx_hash": "%1", "block_height": 0, "amount": 9}])")
                                                          .arg(genesis)
                                                          .toUtf8())
                                  .array();
  QVERIFY(NativeWallet::transferHistory(QJsonObject(), QJsonArray{incoming.at(0)}, 7, QJsonObject()).isEmpty());
  // All three outputs carry the genesis id, yet they yield a single row. Scanned height 0 again
  // means unknown confirmations, -1.
  const QVariantList fromIncoming = NativeWallet::transferHistory(QJsonObject(), incoming, 0, QJsonObject());
  QCOMPARE(fromIncoming.size(), 1);
  QCOMPARE(scriptView(fromIncoming.at(0)).value(QStringLiteral("amount")).toString(), QStringLiteral("0,000 000 09"));
  QCOMPARE(scriptView(fromIncoming.at(0)).value(QStringLiteral("confirmations")).toLongLong(), -1);
}

void PaymentRulesTest::relayTimesFollowTheMonotonicClock()
{
  // The relay spacing must not stall when the wall clock is set back: its
  // clock is the monotonic one, not seconds since the epoch.
  timespec monotonic{};
  clock_gettime(CLOCK_MONOTONIC, &monotonic);
  // Two clock reads can fall on either side of a full second, so a difference of 1 is allowed.
  QVERIFY(qAbs(vorn_clock::seconds() - monotonic.tv_sec) <= 1);
}

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include after it is
// required because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// unit.
QTEST_GUILESS_MAIN(PaymentRulesTest)
#include "payment_rules_test.moc"
