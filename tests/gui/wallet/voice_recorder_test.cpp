// The voice note of the payment draft through the microphone permission this
// program answers itself, and on a PulseAudio null source (skipped, saying
// why, where none starts): recording to the limit, stopping and clearing
// mid-recording, received notes while recording, import and playback rules.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaRecorder>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "gui/wallet/paymentvoice.h"
#include "gui/common/vorn_permission.h"
#include "gui/wallet/wallet.h"
#include "gui_test_support.h"
#include "test_process.h"
#include "time_scale.h"

// The permission as this program answers it: a status, and requests held
// until the test answers them.
namespace permission
{
vorn_permission::Status status = vorn_permission::Status::Granted;
QList<std::function<void(vorn_permission::Status)>> waiting;
}  // namespace permission

namespace vorn_permission
{
Status microphoneStatus() { return permission::status; }
void requestMicrophone(QObject *, std::function<void(Status)> answer) { permission::waiting << std::move(answer); }
}  // namespace vorn_permission

// Link-time seam (-Wl,--wrap): the wallet's recorder as it starts, so that a
// test waits for what has been recorded, not for time the backend may not
// have used on a busy machine.
QMediaRecorder *startedRecorder = nullptr;
extern "C" void __real__ZN14QMediaRecorder6recordEv(QMediaRecorder *);
extern "C" void __wrap__ZN14QMediaRecorder6recordEv(QMediaRecorder *recorder)
{
  startedRecorder = recorder;
  __real__ZN14QMediaRecorder6recordEv(recorder);
}

namespace
{
QByteArray mp3Frames(int count)
{
  QByteArray frame(96, '\0');
  frame[0] = char(0xFF);
  frame[1] = char(0xFB);
  frame[2] = char(0x14);
  QByteArray out;
  for (int i = 0; i < count; ++i)
    out += frame;
  return out;
}

// A wallet recording, once its first sound has arrived. The backend now and
// then links the recorder to a source that never feeds it, more often on a
// busy machine: nothing arrives until the recorder is stopped. Such a start is
// dropped with its wallet and made again in a new one, as its user would
// press record again; an eighth in a row fails the test. A start that works
// hears its first sound in tens of milliseconds, so a few seconds tell the
// two apart, and more starts outlast a busy spell. The wallet is open for
// `openForMs` before it records, as a user's has been.
std::unique_ptr<Wallet> recordingWallet(int openForMs = 0)
{
  for (int start = 1; start <= 8; ++start)
  {
    auto wallet = std::make_unique<Wallet>();
    QTest::qWait(openForMs);
    startedRecorder = nullptr;
    wallet->startVoice();
    if (!wallet->isRecording())
    {
      qWarning("the recording did not start: %s", qPrintable(wallet->audioErrorText()));
      return nullptr;
    }
    const int wait = 3000 * test::time_scale();
    QElapsedTimer clock;
    clock.start();
    if (waitUntil([&]() { return !wallet->isRecording() || (startedRecorder && startedRecorder->duration() > 0); },
                  wait) &&
        wallet->isRecording())
    {
      qInfo("start %d of the recording heard its first sound after %lld ms", start, clock.elapsed());
      return wallet;
    }
    qWarning("start %d of the recording captured nothing in %lld ms (%s): %s", start, clock.elapsed(),
             wallet->isRecording() ? "still recording" : "ended", qPrintable(wallet->audioErrorText()));
  }
  return nullptr;
}

// The programs capturing from the PulseAudio server's sources, by pactl.
int captures()
{
  TestProcess list;
  list.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
  if (!list.waitForFinished(30000) || list.exitCode() != 0)
    return -1;
  return int(list.readAllStandardOutput().count('\n'));
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
  QFile file(dir.filePath(name));
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(bytes);
  return file.fileName();
}

// A note of a sine tone made by ffmpeg in the form and codec given; empty
// with why in whyNot when there is none.
QByteArray ffmpegNote(const QTemporaryDir &dir, const QString &format, const QString &codec, double seconds,
                      QString &whyNot)
{
  const QString path = dir.filePath(QStringLiteral("note.") + format);
  TestProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                          QStringLiteral("lavfi"), QStringLiteral("-i"),
                                          QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                                          QStringLiteral("-c:a"), codec, path});
  if (!ffmpeg.waitForStarted(10000))
  {
    whyNot = QStringLiteral("ffmpeg is not installed");
    return {};
  }
  QFile file(path);
  if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0 || !file.open(QIODevice::ReadOnly))
  {
    whyNot = QStringLiteral("ffmpeg made no note: ") + QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return {};
  }
  return file.readAll();
}
}  // namespace

class VoiceRecorderTest : public QObject
{
  Q_OBJECT

  QTemporaryDir pulseDir;
  TestProcess pulse;
  QString noAudio;

