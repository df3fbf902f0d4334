// Payment notes end to end: two wallets, each with its own real service, on
// the test node, and the fake voice service keeping registrations and
// uploads. A payment with a text and a voice note is delivered and opened by
// the recipient; a note whose sender's controller went away before the upload
// is delivered after the next unlock.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "gui/wallet/nativewallet.h"
#include "gui_test_support.h"
#include "maker_fake.h"
#include "fake_node.h"
#include "shipped_children.h"
#include "test_node_process.h"
#include "wallet_calls.h"

namespace
{
const QString password = QStringLiteral("password-123");
// Key of the one rule this test sets: it slows and refuses the upload of the second payment's
// note.
const QString upload = QStringLiteral("vorn/mainnet/payment-voice.php:upload");

// Both the id and the incoming flag must match in the same row, so an outgoing row with that id
// does not count.
bool incoming(const NativeWallet &w, const QString &id)
{
  for (const QVariant &row : w.property("history").toList())
    if (scriptView(row).value(QStringLiteral("id")).toString() == id && scriptView(row).value(QStringLiteral("incoming")).toBool())
      return true;
  return false;
}

// With no argument the rules are empty and only the default answer is left, which is how the test
// returns the service to normal.
QJsonObject voiceService(const QJsonObject &rules = QJsonObject())
{
  return QJsonObject{{QStringLiteral("rules"), rules}, {QStringLiteral("default"), QJsonObject{{QStringLiteral("voice"), true}}}};
}

// A wallet's note signals, copied as they arrive.
struct Notes
{
  // One entry per signal, in order of arrival. Comparing the whole list therefore checks the order
  // and also that nothing came twice.
  QStringList order;
  QString text;
  QByteArray voice;
  explicit Notes(NativeWallet &w)
  {
    QObject::connect(&w, &NativeWallet::paymentMessageReceived, &w, [this](const QString &id, const QString &t) {
      order << QStringLiteral("text:") + id;
      // Building from pointer and size makes a deep copy. A plain assignment would share the
      // sender's buffer and depend on what happens to it later.
      text = QString(t.constData(), t.size());
    });
    QObject::connect(&w, &NativeWallet::voiceReceived, &w, [this](const QByteArray &data, const QString &format) {
      order << QStringLiteral("voice:") + format;
      voice = QByteArray(data.constData(), data.size());
    });
  }
};
}  // namespace

class E2eVoiceTest : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { SKIP_SHIPPED_CHILD_UNDER_TSAN("the controller's service, which every case here drives"); }
  void notesTravelWithPayments();
};

