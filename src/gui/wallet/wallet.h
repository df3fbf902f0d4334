// The send page's payment draft with its voice note.
#pragma once

#include <memory>

#include <QAudioInput>
#include <QAudioOutput>
#include <QByteArray>
#include <QMediaCaptureSession>
#include <QMediaPlayer>
#include <QMediaRecorder>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include "gui/common/session_folder.h"
#include "gui/common/status_line.h"

// The send page's draft and its voice note: recording, MP3 import, playback
// of the own note and of notes received with payments. GUI thread only.
class Wallet : public QObject
{
  Q_OBJECT
  Q_PROPERTY(QVariantMap snapshot READ snapshot CONSTANT)
  Q_PROPERTY(QVariantMap draft READ draftMap NOTIFY draftChanged)
  Q_PROPERTY(bool recording READ isRecording NOTIFY audioChanged)
  Q_PROPERTY(bool audioReady READ isAudioReady NOTIFY audioChanged)
  Q_PROPERTY(bool playing READ playing NOTIFY audioChanged)
  Q_PROPERTY(QString audioError READ audioErrorText NOTIFY audioChanged)
  // The error as made, {"source", "values", "suffix"}: the page shows it in the language in force.
  Q_PROPERTY(QVariantMap audioErrorLine READ audioErrorLineMap NOTIFY audioChanged)

public:
  explicit Wallet(QObject *parent = nullptr);
  ~Wallet() override;

  Q_INVOKABLE QString prepare(const QString &recipient, const QString &amount, const QString &note);
  Q_INVOKABLE void clearDraft();
  Q_INVOKABLE void startVoice();
  Q_INVOKABLE void stopVoice();
  Q_INVOKABLE void playVoice();
  Q_INVOKABLE void importMp3(const QUrl &source);
  Q_INVOKABLE void clearVoice();
  Q_INVOKABLE QByteArray voiceData() const;
  Q_INVOKABLE QString voiceFormat() const;

  // Plays the note of a received payment (the controller's voiceReceived).
  void playReceivedVoice(const QByteArray &data, const QString &format);

  QVariantMap snapshot() const;
  QVariantMap draftMap() const { return draft; }
  bool isRecording() const { return recording; }
  bool isAudioReady() const { return audioReady; }
  bool playing() const { return player.playbackState() == QMediaPlayer::PlayingState; }
  QString audioErrorText() const { return audioError.shown("Wallet"); }
  QVariantMap audioErrorLineMap() const { return audioError.toMap(); }

signals:
  void draftChanged();
  void audioChanged();

private:
  void beginRecording();
  void finishRecording();
  void settleRecordedFile();
  void clearReceivedVoice();
  void failAudio(const StatusLine &message);
  void recorderDuration(qint64 duration);
  void recorderState(QMediaRecorder::RecorderState state);
  void recorderError();
  void playerState(QMediaPlayer::PlaybackState state);
  void playerDuration(qint64 duration);

  // The notes' files; a start removes the folders of runs that were killed.
  vorn_session::Folder tempDir;
  QAudioInput microphone;
  QAudioOutput speaker;
  // A session of its own for each note (made as it starts): the backend's
  // clock runs from a session's start and stamps a note from there, so a note
  // of an older session would read as that much longer.
  std::unique_ptr<QMediaCaptureSession> capture;
  QMediaRecorder recorder;
  QMediaPlayer player;
  QTimer recordLimit;
  QTimer playLimit;
  QVariantMap draft;
  QString voicePath;
  QString receivedPath;
  StatusLine audioError;
  bool recording = false;
  bool audioReady = false;
  bool permissionPending = false;
};
