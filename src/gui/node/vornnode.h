// The desktop wallet's own node: installs a signed release of the node
// daemon, unpacks and checks it before each launch, runs it offline on
// loopback ports, proves its network and genesis, and restarts it after a
// crash. Everything runs on the GUI thread.
#pragma once

#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include "gui/common/session_folder.h"
#include "gui/node/vornnode_manifest.h"

class QNetworkReply;

namespace vorn_node
{
// Wait before the restart after the n-th crash since the last stable run
// (n from 0): 5 s doubling up to 60 s.
int restartDelayMs(int crashCount);
// The node's environment: PATH led by the runtime's "bin" and the program's
// own directory.
QProcessEnvironment runtimeEnvironment(const QString &runtimeDir);
}  // namespace vorn_node

// Holds the whole life of one node. An install runs through installAndStart, downloadArchive and
// activate, which then calls start; a preparation runs through prepareRuntime and ends in launch.
// Each step is a callback on the GUI thread, so between two steps the user may have changed
// anything: continuations therefore look again at installing, wantRunning or generation rather
// than rely on what held when they were set up.
class VornNodeHost : public QObject
{
  Q_OBJECT
  Q_PROPERTY(bool supported READ supported CONSTANT)
  Q_PROPERTY(bool installed READ installed NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool running READ running NOTIFY changed)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(bool autoStart READ autoStartEnabled WRITE setAutoStart NOTIFY changed)
  Q_PROPERTY(int progress READ progressPercent NOTIFY changed)
  Q_PROPERTY(qint64 height READ localHeight NOTIFY changed)
  Q_PROPERTY(qint64 targetHeight READ bestHeight NOTIFY changed)
  Q_PROPERTY(int peerCount READ countedPeers NOTIFY changed)
  Q_PROPERTY(QString status READ statusText NOTIFY changed)
  Q_PROPERTY(QString error READ errorText NOTIFY changed)
  Q_PROPERTY(QString version READ version NOTIFY changed)
  Q_PROPERTY(QString dataDirectory READ dataDirectory CONSTANT)
  Q_PROPERTY(QString localEndpoint READ currentLocalEndpoint NOTIFY changed)
  Q_PROPERTY(QString peersText READ peersText NOTIFY changed)
  Q_PROPERTY(bool shareEnabled READ sharing NOTIFY changed)
  Q_PROPERTY(int listenPort READ peerListenPort NOTIFY changed)
  Q_PROPERTY(int activeListenPort READ activePeerPort NOTIFY changed)
  Q_PROPERTY(QString sharingStatus READ sharingStatusText NOTIFY changed)

public:
  VornNodeHost(QObject *parent, const QString &dataRoot);
  ~VornNodeHost() override;

  Q_INVOKABLE void installAndStart();
  Q_INVOKABLE void start();
  Q_INVOKABLE void stop();
  Q_INVOKABLE void setAutoStart(bool enabled);
  Q_INVOKABLE bool configurePeers(const QString &addresses, int port, bool share);

  void startIfEnabled();
  QStringList peerList() const { return peers; }
  int peerListenPort() const { return listenPort; }
  bool sharing() const { return shareEnabled; }

  // "linux-x86_64" or "windows-x64" for an x86-64 build, else empty.
  static QString platform();
  QString rootDirectory() const;
  QString dataDirectory() const;

  bool supported() const { return !platform().isEmpty(); }
  // True as soon as a package folder is chosen. It says nothing about the archive still being
  // intact; validateArchive checks that by hashing.
  bool installed() const { return !packageDirectory.isEmpty(); }
  bool busy() const { return installing || preparing; }
  // Also true while the process is still starting, so it must not be read as "answers RPC";
  // ready() adds those conditions.
  bool running() const { return process.state() != QProcess::NotRunning; }
  bool ready() const { return rpcVerified && synced && running() && !stopping; }
  bool autoStartEnabled() const { return autoStart; }
  int progressPercent() const { return progress; }
  qint64 localHeight() const { return height; }
  qint64 bestHeight() const { return targetHeight; }
  int countedPeers() const { return peerCount; }
  QString statusText() const { return status; }
  QString errorText() const { return error; }
  // During the trial of a new release this is already the candidate's version; rejectCandidate
  // turns it back.
  QString version() const { return installedManifest.version; }
  // Empty until the node is verified and synced, and again while it is stopping, so no caller gets
  // the address of a node that fails one of these tests.
  QString currentLocalEndpoint() const { return ready() ? rpcEndpoint() : QString(); }
  QString peersText() const { return peers.join(QLatin1Char('\n')); }
  int activePeerPort() const { return activeListenPort; }
  QString sharingStatusText() const { return sharingStatus; }

public slots:
  void setPeerState(bool ready, qlonglong localHeight, qlonglong targetHeight, int peerCount, QString status);
  void setListenState(int activePort, QString status);

signals:
  void changed();
  void rpcEndpointChanged(QString endpoint);
  void localEndpointChanged(QString endpoint);
  void peerConfigurationChanged(QStringList peers, int listenPort, bool shareEnabled);

private:
  using ToolCallback = std::function<void(bool, QByteArray, QByteArray)>;