void E2eVoiceTest::notesTravelWithPayments()
{
  TestNode node;
  QVERIFY(node.start());
  FakeNode local(QJsonObject{{QStringLiteral("forward"), node.port}});
  QVERIFY(local.start());
  MakerFake maker;
  QVERIFY(maker.start(voiceService()));
  QTemporaryDir home;
  const QString senderDir = home.path() + QStringLiteral("/sender");
  // Held by pointer because the test destroys this controller half-way and opens another on the
  // same folder.
  auto sender = std::make_unique<NativeWallet>(senderDir);
  NativeWallet recipient(home.path() + QStringLiteral("/recipient"));
  // Both routes are set while the wallets are still closed, before access().
  QVERIFY(local.route(*sender));
  QVERIFY(local.route(recipient));
  sender->access(password);
  recipient.access(password);
  QVERIFY(waitUntil([&]() { return !sender->busy() && !recipient.busy(); }, 60000));
  const QString from = sender->property("address").toString();
  const QString to = recipient.property("address").toString();
  QCOMPARE(from.size(), 95);
  QCOMPARE(to.size(), 95);

  // The recipient registers its key quietly after its first synchronisation.
  QVERIFY(waitUntil([&]() {
    for (const QJsonObject &r : maker.requests(QStringLiteral("register")))
      if (r.value(QLatin1String("address")).toString() == to)
        return true;
    return false;
  }, 120000));

  sender->lock();
  // 27 rounds: 81 coinbases, the first 21 past the 60-block unlock.
  QVERIFY(node.command("mine " + from.toUtf8() + " 27").startsWith("height"));
  sender->access(password);
  QVERIFY(waitUntil([&]() { return idle(*sender); }, 120000));

  const QByteArray ogg = QByteArray("OggS") + QByteArray(600, 'n');
  // Prepares a payment of 1 with the recording and sends it. An empty review after the wait means
  // that preparing failed; the empty id returned then makes the caller print the wallet's status.
  // The send is only started here, so callers wait for its outcome themselves.
  const auto pay = [&](NativeWallet &w, const QString &message) {
    w.prepareWithVoice(to, QStringLiteral("1"), QString(), ogg, QStringLiteral("ogg"), message);
    if (!waitUntil([&]() { return !w.busy(); }, 120000) || w.property("review").toMap().isEmpty())
      return QString();
    const QString id = w.property("review").toMap().value(QStringLiteral("id")).toString();
    w.send();
    return id;
  };

  // The tags and accented letters must arrive as typed, which the comparison of notes.text checks.
  const QString first = pay(*sender, QStringLiteral("Díky <b>za</b> oběd"));
  QVERIFY2(!first.isEmpty(), qPrintable(statusOf(*sender)));
  // A logged request shows only that the upload began; the wallet must also be free again before
  // its status is final.
  QVERIFY(waitUntil([&]() { return !maker.requests(QStringLiteral("upload")).isEmpty() && !sender->busy(); }, 120000));
  QCOMPARE(statusOf(*sender), QStringLiteral("Platba byla odeslána a její příloha doručena do schránky příjemce."));
  // The space in " txs 1" rules out 11 or 21: the block holds this payment alone.
  QVERIFY(node.command("mine_pool " + from.toUtf8()).endsWith(" txs 1"));

  // Connected before the refresh, so a note delivered during synchronisation is not missed.
  Notes notes(recipient);
  recipient.refresh();
  QVERIFY(waitUntil([&]() { return idle(recipient) && incoming(recipient, first); }, 120000));
  QVERIFY(waitUntil([&]() { return recipient.property("voiceIds").toStringList().contains(first); }, 120000));
  QVERIFY(waitUntil([&]() { return !recipient.busy(); }, 60000));
  // The note may have arrived by itself. Asking for it again would add entries and break the exact
  // comparison below.
  if (notes.order.isEmpty())
  {
    recipient.receiveVoice(first);
    QVERIFY(waitUntil([&]() { return !recipient.busy(); }, 60000));
  }
  QCOMPARE(notes.order, (QStringList{QStringLiteral("text:") + first, QStringLiteral("voice:ogg")}));
  QCOMPARE(notes.text, QStringLiteral("Díky <b>za</b> oběd"));
  QCOMPARE(notes.voice, ogg);

  // The sender's controller goes away after the acceptance, before the upload
  // is answered; the queued note is delivered after the next unlock.
  maker.setScript(voiceService({{upload, QJsonObject{{QStringLiteral("delay"), 20}, {QStringLiteral("status"), 503}}}}));
  QVERIFY(waitUntil([&]() { return idle(*sender); }, 120000));
  // No text this time, so the recipient must later report a voice entry alone.
  const QString second = pay(*sender, QString());
  QVERIFY2(!second.isEmpty(), qPrintable(statusOf(*sender)));
  // The file is named after the payment. Its appearance shows that the note is queued, and its
  // removal ends the wait after the restart.
  const QString queued = senderDir + QStringLiteral("/voice-outbox/") + second + QStringLiteral(".json");
  QVERIFY(waitUntil([&]() { return QFile::exists(queued); }, 120000));
  sender.reset();
  QVERIFY(node.command("mine_pool " + from.toUtf8()).endsWith(" txs 1"));
  // The refusing rule is lifted before the new controller opens, so its retry meets the default
  // answer.
  maker.setScript(voiceService());
  sender = std::make_unique<NativeWallet>(senderDir);
  // The route was given to the destroyed controller, so the new one needs it again.
  QVERIFY(local.route(*sender));
  sender->access(password);
  QVERIFY(waitUntil([&]() { return !QFile::exists(queued); }, 180000));
  // Leaving the outbox is not enough; the note must also be recorded as sent.
  QVERIFY(QFile::exists(senderDir + QStringLiteral("/voice-sent/") + second + QStringLiteral(".json")));

  // Without this the first payment's entries would stop the explicit request below and spoil the
  // comparison.
  notes.order.clear();
  recipient.refresh();
  QVERIFY(waitUntil([&]() { return idle(recipient) && incoming(recipient, second); }, 120000));
  QVERIFY(waitUntil([&]() { return recipient.property("voiceIds").toStringList().contains(second); }, 120000));
  QVERIFY(waitUntil([&]() { return !recipient.busy(); }, 60000));
  if (notes.order.isEmpty())
  {
    recipient.receiveVoice(second);
    QVERIFY(waitUntil([&]() { return !recipient.busy(); }, 60000));
  }
  QCOMPARE(notes.order, (QStringList{QStringLiteral("voice:ogg")}));
  QCOMPARE(notes.voice, ogg);
}

QTEST_GUILESS_MAIN(E2eVoiceTest)
#include "e2e_voice_test.moc"
