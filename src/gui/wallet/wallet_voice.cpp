// The payment draft's voice note: recording, MP3 import and playback.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QSaveFile>

#include "gui/common/picked_file.h"
#include "gui/wallet/paymentvoice.h"
#include "gui/common/vorn_permission.h"
#include "gui/wallet/wallet.h"

namespace
{
// Keeps at most one own note and one received note as files in this run's temporary folder, with
// one player shared by both. An own note comes from the recorder or from an imported MP3, and
// audioReady alone says whether the file at voicePath counts. Stopping is asynchronous: stopVoice
// or a limit asks the recorder to stop, and its state change then leads to finishRecording, which
// keeps or deletes the file. Whoever discards a recording clears the recording flag first, so that
// this judgement is skipped.
constexpr qint64 keptLimitMs = 30000;
// The backend finishes the file a few hundred milliseconds after it is asked
// to stop; asked at the limit itself, a full-length note would be thrown away.
constexpr int stopAskedMs = 29500;
// A full note fits well below this: 48000 bits per second over 29.5 seconds is about 177000 bytes.
constexpr qsizetype recordingLimit = 256000;
constexpr qsizetype mp3Limit = 512000;

// The template of this run's folder, once those of killed runs are gone.
QString freshTempTemplate()
{
  const QDir temp(QDir::tempPath());
  vorn_session::removeDead(vorn_session::programFolder(temp.absolutePath()), QStringLiteral("vorn-wallet-XXXXXX"));
  return temp.filePath(QStringLiteral("vorn-wallet-XXXXXX"));
}
}  // namespace

// The two timers are backstops beside the durations the recorder and player report, so a backend
// that reports none is still stopped.
Wallet::Wallet(QObject *parent)
  : QObject(parent), tempDir(freshTempTemplate())
{
  player.setAudioOutput(&speaker);

  recordLimit.setSingleShot(true);
  recordLimit.setInterval(stopAskedMs);
  connect(&recordLimit, &QTimer::timeout, this, &Wallet::stopVoice);
  playLimit.setSingleShot(true);
  playLimit.setInterval(30000);
  connect(&playLimit, &QTimer::timeout, &player, &QMediaPlayer::stop);

  connect(&player, &QMediaPlayer::playbackStateChanged, this, &Wallet::playerState);
  connect(&player, &QMediaPlayer::durationChanged, this, &Wallet::playerDuration);
  connect(&player, &QMediaPlayer::errorOccurred, this,
          [this](QMediaPlayer::Error error) {
            if (error == QMediaPlayer::NoError)
              return;
            // The backend stays in its playing state after some errors (a
            // missing plug-in): what failed is stopped, and said to be.
            player.stop();
            failAudio(QT_TR_NOOP("Nahrávku se nepodařilo přehrát."));
          });
  connect(&recorder, &QMediaRecorder::durationChanged, this, &Wallet::recorderDuration);
  connect(&recorder, &QMediaRecorder::recorderStateChanged, this, &Wallet::recorderState);
  connect(&recorder, &QMediaRecorder::errorOccurred, this,
          [this](QMediaRecorder::Error error) {
            if (error != QMediaRecorder::NoError)
              recorderError();
          });
  connect(&player, &QMediaPlayer::playbackStateChanged, this, &Wallet::audioChanged);
}

// The recorder and the player stop in their destructors and say so, after
// the timers and paths they would reach here are gone.
Wallet::~Wallet()
{
  recorder.disconnect(this);
  player.disconnect(this);
}

void Wallet::failAudio(const StatusLine &message)
{
  audioError = message;
  emit audioChanged();
}

