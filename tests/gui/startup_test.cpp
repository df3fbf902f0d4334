// The desktop wallet program itself, offscreen under a private home: its
// options, the widths it refuses, and the layout self-test of the real window.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// What one start of the program left behind; failures holds just the names of the failed layout
// checks, cut out of output.
struct Run
{
  // Stays -1 when the program did not start, ran out of time or crashed, so a comparison with 0 or
  // 1 fails in those cases too.
  int code = -1;
  QString output;
  QStringList failures;
};

// Checks of the window and the wallet page, whose pages are in the tree.
const QStringList windowChecks = {
  "starts closed", "cover button has a touch target and fits", "cover screenshot saved", "cover opens",
  "native recovery chapter exists", "all items present", "open book fits window",
  "wide navigation is visible and the mobile toolbar starts folded", "page stays inside viewport",
  "form field fits and has a touch target", "chapter navigates", "locked form can scroll",
  "payment control exists in the actual page", "open screenshot saved", "own node screenshot saved",
  "close restores the cover"};
}

// Each test starts the wallet program as a child through wallet() and judges it by exit code,
// printed lines and files left on disk. The home folder lasts as long as this object, so settings
// one run writes are still there for the next.
class StartupTest : public QObject
{
  Q_OBJECT

  QTemporaryDir home;

  Run wallet(const QStringList &arguments, const char *program = VORN_WALLET_PROGRAM)
  {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and both XDG folders move together, since a program that found just one of them
    // unchanged could still reach the user's real files.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    process.setProcessEnvironment(env);
    // One stream for both channels lets the tests find a line whether it was printed to standard
    // output or standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromUtf8(program), arguments);
    Run run;
    if (!process.waitForFinished(120000))
      return run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    // The prefix is 21 characters long, so "Layout check failed: cover opens" is stored as "cover
    // opens", ready to compare with windowChecks.
    for (const QString &line : run.output.split(QLatin1Char('\n')))
      if (line.startsWith(QStringLiteral("Layout check failed: ")))
        run.failures << line.mid(21).trimmed();
    return run;
  }

private slots:
  void version()
  {
    const Run run = wallet({QStringLiteral("--version")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.output.contains(QStringLiteral("VORN Wallet 1.0.20")), qPrintable(run.output));
  }

  // 299 and 2001 lie one outside the widths 300 and 2000 that layoutRun uses; the last row exceeds
  // 2147483647, the largest 32-bit int.
  void refusedWidths_data()
  {
    QTest::addColumn<QString>("width");
    QTest::newRow("299") << "299";
    QTest::newRow("2001") << "2001";
    QTest::newRow("abc") << "abc";
    QTest::newRow("beyond int") << "99999999999";
  }

  // A refusal must come before any layout work: exit code 1, no line mentioning a layout, and no
  // screenshot in the folder.
  void refusedWidths()
  {
    QFETCH(QString, width);
    QTemporaryDir shots;
    const Run run = wallet({QStringLiteral("--layout-test"), width, QStringLiteral("--capture"), shots.filePath("w")});
    QCOMPARE(run.code, 1);
    QVERIFY(!run.output.contains(QStringLiteral("Layout")));
    QVERIFY(QDir(shots.path()).isEmpty());
  }

  // 679 and 680 sit on either side of the switch from a single page to a spread, where the
  // expected window height also goes from 720 to 780.
  void layoutRun_data()
  {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("pages");
    QTest::newRow("300") << 300 << 720 << "single";
    QTest::newRow("679") << 679 << 720 << "single";
    QTest::newRow("680") << 680 << 780 << "spread";
    QTest::newRow("2000") << 2000 << 780 << "spread";
  }

  // The exit code is not compared, because failures outside windowChecks are tolerated here. Each
  // screenshot must have exactly the size of the window.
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
    // The window and the wallet page pass; the other pages' checks wait for their pages.
    for (const QString &failure : run.failures)
      QVERIFY2(!windowChecks.contains(failure), qPrintable(failure));
    for (const char *suffix : {"-closed.png", "-open.png", "-node.png"})
      QCOMPARE(QImageReader(shots.filePath(QStringLiteral("w") + QLatin1String(suffix))).size(), QSize(width, height));
    // The run used test-only settings, never the user's.
    QVERIFY(!QDir(home.filePath(QStringLiteral("config/Orvane Coin"))).exists());
    // Qt's test mode for standard paths puts settings under .qttest in HOME, which is why this
    // folder is not below the XDG one.
    QVERIFY(QDir(home.filePath(QStringLiteral(".qttest/config/VORN-Wallet-QA"))).exists());
  }

  // Runs the probe program instead of the wallet; comparing the whole list proves that the one
  // expected check fails and no other does.
  void pageSetWithoutPasswordField()
  {
    const Run run = wallet({QStringLiteral("--layout-test"), QStringLiteral("680")}, VORN_LAYOUT_PROBE);
    QCOMPARE(run.code, 1);
    QCOMPARE(run.failures, QStringList{QStringLiteral("all items present")});
  }

  // Nothing creates the folder "missing", so the first screenshot cannot be saved. The run must
  // stop there: one failure, and no line with measurements.
  void captureInMissingFolder()
  {
    const Run run = wallet({QStringLiteral("--layout-test"), QStringLiteral("680"), QStringLiteral("--capture"),
                            home.filePath(QStringLiteral("missing/w"))});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.failures, QStringList{QStringLiteral("cover screenshot saved")});
    QVERIFY(!run.output.contains(QStringLiteral("Layout 680")));
  }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
