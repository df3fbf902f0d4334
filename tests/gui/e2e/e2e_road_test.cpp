// The whole road through the real window, offscreen, with the real service and
// the test node: a new wallet, its balance after mining and a refresh, the
// receive address, a payment the node counts once, and that payment in the
// history after the next block. Clicks land on item centres, text is typed.
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"
#include "fake_node.h"
#include "shipped_children.h"
#include "test_node_process.h"
#include "wallet_window_support.h"

namespace
{
// Items made by repeaters have no QObject parent to follow: search the item tree.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
  if (item->objectName() == name && item->isVisible())
    found << item;
  for (QQuickItem *child : item->childItems())
    collect(child, name, found);
}

class Road
{
public:
  QQuickWindow *window = nullptr;

  QList<QQuickItem *> all(const QString &name) const
  {
    QList<QQuickItem *> found;
    collect(window->contentItem(), name, found);
    return found;
  }
  QQuickItem *item(const QString &name) const { return all(name).value(0); }
  QString text(const QString &name) const
  {
    QQuickItem *found = item(name);
    return found ? found->property("text").toString() : QString();
  }

  // Scrolls the page so that the item is inside it, then clicks its centre,
  // after resting there `rest` ms (a button that sends coins takes a click
  // only once it has stood still a moment).
  bool click(const QString &name, int rest = 0)
  {
    if (!waitUntil([&] { return item(name) != nullptr; }, 20000))
      return false;
    QQuickItem *target = item(name);
    QQuickItem *page = item(QStringLiteral("pageScroll"));
    if (page && page->isAncestorOf(target))
    {
      auto *content = page->property("contentItem").value<QQuickItem *>();
      const qreal top = target->mapToItem(content, QPointF(0, 0)).y();
      const qreal most = qMax<qreal>(0, page->property("contentHeight").toReal() - page->height());
      page->setProperty("contentY", qBound<qreal>(0, top + target->height() / 2 - page->height() / 2, most));
    }
    QTest::qWait(rest);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTest::qWait(50);
    return true;
  }
  bool type(const QString &name, const QString &typed)
  {
    if (!click(name))
      return false;
    // Key by key as a keyboard types; everything typed here is ASCII.
    for (const QChar c : typed)
      QTest::keyClick(window, c.toLatin1());
    return true;
  }
};

const QString password = QStringLiteral("heslo-12345");
}  // namespace

class E2eRoadTest : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service, which every case here drives"); }
  void unlockSynchronisePayAndSeeItInHistory();
};

