// The shell's language, start-at-login switch and book, each in a private
// HOME and XDG configuration folder.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

#include "gui/services/biblereader.h"
#include "gui/app/desktopstartup.h"
#include "gui/app/preferences.h"
#include "test_process.h"

namespace
{
// Both the tests and the child process write and read the stored choice under this key. main()
// must have set the organization and application names first, as every default-constructed
// QSettings here depends on them.
const QString languageKey = QStringLiteral("interface/language");

// One start of the program's language choice in a fresh process, so that the
// system locale is the one given.
QStringList firstStart(const QString &locale, const QString &stored)
{
  // This folder is the child's whole home. It is deleted on return, so no stored choice passes
  // from one data row to the next.
  QTemporaryDir home;
  TestProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), locale);
  env.insert(QStringLiteral("LANG"), locale);
  // main() in the child takes this folder as its root instead of making its own. The child derives
  // HOME and the XDG folders from it, overriding those inherited from this process.
  env.insert(QStringLiteral("VORN_TEST_HOME"), home.path());
  child.setProcessEnvironment(env);
  // The program starts itself again. An empty `stored` still travels as an argument of its own, so
  // the child sees argc == 3, which main() requires before it takes the child branch.
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--language-child"), stored});
  // A child that does not finish within a minute gives an empty list, which cannot equal the three
  // fields firstLanguage() expects.
  if (!child.waitForFinished(60000))
    return {};
  // The child prints exactly three fields parted by single spaces and no newline, so the last
  // field is a bare 0 or 1. Anything else printed to standard output would break the comparison.
  return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
}

// Child side of firstStart(). The stored value has to be in the settings before Preferences is
// constructed, because the constructor is what chooses the language; nothing is called on the
// object afterwards except the getter.
int languageChild(int argc, char **argv)
{
  QGuiApplication app(argc, argv);
  QSettings settings;
  // An empty argument means a first start: the key is left absent, not set to an empty string.
  if (qstrlen(argv[2]) > 0)
    settings.setValue(languageKey, QString::fromUtf8(argv[2]));
  settings.sync();
  QQmlApplicationEngine engine;
  Preferences preferences(engine);
  // Translated by the catalogue in force, if any.
  const QString text = QCoreApplication::translate("MobileTools", "VORN: nová příchozí platba");
  // The fields are the language in force, the value now under the key, and whether a catalogue
  // changed the text. The source texts are Czech, so without a catalogue translate() hands the
  // text back unchanged and the last field is 0.
  printf("%s %s %d", qPrintable(preferences.language()), qPrintable(QSettings().value(languageKey).toString()),
         text != QStringLiteral("VORN: nová příchozí platba"));
  return 0;
}

// Runs a tool to its end and returns standard output and error together, so a failing check can
// show the tool's own message. When `code` is given it receives the exit code, or -1 if the
// process did not report a normal exit.
QByteArray run(const QString &program, const QStringList &arguments, int *code = nullptr)
{
  TestProcess process;
  process.setProcessChannelMode(TestProcess::MergedChannels);
  process.start(program, arguments);
  process.waitForFinished(60000);
  if (code)
    *code = process.exitStatus() == TestProcess::NormalExit ? process.exitCode() : -1;
  return process.readAll();
}

