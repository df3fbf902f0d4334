// The node host end to end: a signed release of fakes/fake_vornd served by
// the HTTPS origin of the tests, installed, unpacked, checked, launched and
// verified; failures of each step leave the installed node as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "bridge_test_support.h"
#include "gui/common/vorn_mainnet.h"
#include "gui/node/vornnode.h"
#include "gui_test_support.h"
#include "shipped_children.h"
#include "test_process.h"

namespace
{
// Rule key that serve() sets for the signed manifest. The archive's key differs per release and
// comes from Release::key().
const char manifestKey[] = "main/node-updates/vorn-node-updates-v1.json";
// Ends an error text when an earlier verified version is kept. Only aFailedCandidateRollsBack
// expects it; in the other failure tests nothing was installed before, so their texts stand
// without it.
const QString suffix = QStringLiteral(" Předchozí ověřená verze zůstává zachována.");

// What pack() made: the JSON object the packer printed and the path of the manifest beside it. A
// field missing from the object reads as an empty string, so a failed packing shows up later as
// empty paths and hashes.
struct Release
{
  QJsonObject asset;
  QString manifest;
  QString archive() const { return asset["archive"].toString(); }
  QString sha256() const { return asset["sha256"].toString(); }
  // Path of the archive at the origin. Version 1.4.2 with a filename F gives
  // releases/download/vorn-node-v1.4.2/F. Both values go through one arg() call, so a percent sign
  // in the filename is not taken for a placeholder.
  QString key() const
  {
    return QStringLiteral("releases/download/vorn-node-v%1/%2")
        .arg(asset["version"].toString(), asset["filename"].toString());
  }
};

// A file that cannot be opened reads as empty, the same as an empty one. fakeLog() relies on this
// before the fake has written its first line.
QByteArray readFile(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    file.write(bytes);
}
}  // namespace

// One origin, one work directory and one control directory serve all the tests. init() resets what
// the fake and the settings keep between them, and each host gets its data root from newRoot(), so
// installations do not mix.
class NodeHostTest : public QObject
{
  Q_OBJECT

  BridgeOrigins origins;
  QTemporaryDir work;
  QTemporaryDir control;  // fake_vornd's script and log
  // Counts in pack() and in newRoot() alike, so the numbers run on across both: pack-1, then
  // root-2. The names stay unique within the work directory for the whole run.
  int packs = 0;

  // Runs the packer to its end, up to 60 s, and takes the asset from its standard output. The last
  // argument is passed only when binarySha256 is set; runtimeChecksRefuseTheCandidate uses it to
  // get a release whose binary does not match its hash.
  Release pack(const QString &version, int serial, const QString &binarySha256 = QString())
  {
    const QString out = work.filePath(QStringLiteral("pack-%1").arg(++packs));
    QDir().mkpath(out);
    TestProcess packer;
    QStringList arguments = {VORN_GUI_TEST_DIR "/fakes/pack_release.py", VORN_RELEASE_SEED, out, version,
                             QString::number(serial)};
    if (!binarySha256.isEmpty())
      arguments << binarySha256;
    packer.start(VORN_PYTHON, arguments);
    packer.waitForFinished(60000);
    return Release{QJsonDocument::fromJson(packer.readAllStandardOutput()).object(), out + "/manifest.json"};
  }

  // Serves the release; extra rules replace the default ones.
  void serve(const Release &release, const QJsonObject &manifestRule = QJsonObject(),
             const QJsonObject &archiveRule = QJsonObject())
  {
    // An empty rule object stands for the default, so a test can break one download and keep the
    // other intact. The 404 case passes an empty manifest rule: the real manifest is served and
    // only the archive request fails.
    origins.setPublic(QJsonObject{
        {"rules", QJsonObject{{manifestKey, manifestRule.isEmpty() ? QJsonObject{{"file", release.manifest}}
                                                                   : manifestRule},
                              {release.key(), archiveRule.isEmpty() ? QJsonObject{{"file", release.archive()}}
                                                                    : archiveRule}}}});
  }