void E2eRoadTest::unlockSynchronisePayAndSeeItInHistory()
{
  TestNode node;
  QVERIFY(node.start());
  FakeNode local(QJsonObject{{QStringLiteral("forward"), node.port}});
  QVERIFY(local.start());
  QTemporaryDir home;
  const QString walletDirectory = home.path() + QStringLiteral("/native-mainnet");
  NativeWallet nativeWallet(walletDirectory);
  QVERIFY(local.route(nativeWallet));
  WalletWindowEngine walletWindow(nativeWallet, walletDirectory);
  Road road;
  road.window = walletWindow.load();
  QVERIFY(road.window);
  // The window goes before the objects its bindings read.
  const auto closeWindow = qScopeGuard([&] { delete road.window; });
  road.window->setGeometry(0, 0, 1180, 780);
  QVERIFY(QTest::qWaitForWindowExposed(road.window));

  // Open the book and create the wallet with the password typed twice.
  QVERIFY(road.click(QStringLiteral("openBook")));
  QVERIFY(waitUntil([&] { return road.window->property("bookOpened").toBool(); }, 10000));
  QVERIFY(road.type(QStringLiteral("unlockPassword"), password));
  QVERIFY(road.type(QStringLiteral("unlockRepeat"), password));
  QVERIFY(road.click(QStringLiteral("unlockAction")));
  QVERIFY2(waitUntil([&] { return road.item(QStringLiteral("lockWallet")) && !nativeWallet.busy(); }, 90000),
           qPrintable(statusOf(nativeWallet)));

  // The receive chapter shows the address the node mines to.
  QVERIFY(road.click(QStringLiteral("chapter2")));
  QVERIFY(waitUntil([&] { return road.item(QStringLiteral("receiveAddressQr")) != nullptr; }, 10000));
  const QString address = road.text(QStringLiteral("receiveAddress"));
  QCOMPARE(address.size(), 95);
  QCOMPARE(address, nativeWallet.property("address").toString());

  // Mined funds appear after a refresh from the overview, and the wallet is synchronised.
  // 27 rounds: 81 coinbases, the first 21 past the 60-block unlock.
  QVERIFY(node.command("mine " + address.toUtf8() + " 27").startsWith("height"));
  QVERIFY(road.click(QStringLiteral("chapter0")));
  QVERIFY(road.click(QStringLiteral("syncWallet")));
  QVERIFY2(waitUntil(
               [&] {
                 return road.text(QStringLiteral("balanceHeading")) == QStringLiteral("Zůstatek") &&
                        !road.text(QStringLiteral("balanceAmount")).startsWith(QLatin1Char('0')) &&
                        !nativeWallet.busy();
               },
               120000),
           qPrintable(road.text(QStringLiteral("balanceHeading")) + QLatin1Char(' ') +
                      road.text(QStringLiteral("balanceAmount")) + QLatin1Char(' ') + statusOf(nativeWallet)));
  QVERIFY(road.text(QStringLiteral("balanceAmount")).endsWith(QStringLiteral(" VORN")));

  // Pay one coin to the wallet's own address: checked, reviewed, confirmed;
  // the node receives exactly one transaction.
  QVERIFY(road.click(QStringLiteral("chapter1")));
  QVERIFY(road.type(QStringLiteral("sendRecipient"), address));
  QVERIFY(road.click(QStringLiteral("checkRecipient")));
  QVERIFY(waitUntil([&] { return road.item(QStringLiteral("recipientQr")) != nullptr; }, 30000));
  QVERIFY(road.type(QStringLiteral("sendAmount"), QStringLiteral("1")));
  QVERIFY(road.click(QStringLiteral("preparePayment")));
  QVERIFY2(waitUntil([&] { return road.item(QStringLiteral("confirmPayment")) != nullptr && !nativeWallet.busy(); },
                     120000),
           qPrintable(statusOf(nativeWallet)));
  const QString id = nativeWallet.property("review").toMap().value(QStringLiteral("id")).toString();
  QCOMPARE(id.size(), 64);
  const int sentBefore = node.command("sent").mid(5).toInt();
  QVERIFY(road.click(QStringLiteral("confirmPayment"), 600));
  QVERIFY2(waitUntil([&] { return road.item(QStringLiteral("lastTransfer")) != nullptr && !nativeWallet.busy(); },
                     120000),
           qPrintable(statusOf(nativeWallet)));
  QVERIFY(road.text(QStringLiteral("lastTransfer")).contains(id));
  QCOMPARE(node.command("sent").mid(5).toInt(), sentBefore + 1);

  // The next block holds it; the history lists it after a refresh.
  QVERIFY(node.command("mine_pool " + address.toUtf8()).endsWith(" txs 1"));
  QVERIFY(road.click(QStringLiteral("chapter3")));
  QVERIFY(road.click(QStringLiteral("refreshHistory")));
  const auto listed = [&] {
    for (QQuickItem *row : road.all(QStringLiteral("txRow")))
    {
      const QVariantMap data = scriptView(row->property("modelData"));
      if (data.value(QStringLiteral("id")).toString() == id && data.value(QStringLiteral("height")).toLongLong() > 0 &&
          data.value(QStringLiteral("category")).toString() == QStringLiteral("out"))
        return true;
    }
    return false;
  };
  QVERIFY2(waitUntil(listed, 120000), qPrintable(road.text(QStringLiteral("historyCount")) + QLatin1Char(' ') +
                                                 statusOf(nativeWallet)));
}

QTEST_MAIN(E2eRoadTest)
#include "e2e_road_test.moc"