// Texts lupdate finds in the given sources of src/gui must each have a
// translation in their context of both catalogues, and under "Runtime" too
// for the contexts named there. Every context in `expected` must be found.
void catalogued(const QStringList &files, const QStringList &runtime, QStringList expected = {})
{
  // A failing QVERIFY in this helper returns from the helper only, not from the test that called
  // it. Callers therefore make the call their last statement.
  QTemporaryDir dir;
  QStringList arguments;
  for (const QString &file : files)
    arguments << QStringLiteral(VORN_SOURCE_DIR "/src/gui/") + file;
  // lupdate writes its findings to a new file in the temporary folder, so the project's own
  // translation files are neither read nor changed.
  arguments << QStringLiteral("-silent") << QStringLiteral("-ts") << dir.filePath(QStringLiteral("found.ts"));
  int code = 0;
  const QByteArray out = run(QStringLiteral("/usr/lib/qt6/bin/lupdate"), arguments, &code);
  QVERIFY2(code == 0, out.constData());
  QFile foundFile(dir.filePath(QStringLiteral("found.ts")));
  QVERIFY(foundFile.open(QIODevice::ReadOnly));
  const QString found = QString::fromUtf8(foundFile.readAll());
  // A context spans many lines, hence the dot that matches newlines. The lazy groups stop at the
  // first closing tag; greedy ones would swallow all contexts into one match. Capture 1 is the
  // context's name, capture 2 its body with the messages.
  static const QRegularExpression context(QStringLiteral("<name>(.*?)</name>(.*?)</context>"),
                                          QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression source(QStringLiteral("<source>(.*?)</source>"),
                                         QRegularExpression::DotMatchesEverythingOption);
  int texts = 0;
  for (const char *lang : {"en", "de"})
  {
    QTranslator catalogue;
    // The catalogue is loaded but not installed, so the lookups below ask this one language alone
    // and an absent text comes back empty instead of falling back to the source.
    QVERIFY(catalogue.load(QStringLiteral(":/i18n/vorn_") + QLatin1String(lang) + QStringLiteral(".qm")));
    for (auto c = context.globalMatch(found); c.hasNext();)
    {
      const QRegularExpressionMatch block = c.next();
      const QString name = block.captured(1);
      // `expected` is a private copy, crossed off as contexts turn up. The first language's pass
      // already removes the names found; the second finds nothing more to remove.
      expected.removeAll(name);
      // From here to the end of the loop body this name hides the regular expression above; the
      // outer iterator was made from that expression before the loop began.
      const QByteArray context = name.toUtf8();
      for (auto m = source.globalMatch(block.captured(2)); m.hasNext();)
      {
        QString text = m.next().captured(1);
        // The catalogue is keyed by the plain text, so the XML entities are undone first. The
        // ampersand must come last: a source text of &lt; is stored as &amp;lt; and becomes &lt;
        // again, whereas undoing &amp; first would let the next step turn it into a bare <.
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QByteArray utf8 = text.toUtf8();
        QVERIFY2(!catalogue.translate(context.constData(), utf8.constData()).isEmpty(),
                 (context + ": " + utf8).constData());
        if (runtime.contains(name))
          QVERIFY2(!catalogue.translate("Runtime", utf8.constData()).isEmpty(), ("Runtime: " + utf8).constData());
        // Counted once for each language, so the total is twice the number of texts; only its
        // being above zero matters.
        ++texts;
      }
    }
  }
  // Names left over were never found by lupdate. Without this check a renamed or dropped context
  // would pass, having no texts to fail on.
  QVERIFY2(expected.isEmpty(), qPrintable(expected.join(QLatin1Char(' '))));
  QVERIFY(texts > 0);
}
}

// The tests run in one process and share one settings store and one autostart path. init() resets
// both, so no test may rely on what an earlier one stored.
class ShellServicesTest : public QObject
{
  Q_OBJECT

private slots:
  // Qt Test calls this before each test function and each data row. It removes the autostart entry
  // but not its folder, which may or may not exist when a test begins.
  void init()
  {
    QSettings().clear();
    QFile::remove(DesktopStartup::entryPath());
  }

  void firstLanguage_data()
  {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("translated");
    // An empty stored value stands for a first start, where the system locale decides; the region
    // does not matter, as the Austrian row shows.
    QTest::newRow("German system") << "de_DE.UTF-8" << "" << "de" << true;
    QTest::newRow("Austrian German") << "de_AT.UTF-8" << "" << "de" << true;
    // A system language without a catalogue gives Czech, the language of the source texts, so
    // nothing is translated.
    QTest::newRow("French system") << "fr_FR.UTF-8" << "" << "cs" << false;
    // A stored value outranks the system locale even when it is not accepted: EN on a German
    // system gives cs, not de. Codes are matched exactly, so en_GB in the next row is not
    // shortened to en either.
    QTest::newRow("stored wrong case") << "de_DE.UTF-8" << "EN" << "cs" << false;
    QTest::newRow("stored region") << "en_GB.UTF-8" << "en_GB" << "cs" << false;
    QTest::newRow("stored English") << "de_DE.UTF-8" << "en" << "en" << true;
  }

  void firstLanguage()
  {
    QFETCH(QString, locale);
    QFETCH(QString, stored);
    QFETCH(QString, language);
    QFETCH(bool, translated);
    const QStringList seen = firstStart(locale, stored);
    // The language appears twice because the choice must be in force and also written back: after
    // a stored EN the key holds cs.
    QCOMPARE(seen, (QStringList{language, language, translated ? "1" : "0"}));
  }

