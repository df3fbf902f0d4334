// The confessional chat against the fake maker origin: rooms, joining,
// polling with its order and cap, the session codes, 4xx against 5xx, and
// polling only while the page is shown.
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "gui/services/confessional.h"
#include "gui_test_support.h"
#include "maker_fake.h"

namespace
{
const QString chat = QStringLiteral("vorn/mainnet/zpovednice.php");

// Each UTF-8 byte becomes one character of the string: the í of Poutník is two bytes and so two
// characters here, which the fake turns back into the same two bytes.
QJsonObject reply(const QJsonObject &body, int status = 200)
{
  return QJsonObject{{QStringLiteral("status"), status},
                     // The fake sends the body's characters as bytes (Latin-1).
                     {QStringLiteral("body"), QString::fromLatin1(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
}
QJsonObject okReply(QJsonObject more = QJsonObject())
{
  more.insert(QStringLiteral("ok"), true);
  return reply(more);
}
// The default status is 200 because a refusal is told by ok and the error code in the body; tests
// pass another status to see how the two combine.
QJsonObject refused(const QString &code, int status = 200)
{
  return reply(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), code}}, status);
}
// Strangers' texts as the service may hand them over: markup stays text.
QJsonObject message(qint64 id)
{
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("nick"), QStringLiteral("<b>host</b>")},
                     {QStringLiteral("body"), QStringLiteral("<img src=x onerror=alert(1)> %1").arg(id)},
                     {QStringLiteral("mine"), false}};
}
QJsonObject polled(const QList<qint64> &ids, int online = 3)
{
  QJsonArray list;
  for (qint64 id : ids)
    list.append(message(id));
  return okReply({{QStringLiteral("messages"), list}, {QStringLiteral("online"), online}});
}
// Default answers for rooms, join and poll, which the given actions replace by name. Actions
// without a rule, such as leave or report, get the plain ok. A rule may also be an array, answered
// one entry per request.
QJsonObject script(const QJsonObject &actions)
{
  QJsonObject rules{{chat + QStringLiteral(":rooms"),
                     okReply({{QStringLiteral("rooms"), QJsonObject{{QStringLiteral("b"), QStringLiteral("Druhá")},
                                                                     {QStringLiteral("a"), QStringLiteral("První")}}}})},
                    {chat + QStringLiteral(":join"),
                     okReply({{QStringLiteral("token"), QStringLiteral("tok-1")}, {QStringLiteral("nick"), QStringLiteral("Poutník")},
                              {QStringLiteral("room"), QStringLiteral("a")}})},
                    {chat + QStringLiteral(":poll"), polled({})}};
  for (auto it = actions.begin(); it != actions.end(); ++it)
    rules.insert(chat + QLatin1Char(':') + it.key(), it.value());
  return QJsonObject{{QStringLiteral("rules"), rules}, {QStringLiteral("default"), okReply()}};
}
QList<qint64> ids(const Confessional &c)
{
  QList<qint64> out;
  for (const QVariant &m : c.property("messages").toList())
    out << m.toMap().value(QStringLiteral("id")).toLongLong();
  return out;
}
QString error(const Confessional &c) { return c.property("error").toString(); }
bool joined(const Confessional &c) { return c.property("joined").toBool(); }
bool busy(const Confessional &c) { return c.property("busy").toBool(); }
}  // namespace

class ConfessionalTest : public QObject
{
  Q_OBJECT

  MakerFake maker;

private slots:
  void initTestCase() { QVERIFY(maker.start(script({}))); }
  // The fake is shared by all the tests, so each one starts with the default script and an empty
  // log.
  void init()
  {
    maker.setScript(script({}));
    maker.clearLog();
  }

