// Payment notices, receipt tracking and address QR pictures of the shell,
// against a wallet controller whose address and history the test sets.
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMediaPlayer>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "gui/services/addressqr.h"
#include "gui/app/mobiletools.h"
#include "gui/wallet/history_row.h"
#include "gui/wallet/nativewallet.h"
#include "gui/wallet/walletbooks.h"
#include "private_home.h"
#include "test_process.h"

namespace
{
// The alphabet has 58 characters, so two copies give 116, of which 94 are kept. With the leading C
// the address is 95 characters long.
const QString address = QStringLiteral("C") + QString(QStringLiteral("123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz")).repeated(2).left(94);
const QString otherAddress = QStringLiteral("C") + QString(94, QLatin1Char('z'));
const QUrl builtIn(QStringLiteral("qrc:/vorn-sounds/vorn_payment.wav"));
// This text and the next are compared exactly with statusText(), so a change of wording in the
// application must be made here too.
const QString refusedSound = QStringLiteral("Zvol podporovaný místní zvukový soubor do 20 MB.");
const QString unreadable = QStringLiteral("Obrázek neobsahuje jediný čitelný QR kód adresy VORN.");

QString txid(int n)
{
  // Pads to 64 hexadecimal digits: txid(20) is 62 zeros followed by 14.
  return QStringLiteral("%1").arg(n, 64, 16, QLatin1Char('0'));
}

// History rows as the controller publishes them.
HistoryRow incomingRow(const QString &id, qint64 timestamp)
{
  HistoryRow row;
  row.id = id;
  row.timestamp = timestamp;
  row.incoming = true;
  return row;
}

QVariant incoming(const QString &id, qint64 timestamp) { return QVariant::fromValue(incomingRow(id, timestamp)); }

// The group named by sha256sum of the address's bytes.
QString group(const QString &owner)
{
  // An outside program computes the digest, so the expected group name does not depend on the
  // hashing code under test.
  TestProcess sum;
  sum.start(QStringLiteral("sha256sum"));
  sum.waitForStarted();
  sum.write(owner.toUtf8());
  // sha256sum prints its result only at the end of its input, so without this the wait would run
  // into its timeout.
  sum.closeWriteChannel();
  sum.waitForFinished();
  return QStringLiteral("desktop/receipts/") + QString::fromLatin1(sum.readAllStandardOutput().left(64)) +
         QLatin1Char('/');
}

// resize sets the exact length without building the content in memory, which keeps the 20 MB cases
// cheap.
void writeFile(const QString &path, qint64 size)
{
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QVERIFY(file.resize(size));
}

// Runs a tool and returns its standard output. The code is -1 when the tool could not be started
// or crashed, which the callers treat as not installed, and otherwise it is the tool's own exit
// code.
QByteArray run(const QString &program, const QStringList &arguments, int *code = nullptr)
{
  TestProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  if (code)
    *code = process.exitStatus() == TestProcess::NormalExit && process.error() != TestProcess::FailedToStart
              ? process.exitCode()
              : -1;
  return process.readAllStandardOutput();
}
}

// The suffixes a page's file picker offers, from its name filter in the page itself.
QStringList offeredSuffixes(const char *page, const char *picker)
{
  // Read from the source tree, so the result follows the page as written and not a list kept in
  // the test.
  QFile file(QStringLiteral(VORN_SOURCE_DIR "/src/gui/qml/VornWallet/") + QLatin1String(page));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QString text = QString::fromUtf8(file.readAll());
  const qsizetype named = text.indexOf(QStringLiteral("objectName: \"%1\"").arg(QLatin1String(picker)));
  // Takes the first nameFilters after the picker's objectName, so in the page the name has to come
  // before the filters.
  const qsizetype filters = named < 0 ? -1 : text.indexOf(QStringLiteral("nameFilters:"), named);
  if (filters < 0)
    return {};
  QStringList suffixes;
  // Only the rest of that one line is searched. Filters spread over several lines would be found
  // in part.
  const QString line = text.mid(filters, text.indexOf(QLatin1Char('\n'), filters) - filters);
  // Suffixes are lower-cased and kept once in their first order, so "*.wav *.WAV" yields a single
  // wav.
  for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).globalMatch(line))
    if (!suffixes.contains(m.captured(1).toLower()))
      suffixes << m.captured(1).toLower();
  return suffixes;
}

