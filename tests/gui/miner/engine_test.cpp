// The engine against the fake pool: framing, both protocols, shares checked
// by the pool or recomputed here, reconnection and the bounds.
#include <mutex>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTcpServer>

#include <gtest/gtest.h>
#include <randomx.h>

#include "engine_seams.h"
#include "gui/miner/embedded_miner_impl.h"
#include "gui/common/vorn_mainnet.h"
#include "miner_test_support.h"

namespace
{
// These texts are compared with the emitted signals letter for letter, so a change of wording in
// the engine has to be repeated here.
const QString reconnecting = QStringLiteral("V cestě ti stojí peklo. Obnovuji spojení…");
const QString badJob = QStringLiteral("Pool poslal neplatný mining job.");
const QString login = QStringLiteral("Ctest.desktop");

// Wraps a single script as the pool's whole list of connections. The inserted seed replaces any
// seed the script already had, so a test cannot choose its own through this helper.
QJsonObject oneConnection(QJsonObject script)
{
  script.insert(QStringLiteral("seed"), QString::fromLatin1(vorn_mainnet::genesis));
  return QJsonObject{{QStringLiteral("connections"), QJsonArray{script}}};
}

QJsonObject connections(QJsonArray scripts)
{
  // Values in a QJsonArray cannot be edited in place, so each script is copied out, given the seed
  // and written back through the iterator.
  for (auto it = scripts.begin(); it != scripts.end(); ++it)
  {
    QJsonObject s = it->toObject();
    s.insert(QStringLiteral("seed"), QString::fromLatin1(vorn_mainnet::genesis));
    *it = s;
  }
  return QJsonObject{{QStringLiteral("connections"), scripts}};
}

// Starts at the full limit of 100 with profile 0 and password "x", the values later checks expect
// in the login and in the run-time report.
bool startOn(EmbeddedMiner &miner, const FakePool &pool, vorn_classic::Algorithm algorithm, int threads = 1)
{
  return miner.start(QStringLiteral("127.0.0.1"), pool.port(), login, QStringLiteral("x"), threads, 100, 0,
                     algorithm);
}

void pause(int ms)
{
  // The condition never holds, so the wait always runs for its full time.
  waitUntil([] { return false; }, ms);
}

// Recomputes a RandomX share with a bare light machine of the library.
struct BareRandomX
{
  // The machine reads from the cache, so the cache has to outlive it. The constructor builds the
  // cache first and the destructor releases it last.
  randomx_cache *cache;
  randomx_vm *vm;
  BareRandomX()
  {
    // Only the Argon2 choice of the recommended flags is kept. It affects how fast the cache is
    // filled, not its contents, and leaving out the JIT flag matches the default machine created
    // below.
    cache = randomx_alloc_cache(randomx_get_flags() & RANDOMX_FLAG_ARGON2);
    const QByteArray seed = testSeed();
    randomx_init_cache(cache, seed.constData(), size_t(seed.size()));
    // Light mode takes a cache and no dataset, hence the null pointer. It hashes slowly but gives
    // the same results as a machine with the full dataset.
    vm = randomx_create_vm(RANDOMX_FLAG_DEFAULT, cache, nullptr);
  }
  ~BareRandomX()
  {
    randomx_destroy_vm(vm);
    randomx_release_cache(cache);
  }
  QByteArray hash(const QByteArray &blob)
  {
    // A RandomX hash is 32 bytes, and the library writes straight into this buffer, so it must
    // have its full size beforehand.
    QByteArray out(32, '\0');
    randomx_calculate_hash(vm, blob.constData(), size_t(blob.size()), out.data());
    return out;
  }
};
}  // namespace

// Each call spoils one requirement: a null host, a blank host, port 0, a blank login. Blank text
// counts as missing, and a refused start must return false without emitting a single signal.
TEST(Engine, StartNeedsHostPortAndLogin)
{
  EmbeddedMiner miner;
  SignalLog signals_(miner);
  EXPECT_FALSE(miner.start(QString(), 1, login, QString(), 1, 50, 0, vorn_classic::RandomX));
  EXPECT_FALSE(miner.start(QStringLiteral("   "), 1, login, QString(), 1, 50, 0, vorn_classic::RandomX));
  EXPECT_FALSE(miner.start(QStringLiteral("h"), 0, login, QString(), 1, 50, 0, vorn_classic::RandomX));
  EXPECT_FALSE(miner.start(QStringLiteral("h"), 1, QStringLiteral(" \t"), QString(), 1, 50, 0, vorn_classic::RandomX));
  EXPECT_TRUE(signals_.all.isEmpty());
}

