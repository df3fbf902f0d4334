// Archive listings and unpacked trees of the node runtime. Listings are the
// real output of GNU tar and of bsdtar for archives written by GNU tar and
// by Python's tarfile (make_node_archives.py).
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "gui/node/vornnode_runtime.h"
#include "test_process.h"

namespace
{
// A tool that is missing or fails to start gives empty output, which realListings() turns into a
// failure by requiring names.
QByteArray listing(const QString &tool, const QString &flags, const QString &archive)
{
  TestProcess process;
  process.start(tool, {flags, archive});
  process.waitForFinished(60000);
  return process.readAllStandardOutput();
}

// Makes two nested directories and the given number of files, so the tree has files + 2 entries.
// The first file gets the size, the rest are empty. False means that the tree could not be built.
bool makeTree(const QString &directory, int files, qint64 size = 1)
{
  if (!QDir().mkpath(directory + "/VORN-Node-1.4.2/bin"))
    return false;
  for (int i = 0; i < files; ++i)
  {
    QFile file(QStringLiteral("%1/VORN-Node-1.4.2/bin/f%2").arg(directory).arg(i));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(i == 0 ? size : 0))
      return false;
  }
  return true;
}
}  // namespace

class RuntimeTest : public QObject
{
  Q_OBJECT

  QTemporaryDir dir;

private slots:
  // The archives are written once for all rows. A failure here makes Qt Test skip the other tests.
  void initTestCase()
  {
    QCOMPARE(TestProcess::execute(VORN_PYTHON, {VORN_GUI_TEST_DIR "/make_node_archives.py", dir.path()}), 0);
  }

  // Each of the 16 archives is listed by both tools, which gives 32 rows. The pairs path-1024 and
  // path-1025, members-4096 and members-4097 sit on either side of a limit.
  void realListings_data()
  {
    QTest::addColumn<QString>("archive");
    QTest::addColumn<bool>("safe");
    const QList<QPair<const char *, bool>> archives = {
        {"gnu", true},          {"plain", true},        {"path-1024", true},   {"members-4096", true},
        {"symlink", false},     {"hardlink", false},    {"parent", false},     {"inner-parent", false},
        {"dot", false},         {"two-tops", false},    {"backslash", false},  {"colon", false},
        {"absolute", false},    {"path-1025", false},   {"members-4097", false}, {"fifo", false},
    };
    for (const char *tool : {"/usr/bin/tar", "bsdtar"})
      for (const auto &a : archives)
        QTest::addRow("%s %s", tool, a.first) << QString::fromLatin1(a.first) << a.second;
  }

  void realListings()
  {
    QFETCH(QString, archive);
    QFETCH(bool, safe);
    // The row name carries the tool: "bsdtar path-1024" gives "bsdtar". A tool path with a space
    // in it would be cut short.
    const QString tool = QString::fromLatin1(QTest::currentDataTag()).section(' ', 0, 0);
    const QString path = dir.filePath(archive + ".tar.gz");
    const QByteArray names = listing(tool, "-tf", path);
    const QByteArray verbose = listing(tool, "-tvf", path);
    QVERIFY(!names.isEmpty());
    // A marker that shows whether the root was written: a refused listing must leave the caller's
    // string as it was.
    QString root = QStringLiteral("unset");
    QCOMPARE(vorn_node::safeArchiveListing(names, verbose, root), safe);
    QCOMPARE(root, safe ? QStringLiteral("VORN-Node-1.4.2") : QStringLiteral("unset"));
  }

