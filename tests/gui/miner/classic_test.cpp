// Stratum work, share targets and the two classic hashes against Python's
// hashlib and fractions and the openssl tool.
#include <cmath>
#include <cstring>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <sodium.h>

#include "gui/miner/vorn_classic.h"
#include "miner_test_support.h"

using vorn_classic::Work;

namespace
{
// Draws from the caller's generator, so a fixed seed repeats the same values. The text has two
// lower-case digits for each byte.
QString randomHex(QRandomGenerator &rng, int bytes)
{
  QByteArray b(bytes, '\0');
  for (char &c : b)
    c = char(rng.bounded(256));
  return QString::fromLatin1(b.toHex());
}

// Builds the nine parameters of a Stratum mining.notify in their order: job id, previous hash,
// both coinbase parts, merkle branches, version, bits, time and the flag for dropping older jobs.
// The sizes cb1 and cb2 are in bytes, and 0 gives an empty string.
QJsonArray notifyParams(QRandomGenerator &rng, int branches, int cb1, int cb2)
{
  QJsonArray list;
  for (int i = 0; i < branches; ++i)
    list.append(randomHex(rng, 32));
  return QJsonArray{QStringLiteral("job-%1").arg(rng.bounded(1000)),
                    randomHex(rng, 32),
                    randomHex(rng, cb1),
                    randomHex(rng, cb2),
                    list,
                    randomHex(rng, 4),
                    randomHex(rng, 4),
                    randomHex(rng, 4),
                    true};
}

// The seed is fixed, so each call returns the same valid message and a test can change one field
// of it.
QJsonArray baseParams()
{
  QRandomGenerator rng(7);
  return notifyParams(rng, 2, 10, 10);
}

// The defaults are all accepted, so a caller can vary one argument and read the verdict on that
// alone.
bool works(const QJsonArray &params, const QByteArray &en1 = "\x01\x02", const QByteArray &en2 = "\x01\x01",
           const QByteArray &target = QByteArray(32, '\x0f'))
{
  Work w;
  return vorn_classic::makeWork(params, en1, en2, target, w);
}
}  // namespace

TEST(ClassicWork, HeadersAndRootsMatchAPythonModel)
{
  QRandomGenerator rng(1234);
  QJsonArray cases;
  QStringList ours;
  for (int i = 0; i < 60; ++i)
  {
    // The first 33 rounds go through every branch count from 0 to 32, and later rounds draw from
    // the same range.
    const int branches = i < 33 ? i : int(rng.bounded(33));
    // The first coinbase part is empty in rounds divisible by 5 and the second in rounds divisible
    // by 7, so rounds 0 and 35 have neither.
    const QJsonArray params = notifyParams(rng, branches, i % 5 == 0 ? 0 : int(rng.bounded(1, 120)),
                                           i % 7 == 0 ? 0 : int(rng.bounded(1, 120)));
    // The upper bound of bounded() is exclusive: extranonce 1 has 1 to 32 bytes and extranonce 2
    // has 1 to 8.
    const QByteArray en1 = QByteArray::fromHex(randomHex(rng, int(rng.bounded(1, 33))).toLatin1());
    const QByteArray en2 = QByteArray::fromHex(randomHex(rng, int(rng.bounded(1, 9))).toLatin1());
    Work w;
    ASSERT_TRUE(vorn_classic::makeWork(params, en1, en2, QByteArray(32, '\x11'), w)) << i;
    EXPECT_EQ(w.jobId, params[0].toString());
    EXPECT_EQ(w.ntime, params[7].toString());
    EXPECT_EQ(w.extranonce2, QString::fromLatin1(en2.toHex()));
    cases.append(QJsonObject{{QStringLiteral("params"), params},
                             {QStringLiteral("en1"), QString::fromLatin1(en1.toHex())},
                             {QStringLiteral("en2"), QString::fromLatin1(en2.toHex())}});
    ours.append(QString::fromLatin1(w.header.toHex()));
  }
  // The model hashes the coinbase (part 1, both extranonces, part 2) twice with SHA-256 and folds
  // each branch in on the right to get the root. The previous hash has the bytes of each 4-byte
  // word reversed. The header is then 4 + 32 + 32 + 4 + 4 bytes and a zero nonce of 4, 80 in all.
  const QByteArray model = python(QStringLiteral(R"(
import hashlib, json, sys
d = lambda b: hashlib.sha256(hashlib.sha256(b).digest()).digest()
le = lambda h: int(h, 16).to_bytes(4, 'little')
for c in json.load(sys.stdin):
    p = c['params']
    root = d(bytes.fromhex(p[2]) + bytes.fromhex(c['en1']) + bytes.fromhex(c['en2']) + bytes.fromhex(p[3]))
    for b in p[4]:
        root = d(root + bytes.fromhex(b))
    prev = bytes.fromhex(p[1])
    prev = b''.join(prev[i:i+4][::-1] for i in range(0, 32, 4))
    print((le(p[5]) + prev + root + le(p[7]) + le(p[6]) + bytes(4)).hex())
)"),
                                     QJsonDocument(cases).toJson());
  // The model prints one line for each case in input order, so a missing line fails the comparison
  // as well.
  EXPECT_EQ(QString::fromLatin1(model.trimmed()).split(QLatin1Char('\n')), ours);
}

