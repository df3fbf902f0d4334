// The window under a resting pointer: nothing that comes and goes moves a
// button there, and a button that sends coins takes a press only once it has
// stood still where the press lands.
#include <QSignalSpy>
#include <QWheelEvent>

#include <algorithm>

#include "window_texts.h"

namespace
{
using Places = QList<QPair<QQuickItem *, QRectF>>;

// The wide window, the compact one and the smallest the layout takes.
const QList<QSize> windowSizes = {QSize(1180, 780), QSize(679, 780), QSize(300, 420)};

// A service that holds five coins and takes a payment of the amount, relayed as tx.
QJsonObject paying(qint64 amount, const QString &tx)
{
  return QJsonObject{{QStringLiteral("get_balance"), balanceOf(5000000000)},
                     {QStringLiteral("validate_address"), addressValid(true)},
                     {QStringLiteral("transfer"), transferOk(amount, tx)},
                     {QStringLiteral("relay_tx"), result(QJsonObject{{QStringLiteral("tx_hash"), tx}})}};
}

// One row a window size, for a test whose only column is the size.
void sizeRows()
{
  QTest::addColumn<QSize>("size");
  for (const QSize &size : windowSizes)
    QTest::addRow("%dx%d", size.width(), size.height()) << size;
}

// Every shown button under the item, the part of it that the items between
// them that clip leave (in the scene's coordinates): a row a list clips is
// not where the list ends.
void buttonsUnder(QQuickItem *under, Places &places,
                  QRectF clip = QRectF(-1e9, -1e9, 2e9, 2e9))
{
  if (!under->isVisible())
    return;
  const QRectF box = under->mapRectToScene(QRectF(0, 0, under->width(), under->height()));
  if (under->inherits("QQuickAbstractButton") && clip.intersects(box))
    places.append({under, clip.intersected(box)});
  if (under->clip())
    clip = clip.intersected(box);
  for (QQuickItem *child : under->childItems())
    buttonsUnder(child, places, clip);
}

// Every shown button of the window where it stands on screen.
Places buttonPlaces(QQuickWindow *window)
{
  Places places;
  buttonsUnder(window->contentItem(), places);
  return places;
}

// The page's shown buttons where they stand on the page, however it is scrolled.
Places pagePlaces(QQuickWindow *window)
{
  auto *page = window->findChild<QQuickItem *>(QStringLiteral("pageScroll"));
  auto *content = page->property("contentItem").value<QQuickItem *>();
  Places places;
  buttonsUnder(content, places);
  for (auto &[button, at] : places)
    at = content->mapRectFromScene(at);
  return places;
}

QString moved(const Places &before, const Places &after)
{
  if (before.size() != after.size())
    return QStringLiteral("%1 buttons shown, then %2").arg(before.size()).arg(after.size());
  for (qsizetype i = 0; i < before.size(); ++i)
    if (before[i] != after[i])
      return QStringLiteral("\"%1\" moved from %2,%3 to %4,%5")
          .arg(before[i].first->property("text").toString())
          .arg(before[i].second.x())
          .arg(before[i].second.y())
          .arg(after[i].second.x())
          .arg(after[i].second.y());
  return QString();
}

// The same, where buttons may come and go: one that stays keeps its place,
// and one that comes stands where no button stood.
QString movedOrCovered(const Places &before, const Places &after)
{
  for (const auto &[button, at] : after)
  {
    const auto stood = std::find_if(before.begin(), before.end(), [&](const auto &b) { return b.first == button; });
    if (stood != before.end())
    {
      if (stood->second != at)
        return QStringLiteral("\"%1\" moved from %2,%3 to %4,%5")
            .arg(button->property("text").toString())
            .arg(stood->second.x())
            .arg(stood->second.y())
            .arg(at.x())
            .arg(at.y());
      continue;
    }
    for (const auto &[other, place] : before)
      if (place.intersects(at))
        return QStringLiteral("\"%1\" came where \"%2\" stood")
            .arg(button->property("text").toString(), other->property("text").toString());
  }
  return QString();
}

// Lets the frames and the header's animation run out.
void rest() { QTest::qWait(250); }

QPoint centreOf(const QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
}  // namespace

// The review screen shown, a payment's notice comes and goes: no button moves,
// and a click where "Upravit platbu" stood, made while the notice shows, edits
// the payment. "Potvrdit a odeslat" just shown, just moved or just pressed by
// key sends nothing; a click once it has stood still sends the payment once.
void WindowTextsTest::aNoticeMovesNothingAndAConfirmTooSoonSendsNothing()
{
  const QString tx = QString(64, QLatin1Char('7'));
  Window w(paying(700000000, tx));
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  const auto reviewed = [&] {
    return w.wallet.review().value(QStringLiteral("id")).toString() == tx && !w.wallet.busy() &&
           w.shown(QStringLiteral("confirmPayment")) != nullptr;
  };
  const auto relays = [&] { return answered(w.fake, QStringLiteral("relay_tx")).size(); };
  w.preparePayment(QStringLiteral("7"));
  QVERIFY(waitUntil(reviewed, 15000));
  rest();

  const Places before = buttonPlaces(w.window);
  QQuickItem *edit = w.item(QStringLiteral("editPayment"));
  QVERIFY(edit && edit->isVisible());
  const QPoint resting = centreOf(edit);
  QMetaObject::invokeMethod(&w.shell->mobile, "paymentNotice",
                            Q_ARG(QString, QStringLiteral("VORN: nová příchozí platba")));
  QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("paymentNotice")) != nullptr; }, 5000));
  rest();
  const QString withNotice = moved(before, buttonPlaces(w.window));
  QVERIFY2(withNotice.isEmpty(), qPrintable(QStringLiteral("with the notice: ") + withNotice));
  QMetaObject::invokeMethod(w.item(QStringLiteral("paymentNotice")), "close");
  QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("paymentNotice")) == nullptr; }, 5000));
  rest();
  const QString afterNotice = moved(before, buttonPlaces(w.window));
  QVERIFY2(afterNotice.isEmpty(), qPrintable(QStringLiteral("once the notice went: ") + afterNotice));

  // The pointer still where "Upravit platbu" was, one click while a notice shows.
  QMetaObject::invokeMethod(&w.shell->mobile, "paymentNotice",
                            Q_ARG(QString, QStringLiteral("VORN: nová příchozí platba")));
  QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("paymentNotice")) != nullptr; }, 5000));
  QTest::mouseClick(w.window, Qt::LeftButton, {}, resting);
  QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("singleForm")) != nullptr; }, 5000));
  QCOMPARE(w.text(QStringLiteral("sendAmount")), QStringLiteral("7"));
  QCOMPARE(relays(), 0);

  // Reviewed again: a click on the button as it appears.
  w.click(QStringLiteral("preparePayment"));
  QVERIFY(waitUntil(reviewed, 15000));
  QQuickItem *confirm = w.item(QStringLiteral("confirmPayment"));
  QCOMPARE(confirm->property("text").toString(), QStringLiteral("Potvrdit a odeslat"));
  QTest::mouseClick(w.window, Qt::LeftButton, {}, centreOf(confirm));
  QTest::qWait(100);
  QCOMPARE(relays(), 0);
  QVERIFY(!w.wallet.busy());

  // Stood still, then moved by a narrower window: a click and a key at once.
  QTest::qWait(600);
  const QPointF stood = confirm->mapToScene(QPointF(0, 0));
  w.window->resize(679, w.window->height());
  QVERIFY(waitUntil([&] { return confirm->mapToScene(QPointF(0, 0)) != stood; }, 5000));
  rest();
  const QQuickItem *page = w.item(QStringLiteral("pageScroll"));
  QVERIFY(page->mapRectToScene(QRectF(0, 0, page->width(), page->height())).contains(centreOf(confirm)));
  QTest::mouseClick(w.window, Qt::LeftButton, {}, centreOf(confirm));
  confirm->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(w.window, Qt::Key_Space);
  QTest::qWait(100);
  QCOMPARE(relays(), 0);
  QVERIFY(!w.wallet.busy());
  QVERIFY(!w.wallet.review().value(QStringLiteral("committed")).toBool());

  // Once it has stood still there, one click sends it.
  QTest::qWait(600);
  QTest::mouseClick(w.window, Qt::LeftButton, {}, centreOf(confirm));
  QVERIFY(waitUntil([&] { return relays() == 1 && !w.wallet.busy(); }, 15000));
  QTest::qWait(100);
  QCOMPARE(relays(), 1);
}
// The proof page shows the whole address above the button under it, opened
// in a wide window and then at the sizes the window tests and the layout
// self-test take: the address and the line above it wrap anew as it narrows.
void WindowTextsTest::theProofPageShowsTheWholeAddress_data()
{
  QTest::addColumn<QSize>("size");
  QTest::newRow("wide") << QSize(1180, 780);
  QTest::newRow("compact") << QSize(679, 780);
  QTest::newRow("smallest") << QSize(300, 420);
}