// Records at once when access is granted. Otherwise permissionPending holds off a second start and
// an import until the system's answer arrives.
void Wallet::startVoice()
{
  if (recording || permissionPending)
    return;
  if (!tempDir.isValid())
  {
    failAudio(QT_TR_NOOP("Nepodařilo se vytvořit dočasný adresář pro zvuk."));
    return;
  }
  switch (vorn_permission::microphoneStatus())
  {
  case vorn_permission::Status::Granted:
    beginRecording();
    return;
  case vorn_permission::Status::Denied:
    failAudio(QT_TR_NOOP("Povol přístup k mikrofonu v nastavení systému."));
    return;
  case vorn_permission::Status::Undetermined:
    break;
  }
  permissionPending = true;
  vorn_permission::requestMicrophone(this, [this](vorn_permission::Status answer) {
    // stopVoice and clearVoice drop the flag while the question is open; an answer that comes
    // after that must not open the microphone.
    if (!permissionPending)
      return;
    permissionPending = false;
    if (answer == vorn_permission::Status::Granted)
      beginRecording();
    else
      failAudio(QT_TR_NOOP("Povol přístup k mikrofonu v nastavení systému."));
  });
}

// Device and codec are settled before clearVoice, so a start that cannot succeed leaves the
// earlier note in place. Opus in Ogg is preferred, AAC in MPEG-4 is the fallback, and the file's
// suffix later serves as the note's format.
void Wallet::beginRecording()
{
  const QAudioDevice device = QMediaDevices::defaultAudioInput();
  if (device.isNull())
  {
    failAudio(QT_TR_NOOP("Systém nenašel dostupný mikrofon."));
    return;
  }
  QMediaFormat format(QMediaFormat::Ogg);
  format.setAudioCodec(QMediaFormat::AudioCodec::Opus);
  QString name = QStringLiteral("voice.ogg");
  if (!format.isSupported(QMediaFormat::Encode))
  {
    format = QMediaFormat(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    name = QStringLiteral("voice.m4a");
    if (!format.isSupported(QMediaFormat::Encode))
    {
      failAudio(QT_TR_NOOP("Systém nemá dostupný kodek Opus ani AAC."));
      return;
    }
  }
  clearVoice();
  voicePath = QDir(tempDir.path()).filePath(name);
  microphone.setDevice(device);
  // The microphone is open only while the note is recorded: joined to a
  // session, the backend captures from it at once.
  capture = std::make_unique<QMediaCaptureSession>();
  capture->setAudioInput(&microphone);
  capture->setRecorder(&recorder);
  recorder.setMediaFormat(format);
  recorder.setAudioChannelCount(1);
  recorder.setAudioBitRate(48000);
  recorder.setOutputLocation(QUrl::fromLocalFile(voicePath));
  // Set before record(), so that an error or stop reported from within that call finds a recording
  // to end.
  recording = true;
  recordLimit.start();
  recorder.record();
  emit audioChanged();
}

// Also withdraws a start still waiting for the permission. The note is not ready on return:
// recorderState finishes it once the recorder has stopped.
void Wallet::stopVoice()
{
  permissionPending = false;
  if (recording)
    recorder.stop();
}

// Goes by the recorded length, while recordLimit goes by the time since the start; whichever
// reaches 29500 ms first asks for the stop.
void Wallet::recorderDuration(qint64 duration)
{
  if (recording && duration >= stopAskedMs)
  {
    permissionPending = false;
    recorder.stop();
  }
}

// The single way to a finished note. After clearVoice or recorderError the flag is already false,
// so only the microphone is released here.
void Wallet::recorderState(QMediaRecorder::RecorderState state)
{
  if (state != QMediaRecorder::StoppedState)
    return;
  if (capture)
    capture->setAudioInput(nullptr);
  if (recording)
    finishRecording();
}

// The backend may add a suffix of its own to the name it was given ("ogv"
// for Ogg); the note keeps the name of its format.
void Wallet::settleRecordedFile()
{
  const QString actual = recorder.actualLocation().toLocalFile();
  // Only a file beside voicePath is moved; a location in another folder is left alone.
  if (actual.isEmpty() || actual == voicePath || QFileInfo(actual).absolutePath() != QFileInfo(voicePath).absolutePath())
    return;
  QFile::remove(voicePath);
  // A file that cannot take the note's name is deleted, as later clean-up knows voicePath only.
  if (!QFile::rename(actual, voicePath))
    QFile::remove(actual);
}

void Wallet::recorderError()
{
  if (capture)
    capture->setAudioInput(nullptr);
  // Cleared before anything else is reported, so a stop that follows the error does not reach
  // finishRecording and replace this message.
  recording = false;
  recordLimit.stop();
  settleRecordedFile();
  if (!voicePath.isEmpty())
    QFile::remove(voicePath);
  failAudio(QT_TR_NOOP("Nahrávku se nepodařilo uložit."));
}

void Wallet::finishRecording()
{
  recordLimit.stop();
  recording = false;
  const qint64 duration = recorder.duration();
  settleRecordedFile();
  const QFileInfo file(voicePath);
  // The length is judged against 30000 ms, not the 29500 at which the stop was asked: a note that
  // ran on to 29800 is kept, one of 30100 is deleted. The file must also be larger than 128 bytes
  // and at most 256000.
  if (recorder.error() == QMediaRecorder::NoError && duration > 0 && duration <= keptLimitMs && file.isFile() &&
      file.size() > 128 && file.size() <= recordingLimit)
  {
    audioReady = true;
    emit audioChanged();
    return;
  }
  audioReady = false;
  QFile::remove(voicePath);
  failAudio(QT_TR_NOOP("Nahrávka je prázdná nebo překročila velikostní limit."));
}

// Each change to playing starts the 30 seconds afresh; pausing or stopping ends them. This bounds
// own and received notes alike, even if the duration is never reported.
void Wallet::playerState(QMediaPlayer::PlaybackState state)
{
  if (state == QMediaPlayer::PlayingState)
    playLimit.start();
  else
    playLimit.stop();
}

// Exactly 30000 ms passes. The player is stopped before the error is announced, so the page does
// not see both at once.
void Wallet::playerDuration(qint64 duration)
{
  if (duration > 30000)
  {
    player.stop();
    failAudio(QT_TR_NOOP("Zvuk může trvat nejvýše 30 sekund."));
  }
}

// The chosen file is read and checked in full before clearVoice, so an unsuitable choice costs the
// user nothing of the present note.
void Wallet::importMp3(const QUrl &source)
{
  if (recording || permissionPending || !tempDir.isValid())
    return;
  // A content address, as Android's file picker gives, is no path: it goes to QFile whole and
  // encoded, and the regular-file checks below do not apply to it.
  const bool content = source.scheme() == QLatin1String("content");
  const QString path = content ? source.toString(QUrl::FullyEncoded) : vorn_picked_file::path(source);
  if (path.isEmpty())
  {
    failAudio(QT_TR_NOOP("Vyber místní MP3 soubor."));
    return;
  }
  QFile file(path);
  // A pipe or a device would hold the window in its open or read: only a
  // regular file is read, checked again on what was opened.
  bool opened = false;
  if (content)
    opened = file.open(QIODevice::ReadOnly);
  else if (QFileInfo(path).isFile())
  {
    // O_NONBLOCK keeps the open from waiting on a pipe put in the file's place since the check
    // above; fstat then asks about the opened file itself, not about the name.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
      opened = file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // With AutoCloseHandle an accepted descriptor belongs to the QFile, so it is closed by hand
    // only when it was not taken over.
    if (!opened && fd >= 0)
      ::close(fd);
  }
  if (!opened)
  {
    failAudio(QT_TR_NOOP("MP3 soubor nelze otevřít."));
    return;
  }
  // Bounded, so a huge file is never loaded: of 600000 bytes 512001 are read, atEnd is false and
  // the import is refused.
  const QByteArray bytes = file.read(mp3Limit + 1);
  if (!file.atEnd() || !vorn_voice::mp3Duration(bytes, nullptr))
  {
    failAudio(QT_TR_NOOP("MP3 musí být platná nahrávka do 30 sekund a 512 kB."));
    return;
  }
  clearVoice();
  voicePath = QDir(tempDir.path()).filePath(QStringLiteral("voice.mp3"));
  // The name appears only at commit, so a failed write leaves no partial note; audioReady is
  // already false from clearVoice.
  QSaveFile saved(voicePath);
  if (saved.open(QIODevice::WriteOnly) && saved.write(bytes) == bytes.size() && saved.commit())
  {
    audioReady = true;
    emit audioChanged();
    return;
  }
  failAudio(QT_TR_NOOP("MP3 soubor se nepodařilo přiložit."));
}

void Wallet::playVoice()
{
  if (!audioReady || recording)
    return;
  // Comes before the received note is cleared, so the button also stops a received note that is
  // playing.
  if (player.playbackState() == QMediaPlayer::PlayingState)
  {
    player.stop();
    return;
  }
  clearReceivedVoice();
  audioError.clear();
  player.setSource(QUrl::fromLocalFile(voicePath));
  player.play();
  emit audioChanged();
}

void Wallet::clearReceivedVoice()
{
  if (receivedPath.isEmpty())
    return;
  // The player lets go of the file before it is deleted. With no received note nothing is touched,
  // so playback of the own note goes on.
  player.stop();
  player.setSource(QUrl());
  QFile::remove(receivedPath);
  receivedPath.clear();
}

// Brings the sound back to its empty state from any point: open permission question, running
// recording, ready note or playback. voicePath keeps its old value, so readers must go by
// audioReady.
void Wallet::clearVoice()
{
  clearReceivedVoice();
  permissionPending = false;
  recordLimit.stop();
  if (recording)
  {
    // Cleared first, so the stop is not judged as a finished note.
    recording = false;
    recorder.stop();
    settleRecordedFile();
  }
  player.stop();
  player.setSource(QUrl());
  if (!voicePath.isEmpty())
    QFile::remove(voicePath);
  audioReady = false;
  audioError.clear();
  emit audioChanged();
}

QString Wallet::voiceFormat() const { return audioReady ? QFileInfo(voicePath).suffix() : QString(); }

// Checks the file again at each read, with the limit of its format, and gives nothing if it has
// gone, grown or no longer validates.
QByteArray Wallet::voiceData() const
{
  if (!audioReady)
    return {};
  const QString format = QFileInfo(voicePath).suffix();
  const qsizetype limit = format == QLatin1String("mp3") ? mp3Limit : recordingLimit;
  QFile file(voicePath);
  if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
    return {};
  const QByteArray bytes = file.read(limit + 1);
  if (!file.atEnd() || !vorn_voice::validMedia(bytes, format))
    return {};
  return bytes;
}

// The previous received note goes even if the new one is then refused. During a recording nothing
// is played, and data that does not validate is dropped without an error.
void Wallet::playReceivedVoice(const QByteArray &data, const QString &format)
{
  clearReceivedVoice();
  if (!tempDir.isValid() || recording || !vorn_voice::validMedia(data, format))
    return;
  // The format becomes part of a file name only after validMedia has accepted it together with the
  // data.
  const QString path = QDir(tempDir.path()).filePath(QStringLiteral("received.") + format);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size())
  {
    // Closed first, so that all bytes are written out before the player opens the file.
    file.close();
    receivedPath = path;
    player.setSource(QUrl::fromLocalFile(receivedPath));
    player.play();
    return;
  }
  file.close();
  // receivedPath is not set yet, so clearReceivedVoice would not find this partial file.
  QFile::remove(path);
  failAudio(QT_TR_NOOP("Nahrávku se nepodařilo uložit k přehrání."));
}

// Its meta-object here, so programs without the draft object need none of it.
#include "moc_wallet.cpp"
