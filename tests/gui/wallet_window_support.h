// The real wallet window for the programs that drive it: its engine with the
// context objects every page binds to, in Czech, over one native wallet.
#pragma once

#include <QQmlApplicationEngine>
#include <QString>

#include "gui/mobiletools.h"
#include "gui/preferences.h"
#include "gui/wallet.h"
#include "gui/walletads.h"
#include "gui/walletbooks.h"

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