  // State (vornnode.cpp)
  bool readInstalled();
  void publishState();
  void invalidateRpc();
  void fail(const QString &message);

  // Installation (vornnode_install.cpp)
  void downloadArchive(const QByteArray &document, const vorn_node::Manifest &manifest);
  void activate(const QByteArray &document, const vorn_node::Manifest &manifest, const QString &downloadedPath);
  bool validateArchive() const;
  void rejectCandidate(const QString &message);
  QString archivePath() const;

  // Runtime (vornnode_prepare.cpp)
  void prepareRuntime();
  void runTool(const QString &program, const QStringList &arguments, ToolCallback callback,
               const QString &runtimeDir);

  // Process (vornnode_process.cpp)
  void launch(const QString &runtimeDir);
  void callRpc(const QString &method, const QJsonObject &params, std::function<void(QJsonObject, bool)> callback);
  QString rpcEndpoint() const;
  void pollRpc();
  void checkIdentity(const QJsonObject &result, bool ok);
  void checkGenesis(const QJsonObject &result, bool ok);
  void shutdownProcess();
  void restartAfterCrash();
  void processStarted();
  void processFinished();
  void processError(QProcess::ProcessError processError);

  QNetworkAccessManager downloadManager;
  QNetworkAccessManager rpcManager;
  // Points first to the manifest reply, then to the archive reply. The handlers free them with
  // deleteLater, after which QPointer reads null instead of dangling.
  QPointer<QNetworkReply> downloadReply;
  QProcess process;
  QTimer pollTimer;
  QTimer restartTimer;
  QElapsedTimer startClock;
  // Shared because each tool run holds a second reference: replacing this member does not end the
  // folder while a tool still works in it.
  std::shared_ptr<vorn_session::Folder> runtimeDirectory;
  std::shared_ptr<vorn_session::Folder> downloadDirectory;
  // Held from installAndStart until activate has switched to the new release, or until the
  // installed one proves to be current.
  std::unique_ptr<QLockFile> installLock;
  // Belongs together with packageDirectory: archivePath joins the folder of one with the filename
  // of the other, so both must change in the same step. Its serial is the lowest one the next
  // install accepts.
  vorn_node::Manifest installedManifest;
  // With previousPackageDirectory, the pair that rejectCandidate puts back; an empty directory
  // means there is nothing to return to.
  vorn_node::Manifest previousManifest;
  QString previousPackageDirectory;
  // Set by activate. While it is true, a program that fails its version check leads to a rollback;
  // otherwise the same failure just stops the start.
  bool candidatePending = false;
  QString packageDirectory;
  QString status;
  QString error;
  QString localEndpoint;
  QString announcedRpcEndpoint;
  QString dataRoot;
  bool autoStart = false;
  // The wish to have the node up, read again when an install or a preparation ends. If it is
  // cleared in between, the work completes but nothing is launched.
  bool wantRunning = false;
  // Cleared during a download, it makes the reply handlers clean up without reporting an error or
  // activating anything.
  bool installing = false;
  bool preparing = false;
  bool stopping = false;
  bool rpcVerified = false;
  bool synced = false;
  bool pollInFlight = false;
  int progress = 0;
  // Raised by each prepareRuntime. A tool run remembers the number it started with and drops its
  // result when the two differ.
  int generation = 0;
  int pollFailures = 0;
  // Consecutive unanswered polls of a verified node.
  int missedPolls = 0;
  int crashCount = 0;
  quint16 rpcPort = 0;
  qint64 height = 0;
  qint64 targetHeight = 0;
  int peerCount = 0;
  QStringList peers;
  int listenPort = 39480;
  bool shareEnabled = false;
  int activeListenPort = 0;
  QString sharingStatus;
};
