// Heads, rounds and the text checks of the community peer, without network.
#include <limits>

#include <QJsonDocument>
#include <QTest>

#include "gui/common/vorn_hex.h"
#include "peer_support.h"
#include "test_process.h"

using vorn_peer::Head;

namespace
{
// Sixty-four lower-case digits, the shape parseHeader and lowerHex64 accept. The round tests also
// use it as the hash of the target head.
const QString hashA = QString(64, u'a');

// The values come in as QJsonValue, not as typed arguments, so that a row can put a string where a
// number belongs and reach the type checks of parseHeader.
QJsonObject header(const QJsonValue &height, const QJsonValue &hash, const QJsonValue &difficulty)
{
  return {{QStringLiteral("height"), height}, {QStringLiteral("hash"), hash},
          {QStringLiteral("wide_cumulative_difficulty"), difficulty}};
}

// Builds a Head without parseHeader, so the height is taken as it stands and not raised by one.
// The difficulty is filled with zeros on the left to the 32 digits parseHeader delivers: "0f"
// becomes thirty zeros and "0f".
Head head(qint64 height, const QString &hash, const QString &difficulty)
{
  Head h;
  h.height = height;
  h.hash = hash;
  h.wideCumulativeDifficulty = difficulty.rightJustified(32, u'0');
  return h;
}

// Leaves "transactions" out, since a round without that key is valid. A test that needs the key
// inserts it afterwards.
QJsonObject round(const QJsonArray &blocks, qint64 next, const QString &last)
{
  return {{QStringLiteral("blocks"), blocks}, {QStringLiteral("next_height"), next}, {QStringLiteral("last_block"), last}};
}
}  // namespace

// Each private slot is a test. Where a slot has a twin ending in _data, the twin fills a table and
// the slot runs once for each of its rows.
class PeerModelTest : public QObject
{
  Q_OBJECT
private slots:
  void mainnetIdentity()
  {
    const vorn_peer::Network network = vorn_peer::Network::mainnet();
    QCOMPARE(network.name, QStringLiteral("vorn-htp-mainnet"));
    QCOMPARE(network.nettype, QStringLiteral("mainnet"));
    QCOMPARE(network.stakingActivationHeight, 10000);
    QCOMPARE(network.rulesVersion, 1);
    QCOMPARE(network.genesis, testGenesis());
    // Only the end of the address is pinned, so the host can differ without failing the test.
    QVERIFY(network.publicUrl.endsWith(QLatin1String("/vorn/mainnet/wallet-node.php")));
  }

  void parseHeaderTable_data()
  {
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<bool>("good");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<QString>("difficulty");
    // The value 1 at full width: 31 zeros and a one.
    const QString one = QString(31, u'0') + QLatin1Char('1');
    // A header names the index of its block, while Head counts blocks. Index 0 therefore gives
    // height 1, and index 7 in the next row gives 8.
    QTest::newRow("height 0 is head 1") << header(0, hashA, QStringLiteral("0x1")) << true << qint64(1) << one;
    QTest::newRow("upper digits after prefix")
        << header(7, hashA, QStringLiteral("0xABc")) << true << qint64(8) << QStringLiteral("abc").rightJustified(32, u'0');
    QTest::newRow("32 digits") << header(1, hashA, QStringLiteral("0x") + QString(32, u'f')) << true << qint64(2)
                               << QString(32, u'f');
    // The index is 2^63-2, and adding one gives 2^63-1, the largest qint64. The row "height
    // 2^63-1" is one higher and must be refused, because its sum would overflow. Both are passed
    // as qint64, since a double could not hold them exactly.
    QTest::newRow("largest height") << header(QJsonValue(qint64(9223372036854775806LL)), hashA, QStringLiteral("0x1"))
                                    << true << qint64(9223372036854775807LL) << one;
    QTest::newRow("height as string") << header(QStringLiteral("3"), hashA, QStringLiteral("0x1")) << false << qint64(0) << QString();
    // A fraction is refused and not rounded to 2 or 3.
    QTest::newRow("height 2.5") << header(2.5, hashA, QStringLiteral("0x1")) << false << qint64(0) << QString();
    QTest::newRow("height -1") << header(-1, hashA, QStringLiteral("0x1")) << false << qint64(0) << QString();
    QTest::newRow("height 2^63-1") << header(QJsonValue(qint64(9223372036854775807LL)), hashA, QStringLiteral("0x1"))
                                   << false << qint64(0) << QString();
    QTest::newRow("height missing") << QJsonObject{{QStringLiteral("hash"), hashA}, {QStringLiteral("wide_cumulative_difficulty"), QStringLiteral("0x1")}}
                                    << false << qint64(0) << QString();
    QTest::newRow("prefix alone") << header(1, hashA, QStringLiteral("0x")) << false << qint64(0) << QString();
    // Well-formed text, yet refused: a head must carry some work.
    QTest::newRow("zero") << header(1, hashA, QStringLiteral("0x0")) << false << qint64(0) << QString();
    QTest::newRow("capital X") << header(1, hashA, QStringLiteral("0X1")) << false << qint64(0) << QString();
    QTest::newRow("no prefix") << header(1, hashA, QStringLiteral("1")) << false << qint64(0) << QString();
    QTest::newRow("33 zero digits") << header(1, hashA, QStringLiteral("0x") + QString(33, u'0')) << false << qint64(0) << QString();
    // This is 16^32, the smallest number that needs 33 digits. It no longer fits the fixed width
    // of 32 that the accepted rows are given.
    QTest::newRow("33 digits") << header(1, hashA, QStringLiteral("0x1") + QString(32, u'0')) << false << qint64(0) << QString();
    QTest::newRow("bad digit") << header(1, hashA, QStringLiteral("0x1g")) << false << qint64(0) << QString();
    // One capital letter is enough for a refusal, so a block hash has a single spelling and can be
    // compared as text.
    QTest::newRow("upper-case hash") << header(1, QStringLiteral("A") + QString(63, u'a'), QStringLiteral("0x1")) << false << qint64(0) << QString();
    QTest::newRow("short hash") << header(1, QString(63, u'a'), QStringLiteral("0x1")) << false << qint64(0) << QString();
    QTest::newRow("hash as number") << header(1, 5, QStringLiteral("0x1")) << false << qint64(0) << QString();
  }