  void switchingRetranslatesLoadedPage()
  {
    // Stored before Preferences is built, so the test starts from English whatever the system
    // locale is.
    QSettings().setValue(languageKey, QStringLiteral("en"));
    QQmlApplicationEngine engine;
    Preferences preferences(engine);
    QCOMPARE(preferences.language(), QStringLiteral("en"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem { property string text: "
                      "qsTranslate(\"MobileTools\", \"VORN: nová příchozí platba\") }",
                      QUrl());
    // create() hands ownership to the caller. The page is declared after the engine and so is
    // destroyed before it.
    std::unique_ptr<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    QCOMPARE(page->property("text").toString(), QStringLiteral("VORN: new incoming payment"));

    QSignalSpy changed(&preferences, &Preferences::languageChanged);
    preferences.setLanguage(QStringLiteral("de"));
    QCOMPARE(changed.size(), 1);
    // The same object is read again, not a newly created one: the switch must make the engine
    // evaluate its translated bindings afresh.
    QCOMPARE(page->property("text").toString(), QStringLiteral("VORN: neue eingehende Zahlung"));
    QCOMPARE(QSettings().value(languageKey).toString(), QStringLiteral("de"));
    // A default-constructed QLocale shows the application's default locale, so the switch has to
    // set that as well as the catalogue.
    QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));

    preferences.setLanguage(QStringLiteral("cs"));
    QCOMPARE(page->property("text").toString(), QStringLiteral("VORN: nová příchozí platba"));

    // Unknown codes and the language in force change nothing.
    QSettings().setValue(languageKey, QStringLiteral("marker"));
    // The marker stands in for the stored language. If setLanguage() wrote anything, even the
    // value already in force, the marker would be gone.
    for (const char *code : {"cs", "fr", "EN", ""})
      preferences.setLanguage(QString::fromLatin1(code));
    // Two signals in all: one for the switch to de, one for the switch back to cs.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(QSettings().value(languageKey).toString(), QStringLiteral("marker"));
  }

  void screenshotsHeldInMemory()
  {
    QQmlApplicationEngine engine;
    {
      Preferences preferences(engine);
      QSignalSpy changed(&preferences, &Preferences::screenshotsChanged);
      preferences.setScreenshots(true);
      // Repeating the value in force must not signal again.
      preferences.setScreenshots(true);
      QCOMPARE(changed.size(), 1);
    }
    // A second object, built after the first is destroyed, starts with false. Had the setting been
    // stored, it would come back as true.
    QCOMPARE(Preferences(engine).screenshots(), false);
  }

  void catalogueIsComplete()
  {
    // Every message of the built catalogue carries a translation.
    QTemporaryDir dir;
    // lconvert is a separate program and cannot read this program's resources, so the catalogue is
    // copied out to a real file.
    QFile::copy(QStringLiteral(":/i18n/vorn_de.qm"), dir.filePath(QStringLiteral("de.qm")));
    int code = 0;
    const QByteArray out = run(QStringLiteral("/usr/lib/qt6/bin/lconvert"),
                               {QStringLiteral("-i"), dir.filePath(QStringLiteral("de.qm")), QStringLiteral("-o"),
                                dir.filePath(QStringLiteral("de.ts"))}, &code);
    QVERIFY2(code == 0, out.constData());
    QFile ts(dir.filePath(QStringLiteral("de.ts")));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    const QByteArray text = ts.readAll();
    // Without this a conversion that yielded no messages would pass the next check.
    QVERIFY(text.contains("<message"));
    QVERIFY(!text.contains("unfinished"));
  }

  // No expected contexts are passed here, so beyond the translations themselves only the total of
  // texts found is checked.
  void everyTextOfTheServicesIsCatalogued()
  {
    // The services' status texts stand in their class's context and again
    // under "Runtime".
    catalogued({QStringLiteral("app/desktopstartup.cpp"), QStringLiteral("app/mobiletools.cpp"),
                QStringLiteral("services/walletupdates.cpp"), QStringLiteral("services/walletads.cpp"),
                QStringLiteral("services/devwallet.cpp"), QStringLiteral("services/devwallet_ledger.cpp"),
                QStringLiteral("wallet/wallet_draft.cpp")},
               {QStringLiteral("DesktopStartup"), QStringLiteral("MobileTools"), QStringLiteral("WalletUpdates"),
                QStringLiteral("WalletAds"), QStringLiteral("DevWallet"), QStringLiteral("Wallet")});
  }