TEST(Engine, StartClampsItsSettingsAndReportsNoThermalState)
{
  FakePool pool(QStringLiteral("sha256d"), oneConnection({{QStringLiteral("silent"), true}}));
  EmbeddedMiner miner;
  // Read right after construction, because the next engine built anywhere in the program replaces
  // this pointer.
  EmbeddedMiner::Impl *impl = seams::lastEngine;
  SignalLog signals_(miner);
  struct Case
  {
    // Threads and limit move to the nearest bound: 0 and -3 threads become 1, limit 5 becomes 10
    // and 250 becomes 100. A profile out of range falls back to 0 instead, so 7 gives 0 and not
    // the highest profile. The last case is in range and passes unchanged.
    int threads, limit, profile;
    int wantThreads, wantLimit, wantProfile;
  } cases[] = {{0, 5, 7, 1, 10, 0}, {-3, 250, -1, 1, 100, 0}, {2, 55, 4, 2, 55, 4}};
  for (const Case &c : cases)
  {
    // Host and login are given with spaces around them and must arrive trimmed. The password keeps
    // its spaces, since they may be part of it.
    ASSERT_TRUE(miner.start(QStringLiteral(" 127.0.0.1 "), pool.port(), QStringLiteral(" ") + login, QStringLiteral(" x "),
                            c.threads, c.limit, c.profile, vorn_classic::Sha256d));
    EXPECT_EQ(impl->threads, c.wantThreads);
    EXPECT_EQ(impl->limit, c.wantLimit);
    EXPECT_EQ(impl->duty.load(), c.wantLimit);
    EXPECT_EQ(impl->profile, c.wantProfile);
    EXPECT_EQ(impl->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(impl->login, login);
    EXPECT_EQ(impl->password, QStringLiteral(" x "));
    EXPECT_FALSE(impl->safetyTimer.isActive());
  }
  // One report for each of the three starts. Its value is -1 because no thermal state is known,
  // which is also why the safety timer stays off above.
  EXPECT_EQ(signals_.count(QStringLiteral("deviceStateChanged")), 3);
  EXPECT_TRUE(signals_.has(QStringLiteral("deviceStateChanged"), {-1}));
  // Each later start ended the earlier run first.
  EXPECT_EQ(signals_.count(QStringLiteral("stopped")), 2);
  EXPECT_TRUE(signals_.has(QStringLiteral("runtimeChanged"), {QString(), false, 0, 0, QString()}));
}

TEST(Engine, LineFraming)
{
  // CRLF endings, blank lines, a non-JSON line and a JSON array: each bad line
  // is one error, and the connection stays.
  FakePool pool(QStringLiteral("rx"),
                oneConnection({{QStringLiteral("greeting"),
                                QJsonArray{QStringLiteral("\r\n\r\n"), QStringLiteral("not json\r\n"),
                                           QStringLiteral("[1,2]\n"), QStringLiteral("  \n")}},
                               {QStringLiteral("login"), QStringLiteral("nojob")}}));
  EmbeddedMiner miner;
  SignalLog signals_(miner);
  ASSERT_TRUE(startOn(miner, pool, vorn_classic::RandomX));
  ASSERT_TRUE(waitUntil([&] { return signals_.count(QStringLiteral("started")) == 1; }, 10000));
  // The bad greeting lines come before the login answer, so the first error must be about framing.
  EXPECT_EQ(signals_.of(QStringLiteral("error")).first().args, QVariantList{QStringLiteral("Pool poslal neplatnou odpověď.")});
  int invalid = 0;
  // Errors are counted by their text, because a login answer without a job adds an error of its
  // own. "not json" and "[1,2]" make two, while the empty lines and the line of spaces make none.
  for (const Emitted &e : signals_.of(QStringLiteral("error")))
    invalid += e.args.first().toString() == QStringLiteral("Pool poslal neplatnou odpověď.");
  EXPECT_EQ(invalid, 2);
  // A single connection shows that neither bad line made the engine reconnect.
  EXPECT_EQ(pool.events(QStringLiteral("connect")).size(), 1);
}

TEST(Engine, ReceiveBufferLimit)
{
  // The two sizes sit on either side of the limit: 131072 bytes (128 KiB) without a line feed are
  // still held, and one byte more makes the engine drop the connection.
  for (int size : {131072, 131073})
  {
    FakePool pool(QStringLiteral("rx"), oneConnection({{QStringLiteral("silent"), true}, {QStringLiteral("overlong"), size}}));
    EmbeddedMiner miner;
    EmbeddedMiner::Impl *impl = seams::lastEngine;
    SignalLog signals_(miner);
    ASSERT_TRUE(startOn(miner, pool, vorn_classic::RandomX));
    if (size > 131072)
    {
      // Here the buffer never settles at the sent size, so the reconnect status is the only thing
      // to wait for.
      EXPECT_TRUE(waitUntil([&] { return signals_.has(QStringLiteral("status"), {reconnecting}); }, 30000));
      continue;
    }
    // Every byte has arrived and waits for its line feed on a live connection.
    ASSERT_TRUE(waitUntil([&] { return impl->readBuffer.size() == size; }, 30000));
    EXPECT_EQ(impl->socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_FALSE(signals_.has(QStringLiteral("status"), {reconnecting}));
  }
}

// The session and the job are judged separately. A login answer with a worker but no job reports a
// bad job, yet the run counts as started, shows the mining status and keeps the connection alive
// while it waits for a job.
TEST(Engine, LoginWithoutJobStillLogsIn)
{
  FakePool pool(QStringLiteral("rx"), oneConnection({{QStringLiteral("login"), QStringLiteral("nojob")}}));
  EmbeddedMiner miner;
  EmbeddedMiner::Impl *impl = seams::lastEngine;
  SignalLog signals_(miner);
  ASSERT_TRUE(startOn(miner, pool, vorn_classic::RandomX));
  ASSERT_TRUE(waitUntil([&] { return signals_.has(QStringLiteral("error"), {badJob}); }, 10000));
  EXPECT_EQ(signals_.count(QStringLiteral("started")), 1);
  EXPECT_TRUE(signals_.has(QStringLiteral("status"), {QStringLiteral("Těžba běží")}));
  EXPECT_TRUE(impl->keepAliveTimer.isActive());
  const QJsonObject sent = pool.received(QStringLiteral("login")).first();
  // The login has request id 1, well apart from share submissions, which count up from 1000.
  EXPECT_EQ(sent.value(QStringLiteral("id")).toInt(), 1);
  EXPECT_EQ(sent.value(QStringLiteral("jsonrpc")).toString(), QStringLiteral("2.0"));
  // The whole object is compared, so an extra or missing parameter fails as surely as a wrong
  // value. The order of the keys does not matter.
  EXPECT_EQ(sent.value(QStringLiteral("params")).toObject(),
            (QJsonObject{{QStringLiteral("login"), login},
                         {QStringLiteral("pass"), QStringLiteral("x")},
                         {QStringLiteral("agent"), QStringLiteral("VORN-Wallet/1.0.20")},
                         {QStringLiteral("algo"), QJsonArray{QStringLiteral("rx/0")}}}));
}

// The pool's refusal reaches the user as a notice that carries the pool's own words, while an
// answer without a worker id is an error. In neither case may the run be reported as started.
TEST(Engine, RefusedLoginAndMissingWorkerId)
{
  struct Case
  {
    const char *mode;
    QString signal;
    QVariantList args;
  } cases[] = {
      {"error", QStringLiteral("notice"), {QStringLiteral("Pool odmítl požadavek."), QStringLiteral("bad login")}},
      {"noworker", QStringLiteral("error"), {QStringLiteral("Pool nevrátil worker ID.")}},
  };
  for (const Case &c : cases)
  {
    FakePool pool(QStringLiteral("rx"), oneConnection({{QStringLiteral("login"), QLatin1String(c.mode)}}));
    EmbeddedMiner miner;
    SignalLog signals_(miner);
    ASSERT_TRUE(startOn(miner, pool, vorn_classic::RandomX));
    ASSERT_TRUE(waitUntil([&] { return signals_.has(c.signal, c.args); }, 10000)) << c.mode;
    EXPECT_EQ(signals_.count(QStringLiteral("started")), 0) << c.mode;
    // Checked as soon as the signal is seen: the login must not have been repeated on the spot.
    EXPECT_EQ(pool.received(QStringLiteral("login")).size(), 1) << c.mode;
  }
}

TEST(Engine, RandomXJobChecks)
{
  const QString genesis = QString::fromLatin1(vorn_mainnet::genesis);
  // 86 hex digits are 43 bytes, the shortest blob accepted: the 4-byte nonce starts at offset 39
  // and ends exactly at byte 43. The cases with 84 and 87 digits test a byte too few and half a
  // byte too many.
  const QString blob43 = QString(86, QLatin1Char('a'));
  const auto job = [&](QJsonObject changes) {
    QJsonObject j{{QStringLiteral("blob"), blob43},
                  {QStringLiteral("job_id"), QStringLiteral("j1")},
                  {QStringLiteral("seed_hash"), genesis},
                  {QStringLiteral("target"), QStringLiteral("b88d0600")}};
    // Inserting an existing key replaces its value, so each case names only what differs from a
    // valid job.
    for (auto it = changes.begin(); it != changes.end(); ++it)
      j.insert(it.key(), it.value());
    return j;
  };
  // Targets are little-endian hex. The 4 bytes b88d0600 read as 0x00068db8, become the upper half
  // of a 64-bit target and get ffffffff as the lower half. That is why a 4-byte zero is still
  // accepted, as 0xffffffff, while an 8-byte zero leaves nothing to meet and is refused.
  struct Case
  {
    const char *what;
    QJsonObject job;
    QString error;  // empty: accepted
    quint64 target;
    // Defaults to 0, which is also what an unusable height becomes: -5 and 7e43, which is beyond
    // 64 bits, do not spoil an otherwise good job. A height given as text is read as a number.
    quint64 height = 0;
  } cases[] = {
      {"4-byte target widened", job({}), QString(), 0x00068db8ffffffffULL},
      {"43-byte blob, upper-case seed", job({{QStringLiteral("seed_hash"), genesis.toUpper()}}), QString(),
       0x00068db8ffffffffULL},
      {"8-byte target", job({{QStringLiteral("target"), QStringLiteral("0100000000000080")}}), QString(),
       0x8000000000000001ULL},
      {"height", job({{QStringLiteral("height"), 1000}}), QString(), 0x00068db8ffffffffULL, 1000},
      {"height as text", job({{QStringLiteral("height"), QStringLiteral("1001")}}), QString(), 0x00068db8ffffffffULL,
       1001},
      {"height past 2^64", job({{QStringLiteral("height"), 7e43}}), QString(), 0x00068db8ffffffffULL, 0},
      {"negative height", job({{QStringLiteral("height"), -5}}), QString(), 0x00068db8ffffffffULL, 0},
      {"4-byte zero", job({{QStringLiteral("target"), QStringLiteral("00000000")}}), QString(), 0xffffffffULL},
      {"42-byte blob", job({{QStringLiteral("blob"), QString(84, QLatin1Char('a'))}}), badJob, 0},
      {"odd blob", job({{QStringLiteral("blob"), QString(87, QLatin1Char('a'))}}), badJob, 0},
      {"other seed", job({{QStringLiteral("seed_hash"), QString(64, QLatin1Char('2'))}}), badJob, 0},
      {"empty job id", job({{QStringLiteral("job_id"), QString()}}), badJob, 0},
      {"6-byte target", job({{QStringLiteral("target"), QStringLiteral("010203040506")}}), badJob, 0},
      {"8-byte zero", job({{QStringLiteral("target"), QString(16, QLatin1Char('0'))}}),
       QStringLiteral("Pool poslal nulový target."), 0},
      {"other algorithm", job({{QStringLiteral("algo"), QStringLiteral("rx/wow")}}),
       QStringLiteral("Pool poslal nepodporovaný algoritmus."), 0},
  };
  for (const Case &c : cases)
  {
    FakePool pool(QStringLiteral("rx"), oneConnection({{QStringLiteral("jobs"), QJsonArray{c.job}}}));
    EmbeddedMiner miner;
    EmbeddedMiner::Impl *impl = seams::lastEngine;
    SignalLog signals_(miner);
    ASSERT_TRUE(startOn(miner, pool, vorn_classic::RandomX));
    if (c.error.isEmpty())
    {
      // An accepted job shows itself by the start of the preparation, at 0 percent. Until that
      // ends the job waits in pendingJob, where its parsed values can be read.
      ASSERT_TRUE(waitUntil([&] { return signals_.has(QStringLiteral("preparationChanged"), {true, 0}); }, 10000))
          << c.what;
      EXPECT_EQ(impl->pendingJob.target, c.target) << c.what;
      EXPECT_EQ(impl->pendingJob.height, c.height) << c.what;
      EXPECT_EQ(signals_.count(QStringLiteral("error")), 0) << c.what;
    }
    else
    {
      ASSERT_TRUE(waitUntil([&] { return signals_.has(QStringLiteral("error"), {c.error}); }, 10000)) << c.what;
      // A refused job must be dropped before the costly preparation begins.
      EXPECT_FALSE(impl->preparing) << c.what;
    }
  }
}

TEST(Engine, RandomXSharesAreTheLibrarysHashesOneInFlight)
{
  // Target ffffffff: every hash is a share.
  FakePool pool(QStringLiteral("rx"), oneConnection({{QStringLiteral("target"), QStringLiteral("ffffffff")},
                                                    {QStringLiteral("job_repeats"), 2}}));
  EmbeddedMiner miner;
  SignalLog signals_(miner);
  ASSERT_TRUE(startOn(miner, pool, vorn_classic::RandomX, 2));
  // Six recorded shares are enough to check the order of submissions, and the count of acceptances
  // below relies on this number.
  ASSERT_TRUE(waitUntil([&] { return pool.events(QStringLiteral("share")).size() >= 6; }, 60000));
  miner.stop();
  EXPECT_TRUE(signals_.has(QStringLiteral("runtimeChanged"),
                           {QStringLiteral("light"), false, 100, 2, QString()}));
  // The repeated job changed nothing: one preparation (run-time report), and
  // the stop's empty one.
  EXPECT_EQ(signals_.count(QStringLiteral("runtimeChanged")), 3);

  BareRandomX bare;
  // Submission ids start at 1000 and must follow one another without a gap in the order the pool
  // received them.
  int id = 1000;
  for (const QJsonObject &share : pool.events(QStringLiteral("share")))
  {
    const QJsonObject params = share.value(QStringLiteral("params")).toObject();
    const QString nonce = params.value(QStringLiteral("nonce")).toString();
    const QString result = params.value(QStringLiteral("result")).toString();
    // The nonce is 4 bytes, written as 8 hex digits. The result is compared as text below, hence
    // the check for lower case.
    ASSERT_EQ(nonce.size(), 8);
    ASSERT_EQ(result, result.toLower());
    QByteArray blob = QByteArray::fromHex(share.value(QStringLiteral("job")).toObject().value(QStringLiteral("blob")).toString().toLatin1());
    // Rebuilds the exact input the worker hashed: the nonce bytes go into the job's blob at offset
    // 39 in the order they were sent, with no change of byte order.
    blob.replace(39, 4, QByteArray::fromHex(nonce.toLatin1()));
    EXPECT_EQ(QString::fromLatin1(bare.hash(blob).toHex()), result);
    EXPECT_EQ(params.value(QStringLiteral("id")).toString(), QStringLiteral("worker-0"));
  }
  // Each submission waited for the answer to the one before.
  const QList<QJsonObject> sent = pool.received(QStringLiteral("submit"));
  for (const QJsonObject &s : sent)
    EXPECT_EQ(s.value(QStringLiteral("id")).toInt(), id++);
  int accepted = 0;
  for (const Emitted &e : signals_.of(QStringLiteral("notice")))
  {
    if (e.args.first() == QStringLiteral("Podíl přijat."))
    {
      // RandomX notices number the accepted shares "#1", "#2" and so on, which the prefix
      // increment reproduces.
      EXPECT_EQ(e.args.at(1).toString(), QStringLiteral("#%1").arg(++accepted));
    }
  }
  // The sixth share was sent only after the answer to the fifth, so five acceptances are certain.
  // The sixth answer may have been cut off by the stop.
  EXPECT_GE(accepted, 5);
}

// The first connection never answers a share: the next ones wait for it
// until the share time-out, then the connection is made again, the journal
// says why, and the second connection takes shares. The test runs the share's
// clock: it runs out once the waiting has been seen, however slowly a busy
// machine hashes.
TEST(Engine, UnansweredRandomXShareTimesOutAndReconnects)
{
  FakePool pool(QStringLiteral("rx"),
                connections({QJsonObject{{QStringLiteral("target"), QStringLiteral("ffffffff")},
                                         {QStringLiteral("submit"), QStringLiteral("silent")}},
                             QJsonObject{{QStringLiteral("target"), QStringLiteral("ffffffff")}}}));
  EmbeddedMiner miner;
  EmbeddedMiner::Impl *impl = seams::lastEngine;
  // Kept so that the real interval can be checked here and put back once the time-out has been
  // forced.
  const int shareTimeout = impl->shareTimer.interval();
  EXPECT_EQ(shareTimeout, 30000);
  constexpr int anHour = 3600000;
  // Long enough that the timer cannot fire before the test has seen the other shares waiting.
  impl->shareTimer.setInterval(anHour);
  SignalLog signals_(miner);
  ASSERT_TRUE(startOn(miner, pool, vorn_classic::RandomX, 2));
  // Share 1000 has been sent once the next id is 1001. The id must then stand still, however many
  // more hashes are found.
  ASSERT_TRUE(waitUntil([&] { return impl->nextRequestId == 1001; }, 60000));
  // Every hash is a share: the next few were found while the first waited.
  const quint64 seen = impl->hashes;
  // With this target six more hashes are six more shares, yet below the id, the flag and the
  // pool's own log must still show a single submission.
  ASSERT_TRUE(waitUntil([&] { return impl->hashes >= seen + 6; }, 60000));
  EXPECT_EQ(impl->nextRequestId, 1001);
  EXPECT_TRUE(impl->shareInFlight.load());
  EXPECT_TRUE(impl->shareTimer.isActive());
  EXPECT_EQ(pool.received(QStringLiteral("submit")).size(), 1);
  EXPECT_EQ(pool.received(QStringLiteral("login")).size(), 1);

  // The share's time is up (a running timer restarts on a new interval).
  impl->shareTimer.setInterval(0);
  const QString timedOut = QStringLiteral("Pool na podíl neodpověděl. Obnovuji spojení…");
  ASSERT_TRUE(waitUntil([&] { return signals_.has(QStringLiteral("notice"), {timedOut, QString()}); }, 30000));
  // Put back before the second connection submits. With an interval of 0, its shares would time
  // out before the pool could answer.
  impl->shareTimer.setInterval(shareTimeout);
  EXPECT_TRUE(signals_.has(QStringLiteral("status"), {reconnecting}));
  ASSERT_TRUE(waitUntil([&] { return pool.received(QStringLiteral("login")).size() == 2; }, 30000));
  // The first connection never answers a share, so an acceptance can only come from the second
  // one.
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const Emitted &e : signals_.of(QStringLiteral("notice")))
          if (e.args.first() == QStringLiteral("Podíl přijat."))
            return true;
        return false;
      },
      60000));
  // Losing the connection is not the end of the run, so no stop may be reported.
  EXPECT_EQ(signals_.count(QStringLiteral("stopped")), 0);
}

