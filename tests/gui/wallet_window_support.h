// The real wallet window for the programs that drive it: its engine with the
// context objects every page binds to, in Czech, over one native wallet.
#pragma once

#include <QQmlApplicationEngine>
#include <QString>

#include "gui/app/mobiletools.h"
#include "gui/app/preferences.h"
#include "gui/wallet/wallet.h"
#include "gui/services/walletads.h"
#include "gui/wallet/walletbooks.h"

class NativeWallet;
class QQuickWindow;

struct WalletWindowEngine
{
  WalletBooks walletBooks;
  QQmlApplicationEngine engine;
  Preferences preferences;
  MobileTools mobile;
  Wallet wallet;
  WalletAds walletAds;

  WalletWindowEngine(NativeWallet &nativeWallet, const QString &walletDirectory);
  // Loads the main window once the caller has set its own context objects; null when it fails.
  QQuickWindow *load();
};
