// The release check and the advertising catalogue against a loopback origin
// (fakes/maker_origin.py) standing in for the maker's.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "gui/services/walletads.h"
#include "gui/services/walletupdates.h"
#include "gui_test_support.h"
#include "maker_fake.h"
#include "private_home.h"
#include "test_origin.h"

// The test program publishes on the Windows channel (or on none).
QString channel = QStringLiteral("VORN-Wallet-%1-Windows-x64\\.zip");

namespace vorn_release
{
// Reads the variable at each call, so a test can switch the channel while running: noChannel
// empties it, and init puts the pattern back.
QString archivePattern()
{
  return channel;
}
}

namespace
{
// Status texts are compared as whole strings, so a change of wording in the services has to be
// repeated here.
const QString releaseFailed = QStringLiteral("Vydání se nepodařilo ověřit. Zkus to znovu.");
const QString noNewer = QStringLiteral("Novější verze peněženky není dostupná.");
const QString adsUnavailable = QStringLiteral("Katalog reklam VORN teď není dostupný.");
const QString adsUnreadable = QStringLiteral("Katalog reklam VORN nelze načíst.");
const QString noCampaign = QStringLiteral("Pro tvoje nastavení teď není schválená kampaň.");
const QString limitReached = QStringLiteral("Denní limit reklam je vyčerpán.");
const QString badPreferences = QStringLiteral("Ověř odměnu, denní limit a dvoupísmenný kód země.");

// A path without a host, so a page can use it as a relative link or put a host in front of it. The
// file name fits the pattern in channel.
QString archive(const QString &version)
{
  return QStringLiteral("/vorn/downloads/VORN-Wallet-%1-Windows-x64.zip").arg(version);
}

// By default it passes every filter: approved, an HTTPS link, a reward above the default minimum
// of 0.1, no country or region, and an hour left to run. The changes replace fields by name, so a
// test row shows just what it breaks.
QJsonObject campaign(const QString &id, const QJsonObject &changes = {})
{
  QJsonObject c{{"id", id},
                {"title", "Title " + id},
                {"text", "Text of " + id},
                {"reward", "1.5"},
                {"country", ""},
                {"region", ""},
                {"url", "https://example.org/" + id},
                {"approved", true},
                {"expires", QDateTime::currentSecsSinceEpoch() + 3600}};
  for (auto it = changes.begin(); it != changes.end(); ++it)
    c[it.key()] = it.value();
  return c;
}

// Whether the process lives: one ended but not reaped yet has ended.
bool living(pid_t pid)
{
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  // No entry under /proc means that the process has ended and has been reaped.
  if (!stat.open(QIODevice::ReadOnly))
    return false;
  const QByteArray text = stat.readAll();
  // The second field is the program name in parentheses, which may itself contain spaces or
  // parentheses, so the last closing one is looked for. In "42 (a) b) Z 1" the state letter stands
  // two characters after it, and Z marks a process that has ended but is not reaped.
  const qsizetype name = text.lastIndexOf(')');
  return name >= 0 && text.mid(name + 2, 1) != "Z";
}

// The version and the list are the envelope that WalletAds expects. The compact form leaves room
// for adsCatalogueReplies to pad it to an exact size.
QByteArray catalogue(const QJsonArray &campaigns)
{
  return QJsonDocument(QJsonObject{{"version", 1}, {"campaigns", campaigns}}).toJson(QJsonDocument::Compact);
}
}

// One loopback origin serves both services for the whole run. init resets everything the tests
// share: settings, request log, running version, channel and opened links.
class MakerServicesTest : public QObject
{
  Q_OBJECT

  MakerFake origin;
  // Links the services asked the desktop to open, caught by openUrl so that no browser starts.
  QList<QUrl> opened;

  // The origin answers this body at the path.
  void serve(const QString &path, const QByteArray &body, const QJsonObject &extra = {})
  {
    QVERIFY(origin.serve(path, body, extra));
  }

  // Counts from the last clearLog, which init calls, so the numbers belong to the current test.
  int requests() const { return origin.requestCount(); }