void WindowTextsTest::theProofPageShowsTheWholeAddress()
{
  QFETCH(QSize, size);
  using namespace dialog_driver;
  // An address of wide and narrow letters, as base58 gives them.
  const QString own = QStringLiteral("C8LpsqkAL9hRme244Y2a5XKZeiyVbTzRB2m16jokr8Pu1hBUrutjGZVDkZtFz7pmfKJiYBX9RKG3CUd4zNfFe4NCA4UFaaq");
  Window w(QJsonObject{{QStringLiteral("get_address"), addressIs(own)}});
  QVERIFY(w.start());
  QVERIFY(w.unlock());
  w.turnTo(2);
  QVERIFY(press(w.window, named(w.window, QStringLiteral("openGenesis"))));
  QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("genesisAddress")) != nullptr; }, 5000));
  rest();
  w.window->resize(size);
  rest();
  const QQuickItem *above = w.item(QStringLiteral("genesisIntro"));
  const QQuickItem *address = w.item(QStringLiteral("genesisAddress"));
  const QQuickItem *below = w.item(QStringLiteral("toggleGenesisChallenge"));
  QVERIFY(below && below->isVisible());
  QCOMPARE(address->property("text").toString(), own);
  // Each text's lines within its own box, and the boxes one below the other.
  const auto box = [](const QQuickItem *item) {
    return QRectF(item->mapToScene(QPointF(0, 0)),
                  QSizeF(item->width(), std::max(item->height(), item->property("contentHeight").toReal())));
  };
  const QString placed = QStringLiteral("the line above at %1-%2, the address (%3 lines) at %4-%5, the button from %6")
                             .arg(box(above).top()).arg(box(above).bottom())
                             .arg(address->property("lineCount").toInt())
                             .arg(box(address).top()).arg(box(address).bottom())
                             .arg(box(below).top());
  QVERIFY2(address->property("lineCount").toInt() > 1 && box(above).bottom() <= box(address).top() + 0.5 &&
               box(address).bottom() <= box(below).top() + 0.5,
           qPrintable(placed));
}

