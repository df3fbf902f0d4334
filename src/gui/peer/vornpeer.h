// The community peer: keeps the offline local node in step with other
// community peers round by round, exchanges pool transactions with them and,
// while the user shares the node, answers them over HTTP.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace vorn_peer
{
struct Network;
}

class VornPeer : public QObject
{
  Q_OBJECT
public:
  struct Impl;

  explicit VornPeer(QObject *parent = nullptr);
  VornPeer(const vorn_peer::Network &network, QObject *parent = nullptr);
  ~VornPeer() override;

  // The port the peer server listens on, 0 when it does not listen.
  int activePort() const;

signals:
  void stateChanged(bool synchronized, qlonglong localHeight, qlonglong targetHeight, int peers, QString status);
  void listenChanged(int activePort, QString status);
  void transactionRelayed(QString txid, bool acceptedByPeer);

public slots:
  void setLocalEndpoint(QString endpoint);
  void setPeers(QStringList urls);
  void setListenPort(int port);
  void setShareEnabled(bool enabled);
  void pollNow();
  void requestRelay();

private:
  // Test programs read the private state through a probe of their own.
  friend struct VornPeerProbe;
  Impl *impl;
};