  // Replaces the whole script, so an option left out of this call is dropped:
  // script(QJsonObject()) returns the fake to its plain behaviour. The genesis is put in last and
  // overrides one given in s. Some tests call this while a node is running to change its answers.
  void script(const QJsonObject &s)
  {
    QJsonObject full = s;
    full["genesis"] = QString::fromLatin1(vorn_mainnet::genesis);
    writeFile(control.filePath("script.json"), QJsonDocument(full).toJson());
  }

  // Picks the log entries that have the given key: "argv" for a launch, "call" for an RPC call,
  // "signal" for a signal. The empty piece after the last newline, or a line only half written,
  // parses to an empty object and is skipped, so the log can be polled while the fake writes.
  QList<QJsonObject> fakeLog(const char *key)
  {
    QList<QJsonObject> lines;
    for (const QByteArray &line : readFile(control.filePath("log.jsonl")).split('\n'))
    {
      const QJsonObject entry = QJsonDocument::fromJson(line).object();
      if (entry.contains(QLatin1String(key)))
        lines.append(entry);
    }
    return lines;
  }

  QString newRoot()
  {
    const QString root = work.filePath(QStringLiteral("root-%1").arg(++packs));
    QDir().mkpath(root);
    return root;
  }

  // Looks at the newest announcement, since an empty endpoint means the route was withdrawn. The
  // spy must exist before the host is started. It has to be cleared before a second wait if an old
  // endpoint could still be its last entry.
  static bool verified(VornNodeHost &host, QSignalSpy &endpoints, int ms = 60000)
  {
    return waitUntil([&]() { return !endpoints.isEmpty() && !endpoints.last().first().toString().isEmpty(); }, ms) &&
           host.running();
  }