TEST(ClassicWork, HeaderFieldPlacement)
{
  QJsonArray params = baseParams();
  params[1] = QStringLiteral("01020304") + QString(56, QLatin1Char('0'));
  params[5] = QStringLiteral("20000000");
  params[6] = QStringLiteral("1d00ffff");
  // Upper-case digits show that ntime keeps the text as received, while the header holds the
  // decoded bytes.
  params[7] = QStringLiteral("5F5E1000");
  Work w;
  ASSERT_TRUE(vorn_classic::makeWork(params, "\x01", "\x02", QByteArray(32, '\0'), w));
  // Version 20000000 is stored little-endian as 00000020, and the first word of the previous hash,
  // 01020304, is reversed to 04030201.
  EXPECT_EQ(w.header.left(8).toHex(), "0000002004030201");
  // Time starts at byte 68, after 4 + 32 + 32. 5F5E1000 becomes 00105e5f, bits 1d00ffff become
  // ffff001d, and the nonce is zero.
  EXPECT_EQ(w.header.mid(68, 12).toHex(), "00105e5fffff001d00000000");
  EXPECT_EQ(w.ntime, QStringLiteral("5F5E1000"));
}

TEST(ClassicWork, RefusedNotifications)
{
  QRandomGenerator rng(99);
  const QJsonArray good = baseParams();
  // The unchanged message must pass first; otherwise the refusals below would say nothing about
  // the field each one alters.
  ASSERT_TRUE(works(good));
  const auto with = [&good](int index, const QJsonValue &value) {
    QJsonArray p = good;
    p[index] = value;
    return p;
  };
  struct Case
  {
    const char *what;
    QJsonArray params;
  };
  QJsonArray eight = good;
  eight.removeLast();
  QJsonArray thirtyThree;
  for (int i = 0; i < 33; ++i)
    thirtyThree.append(randomHex(rng, 32));
  // Several entries sit just past a limit: 129 characters where 128 are accepted at the end of
  // this test, and 33 branches where the model test accepts 32.
  const Case refused[] = {
      {"8 params", eight},
      {"empty job id", with(0, QString())},
      {"job id of 129", with(0, QString(129, QLatin1Char('j')))},
      {"job id not text", with(0, 5)},
      {"short previous hash", with(1, randomHex(rng, 31))},
      {"odd coinbase 1", with(2, QStringLiteral("abc"))},
      {"coinbase 2 not hex", with(3, QStringLiteral("zz"))},
      {"33 branches", with(4, thirtyThree)},
      {"branch of 63 digits", with(4, QJsonArray{randomHex(rng, 32).left(63)})},
      {"branch not text", with(4, QJsonArray{1})},
      {"version of 6 digits", with(5, QStringLiteral("200000"))},
      {"bits not hex", with(6, QStringLiteral("1d00fffg"))},
      {"time as a number", with(7, 12345678)},
  };
  for (const Case &c : refused)
  {
    Work w;
    // A marker that must survive: a refused message may not leave a half-filled Work with the
    // caller.
    w.jobId = QStringLiteral("untouched");
    EXPECT_FALSE(vorn_classic::makeWork(c.params, "\x01", "\x02", QByteArray(32, '\x0f'), w)) << c.what;
    EXPECT_EQ(w.jobId, QStringLiteral("untouched")) << c.what;
  }
  // The same rules for the other arguments: neither extranonce may be empty, and the target must
  // have exactly 32 bytes.
  EXPECT_FALSE(works(good, QByteArray(), "\x01"));
  EXPECT_FALSE(works(good, "\x01", QByteArray()));
  EXPECT_FALSE(works(good, "\x01", "\x01", QByteArray(31, '\x0f')));
  EXPECT_FALSE(works(good, "\x01", "\x01", QByteArray()));
  // The accepted side of the limits: the longest job id, an empty coinbase part on either side,
  // and no branches at all.
  EXPECT_TRUE(works(with(0, QString(128, QLatin1Char('j')))));
  EXPECT_TRUE(works(with(2, QString())));
  EXPECT_TRUE(works(with(3, QString())));
  EXPECT_TRUE(works(with(4, QJsonArray())));
}