  void parseHeaderTable()
  {
    QFETCH(QJsonObject, object);
    QFETCH(bool, good);
    QFETCH(qint64, height);
    QFETCH(QString, difficulty);
    // The output starts with values that no row produces. A refused header must leave all of them
    // as they were, so a caller keeps its former head when a reply is bad.
    Head parsed = head(99, QString(64, u'9'), QStringLiteral("99"));
    const Head before = parsed;
    QCOMPARE(vorn_peer::parseHeader(object, parsed), good);
    if (good)
    {
      QCOMPARE(parsed.height, height);
      QCOMPARE(parsed.wideCumulativeDifficulty, difficulty);
      QCOMPARE(parsed.hash, object.value(QLatin1String("hash")).toString());
    }
    else
      QVERIFY(parsed == before);
  }

  // Work decides first, and at equal work the smaller hash wins. Height takes no part in the
  // ranking.
  void outranksByWorkThenHash()
  {
    const QString hash1 = QString(63, u'0') + QLatin1Char('1');
    const QString hash2 = QString(63, u'0') + QLatin1Char('2');
    // Work 0x10 is 16 and work 0x0f is 15, so the head at height 1 beats the one at height 1000.
    // The hashes are set the other way round, to show that they are not consulted while the work
    // differs.
    const Head more = head(1, hash2, QStringLiteral("10"));
    const Head less = head(1000, hash1, QStringLiteral("0f"));
    QVERIFY(more.outranks(less));
    QVERIFY(!less.outranks(more));  // more height, less work
    const Head small = head(5, hash1, QStringLiteral("20"));
    const Head large = head(2, hash2, QStringLiteral("20"));
    QVERIFY(small.outranks(large));
    QVERIFY(!large.outranks(small));
    // The ranking is strict: equal heads do not outrank each other, so swapping one for the other
    // is never called for.
    const Head copy = small;
    QVERIFY(copy == small);
    QVERIFY(!copy.outranks(small));
    // Same work and hash but another height: the heads are unequal, yet neither outranks the
    // other. "Neither outranks" must therefore not be read as "equal".
    Head otherHeight = small;
    otherHeight.height = 6;
    QVERIFY(!(otherHeight == small));
    QVERIFY(!otherHeight.outranks(small) && !small.outranks(otherHeight));
  }