  void everyTextOfTheWalletPagesIsCatalogued()
  {
    // The window, the wallet page with its chapters and the books manager; the
    // controllers' texts reach the pages as status texts, so also under "Runtime".
    const QDir wallet(QStringLiteral(VORN_SOURCE_DIR "/src/gui/wallet"));
    QStringList files;
    // Patterns take in new source files of these families by themselves, while a new QML page must
    // be added to the list below.
    for (const QString &file :
         wallet.entryList({QStringLiteral("nativewallet*.cpp"), QStringLiteral("walletbooks*.cpp"),
                           QStringLiteral("paymentvoice*.cpp")}, QDir::Files))
      files << QStringLiteral("wallet/") + file;
    for (const char *page : {"Main", "NativePage", "OverviewChapter", "SendChapter", "ContactsPanel", "ReceiveChapter",
                             "HistoryChapter", "HistoryDetail", "WordsChapter", "WalletDialogs", "BooksPage",
                             "AddressQr"})
      files << QStringLiteral("qml/VornWallet/") + QLatin1String(page) + QStringLiteral(".qml");
    // Two contexts need the extra "Runtime" entry, but all five in the last list must be found by
    // lupdate.
    catalogued(files, {QStringLiteral("NativeWallet"), QStringLiteral("WalletBooks")},
               {QStringLiteral("Main"), QStringLiteral("NativePage"), QStringLiteral("BooksPage"),
                QStringLiteral("NativeWallet"), QStringLiteral("WalletBooks")});
  }

  void everyTextOfTheNodePeerChatAndVoiceIsCatalogued()
  {
    const QDir gui(QStringLiteral(VORN_SOURCE_DIR "/src/gui"));
    QStringList files;
    // Both patterns are tried in both folders; one that matches nothing in a folder simply adds no
    // files.
    for (const char *folder : {"node", "peer"})
      for (const QString &file : QDir(gui.filePath(QLatin1String(folder)))
                                     .entryList({QStringLiteral("vornnode*.cpp"), QStringLiteral("vornpeer*.cpp")},
                                                QDir::Files))
        files << QLatin1String(folder) + QLatin1Char('/') + file;
    files << QStringLiteral("services/confessional.cpp") << QStringLiteral("common/twem_amount.cpp")
          << QStringLiteral("wallet/wallet_voice.cpp");
    // One list serves twice: these contexts must be found, and their texts must stand under
    // "Runtime" too.
    const QStringList contexts = {QStringLiteral("VornNodeHost"), QStringLiteral("VornPeer"),
                                  QStringLiteral("Confessional"), QStringLiteral("Wallet")};
    catalogued(files, contexts, contexts);
  }

  void everyStatusTextOfTheMinerIsCatalogued()
  {
    // The miner has no context of its own: its Czech status and event texts
    // are literals, shown through "Runtime".
    const QDir gui(QStringLiteral(VORN_SOURCE_DIR "/src/gui/miner"));
    // Matches only a literal in one piece with no quote inside. The text is taken as written in
    // the source, with escapes left undecoded.
    static const QRegularExpression literal(QStringLiteral("QStringLiteral\\(\"([^\"]*)\"\\)"));
    // One accented letter marks a text as Czech. Keys, file names and other plain ASCII literals
    // are passed over.
    static const QRegularExpression czech(QStringLiteral("[áéíóúůýčďěňřšťžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ]"));
    int texts = 0;
    for (const QString &file : gui.entryList({QStringLiteral("embedded_miner*.cpp"), QStringLiteral("mining.cpp"),
                                              QStringLiteral("randomx_mobile.cpp")},
                                             QDir::Files))
    {
      QFile source(gui.filePath(file));
      QVERIFY(source.open(QIODevice::ReadOnly));
      const QString code = QString::fromUtf8(source.readAll());
      for (auto m = literal.globalMatch(code); m.hasNext();)
      {
        const QString text = m.next().captured(1);
        if (!text.contains(czech))
          continue;
        for (const char *lang : {"en", "de"})
        {
          QTranslator catalogue;
          QVERIFY(catalogue.load(QStringLiteral(":/i18n/vorn_") + QLatin1String(lang) + QStringLiteral(".qm")));
          QVERIFY2(!catalogue.translate("Runtime", text.toUtf8().constData()).isEmpty(),
                   qPrintable(file + QStringLiteral(": ") + text));
        }
        ++texts;
      }
    }
    QVERIFY(texts > 0);
  }

