// The reviews and the close question under a resting pointer: a press aimed
// at what stood there before (a notice that went, a question that came) is
// dropped, the button looking not ready, and no press is taken before the
// frame that shows it ready is on screen; in a small window the reviews'
// amounts keep their unit whole.
#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QFont>
#include <QSignalSpy>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>

#include "window_texts.h"

namespace
{
const QString notReadyPaper = QStringLiteral("#e8ddc5");
const QString stakeTx = QString(64, QLatin1Char('4'));

// What the service answers before any review: five thousand coins at a height where staking runs.
QJsonObject idle()
{
  return QJsonObject{{QStringLiteral("get_balance"), balanceOf(3000000000000)},
                     {QStringLiteral("validate_address"), addressValid(true)},
                     {QStringLiteral("get_height"), result(QJsonObject{{QStringLiteral("height"), 10001}})},
                     {QStringLiteral("vorn_stakes"), result(QJsonObject{{QStringLiteral("active"), true},
                                                                        {QStringLiteral("positions"), QJsonArray()}})}};
}

// A review of the kind the row names, asked for as the user asks for it;
// its confirming button's name, or "" when the way there failed.
QString askForReview(Window &w, const QString &kind)
{
  const QString tx = QString(64, QLatin1Char('7'));
  QJsonObject methods = merged(idle(), QJsonObject{{QStringLiteral("relay_tx"),
                                                     result(QJsonObject{{QStringLiteral("tx_hash"), tx}})}});
  if (kind == QLatin1String("stake"))
  {
    methods.insert(QStringLiteral("vorn_prepare_stake"),
                   result(QJsonObject{{QStringLiteral("tx_hash"), stakeTx},
                                      {QStringLiteral("tx_metadata"), QStringLiteral("beefcafe")},
                                      {QStringLiteral("fee"), 5}}));
    methods.insert(QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), stakeTx}}));
    w.setMethods(methods);
    w.turnTo(8);
    w.click(QStringLiteral("loadStakes"));
    if (!w.settled() || !w.wallet.property("stakingReady").toBool())
      return QString();
    w.type(QStringLiteral("stakeAmount"), QStringLiteral("20"));
    w.click(QStringLiteral("prepareStake"));
    return QStringLiteral("stakingConfirm");
  }
  if (kind == QLatin1String("batch"))
  {
    QJsonObject transfer = transferOk(200000000, tx).value(QLatin1String("result")).toObject();
    transfer.insert(QStringLiteral("amounts_by_dest"),
                    QJsonObject{{QStringLiteral("amounts"), QJsonArray{100000000, 100000000}}});
    methods.insert(QStringLiteral("transfer"), result(transfer));
    w.setMethods(methods);
    w.turnTo(1);
    w.click(QStringLiteral("sendModeToggle"));
    w.type(QStringLiteral("batchRecipients"),
           alice + QStringLiteral(";1\nC") + QString(94, QLatin1Char('b')) + QStringLiteral(";1"));
    w.click(QStringLiteral("prepareBatch"));
  }
  else
  {
    methods.insert(QStringLiteral("transfer"), transferOk(700000000, tx));
    w.setMethods(methods);
    w.preparePayment(QStringLiteral("7"));
  }
  return QStringLiteral("confirmPayment");
}

// The same, once the review shows.
QString bringUpReview(Window &w, const QString &kind)
{
  const QString name = askForReview(w, kind);
  return !name.isEmpty() && waitUntil([&] { return w.shown(name) && !w.wallet.busy(); }, 15000) ? name : QString();
}

// The window as the rows start it: over a chain where staking runs.
bool started(Window &w, const QSize &size)
{
  w.chainHeight = 10001;
  return w.start(size.width(), size.height()) && w.unlock();
}