TEST(ClassicWork, HexField)
{
  // A length of -1 accepts any even number of digits, none included. Any other length counts
  // digits, not bytes, and must match exactly.
  EXPECT_TRUE(vorn_classic::hexField(QString(), -1));
  EXPECT_FALSE(vorn_classic::hexField(QString(), 8));
  EXPECT_TRUE(vorn_classic::hexField(QStringLiteral("aBcD0129"), 8));
  EXPECT_FALSE(vorn_classic::hexField(QStringLiteral("abc"), -1));
  EXPECT_FALSE(vorn_classic::hexField(QStringLiteral("abcd"), 6));
  EXPECT_FALSE(vorn_classic::hexField(QStringLiteral("0x12"), -1));
  // These are full-width Unicode digits, so a check by general digit class instead of ASCII would
  // let them through.
  EXPECT_FALSE(vorn_classic::hexField(QStringLiteral("１２"), -1));
}

TEST(ShareTarget, DifficultyOneAndTheEdges)
{
  // Difficulty 1 is 65535 * 2^208 for SHA-256d: 8 zero digits, ffff, then 52 zeros. Scrypt uses
  // 2^224 instead, a target 65536 times larger.
  EXPECT_EQ(vorn_classic::shareTarget(1.0, vorn_classic::Sha256d).toHex(), "00000000ffff" + QByteArray(52, '0'));
  EXPECT_EQ(vorn_classic::shareTarget(1.0, vorn_classic::Scrypt).toHex(), "0000ffff" + QByteArray(56, '0'));
  // Any other algorithm value takes the SHA-256d rule.
  EXPECT_EQ(vorn_classic::shareTarget(1.0, 7), vorn_classic::shareTarget(1.0, vorn_classic::Sha256d));
  // Here the quotient would need more than 256 bits, so it is clamped to all ones instead of
  // wrapping around.
  EXPECT_EQ(vorn_classic::shareTarget(1e-30, vorn_classic::Sha256d), QByteArray(32, char(0xff)));
  EXPECT_EQ(vorn_classic::shareTarget(std::ldexp(1.0, -32), vorn_classic::Scrypt), QByteArray(32, char(0xff)));
  // The quotient falls below 1, and no whole target is left. The empty result also stands for the
  // invalid difficulties below, so callers have one case to check.
  EXPECT_TRUE(vorn_classic::shareTarget(1e80, vorn_classic::Sha256d).isEmpty());
  for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY), -double(INFINITY)})
    EXPECT_TRUE(vorn_classic::shareTarget(bad, vorn_classic::Sha256d).isEmpty()) << bad;
}

TEST(ShareTarget, AgreesWithExactFractionsWithinTheMantissa)
{
  QRandomGenerator rng(4321);
  QJsonArray cases;
  for (int i = 0; i < 200; ++i)
  {
    // The factor lies between 1 and 2 and the exponent runs from -40 to 59. The smallest
    // difficulties thus reach the clamp, while the largest still leave targets above 2^163.
    const double d = std::ldexp(1.0 + rng.generateDouble(), int(rng.bounded(-40, 60)));
    const int algorithm = int(rng.bounded(2));
    cases.append(QJsonArray{d, algorithm,
                            QString::fromLatin1(vorn_classic::shareTarget(d, algorithm).toHex())});
  }
  // Relative error within 2^-62 of the exact quotient (64-bit mantissa,
  // two roundings), and the all-ones clamp.
  const QByteArray verdict = python(QStringLiteral(R"(
import json, sys
from fractions import Fraction
bad = []
for d, alg, ours in json.load(sys.stdin):
    exact = Fraction(65535 * 2 ** (224 if alg == 1 else 208)) / Fraction(float(d))
    if exact >= 2 ** 256:
        ok = ours == 'ff' * 32
    elif exact < 1:
        ok = ours == ''
    else:
        ok = len(ours) == 64 and abs(Fraction(int(ours, 16)) - exact) <= exact / 2 ** 62 + 1
    if not ok:
        bad.append((d, alg, ours))
print('ok' if not bad else bad)
)"),
                                       QJsonDocument(cases).toJson());
  EXPECT_EQ(verdict.trimmed().toStdString(), "ok");
}

TEST(ShareTest, HashAsLittleEndianAgainstBigEndianTarget)
{
  unsigned char target[32] = {};
  target[2] = 0x12;
  target[3] = 0x34;
  unsigned char hash[32] = {};
  // Hash byte i pairs with target byte 31 - i: byte 29 with 2 and byte 28 with 3, so the two
  // numbers are equal, which still counts as a share.
  hash[29] = 0x12;
  hash[28] = 0x34;
  EXPECT_TRUE(vorn_classic::meetsTarget(hash, target)) << "equal";
  // Byte 0 of the hash is its least significant, so this is the smallest possible step above the
  // target.
  hash[0] = 1;
  EXPECT_FALSE(vorn_classic::meetsTarget(hash, target)) << "one above";
  hash[0] = 0;
  // 0x33 against 0x34 decides the comparison, so the larger byte below it must not matter.
  hash[28] = 0x33;
  hash[27] = 0xff;
  EXPECT_TRUE(vorn_classic::meetsTarget(hash, target)) << "below";
  hash[31] = 1;
  EXPECT_FALSE(vorn_classic::meetsTarget(hash, target)) << "top byte decides";
}