TEST(Engine, PoolAnnouncements)
{
  const QString hash = QString(64, QLatin1Char('a'));
  // Builds the receipt counts that come with a thank-you message. In the second entry neither the
  // confirmed count (1) nor the sum of the three (2) has grown since the first, while in the third
  // both have. Three messages are sent and two notices expected.
  const auto receipts = [](int confirmed, int pending, int queued) {
    return QJsonObject{{QStringLiteral("confirmed"), confirmed},
                       {QStringLiteral("pending"), pending},
                       {QStringLiteral("queued"), queued}};
  };
  // One entry goes with each answer to a share. Runs of white space in a message shrink to one
  // space, and a block with a 63-digit hash or a height of -1 is ignored. The last entry repeats
  // the hash of the block at height 7 with height 9, and must not be announced again.
  const QJsonArray extras{
      QJsonObject{{QStringLiteral("message"), QStringLiteral("  Díky\n za  podíl ")},
                  {QStringLiteral("receipts"), receipts(1, 1, 0)}},
      QJsonObject{{QStringLiteral("message"), QStringLiteral("Díky za podíl")},
                  {QStringLiteral("receipts"), receipts(1, 0, 1)},
                  {QStringLiteral("confirmed_block"),
                   QJsonObject{{QStringLiteral("hash"), hash.left(63)}, {QStringLiteral("height"), 5}, {QStringLiteral("message"), QStringLiteral("Blok")}}}},
      QJsonObject{{QStringLiteral("message"), QStringLiteral("Díky za podíl")},
                  {QStringLiteral("receipts"), receipts(2, 0, 1)},
                  {QStringLiteral("confirmed_block"),
                   QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("height"), -1}, {QStringLiteral("message"), QStringLiteral("Blok")}}}},
      QJsonObject{{QStringLiteral("confirmed_block"),
                   QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("height"), 7}, {QStringLiteral("message"), QStringLiteral("Blok")}}},
                  {QStringLiteral("holiday_event"),
                   QJsonObject{{QStringLiteral("hash"), hash},
                               {QStringLiteral("height"), 8},
                               {QStringLiteral("messages"), QJsonObject{{QStringLiteral("cs"), QString(200, QLatin1Char('v'))}}}}}},
      QJsonObject{{QStringLiteral("confirmed_block"),
                   QJsonObject{{QStringLiteral("hash"), hash}, {QStringLiteral("height"), 9}, {QStringLiteral("message"), QStringLiteral("Blok")}}}},
  };
  FakePool pool(QStringLiteral("rx"), oneConnection({{QStringLiteral("target"), QStringLiteral("ffffffff")},
                                                    {QStringLiteral("submit_extras"), extras}}));
  EmbeddedMiner miner;
  SignalLog signals_(miner);
  ASSERT_TRUE(startOn(miner, pool, vorn_classic::RandomX));
  // Five answers carry announcements. The sixth share is sent only after the fifth answer has been
  // handled, so by then every announcement has had its effect.
  ASSERT_TRUE(waitUntil([&] { return pool.events(QStringLiteral("share")).size() >= 6; }, 60000));
  QList<QVariantList> notices;
  for (const Emitted &e : signals_.of(QStringLiteral("notice")))
    if (e.args.first() != QStringLiteral("Podíl přijat."))
      notices.append(e.args);
  // The holiday event has the same hash as block 7 and is still announced, so a hash seen for one
  // kind does not silence the other. Its text of 200 characters is cut to 160.
  const QList<QVariantList> expected{
      {QStringLiteral("Díky za podíl"), QString()},
      {QStringLiteral("Díky za podíl"), QString()},
      {QStringLiteral("Blok"), QStringLiteral("#7")},
      {QString(160, QLatin1Char('v')), QStringLiteral("#8")},
  };
  EXPECT_EQ(notices, expected);
}

