// Calls on a wallet controller served by the real service, waited for.
#pragma once

#include <QJsonObject>
#include <QString>

#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"

// The result of one call, or the error code in `code` (-1 for a transport failure).
inline QJsonObject callAndWait(NativeWallet &wallet, const QString &method, const QJsonObject &params, int &code,
                               int ms)
{
  QJsonObject out;
  bool done = false;
  code = 1;
  wallet.call(
      method, params,
      [&](const QJsonObject &r) {
        out = r;
        code = 0;
        done = true;
      },
      nullptr,
      [&](int c) {
        code = c == 0 ? -1 : c;
        done = true;
      });
  waitUntil([&]() { return done; }, ms);
  return out;
}

// No call under way and the service synchronised.
inline bool idle(const NativeWallet &w) { return !w.busy() && w.property("syncReady").toBool(); }