  // A round holds two or three blocks, and next_height must be the start plus their number: 10 and
  // two blocks give 12. One block and four blocks fail even though their next_height adds up.
  void readRoundTable_data()
  {
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<bool>("good");
    const QJsonArray two{QStringLiteral("aa"), QStringLiteral("bb")};
    const QString hashB = QString(64, u'b');
    // The target: height 20, hash A.
    QTest::newRow("two blocks, no transactions") << round(two, 12, hashB) << qint64(10) << true;
    // The capital "BB" passes: blobs may use either case, unlike the hash in last_block.
    QTest::newRow("three blocks") << round(QJsonArray{QStringLiteral("aa"), QStringLiteral("BB"), QStringLiteral("cc")}, 13, hashB) << qint64(10) << true;
    QTest::newRow("one block") << round(QJsonArray{QStringLiteral("aa")}, 11, hashB) << qint64(10) << false;
    QTest::newRow("four blocks") << round(QJsonArray{QStringLiteral("aa"), QStringLiteral("aa"), QStringLiteral("aa"), QStringLiteral("aa")}, 14, hashB) << qint64(10) << false;
    // The key may be absent, but when present it must hold an array.
    QJsonObject txObject = round(two, 12, hashB);
    txObject.insert(QStringLiteral("transactions"), QJsonObject());
    QTest::newRow("transactions an object") << txObject << qint64(10) << false;
    QTest::newRow("next height start + 3 with two blocks") << round(two, 13, hashB) << qint64(10) << false;
    // 18 and two blocks end at 20, the height of the target, so last_block must be the target's
    // own hash. Hash B fails here and hash A passes in the next row. Below the target, as in the
    // first row, another hash is fine.
    QTest::newRow("reaches the tip with another hash") << round(two, 20, hashB) << qint64(18) << false;
    QTest::newRow("reaches the tip with its hash") << round(two, 20, hashA) << qint64(18) << true;
    // 19 and two blocks give 21, past the target at 20. The right hash does not help.
    QTest::newRow("beyond the tip") << round(two, 21, hashA) << qint64(19) << false;
    QTest::newRow("bad last block") << round(two, 12, QString(64, u'B')) << qint64(10) << false;
    QTest::newRow("next height a string") << QJsonObject{{QStringLiteral("blocks"), two}, {QStringLiteral("next_height"), QStringLiteral("12")}, {QStringLiteral("last_block"), hashB}} << qint64(10) << false;
    // Three digits do not make whole bytes.
    QTest::newRow("odd blob") << round(QJsonArray{QStringLiteral("aa"), QStringLiteral("abc")}, 12, hashB) << qint64(10) << false;
    QTest::newRow("empty blob") << round(QJsonArray{QStringLiteral("aa"), QString()}, 12, hashB) << qint64(10) << false;
    QTest::newRow("number blob") << round(QJsonArray{QStringLiteral("aa"), 12}, 12, hashB) << qint64(10) << false;
    QJsonObject badTx = round(two, 12, hashB);
    badTx.insert(QStringLiteral("transactions"), QJsonArray{QStringLiteral("a")});
    QTest::newRow("odd transaction") << badTx << qint64(10) << false;
    // The start is 2^63-3. Two more blocks would still fit in a qint64, but three would overflow,
    // so such a start has to be refused without relying on the sum.
    QTest::newRow("start too high") << round(two, 12, hashB) << qint64(9223372036854775805LL) << false;
  }

  void readRoundTable()
  {
    QFETCH(QJsonObject, object);
    QFETCH(qint64, start);
    QFETCH(bool, good);
    // The outputs are compared only for a good round. After a refusal this test makes no claim
    // about what they hold.
    QJsonObject normalized;
    qint64 next = 0;
    QString last;
    qint64 characters = 0;
    QCOMPARE(vorn_peer::readRound(object, start, head(20, hashA, QStringLiteral("5")), normalized, next, last, characters), good);
    if (good)
    {
      // The normalized round keeps just the two lists, while next_height and last_block leave
      // through their own arguments. QJsonObject sorts its keys, so the order here is fixed.
      QCOMPARE(normalized.keys(), QStringList({QStringLiteral("blocks"), QStringLiteral("transactions")}));
      QCOMPARE(normalized.value(QLatin1String("blocks")), object.value(QLatin1String("blocks")));
      // For a row without "transactions" the right side is an empty array, so the normalized round
      // must contain the key even when the reply lacked it.
      QCOMPARE(normalized.value(QLatin1String("transactions")).toArray(), object.value(QLatin1String("transactions")).toArray());
      QCOMPARE(next, object.value(QLatin1String("next_height")).toInteger());
      QCOMPARE(last, object.value(QLatin1String("last_block")).toString());
    }
  }

