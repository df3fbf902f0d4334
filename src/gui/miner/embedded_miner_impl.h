// The engine's state, shared by its files (connection, RandomX protocol,
// stratum, hashing threads, safety governor).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include "gui/miner/embedded_miner.h"
#include "gui/miner/randomx_mobile.h"
#include "gui/miner/vorn_classic.h"

struct MiningJob
{
  QByteArray blob;
  QByteArray seedHash;
  vorn_classic::Work work;
  QString jobId;
  quint64 target = 0;
  quint64 height = 0;
  bool valid = false;
};

// Bytes of the hex text when it is well formed and `length` long (-1: any).
QByteArray fromHexStrict(const QString &text, int length);

struct EmbeddedMiner::Impl
{
  explicit Impl(EmbeddedMiner *owner);

  EmbeddedMiner *owner;
  vorn_classic::Algorithm algorithm = vorn_classic::RandomX;
  QByteArray extranonce1;
  QString stratumJobId;
  quint64 extranonce2Counter = 0;
  int extranonce2Size = 0;
  double difficulty = 0.0;
  std::set<int> pendingSubmits;
  std::atomic<int> queuedShares{0};
  QString host;
  quint16 port = 0;
  QString login;
  QString password;
  int threads = 1;
  int limit = 100;
  QTcpSocket socket;
  QByteArray readBuffer;
  QString workerId;
  int nextRequestId = 1000;
  int pendingSubmitId = -1;
  std::mutex jobMutex;
  MiningJob currentJob;
  std::shared_ptr<mobile_rx::Resources> resources;
  std::atomic<quint64> jobEpoch{0};
  std::vector<std::thread> workers;
  std::atomic<bool> quit{false};
  std::atomic<bool> stopped{true};
  std::atomic<quint64> hashes{0};
  std::atomic<int> accepted{0};
  std::atomic<int> rejected{0};
  std::atomic<bool> shareInFlight{false};
  std::unique_ptr<mobile_rx::Preparation> preparation;
  quint64 preparationGeneration = 0;
  MiningJob pendingJob;
  int profile = 0;
  bool preparing = false;
  bool stickyLight = false;
  bool fullDataset = false;
  bool mobile = false;
  std::atomic<int> duty{100};
  QTimer safetyTimer;
  QTimer statsTimer;
  QTimer keepAliveTimer;
  QString lastBlockHash;
  QString lastHolidayHash;
  QString lastFeedbackKey;
  QElapsedTimer rateClock;
  QTimer reconnectTimer;
  // A pool that keeps the connection but never answers a share would stop
  // every later one; past this the connection is dropped and made again.
  QTimer shareTimer;
  quint64 lastHashes = 0;
  double hashRate = 0.0;
  bool startedSignalled = false;

  // Connection and framing.
  void onConnected();
  void onDisconnected();
  void onSocketError();
  void reconnect();
  void readLines();
  void sendJson(const QJsonObject &object);
  void handleMessage(const QByteArray &line);
  void invalidateJob();
  void preparationReady(quint64 generation, std::shared_ptr<mobile_rx::Resources> ready, const QString &message);
  void preparationProgress(quint64 generation, int percent, const QString &text);
  void updateStats();
  void stop();
  void emitStats();

  // RandomX protocol.
  void sendLogin();
  void handleRandomX(const QJsonObject &object, int id);
  void handleJob(const QJsonObject &job);
  void submitShare(quint64 epoch, const QString &jobId, const QString &nonce, const QString &result);
  void keepAlive();
  void shareTimedOut();
  void poolFeedback(const QJsonObject &extras);

  // Stratum.
  void resetStratum();
  void handleClassic(const QJsonObject &object, int id);
  void newStratumJob(const QJsonArray &params);
  void submitClassic(quint64 epoch, const QString &jobId, const QString &extranonce2, const QString &ntime,
                     const QString &nonce);

  // Hashing threads.
  void startWorkers();
  void workerLoop(int worker);
  void classicLoop(int worker);
  void fatalWorkerError(const QString &text);

  // Device safety.
  void checkSafety();
  void safetyStop(int reason);
};
