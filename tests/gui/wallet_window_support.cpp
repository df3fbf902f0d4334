/*
 * Builds the engine of the wallet window in two steps: the constructor sets the language, the
 * import path and the context objects, and load() then creates the window from QML.
 */
#include "wallet_window_support.h"

#include <QQmlContext>
#include <QQuickWindow>

#include "gui/wallet/nativewallet.h"

// Members are built in the order the struct declares them, so engine and walletBooks exist before
// preferences and mobile take them.
WalletWindowEngine::WalletWindowEngine(NativeWallet &nativeWallet, const QString &walletDirectory)
    : walletBooks(walletDirectory, nativeWallet), preferences(engine), mobile(nativeWallet, walletBooks)
{
  preferences.setLanguage(QStringLiteral("cs"));
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlContext *context = engine.rootContext();
  context->setContextProperty(QStringLiteral("nativeWallet"), &nativeWallet);
  context->setContextProperty(QStringLiteral("walletBooks"), &walletBooks);
  context->setContextProperty(QStringLiteral("preferences"), &preferences);
  context->setContextProperty(QStringLiteral("mobile"), &mobile);
  context->setContextProperty(QStringLiteral("wallet"), &wallet);
  context->setContextProperty(QStringLiteral("walletAds"), &walletAds);
}

QQuickWindow *WalletWindowEngine::load()
{
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/VornWallet/Main.qml")));
  if (engine.rootObjects().isEmpty())
    return nullptr;
  // Also null when the root object is not a window.
  return qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
}