// A line above a page's buttons comes, goes or changes its length as the
// program makes it do, at each size of the window: no button moves.
void WindowTextsTest::aChangingLineMovesNoButton_data()
{
  QTest::addColumn<QString>("change");
  QTest::addColumn<QSize>("size");
  const QStringList changes = {QStringLiteral("a refusal takes the overview's status line"),
                               QStringLiteral("the overview's mana goes"),
                               QStringLiteral("the chain grows under the overview"),
                               QStringLiteral("coins unlock under a review"),
                               QStringLiteral("the staking state changes"),
                               QStringLiteral("a picture holds no code"),
                               QStringLiteral("a sound is refused"),
                               QStringLiteral("the address check answers")};
  for (const QString &change : changes)
    for (const QSize &size : windowSizes)
      QTest::addRow("%s at %dx%d", qPrintable(change), size.width(), size.height()) << change << size;
}

void WindowTextsTest::aChangingLineMovesNoButton()
{
  QFETCH(QString, change);
  QFETCH(QSize, size);
  const QString tx = QString(64, QLatin1Char('7'));
  const QJsonObject answers{{QStringLiteral("get_balance"), balanceOf(5000000000)},
                            {QStringLiteral("validate_address"), addressValid(true)},
                            {QStringLiteral("transfer"), transferOk(700000000, tx)}};
  Window w(answers);
  QVERIFY(w.start(size.width(), size.height()));
  QVERIFY(w.unlock());
  const auto round = [&](const QJsonObject &more) {
    QJsonObject merged = answers;
    for (auto i = more.begin(); i != more.end(); ++i)
      merged.insert(i.key(), i.value());
    w.setMethods(merged);
    w.wallet.refresh();
  };
  const auto textOf = [&](const char *name) { return w.text(QLatin1String(name)); };
  std::function<void()> make;
  std::function<bool()> made;
  if (change == QStringLiteral("a refusal takes the overview's status line"))
  {
    w.turnTo(0);
    // The record the picker gave is gone by the time it is read.
    make = [&] { w.wallet.importParish(QUrl::fromLocalFile(w.walletFolder + QStringLiteral("/gone.json"))); };
    made = [&] { return !w.statusLine().isEmpty(); };
  }
  else if (change == QStringLiteral("the overview's mana goes"))
  {
    w.turnTo(0);
    make = [&] { round(QJsonObject{{QStringLiteral("incoming_transfers"), error(-1)}}); };
    made = [&] { return w.wallet.property("manaAvailable").toString().isEmpty() && !w.wallet.busy(); };
  }
  else if (change == QStringLiteral("the chain grows under the overview"))
  {
    w.turnTo(0);
    make = [&] {
      w.node.setHeights({12345678});
      w.wallet.refresh();
    };
    // The height shown whole, as the line's room is made for.
    made = [&] { return textOf("syncBlocks").contains(QStringLiteral("12345678")); };
  }
  else if (change == QStringLiteral("coins unlock under a review"))
  {
    w.preparePayment(QStringLiteral("7"));
    QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("confirmPayment")) != nullptr && !w.wallet.busy(); }, 15000));
    make = [&] {
      round(QJsonObject{{QStringLiteral("get_balance"), balanceOf(1234567812345678)}});
    };
    made = [&] { return textOf("sendAvailable").contains(QStringLiteral("345")) && !w.wallet.busy(); };
  }
  else if (change == QStringLiteral("the staking state changes"))
  {
    w.turnTo(8);
    make = [&] {
      w.node.setHeights({20000});
      w.wallet.refresh();
    };
    made = [&] { return w.wallet.property("networkBlocks").toLongLong() == 20000 && !w.wallet.busy(); };
  }
  else if (change == QStringLiteral("a picture holds no code"))
  {
    w.turnTo(1);
    // The test program is no picture.
    make = [&] { w.shell->mobile.scanFile(QUrl::fromLocalFile(QCoreApplication::applicationFilePath())); };
    made = [&] { return !textOf("scanStatus").isEmpty(); };
  }
  else if (change == QStringLiteral("a sound is refused"))
  {
    w.turnTo(1);
    make = [&] { w.shell->wallet.importMp3(QUrl(QStringLiteral("https://example.invalid/note.mp3"))); };
    made = [&] { return !textOf("audioError").isEmpty(); };
  }
  else
  {
    // The address typed, then the check clicked where it stands: its answer
    // and the code's button come, and no button moves for them.
    w.turnTo(1);
    rest();
    QVERIFY(dialog_driver::typeInto(w.window, w.item(QStringLiteral("sendRecipient")), alice));
    const QQuickItem *check = w.item(QStringLiteral("checkRecipient"));
    const QQuickItem *page = w.item(QStringLiteral("pageScroll"));
    QVERIFY(page->mapRectToScene(QRectF(0, 0, page->width(), page->height())).contains(centreOf(check)));
    // The button by value: the lambda runs after this block has ended.
    make = [&w, check] { w.clickAt(check); };
    made = [&] {
      return w.shown(QStringLiteral("recipientQr")) != nullptr && !textOf("recipientValidation").isEmpty();
    };
  }
  rest();
  const Places shown = buttonPlaces(w.window);
  QVERIFY(!shown.isEmpty());
  make();
  QVERIFY2(waitUntil(made, 15000), qPrintable(QStringLiteral("the heights shown: ") + textOf("syncBlocks")));
  rest();
  // A button that comes with the change takes a place that held none.
  const QString movedBy = change == QStringLiteral("the address check answers")
                              ? movedOrCovered(shown, buttonPlaces(w.window))
                              : moved(shown, buttonPlaces(w.window));
  QVERIFY2(movedBy.isEmpty(), qPrintable(movedBy));
}

