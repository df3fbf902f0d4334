/*
 * Runs the fake node as a child process and steers it through a temporary folder: script.json
 * holds what it is to answer, and log.jsonl is read back to see what it was asked. The setters
 * change the script in memory and write it out whole, while the counting methods parse the log
 * anew on each call. The constructor writes the script before start() launches the child, and
 * route() needs the port that start() reads.
 */
#include "fake_node.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSignalSpy>

#include "gui/wallet/nativewallet.h"
#include "gui/common/vorn_mainnet.h"
#include "gui_test_support.h"

FakeNode::FakeNode(const QJsonObject &initial) : script(initial)
{
  // A genesis given by the test is kept, so a node of another chain can be played.
  if (!script.contains(QLatin1String("genesis")))
    script.insert(QStringLiteral("genesis"), QLatin1String(vorn_mainnet::genesis));
  write();
}

FakeNode::~FakeNode()
{
  process.kill();
  process.waitForFinished(3000);
}

bool FakeNode::start()
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FAKE_VORND_DIR"), control.path());
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(VORN_PYTHON),
                {QStringLiteral(VORN_GUI_TEST_DIR "/fakes/fake_vornd"), QStringLiteral("--rpc-bind-port"),
                 QStringLiteral("0")});
  if (!process.waitForStarted() || !waitUntil([&]() { return process.canReadLine(); }, 30000))
    return false;
  // Port 0 lets the system choose; the last word of the child's first line is the port. Text that
  // is not a number gives 0, and start() fails.
  listening = static_cast<quint16>(process.readLine().trimmed().split(' ').last().toUInt());
  return listening != 0;
}

QString FakeNode::endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(listening); }

bool FakeNode::route(NativeWallet &wallet) const
{
  // Each change of route shows as a change of the sync state: offered, verified.
  QSignalSpy changed(&wallet, &NativeWallet::syncChanged);
  wallet.setLocalNodeEndpoint(endpoint());
  return waitUntil([&]() { return changed.count() >= 2; }, 30000);
}

void FakeNode::write()
{
  // Replaces the file in one step at commit(), so the child cannot read a half-written script.
  QSaveFile file(control.filePath(QStringLiteral("script.json")));
  if (file.open(QIODevice::WriteOnly))
  {
    file.write(QJsonDocument(script).toJson(QJsonDocument::Compact));
    file.commit();
  }
}

void FakeNode::setHeights(const QList<qint64> &heights)
{
  QJsonArray list;
  for (qint64 h : heights)
    list.append(h);
  script.insert(QStringLiteral("heights"), list);
  // Raised on each call, so setting an equal list again still changes the script.
  script.insert(QStringLiteral("heights_serial"), script.value(QLatin1String("heights_serial")).toInt() + 1);
  write();
}

void FakeNode::setReads(const QList<QJsonObject> &reads)
{
  QJsonArray list;
  for (const QJsonObject &r : reads)
    list.append(r);
  script.insert(QStringLiteral("reads"), list);
  script.insert(QStringLiteral("reads_serial"), script.value(QLatin1String("reads_serial")).toInt() + 1);
  readsGiven = static_cast<int>(reads.size());
  // Reads already logged are the baseline for readsLeft().
  readsAtSet = static_cast<int>(readBodies().size());
  write();
}

QList<QJsonObject> FakeNode::log() const
{
  QList<QJsonObject> out;
  QFile file(control.filePath(QStringLiteral("log.jsonl")));
  if (file.open(QIODevice::ReadOnly))
    for (const QByteArray &line : file.readAll().split('\n'))
      if (!line.isEmpty())
        out.append(QJsonDocument::fromJson(line).object());
  return out;
}

int FakeNode::blockCounts() const
{
  int count = 0;
  for (const QJsonObject &entry : log())
    count += entry.value(QLatin1String("call")).toString() == QLatin1String("/get_height");
  return count;
}

QList<QJsonObject> FakeNode::readBodies() const
{
  QList<QJsonObject> out;
  for (const QJsonObject &entry : log())
    if (entry.contains(QLatin1String("read")))
      out.append(entry.value(QLatin1String("body")).toObject());
  return out;
}

int FakeNode::readsLeft() const
{
  // With 3 answers given when 5 reads were logged, a log of 7 leaves 3 - (7 - 5) = 1. Further
  // reads stop at 0.
  return std::max(0, readsGiven - static_cast<int>(readBodies().size() - readsAtSet));
}

QList<QPair<QString, int>> FakeNode::forwarded() const
{
  QList<QPair<QString, int>> out;
  for (const QJsonObject &entry : log())
    if (entry.contains(QLatin1String("status")))
      out.append({entry.value(QLatin1String("call")).toString(), entry.value(QLatin1String("status")).toInt()});
  return out;
}
