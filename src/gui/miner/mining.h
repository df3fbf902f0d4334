// The mining controller: settings, the state the mining page shows, and the
// journal of miner events. Owns the miner thread; each run gets a fresh engine.
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QVariantList>

class EmbeddedMiner;

// The displayed members change on this object's thread; the engine is reached only through calls
// posted to minerContext.
class Mining : public QObject
{
  Q_OBJECT
  Q_PROPERTY(int algorithm READ algorithm WRITE setAlgorithm NOTIFY changed)
  Q_PROPERTY(bool active MEMBER active NOTIFY changed)
  Q_PROPERTY(double rate MEMBER rate NOTIFY changed)
  Q_PROPERTY(int accepted MEMBER accepted NOTIFY changed)
  Q_PROPERTY(int rejected MEMBER rejected NOTIFY changed)
  Q_PROPERTY(QVariantList events MEMBER events NOTIFY eventsChanged)
  Q_PROPERTY(QString status MEMBER status NOTIFY changed)
  Q_PROPERTY(int threads READ threads WRITE setThreads NOTIFY changed)
  Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY changed)
  Q_PROPERTY(bool solo READ solo WRITE setSolo NOTIFY changed)
  Q_PROPERTY(int maxThreads READ maxThreads CONSTANT)
  Q_PROPERTY(QString endpoint READ endpoint NOTIFY changed)
  Q_PROPERTY(bool mineOnStartup READ mineOnStartup WRITE setMineOnStartup NOTIFY changed)
  Q_PROPERTY(QString startupAddress MEMBER startupAddress NOTIFY changed)
  Q_PROPERTY(QString payoutAddress MEMBER payoutAddress NOTIFY changed)
  Q_PROPERTY(bool mobileProfiles READ mobileProfiles CONSTANT)
  Q_PROPERTY(int mobileProfile READ mobileProfile WRITE setMobileProfile NOTIFY changed)
  Q_PROPERTY(bool preparing MEMBER preparing NOTIFY changed)
  Q_PROPERTY(int preparationPercent MEMBER preparationPercent NOTIFY changed)
  Q_PROPERTY(QString memoryMode MEMBER memoryMode NOTIFY changed)
  Q_PROPERTY(bool jitActive MEMBER jitActive NOTIFY changed)
  Q_PROPERTY(int effectiveDuty MEMBER effectiveDuty NOTIFY changed)
  Q_PROPERTY(int effectiveThreads MEMBER effectiveThreads NOTIFY changed)
  Q_PROPERTY(int thermalStatus MEMBER thermalStatus NOTIFY changed)
  Q_PROPERTY(QString safetyDetail MEMBER safetyDetail NOTIFY changed)

public:
  explicit Mining(QObject *parent = nullptr);
  ~Mining() override;

  // Ignored when a run is already active or the address does not have the expected form.
  Q_INVOKABLE void start(const QString &address);
  Q_INVOKABLE void stop();

  int algorithm() const { return m_algorithm; }
  int threads() const { return m_threads; }
  int limit() const { return m_limit; }
  bool solo() const { return m_solo; }
  bool mineOnStartup() const { return m_mineOnStartup; }
  int mobileProfile() const { return m_mobileProfile; }
  bool mobileProfiles() const { return false; }
  void setAlgorithm(int algorithm);
  void setThreads(int threads);
  void setLimit(int limit);
  void setSolo(bool solo);
  void setMineOnStartup(bool on);
  void setMobileProfile(int profile);
  // At least 1; the upper bound for setThreads and for the stored thread count.
  int maxThreads() const;
  QString endpoint() const;
  void rememberAddress(const QString &address);
  void startIfEnabled();
  void switchWallet();

signals:
  void changed();
  void eventsChanged();

private:
  void startWorker(const QString &address);
  void stopWorker();
  // Has to be called on the miner thread once miner is set, since it connects to that object.
  template <class Signal, class Slot>
  void relay(Signal signal, Slot slot);
  void record(const QString &message, const QString &detail);
  // A notice of the pool: folded like every entry, and announced at most
  // once a journal interval however fast the pool sends them.
  void recordNotice(const QString &message, const QString &detail);
  // Whether the entry changed the journal.
  bool enter(const QString &message, const QString &detail);

  // Maps with time, message and detail, newest first.
  QVariantList events;
  // Runs while a notice has been announced within the last interval.
  QTimer journalTimer;
  // Set when a notice changed the journal during that interval and eventsChanged is still owed.
  bool journalPending = false;
  QSettings settings;
  QThread minerThread;
  // Lives in minerThread, parents the engine, and is deleted when the thread finishes.
  QObject *minerContext;
  // Read and written only in calls that run on the miner thread; null between runs.
  EmbeddedMiner *miner = nullptr;
  // True as soon as startWorker accepts a run, before the engine exists.
  bool active = false;
  bool m_solo = false;
  bool m_mineOnStartup = false;
  QString startupAddress;
  // Filled only during a run, unlike startupAddress, which is kept in the settings.
  QString payoutAddress;
  // Raised by both start and stop: the first run is 1, its stop makes 2, the next run is 3.
  quint64 generation = 0;
  int m_threads = 1;
  int m_limit = 50;
  int accepted = 0;
  int rejected = 0;
  double rate = 0.0;
  QString status;
  int m_algorithm = 2;
  int m_mobileProfile = 0;
  bool preparing = false;
  bool jitActive = false;
  int preparationPercent = 0;
  int effectiveDuty = 0;
  int effectiveThreads = 0;
  // Stays at -1 until the engine reports a value; the next start resets it.
  int thermalStatus = -1;
  QString memoryMode;
  // Not cleared by stopWorker, so the reason for a stop stays visible until the next start.
  QString safetyDetail;
};