  void roomsAndJoining()
  {
    Confessional c;
    c.setVisible(true);
    QVERIFY2(waitUntil([&]() { return !c.property("rooms").toList().isEmpty(); }, 10000), qPrintable(error(c)));
    const QVariantList rooms = c.property("rooms").toList();
    QCOMPARE(rooms.size(), 2);
    // QJsonObject keeps its keys sorted, so a is sent first although script() names b first.
    QCOMPARE(rooms[0].toMap().value(QStringLiteral("code")).toString(), QStringLiteral("a"));
    QCOMPARE(rooms[1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Druhá"));
    c.join(QStringLiteral("a"));
    QVERIFY(waitUntil([&]() { return joined(c) && !maker.requests(QStringLiteral("poll")).isEmpty(); }, 10000));
    QCOMPARE(c.property("nickname").toString(), QStringLiteral("Poutník"));
    // The first join has no token to send yet; the one in its answer goes out with the first poll.
    QVERIFY(!maker.requests(QStringLiteral("join")).at(0).contains(QLatin1String("token")));
    QCOMPARE(maker.requests(QStringLiteral("poll")).at(0).value(QLatin1String("token")).toString(), QStringLiteral("tok-1"));

    // Empty room lists and failed transports show the connection text.
    for (const QJsonObject &rule : {okReply({{QStringLiteral("rooms"), QJsonObject{}}}), okReply(), reply(QJsonObject{}, 503)})
    {
      maker.setScript(script({{QStringLiteral("rooms"), rule}}));
      // Showing a page that is already shown loads the rooms again, and a bad answer empties the
      // list held so far.
      c.setVisible(true);
      QVERIFY(waitUntil([&]() { return c.property("rooms").toList().isEmpty(); }, 10000));
      QCOMPARE(error(c), QStringLiteral("Se Diriderire se nepodařilo spojit."));
    }
  }

  // The nickname is the service's text: its markers are never filled in.
  void roomLineTakesTheNicknameAsWritten()
  {
    const Confessional c;
    const QString line = QStringLiteral("%1 · Online %2");
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("Poutník"), QStringLiteral("Poutník · Online 3")},
        {QStringLiteral("%2"), QStringLiteral("%2 · Online 3")},
        {QStringLiteral("%1%2%3"), QStringLiteral("%1%2%3 · Online 3")},
        {QStringLiteral("%L2 %99"), QStringLiteral("%L2 %99 · Online 3")},
    };
    for (const auto &[nick, expected] : cases)
      QCOMPARE(c.roomLine(line, nick, 3), expected);
    // A catalogue may put the count first.
    QCOMPARE(c.roomLine(QStringLiteral("Online %2 · %1"), QStringLiteral("%1"), 2), QStringLiteral("Online 2 · %1"));
  }

  // Ids 5, 7, 6 after 4: 5 and 7 shown, 6 skipped, the next poll after 7;
  // 150 held and 20 new keep the newest 160.
  void pollingOrderAndCap()
  {
    // Used by the second half, where one poll hands over all 150 messages.
    QList<qint64> first;
    for (qint64 i = 1; i <= 150; ++i)
      first << i;
    maker.setScript(script({{QStringLiteral("poll"), QJsonArray{polled({4}), polled({5, 7, 6}), polled({})}}}));
    {
      // The block ends this object before the script is changed; still polling, it would take
      // answers meant for the second one.
      Confessional c;
      c.setVisible(true);
      c.join(QStringLiteral("a"));
      QVERIFY(waitUntil([&]() { return ids(c) == QList<qint64>{4}; }, 10000));
      // 6 comes after 7 in the same answer and is lower than the last id shown, so it is dropped
      // and not sorted in.
      QVERIFY(waitUntil([&]() { return ids(c) == (QList<qint64>{4, 5, 7}); }, 10000));
      QVERIFY(waitUntil([&]() { return maker.requests(QStringLiteral("poll")).size() >= 3; }, 10000));
      // The third poll continues from the highest id shown, 7, and not from 6, the last one
      // received.
      QCOMPARE(maker.requests(QStringLiteral("poll")).at(2).value(QLatin1String("after")).toInteger(), 7);
      QCOMPARE(c.property("online").toInt(), 3);
      // The stranger's markup arrives as it was sent; the page shows it as text.
      QCOMPARE(c.property("messages").toList().at(0).toMap().value(QStringLiteral("nick")).toString(), QStringLiteral("<b>host</b>"));
    }

    QList<qint64> more;
    for (qint64 i = 151; i <= 170; ++i)
      more << i;
    maker.setScript(script({{QStringLiteral("poll"), QJsonArray{polled(first), polled(more), polled({})}}}));
    maker.clearLog();
    Confessional d;
    d.setVisible(true);
    d.join(QStringLiteral("a"));
    // Seeing exactly 150 first shows that the cut happens when the second answer is added.
    QVERIFY(waitUntil([&]() { return ids(d).size() == 150; }, 10000));
    QVERIFY(waitUntil([&]() { return !ids(d).isEmpty() && ids(d).last() == 170; }, 10000));
    // 150 + 20 = 170, so the ten oldest go and the list starts at 11.
    QCOMPARE(ids(d).size(), 160);
    QCOMPARE(ids(d).first(), 11);
  }