// Each private slot is one test, run between init and cleanup on freshly built objects. A slot
// ending in _data supplies the rows for the slot it is named after.
class NoticesTest : public QObject
{
  Q_OBJECT

  QTemporaryDir root;
  // The order of these three matters: books refers to the wallet, and tools refers to both.
  std::unique_ptr<NativeWallet> wallet;
  std::unique_ptr<WalletBooks> books;
  std::unique_ptr<MobileTools> tools;

  // Looks the player up among the children of tools, so the tests can see which sound was chosen
  // without a dedicated accessor.
  QMediaPlayer *player() const { return tools->findChild<QMediaPlayer *>(); }

  // Address and history are set before the signal, because the signal is what makes tools look at
  // them. An empty owner stands for no open wallet.
  void load(const QVariantList &history, const QString &owner = address)
  {
    wallet->setProperty("address", owner);
    wallet->setProperty("history", history);
    emit wallet->historyLoaded();
  }

private slots:
  void init()
  {
    // Settings outlive the objects, so they are cleared before tools is built. Otherwise receipts
    // and sound choices of one test would leak into the next.
    QSettings().clear();
    const QString base = root.filePath(QStringLiteral("native-mainnet"));
    wallet = std::make_unique<NativeWallet>(base);
    books = std::make_unique<WalletBooks>(base, *wallet);
    tools = std::make_unique<MobileTools>(*wallet, *books);
  }

  void cleanup()
  {
    // Destroyed in the reverse order of creation, so no object outlives one it refers to.
    tools.reset();
    books.reset();
    wallet.reset();
  }

  void noticeFollowsSettings()
  {
    QSignalSpy notices(tools.get(), &MobileTools::paymentNotice);
    // With alerts off, neither the notice nor the sound may appear, whatever the sound setting
    // says.
    tools->setAlerts(false);
    tools->testNotification();
    QCOMPARE(notices.size(), 0);
    QVERIFY(player()->source().isEmpty());

    tools->setAlerts(true);
    // Sound off suppresses only the player. The notice itself still comes.
    tools->setSound(false);
    tools->testNotification();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("VORN: zkušební oznámení platby"));
    QVERIFY(player()->source().isEmpty());