  void roundCharacterBound()
  {
    // 64 Mi characters exactly pass; one more digit pair anywhere fails.
    const qint64 total = vorn_peer::roundCharacters;
    const QString block(1024, u'a');
    // Fills up what the two blocks leave: 1024 + 1024 + (total - 2048) is exactly total. The limit
    // thus covers blocks and transactions together.
    const QString rest(total - 2 * block.size(), u'b');
    // Start 1 and two blocks reach 3, the target's height, which is why last_block is hash A. All
    // else in the round is valid, so only the length can decide.
    QJsonObject object = round(QJsonArray{block, block}, 3, hashA);
    object.insert(QStringLiteral("transactions"), QJsonArray{rest});
    QJsonObject normalized;
    qint64 next = 0, characters = 0;
    QString last;
    QVERIFY(vorn_peer::readRound(object, 1, head(3, hashA, QStringLiteral("1")), normalized, next, last, characters));
    QCOMPARE(characters, total);
    // Two characters and not one: an odd blob would be refused for its parity and prove nothing
    // about the limit.
    object.insert(QStringLiteral("blocks"), QJsonArray{block + QStringLiteral("aa"), block});
    QVERIFY(!vorn_peer::readRound(object, 1, head(3, hashA, QStringLiteral("1")), normalized, next, last, characters));
    // The blocks go back to their former size first, so that the excess now comes from the
    // transactions alone.
    object.insert(QStringLiteral("blocks"), QJsonArray{block, block});
    object.insert(QStringLiteral("transactions"), QJsonArray{rest, QStringLiteral("aa")});
    QVERIFY(!vorn_peer::readRound(object, 1, head(3, hashA, QStringLiteral("1")), normalized, next, last, characters));
  }

  void textChecks()
  {
    QVERIFY(vorn_hex::lowerHex64(hashA));
    QVERIFY(!vorn_hex::lowerHex64(QString(63, u'a') + QLatin1Char('A')));
    QVERIFY(!vorn_hex::lowerHex64(QString(65, u'a')));
    // The second argument is the largest length in characters, inclusive: "AbCd" passes with 4 and
    // fails with 3. Empty text is refused, and mixed case is allowed, in contrast to lowerHex64.
    QVERIFY(!vorn_peer::validHex(QString(), 10));
    QVERIFY(!vorn_peer::validHex(QStringLiteral("abc"), 10));
    QVERIFY(vorn_peer::validHex(QStringLiteral("AbCd"), 4));
    QVERIFY(!vorn_peer::validHex(QStringLiteral("AbCd"), 3));
    QVERIFY(!vorn_peer::validHex(QStringLiteral("abcg"), 4));
  }

  // The shell prints one byte, octal 253, which is 0xAB. The match shows that fingerprint hashes
  // the decoded bytes and not the hex text, so "AB" and "ab" give the same result.
  void fingerprintMatchesSha256sum()
  {
    TestProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf '\\253' | sha256sum")});
    QVERIFY(shell.waitForFinished());
    const QString reference = QString::fromLatin1(shell.readAllStandardOutput().left(64));
    // sha256sum prints the digest and then the file name, hence the cut at 64. If the tool is not
    // installed the output is empty, and the test stops here with a clear cause.
    QCOMPARE(reference.size(), 64);
    QCOMPARE(vorn_peer::fingerprint(QStringLiteral("AB")), reference);
    QCOMPARE(vorn_peer::fingerprint(QStringLiteral("ab")), reference);
  }