  void autostartSwitch()
  {
    DesktopStartup startup;
    QVERIFY(!startup.enabled());
    QSignalSpy changed(&startup, &DesktopStartup::changed);
    startup.setEnabled(true);
    // The second call finds the switch already on and must not signal; the same holds for the
    // repeated switching off below.
    startup.setEnabled(true);
    QCOMPARE(changed.size(), 1);
    QVERIFY(startup.enabled());
    QVERIFY(startup.error().isEmpty());
    QCOMPARE(DesktopStartup::entryPath(),
             qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/OrvaneCoinWallet.desktop"));
    QFile entry(DesktopStartup::entryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    // The entry has to start the running program, here the test itself, with its path quoted by
    // execLine().
    QVERIFY(entry.readAll().contains(DesktopStartup::execLine(QCoreApplication::applicationFilePath()).toUtf8()));
    startup.setEnabled(false);
    startup.setEnabled(false);
    QCOMPARE(changed.size(), 2);
    QVERIFY(!startup.enabled());
  }

  void autostartEntryLeftByAnotherCopy()
  {
    // Opening a file for writing does not create missing folders, and init() does not promise this
    // one.
    QDir().mkpath(QFileInfo(DesktopStartup::entryPath()).absolutePath());
    QFile old(DesktopStartup::entryPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(DesktopStartup::entryText(QStringLiteral("/elsewhere/vorn-wallet")));
    // Closing flushes the text to disk before DesktopStartup looks at it, and lets the same QFile
    // be opened for reading later.
    old.close();
    DesktopStartup startup;
    QSignalSpy changed(&startup, &DesktopStartup::changed);
    // An entry that starts another program still counts as enabled. Switching on is then no
    // change: there is no signal, and the other copy's path stays in the file.
    QVERIFY(startup.enabled());
    startup.setEnabled(true);
    QCOMPARE(changed.size(), 0);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll().contains("/elsewhere/vorn-wallet"));
  }

  void autostartFolderRefused()
  {
    // A file where the autostart folder belongs: the entry cannot be written
    // (a read-only folder stops no one running as root).
    const QString folder = QFileInfo(DesktopStartup::entryPath()).absolutePath();
    // The folder may be left from an earlier test, and a file cannot take its name until it is
    // gone.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DesktopStartup startup;
    QSignalSpy changed(&startup, &DesktopStartup::changed);
    startup.setEnabled(true);
    // The signal comes although the switch stays off, because error() has changed and whoever
    // shows it must learn of it.
    QCOMPARE(changed.size(), 1);
    QVERIFY(!startup.enabled());
    QCOMPARE(startup.error(), QStringLiteral("Nastavení spuštění se systémem se nepodařilo uložit."));
    // With the blocker gone neither file nor folder exists, so the next call must create the
    // folder itself, and its success must clear the error.
    QFile::remove(folder);
    startup.setEnabled(true);
    QVERIFY(startup.enabled());
    QVERIFY(startup.error().isEmpty());
    startup.setEnabled(false);
  }

  void autostartExecForAwkwardPaths_data()
  {
    QTest::addColumn<QString>("program");
    QTest::newRow("space") << "/opt/VORN Wallet/vorn-wallet";
    // A percent sign begins a field code in an Exec line, so a literal one has to be escaped.
    QTest::newRow("percent") << "/opt/100%/vorn-wallet";
    QTest::newRow("quote") << "/opt/say \"amen\"/vorn-wallet";
    // Joins the characters that need quoting or escaping in an Exec line; %u would be a real field
    // code if left as it is.
    QTest::newRow("all with shell signs") << "/home/a b/%u $HOME `x` \\ \"q\"/vorn-wallet";
  }

  void autostartExecForAwkwardPaths()
  {
    QFETCH(QString, program);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OrvaneCoinWallet.desktop"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text is written directly, without the switch, so the program path need not exist.
    file.write(DesktopStartup::entryText(program));
    file.close();
    int code = 0;
    const QByteArray validation = run(QStringLiteral("desktop-file-validate"), {path}, &code);
    if (code == -1)
      QSKIP("desktop-file-validate is not installed");
    QVERIFY2(code == 0 && validation.trimmed().isEmpty(), validation.constData());
    const QByteArray argv = run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral(VORN_GUI_TEST_DIR "/exec_reader.py"), path});
    QCOMPARE(argv.trimmed(), QStringLiteral("['%1']").arg(program).replace(QStringLiteral("\\"), QStringLiteral("\\\\")).toUtf8());
  }