TEST(Engine, ReconnectsEveryThreeSecondsAndStartsOnce)
{
  {
    // Listening and closing again yields a port number on which, most likely, nobody listens, so
    // each attempt is refused quickly.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    EmbeddedMiner miner;
    QList<qint64> refusals;
    QElapsedTimer clock;
    clock.start();
    // During these refusals the reconnect message is the only error allowed, and the time of each
    // is noted to measure the gaps.
    QObject::connect(&miner, &EmbeddedMiner::error, [&](const QString &text) {
      EXPECT_EQ(text, reconnecting);
      refusals.append(clock.elapsed());
    });
    ASSERT_TRUE(miner.start(QStringLiteral("127.0.0.1"), port, login, QStringLiteral("x"), 1, 100, 0,
                            vorn_classic::RandomX));
    // Three refusals give two gaps to measure. The bound below is 3000 ms less 5 percent, which is
    // 2850, less 1 for rounding.
    ASSERT_TRUE(waitUntil([&] { return refusals.size() >= 3; }, 60000));
    miner.stop();
    // A coarse three-second timer may fire up to 5 % early, never sooner;
    // the two readings, each in whole milliseconds, may lose one more.
    for (int i = 1; i < refusals.size(); ++i)
      EXPECT_GE(refusals.at(i) - refusals.at(i - 1), 2849) << i;
  }
  // The first connection drops after one share. The second logs in without a job, so the status it
  // brings comes from the login alone.
  FakePool pool(QStringLiteral("rx"),
                connections({QJsonObject{{QStringLiteral("target"), QStringLiteral("ffffffff")},
                                         {QStringLiteral("drop_after_submits"), 1}},
                             QJsonObject{{QStringLiteral("login"), QStringLiteral("nojob")}}}));
  EmbeddedMiner miner;
  SignalLog signals_(miner);
  ASSERT_TRUE(startOn(miner, pool, vorn_classic::RandomX));
  ASSERT_TRUE(waitUntil([&] { return pool.received(QStringLiteral("login")).size() == 2; }, 60000));
  // Counts how often the mining status was shown. The status may repeat after each login, unlike
  // the started signal, which is checked for a single emission below.
  const auto mining = [&] {
    int n = 0;
    for (const Emitted &e : signals_.of(QStringLiteral("status")))
      n += e.args.first() == QStringLiteral("Těžba běží");
    return n;
  };
  // Login, finished preparation, login again.
  ASSERT_TRUE(waitUntil([&] { return mining() >= 3; }, 30000));
  EXPECT_TRUE(signals_.has(QStringLiteral("status"), {reconnecting}));
  EXPECT_EQ(signals_.count(QStringLiteral("started")), 1);
}