QPoint centreOf(const QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

QString paperOf(const QQuickItem *button)
{
  return button->property("background").value<QQuickItem *>()->property("color").value<QColor>().name();
}

// A click once the button looks ready and the frame that shows it so is on screen.
void clickOnceReady(QQuickWindow *window, const QQuickItem *button, const QPoint &at)
{
  QVERIFY(QTest::qWaitFor([&] { return button->property("looksReady").toBool(); }, 3000));
  (void)QSignalSpy(window, &QQuickWindow::frameSwapped).wait(300);
  QTest::mouseClick(window, Qt::LeftButton, {}, at);
}

void reviewRows()
{
  QTest::addColumn<QString>("kind");
  for (const char *kind : {"single", "batch", "stake"})
    QTest::newRow(kind) << QString::fromLatin1(kind);
}
}  // namespace

// At the smallest window, a review scrolled so that its confirming button
// stands at the page's foot; the longest notice rises over it and its timer
// ends it. The pointer rested there all along: a click 100 ms after the
// notice went sends nothing, the button looking not ready; a click once it
// looks ready again sends once.
void WindowTextsTest::aButtonANoticeUncoversWaitsAgain_data() { reviewRows(); }

void WindowTextsTest::aButtonANoticeUncoversWaitsAgain()
{
  QFETCH(QString, kind);
  Window w(idle());
  QVERIFY(started(w, QSize(300, 420)));
  const QString name = bringUpReview(w, kind);
  QVERIFY2(!name.isEmpty(), qPrintable(w.statusLine()));
  const auto relays = [&] { return answered(w.fake, QStringLiteral("relay_tx")).size(); };
  QQuickItem *confirm = w.item(name);
  QQuickItem *page = w.item(QStringLiteral("pageScroll"));
  // Once the page has shown the review from its top, scrolled until the
  // button's lower edge is at the page's foot.
  QTest::qWait(600);
  const auto *content = page->property("contentItem").value<QQuickItem *>();
  const qreal bottom = confirm->mapToItem(content, QPointF(0, confirm->height())).y();
  page->setProperty("contentY", qMax<qreal>(0, bottom + 2 - page->height()));
  QVERIFY(QTest::qWaitFor([&] { return confirm->property("looksReady").toBool(); }, 3000));
  // The pointer rests in the button's lower part, where the notice rises to.
  const QPoint at = confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() - 6)).toPoint();
  QVERIFY2(page->mapRectToScene(QRectF(0, 0, page->width(), page->height())).contains(at),
           qPrintable(QStringLiteral("the button at %1,%2; the page %3 high, %4 of %5 scrolled")
                          .arg(at.x()).arg(at.y()).arg(page->height()).arg(page->property("contentY").toReal())
                          .arg(page->property("contentHeight").toReal())));
  QTest::mouseMove(w.window, at);

  QMetaObject::invokeMethod(&w.shell->mobile, "paymentNotice", Q_ARG(QString, languageNotKept[QStringLiteral("cs")]));
  QQuickItem *notice = w.item(QStringLiteral("paymentNotice"));
  QVERIFY(waitUntil([&] { return notice->isVisible(); }, 5000));
  QTest::qWait(100);
  const QRectF noticeBox = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
  QVERIFY2(noticeBox.contains(at), qPrintable(QStringLiteral("the notice from %1 does not cover the button at %2; "
                                                             "the page %3 high, %4 of %5 scrolled")
                                                  .arg(noticeBox.top()).arg(at.y()).arg(page->height())
                                                  .arg(page->property("contentY").toReal())
                                                  .arg(page->property("contentHeight").toReal())));
  // Under the notice the button stands still, ready, as its wait runs out.
  QVERIFY(QTest::qWaitFor([&] { return confirm->property("looksReady").toBool(); }, 3000));
  QVERIFY(notice->isVisible());
  QVERIFY(waitUntil([&] { return !notice->isVisible(); }, 15000));
  QTest::qWait(100);
  QVERIFY(!confirm->property("looksReady").toBool());
  QCOMPARE(paperOf(confirm), notReadyPaper);
  QTest::mouseClick(w.window, Qt::LeftButton, {}, at);
  QTest::qWait(100);
  QCOMPARE(relays(), 0);
  QVERIFY(!w.wallet.busy());
  QVERIFY(!w.wallet.review().value(QStringLiteral("committed")).toBool());

  // Ready again under the resting pointer, it looks plainly unlike its wait.
  QVERIFY(QTest::qWaitFor([&] { return confirm->property("looksReady").toBool(); }, 3000));
  const qreal lighter = QColor(notReadyPaper).lightnessF() - QColor(paperOf(confirm)).lightnessF();
  QVERIFY2(lighter > 0.4, qPrintable(QStringLiteral("the ready paper %1 is barely darker than the waiting one")
                                         .arg(paperOf(confirm))));
  clickOnceReady(w.window, confirm, at);
  QVERIFY(waitUntil([&] { return relays() == 1 && !w.wallet.busy(); }, 15000));
  QTest::qWait(100);
  QCOMPARE(relays(), 1);
}

