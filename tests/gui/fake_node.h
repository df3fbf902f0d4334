// fakes/fake_vornd as the local node of a controller's bridge: it proves the
// main network's identity, answers heights and transaction reads from its
// script, or passes every call on to a test node.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "test_process.h"

class NativeWallet;

class FakeNode
{
public:
  explicit FakeNode(const QJsonObject &script = QJsonObject());
  ~FakeNode();
  bool start();
  quint16 port() const { return listening; }
  QString endpoint() const;
  // Offers this node to the closed wallet's bridge and waits until the bridge verified it.
  bool route(NativeWallet &wallet) const;

  // Heights of "/get_height", one per call, the last repeated; none: no height.
  void setHeights(const QList<qint64> &heights);
  // Answers of the transaction and key-image reads in turn, then empty ones.
  void setReads(const QList<QJsonObject> &reads);
  int blockCounts() const;
  QList<QJsonObject> readBodies() const;
  int readsLeft() const;
  // Calls passed on to a test node: "/route" or the JSON-RPC method, and the test node's status.
  QList<QPair<QString, int>> forwarded() const;

private:
  QList<QJsonObject> log() const;
  void write();

  QTemporaryDir control;
  TestProcess process;
  QJsonObject script;
  quint16 listening = 0;
  int readsGiven = 0;
  int readsAtSet = 0;
};