TEST(Engine, StopWhileConnecting)
{
  EmbeddedMiner miner;
  EmbeddedMiner::Impl *impl = seams::lastEngine;
  SignalLog signals_(miner);
  // A black-hole address keeps the socket connecting.
  ASSERT_TRUE(miner.start(QStringLiteral("10.255.255.1"), 9, login, QStringLiteral("x"), 1, 100, 0,
                          vorn_classic::RandomX));
  // Makes sure the stop really meets a connection attempt under way. An attempt that had already
  // failed would leave the test with nothing to prove.
  ASSERT_NE(impl->socket.state(), QAbstractSocket::UnconnectedState);
  miner.stop();
  EXPECT_EQ(signals_.count(QStringLiteral("stopped")), 1);
  // The stop also resets the displayed figures to zero.
  EXPECT_TRUE(signals_.has(QStringLiteral("stats"), {0.0, 0, 0}));
  // Nothing is left to try again.
  EXPECT_EQ(impl->socket.state(), QAbstractSocket::UnconnectedState);
  EXPECT_FALSE(impl->reconnectTimer.isActive());
  EXPECT_FALSE(impl->statsTimer.isActive());
  // Cleared so that only late signals are caught: a socket or timer still alive after the stop
  // would show up during the next 100 ms.
  signals_.clear();
  waitUntil([] { return false; }, 100);
  EXPECT_TRUE(signals_.all.isEmpty());
}