  // "session_expired" drops the token, "not_in_room" keeps it; both leave the room.
  void sessionCodes()
  {
    for (const char *code : {"session_expired", "not_in_room"})
    {
      // The first poll delivers two messages so that leaving the room has something to clear; the
      // second ends the session.
      maker.setScript(script({{QStringLiteral("poll"), QJsonArray{polled({1, 2}), refused(QLatin1String(code))}}}));
      maker.clearLog();
      Confessional c;
      c.setVisible(true);
      c.join(QStringLiteral("a"));
      QVERIFY(waitUntil([&]() { return ids(c).size() == 2; }, 10000));
      QVERIFY(waitUntil([&]() { return !joined(c); }, 10000));
      QVERIFY(ids(c).isEmpty());
      QCOMPARE(error(c), QStringLiteral("Vstup do místnosti znovu."));
      // The refusing poll is replaced before joining again, so the second join is not followed by
      // the same refusal.
      maker.setScript(script({}));
      c.join(QStringLiteral("a"));
      QVERIFY(waitUntil([&]() { return maker.requests(QStringLiteral("join")).size() == 2; }, 10000));
      // The second join carries the old token only after not_in_room; after session_expired it has
      // to ask for a new one.
      QCOMPARE(maker.requests(QStringLiteral("join")).at(1).contains(QLatin1String("token")),
               QLatin1String(code) == QLatin1String("not_in_room"));
    }
  }