  // The row's note, made by ffmpeg: empty with why in skip where the machine
  // cannot play or make one, or in whyNot where ffmpeg failed.
  QByteArray fetchedNote(const QTemporaryDir &dir, double seconds, QString &skip, QString &whyNot)
  {
    QFETCH(QString, format);
    QFETCH(QString, codec);
    if (!noAudio.isEmpty())
    {
      skip = noAudio;
      return {};
    }
    const QByteArray note = ffmpegNote(dir, format, codec, seconds, whyNot);
    if (whyNot.startsWith(QLatin1String("ffmpeg is not")))
      skip = whyNot;
    return note;
  }

private slots:
  void initTestCase()
  {
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // No decoder of Vorbis nor of ALAC, as on a system without those
    // plug-ins: notes in them meet the backend's missing plug-in.
    qputenv("GST_PLUGIN_FEATURE_RANK", "vorbisdec:NONE,ivorbisdec:NONE,avdec_vorbis:NONE,avdec_alac:NONE");
    const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (server.isEmpty())
    {
      noAudio = QStringLiteral("pulseaudio is not installed (scripts/install-deps.sh)");
      return;
    }
    const QString socket = pulseDir.filePath(QStringLiteral("pulse.sock"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), pulseDir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pulseDir.path());
    pulse.setProcessEnvironment(env);
    pulse.setProcessChannelMode(TestProcess::ForwardedErrorChannel);
    pulse.start(server, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-level=0"),
                         QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=vornnull"),
                         QStringLiteral("-L"), QStringLiteral("module-null-source source_name=vornmic"),
                         QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
    if (!pulse.waitForStarted(10000) || !waitUntil([&]() { return QFile::exists(socket); }, 10000))
    {
      noAudio = QStringLiteral("no PulseAudio server with a null source could start here");
      return;
    }
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    TestProcess::execute(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("vornmic")});
    if (QMediaDevices::defaultAudioInput().isNull())
      noAudio = QStringLiteral("the multimedia backend sees no input on the PulseAudio null source");
  }

  void cleanupTestCase()
  {
    if (pulse.state() != TestProcess::NotRunning)
    {
      pulse.terminate();
      pulse.waitForFinished(5000);
    }
  }

  void init()
  {
    startedRecorder = nullptr;
    permission::status = vorn_permission::Status::Granted;
    permission::waiting.clear();
  }

  // A Granted answer after stopVoice records nothing; a Denied one says so.
  void permissionAnswers()
  {
    Wallet wallet;
    permission::status = vorn_permission::Status::Undetermined;
    wallet.startVoice();
    QCOMPARE(permission::waiting.size(), 1);
    wallet.startVoice();  // still waiting: no second request
    QCOMPARE(permission::waiting.size(), 1);
    wallet.stopVoice();
    permission::waiting.takeFirst()(vorn_permission::Status::Granted);
    QVERIFY(!wallet.isRecording());
    QCOMPARE(wallet.audioErrorText(), QString());

    wallet.startVoice();
    wallet.clearVoice();
    permission::waiting.takeFirst()(vorn_permission::Status::Granted);
    QVERIFY(!wallet.isRecording());

    wallet.startVoice();
    permission::waiting.takeFirst()(vorn_permission::Status::Denied);
    QCOMPARE(wallet.audioErrorText(), QStringLiteral("Povol přístup k mikrofonu v nastavení systému."));
    permission::status = vorn_permission::Status::Denied;
    wallet.clearVoice();
    wallet.startVoice();
    QVERIFY(permission::waiting.isEmpty());
    QCOMPARE(wallet.audioErrorText(), QStringLiteral("Povol přístup k mikrofonu v nastavení systému."));
  }

  // clearVoice mid-recording drops the note without a message; a received
  // note arriving while recording is ignored.
  void clearingAndReceivingWhileRecording()
  {
    if (!noAudio.isEmpty())
      QSKIP(qPrintable(noAudio));
    Wallet wallet;
    wallet.startVoice();
    QVERIFY2(wallet.isRecording(), qPrintable(wallet.audioErrorText()));
    QTest::qWait(800);
    const QByteArray ogg = QByteArray("OggS") + QByteArray(300, 'x');
    wallet.playReceivedVoice(ogg, QStringLiteral("ogg"));
    QVERIFY(!wallet.playing());
    QVERIFY(!QDir(QDir::tempPath()).entryList({QStringLiteral("vorn-wallet-*")}).isEmpty());
    wallet.clearVoice();
    QVERIFY(!wallet.isRecording());
    QTest::qWait(1000);
    QCOMPARE(wallet.audioErrorText(), QString());
    QVERIFY(!wallet.isAudioReady());
    QVERIFY(wallet.voiceData().isEmpty());
    QCOMPARE(wallet.voiceFormat(), QString());
  }