TEST(Engine, StratumSharesPassThePoolsOwnCheck)
{
  struct Case
  {
    const char *protocol;
    vorn_classic::Algorithm algorithm;
    // At difficulty 1, SHA-256d hashes meet the target with a chance of 65535 / 2^48, and scrypt
    // with 65535 / 2^32. Dividing by the difficulties below, about 1.16e-7 and 0.0076, leaves 1 in
    // 500 for both.
    double difficulty;
  } cases[] = {
      // About one hash in 500 meets these targets.
      {"sha256d", vorn_classic::Sha256d, 65535.0 * 500 / 281474976710656.0},
      {"scrypt", vorn_classic::Scrypt, 65535.0 * 500 / 4294967296.0},
  };
  for (const Case &c : cases)
  {
    FakePool pool(QLatin1String(c.protocol), oneConnection({{QStringLiteral("difficulty"), c.difficulty},
                                                           {QStringLiteral("branches"), 3}}));
    EmbeddedMiner miner;
    SignalLog signals_(miner);
    ASSERT_TRUE(startOn(miner, pool, c.algorithm, 3));
    // The pool records a share before its answer reaches the miner: wait
    // for the miner's own notice of the first acceptance too.
    ASSERT_TRUE(waitUntil(
        [&] {
          return pool.events(QStringLiteral("share")).size() >= 5 &&
                 signals_.has(QStringLiteral("notice"), {QStringLiteral("Podíl přijat."), QStringLiteral("1")});
        },
        60000))
        << c.protocol;
    miner.stop();
    for (const QJsonObject &share : pool.events(QStringLiteral("share")))
    {
      // The verdict is the pool's, which checks the share by itself, so an error in how the engine
      // builds the header shows up here.
      EXPECT_TRUE(share.value(QStringLiteral("valid")).toBool()) << c.protocol;
      // The submission lists the login, job id, extranonce2, time and nonce in that order. The
      // extranonce2 is expected to be 1 in each share, written as 8 hex digits, since the workers
      // divide the work by nonce.
      const QJsonArray p = share.value(QStringLiteral("params")).toArray();
      EXPECT_EQ(p.at(0).toString(), login);
      EXPECT_EQ(p.at(2).toString(), QStringLiteral("00000001"));
      EXPECT_EQ(p.at(4).toString().size(), 8);
    }
    const QJsonObject subscribe = pool.received(QStringLiteral("mining.subscribe")).first();
    EXPECT_EQ(subscribe.value(QStringLiteral("params")).toArray(), QJsonArray{QStringLiteral("VORN-Wallet/1.0.20")});
    // Unlike the RandomX login, Stratum requests carry no "jsonrpc" member.
    EXPECT_FALSE(subscribe.contains(QStringLiteral("jsonrpc")));
    EXPECT_EQ(pool.received(QStringLiteral("mining.authorize")).first().value(QStringLiteral("params")).toArray(),
              (QJsonArray{login, QStringLiteral("x")}));
    // Stratum acceptances are counted without the "#" that RandomX notices have.
    EXPECT_TRUE(signals_.has(QStringLiteral("notice"), {QStringLiteral("Podíl přijat."), QStringLiteral("1")}));
    EXPECT_EQ(signals_.count(QStringLiteral("started")), 1);
  }
}