// The close question of a change not on disk comes right under a pointer
// that rested where its discarding button appears: a click 100 ms later
// closes nothing, the button looking not ready; one once it looks ready closes.
void WindowTextsTest::theDiscardingButtonWaitsUnderARestingPointer()
{
  QGuiApplication::setQuitOnLastWindowClosed(false);
  const QJsonObject idle = aliceInTheBook();
  Window w(idle);
  QVERIFY(w.start(300, 420));
  QVERIFY(w.unlock());
  w.setMethods(merged(idle, QJsonObject{{QStringLiteral("store"), saveError("No space left on device")}}));
  w.wallet.saveContact(QStringLiteral("Alice"), alice);
  QVERIFY(waitUntil([&] { return w.wallet.property("contactsSavePending").toBool() && !w.wallet.busy(); }, 15000));
  QObject *question = w.window->findChild<QObject *>(QStringLiteral("unsavedQuestion"));
  const auto asked = [&] { return question->property("visible").toBool(); };
  // Where the discarding button stands: asked once, and waited out.
  w.window->close();
  QVERIFY(waitUntil(asked, 5000));
  QTest::qWait(300);
  QQuickItem *drop = w.shown(QStringLiteral("dropChange"));
  QVERIFY(drop);
  const QPoint at = centreOf(drop);
  w.clickAt(w.shown(QStringLiteral("waitForSave")));
  QVERIFY(waitUntil([&] { return !asked(); }, 5000));
  // The pointer rests there, on the page; the window is closed again.
  QTest::mouseMove(w.window, at);
  QTest::qWait(600);
  w.window->close();
  QVERIFY(waitUntil(asked, 5000));
  QTest::qWait(100);
  QCOMPARE(centreOf(drop), at);
  QVERIFY(!drop->property("looksReady").toBool());
  QCOMPARE(paperOf(drop), notReadyPaper);
  QTest::mouseClick(w.window, Qt::LeftButton, {}, at);
  QTest::qWait(100);
  QVERIFY(asked());
  QVERIFY(w.window->isVisible() && w.wallet.open());

  clickOnceReady(w.window, drop, at);
  QVERIFY(waitUntil([&] { return !w.window->isVisible(); }, 5000));
  QGuiApplication::setQuitOnLastWindowClosed(true);
}

// Each review's confirming button is clicked as soon as it appears and then
// after every frame and every 5 ms: the one click it takes comes after a
// frame on screen showed it ready, and it sends once.
void WindowTextsTest::noPressIsTakenBeforeTheReadyFrame_data()
{
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QSize>("size");
  for (const char *kind : {"single", "batch", "stake"})
    for (const QSize &size : {QSize(1180, 780), QSize(679, 780)})
      QTest::addRow("%s at %dx%d", kind, size.width(), size.height()) << QString::fromLatin1(kind) << size;
}