  // A recording stopped by the user is kept and plays back.
  void shortRecordingIsKept()
  {
    if (!noAudio.isEmpty())
      QSKIP(qPrintable(noAudio));
    const std::unique_ptr<Wallet> recording = recordingWallet();
    QVERIFY(recording);
    Wallet &wallet = *recording;
    QVERIFY(waitUntil([&]() { return startedRecorder->duration() >= 2000; }, 20000));
    wallet.stopVoice();
    QVERIFY(wallet.isRecording());  // until the recorder says it stopped
    QVERIFY(waitUntil([&]() { return !wallet.isRecording(); }, 10000));
    QVERIFY2(wallet.isAudioReady(), qPrintable(wallet.audioErrorText()));
    QVERIFY(vorn_voice::validMedia(wallet.voiceData(), QStringLiteral("ogg")));
  }

  // The microphone is open only while a note is recorded, not from the
  // wallet's start: the system shows a program holding it as listening.
  void microphoneIsOpenOnlyWhileRecording()
  {
    if (!noAudio.isEmpty())
      QSKIP(qPrintable(noAudio));
    {
      Wallet idle;
      QTest::qWait(1000);
      QCOMPARE(captures(), 0);
    }
    const std::unique_ptr<Wallet> recording = recordingWallet();
    QVERIFY(recording);
    QCOMPARE(captures(), 1);
    recording->stopVoice();
    QVERIFY(waitUntil([&]() { return !recording->isRecording(); }, 10000 * test::time_scale()));
    QVERIFY2(recording->isAudioReady(), qPrintable(recording->audioErrorText()));
    QVERIFY(waitUntil([&]() { return captures() == 0; }, 10000 * test::time_scale()));
  }

  // A wallet closed while it records hears nothing of its recorder stopping:
  // the recorder stops as it is destroyed, after the wallet's own members.
  void closedWhileRecording()
  {
    if (!noAudio.isEmpty())
      QSKIP(qPrintable(noAudio));
    std::unique_ptr<Wallet> wallet = recordingWallet();
    QVERIFY(wallet);
    int changes = 0;
    connect(wallet.get(), &Wallet::audioChanged, this, [&]() { ++changes; });
    wallet.reset();
    QCOMPARE(changes, 0);
  }