  void bibleEditions()
  {
    BibleReader reader;
    for (const char *code : {"cs", "de", "en"})
    {
      const QVariantMap edition = reader.edition(QString::fromLatin1(code));
      QCOMPARE(edition.value(QStringLiteral("version")).toString(), QStringLiteral("0.4.2"));
      QCOMPARE(edition.value(QStringLiteral("language")).toString(), QString::fromLatin1(code));
      const QVariantList sections = edition.value(QStringLiteral("sections")).toList();
      // Checked before sections.at(0) and at(1) below, since a failed comparison leaves the test
      // and keeps those reads in range.
      QCOMPARE(sections.size(), 76);
      int chapters = 0;
      int rows = 0;
      for (const QVariant &section : sections)
        for (const QVariant &chapter : section.toMap().value(QStringLiteral("chapters")).toList())
        {
          ++chapters;
          rows += chapter.toMap().value(QStringLiteral("rows")).toList().size();
        }
      // The same totals hold for all three languages, so an edition that lost or gained a chapter
      // or row in translation is caught.
      QCOMPARE(chapters, 281);
      QCOMPARE(rows, 1421);
      // Section 0 carries the cover, so the numbered text begins at section 1.
      const QVariantMap first = sections.at(1).toMap().value(QStringLiteral("chapters")).toList().at(0).toMap();
      QCOMPARE(first.value(QStringLiteral("image")).toString(), QStringLiteral("file0.jpg"));
      QCOMPARE(first.value(QStringLiteral("rows")).toList().at(0).toMap().value(QStringLiteral("id")).toString(),
               QStringLiteral("VORN.001.001.001"));
      const QString cover = sections.at(0).toMap().value(QStringLiteral("chapters")).toList().at(0).toMap()
                              .value(QStringLiteral("image")).toString();
      QImage image(QStringLiteral(":/biblia/") + cover);
      QCOMPARE(image.size(), QSize(917, 1300));
    }
    // Unknown codes, wrong case, an empty code and a path in place of a code all give an empty
    // map.
    for (const char *code : {"fr", "EN", "", "../biblia/cs"})
      QVERIFY(reader.edition(QString::fromLatin1(code)).isEmpty());
    // assetBase() is a URL for QML. Dropping its first three characters, qrc, leaves the :/ form
    // that QImage can open.
    QCOMPARE(QImage(reader.assetBase().mid(3) + QStringLiteral("druhy-breh.jpg")).size(), QSize(1536, 1024));
  }

  void readingPlace()
  {
    BibleReader reader;
    // With the settings cleared by init() this is the default place.
    QCOMPARE(reader.savedPlace(), QPoint(1, 0));
    reader.remember(0, 0);
    QCOMPARE(reader.savedPlace(), QPoint(0, 0));
    // The place is stored as given, with no check against the book's 76 sections, so callers must
    // cope with a place that does not exist.
    reader.remember(999, 999);
    QCOMPARE(reader.savedPlace(), QPoint(999, 999));
    // A value that cannot be read as a point gives 0, 0, not the default of 1, 0, which applies
    // only while the key is absent.
    QSettings().setValue(QStringLiteral("bible/readingPlace"), QStringLiteral("not a point"));
    QCOMPARE(reader.savedPlace(), QPoint(0, 0));
  }
};

int main(int argc, char **argv)
{
  // A private home for settings and the autostart folder.
  QTemporaryDir home;
  // A child started by firstStart() uses the folder its parent made and reads back; otherwise the
  // temporary folder above serves until main() returns.
  const QString root = qEnvironmentVariableIsSet("VORN_TEST_HOME") ? qEnvironmentVariable("VORN_TEST_HOME") : home.path();
  // The variables must be set before the first QSettings or application object, since Qt derives
  // its paths from them.
  qputenv("HOME", root.toUtf8());
  qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
  QCoreApplication::setOrganizationName(QStringLiteral("Orvane Coin"));
  QCoreApplication::setApplicationName(QStringLiteral("VORN Wallet"));
  // Handled before Qt Test sees the arguments. Each branch makes its own QGuiApplication, so a
  // process never holds two.
  if (argc == 3 && qstrcmp(argv[1], "--language-child") == 0)
    return languageChild(argc, argv);
  QGuiApplication app(argc, argv);
  ShellServicesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "shell_services_test.moc"