  // Needs both flags down. During a first download no node process runs yet, so running() alone
  // would report the end too early.
  static bool settled(VornNodeHost &host, int ms = 60000)
  {
    return waitUntil([&]() { return !host.busy() && !host.running(); }, ms);
  }

private slots:
  // The settings path has to be set before the first QSettings is made, or the tests would write
  // to the user's own settings. The environment variable reaches the fake, and the second host
  // process of aKilledHostTakesItsNode, by inheritance.
  void initTestCase()
  {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("settings"));
    qputenv("FAKE_VORND_DIR", control.path().toUtf8());
    QVERIFY(origins.start());
  }

  void init()
  {
    origins.reset();
    // Tests count log entries from zero, such as one launch after one installation, so entries of
    // the previous test must go.
    QFile::remove(control.filePath("log.jsonl"));
    script(QJsonObject());
    QSettings().clear();
  }

  // Below a data root reached through a symbolic link, as with a linked XDG_DATA_HOME.
  void installsChecksLaunchesAndVerifies()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the node host's node");
    const Release release = pack("1.4.2", 3);
    serve(release);
    const QString real = newRoot();
    const QString linked = work.filePath("linked-root");
    QVERIFY(QFile::link(real, linked));
    VornNodeHost host(nullptr, linked);
    QSignalSpy endpoints(&host, &VornNodeHost::rpcEndpointChanged);
    QVERIFY(!host.installed());
    host.installAndStart();
    QVERIFY2(verified(host, endpoints), qPrintable(host.statusText()));

    const QDir root(linked + "/verified-node");
    // "active" holds the bare SHA-256 of the archive without a line end, and the package's folder
    // bears the same hash as its name.
    QCOMPARE(readFile(root.filePath("active")), release.sha256().toLatin1());
    QCOMPARE(readFile(root.filePath("packages/" + release.sha256() + "/manifest.json")), readFile(release.manifest));
    QCOMPARE(host.version(), QStringLiteral("1.4.2"));
    // Either the lock file is gone or its lock can be taken at once. The temporary QLockFile gives
    // the lock back at the end of the statement.
    QVERIFY(!QFile::exists(root.filePath("install.lock")) || QLockFile(root.filePath("install.lock")).tryLock(0));
    const QString data = QDir(linked + "/node-mainnet").absolutePath();
    QCOMPARE(readFile(data + "/vorn-genesis"), QByteArray(vorn_mainnet::genesis) + "\n");

    const QList<QJsonObject> starts = fakeLog("argv");
    QCOMPARE(starts.size(), 1);
    QStringList argv;
    for (const QJsonValue &v : starts[0]["argv"].toArray())
      argv << v.toString();
    // Checked before the list is indexed: argv[7] and argv[18] below must exist.
    QCOMPARE(argv.size(), 30);
    // QUrl::port() gives -1 when the URL has no port. That becomes an empty string here, which
    // then fails the comparison with the node's arguments.
    const QString rpcPort = QUrl(endpoints.last().first().toString()).port() > 0
                                ? QString::number(QUrl(endpoints.last().first().toString()).port())
                                : QString();
    // The P2P and ZMQ ports are not known beforehand, so they are taken from the arguments
    // themselves and checked separately below. The RPC port comes from the announced endpoint, so
    // the comparison proves that the host announces the port it gave the node.
    const QStringList expected = {
        "--offline", "--non-interactive", "--data-dir", data, "--p2p-bind-ip", "127.0.0.1", "--p2p-bind-port",
        argv[7], "--rpc-bind-ip", "127.0.0.1", "--rpc-bind-port", rpcPort, "--rpc-ssl", "disabled", "--no-zmq",
        "--zmq-rpc-bind-ip", "127.0.0.1", "--zmq-rpc-bind-port", argv[18], "--disable-dns-checkpoints",
        "--check-updates", "disabled", "--max-concurrency", "2", "--log-file", data + "/vorn.log",
        "--max-log-file-size", "5000000", "--max-log-files", "2"};
    QCOMPARE(argv, expected);
    QVERIFY(argv[7].toInt() > 0 && argv[18].toInt() > 0);
    // A set drops duplicates, so a size of 3 means that the three ports differ.
    QCOMPARE(QSet<QString>({argv[7], rpcPort, argv[18]}).size(), 3);
    // The root was reached through a symbolic link. A process sees its working directory with
    // links resolved, so the canonical path is compared, while --data-dir keeps the linked one.
    QCOMPARE(starts[0]["cwd"].toString(), QFileInfo(data).canonicalFilePath());
    const QStringList path = starts[0]["path"].toString().split(':');
    // The unpacked runtime's bin comes first in PATH, ahead of the folder of the hosting program.
    QVERIFY(path.size() >= 2 && path[0].endsWith("/VORN-Node-1.4.2/bin") && path[0].contains("/runtime-"));
    QCOMPARE(path[1], QCoreApplication::applicationDirPath());

    host.stop();
    QVERIFY(settled(host, 30000));
    QVERIFY(!fakeLog("call").isEmpty());
    QCOMPARE(fakeLog("call").last()["call"].toString(), QStringLiteral("stop_daemon"));
    QCOMPARE(host.statusText(), QStringLiteral("Vlastní uzel je vypnutý."));
    QCOMPARE(endpoints.last().first().toString(), QString());
    // The unpacked runtime goes with the process.
    QVERIFY(root.entryList({"runtime-*"}, QDir::Dirs).isEmpty());
  }

  void downloadFailuresLeaveNothingInstalled()
  {
    const Release release = pack("1.4.2", 3);
    // Served under the first release's key. It is a whole archive, but the first manifest carries
    // another hash, so only the checksum can tell them apart.
    const Release other = pack("1.4.3", 3);
    const QString fetchText = QStringLiteral("Seznam uzlů z GitHubu se nepodařilo načíst. Stávající uzel zůstává zachován.");
    const QString downloadText = QStringLiteral("Stažení uzlu není úplné nebo nesouhlasí podepsaný kontrolní součet.");
    struct Case
    {
      const char *name;
      QJsonObject manifestRule;
      QJsonObject archiveRule;
      QString error;
    };
    // Each case breaks one download and leaves the other rule empty, that is, intact. The sizes
    // sit right at the limits: one byte more or fewer than the signed archive, and a manifest of
    // 65537 bytes against a limit of 65536.
    const QList<Case> cases = {
        {"a byte more", {}, QJsonObject{{"file", release.archive()}, {"append", "x"}}, downloadText},
        {"a byte fewer", {}, QJsonObject{{"file", release.archive()}, {"cut", 1}}, downloadText},
        {"another archive", {}, QJsonObject{{"file", other.archive()}}, downloadText},
        {"archive status 404", {}, QJsonObject{{"status", 404}, {"body", "no"}}, downloadText},
        {"manifest over 65536 bytes", QJsonObject{{"size", 65537}}, {}, fetchText},
        {"manifest redirected to http",
         QJsonObject{{"redirect", QStringLiteral("http://127.0.0.1:%1/x").arg(origins.localPort())}}, {}, fetchText},
        {"manifest not signed", QJsonObject{{"body", "{\"manifest\":\"e30=\",\"signature\":\"\"}"}}, {},
         QStringLiteral("Podpis vydavatele VORN uzlu není platný.")},
    };
    for (const Case &c : cases)
    {
      serve(release, c.manifestRule, c.archiveRule);
      const QString root = newRoot();
      VornNodeHost host(nullptr, root);
      host.installAndStart();
      QVERIFY2(settled(host), c.name);
      QVERIFY2(host.errorText() == c.error, qPrintable(QString::fromLatin1(c.name) + ": " + host.errorText()));
      QVERIFY2(!host.installed(), c.name);
      QVERIFY2(!QFile::exists(root + "/verified-node/active"), c.name);
      QVERIFY2(!QFile::exists(root + "/verified-node/packages/" + release.sha256()), c.name);
      // The lock is free again.
      QLockFile lock(root + "/verified-node/install.lock");
      // The host is still alive here, so the lock must have been released by the failure itself
      // and not by the host's destructor.
      QVERIFY2(lock.tryLock(0), c.name);
    }
  }

  // The holder is this same program started with --hold-lock. The first host must be refused while
  // the holder lives; the second must get past the lock file the killed holder left.
  void installLockAcrossProcesses()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the node host's node");
    const Release release = pack("1.4.2", 3);
    serve(release);
    const QString root = newRoot();
    // QLockFile does not create missing folders, and no host has run in this root yet.
    QDir().mkpath(root + "/verified-node");
    TestProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {"--hold-lock", root + "/verified-node/install.lock"});
    // The holder prints only once it has the lock, so the first output means that the lock is
    // taken.
    QVERIFY(holder.waitForReadyRead(10000));
    {
      VornNodeHost host(nullptr, root);
      host.installAndStart();
      // Read right after the call without running the event loop: the refusal must be there when
      // installAndStart() returns.
      QCOMPARE(host.errorText(), QStringLiteral("Uzel právě instaluje jiná spuštěná peněženka."));
      QVERIFY(!host.busy());
    }
    holder.kill();  // SIGKILL: the lock file stays behind
    // Also reaps the holder. Until then its process ID would still exist, and a lock file naming
    // it would look as if its owner were alive.
    holder.waitForFinished(5000);
    QVERIFY(QFile::exists(root + "/verified-node/install.lock"));
    VornNodeHost host(nullptr, root);
    QSignalSpy endpoints(&host, &VornNodeHost::rpcEndpointChanged);
    host.installAndStart();
    QVERIFY2(verified(host, endpoints), qPrintable(host.statusText()));
    host.stop();
    QVERIFY(settled(host, 30000));
  }

  void runtimeChecksRefuseTheCandidate()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the node host's node");
    struct Case
    {
      const char *name;
      QString binarySha256;
      QJsonObject fake;
      QString error;
    };
    // The first case fails on the signed hash of the binary. The second passes it and fails on the
    // version text; what the fake wrote to standard error then follows the message, line end
    // included.
    const QList<Case> cases = {
        {"wrong binary hash", QString(64, 'e'), QJsonObject(),
         QStringLiteral("Spustitelný soubor uzlu neodpovídá podepsanému vydání.")},
        {"testnet build", QString(),
         QJsonObject{{"version_text", "VORN Native 1.4.2 (testnet)"}, {"version_stderr", "unsupported CPU\n"}},
         QStringLiteral("Stažený uzel tento systém nepodporuje. Peněženka zůstává dostupná.\nunsupported CPU\n")},
    };
    for (const Case &c : cases)
    {
      script(c.fake);
      const Release release = pack("1.4.2", 3, c.binarySha256);
      serve(release);
      const QString root = newRoot();
      VornNodeHost host(nullptr, root);
      host.installAndStart();
      QVERIFY2(waitUntil([&]() { return !host.errorText().isEmpty(); }, 60000), c.name);
      QVERIFY2(host.errorText() == c.error, qPrintable(QString::fromLatin1(c.name) + ": " + host.errorText()));
      // The first installation is gone again in memory, "active" was never written.
      QVERIFY2(!host.installed() && !host.running(), c.name);
      QVERIFY2(!QFile::exists(root + "/verified-node/active"), c.name);
      // An "argv" entry is written when the fake runs as a daemon. The version query of the second
      // case leaves none, so an empty list means that the node was not launched.
      QVERIFY2(fakeLog("argv").isEmpty(), c.name);
    }
  }

  void aFailedCandidateRollsBack()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the node host's node");
    const Release first = pack("1.4.2", 3);
    serve(first);
    const QString root = newRoot();
    VornNodeHost host(nullptr, root);
    QSignalSpy endpoints(&host, &VornNodeHost::rpcEndpointChanged);
    host.installAndStart();
    QVERIFY(verified(host, endpoints));
    host.stop();
    QVERIFY(settled(host, 30000));

    // The next release claims another network: it is stopped and the first runs again.
    script(QJsonObject{{"1.5.0", QJsonObject{{"nettype", "testnet"}}}});
    const Release second = pack("1.5.0", 4);
    serve(second);
    endpoints.clear();
    QStringList errors;
    // Errors are gathered from the signal because the text can change again once the earlier
    // version starts; polling errorText() could miss it.
    connect(&host, &VornNodeHost::changed, this, [&]() {
      if (!host.errorText().isEmpty() && !errors.contains(host.errorText()))
        errors << host.errorText();
    });
    host.installAndStart();
    const QString rejected =
        QStringLiteral("Místní uzel hlásí jinou síť nebo pravidla. Platby přes něj jsou blokované.") + suffix;
    QVERIFY2(waitUntil([&]() { return errors.contains(rejected); }, 60000), qPrintable(errors.join('|')));
    QCOMPARE(host.version(), QStringLiteral("1.4.2"));
    QCOMPARE(readFile(root + "/verified-node/active"), first.sha256().toLatin1());
    // The rejected package stays on disk. What rolls back is "active" and the version the host
    // reports.
    QVERIFY(QFile::exists(root + "/verified-node/packages/" + second.sha256()));
    QVERIFY(verified(host, endpoints));
    host.stop();
    QVERIFY(settled(host, 30000));
  }

  void restartsAfterACrash()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the node host's node");
    // The delay doubles from 5 s and is capped at 60 s: n = 3 gives 40, n = 4 would give 80 and
    // gives 60.
    QList<int> delays;
    for (int n = 0; n < 6; ++n)
      delays << vorn_node::restartDelayMs(n) / 1000;
    QCOMPARE(delays, QList<int>({5, 10, 20, 40, 60, 60}));

    script(QJsonObject{{"exit_after", 7}});
    const Release release = pack("1.4.2", 3);
    serve(release);
    VornNodeHost host(nullptr, newRoot());
    QSignalSpy endpoints(&host, &VornNodeHost::rpcEndpointChanged);
    host.installAndStart();
    QVERIFY(verified(host, endpoints));
    QVERIFY(waitUntil([&]() { return !host.running(); }, 20000));
    QCOMPARE(host.statusText(), QStringLiteral("Uzel se přerušil. Za 5 s jej automaticky spustím znovu."));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(waitUntil([&]() { return fakeLog("argv").size() == 2; }, 20000));
    // The clock starts when the test notices the exit, a little after the host's timer, so the 5 s
    // may measure slightly less. The upper bound leaves time for the launch and for the log entry.
    QVERIFY2(clock.elapsed() > 4000 && clock.elapsed() < 12000, qPrintable(QString::number(clock.elapsed())));
    script(QJsonObject());
    host.stop();
    QVERIFY(settled(host, 30000));
  }

  // A poll answered after its 2.5 s is one miss: the route stays until three
  // in a row go unanswered.
  void aLateHealthAnswerKeepsTheRoute()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the node host's node");
    const Release release = pack("1.4.2", 3);
    serve(release);
    VornNodeHost host(nullptr, newRoot());
    QSignalSpy endpoints(&host, &VornNodeHost::rpcEndpointChanged);
    host.installAndStart();
    QVERIFY(verified(host, endpoints));
    const int announced = int(endpoints.size());
    // Adds 1 for each logged get_info call. The tests below use differences from an earlier count,
    // so calls made before do not matter.
    const auto healthPolls = [&]() {
      int n = 0;
      for (const QJsonObject &call : fakeLog("call"))
        n += call["call"].toString() == QLatin1String("get_info");
      return n;
    };

    int before = healthPolls();
    // An answer after 3 s misses the 2.5 s limit. The script is reset as soon as this one poll is
    // logged, so the next two are answered in time and no announcement may follow.
    script(QJsonObject{{"delay", QJsonObject{{"get_info", 3}}}});
    QVERIFY(waitUntil([&]() { return healthPolls() == before + 1; }, 10000));
    script(QJsonObject());
    QVERIFY(waitUntil([&]() { return healthPolls() == before + 3; }, 15000));
    QCOMPARE(endpoints.size(), announced);
    QVERIFY(host.running());

    before = healthPolls();
    script(QJsonObject{{"delay", QJsonObject{{"get_info", 3}}}});
    QVERIFY(waitUntil([&]() { return endpoints.size() > announced; }, 30000));
    QCOMPARE(endpoints.last().first().toString(), QString());
    // Exactly three misses are needed, counted from before. Had the single miss above not been
    // forgotten after the good answers, the route would go after two.
    QCOMPARE(healthPolls() - before, 3);
    script(QJsonObject());
    host.stop();
    QVERIFY(settled(host, 30000));
  }

  // A program hosting the node, killed outright, takes the node with it: the
  // node is sent SIGTERM, on which it closes its store. The next start removes
  // the killed host's unpacked runtime, and no folder a living run holds.
  void aKilledHostTakesItsNode()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the node host's node");
    // The fake does not watch its parent here: only the host's tie can end it.
    script(QJsonObject{{"follow_parent", false}, {"log_sigterm", true}});
    const Release release = pack("1.4.2", 3);
    serve(release);
    const QString root = newRoot();
    {
      // Installs first, because the process started below calls start(), which needs an installed
      // node. This host's own runtime folder is gone after its stop.
      VornNodeHost installer(nullptr, root);
      QSignalSpy endpoints(&installer, &VornNodeHost::rpcEndpointChanged);
      installer.installAndStart();
      QVERIFY(verified(installer, endpoints));
      installer.stop();
      QVERIFY(settled(installer, 30000));
    }
    TestProcess hosting;
    hosting.start(QCoreApplication::applicationFilePath(), {"--host-node", root});
    QVERIFY(hosting.waitForReadyRead(60000));
    QCOMPARE(hosting.readLine(), QByteArray("verified\n"));
    // The last launch belongs to the hosting process; the entry before it is the installer's.
    const qint64 node = fakeLog("argv").last()["pid"].toInteger();
    QVERIFY(node > 0 && processAlive(node));
    const QDir nodeRoot(root + "/verified-node");
    const QStringList killedRuntime = nodeRoot.entryList({"runtime-*"}, QDir::Dirs);
    QCOMPARE(killedRuntime.size(), 1);

    hosting.kill();
    QVERIFY(hosting.waitForFinished(5000));
    // The result is kept instead of checked at once: a failed QVERIFY leaves the function, and the
    // surviving node must be killed first or it would outlive the test.
    const bool gone = waitUntil([&]() { return !processAlive(node); }, 10000);
    if (!gone)
      ::kill(static_cast<pid_t>(node), SIGKILL);
    QVERIFY2(gone, "the node outlived the program hosting it");
    QCOMPARE(fakeLog("signal").size(), 1);
    // The node's last threads may hold its runtime's lock a moment after the
    // process itself shows as ended.
    const QByteArray killedLock = QFile::encodeName(nodeRoot.filePath(killedRuntime[0] + "/owner.lock"));
    // Must be free before the next host starts, or the killed runtime would pass for one in use
    // and would not be removed.
    QVERIFY(waitUntil([&]() { return lockFree(killedLock); }, 3000));

    // A runtime whose lock a living run holds, and one without a lock.
    QVERIFY(nodeRoot.mkdir("runtime-held00") && nodeRoot.mkdir("runtime-nolock"));
    const QByteArray heldLock = QFile::encodeName(nodeRoot.filePath("runtime-held00/owner.lock"));
    const int held = ::open(heldLock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock() belongs to the open file, not to the process, so a lock held here also counts
    // against the host in this same process. A shared lock is enough to refuse an exclusive one.
    QVERIFY(held >= 0 && ::flock(held, LOCK_SH) == 0);
    VornNodeHost host(nullptr, root);
    QSignalSpy endpoints(&host, &VornNodeHost::rpcEndpointChanged);
    host.start();
    const bool restarted = verified(host, endpoints);
    // Listed before the stop, which removes the host's own runtime. The checks wait until the host
    // is told to stop and the lock is closed.
    const QStringList runtimes = nodeRoot.entryList({"runtime-*"}, QDir::Dirs);
    host.stop();
    ::close(held);
    QVERIFY(restarted);
    QVERIFY(settled(host, 30000));
    QVERIFY2(!runtimes.contains(killedRuntime[0]), qPrintable(runtimes.join(' ')));
    QVERIFY2(runtimes.contains("runtime-held00") && runtimes.contains("runtime-nolock"), qPrintable(runtimes.join(' ')));
    // The held folder, the one without a lock, and the running host's own.
    QCOMPARE(runtimes.size(), 3);
  }

  void aNodeIgnoringTheStopIsKilled()
  {
    SKIP_SHIPPED_CHILD_UNDER_TSAN("the node host's node");
    script(QJsonObject{{"ignore_stop", true}});
    const Release release = pack("1.4.2", 3);
    serve(release);
    VornNodeHost host(nullptr, newRoot());
    QSignalSpy endpoints(&host, &VornNodeHost::rpcEndpointChanged);
    host.installAndStart();
    QVERIFY(verified(host, endpoints));
    QElapsedTimer clock;
    clock.start();
    host.stop();
    QVERIFY(waitUntil([&]() { return !host.running(); }, 40000));
    // Terminated after 15 s (ignored), killed 5 s later.
    QVERIFY2(clock.elapsed() > 19000, qPrintable(QString::number(clock.elapsed())));
  }
};

