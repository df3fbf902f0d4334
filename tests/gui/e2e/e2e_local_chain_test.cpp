// A new user's road on the local chain of scripts/local-chain.sh with the
// controller: coins mined to one wallet arrive locked and unlock, part of them
// goes to a second wallet, and both balances and histories show it. The chain
// is a copy of the shared main-network staking chain, as the script makes it
// from the build folder. A run killed outright leaves its node to the next.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"
#include "fake_node.h"
#include "forwarded_wallet.h"
#include "local_chain.h"
#include "shipped_children.h"
#include "wallet_calls.h"

namespace
{
// A new wallet of its own service, through the local node's stand-in.
struct User
{
  std::unique_ptr<FakeNode> local;
  QTemporaryDir home;
  std::unique_ptr<NativeWallet> wallet;
  QString address;

  bool start(quint16 port)
  {
    address = openForwarded(local, wallet, home.path(), port);
    return !address.isEmpty();
  }
  // Refreshed until the condition holds.
  bool seeing(const std::function<bool()> &condition)
  {
    wallet->refresh();
    return waitUntil([&]() { return idle(*wallet) && condition(); }, 120000);
  }
  QString text(const char *name) const { return wallet->property(name).toString(); }
  bool inHistory(const QString &id, const QString &category) const
  {
    for (const QVariant &row : wallet->property("history").toList())
      if (scriptView(row).value(QStringLiteral("id")).toString() == id &&
          scriptView(row).value(QStringLiteral("category")).toString() == category)
        return true;
    return false;
  }
};

// The child mode: a chain started, its folder told, then waiting for the end
// a time-out gives, a kill that no destructor outlives.
const char startedChild[] = "--started-chain";

int startedChain(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  LocalChain chain;
  if (!chain.start())
    return 1;
  std::printf("%s\n", qPrintable(chain.dir.path()));
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0)
  {
  }
  return 0;
}
}  // namespace

class E2eLocalChainTest : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service, which every case here drives"); }
  void minedCoinsUnlockAndPartGoesToASecondWallet();
  void aKilledRunsChainEndsAtTheNextRun();
};

void E2eLocalChainTest::minedCoinsUnlockAndPartGoesToASecondWallet()
{
  LocalChain chain;
  QVERIFY(chain.start());
  User first, second;
  QVERIFY(first.start(chain.port));
  QVERIFY(second.start(chain.port));

  // One round pays three coinbases, locked for 60 blocks.
  QVERIFY(chain.mine(first.address, 1));
  QVERIFY2(first.seeing([&]() { return first.text("balance") != QStringLiteral("0"); }), qPrintable(statusOf(*first.wallet)));
  QCOMPARE(first.text("unlocked"), QStringLiteral("0"));
  QVERIFY(chain.mine(first.address, 20));
  QVERIFY2(first.seeing([&]() { return first.text("unlocked") != QStringLiteral("0"); }),
           qPrintable(first.text("balance")));

  first.wallet->prepare(second.address, QStringLiteral("1.5"));
  QVERIFY(waitUntil([&]() { return !first.wallet->busy(); }, 300000));
  const QVariantMap review = first.wallet->property("review").toMap();
  QVERIFY2(!review.isEmpty(), qPrintable(statusOf(*first.wallet)));
  const QString id = review.value(QStringLiteral("id")).toString();
  QCOMPARE(id.size(), 64);
  first.wallet->send();
  QVERIFY2(waitUntil([&]() { return !first.wallet->busy() && first.wallet->property("review").toMap().isEmpty(); },
                     300000),
           qPrintable(statusOf(*first.wallet)));

  QVERIFY(chain.mine(first.address, 1));
  QVERIFY(first.seeing([&]() { return first.inHistory(id, QStringLiteral("out")); }));
  QVERIFY2(second.seeing([&]() { return second.inHistory(id, QStringLiteral("in")); }),
           qPrintable(statusOf(*second.wallet)));
  QCOMPARE(second.text("balance"), review.value(QStringLiteral("amount")).toString());
  first.wallet->lock();
  second.wallet->lock();
}

void E2eLocalChainTest::aKilledRunsChainEndsAtTheNextRun()
{
  TestProcess child;
  QString folder;
  // A failure on the way ends the child as a run ends, its chain with it.
  const auto ended = qScopeGuard([&]() {
    child.closeWriteChannel();
    child.waitForFinished(120000);
    if (!folder.isEmpty())
      local_chain::endProcessesIn(folder);
  });
  child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(startedChild)});
  QVERIFY(waitUntil([&]() { return child.canReadLine(); }, 300000));
  folder = QString::fromLocal8Bit(child.readLine().trimmed());
  QVERIFY(folder.startsWith(local_chain::folderPrefix()));
  QVERIFY(!local_chain::processesIn(folder).isEmpty());
  // Nothing ends with the killed program: its node leads a session of its own.
  child.kill();
  QVERIFY(child.waitForFinished());
  {
    LocalChain next;
    QVERIFY(local_chain::processesIn(folder).isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
  }
  // The next run's own folder and processes went with it, as every run's do.
  const QStringList left = QDir(QDir::tempPath()).entryList(
      {QFileInfo(local_chain::folderPrefix()).fileName() + QString::number(::getpid()) + QLatin1Char('*')},
      QDir::Dirs | QDir::NoDotAndDotDot);
  QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

int main(int argc, char **argv)
{
  if (argc == 2 && std::strcmp(argv[1], startedChild) == 0)
    return startedChain(argc, argv);
  QCoreApplication app(argc, argv);
  E2eLocalChainTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "e2e_local_chain_test.moc"