  // 4xx bodies are the service's answers; 5xx is no answer.
  void statusCodesAndSending()
  {
    Confessional c;
    c.setVisible(true);
    c.join(QStringLiteral("a"));
    // Waits for the join to finish entirely, so that busy below belongs to the send alone.
    QVERIFY(waitUntil([&]() { return joined(c) && !busy(c); }, 10000));
    QSignalSpy sent(&c, &Confessional::sent);
    struct Row
    {
      const char *name;
      QJsonObject rule;
      QString error;
    };
    // The first two rows differ only in status: the same body is an answer with 429 and a failed
    // connection with 503. Codes are matched by exact case, so Rate_Limited is unknown. The last
    // row is one byte over 160 * 1024 = 163840.
    const Row rows[] = {
      {"429 rate_limited", refused(QStringLiteral("rate_limited"), 429), QStringLiteral("Počkej chvíli před dalším pokusem.")},
      {"503 rate_limited", refused(QStringLiteral("rate_limited"), 503), QStringLiteral("Se Diriderire se nepodařilo spojit.")},
      {"400 invalid_length", refused(QStringLiteral("invalid_length"), 400), QStringLiteral("Zpráva musí mít 1 až 500 znaků.")},
      {"links", refused(QStringLiteral("links_or_phone")), QStringLiteral("Zpráva obsahuje odkaz nebo telefonní číslo.")},
      {"unknown code", refused(QStringLiteral("Rate_Limited")), QStringLiteral("Se Diriderire se nepodařilo spojit.")},
      {"redirect", QJsonObject{{QStringLiteral("redirect"), QStringLiteral("http://127.0.0.1:9/")}}, QStringLiteral("Se Diriderire se nepodařilo spojit.")},
      {"over 163840 bytes", QJsonObject{{QStringLiteral("size"), 163841}}, QStringLiteral("Se Diriderire se nepodařilo spojit.")},
    };
    for (const Row &row : rows)
    {
      maker.setScript(script({{QStringLiteral("send"), row.rule}}));
      // Longer than the 500 characters the length error speaks of, yet busy is set straight away:
      // the page does not turn the text down itself.
      c.send(QString(600, QLatin1Char('x')));
      QVERIFY(busy(c));
      QVERIFY(waitUntil([&]() { return !busy(c); }, 15000));
      QVERIFY2(error(c) == row.error, row.name);
      // None of these failures costs the user the room.
      QVERIFY2(joined(c), row.name);
    }
    QCOMPARE(sent.size(), 0);
    maker.setScript(script({}));
    maker.clearLog();
    // Blank text is dropped before any request, so busy is never set.
    c.send(QStringLiteral("   "));
    QVERIFY(!busy(c));
    c.send(QStringLiteral("  ahoj  "));
    QVERIFY(waitUntil([&]() { return sent.size() == 1; }, 10000));
    // The blanks around the text are sent as typed; trimming only serves to recognise an empty
    // message.
    QCOMPARE(maker.requests(QStringLiteral("send")).at(0).value(QLatin1String("text")).toString(), QStringLiteral("  ahoj  "));
    QCOMPARE(error(c), QString());
    QVERIFY(waitUntil([&]() { return !busy(c); }, 10000));
    // 0 is not taken as a message id, so no request starts.
    c.report(0);
    QVERIFY(!busy(c));
    c.report(7);
    QVERIFY(waitUntil([&]() { return !busy(c); }, 10000));
    QCOMPARE(maker.requests(QStringLiteral("report")).at(0).value(QLatin1String("id")).toInteger(), 7);
    // The error property also carries this notice of success.
    QCOMPARE(error(c), QStringLiteral("Zpráva byla nahlášena."));
  }

  // A hidden page does not poll; shown again it polls at once.
  void pollingOnlyWhileVisible()
  {
    Confessional c;
    c.setVisible(true);
    c.join(QStringLiteral("a"));
    QVERIFY(waitUntil([&]() { return !maker.requests(QStringLiteral("poll")).isEmpty(); }, 10000));
    c.setVisible(false);
    // Lets a poll that was already under way reach the log before the count is taken.
    QTest::qWait(300);
    const qsizetype polls = maker.requests(QStringLiteral("poll")).size();
    QTest::qWait(3500);
    QCOMPARE(maker.requests(QStringLiteral("poll")).size(), polls);
    // Hiding the page stops the polling but does not leave the room, and the token seen below is
    // still the old one.
    QVERIFY(joined(c));
    c.setVisible(true);
    // Exactly one more poll, within 2 seconds of showing the page.
    QVERIFY(waitUntil([&]() { return maker.requests(QStringLiteral("poll")).size() == polls + 1; }, 2000));
    QCOMPARE(maker.requests(QStringLiteral("poll")).last().value(QLatin1String("token")).toString(), QStringLiteral("tok-1"));
    // Leaving: out of the room at once, the service told afterwards.
    c.leave();
    // Checked before the event loop runs again, so it cannot depend on the service's answer to the
    // leave request.
    QVERIFY(!joined(c));
    QVERIFY(waitUntil([&]() { return !maker.requests(QStringLiteral("leave")).isEmpty() && !busy(c); }, 10000));
  }
};

QTEST_GUILESS_MAIN(ConfessionalTest)
#include "confessional_test.moc"