// At the smallest window the review is scrolled to its button by the wheel:
// pressed at once, it looks not ready and sends nothing; once it looks ready,
// one press sends the payment once.
void WindowTextsTest::aPressAsTheReviewScrollsShowsTheButtonNotReady()
{
  const QString tx = QString(64, QLatin1Char('5'));
  Window w(paying(700000000, tx));
  QVERIFY(w.start(300, 420));
  QVERIFY(w.unlock());
  const auto relays = [&] { return answered(w.fake, QStringLiteral("relay_tx")).size(); };
  w.preparePayment(QStringLiteral("7"));
  QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("confirmPayment")) != nullptr && !w.wallet.busy(); }, 15000));
  QTest::qWait(600);
  QQuickItem *page = w.item(QStringLiteral("pageScroll"));
  QQuickItem *confirm = w.item(QStringLiteral("confirmPayment"));
  const QRectF view = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
  const auto inView = [&] {
    return view.contains(confirm->mapRectToScene(QRectF(0, 0, confirm->width(), confirm->height())));
  };
  QVERIFY2(!inView(), "the review fits the smallest window unscrolled");
  QVERIFY(confirm->property("looksReady").toBool());
  // Notch by notch with the wheel over the page, until the button is in view.
  const QPointF over = view.center();
  ulong stamp = 1000;
  for (int notch = 0; notch < 60 && !inView(); ++notch)
  {
    QWheelEvent wheel(over, w.window->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The flick the wheel gives is timed by the events' stamps, as the window system's are.
    wheel.setTimestamp(++stamp * 30);
    QGuiApplication::sendEvent(w.window, &wheel);
    QTest::qWait(30);
  }
  QVERIFY(waitUntil(inView, 5000));
  // A press a quarter of a second after the last notch, where it now stands.
  QTest::qWait(250);
  const QPoint at = centreOf(confirm);
  QVERIFY(!confirm->property("looksReady").toBool());
  const QQuickItem *paper = confirm->property("background").value<QQuickItem *>();
  QCOMPARE(paper->property("color").value<QColor>(), QColor(QStringLiteral("#e8ddc5")));
  QTest::mouseClick(w.window, Qt::LeftButton, {}, at);
  QTest::qWait(100);
  QCOMPARE(relays(), 0);
  QVERIFY(!w.wallet.busy());
  // It turns ready once it has stood still, and one press once that shows sends.
  QVERIFY(waitUntil([&] { return confirm->property("looksReady").toBool(); }, 2000));
  (void)QSignalSpy(w.window, &QQuickWindow::frameSwapped).wait(300);
  QVERIFY(paper->property("color").value<QColor>() != QColor(QStringLiteral("#e8ddc5")));
  QCOMPARE(centreOf(confirm), at);
  QTest::mouseClick(w.window, Qt::LeftButton, {}, at);
  QVERIFY(waitUntil([&] { return relays() == 1 && !w.wallet.busy(); }, 15000));
  QTest::qWait(100);
  QCOMPARE(relays(), 1);
}

