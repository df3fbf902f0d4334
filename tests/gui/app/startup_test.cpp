// The desktop wallet program itself, offscreen under a private home: its
// options, the widths it refuses, and the layout self-test of the real window.
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include "test_process.h"

namespace
{
struct Run
{
  int code = -1;
  QString output;
  QStringList failures;
};
}  // namespace

class StartupTest : public QObject
{
  Q_OBJECT

  const QString root = qEnvironmentVariable("HOME");

  Run wallet(const QStringList &arguments, const char *program = VORN_WALLET_PROGRAM, bool display = true,
             const QProcessEnvironment &extra = {})
  {
    TestProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    if (!display)
    {
      // The platform a desktop session has, with no display to reach.
      for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(TestProcess::MergedChannels);
    process.start(QString::fromUtf8(program), arguments);
    Run run;
    if (!process.waitForFinished(120000))
      return run;
    run.code = process.exitStatus() == TestProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    for (const QString &line : run.output.split(QLatin1Char('\n')))
      if (line.startsWith(QStringLiteral("Layout check failed: ")))
        run.failures << line.mid(21).trimmed();
    return run;
  }

  // The wiring probe started with "waits" (and `more`) and its temporary
  // folder in `temp`; true once it says it is waiting.
  static bool probeWaiting(TestProcess &run, const QTemporaryDir &temp, const QStringList &more = {})
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(TestProcess::MergedChannels);
    run.start(QStringLiteral(VORN_WIRING_PROBE), QStringList{QStringLiteral("waits")} + more);
    QByteArray output;
    while (!output.contains("PROBE waiting") && run.waitForReadyRead(60000))
      output += run.readAll();
    return output.contains("PROBE waiting");
  }

  static QStringList runFolders(const QTemporaryDir &temp)
  {
    return QDir(temp.path()).entryList({QStringLiteral("vorn-wallet-*")}, QDir::Dirs | QDir::Hidden);
  }

private slots:
  void version()
  {
    const Run run = wallet({QStringLiteral("--version")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.output.contains(QStringLiteral("VORN Wallet 1.0.20")), qPrintable(run.output));
  }

  void printsWithoutADisplay_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("printed");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "VORN Wallet 1.0.20";
    QTest::newRow("-v") << QStringList{"-v"} << 0 << "VORN Wallet 1.0.20";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "--layout-test <width>";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "--capture <path>";
    QTest::newRow("--help-all") << QStringList{"--help-all"} << 0 << "--layout-test <width>";
    QTest::newRow("unknown beside --help") << QStringList{"--help", "--nonsense"} << 1 << "Unknown option 'nonsense'";
  }