  // A recording left to run to the limit is kept, and what is kept is an
  // Ogg/Opus note of at most 30 s by ffprobe, also from a wallet that was
  // open a while before it (its note is stamped from its own start).
  void recordingToTheLimitIsKept()
  {
    if (!noAudio.isEmpty())
      QSKIP(qPrintable(noAudio));
    const std::unique_ptr<Wallet> recording = recordingWallet(3000);
    QVERIFY(recording);
    Wallet &wallet = *recording;
    QVERIFY(waitUntil([&]() { return !wallet.isRecording(); }, 40000));
    QVERIFY2(wallet.isAudioReady(), qPrintable(wallet.audioErrorText()));
    QCOMPARE(wallet.voiceFormat(), QStringLiteral("ogg"));
    const QByteArray data = wallet.voiceData();
    QVERIFY(data.startsWith("OggS"));
    QVERIFY(data.size() <= 256000);
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
      return;
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("note.ogg"), data);
    TestProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=codec_name:format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("default=nw=1"), path});
    QVERIFY(probe.waitForFinished(30000));
    const QString out = QString::fromLatin1(probe.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("codec_name=opus")), qPrintable(out));
    const double seconds = out.section(QStringLiteral("duration="), 1).section(QLatin1Char('\n'), 0, 0).toDouble();
    // The stop must be asked with headroom: the backend finishes the file a
    // little after it is asked, and a note asked to stop at the limit itself
    // lands on it or past it and is thrown away on some machines.
    QVERIFY2(seconds > 25 && seconds <= 29.9, qPrintable(out));
  }

  // A received note in either form a recorder writes (Opus in Ogg, or AAC in
  // MP4 where the backend records no Opus), made by ffmpeg, plays to its end.
  void receivedNotesPlay_data()
  {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("codec");
    QTest::newRow("Opus in Ogg") << "ogg" << "libopus";
    QTest::newRow("AAC in MP4") << "m4a" << "aac";
  }

  void receivedNotesPlay()
  {
    QFETCH(QString, format);
    QTemporaryDir dir;
    QString skip, whyNot;
    const QByteArray note = fetchedNote(dir, 0.5, skip, whyNot);
    if (!skip.isEmpty())
      QSKIP(qPrintable(skip));
    QVERIFY2(!note.isEmpty(), qPrintable(whyNot));
    Wallet wallet;
    wallet.playReceivedVoice(note, format);
    QVERIFY(waitUntil([&]() { return wallet.playing() || !wallet.audioErrorText().isEmpty(); }, 10000));
    QVERIFY(waitUntil([&]() { return !wallet.playing() || !wallet.audioErrorText().isEmpty(); }, 10000));
    QCOMPARE(wallet.audioErrorText(), QString());
  }

  // A received note whose codec no plug-in decodes: the error stops the
  // player, which then says it is not playing.
  void aPlayerErrorStopsIt_data()
  {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("codec");
    QTest::newRow("Vorbis in Ogg") << "ogg" << "libvorbis";
    QTest::newRow("ALAC in MP4") << "m4a" << "alac";
  }

  void aPlayerErrorStopsIt()
  {
    QFETCH(QString, format);
    QTemporaryDir dir;
    QString skip, whyNot;
    const QByteArray note = fetchedNote(dir, 2, skip, whyNot);
    if (!skip.isEmpty())
      QSKIP(qPrintable(skip));
    QVERIFY2(!note.isEmpty(), qPrintable(whyNot));
    QList<bool> seen;
    Wallet wallet;
    connect(&wallet, &Wallet::audioChanged, this, [&]() { seen.append(wallet.playing()); });
    // The backend's word for it (with the codec's headers, long for Vorbis).
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No decoder available for type")));
    wallet.playReceivedVoice(note, format);
    QVERIFY(waitUntil([&]() { return !wallet.audioErrorText().isEmpty(); }, 10000));
    QCOMPARE(wallet.audioErrorText(), QStringLiteral("Nahrávku se nepodařilo přehrát."));
    QVERIFY(!wallet.playing());
    // The page heard of it: the last change it was told of is not playing.
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last(), false);
  }

  void importRules()
  {
    Wallet wallet;
    QTemporaryDir dir;
    const QString good = writeFile(dir, QStringLiteral("a.mp3"), mp3Frames(100));
    struct Row
    {
      const char *name;
      QUrl source;
      QString error;
    };
    const Row rows[] = {
      {"remote", QUrl(QStringLiteral("https://example.invalid/a.mp3")), QStringLiteral("Vyber místní MP3 soubor.")},
      {"missing", QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.mp3"))), QStringLiteral("MP3 soubor nelze otevřít.")},
      {"31 s", QUrl::fromLocalFile(writeFile(dir, QStringLiteral("b.mp3"), mp3Frames(1251))),
       QStringLiteral("MP3 musí být platná nahrávka do 30 sekund a 512 kB.")},
      {"512001 bytes", QUrl::fromLocalFile(writeFile(dir, QStringLiteral("c.mp3"), mp3Frames(100) + QByteArray(512001 - 9600, '\0'))),
       QStringLiteral("MP3 musí být platná nahrávka do 30 sekund a 512 kB.")},
      {"a device", QUrl::fromLocalFile(QStringLiteral("/dev/zero")), QStringLiteral("MP3 soubor nelze otevřít.")},
      {"a folder", QUrl::fromLocalFile(dir.path()), QStringLiteral("MP3 soubor nelze otevřít.")},
      {"a pipe", QUrl::fromLocalFile(dir.filePath(QStringLiteral("pipe.mp3"))), QStringLiteral("MP3 soubor nelze otevřít.")},
    };
    // A writer that comes to the pipe soon with a good recording: a reader
    // that waits on the pipe gets it, one that refuses pipes does not.
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe.mp3")));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    std::atomic<bool> stop{false};
    std::thread writer([&pipe, &stop, frames = mp3Frames(100)]() {
      for (int i = 0; i < 100 && !stop; ++i)
      {
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
        {
          [[maybe_unused]] const ssize_t written = ::write(fd, frames.constData(), size_t(frames.size()));
          ::close(fd);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    const auto joined = qScopeGuard([&]() {
      stop = true;
      writer.join();
    });
    wallet.importMp3(QUrl::fromLocalFile(good));
    QVERIFY(wallet.isAudioReady());
    QCOMPARE(wallet.voiceFormat(), QStringLiteral("mp3"));
    QCOMPARE(wallet.voiceData(), mp3Frames(100));
    for (const Row &row : rows)
    {
      wallet.importMp3(row.source);
      QVERIFY2(wallet.audioErrorText() == row.error, row.name);
      QVERIFY2(wallet.isAudioReady(), row.name);  // the earlier note stays
    }
    wallet.clearVoice();
    QCOMPARE(wallet.voiceFormat(), QString());
    QVERIFY(wallet.voiceData().isEmpty());
    // A received note that fails the media rule plays nothing and says nothing.
    wallet.playReceivedVoice(QByteArray(128, 'x'), QStringLiteral("ogg"));
    QVERIFY(!wallet.playing());
    QCOMPARE(wallet.audioErrorText(), QString());
  }
};

QTEST_MAIN(VoiceRecorderTest)
#include "voice_recorder_test.moc"