// Besides running the tests, the program plays two helpers that the tests start from its own path:
// a lock holder and a host of an installed node. Both report on standard output when they are
// ready and are then killed by the test.
int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  if (argc == 3 && QByteArray(argv[1]) == "--hold-lock")
  {
    QLockFile lock(QString::fromLocal8Bit(argv[2]));
    if (!lock.tryLock(0))
      return 1;
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write("locked\n");
    // Standard output is a pipe here and would be buffered; without the flush the waiting test
    // would see nothing.
    out.flush();
    QThread::sleep(600);
    return 0;
  }
  if (argc == 3 && QByteArray(argv[1]) == "--host-node")
  {
    // A program hosting the installed node, as the desktop wallet does, until it is killed.
    const QString root = QString::fromLocal8Bit(argv[2]);
    // QSettings::setPath() holds for one process, so this one needs its own call to stay away from
    // the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/settings");
    VornNodeHost host(nullptr, root);
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    // Connected before start() so that no announcement is missed. An empty endpoint is a withdrawn
    // route and must not be reported, as the test takes the first line for a verified node.
    QObject::connect(&host, &VornNodeHost::rpcEndpointChanged, [&out](const QString &endpoint) {
      if (endpoint.isEmpty())
        return;
      out.write("verified\n");
      out.flush();
    });
    host.start();
    return app.exec();
  }
  NodeHostTest test;
  return qExecExcept(test, argc, argv);
}

#include "node_host_test.moc"