TEST(Engine, StratumAnswerForms)
{
  struct Case
  {
    const char *what;
    QJsonObject script;
    // Tells when the case has shown what it should, from the pool's log or from the miner's
    // signals. The retry cases look for a second connection.
    std::function<bool(const FakePool &, const SignalLog &)> done;
  } cases[] = {
      {"job before any difficulty", {},
       [](const FakePool &, const SignalLog &s) { return s.has(QStringLiteral("error"), {badJob}); }},
      {"result true beside an error", {{QStringLiteral("difficulty"), 1e-12}, {QStringLiteral("submit"), QStringLiteral("both")}},
       [](const FakePool &, const SignalLog &s) {
         // An error beside the result wins even when the result is true, and its text goes into
         // the notice. The difficulty of 1e-12 makes every hash a share, so the answer comes
         // quickly.
         return s.has(QStringLiteral("notice"), {QStringLiteral("Podíl odmítnut."), QStringLiteral("Duplicate share")});
       }},
      {"extranonce2 size 9 retries", {{QStringLiteral("extranonce2_size"), 9}},
       [](const FakePool &p, const SignalLog &) { return p.events(QStringLiteral("connect")).size() >= 2; }},
      {"authorize refused retries", {{QStringLiteral("authorize"), false}},
       [](const FakePool &p, const SignalLog &) { return p.events(QStringLiteral("connect")).size() >= 2; }},
      {"subscribe error retries", {{QStringLiteral("subscribe"), QStringLiteral("error")}},
       [](const FakePool &p, const SignalLog &) { return p.events(QStringLiteral("connect")).size() >= 2; }},
  };
  for (const Case &c : cases)
  {
    FakePool pool(QStringLiteral("sha256d"), oneConnection(c.script));
    EmbeddedMiner miner;
    SignalLog signals_(miner);
    ASSERT_TRUE(startOn(miner, pool, vorn_classic::Sha256d));
    EXPECT_TRUE(waitUntil([&] { return c.done(pool, signals_); }, 30000)) << c.what;
    if (c.script.contains(QStringLiteral("extranonce2_size")))
    {
      // An unusable extranonce2 size has to end the connection at the subscribe answer, before the
      // login is sent.
      EXPECT_TRUE(pool.received(QStringLiteral("mining.authorize")).isEmpty());
    }
  }
}

TEST(Engine, StratumKeepsAtMost64Unanswered)
{
  // Every hash a share, and a pool that never answers.
  FakePool pool(QStringLiteral("sha256d"),
                oneConnection({{QStringLiteral("difficulty"), 1e-30}, {QStringLiteral("submit"), QStringLiteral("silent")}}));
  EmbeddedMiner miner;
  EmbeddedMiner::Impl *impl = seams::lastEngine;
  ASSERT_TRUE(startOn(miner, pool, vorn_classic::Sha256d, 4));
  // The pool never answers, so entries are only added and the list fills up to its limit.
  ASSERT_TRUE(waitUntil([&] { return impl->pendingSubmits.size() == 64; }, 30000));
  // Thousands more shares found and handed over while the 64 wait.
  const quint64 seen = impl->hashes;
  // Each of these 4096 hashes is a share too many. They must be dropped without growing the list,
  // using up ids or piling up in the queue between the workers and the engine.
  ASSERT_TRUE(waitUntil([&] { return impl->hashes >= seen + 4096; }, 30000));
  EXPECT_EQ(impl->pendingSubmits.size(), 64u);
  // Ids 1000 to 1063 were used for the 64 shares sent, so a dropped share takes no id.
  EXPECT_EQ(impl->nextRequestId, 1000 + 64);
  EXPECT_LE(impl->queuedShares.load(), 64);
  EXPECT_TRUE(waitUntil([&] { return pool.received(QStringLiteral("mining.submit")).size() == 64; }, 30000));
}