void WindowTextsTest::noPressIsTakenBeforeTheReadyFrame()
{
  QFETCH(QString, kind);
  QFETCH(QSize, size);
  Window w(idle());
  QVERIFY(started(w, size));
  const auto relays = [&] { return answered(w.fake, QStringLiteral("relay_tx")).size(); };
  // What each frame on screen showed of the button, as it was swapped.
  QPointer<QQuickItem> button;
  QString name;
  bool readyShown = false;
  bool elsewhere = false;
  int frames = 0;
  const QMetaObject::Connection watch = QObject::connect(w.window, &QQuickWindow::frameSwapped, w.window, [&] {
    elsewhere = elsewhere || QThread::currentThread() != w.window->thread();
    if (!button && !name.isEmpty())
      button = w.shown(name);
    if (button && button->isVisible())
    {
      ++frames;
      readyShown = readyShown || paperOf(button) != notReadyPaper;
    }
  }, Qt::DirectConnection);
  // The review comes; from its first frame on, a click after every frame and every 5 ms.
  QSignalSpy swapped(w.window, &QQuickWindow::frameSwapped);
  bool taken = false;
  bool takenShownReady = false;
  name = askForReview(w, kind);
  QVERIFY(!name.isEmpty());
  QElapsedTimer clock;
  clock.start();
  while (!taken && clock.elapsed() < 20000)
  {
    if (!button || frames == 0)
    {
      QTest::qWait(1);
      continue;
    }
    const bool shownReady = readyShown;
    QTest::mouseClick(w.window, Qt::LeftButton, {}, centreOf(button));
    if (w.wallet.busy() || relays() > 0)
    {
      taken = true;
      takenShownReady = shownReady;
      break;
    }
    const int before = swapped.size();
    (void)QTest::qWaitFor([&] { return swapped.size() > before; }, 5);
  }
  QObject::disconnect(watch);
  QVERIFY(!elsewhere);
  QVERIFY2(taken, "no click was taken");
  QVERIFY2(takenShownReady, qPrintable(QStringLiteral("a click was taken after %1 frames, none of them ready").arg(frames)));
  QVERIFY(waitUntil([&] { return relays() == 1 && !w.wallet.busy(); }, 15000));
  QTest::qWait(100);
  QCOMPARE(relays(), 1);
}

// At the smallest window each review's amounts keep their unit whole: where
// the address breaks anywhere, the lines of "VORN" break only between words.
void WindowTextsTest::theReviewsKeepTheUnitWhole_data() { reviewRows(); }

void WindowTextsTest::theReviewsKeepTheUnitWhole()
{
  QFETCH(QString, kind);
  Window w(idle());
  QVERIFY(started(w, QSize(300, 420)));
  QVERIFY(!bringUpReview(w, kind).isEmpty());
  QTest::qWait(300);
  const QStringList names = kind == QLatin1String("stake")
                                ? QStringList{QStringLiteral("stakingReviewSummary"), QStringLiteral("stakingReviewFee")}
                            : kind == QLatin1String("batch")
                                ? QStringList{QStringLiteral("batchSummary"), QStringLiteral("batchRecipient0")}
                                : QStringList{QStringLiteral("reviewSummary")};
  for (const QString &language : languages)
  {
    w.language(language);
    QTest::qWait(100);
    for (const QString &name : names)
    {
      const QQuickItem *text = w.made(name);
      QVERIFY2(text, qPrintable(name));
      // The item's text laid out as it lays it out: its font, width and wrapping.
      QString shown = text->property("text").toString();
      shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
      QTextLayout layout(shown, text->property("font").value<QFont>());
      QTextOption option;
      option.setWrapMode(static_cast<QTextOption::WrapMode>(text->property("wrapMode").toInt()));
      layout.setTextOption(option);
      layout.beginLayout();
      QList<QPair<int, int>> lines;
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
      {
        line.setLineWidth(text->width());
        lines.append({line.textStart(), line.textStart() + line.textLength()});
      }
      layout.endLayout();
      for (qsizetype at = shown.indexOf(QLatin1String("VORN")); at >= 0; at = shown.indexOf(QLatin1String("VORN"), at + 4))
        for (const auto &[start, end] : lines)
          QVERIFY2(!(start < at + 4 && end > at && (start > at || end < at + 4)),
                   qPrintable(QStringLiteral("%1 in %2: \"%3\" breaks the unit").arg(name, language, shown.mid(start, end - start))));
    }
  }
}