// The node takes a payment whose save then fails: the confirmation stays where
// it stood on the page (which scrolls to the line that says so), "Upravit
// platbu" leaves its place empty and "Ověřit stav platby" comes where no
// button stood.
void WindowTextsTest::aFailedStoreMovesNoButton_data()
{
  sizeRows();
}

void WindowTextsTest::aFailedStoreMovesNoButton()
{
  QFETCH(QSize, size);
  const QString tx = QString(64, QLatin1Char('6'));
  const QJsonObject payment = paying(100000000, tx);
  Window w(payment);
  QVERIFY(w.start(size.width(), size.height()));
  QVERIFY(w.unlock());
  w.preparePayment(QStringLiteral("1"));
  QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("confirmPayment")) != nullptr && !w.wallet.busy(); }, 15000));
  QTest::qWait(600);
  const Places before = pagePlaces(w.window);
  QQuickItem *confirm = w.item(QStringLiteral("confirmPayment"));
  w.setMethods(merged(payment, QJsonObject{{QStringLiteral("store"), saveError("No space left on device")}}));
  QVERIFY(dialog_driver::press(w.window, confirm));
  const QPoint pointer = centreOf(confirm);
  QVERIFY2(waitUntil([&] { return w.statusLine() == acceptedNoSpace[QStringLiteral("cs")] && !w.wallet.busy(); }, 15000),
           qPrintable(w.statusLine()));
  QCOMPARE(w.text(QStringLiteral("confirmPayment")), retrySavingTheWallet[QStringLiteral("cs")]);
  // Where the page scrolled to show the line, a button that came under the
  // resting pointer takes no press yet, and shows it.
  QTest::qWait(50);
  for (const auto &[button, at] : buttonPlaces(w.window))
    if (at.contains(pointer))
      QVERIFY2(!button->property("looksReady").toBool() || button == confirm,
               qPrintable(button->property("text").toString()));
  rest();
  QVERIFY(w.shown(QStringLiteral("checkPendingPayment")));
  QVERIFY(!w.shown(QStringLiteral("editPayment")));
  const QString movedBy = movedOrCovered(before, pagePlaces(w.window));
  QVERIFY2(movedBy.isEmpty(), qPrintable(movedBy));
}