    tools->setSound(true);
    tools->testNotification();
    QCOMPARE(player()->source(), builtIn);
    // Switching sound off must also stop a sound that is already playing.
    tools->setSound(false);
    QCOMPARE(player()->playbackState(), QMediaPlayer::StoppedState);
  }

  // Sizes below zero are markers for the test body: -1 makes a folder, -2 creates nothing, and -3
  // means the name is a complete URL.
  void soundFileChoice_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    // 20971520 is 20 * 1024 * 1024, so the limit itself is still accepted. The capital suffix
    // shows that case does not matter.
    QTest::newRow("FLAC at the limit") << "bell.FLAC" << qint64(20971520) << true;
    QTest::newRow("one byte over") << "bell.flac" << qint64(20971521) << false;
    QTest::newRow("empty") << "bell.wav" << qint64(0) << false;
    QTest::newRow("aac") << "bell.aac" << qint64(100) << false;
    QTest::newRow("m4a") << "bell.m4a" << qint64(1) << true;
    QTest::newRow("folder") << "folder.ogg" << qint64(-1) << false;
    QTest::newRow("missing") << "gone.mp3" << qint64(-2) << false;
    QTest::newRow("not local") << "https://example.org/bell.wav" << qint64(-3) << false;
  }

  void soundFileChoice()
  {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (size >= 0)
      writeFile(path, size);
    else if (size == -1)
      QDir().mkpath(path);
    const QUrl url = size == -3 ? QUrl(name) : QUrl::fromLocalFile(path);
    const QUrl earlier = QUrl::fromLocalFile(dir.filePath(QStringLiteral("earlier.wav")));
    // An earlier choice is stored first, so a refusal can be seen to leave it in place.
    QSettings().setValue(QStringLiteral("desktop/soundFile"), earlier);
    QSignalSpy changed(tools.get(), &MobileTools::changed);
    tools->setDesktopSound(url);
    // One signal is expected for an accepted file and for a refused one, since the status text may
    // change either way.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(tools->statusText(), accepted ? QString() : refusedSound);
    QCOMPARE(QSettings().value(QStringLiteral("desktop/soundFile")).toUrl(), accepted ? url : earlier);
  }

  void chosenSoundGoneFallsBack()
  {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bell.wav"));
    QVERIFY(QFile::copy(QStringLiteral(":/vorn-sounds/vorn_payment.wav"), path));
    tools->setDesktopSound(QUrl::fromLocalFile(path));
    tools->testNotification();
    QCOMPARE(player()->source(), QUrl::fromLocalFile(path));
    // The file disappears after it was chosen, so the check made when choosing cannot help. The
    // fallback has to happen when the sound is played.
    QFile::remove(path);
    // The choice is still recorded as custom. Only the playback falls back.
    QVERIFY(tools->customSound());
    tools->testNotification();
    QCOMPARE(player()->source(), builtIn);
    tools->useBuiltInSound(false);
    QVERIFY(tools->bundledSound());
    // Going back to the built-in sound removes the stored key and does not just ignore it.
    QVERIFY(!QSettings().contains(QStringLiteral("desktop/soundFile")));
  }

  // Every kind of sound the picker offers plays to its end through the
  // multimedia backend (files made by ffmpeg), with no failure shown.
  void everyOfferedSoundPlays()
  {
    const QStringList suffixes = offeredSuffixes("SettingsPage.qml", "soundDialog");
    // The exact list is required, so a suffix added to the picker fails here until it has an entry
    // in the table below.
    QCOMPARE(suffixes, (QStringList{"wav", "mp3", "ogg", "flac", "m4a"}));
    // An empty list leaves the encoder to ffmpeg's default for that suffix.
    const QHash<QString, QStringList> codecs{{"wav", {}},
                                             {"mp3", {"-c:a", "libmp3lame"}},
                                             {"ogg", {"-c:a", "libvorbis"}},
                                             {"flac", {}},
                                             {"m4a", {"-c:a", "aac"}}};
    QTemporaryDir dir;
    for (const QString &suffix : suffixes)
    {
      const QString path = dir.filePath(QStringLiteral("bell.") + suffix);
      int code = 0;
      // A tone of 0.2 s keeps the wait for the end of playback short.
      run(QStringLiteral("ffmpeg"), QStringList{"-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=660:duration=0.2"} +
                                        codecs.value(suffix) + QStringList{path},
          &code);
      if (code == -1)
        QSKIP("ffmpeg is not installed");
      QCOMPARE(code, 0);
      tools->setDesktopSound(QUrl::fromLocalFile(path));
      QCOMPARE(tools->statusText(), QString());
      tools->testNotification();
      QCOMPARE(player()->source(), QUrl::fromLocalFile(path));
      // Either outcome ends the wait, so a playback failure is reported at once and does not use
      // up the 10 s. The check after it tells the two apart.
      QTRY_VERIFY2_WITH_TIMEOUT(player()->mediaStatus() == QMediaPlayer::EndOfMedia || !tools->statusText().isEmpty(),
                                qPrintable(suffix), 10000);
      QVERIFY2(tools->statusText().isEmpty(), qPrintable(suffix + QStringLiteral(": ") + player()->errorString()));
    }
  }

  void statusAndUnlock()
  {
    QSignalSpy changed(tools.get(), &MobileTools::changed);
    // Setting the same text twice signals once, so only a real change reaches the listeners.
    tools->setStatus(QStringLiteral("x"));
    tools->setStatus(QStringLiteral("x"));
    QCOMPARE(changed.size(), 1);
    // No wallet has been opened in this test, so any password has to be refused.
    tools->passwordUnlock(QStringLiteral("anything"));
    QCOMPARE(tools->statusText(), QStringLiteral("Heslo peněženky nesouhlasí."));
    // Closing the wallet clears the message, so it cannot be shown with the next one.
    emit wallet->closed();
    QVERIFY(tools->statusText().isEmpty());
  }

  void builtInSoundShape()
  {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notice.wav"));
    // soxi cannot read Qt resources, so the sound is copied to a real file first.
    QVERIFY(QFile::copy(QStringLiteral(":/vorn-sounds/vorn_payment.wav"), path));
    int code = 0;
    const QByteArray info = run(QStringLiteral("soxi"), {path}, &code);
    if (code == -1)
      QSKIP("soxi is not installed");
    // These strings include soxi's column padding and must match its output exactly.
    QVERIFY(info.contains("Channels       : 1"));
    QVERIFY(info.contains("Sample Rate    : 22050"));
    QVERIFY(info.contains("Precision      : 16-bit"));
    QVERIFY(info.contains("Duration       : 00:00:00.75"));
  }

  // Follows one wallet through its loads: the first records silently, rows that do not count
  // change nothing, new payments raise one notice, and a second wallet starts over. The same
  // history list grows from step to step.
  void receipts()
  {
    QSignalSpy notices(tools.get(), &MobileTools::paymentNotice);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString g = group(address);
    QVariantList history{incoming(txid(1), now - 5000), incoming(txid(2), now - 4000), incoming(txid(3), now - 3000)};

    // No wallet open: nothing read or written.
    load(history, QString());
    QVERIFY(QSettings().allKeys().isEmpty());

    load(history);
    QCOMPARE(notices.size(), 0);
    // Payments already there on the first load are stored as known, so opening an old wallet does
    // not announce its past.
    QCOMPARE(QSettings().value(g + "ids").toStringList(), (QStringList{txid(1), txid(2), txid(3)}));
    const qint64 from = QSettings().value(g + "from").toLongLong();
    // The start is taken from the clock during the load, so a minute of difference is allowed.
    QVERIFY(qAbs(from - now) < 60);
    const qint64 watermark = QSettings().value(g + "watermark").toLongLong();
    QCOMPARE(watermark, from);

    // Rows that never count and do not move the watermark.
    HistoryRow outgoing = incomingRow(txid(10), watermark + 100);
    // Later than the watermark and with a full-length id, so the direction alone must exclude this
    // row.
    outgoing.incoming = false;
    HistoryRow failed = incomingRow(txid(11), watermark + 100);
    failed.failed = true;
    // The other three are excluded by a 63-character id, by a missing time, and by a time one
    // second before the watermark.
    history << QVariant::fromValue(outgoing) << QVariant::fromValue(failed) << incoming(txid(12).mid(1), watermark + 100) << incoming(txid(13), 0)
            << incoming(txid(14), watermark - 1);
    load(history);
    QCOMPARE(notices.size(), 0);
    QCOMPARE(QSettings().value(g + "watermark").toLongLong(), watermark);
    QCOMPARE(QSettings().value(g + "ids").toStringList().size(), 3);

    // At the watermark and new: one notice for two payments, the same id twice counted once.
    history << incoming(txid(20), watermark) << incoming(txid(21), watermark + 10) << incoming(txid(21), watermark + 10);
    load(history);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("VORN: nová příchozí platba"));
    // The first three ids are the silent ones from the first load. The new ones follow, with
    // txid(21) stored once although it was listed twice.
    QCOMPARE(QSettings().value(g + "ids").toStringList().mid(3), (QStringList{txid(20), txid(21)}));
    // Announced payments are known by their ids: their times leave the watermark.
    QCOMPARE(QSettings().value(g + "watermark").toLongLong(), watermark);
    // The same history again stays quiet, because both ids are now stored.
    load(history);
    QCOMPARE(notices.size(), 1);

    // Another wallet starts quiet with its own group.
    load(history, otherAddress);
    QCOMPARE(notices.size(), 1);
    // The group name is the digest of the address, so the receipts of two wallets do not mix.
    QVERIFY(QSettings().contains(group(otherAddress) + "from"));
  }

  void receiptsWithAlertsOffAreRecorded()
  {
    QSignalSpy notices(tools.get(), &MobileTools::paymentNotice);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The empty first load sets the watermark, so the payment that follows counts as new and not
    // as old history.
    load({});
    tools->setAlerts(false);
    load({incoming(txid(1), now + 100)});
    tools->setAlerts(true);
    // The id was stored while alerts were off, so turning them on does not bring up a late notice.
    load({incoming(txid(1), now + 100)});
    QCOMPARE(notices.size(), 0);
    QCOMPARE(QSettings().value(group(address) + "ids").toStringList(), QStringList{txid(1)});
  }

  void receiptsKeepTheLatest512()
  {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QStringList stored;
    // Fills the group to its limit with txid(1000) to txid(1511), so a single new payment has to
    // push one out.
    for (int i = 0; i < 512; ++i)
      stored << txid(1000 + i);
    const QString g = group(address);
    // Both times lie 100 s back, so the group counts as already started and a payment at the
    // present time is new.
    QSettings().setValue(g + "from", now - 100);
    QSettings().setValue(g + "watermark", now - 100);
    QSettings().setValue(g + "ids", stored);
    QSignalSpy notices(tools.get(), &MobileTools::paymentNotice);
    load({incoming(txid(1), now)});
    QCOMPARE(notices.size(), 1);
    const QStringList ids = QSettings().value(g + "ids").toStringList();
    QCOMPARE(ids.size(), 512);
    // The oldest id, txid(1000), is the one dropped, and the new one goes to the end.
    QCOMPARE(ids.first(), txid(1001));
    QCOMPARE(ids.last(), txid(1));

    // Without its watermark the group behaves as on a first load.
    QSettings().remove(g + "watermark");
    load({incoming(txid(2), now)});
    // The payment is new, yet the count stays at one, because a first load records without a
    // notice.
    QCOMPARE(notices.size(), 1);
    // The original start is kept. Only the watermark had to be set up again.
    QCOMPARE(QSettings().value(g + "from").toLongLong(), now - 100);
  }

  // A later block may carry an earlier time than one already seen.
  void aLaterPaymentWithAnEarlierTimeIsAnnounced()
  {
    QSignalSpy notices(tools.get(), &MobileTools::paymentNotice);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    load({});
    const QVariant first = incoming(txid(1), now + 1000);
    load({first});
    QCOMPARE(notices.size(), 1);
    // 500 s earlier than the known payment but still after the watermark. Had the first notice
    // moved the watermark to now + 1000, this payment would be lost.
    load({first, incoming(txid(2), now + 500)});
    QCOMPARE(notices.size(), 2);
    load({first, incoming(txid(2), now + 500)});
    QCOMPARE(notices.size(), 2);
    QCOMPARE(QSettings().value(group(address) + "ids").toStringList(), (QStringList{txid(1), txid(2)}));
  }

  // An id let go past the 512 kept takes the time bound past its own time,
  // so it is not announced again.
  void droppedIdsRaiseTheWatermark()
  {
    QSignalSpy notices(tools.get(), &MobileTools::paymentNotice);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    load({});
    const QString g = group(address);
    const qint64 watermark = QSettings().value(g + "watermark").toLongLong();
    QVariantList history;
    // 513 payments at now + 10 to now + 522, one more than is kept, so txid(2000) at now + 10
    // drops out.
    for (int i = 0; i < 513; ++i)
      history << incoming(txid(2000 + i), now + 10 + i);
    load(history);
    // A whole batch arriving in one load raises a single notice.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(QSettings().value(g + "ids").toStringList().size(), 512);
    QCOMPARE(QSettings().value(g + "ids").toStringList().first(), txid(2001));
    // One second past the dropped payment's time. On the next load txid(2000) lies below this
    // bound and is ignored, though its id is no longer stored.
    QCOMPARE(QSettings().value(g + "watermark").toLongLong(), now + 11);
    QVERIFY(watermark < now + 11);
    load(history);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(QSettings().value(g + "ids").toStringList().first(), txid(2001));
  }

  void qrImageRoundTrip()
  {
    const QString url = tools->qrImage(address);
    QVERIFY(url.startsWith(QStringLiteral("data:image/png;base64,")));
    // The prefix "data:image/png;base64," is 22 characters long.
    const QByteArray png = QByteArray::fromBase64(url.mid(22).toLatin1());
    const QImage image = QImage::fromData(png, "PNG");
    // A version 6 code has 41 modules a side. With a quiet zone of 4 on both sides that makes 49,
    // and at 8 pixels each 392.
    QCOMPARE(image.size(), QSize(392, 392));
    // The left quiet zone is 4 modules of 8 pixels, so the first 32 pixels of a row must be white.
    for (int i = 0; i < 32; ++i)
      QCOMPARE(image.pixel(i, 200), qRgb(255, 255, 255));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("address.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    QCOMPARE(vorn_qr::decodeFile(QUrl::fromLocalFile(path)), address);
    int code = 0;
    // A second, independent reader guards against an encoder and decoder that agree only with each
    // other. Without the tool just this check is left out, not the whole test.
    const QByteArray read = run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path}, &code);
    if (code != -1)
      QCOMPARE(read.trimmed(), address.toUtf8());
    const QByteArray size = run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%wx%h"), path}, &code);
    if (code != -1)
      QCOMPARE(size, QByteArray("392x392"));

    // 95 + 11 characters make 106, the most a version 6 code holds in byte mode at level M, so the
    // picture keeps its size.
    QCOMPARE(vorn_qr::encode(address + QStringLiteral("12345678912")).size(), QSize(392, 392));
    for (const QString &text : {address.left(94), address.left(94) + QStringLiteral("0"),
                                address.left(94) + QStringLiteral("O"), address.left(94) + QStringLiteral("I"),
                                address.left(94) + QStringLiteral("l"), QString()})
      QVERIFY(tools->qrImage(text).isEmpty());
  }

  // The first word is the program and "%1" marks where the picture's path goes. An empty expected
  // text means the picture must be refused.
  void decodingPictures_data()
  {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringList{"qrencode", "-l", "M", "-o", "%1", address} << address;
    QTest::newRow("upper-case prefix") << QStringList{"qrencode", "-l", "M", "-o", "%1", "VORN:" + address} << address;
    QTest::newRow("prefix with a query") << QStringList{"qrencode", "-l", "M", "-o", "%1", "vorn:" + address + "?amount=1"} << QString();
    QTest::newRow("not an address") << QStringList{"qrencode", "-o", "%1", "hello"} << QString();
    // "two" is not a program but a marker that sends the test body down its own branch.
    QTest::newRow("two codes") << QStringList{"two"} << QString();
    QTest::newRow("no code") << QStringList{"convert", "-size", "300x300", "xc:white", "%1"} << QString();
    QTest::newRow("too wide") << QStringList{"convert", "-size", "4097x100", "xc:white", "%1"} << QString();
  }

  void decodingPictures()
  {
    QFETCH(QStringList, command);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    int code = 0;
    if (command.first() == QLatin1String("two"))
    {
      const QString a = dir.filePath(QStringLiteral("a.png"));
      const QString b = dir.filePath(QStringLiteral("b.png"));
      vorn_qr::encode(address).save(a);
      vorn_qr::encode(otherAddress).save(b);
      // +append joins the pictures side by side. Both codes are readable, so the refusal comes
      // from there being more than one.
      run(QStringLiteral("convert"), {a, b, QStringLiteral("+append"), path}, &code);
    }
    else
    {
      // takeFirst removes the program from the list, so what remains is its arguments.
      const QString program = command.takeFirst();
      command.replaceInStrings(QStringLiteral("%1"), path);
      run(program, command, &code);
    }
    if (code == -1)
      QSKIP("the picture tool is not installed");
    QCOMPARE(code, 0);
    QCOMPARE(vorn_qr::decodeFile(QUrl::fromLocalFile(path)), expected);

    // scanFile does nothing without an open wallet, so the address has to be set before the scan.
    wallet->setProperty("address", address);
    QSignalSpy scanned(tools.get(), &MobileTools::scanned);
    tools->scanFile(QUrl::fromLocalFile(path));
    // A refused picture gives only the status text and no signal, so the receiver never gets an
    // empty address.
    QCOMPARE(scanned.size(), expected.isEmpty() ? 0 : 1);
    QCOMPARE(tools->statusText(), expected.isEmpty() ? unreadable : QString());
  }

  // A QR picture in every format the picker offers, written by ImageMagick, reads.
  void everyOfferedPictureReads()
  {
    const QStringList suffixes = offeredSuffixes("WalletDialogs.qml", "qrImagePicker");
    // A format added to the picker fails here until this list is extended.
    QCOMPARE(suffixes, (QStringList{"png", "jpg", "jpeg", "bmp", "webp"}));
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    int code = 0;
    run(QStringLiteral("qrencode"), {QStringLiteral("-l"), QStringLiteral("M"), QStringLiteral("-s"), QStringLiteral("6"),
                                     QStringLiteral("-o"), png, address},
        &code);
    if (code == -1)
      QSKIP("qrencode is not installed");
    wallet->setProperty("address", address);
    QSignalSpy scanned(tools.get(), &MobileTools::scanned);
    for (const QString &suffix : suffixes)
    {
      const QString path = dir.filePath(QStringLiteral("address.") + suffix);
      // convert picks the output format from the suffix, so one source picture serves all formats,
      // the lossy ones included.
      run(QStringLiteral("convert"), {png, path}, &code);
      if (code == -1)
        QSKIP("ImageMagick is not installed");
      QCOMPARE(code, 0);
      QVERIFY2(vorn_qr::decodeFile(QUrl::fromLocalFile(path)) == address, qPrintable(suffix));
      tools->scanFile(QUrl::fromLocalFile(path));
      QVERIFY2(tools->statusText().isEmpty(), qPrintable(suffix));
    }
    // One signal per format shows that no picture was passed over silently.
    QCOMPARE(scanned.size(), suffixes.size());
  }

  void scanRefusals()
  {
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.png"));
    // One byte more than 20 * 1024 * 1024.
    writeFile(big, 20971521);
    QSignalSpy scanned(tools.get(), &MobileTools::scanned);
    QSignalSpy changed(tools.get(), &MobileTools::changed);
    const QString png = dir.filePath(QStringLiteral("address.png"));
    vorn_qr::encode(address).save(png);
    // No wallet open: nothing at all.
    tools->scanFile(QUrl::fromLocalFile(png));
    // The picture is a good one, so the silence is due to the missing wallet alone.
    QCOMPARE(changed.size(), 0);
    wallet->setProperty("address", address);
    // Too large, not local and missing all end in the same message, so the user sees one text for
    // any of these causes.
    for (const QUrl &url : {QUrl::fromLocalFile(big), QUrl(QStringLiteral("https://example.org/a.png")),
                            QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png")))})
    {
      tools->scanFile(url);
      QCOMPARE(tools->statusText(), unreadable);
    }
    QCOMPARE(scanned.size(), 0);
    // A null image must give an empty text and not a crash.
    QVERIFY(vorn_qr::decode(QImage()).isEmpty());
  }
};

// init clears all QSettings, so running the class without this wrapper would act on the settings
// of whoever starts the test.
int main(int argc, char **argv) { return execUnderPrivateHome<NoticesTest>(argc, argv); }

#include "notices_test.moc"
