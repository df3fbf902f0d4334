// The test host of the person's runs: the real window, controllers and shell
// services against the fake service, driven from outside over standard input.
// Commands, one a line, each answered with one line:
//   where NAME         "x y w h" of the named item in screen pixels, or "none"
//   get NAME PROPERTY  the property's value as text
//   focus              objectName of the item with keyboard focus
//   scenario JSON      the fake service's next answers
//   requests METHOD    how many requests of METHOD the fake has logged
//   message ID TEXT    the controller reports a decrypted payment message
//   set NAME PROPERTY V  sets the named item's property to the number V
//   heights N          the fake node's chain is N blocks long
//   chat ACTION        how many requests of ACTION the chat fake has logged
// With "--blank" it only shows an empty window, for taking the focus away.
#include <QFont>
#include <QJsonArray>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QTextStream>
#include <QWindow>
#include <cstdio>

#include "gui/services/biblereader.h"
#include "gui/services/confessional.h"
#include "gui/app/desktopstartup.h"
#include "gui/common/quit_signals.h"
#include "gui/miner/mining.h"
#include "gui/wallet/nativewallet.h"
#include "gui/node/vornnode.h"
#include "gui/services/walletupdates.h"
#include "gui_test_support.h"
#include "fake_node.h"
#include "maker_fake.h"
#include "wallet_window_support.h"