// The language refusal, the longest notice, at each size and in each
// language: read whole at a readable size, in its line or risen over the
// page's foot, and no button of the page moves; a click on it closes it.
void WindowTextsTest::aLongNoticeIsShownWhole_data()
{
  sizeRows();
}

void WindowTextsTest::aLongNoticeIsShownWhole()
{
  QFETCH(QSize, size);
  const Said opening = said("Volbu jazyka", "The choice of language", "Die Sprachwahl");
  Window w(QJsonObject{{QStringLiteral("get_balance"), balanceOf(5000000000)}});
  QVERIFY(w.start(size.width(), size.height()));
  QVERIFY(w.unlock());
  w.turnTo(1);
  for (const QString &language : languages)
  {
    w.language(language);
    rest();
    const Places before = buttonPlaces(w.window);
    QMetaObject::invokeMethod(&w.shell->mobile, "paymentNotice", Q_ARG(QString, languageNotKept[QStringLiteral("cs")]));
    QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("paymentNotice")) != nullptr; }, 5000));
    rest();
    const QQuickItem *notice = w.item(QStringLiteral("paymentNotice"));
    const QQuickItem *text = w.item(QStringLiteral("paymentNoticeText"));
    QVERIFY2(text->property("text").toString().startsWith(opening[language]), qPrintable(language));
    const int pixels = text->property("fontInfo").toMap().value(QStringLiteral("pixelSize")).toInt();
    const QString read = QStringLiteral("%1: %2 px, %3 of %4 px high, %5")
                             .arg(language)
                             .arg(pixels)
                             .arg(text->property("contentHeight").toReal())
                             .arg(text->height())
                             .arg(text->property("truncated").toBool() ? QStringLiteral("cut") : QStringLiteral("whole"));
    QVERIFY2(!text->property("truncated").toBool() && text->property("contentHeight").toReal() <= text->height() + 0.5 &&
                 pixels >= 11,
             qPrintable(read));
    const QRectF box = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
    QVERIFY(QRectF(0, 0, w.window->width(), w.window->height()).contains(box));
    const QString movedBy = moved(before, buttonPlaces(w.window));
    QVERIFY2(movedBy.isEmpty(), qPrintable(movedBy));
    w.clickAt(notice);
    QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("paymentNotice")) == nullptr; }, 5000));
  }
}

// The send chapter scrolled to its end, where the store's refusal comes below
// its last button and goes once a store holds: no button moves on screen,
// neither as it comes nor as it goes.
void WindowTextsTest::aStoreRefusalAtThePageEndMovesNoButton_data()
{
  QTest::addColumn<QSize>("size");
  QTest::newRow("1180x780") << QSize(1180, 780);
  QTest::newRow("300x420") << QSize(300, 420);
}

void WindowTextsTest::aStoreRefusalAtThePageEndMovesNoButton()
{
  QFETCH(QSize, size);
  const QJsonObject idle{{QStringLiteral("get_balance"), balanceOf(1000000000)},
                         {QStringLiteral("validate_address"), addressValid(true)}};
  Window w(idle);
  QVERIFY(w.start(size.width(), size.height()));
  QVERIFY(w.unlock());
  w.turnTo(1);
  rest();
  QQuickItem *page = w.item(QStringLiteral("pageScroll"));
  const auto toTheEnd = [&] {
    page->setProperty("contentY", qMax<qreal>(0, page->property("contentHeight").toReal() - page->height()));
    rest();
  };
  toTheEnd();
  const Places before = buttonPlaces(w.window);
  w.setMethods(merged(idle, QJsonObject{{QStringLiteral("store"), saveError("No space left on device")}}));
  w.wallet.refresh();
  QVERIFY(waitUntil([&] { return w.wallet.property("unsavedChange").toBool() && !w.wallet.busy(); }, 15000));
  rest();
  QCOMPARE(w.text(QStringLiteral("sendSaveFailure")), noSpaceToSave[QStringLiteral("cs")] + QLatin1Char(' ') +
                                                          paymentWaitsForTheSave[QStringLiteral("cs")]);
  const QString asItCame = moved(before, buttonPlaces(w.window));
  QVERIFY2(asItCame.isEmpty(), qPrintable(QStringLiteral("as the refusal came: ") + asItCame));
  // Read to its end, then the store holds.
  toTheEnd();
  const Places read = buttonPlaces(w.window);
  w.setMethods(idle);
  w.wallet.refresh();
  QVERIFY(waitUntil([&] { return !w.wallet.property("unsavedChange").toBool() && !w.wallet.busy(); }, 15000));
  rest();
  QCOMPARE(w.text(QStringLiteral("sendSaveFailure")), QString());
  const QString asItWent = moved(read, buttonPlaces(w.window));
  QVERIFY2(asItWent.isEmpty(), qPrintable(QStringLiteral("as the refusal went: ") + asItWent));
}