TEST(ClassicHashes, Sha256dMatchesHashlibAndOpenssl)
{
  QRandomGenerator rng(55);
  QByteArray headers;
  QStringList ours;
  for (int i = 0; i < 20; ++i)
  {
    const QByteArray header = QByteArray::fromHex(randomHex(rng, 80).toLatin1());
    unsigned char out[32];
    vorn_classic::sha256d(reinterpret_cast<const unsigned char *>(header.constData()), 80, out);
    ours.append(QString::fromLatin1(QByteArray(reinterpret_cast<char *>(out), 32).toHex()));
    headers += header.toHex() + '\n';
    // A few headers also go through the openssl tool. With -binary the second digest hashes the 32
    // raw bytes of the first, not their hex text.
    if (i < 3)
    {
      EXPECT_EQ(shell(QStringLiteral("openssl dgst -sha256 -binary | openssl dgst -sha256 -binary"), header).toHex(),
                ours.last().toLatin1());
    }
  }
  // hexdigest() gives the bytes in the order the hash produces them, so sha256d() must not return
  // them reversed.
  const QByteArray model = python(QStringLiteral(R"(
import hashlib, sys
for line in sys.stdin.read().split():
    print(hashlib.sha256(hashlib.sha256(bytes.fromhex(line)).digest()).hexdigest())
)"),
                                  headers);
  EXPECT_EQ(QString::fromLatin1(model.trimmed()).split(QLatin1Char('\n')), ours);
}

TEST(ClassicHashes, ScryptMatchesHashlibOpensslAndRfc7914)
{
  QRandomGenerator rng(66);
  QByteArray headers;
  QStringList ours;
  for (int i = 0; i < 10; ++i)
  {
    const QByteArray header = QByteArray::fromHex(randomHex(rng, 80).toLatin1());
    unsigned char out[32];
    // The header serves as both password and salt, with n = 1024, r = 1 and p = 1, as the two
    // reference commands below spell out.
    ASSERT_TRUE(vorn_classic::scrypt(reinterpret_cast<const unsigned char *>(header.constData()), out));
    ours.append(QString::fromLatin1(QByteArray(reinterpret_cast<char *>(out), 32).toHex()));
    headers += header.toHex() + '\n';
    if (i < 2)
    {
      const QString hex = QString::fromLatin1(header.toHex());
      const QByteArray tool =
          shell(QStringLiteral("openssl kdf -keylen 32 -kdfopt hexpass:%1 -kdfopt hexsalt:%1 -kdfopt n:1024 "
                               "-kdfopt r:1 -kdfopt p:1 SCRYPT")
                    .arg(hex),
                QByteArray());
      // The tool prints its bytes separated by colons, so the text is brought to plain lower-case
      // hex before comparing.
      EXPECT_EQ(tool.trimmed().replace(':', "").toLower(), ours.last().toLatin1());
    }
  }
  const QByteArray model = python(QStringLiteral(R"(
import hashlib, sys
for line in sys.stdin.read().split():
    h = bytes.fromhex(line)
    print(hashlib.scrypt(h, salt=h, n=1024, r=1, p=1, dklen=32).hex())
)"),
                                  headers);
  EXPECT_EQ(QString::fromLatin1(model.trimmed()).split(QLatin1Char('\n')), ours);

  // The library call the miner makes, on the published vectors.
  struct Vector
  {
    const char *password, *salt;
    quint64 n;
    quint32 r, p;
    const char *hex;
  } vectors[] = {
      {"", "", 16, 1, 1,
       "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d"
       "3628cf35e20c38d18906"},
      {"password", "NaCl", 1024, 8, 16,
       "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b3731622eaf30d92e22a3886ff109279d9830dac727afb94a8"
       "3ee6d8360cbdfa2cc0640"},
  };
  // Both vectors differ from the mining call in n and output length, and the second in r and p
  // too, so swapped arguments would show. The first covers an empty password and salt.
  for (const Vector &v : vectors)
  {
    unsigned char out[64];
    ASSERT_EQ(crypto_pwhash_scryptsalsa208sha256_ll(reinterpret_cast<const uint8_t *>(v.password),
                                                    std::strlen(v.password),
                                                    reinterpret_cast<const uint8_t *>(v.salt), std::strlen(v.salt),
                                                    v.n, v.r, v.p, out, 64),
              0);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(out), 64).toHex(), QByteArray(v.hex));
  }
}