// Worker 0 of 1 on a header where nonce 255 is the first to meet the target
// (its hash is the target): the share goes out as "000000ff".
TEST(Engine, ClassicShareNonceText)
{
  // At this difficulty a hash of the pool's own job has a chance of about 2e-19, so no real share
  // gets in before the prepared one.
  FakePool pool(QStringLiteral("sha256d"), oneConnection({{QStringLiteral("difficulty"), 1e9}}));
  EmbeddedMiner miner;
  EmbeddedMiner::Impl *impl = seams::lastEngine;
  ASSERT_TRUE(startOn(miner, pool, vorn_classic::Sha256d, 1));
  vorn_classic::Work work;
  ASSERT_TRUE(waitUntil(
      [&] {
        // Workers read the current job from their own threads, so both this copy and the later
        // replacement hold the mutex.
        std::lock_guard<std::mutex> lock(impl->jobMutex);
        work = impl->currentJob.work;
        return impl->currentJob.valid;
      },
      30000));

  // A fixed seed makes the search find the same header on each run.
  QRandomGenerator rng(255);
  QByteArray header(80, '\0'), target;
  const auto hashOf = [&](quint32 nonce) {
    // The nonce fills the last 4 of the 80 header bytes, lowest byte first: 255 becomes ff 00 00
    // 00.
    for (int i = 0; i < 4; ++i)
      header[76 + i] = char(nonce >> (8 * i));
    unsigned char h[32];
    vorn_classic::sha256d(reinterpret_cast<const unsigned char *>(header.constData()), 80, h);
    // The digest is a little-endian number. Reversed, its highest byte comes first, and comparing
    // the byte arrays is the same as comparing the numbers.
    QByteArray bigEndian(32, '\0');
    for (int i = 0; i < 32; ++i)
      bigEndian[i] = char(h[31 - i]);
    return bigEndian;
  };
  // Draws random headers until nonce 255 has a lower hash than all of 0 to 254. Among 256 hashes
  // each is equally likely to be the lowest, so this takes about 256 headers on average.
  for (bool found = false; !found;)
  {
    for (char &c : header)
      c = char(rng.bounded(256));
    // The target equals the hash of nonce 255, which also checks that a hash equal to the target
    // counts as a share.
    target = hashOf(255);
    found = true;
    for (quint32 nonce = 0; nonce < 255 && found; ++nonce)
      found = hashOf(nonce) > target;
  }
  work.header = header;
  work.target = target;
  {
    // Only the work is replaced. The job keeps the pool's id and its other fields, so the share is
    // submitted as one for the pool's job.
    std::lock_guard<std::mutex> lock(impl->jobMutex);
    impl->currentJob.work = work;
  }
  // Raised after the new work is in place, so that workers who notice the change find the prepared
  // header and not the old one.
  ++impl->jobEpoch;
  ASSERT_TRUE(waitUntil([&] { return !pool.events(QStringLiteral("share")).isEmpty(); }, 30000));
  // The text has the highest byte first, the reverse of the header's order. Only the text is
  // checked and not the pool's verdict, because the random header is not the one the pool handed
  // out.
  EXPECT_EQ(pool.events(QStringLiteral("share")).first().value(QStringLiteral("params")).toArray().at(4).toString(),
            QStringLiteral("000000ff"));
}

// Runs started and stopped at random moments with 8 workers while jobs change
// under them; the sanitizer builds run this for races and leaks.
TEST(Engine, StartStopAndJobChangeStorms)
{
  QJsonArray rxJobs;
  // The blobs grow from 43 to 48 bytes and each has its own id, so no job can pass for a repeat of
  // the one before.
  for (int i = 0; i < 6; ++i)
    rxJobs.append(QJsonObject{{QStringLiteral("blob"), QString(86 + 2 * i, QLatin1Char('b'))},
                              {QStringLiteral("job_id"), QStringLiteral("storm-%1").arg(i)},
                              {QStringLiteral("seed_hash"), QString::fromLatin1(vorn_mainnet::genesis)},
                              {QStringLiteral("target"), QStringLiteral("ffffffff")}});
  FakePool rx(QStringLiteral("rx"), oneConnection({{QStringLiteral("jobs"), rxJobs}}));
  // The tiny difficulty makes every hash a share, which keeps the submission path busy while the
  // jobs change.
  FakePool stratum(QStringLiteral("sha256d"),
                   oneConnection({{QStringLiteral("difficulty"), 1e-30}, {QStringLiteral("notifications"), 40}}));
  QRandomGenerator rng(8);
  EmbeddedMiner miner;
  EmbeddedMiner::Impl *impl = seams::lastEngine;
  SignalLog signals_(miner);
  int runs = 0;
  for (int round = 0; round < 12; ++round)
  {
    // Rounds 2, 5, 8 and 11 use RandomX and the other eight SHA-256d, so the same engine also
    // switches between the protocols.
    const bool useRx = round % 3 == 2;
    ASSERT_TRUE(startOn(miner, useRx ? rx : stratum, useRx ? vorn_classic::RandomX : vorn_classic::Sha256d, 8));
    ++runs;
    // The upper bound is exclusive. RandomX gets up to 2.5 seconds so that some stops can fall
    // later in its preparation, which takes far longer than starting SHA-256d.
    pause(int(rng.bounded(20, useRx ? 2500 : 400)));
    // Odd rounds stop the run explicitly. Even rounds leave it going, so the next start has to end
    // it, join its workers and begin anew.
    if (round % 2)
      miner.stop();
    // After a stop no worker may be left. Otherwise exactly 8 exist, even if RandomX is still
    // preparing, and none are left over from the run before.
    EXPECT_EQ(impl->workers.size(), round % 2 ? 0u : 8u);
  }
  // Round 11 has already stopped the last run, so this call finds nothing to end and must not emit
  // a further stopped signal: 12 runs give exactly 12.
  miner.stop();
  EXPECT_EQ(signals_.count(QStringLiteral("stopped")), runs);
  EXPECT_TRUE(impl->workers.empty());
  // A share that mixed the header of one job with the id of another would be judged invalid by the
  // pool.
  for (const QJsonObject &share : stratum.events(QStringLiteral("share")))
    EXPECT_TRUE(share.value(QStringLiteral("valid")).toBool());
}