// A contact saved from the editor on a full disk: its warning and the retry
// come below the editor's buttons, where no button stood, and none moves; a
// retry on a disk still full says that it failed again, in each language,
// and still moves none.
void WindowTextsTest::aContactSavedOnAFullDiskMovesNoButton_data()
{
  QTest::addColumn<QSize>("size");
  QTest::newRow("1180x780") << QSize(1180, 780);
  QTest::newRow("300x420") << QSize(300, 420);
}

void WindowTextsTest::aContactSavedOnAFullDiskMovesNoButton()
{
  using namespace dialog_driver;
  QFETCH(QSize, size);
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // The book empty at first; the service has Alice once she is saved.
  const QJsonObject withAlice = aliceInTheBook();
  const QJsonObject idle = merged(withAlice, QJsonObject{{QStringLiteral("get_address_book"),
                                                          result(QJsonObject{{QStringLiteral("entries"), QJsonArray()}})}});
  Window w(idle);
  QVERIFY(w.start(size.width(), size.height()));
  QVERIFY(w.unlock());
  w.turnTo(1);
  rest();
  QVERIFY(press(w.window, w.item(QStringLiteral("openRecipientContacts"))));
  QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("addKnownContact")) != nullptr && !w.wallet.busy(); }, 5000));
  QVERIFY(press(w.window, w.shown(QStringLiteral("addKnownContact"))));
  QVERIFY(waitUntil([&] { return w.shown(QStringLiteral("contactName")) != nullptr; }, 5000));
  QVERIFY(typeInto(w.window, w.item(QStringLiteral("contactName")), QStringLiteral("Alice")));
  QVERIFY(typeInto(w.window, w.item(QStringLiteral("contactAddress")), alice));
  w.setMethods(merged(withAlice, QJsonObject{{QStringLiteral("store"), saveError("No space left on device")}}));
  rest();
  const Places before = pagePlaces(w.window);
  QVERIFY(press(w.window, w.item(QStringLiteral("saveContact"))));
  QVERIFY(waitUntil([&] { return w.wallet.property("contactsSavePending").toBool() && !w.wallet.busy(); }, 15000));
  rest();
  const QString asItFailed = movedOrCovered(before, pagePlaces(w.window));
  QVERIFY2(asItFailed.isEmpty(), qPrintable(QStringLiteral("as the save failed: ") + asItFailed));
  QQuickItem *retry = w.shown(QStringLiteral("retryRecipientContactsStore"));
  QVERIFY(retry);
  QCOMPARE(w.text(QStringLiteral("contactsRetryFailed")), QString());

  const Places failed = pagePlaces(w.window);
  QVERIFY(press(w.window, retry));
  QVERIFY(waitUntil([&] { return !w.wallet.busy(); }, 15000));
  rest();
  QVERIFY(w.wallet.property("contactsSavePending").toBool());
  for (const QString &language : languages)
  {
    w.language(language);
    QCOMPARE(w.text(QStringLiteral("contactsRetryFailed")), retriedAndFailed[language]);
  }
  w.language(QStringLiteral("cs"));
  rest();
  const QString asItFailedAgain = moved(failed, pagePlaces(w.window));
  QVERIFY2(asItFailedAgain.isEmpty(), qPrintable(QStringLiteral("as the retry failed: ") + asItFailedAgain));

  // Space is back: the retry holds, and the line of the failed one goes.
  w.setMethods(withAlice);
  QVERIFY(press(w.window, w.shown(QStringLiteral("retryRecipientContactsStore"))));
  QVERIFY(waitUntil([&] { return !w.wallet.property("contactsSavePending").toBool() && !w.wallet.busy(); }, 15000));
  QCOMPARE(w.text(QStringLiteral("contactsRetryFailed")), QString());
}
