// The addition under way: its secrets, its folder and its own controller.
#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include "gui/wallet/nativewallet.h"
#include "gui/common/secrets.h"
#include "gui/wallet/walletbooks.h"

struct WalletBooks::Job
{
  QString mode;
  QString password;
  QString words;
  QString address;
  QString previousAddress;
  qint64 previousGeneration = 0;
  QUrl backup;
  std::unique_ptr<QTemporaryDir> directory;
  std::unique_ptr<NativeWallet> controller;
  bool finished = false;

  ~Job()
  {
    vorn_secret::wipe(password);
    vorn_secret::wipe(words);
    // Ends the service child before its folder goes.
    controller.reset();
    directory.reset();
  }
};