  void printsWithoutADisplay()
  {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, printed);
    const Run run = wallet(arguments, VORN_WALLET_PROGRAM, false);
    QCOMPARE(run.code, code);
    QVERIFY2(run.output.contains(printed), qPrintable(run.output));
  }

  void refusedWidths_data()
  {
    QTest::addColumn<QString>("width");
    QTest::newRow("299") << "299";
    QTest::newRow("2001") << "2001";
    QTest::newRow("abc") << "abc";
    QTest::newRow("beyond int") << "99999999999";
  }

  void refusedWidths()
  {
    QFETCH(QString, width);
    QTemporaryDir shots;
    const Run run = wallet({QStringLiteral("--layout-test"), width, QStringLiteral("--capture"), shots.filePath("w")});
    QCOMPARE(run.code, 1);
    QVERIFY(!run.output.contains(QStringLiteral("Layout")));
    QVERIFY(QDir(shots.path()).isEmpty());
  }

  void layoutRun_data()
  {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("pages");
    QTest::newRow("300") << 300 << 720 << "single";
    QTest::newRow("349") << 349 << 720 << "single";
    QTest::newRow("350") << 350 << 720 << "single";
    QTest::newRow("400") << 400 << 720 << "single";
    QTest::newRow("679") << 679 << 720 << "single";
    QTest::newRow("680") << 680 << 780 << "spread";
    QTest::newRow("900") << 900 << 780 << "spread";
    QTest::newRow("1180") << 1180 << 780 << "spread";
    QTest::newRow("2000") << 2000 << 780 << "spread";
  }

  void layoutRun()
  {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, pages);
    QTemporaryDir shots;
    const Run run = wallet({QStringLiteral("--layout-test"), QString::number(width), QStringLiteral("--capture"),
                            shots.filePath(QStringLiteral("w"))});
    QVERIFY2(run.output.contains(QStringLiteral("Layout %1x%2  content=").arg(width).arg(height)), qPrintable(run.output));
    QVERIFY(run.output.contains(QStringLiteral("pages=") + pages));
    // Every page is in the tree, every control of the header and every chapter
    // button whole at this width and the smallest in each language, and every
    // chapter reached through the list at the smallest height: every check passes.
    QVERIFY2(run.failures.isEmpty(), qPrintable(run.failures.join(QStringLiteral("; "))));
    // A failing code past every check comes from the program's end, a sanitizer's report say.
    QVERIFY2(run.code == 0, qPrintable(run.output));
    // Nor does the window read a service the program has already ended.
    QVERIFY2(!run.output.contains(QStringLiteral("TypeError")), qPrintable(run.output));
    for (const char *suffix : {"-closed.png", "-open.png", "-node.png"})
      QCOMPARE(QImageReader(shots.filePath(QStringLiteral("w") + QLatin1String(suffix))).size(), QSize(width, height));
    // The chapter list as the last chapter was wheeled into it, at the smallest height beside a notice.
    QCOMPARE(QImageReader(shots.filePath(QStringLiteral("w-chapters.png"))).size(), QSize(width, 420));
    // The run used test-only settings, never the user's.
    QVERIFY(!QDir(root + QStringLiteral("/config/Orvane Coin")).exists());
    QVERIFY(QDir(root + QStringLiteral("/.qttest/config/VORN-Wallet-QA")).exists());
  }

  void pageSetWithoutPasswordField()
  {
    const Run run = wallet({QStringLiteral("--layout-test"), QStringLiteral("680")}, VORN_LAYOUT_PROBE);
    QCOMPARE(run.code, 1);
    QCOMPARE(run.failures, QStringList{QStringLiteral("all items present")});
  }

  void wiring()
  {
    // Advertising on, its daily limit reached: opening the wallet sets its
    // status without any request.
    {
      QSettings settings;
      settings.setValue(QStringLiteral("vornAds/enabled"), true);
      settings.setValue(QStringLiteral("vornAds/dailyLimit"), 1);
      settings.setValue(QStringLiteral("vornAds/views"),
                        QVariantMap{{QStringLiteral("seen"), QDateTime::currentSecsSinceEpoch() - 10}});
    }
    const Run run = wallet({}, VORN_WIRING_PROBE);
    QCOMPARE(run.code, 0);
    QVERIFY2(run.output.contains(QStringLiteral(
               "PROBE properties 13 vornNodeHost,confessional,desktopStartup,walletBooks,mobile,walletUpdates,"
               "bibleReader,preferences,mining,nativeWallet,devnet,wallet,walletAds")),
             qPrintable(run.output));
    // The miner knew the address when the catalogue learnt the wallet was open.
    QVERIFY2(run.output.contains(QStringLiteral("PROBE opened true Denní limit reklam je vyčerpán.")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("PROBE closedDropsVoice true")), qPrintable(run.output));
    QSettings().clear();
  }

  void startsByTheirSettings_data()
  {
    QTest::addColumn<bool>("mine");
    QTest::addColumn<bool>("node");
    QTest::addColumn<QString>("started");
    QTest::newRow("both, the miner first") << true << true << QStringLiteral("mining,node");
    QTest::newRow("the miner alone") << true << false << QStringLiteral("mining");
    QTest::newRow("the node alone") << false << true << QStringLiteral("node");
  }

  void startsByTheirSettings()
  {
    QFETCH(bool, mine);
    QFETCH(bool, node);
    QFETCH(QString, started);
    {
      QSettings settings;
      settings.setValue(QStringLiteral("mining/autoStart"), mine);
      settings.setValue(QStringLiteral("mining/publicAddress"),
                        QStringLiteral("C") + QStringLiteral("123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz")
                                                  .repeated(2)
                                                  .left(94));
      settings.setValue(QStringLiteral("node/runAtWalletStartup"), node);
    }
    const Run run = wallet({QStringLiteral("starts")}, VORN_WIRING_PROBE);
    QSettings().clear();
    QCOMPARE(run.code, 0);
    QVERIFY2(run.output.contains(QStringLiteral("PROBE starts ") + started + QLatin1Char('\n')), qPrintable(run.output));
  }

  // A module that cannot be loaded, named with its package before any window
  // opens. Put first on the import path, its qmldir imports a module that is
  // not installed (for one whose plugin is merely absent Qt tries the next path).
  void missingQmlModuleIsNamed_data()
  {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("package");
    // Loaded by Qt's file dialog only when a picker first opens.
    QTest::newRow("the file dialog's folder model") << "Qt.labs.folderlistmodel" << "qml6-module-qt-labs-folderlistmodel";
    QTest::newRow("a module the window imports") << "QtQuick.Layouts" << "qml6-module-qtquick-layouts";
  }

  void missingQmlModuleIsNamed()
  {
    QFETCH(QString, module);
    QFETCH(QString, package);
    QTemporaryDir imports;
    const QString folder = imports.filePath(QString(module).replace(QLatin1Char('.'), QLatin1Char('/')));
    QVERIFY(QDir().mkpath(folder));
    QFile qmldir(folder + QStringLiteral("/qmldir"));
    QVERIFY(qmldir.open(QIODevice::WriteOnly));
    qmldir.write("module " + module.toUtf8() + "\nimport VornGone.Module\n");
    qmldir.close();
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QML_IMPORT_PATH"), imports.path());
    const Run run = wallet({QStringLiteral("--layout-test"), QStringLiteral("680")}, VORN_WALLET_PROGRAM, true, extra);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.output.contains(QStringLiteral("The QML module %1 cannot be loaded").arg(module)), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("install the Debian package %1.").arg(package)), qPrintable(run.output));
    // No window was laid out.
    QVERIFY2(!run.output.contains(QStringLiteral("Layout 680x")), qPrintable(run.output));
  }

  // A start removes the session folder that a killed run left in the
  // temporary folder, and none of a run still running.
  void killedRunsFolderGoesAtTheNextStart()
  {
    QTemporaryDir temp;
    TestProcess killed;
    QVERIFY(probeWaiting(killed, temp));
    const QStringList left = runFolders(temp);
    QCOMPARE(left.size(), 1);
    killed.kill();
    QVERIFY(killed.waitForFinished(10000));
    QCOMPARE(runFolders(temp), left);

    TestProcess running;
    QVERIFY(probeWaiting(running, temp));
    const QStringList kept = runFolders(temp);
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept != left);
    TestProcess next;
    QVERIFY(probeWaiting(next, temp));
    const QStringList both = runFolders(temp);
    QCOMPARE(both.size(), 2);
    QVERIFY(both.contains(kept[0]));

    // Ended the ordinary way, a run takes its own folder along.
    running.terminate();
    next.terminate();
    QVERIFY(running.waitForFinished(30000) && next.waitForFinished(30000));
    QCOMPARE(runFolders(temp), QStringList());
  }

  // A session that ends the program while its window is still loading gets
  // the ordinary quit once the window is there: the run's folder goes with it.
  void endedWhileLoadingQuitsTheOrdinaryWay()
  {
    QTemporaryDir temp;
    TestProcess run;
    QVERIFY(probeWaiting(run, temp, {QStringLiteral("slowly")}));
    QCOMPARE(runFolders(temp).size(), 1);
    run.terminate();
    QVERIFY(run.waitForFinished(30000));
    const QByteArray output = run.readAll();
    QVERIFY2(run.exitStatus() == TestProcess::NormalExit && run.exitCode() == 0, output.constData());
    QCOMPARE(runFolders(temp), QStringList());
  }

  void captureInMissingFolder()
  {
    const Run run = wallet({QStringLiteral("--layout-test"), QStringLiteral("680"), QStringLiteral("--capture"),
                            root + QStringLiteral("/missing/w")});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.failures, QStringList{QStringLiteral("cover screenshot saved")});
    QVERIFY(!run.output.contains(QStringLiteral("Layout 680")));
  }
};

int main(int argc, char **argv)
{
  // The programs run under a private home, whose settings the test writes too.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Orvane Coin"));
  QCoreApplication::setApplicationName(QStringLiteral("VORN Wallet"));
  StartupTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "startup_test.moc"
