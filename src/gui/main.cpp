// vorn-wallet: the desktop wallet. The shell publishes the wallet controller
// on the data root's main-network folder and loads the "VornWallet" module.
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "gui/mining.h"
#include "gui/nativewallet.h"
#include "gui/vornnode.h"
#include "gui/vornpeer.h"
#include "gui/walletbooks.h"

int main(int argc, char **argv)
{
  QGuiApplication app(argc, argv);
  QGuiApplication::setOrganizationName(QStringLiteral("VORN"));
  QGuiApplication::setApplicationName(QStringLiteral("VORN Wallet"));
  QGuiApplication::setApplicationVersion(QStringLiteral("1.0.20"));

  const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString baseDirectory = QDir(dataRoot).absoluteFilePath(QStringLiteral("native-mainnet"));
  NativeWallet nativeWallet(baseDirectory);
  // The books point the controller at the active book's folder.
  WalletBooks walletBooks(baseDirectory, nativeWallet);
  // The user's own node; once verified and caught up, the wallet's node route.
  VornNodeHost nodeHost(nullptr, dataRoot);
  QObject::connect(&nodeHost, &VornNodeHost::localEndpointChanged, &nativeWallet, &NativeWallet::setLocalNodeEndpoint);
  // Keeps the offline node in step with other community peers and shares it
  // while the user allows.
  VornPeer peer;
  QObject::connect(&nodeHost, &VornNodeHost::rpcEndpointChanged, &peer, &VornPeer::setLocalEndpoint);
  QObject::connect(&nodeHost, &VornNodeHost::peerConfigurationChanged, &peer,
                   [&peer](QStringList peers, int listenPort, bool shareEnabled) {
                     peer.setPeers(peers);
                     peer.setListenPort(listenPort);
                     peer.setShareEnabled(shareEnabled);
                   });
  QObject::connect(&nativeWallet, &NativeWallet::localTransactionQueued, &peer, &VornPeer::requestRelay);
  QObject::connect(&peer, &VornPeer::stateChanged, &nodeHost, &VornNodeHost::setPeerState);
  QObject::connect(&peer, &VornPeer::listenChanged, &nodeHost, &VornNodeHost::setListenState);
  peer.setPeers(nodeHost.peerList());
  peer.setListenPort(nodeHost.peerListenPort());
  peer.setShareEnabled(nodeHost.sharing());

  QQmlApplicationEngine engine;
  Mining mining;
  QObject::connect(&nativeWallet, &NativeWallet::changed, &mining,
                   [&] { mining.rememberAddress(nativeWallet.property("address").toString()); });
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.rootContext()->setContextProperty(QStringLiteral("nativeWallet"), &nativeWallet);
  engine.rootContext()->setContextProperty(QStringLiteral("vornNodeHost"), &nodeHost);
  engine.rootContext()->setContextProperty(QStringLiteral("walletBooks"), &walletBooks);
  QObject::connect(&walletBooks, &WalletBooks::switching, &mining, &Mining::switchWallet);
  engine.rootContext()->setContextProperty(QStringLiteral("mining"), &mining);
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/VornWallet/Main.qml")));
  if (engine.rootObjects().isEmpty())
    return 1;
  QTimer::singleShot(0, &nodeHost, &VornNodeHost::startIfEnabled);
  QTimer::singleShot(0, &mining, &Mining::startIfEnabled);
  return app.exec();
}