  // A reply counts as accepted when its status is exactly "OK" and none of the listed flags is the
  // boolean true.
  void acceptedFlags_data()
  {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<bool>("good");
    const QJsonObject ok{{QStringLiteral("status"), QStringLiteral("OK")}};
    QTest::newRow("status OK alone") << ok << true;
    for (const char *flag : {"low_mixin", "double_spend", "invalid_input", "invalid_output", "too_big", "overspend",
                             "fee_too_low", "too_few_outputs", "sanity_check_failed", "tx_extra_too_big",
                             "nonzero_unlock_time"})
    {
      QJsonObject flagged = ok;
      flagged.insert(QLatin1String(flag), true);
      QTest::newRow(flag) << flagged << false;
    }
    // Only a real boolean refuses. The text "true" is not one, so the reply still passes.
    QJsonObject text = ok;
    text.insert(QStringLiteral("too_big"), QStringLiteral("true"));
    QTest::newRow("flag as a string") << text << true;
    QJsonObject falseFlag = ok;
    falseFlag.insert(QStringLiteral("double_spend"), false);
    QTest::newRow("flag false") << falseFlag << true;
    QTest::newRow("lower-case status") << QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}} << false;
    QTest::newRow("no status") << QJsonObject() << false;
  }

  void acceptedFlags()
  {
    QFETCH(QJsonObject, reply);
    QFETCH(bool, good);
    QCOMPARE(vorn_peer::accepted(reply), good);
  }

  // The server's and the client's texts are Qt's compact JSON, byte for byte.
  void compactTextTable_data()
  {
    QTest::addColumn<QJsonValue>("value");
    // A megabyte of plain digits. The row after it adds a quote as the very last character, so a
    // writer that copies plain text in bulk must still have looked at the whole string before
    // doing so.
    const QString plainBlob = QString(1 << 20, u'f');
    // fromUtf16 without a length stops at the first zero character, so these literals cannot
    // contain one.
    const auto string = [](const char16_t *text) { return QJsonValue(QString::fromUtf16(text)); };
    QTest::newRow("empty string") << QJsonValue(QString());
    QTest::newRow("hex blob") << QJsonValue(plainBlob);
    QTest::newRow("blob ending in a quote") << QJsonValue(plainBlob + QLatin1Char('"'));
    QTest::newRow("question mark") << string(u"a?b");
    QTest::newRow("quote and backslash") << string(u"a\"b\\c");
    QTest::newRow("named controls") << string(u"\b\f\n\r\t");
    QTest::newRow("other controls") << string(u"\x01\x1f x");
    QTest::newRow("space, tilde, DEL") << string(u" ~\x7f");
    QTest::newRow("Latin-1 and beyond") << string(u"\u00e9\u00ff\u0100\u2028\uffff");
    QTest::newRow("surrogate pair") << string(u"\U0001F600");
    // Half a pair is not valid UTF-16, so it is built from a QChar and not from a literal. The
    // writer must treat it just as Qt does.
    QTest::newRow("lone high surrogate") << QJsonValue(QString(QChar(0xd800)) + QLatin1String("ab"));
    QTest::newRow("lone low surrogate") << QJsonValue(QLatin1String("ab") + QString(QChar(0xdc00)));
    // 9007199254740993 is 2^53+1, the first whole number a double cannot hold, so integers must
    // not pass through one. NaN and infinity have no form in JSON, and Qt writes them as null.
    QTest::newRow("numbers") << QJsonValue(QJsonArray{0, -1, qint64(9007199254740993LL), qint64(9223372036854775807LL),
                                                      1.5, 1e21, -0.0, 0.1, std::numeric_limits<double>::quiet_NaN(),
                                                      std::numeric_limits<double>::infinity()});
    QTest::newRow("literals") << QJsonValue(QJsonArray{true, false, QJsonValue::Null, QJsonValue::Undefined});
    QTest::newRow("empty containers") << QJsonValue(QJsonArray{QJsonArray(), QJsonObject()});
    // QJsonObject hands out its keys sorted and not as inserted. Keys need the same escaping as
    // values, and an empty key is legal.
    QTest::newRow("keys in order, escaped")
        << QJsonValue(QJsonObject{{QStringLiteral("z"), 1}, {QStringLiteral("a\"b"), 2},
                                  {QString::fromUtf16(u"\u00e9"), 3}, {QString(), 4}});
    QTest::newRow("round envelope") << QJsonValue(envelopeOf(QJsonObject{
        {QStringLiteral("blocks"), QJsonArray{QString(146, u'a'), QString(146, u'c')}},
        {QStringLiteral("transactions"), QJsonArray{QStringLiteral("ABcd"), QString(4096, u'0')}},
        {QStringLiteral("next_height"), 12},
        {QStringLiteral("last_block"), hashA}}));
  }

  void compactTextTable()
  {
    QFETCH(QJsonValue, value);
    // Puts each value in both places it can occur, as a member and as an array element. The second
    // copy in the array also brings in the comma between elements.
    const QJsonObject object{{QStringLiteral("v"), value}, {QStringLiteral("w"), QJsonArray{value, value}}};
    QCOMPARE(vorn_peer::compactJson(object), QJsonDocument(object).toJson(QJsonDocument::Compact));
  }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(PeerModelTest)
#include "peer_model_test.moc"
