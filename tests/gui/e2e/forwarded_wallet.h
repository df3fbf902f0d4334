// A new wallet controller of its own service whose bridge reaches a test node
// through the local node's stand-in, which passes every call on.
#pragma once

#include <memory>

#include <QString>

#include "fake_node.h"
#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"

// Creates the wallet "vorn" under home behind a stand-in forwarding to port;
// its address, or an empty text.
inline QString openForwarded(std::unique_ptr<FakeNode> &local, std::unique_ptr<NativeWallet> &wallet,
                             const QString &home, quint16 port)
{
  local = std::make_unique<FakeNode>(QJsonObject{{QStringLiteral("forward"), port}});
  wallet = std::make_unique<NativeWallet>(home + QStringLiteral("/native-mainnet"));
  if (!local->start() || !local->route(*wallet))
  {
    qWarning("the local node's stand-in did not start or take the wallet's route");
    return QString();
  }
  wallet->access(QStringLiteral("password-123"));
  const bool settled = waitUntil([&]() { return !wallet->busy(); }, 120000);
  const QString address = wallet->property("address").toString();
  if (settled && address.size() == 95)
    return address;
  qWarning("the wallet did not open%s: %s", settled ? "" : " in 120 s", qPrintable(statusOf(*wallet)));
  return QString();
}