  void listingForms()
  {
    const QByteArray names = "top/\ntop/bin/\ntop/bin/vornd\n";
    const QByteArray verbose = "drwx top/\ndrwx top/bin/\n-rwx top/bin/vornd\n";
    struct Case
    {
      const char *name;
      QByteArray names;
      QByteArray verbose;
      bool safe;
    };
    // Both listings must have the same number of entries, with blank lines ignored. The size cases
    // therefore pad with newlines, so that only the byte count decides: 1048576 bytes of names
    // pass and 1048577 do not. The NUL case gives its length of 8 because a plain string would end
    // at the NUL.
    const QList<Case> cases = {
        {"as listed", names, verbose, true},
        {"CRLF line ends", "top/\r\ntop/bin/\r\ntop/bin/vornd\r\n", "drwx top/\r\ndrwx top/bin/\r\n-rwx top/bin/vornd\r\n",
         true},
        {"blank lines", "\n" + names + "\n\n", "\r\n" + verbose + "\n", true},
        {"verbose a line short", names, "drwx top/\n-rwx top/bin/vornd\n", false},
        {"verbose a line long", names, verbose + "-rwx top/extra\n", false},
        {"empty names", QByteArray(), QByteArray(), false},
        {"only blank lines", "\n\n", QByteArray(), false},
        {"NUL in a name", QByteArray("top/a\0b\n", 8), "-rwx x\n", false},
        {"device", names, "drwx top/\ndrwx top/bin/\ncrwx top/bin/vornd\n", false},
        {"names over 1 MiB", names + QByteArray(1048577 - names.size(), '\n'), verbose, false},
        {"names of exactly 1 MiB", names + QByteArray(1048576 - names.size(), '\n'), verbose, true},
        {"verbose over 2 MiB", names, verbose + QByteArray(2097153 - verbose.size(), '\n'), false},
    };
    for (const Case &c : cases)
    {
      QString root;
      QVERIFY2(vorn_node::safeArchiveListing(c.names, c.verbose, root) == c.safe, c.name);
    }
  }

  // The unpacked tree below a data root reached through a symbolic link, as
  // when XDG_DATA_HOME names one: every entry's canonical path differs from
  // the path as built, yet nothing leaves the runtime directory.
  void treeBelowASymlinkedDataRoot()
  {
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(home.filePath("real")));
    QVERIFY(QFile::link(home.filePath("real"), home.filePath("linked")));
    // Set just for the one lookup below, which reads the variable when called, and removed right
    // after it.
    qputenv("XDG_DATA_HOME", home.filePath("linked").toUtf8());
    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    qunsetenv("XDG_DATA_HOME");
    // Guards the steps below: had the variable not taken effect, the tree would be built in the
    // user's real data folder.
    QVERIFY(dataRoot.startsWith(home.filePath("linked")));
    const QString runtime = dataRoot + "/verified-node/runtime-abc123";
    QVERIFY(makeTree(runtime, 3));
    QVERIFY(vorn_node::runtimeTreeAllowed(runtime));

    // A link inside is refused however it is reached.
    QVERIFY(QFile::link(runtime + "/VORN-Node-1.4.2/bin/f0", runtime + "/VORN-Node-1.4.2/bin/alias"));
    // The link's target lies inside the runtime, so being a link is enough for a refusal. The next
    // check shows that a missing directory is refused too, not taken for an empty tree.
    QVERIFY(!vorn_node::runtimeTreeAllowed(runtime));
    QVERIFY(!vorn_node::runtimeTreeAllowed(dataRoot + "/verified-node/missing"));
  }

  void treeLimits()
  {
    struct Case
    {
      const char *name;
      int files;
      qint64 size;
      bool allowed;
    };
    // Two directories come before the files; files of 0 bytes but the first (sparse).
    const QList<Case> cases = {
        {"8192 entries", 8190, 1, true},
        {"8193 entries", 8191, 1, false},
        {"536870912 bytes", 1, 536870912, true},
        {"536870913 bytes", 1, 536870913, false},
    };
    for (const Case &c : cases)
    {
      QTemporaryDir runtime;
      QVERIFY(makeTree(runtime.path(), c.files, c.size));
      QVERIFY2(vorn_node::runtimeTreeAllowed(runtime.path()) == c.allowed, c.name);
    }
  }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(RuntimeTest)
#include "runtime_test.moc"