namespace
{
// Searched through the item tree: items made by repeaters have no QObject parent to follow.
QQuickItem *search(QQuickItem *item, const QString &name)
{
  if (item->objectName() == name)
    return item;
  for (QQuickItem *child : item->childItems())
    if (QQuickItem *found = search(child, name))
      return found;
  return nullptr;
}

QQuickItem *named(QQuickWindow *window, const QString &name)
{
  if (window->objectName() == name)
    return window->contentItem();
  QQuickItem *found = search(window->contentItem(), name);
  return found ? found : window->findChild<QQuickItem *>(name);
}

// The chat service of the maker's origin: one room, a stranger's message and
// the user's own; sending, reporting and leaving are accepted.
QJsonObject chatScript()
{
  const QString chat = QStringLiteral("vorn/mainnet/zpovednice.php:");
  auto ok = [](QJsonObject body) {
    body.insert(QStringLiteral("ok"), true);
    return QJsonObject{{QStringLiteral("body"), QString::fromLatin1(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
  };
  const QJsonArray messages{
    QJsonObject{{"id", 4}, {"nick", "<b>Host</b>"}, {"body", "Pokoj vám. <i>ne kurzíva</i>"}, {"mine", false}},
    QJsonObject{{"id", 5}, {"nick", "Poutník"}, {"body", "I s duchem tvým."}, {"mine", true}}};
  return QJsonObject{
    {QStringLiteral("rules"),
     QJsonObject{{chat + "rooms", ok({{"rooms", QJsonObject{{"kaple", "Kaple"}}}})},
                 {chat + "join", ok({{"token", "tok-1"}, {"nick", "Poutník"}, {"room", "kaple"}})},
                 {chat + "poll", ok({{"messages", messages}, {"online", 2}})}}},
    {QStringLiteral("default"), ok({})}};
}

QString answer(QQuickWindow *window, FakeService &fake, FakeNode &node, MakerFake &maker, NativeWallet &wallet,
               const QString &line)
{
  const QString command = line.section(QLatin1Char(' '), 0, 0);
  const QString rest = line.section(QLatin1Char(' '), 1);
  if (command == QLatin1String("where"))
  {
    QQuickItem *item = named(window, rest);
    if (!item || !item->isVisible())
      return QStringLiteral("none");
    const QPointF origin = item->mapToGlobal(QPointF(0, 0));
    return QStringLiteral("%1 %2 %3 %4").arg(origin.x()).arg(origin.y()).arg(item->width()).arg(item->height());
  }
  if (command == QLatin1String("get"))
  {
    const QString name = rest.section(QLatin1Char(' '), 0, 0);
    QObject *item = window->objectName() == name ? static_cast<QObject *>(window) : named(window, name);
    if (!item)
      item = window->findChild<QObject *>(name);
    if (!item)
      return QStringLiteral("none");
    return item->property(rest.section(QLatin1Char(' '), 1).toLatin1().constData()).toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
  }
  if (command == QLatin1String("focus"))
  {
    QQuickItem *item = window->activeFocusItem();
    while (item && item->objectName().isEmpty())
      item = item->parentItem();
    return item ? item->objectName() : QStringLiteral("none");
  }
  if (command == QLatin1String("scenario"))
  {
    fake.setScenario(QJsonDocument::fromJson(rest.toUtf8()).object());
    return QStringLiteral("ok");
  }
  if (command == QLatin1String("requests"))
    return QString::number(fake.requests(rest).size());
  if (command == QLatin1String("set"))
  {
    QQuickItem *item = named(window, rest.section(QLatin1Char(' '), 0, 0));
    const QByteArray property = rest.section(QLatin1Char(' '), 1, 1).toLatin1();
    return item && item->setProperty(property.constData(), rest.section(QLatin1Char(' '), 2).toDouble())
             ? QStringLiteral("ok") : QStringLiteral("none");
  }
  if (command == QLatin1String("heights"))
  {
    node.setHeights({rest.toLongLong()});
    return QStringLiteral("ok");
  }
  if (command == QLatin1String("chat"))
    return QString::number(maker.requests(rest).size());
  if (command == QLatin1String("message"))
  {
    emit wallet.paymentMessageReceived(rest.section(QLatin1Char(' '), 0, 0), rest.section(QLatin1Char(' '), 1));
    return QStringLiteral("ok");
  }
  return QStringLiteral("unknown");
}
}  // namespace

int main(int argc, char **argv)
{
  QGuiApplication app(argc, argv);
  QGuiApplication::setOrganizationName(QStringLiteral("VORN test"));
  QGuiApplication::setApplicationName(QStringLiteral("VORN Wallet pages"));
  QGuiApplication::setApplicationVersion(QStringLiteral("1.0.20"));
  QGuiApplication::setFont(QFont(QStringLiteral("Segoe UI")));
  // A steady caret, so that screenshots compare.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  const QStringList args = app.arguments();

  if (args.contains(QStringLiteral("--blank")))
  {
    QWindow blank;
    blank.setTitle(QStringLiteral("blank"));
    blank.setGeometry(0, 0, 200, 200);
    blank.show();
    return app.exec();
  }
  const int width = args.value(1, QStringLiteral("1180")).toInt();
  const int height = args.value(2, QStringLiteral("780")).toInt();

  FakeService fake;
  MakerFake maker;
  if (!maker.start(chatScript()))
    return 2;
  FakeNode node;
  node.setHeights({100});
  if (!node.start())
    return 2;
  NativeWallet nativeWallet(fake.walletDir());
  if (!node.route(nativeWallet))
    return 2;
  WalletWindowEngine walletWindow(nativeWallet, fake.walletDir());
  BibleReader bibleReader;
  Mining mining;
  DesktopStartup desktopStartup;
  VornNodeHost nodeHost(nullptr, fake.walletDir() + QStringLiteral("-node"));
  WalletUpdates walletUpdates;
  Confessional confessional;
  QQmlContext *context = walletWindow.engine.rootContext();
  context->setContextProperty(QStringLiteral("bibleReader"), &bibleReader);
  context->setContextProperty(QStringLiteral("mining"), &mining);
  context->setContextProperty(QStringLiteral("desktopStartup"), &desktopStartup);
  context->setContextProperty(QStringLiteral("vornNodeHost"), &nodeHost);
  context->setContextProperty(QStringLiteral("walletUpdates"), &walletUpdates);
  context->setContextProperty(QStringLiteral("confessional"), &confessional);
  QQuickWindow *window = walletWindow.load();
  if (!window)
    return 1;
  window->setGeometry(0, 0, width, height);

  QTextStream out(stdout);
  out << "ready " << fake.control.path() << Qt::endl;
  QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&]() {
    char buffer[65536];
    if (!std::fgets(buffer, sizeof buffer, stdin))
    {
      QGuiApplication::quit();
      return;
    }
    const QString line = QString::fromUtf8(buffer).trimmed();
    if (line == QLatin1String("quit"))
    {
      QGuiApplication::quit();
      return;
    }
    out << answer(window, fake, node, maker, nativeWallet, line) << Qt::endl;
  });
  // As the program does: the session's request to end locks the wallet first.
  QuitSignals quitSignals;
  QObject::connect(&quitSignals, &QuitSignals::received, &app, [&nativeWallet] {
    nativeWallet.lock();
    QGuiApplication::quit();
  });
  const int code = app.exec();
  // The window goes before the objects its bindings read.
  delete window;
  return code;
}