  // False when the check is still running at the time limit, so callers wrap it in QVERIFY.
  bool finished(WalletUpdates &updates)
  {
    return waitUntil([&] { return !updates.isChecking(); }, 20000);
  }

public slots:
  // Has to be a slot, as QDesktopServices calls it by name. It stands outside the private slots
  // because QtTest would take it for a test there.
  void openUrl(const QUrl &url) { opened << url; }

private slots:
  void initTestCase()
  {
    QVERIFY(origin.start());
    // Both schemes are caught: the download link follows the test origin, while campaigns use
    // HTTPS.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
  }

  void cleanupTestCase()
  {
    // The handlers point at this object and must go before it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  }

  void init()
  {
    // A stored automatic check would start requests by itself, and stored views or preferences
    // would change which campaign is chosen.
    QSettings().clear();
    origin.clearLog();
    // One step below the 1.0.21 that most pages here offer; newerVersionOffered sets its own.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.20"));
    channel = QStringLiteral("VORN-Wallet-%1-Windows-x64\\.zip");
    opened.clear();
  }

  // A host killed outright, whose destructors never run, takes the maker's
  // stand-in it holds along: left behind, the stand-in would keep its port
  // and read a script whose folder is gone.
  void standInEndsWithAKilledHost()
  {
    // What the killed host leaves in its temporary folder goes with this one.
    QTemporaryDir hostTemp;
    TestProcess host;
    host.setProcessEnvironment(environmentWithTemp(hostTemp.path()));
    host.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-maker")});
    // Also stops waiting when the host ends early, so a failed start is reported without using up
    // the time limit.
    QVERIFY(waitUntil([&] { return host.canReadLine() || host.state() == TestProcess::NotRunning; }, 20000));
    // An empty or unreadable line turns into 0. The check for a positive number matters for the
    // kill further down, because a pid of 0 would signal this program's whole process group.
    const pid_t maker = pid_t(host.readLine().trimmed().toLongLong());
    QVERIFY2(maker > 0 && living(maker), "the host started no stand-in");
    host.kill();
    QVERIFY(host.waitForFinished(5000));
    // The result is kept rather than verified at once: QVERIFY2 leaves the function on failure,
    // and the surviving process has to be killed before that.
    const bool ended = waitUntil([&] { return !living(maker); }, 5000);
    if (!ended)
      ::kill(maker, SIGKILL);
    QVERIFY2(ended, "the maker's stand-in outlived the host killed outright");
  }

  void newerVersionOffered_data()
  {
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QString>("status");
    QTest::newRow("older running") << "1.0.20" << "1.0.21" << "";
    // The page lists the running version as its highest, so the check succeeds but has nothing to
    // offer, which is a different status from a failed check.
    QTest::newRow("same running") << "1.0.21" << "" << noNewer;
  }

  void newerVersionOffered()
  {
    QFETCH(QString, running);
    QFETCH(QString, offer);
    QFETCH(QString, status);
    QCoreApplication::setApplicationVersion(running);
    // The maker's origin written out, as the real one stands (no port).
    const QString host = QUrl(QString::fromStdString(test_origin::value)).host();
    // Three ways of writing a link: double quotes, single quotes with a full address, and white
    // space around the equals sign. The highest version stands in the middle, so neither the first
    // nor the last link is the answer, and 1.0.9 comes last to show that 9 is compared as a number
    // and not as text, where it would beat 21.
    const QByteArray page = QStringLiteral("<html><a href=\"%1\">a</a>\n<a href='https://%2%3'>b</a>"
                                           "<li><a\thref = \"%4\">c</a>")
                              .arg(archive("1.0.20"), host, archive("1.0.21"), archive("1.0.9"))
                              .toUtf8();
    serve(QStringLiteral("/vorn/mainnet/"), page);
    WalletUpdates updates;
    updates.checkNow();
    // checkNow marks the check as running before it returns; the reply is handled later by the
    // event loop.
    QVERIFY(updates.isChecking());
    QCOMPARE(updates.statusText(), QStringLiteral("Kontroluji aktualizace…"));
    QVERIFY(finished(updates));
    QCOMPARE(updates.available(), offer);
    QCOMPARE(updates.statusText(), status);
    updates.openDownload();
    // The page gave this link without a port, yet the opened address is on the test origin
    // including its port. So the download address is built from the origin and not copied from the
    // page.
    QCOMPARE(opened, offer.isEmpty() ? QList<QUrl>()
                                     : QList<QUrl>{QUrl(QString::fromStdString(test_origin::value) + archive("1.0.21"))});
  }

  void unacceptableLinks_data()
  {
    // Each link would be newer than the running 1.0.20 if it were accepted. None is, and a page
    // without a usable link counts as a failed check, not as having no newer version.
    QTest::addColumn<QString>("link");
    QTest::newRow("other host") << "<a href=\"https://other.example" + archive("1.0.30") + "\">";
    // The attribute name is matched in lower case only.
    QTest::newRow("upper-case HREF") << "<a HREF=\"" + archive("1.0.30") + "\">";
    QTest::newRow("xhref") << "<a xhref=\"" + archive("1.0.30") + "\">";
    QTest::newRow("data-href") << "<a data-href=\"" + archive("1.0.30") + "\">";
    QTest::newRow("five-digit group") << "<a href=\"" + archive("1.0.10000") + "\">";
    // Read leniently this would be 1.2.3, which is newer than 1.0.20, so taking it would show up
    // as an offer.
    QTest::newRow("leading zero") << "<a href=\"" + archive("1.02.3") + "\">";
    QTest::newRow("other platform") << "<a href=\"/vorn/downloads/VORN-Wallet-1.0.30-Linux-x64.zip\">";
    // The address runs on to the end of the page without a closing quote, so there is no complete
    // link.
    QTest::newRow("no closing quote") << "<a href=\"" + archive("1.0.30") + ">";
  }

  void unacceptableLinks()
  {
    QFETCH(QString, link);
    serve(QStringLiteral("/vorn/mainnet/"), link.toUtf8());
    WalletUpdates updates;
    updates.checkNow();
    QVERIFY(finished(updates));
    QCOMPARE(updates.statusText(), releaseFailed);
    QVERIFY(updates.available().isEmpty());
  }

  void pageBounds_data()
  {
    QTest::addColumn<int>("size");
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QString>("offer");
    // The limit is 256 KiB, that is 262144 bytes, and a page of exactly that size is still read.
    QTest::newRow("at the limit") << 262144 << QJsonObject() << "1.0.21";
    QTest::newRow("one byte over") << 262145 << QJsonObject() << "";
    // This page and the next contain a good link, so the refusal comes from the kind of reply:
    // redirects are not followed, even within the same origin.
    QTest::newRow("redirect") << 1000 << QJsonObject{{"redirect", "/vorn/mainnet/"}} << "";
    QTest::newRow("not found") << 1000 << QJsonObject{{"status", 404}} << "";
  }

  void pageBounds()
  {
    QFETCH(int, size);
    QFETCH(QJsonObject, extra);
    QFETCH(QString, offer);
    QByteArray page = QStringLiteral("<a href=\"%1\">").arg(archive("1.0.21")).toUtf8();
    // The padding goes behind the link, so in the row one byte over the limit the link itself
    // arrives complete and the page is still refused.
    page += QByteArray(size - page.size(), ' ');
    serve(QStringLiteral("/vorn/mainnet/"), page, extra);
    WalletUpdates updates;
    updates.checkNow();
    QVERIFY(finished(updates));
    QCOMPARE(updates.available(), offer);
    QCOMPARE(updates.statusText(), offer.isEmpty() ? releaseFailed : QString());
  }

  void onlyOneCheckAtATime()
  {
    // The delay keeps the first check running while the second is asked for.
    serve(QStringLiteral("/vorn/mainnet/"), "<a href=\"" + archive("1.0.21").toUtf8() + "\">",
          QJsonObject{{"delay", 0.5}});
    WalletUpdates updates;
    updates.checkNow();
    // Created after the first call, so it records just the signals that the second call would
    // cause.
    QSignalSpy changed(&updates, &WalletUpdates::changed);
    updates.checkNow();
    QCOMPARE(changed.size(), 0);
    QVERIFY(finished(updates));
    QCOMPARE(requests(), 1);
    updates.checkNow();
    // A new check drops the earlier offer as soon as it starts, so the user is not shown an old
    // result meanwhile.
    QVERIFY(updates.available().isEmpty());
    QVERIFY(finished(updates));
  }

  void noOfferNothingOpened()
  {
    WalletUpdates updates;
    updates.openDownload();
    QVERIFY(opened.isEmpty());
    // Asking for a download without an offer is ignored silently, without a status text.
    QVERIFY(updates.statusText().isEmpty());
  }

  void noChannel()
  {
    channel.clear();
    WalletUpdates updates;
    updates.checkNow();
    // Without an archive pattern there is nothing to look for, so the call ends with a status and
    // no check starts.
    QVERIFY(!updates.isChecking());
    QCOMPARE(updates.statusText(), QStringLiteral("Pro tuto platformu není dostupný kanál aktualizací."));
  }

  void automaticChecks()
  {
    serve(QStringLiteral("/vorn/mainnet/"), "<a href=\"" + archive("1.0.21").toUtf8() + "\">");
    {
      WalletUpdates updates;
      // Lets the event loop run, so a check started by the constructor would show up. With nothing
      // stored, automatic checks are off.
      QTest::qWait(50);
      QCOMPARE(requests(), 0);
      QSignalSpy changed(&updates, &WalletUpdates::changed);
      // Setting the value it already has must not signal a change.
      updates.setAutomatic(false);
      QCOMPARE(changed.size(), 0);
      updates.setAutomatic(true);
      // Switching it on checks at once, without waiting for a timer. The object then goes out of
      // scope so that the next one has to read the stored setting.
      QVERIFY(updates.isChecking());
      QVERIFY(finished(updates));
      QCOMPARE(QSettings().value(QStringLiteral("updates/automatic")).toBool(), true);
      QCOMPARE(requests(), 1);
    }
    {
      // Stored on: the first check as soon as the event loop runs.
      WalletUpdates updates;
      // The constructor itself sends nothing, which gives the owner time to connect to the
      // signals.
      QVERIFY(!updates.isChecking());
      QVERIFY(waitUntil([&] { return updates.isChecking(); }, 5000));
      QVERIFY(finished(updates));
      QCOMPARE(requests(), 2);
      updates.setAutomatic(false);
      QCOMPARE(QSettings().value(QStringLiteral("updates/automatic")).toBool(), false);
      // Switching automatic checks off stores the choice and sends no further request.
      QCOMPARE(requests(), 2);
    }
  }

  void adsPreferences_data()
  {
    // An empty storedMinimum marks a row that save must refuse; the other stored values are then
    // empty as well.
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("storedMinimum");
    QTest::addColumn<QString>("storedCountry");
    QTest::addColumn<QString>("storedRegion");
    // Spaces around the values go, the decimal comma is stored as a point and the country in upper
    // case.
    QTest::newRow("spaces around") << "0,5" << 3 << " cz " << " Praha " << "0.5" << "CZ" << "Praha";
    QTest::newRow("thousands with no-break spaces") << "1\u00a0000\u202f000,5" << 24 << "" << "" << "1000000.5" << "" << "";
    QTest::newRow("thousands with a space") << "1 000,5" << 1 << "" << "" << "1000.5" << "" << "";
    QTest::newRow("leading point") << ".25" << 3 << "" << "" << "0.25" << "" << "";
    QTest::newRow("zero") << "0" << 3 << "" << "" << "" << "" << "";
    // The daily limit runs from 1 to 24; this row and the next lie just outside.
    QTest::newRow("limit 25") << "1" << 25 << "" << "" << "" << "" << "";
    QTest::newRow("limit 0") << "1" << 0 << "" << "" << "" << "" << "";
    QTest::newRow("three letters") << "1" << 3 << "CZE" << "" << "" << "" << "";
    // A region makes sense only together with a country, so it is refused alone.
    QTest::newRow("region without a country") << "1" << 3 << "" << "Praha" << "" << "" << "";
    QTest::newRow("nine decimals") << "0.123456789" << 3 << "" << "" << "" << "" << "";
    QTest::newRow("comma and point") << "1,000.5" << 3 << "" << "" << "" << "" << "";
    QTest::newRow("49-character region") << "1" << 3 << "CZ" << QString(49, 'r') << "" << "" << "";
    // Trimmed, this would be a plain 1. It is refused because the length is checked with the
    // spaces still there.
    QTest::newRow("31 characters") << QString(30, ' ') + "1" << 3 << "" << "" << "" << "" << "";
  }

  void adsPreferences()
  {
    QFETCH(QString, minimum);
    QFETCH(int, limit);
    QFETCH(QString, country);
    QFETCH(QString, region);
    QFETCH(QString, storedMinimum);
    QFETCH(QString, storedCountry);
    QFETCH(QString, storedRegion);
    WalletAds ads;
    const bool accepted = !storedMinimum.isEmpty();
    QCOMPARE(ads.save(minimum, limit, country, region), accepted);
    QCOMPARE(ads.statusText(), accepted ? QStringLiteral("Nabídka pro příjem reklam byla uložena.") : badPreferences);
    // A refused save leaves the default in force and writes nothing, so the lookup in the settings
    // below finds no value.
    QCOMPARE(ads.minimumText(), accepted ? storedMinimum : QStringLiteral("0.1"));
    QCOMPARE(QSettings().value(QStringLiteral("vornAds/minimum")).toString(), storedMinimum);
    QCOMPARE(ads.countryCode(), storedCountry);
    QCOMPARE(ads.regionText(), storedRegion);
    if (accepted)
      QCOMPARE(ads.limit(), limit);
  }

  void adsStoredValues_data()
  {
    QTest::addColumn<QVariant>("limit");
    QTest::addColumn<int>("read");
    // Stored numbers outside 1 to 24 are moved to the nearer end when read: -5 becomes 1 and 100
    // becomes 24.
    QTest::newRow("zero") << QVariant(0) << 1;
    QTest::newRow("negative") << QVariant(-5) << 1;
    QTest::newRow("over") << QVariant(100) << 24;
    QTest::newRow("in range") << QVariant(7) << 7;
  }

  void adsStoredValues()
  {
    QFETCH(QVariant, limit);
    QFETCH(int, read);
    // Written straight to the settings, since save would refuse such values. A stored minimum of 0
    // falls back to 0.1.
    QSettings().setValue(QStringLiteral("vornAds/dailyLimit"), limit);
    QSettings().setValue(QStringLiteral("vornAds/minimum"), QStringLiteral("0"));
    WalletAds ads;
    QCOMPARE(ads.limit(), read);
    QCOMPARE(ads.minimumText(), QStringLiteral("0.1"));
  }

  void adsCampaignChoice_data()
  {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<bool>("shown");
    QTest::newRow("plain") << QJsonObject() << true;
    // The viewer in the test accepts 0.1 and more and lives in CZ, Praha. Each row changes the
    // campaign against that.
    QTest::newRow("plain HTTP") << QJsonObject{{"url", "http://example.org/a"}} << false;
    QTest::newRow("user before the host") << QJsonObject{{"url", "https://user@example.org/a"}} << false;
    QTest::newRow("no host") << QJsonObject{{"url", "https:///a"}} << false;
    QTest::newRow("91-character title") << QJsonObject{{"title", QString(91, 't')}} << false;
    QTest::newRow("90-character title") << QJsonObject{{"title", QString(90, 't')}} << true;
    QTest::newRow("361-character text") << QJsonObject{{"text", QString(361, 't')}} << false;
    QTest::newRow("blank title") << QJsonObject{{"title", "   "}} << false;
    // Taken when the rows are built, so it has arrived or passed by the time of the check. A
    // campaign must expire later than the current moment.
    QTest::newRow("expires now") << QJsonObject{{"expires", now}} << false;
    QTest::newRow("not approved") << QJsonObject{{"approved", false}} << false;
    // One hundred-millionth below the minimum of 0.1. The next row meets it exactly and shows that
    // a catalogue may use a decimal comma too.
    QTest::newRow("reward below minimum") << QJsonObject{{"reward", "0.09999999"}} << false;
    QTest::newRow("reward at minimum") << QJsonObject{{"reward", "0,1"}} << true;
    QTest::newRow("unreadable reward") << QJsonObject{{"reward", "lots"}} << false;
    // Country codes in the catalogue must be in upper case; the change to upper case applies to
    // the user's own input. Regions are compared without regard to case.
    QTest::newRow("country in lower case") << QJsonObject{{"country", "cz"}} << false;
    QTest::newRow("country matches") << QJsonObject{{"country", "CZ"}} << true;
    QTest::newRow("region in another case") << QJsonObject{{"country", "CZ"}, {"region", "PRAHA"}} << true;
    QTest::newRow("other region") << QJsonObject{{"region", "Brno"}} << false;
    QTest::newRow("identifier with a capital") << QJsonObject{{"id", "Camp"}} << false;
    QTest::newRow("identifier starting with a hyphen") << QJsonObject{{"id", "-camp"}} << false;
  }

  void adsCampaignChoice()
  {
    QFETCH(QJsonObject, changes);
    QFETCH(bool, shown);
    WalletAds ads;
    QVERIFY(ads.save(QStringLiteral("0.1"), 3, QStringLiteral("CZ"), QStringLiteral("Praha")));
    serve(QStringLiteral("/vorn/mainnet/ads-campaigns.json"), catalogue({campaign("camp", changes)}));
    // Stands in for opening the wallet, which this test never does. Enabling the ads then starts
    // the search at once.
    ads.setWhileLocked(true);
    ads.setEnabled(true);
    QVERIFY(ads.isLoading());
    QVERIFY(waitUntil([&] { return !ads.isLoading(); }, 20000));
    QCOMPARE(ads.current().isEmpty(), !shown);
    QCOMPARE(ads.statusText(), shown ? QString() : noCampaign);
  }

  void adsFirstMatchAndDailyWindow()
  {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Seen exactly a day ago still counts; a view a second older does not.
    QSettings().setValue(QStringLiteral("vornAds/views"),
                         QVariantMap{{"first", now - 86400 + 5}, {"old", now - 86401}, {"future", now + 1000}});
    // The campaign called first was seen 86395 seconds ago, inside the day of 86400, and is passed
    // over. The view of old has run out by a second, so it is eligible again and stands before
    // second in the list.
    serve(QStringLiteral("/vorn/mainnet/ads-campaigns.json"),
          catalogue({campaign("first"), campaign("old", {{"reward", "9"}}), campaign("second")}));
    WalletAds ads;
    ads.save(QStringLiteral("0.1"), 2, QString(), QString());
    ads.setWalletOpen(true);
    ads.setEnabled(true);
    QVERIFY(waitUntil([&] { return !ads.isLoading(); }, 20000));
    QCOMPARE(ads.current().value(QStringLiteral("title")).toString(), QStringLiteral("Title old"));
    QCOMPARE(ads.current().value(QStringLiteral("url")).toString(), QStringLiteral("https://example.org/old"));
    QCOMPARE(ads.current().value(QStringLiteral("reward")).toString(), QStringLiteral("9"));
    const QVariantMap views = QSettings().value(QStringLiteral("vornAds/views")).toMap();
    // The view dated in the future is dropped as well, and old is back because showing it recorded
    // a new view. The map returns its keys sorted.
    QCOMPARE(views.keys(), (QStringList{"first", "old"}));

    // Two views in the window: the limit of two is reached.
    ads.dismissAd();
    ads.refresh();
    QCOMPARE(ads.statusText(), limitReached);
    // The limit is checked before anything is sent, so no request starts.
    QVERIFY(!ads.isLoading());

    // Dismissing cleared the current campaign, so there is nothing to open.
    ads.openAd();
    QVERIFY(opened.isEmpty());
  }

  void adsLockingAndWhileLocked()
  {
    serve(QStringLiteral("/vorn/mainnet/ads-campaigns.json"), catalogue({campaign("camp")}));
    WalletAds ads;
    ads.setEnabled(true);
    // Enabled alone is not enough: the wallet must be open, or ads allowed while it is locked.
    QCOMPARE(requests(), 0);
    ads.setWalletOpen(true);
    QVERIFY(waitUntil([&] { return !ads.isLoading() && !ads.current().isEmpty(); }, 20000));
    ads.openAd();
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/camp"))});
    // Locked: the campaign reads as gone and no search starts.
    ads.setWalletOpen(false);
    QVERIFY(ads.current().isEmpty());
    ads.refresh();
    QCOMPARE(requests(), 1);

    // The campaign was just shown and would be passed over for a day, so its view has to go before
    // the next search can find it.
    QSettings().remove(QStringLiteral("vornAds/views"));
    ads.setWhileLocked(true);
    QVERIFY(waitUntil([&] { return !ads.isLoading() && !ads.current().isEmpty(); }, 20000));
    QSignalSpy changed(&ads, &WalletAds::changed);
    ads.setWalletOpen(true);
    ads.setWalletOpen(false);
    // With ads allowed while locked, opening and locking the wallet change nothing that is shown,
    // so no signal is sent and the campaign stays.
    QCOMPARE(changed.size(), 0);
    QVERIFY(!ads.current().isEmpty());
  }

  void adsCatalogueReplies_data()
  {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QString>("status");
    QByteArray atLimit = catalogue({campaign("camp")});
    // Trailing spaces bring a good catalogue to the limit of 24 KiB, that is 24576 bytes, without
    // changing its meaning.
    atLimit += QByteArray(24576 - atLimit.size(), ' ');
    QTest::newRow("24576 bytes") << atLimit << QJsonObject() << "";
    // Too large, redirected or answered with an error status means unavailable. A reply that
    // arrives whole but has the wrong form means unreadable.
    QTest::newRow("24577 bytes") << atLimit + ' ' << QJsonObject() << adsUnavailable;
    QTest::newRow("redirect") << atLimit << QJsonObject{{"redirect", "/elsewhere"}} << adsUnavailable;
    QTest::newRow("server error") << atLimit << QJsonObject{{"status", 500}} << adsUnavailable;
    QTest::newRow("version 2") << QByteArray("{\"version\":2,\"campaigns\":[]}") << QJsonObject() << adsUnreadable;
    QTest::newRow("campaigns not a list") << QByteArray("{\"version\":1,\"campaigns\":{}}") << QJsonObject() << adsUnreadable;
    QTest::newRow("not JSON") << QByteArray("<html>") << QJsonObject() << adsUnreadable;
    QTest::newRow("empty list") << catalogue({}) << QJsonObject() << noCampaign;
    // An element that is not an object is skipped and does not spoil the campaigns after it.
    QTest::newRow("element not an object") << catalogue({1, campaign("camp")}) << QJsonObject() << "";
  }

  void adsCatalogueReplies()
  {
    QFETCH(QByteArray, body);
    QFETCH(QJsonObject, extra);
    QFETCH(QString, status);
    serve(QStringLiteral("/vorn/mainnet/ads-campaigns.json"), body, extra);
    WalletAds ads;
    ads.setWalletOpen(true);
    ads.setEnabled(true);
    QVERIFY(waitUntil([&] { return !ads.isLoading(); }, 20000));
    QCOMPARE(ads.statusText(), status);
    // An empty status is the sign of success, so a campaign is shown exactly in the rows without a
    // message.
    QCOMPARE(ads.current().isEmpty(), !status.isEmpty());
  }

  void adsLateReplyAfterDismiss()
  {
    serve(QStringLiteral("/vorn/mainnet/ads-campaigns.json"), catalogue({campaign("camp")}), {{"delay", 0.5}});
    WalletAds ads;
    ads.setWalletOpen(true);
    ads.setEnabled(true);
    QVERIFY(ads.isLoading());
    ads.dismissAd();
    QVERIFY(!ads.isLoading());
    // Created after the dismissal, whose own signal would otherwise be counted.
    QSignalSpy changed(&ads, &WalletAds::changed);
    // The request has to reach the origin first; the wait that follows is longer than its delay of
    // 0.5 seconds, so the reply would have been handled by then.
    QVERIFY(waitUntil([&] { return requests() == 1; }, 20000));
    QTest::qWait(700);
    QCOMPARE(changed.size(), 0);
    QVERIFY(ads.current().isEmpty());
    // A view is recorded when a campaign is shown, so one dismissed while loading does not use up
    // the daily limit.
    QVERIFY(!QSettings().contains(QStringLiteral("vornAds/views")));
  }
};

// The host that standInEndsWithAKilledHost kills outright: it holds a maker's
// stand-in, tells its pid and waits.
int holdMaker()
{
  MakerFake maker;
  // The parent notices this exit because it watches for the process ending as well as for a line.
  if (!maker.start())
    return 2;
  std::printf("%lld\n", static_cast<long long>(maker.processId()));
  // Output to a pipe is buffered, and this process does not exit by itself, so without the flush
  // the parent would wait for the pid in vain.
  std::fflush(stdout);
  // pause returns after a handled signal, hence the loop.
  for (;;)
    ::pause();
}

int main(int argc, char **argv)
{
  // Decided before the test application is set up, so the host holds the fake origin and runs no
  // tests.
  if (argc == 2 && QByteArray(argv[1]) == "--hold-maker")
    return holdMaker();
  return execUnderPrivateHome<MakerServicesTest>(argc, argv);
}

#include "maker_services_test.moc"
