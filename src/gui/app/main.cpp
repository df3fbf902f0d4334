// vorn-wallet: the desktop wallet. Start-up alone builds, wires and publishes
// the long-lived objects; with "layout-test" it checks the real main window
// unattended and ends with the verdict as its exit code.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "gui/services/biblereader.h"
#include "gui/services/confessional.h"
#include "gui/app/desktopstartup.h"
#include "gui/services/devwallet.h"
#include "gui/miner/mining.h"
#include "gui/app/mobiletools.h"
#include "gui/common/quit_signals.h"
#include "gui/wallet/nativewallet.h"
#include "gui/app/preferences.h"
#include "gui/app/qml_modules.h"
#include "gui/node/vornnode.h"
#include "gui/peer/vornpeer.h"
#include "gui/wallet/wallet.h"
#include "gui/services/walletads.h"
#include "gui/wallet/walletbooks.h"
#include "gui/services/walletupdates.h"

namespace
{
// Pages are created and destroyed as chapters turn: every item is held weakly.
using Item = QPointer<QQuickItem>;

void require(bool condition, const char *description)
{
  if (!condition)
    QMessageLogger(nullptr, 0, nullptr, "default").critical("Layout check failed: %s", description);
}

QQuickItem *findVisualItem(QQuickItem *item, const QString &name)
{
  if (!item)
    return nullptr;
  if (item->objectName() == name)
    return item;
  const QList<QQuickItem *> children = item->childItems();
  for (QQuickItem *child : children)
    if (QQuickItem *found = findVisualItem(child, name))
      return found;
  return nullptr;
}

QQuickItem *find(QQuickWindow *window, const QString &name)
{
  return window->findChild<QQuickItem *>(name);
}

QQuickItem *visual(QQuickWindow *window, const QString &name)
{
  return findVisualItem(window->contentItem(), name);
}

bool visible(const Item &item)
{
  return item && item->isVisible();
}

QString text(const Item &item)
{
  return item ? item->property("text").toString() : QString();
}

void invoke(QQuickWindow *window, const char *method)
{
  QMetaObject::invokeMethod(window, method);
}

void turnTo(QQuickWindow *window, int chapter)
{
  QMetaObject::invokeMethod(window, "turnTo", Q_ARG(QVariant, QVariant(chapter)));
}

void click(const Item &item)
{
  if (item)
    QMetaObject::invokeMethod(item.data(), "clicked");
}

bool screenshot(QQuickWindow *window, const QString &prefix, const char *suffix)
{
  return window->grabWindow().save(prefix + QLatin1String(suffix));
}

// The window's size in a layout run of this width.
QSize layoutSize(int width)
{
  return {width, width < 680 ? 720 : 780};
}

int rounded(qreal value)
{
  return static_cast<int>(std::lround(value));
}

// Runs the event loop until the state holds or a generous deadline passes: a
// busy machine draws, animates and lays out the window in its own time. The
// caller checks once more and reports.
void settle(const std::function<bool()> &state)
{
  const QDeadlineTimer deadline(10000);
  while (!state() && !deadline.hasExpired())
  {
    QEventLoop pause;
    QTimer::singleShot(10, &pause, &QEventLoop::quit);
    pause.exec();
  }
}

// Every behaviour of the window has brought its property where it was heading:
// the header's height and fold animate after a resize and as the book opens.
bool atRest(QQuickWindow *window)
{
  const QList<QObject *> objects = window->findChildren<QObject *>();
  return std::all_of(objects.begin(), objects.end(), [](const QObject *object) {
    if (!object->inherits("QQuickBehavior"))
      return true;
    const QVariant target = object->property("targetValue");
    return !target.isValid() || object->property("targetProperty").value<QQmlProperty>().read() == target;
  });
}

struct Check
{
  bool holds;
  const char *description;
};

// A text item shown whole inside the page's visible part: not wider than the
// page, no line cut off or elided, and between the scroll's upper and lower edge.
bool shownWhole(const Item &item, const Item &scroll, const Item &body)
{
  if (!visible(item) || !scroll || !body || text(item).isEmpty() || item->property("truncated").toBool())
    return false;
  const QRectF box = item->mapRectToItem(body, QRectF(0, 0, item->width(), item->height()));
  const qreal top = scroll->property("contentY").toReal();
  const qreal slack = 0.5;
  return box.left() >= -slack && box.right() <= body->width() + slack && box.top() >= top - slack &&
         box.bottom() <= top + scroll->height() + slack &&
         item->property("contentHeight").toReal() <= item->height() + slack &&
         item->property("contentWidth").toReal() <= item->width() + slack;
}

// An item the user can press, type into or drag: shown, enabled, taking the
// mouse or touch itself or through a pointer handler.
bool isControl(const QQuickItem *item)
{
  if (!item->isEnabled() || item->opacity() <= 0 || item->width() <= 0 || item->height() <= 0)
    return false;
  if (item->acceptedMouseButtons() != Qt::NoButton || item->acceptTouchEvents())
    return true;
  const QObjectList children = item->children();
  return std::any_of(children.begin(), children.end(),
                     [](const QObject *child) { return child->inherits("QQuickPointerHandler"); });
}

// The controls whose shown part (cut by every clipping item above them) meets
// the area; the notice's own items and those it stands within are not under it.
void controlsUnder(const QQuickItem *item, const QQuickItem *notice, const QRectF &area, QRectF shown,
                   QStringList &found)
{
  if (!item->isVisible() || item == notice)
    return;
  const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  if (item->clip())
    shown = shown.intersected(box);
  // The overlay takes every click while a popup is open; the popups are its children.
  if (!item->isAncestorOf(notice) && !item->inherits("QQuickOverlay") && isControl(item) &&
      box.intersected(shown).intersects(area))
    found.append(item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                              : item->objectName());
  for (const QQuickItem *child : item->childItems())
    controlsUnder(child, notice, area, shown, found);
}

// The time of an input event, in milliseconds, as the window system stamps
// it: later than the last, as no hand clicks and turns the wheel in the same
// moment. A flickable reads its speed from the time since the last event,
// and takes no notch that comes at no time after a click.
ulong eventTime()
{
  static QElapsedTimer clock;
  static ulong last = 0;
  if (!clock.isValid())
    clock.start();
  last = std::max(last + 1, static_cast<ulong>(clock.elapsed()) + 1);
  return last;
}

// A left click as the window system delivers it, at the item's centre.
void clickAt(QQuickWindow *window, const Item &item)
{
  if (!item)
    return;
  const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
  {
    QMouseEvent event(type, at, at + window->position(), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    event.setTimestamp(eventTime());
    QCoreApplication::sendEvent(window, &event);
  }
}

// A payment notice shown, at the window's size and then at its smallest: it
// stands over no control, and the folded toolbar opens on the first click.
bool checkNotice(QQuickWindow *window, QObject *mobile)
{
  bool passed = true;
  const Item notice = find(window, QStringLiteral("paymentNotice"));
  QObject *timer = window->findChild<QObject *>(QStringLiteral("paymentNoticeTimer"));
  QMetaObject::invokeMethod(mobile, "paymentNotice", Q_ARG(QString, QStringLiteral("VORN: nová příchozí platba")));
  // It stays for the checks, however long a busy machine takes over them.
  if (timer)
    QMetaObject::invokeMethod(timer, "stop");
  const auto under = [&] {
    QStringList found;
    if (!visible(notice))
      return QStringList{QStringLiteral("<no notice shown>")};
    const QRectF area =
        notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height())).adjusted(0.5, 0.5, -0.5, -0.5);
    controlsUnder(window->contentItem(), notice, area, QRectF(QPointF(0, 0), window->size()), found);
    return found;
  };
  const auto noneUnder = [&](const char *where) {
    settle([&] { return atRest(window) && under().isEmpty(); });
    const QStringList found = under();
    const QByteArray description = QByteArrayLiteral("a payment notice stands over no control ") + where +
                                   (found.isEmpty() ? QByteArray() : ": " + found.join(QStringLiteral(", ")).toUtf8());
    require(found.isEmpty(), description.constData());
    passed = passed && found.isEmpty();
  };
  for (const QSize size : {window->size(), window->minimumSize()})
  {
    window->resize(size);
    window->setProperty("toolbarExpanded", false);
    settle([&] { return window->contentItem()->size() == QSizeF(size) && atRest(window); });
    noneUnder("with the toolbar folded");
    const Item toggle = find(window, QStringLiteral("toolbarToggle"));
    if (!visible(toggle))
      continue;
    clickAt(window, toggle);
    const bool opened = window->property("toolbarExpanded").toBool();
    require(opened, "the toolbar's button opens the toolbar on the first click beside a notice");
    passed = passed && opened;
    noneUnder("with the toolbar open");
  }
  if (notice)
    QMetaObject::invokeMethod(notice.data(), "close");
  return passed;
}

// The part of the window where the item can be seen: inside every item that
// clips it, below the header and above the footer.
QRectF shownArea(const QQuickItem *item, QQuickWindow *window)
{
  const Item header = find(window, QStringLiteral("windowHeader"));
  const Item footer = find(window, QStringLiteral("windowFooter"));
  const qreal top = header ? header->mapRectToScene(QRectF(0, 0, header->width(), header->height())).bottom() : 0;
  const qreal bottom = footer ? footer->mapToScene(QPointF(0, 0)).y() : window->height();
  QRectF area(0, top, window->width(), bottom - top);
  for (const QQuickItem *above = item->parentItem(); above; above = above->parentItem())
    if (above->clip())
      area = area.intersected(above->mapRectToScene(QRectF(0, 0, above->width(), above->height())));
  return area;
}

// One notch of the mouse wheel over the item's centre, towards its end or its start.
void wheelOver(QQuickWindow *window, const QQuickItem *item, bool down)
{
  const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QWheelEvent event(at, at + window->position(), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  event.setTimestamp(eventTime());
  QCoreApplication::sendEvent(window, &event);
}

// At the run's width and the window's smallest height (the smallest size in
// the narrowest run), the toolbar open as its button opens it where it folds,
// and again with a payment notice up: each chapter's button is wheeled into
// the part of the chapter list that can be seen, and a click on it turns to
// its chapter.
bool checkChaptersReached(QQuickWindow *window, QObject *mobile, int width, const QString &capturePrefix)
{
  bool passed = true;
  const QSize smallest(std::max(width, window->minimumWidth()), window->minimumHeight());
  window->setProperty("toolbarExpanded", false);
  window->resize(smallest);
  settle([&] { return window->contentItem()->size() == QSizeF(smallest) && atRest(window); });
  const Item toggle = find(window, QStringLiteral("toolbarToggle"));
  if (visible(toggle))
    clickAt(window, toggle);
  const Item list = find(window, QStringLiteral("chapterScroll"));
  const Item notice = find(window, QStringLiteral("paymentNotice"));
  QObject *timer = window->findChild<QObject *>(QStringLiteral("paymentNoticeTimer"));
  if (!window->property("toolbarOpen").toBool() || !list || !notice)
  {
    require(false, "the toolbar opens at the smallest height on its list of chapters");
    return false;
  }
  const QVariantList order = window->property("panelOrder").toList();
  for (const bool noticed : {false, true})
  {
    if (noticed)
    {
      QMetaObject::invokeMethod(mobile, "paymentNotice", Q_ARG(QString, QStringLiteral("VORN: nová příchozí platba")));
      if (timer)
        QMetaObject::invokeMethod(timer, "stop");
    }
    settle([&] { return atRest(window) && visible(list) && visible(notice) == noticed; });
    for (const QVariant &chapter : order)
    {
      const Item button = visual(window, QStringLiteral("chapter") + chapter.toString());
      const auto box = [&] { return button->mapRectToScene(QRectF(0, 0, button->width(), button->height())); };
      const auto seen = [&] {
        const QRectF area = shownArea(button, window).adjusted(-0.5, -0.5, 0.5, 0.5);
        return area.contains(box());
      };
      // A notch at a time, each let run to its end, until notches move the
      // list no more: it is at its end.
      for (int notch = 0, still = 0; button && notch < 40 && still < 3 && !seen(); ++notch)
      {
        const QRectF area = shownArea(button, window);
        const qreal before = list->property("contentY").toReal();
        wheelOver(window, list, box().center().y() > area.center().y());
        settle([&] { return !list->property("moving").toBool() && atRest(window); });
        still = list->property("contentY").toReal() == before ? still + 1 : 0;
      }
      const bool reached = button && seen();
      if (reached)
        clickAt(window, button);
      const bool turned = reached && window->property("page").toInt() == chapter.toInt();
      const QByteArray description = QStringLiteral("chapter %1 is wheeled into view and turned to at %2x%3%4%5")
                                         .arg(chapter.toInt())
                                         .arg(smallest.width())
                                         .arg(smallest.height())
                                         .arg(noticed ? QStringLiteral(" beside a notice") : QString())
                                         .arg(reached ? QString() : QStringLiteral(": it cannot be seen"))
                                         .toUtf8();
      require(turned, description.constData());
      passed = passed && turned;
    }
  }
  // The list wheeled to its last chapter beside the notice.
  if (!capturePrefix.isEmpty() && !screenshot(window, capturePrefix, "-chapters.png"))
  {
    require(false, "chapters screenshot saved");
    passed = false;
  }
  QMetaObject::invokeMethod(notice.data(), "close");
  return passed;
}

// Why a button is not shown whole, or an empty text. Its label lays out every
// line within itself, no word wider than it (a chapter's in the bolder weight
// it takes when chosen as well), nothing elided; the button stands inside the
// window and inside every item that clips it, across only within a scrolled
// list, whose lines below are a scroll away.
QString notWhole(const QQuickItem *button, const QQuickWindow *window)
{
  const qreal slack = 0.5;
  const QQuickItem *label = button->property("contentItem").value<QQuickItem *>();
  const QString shown = button->property("text").toString();
  if (!label || shown.isEmpty())
    return QStringLiteral("no label");
  if (label->property("truncated").toBool())
    return QStringLiteral("its label is elided");
  if (label->property("contentWidth").toReal() > label->width() + slack ||
      label->property("contentHeight").toReal() > label->height() + slack)
    return QStringLiteral("its label's lines (%1x%2) overflow the label (%3x%4)")
        .arg(label->property("contentWidth").toReal())
        .arg(label->property("contentHeight").toReal())
        .arg(label->width())
        .arg(label->height());
  QFont font = label->property("font").value<QFont>();
  std::vector<QFont> fonts{font};
  if (button->objectName().startsWith(QLatin1String("chapter")))
  {
    font.setWeight(std::max(font.weight(), QFont::DemiBold));
    fonts.push_back(font);
  }
  const QStringList words = shown.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  for (const QFont &f : fonts)
  {
    const QFontMetricsF metrics(f);
    for (const QString &word : words)
      if (metrics.horizontalAdvance(word) > label->width() + slack)
        return QStringLiteral("the word \"%1\" (%2 px) is wider than its label (%3 px)")
            .arg(word)
            .arg(metrics.horizontalAdvance(word))
            .arg(label->width());
  }
  const QRectF box = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
  bool down = true;
  if (box.left() < -slack || box.right() > window->width() + slack)
    return QStringLiteral("it stands out of the window");
  for (const QQuickItem *above = button->parentItem(); above; above = above->parentItem())
  {
    down = down && !above->inherits("QQuickFlickable");
    if (above->clip())
    {
      const QRectF clip = above->mapRectToScene(QRectF(0, 0, above->width(), above->height()));
      if (box.left() < clip.left() - slack || box.right() > clip.right() + slack ||
          (down && (box.top() < clip.top() - slack || box.bottom() > clip.bottom() + slack)))
        return QStringLiteral("%1 cuts it").arg(above->objectName().isEmpty()
                                                    ? QString::fromLatin1(above->metaObject()->className())
                                                    : above->objectName());
    }
  }
  if (down && (box.top() < -slack || box.bottom() > window->height() + slack))
    return QStringLiteral("it stands out of the window");
  return QString();
}

void buttonsUnder(QQuickItem *item, std::vector<Item> &found)
{
  if (!item || !item->isVisible())
    return;
  if (item->inherits("QQuickAbstractButton"))
    found.emplace_back(item);
  for (QQuickItem *child : item->childItems())
    buttonsUnder(child, found);
}

// Every control of the header and every chapter button is shown whole, the
// toolbar open, at the run's width and at the window's smallest size, in each
// language the window offers.
bool checkControlsWhole(QQuickWindow *window)
{
  QObject *preferences =
      QQmlEngine::contextForObject(window)->contextProperty(QStringLiteral("preferences")).value<QObject *>();
  if (!preferences)
  {
    require(false, "the language can be switched");
    return false;
  }
  const QString language = preferences->property("language").toString();
  const QSize size = window->size();
  const auto cut = [window] {
    std::vector<Item> buttons;
    buttonsUnder(find(window, QStringLiteral("windowHeader")), buttons);
    buttonsUnder(find(window, QStringLiteral("chapterPanel")), buttons);
    QStringList found;
    for (const Item &button : buttons)
      if (button)
        if (const QString why = notWhole(button, window); !why.isEmpty())
          found << (button->objectName().isEmpty() ? text(button) : button->objectName()) + QStringLiteral(" (\"") +
                       text(button) + QStringLiteral("\"): ") + why;
    // Every chapter has its button in the check.
    const qsizetype chapters = std::count_if(buttons.begin(), buttons.end(), [](const Item &button) {
      return button && button->objectName().startsWith(QLatin1String("chapter"));
    });
    if (chapters != window->property("panelOrder").toList().size())
      found << QStringLiteral("%1 chapter buttons shown").arg(chapters);
    return found;
  };
  bool passed = true;
  for (const QSize at : {size, window->minimumSize()})
    for (const char *code : {"cs", "en", "de"})
    {
      preferences->setProperty("language", QString::fromLatin1(code));
      window->resize(at);
      window->setProperty("toolbarExpanded", true);
      settle([&] { return window->contentItem()->size() == QSizeF(at) && atRest(window) && cut().isEmpty(); });
      for (const QString &found : cut())
      {
        const QByteArray description = QStringLiteral("shown whole in %1 at %2x%3: %4")
                                           .arg(QLatin1String(code))
                                           .arg(at.width())
                                           .arg(at.height())
                                           .arg(found)
                                           .toUtf8();
        require(false, description.constData());
        passed = false;
      }
    }
  preferences->setProperty("language", language);
  window->setProperty("toolbarExpanded", false);
  window->resize(size);
  settle([&] { return window->contentItem()->size() == QSizeF(size) && atRest(window); });
  return passed;
}

void checkPages(QQuickWindow *window, QObject *controller, QObject *mobile, int width, const QString &capturePrefix)
{
  bool passed = true;
  const bool single = width <= 679;
  auto check = [&passed](bool condition, const char *description) {
    require(condition, description);
    passed = passed && condition;
  };

  const Item frame = find(window, QStringLiteral("openBookFrame"));
  const Item panel = find(window, QStringLiteral("chapterPanel"));
  const Item paper = find(window, QStringLiteral("paper"));
  const Item scroll = find(window, QStringLiteral("pageScroll"));
  const Item body = find(window, QStringLiteral("pageBody"));
  const Item title = find(window, QStringLiteral("pageTitle"));
  const Item password = find(window, QStringLiteral("unlockPassword"));
  if (!frame || !panel || !paper || !scroll || !body || !title || !password)
  {
    require(false, "all items present");
    QCoreApplication::exit(1);
    return;
  }
  // The open book as the window lays it out, once it has.
  const auto layout = [&]() -> std::vector<Check> {
    return {
        {visible(frame) && frame->width() <= width, "open book fits window"},
        {single ? !visible(panel) : visible(panel) && panel && paper && panel->x() < paper->x(),
         "wide navigation is visible and the mobile toolbar starts folded"},
        {body && scroll && paper && body->width() <= scroll->width() && scroll->width() < paper->width(),
         "page stays inside viewport"},
        {password && body && password->width() <= body->width() && password->width() > 175 &&
             password->height() >= 44,
         "form field fits and has a touch target"},
        {text(title) == QCoreApplication::translate("Main", "Odeslat"), "chapter navigates"},
        {scroll && password && scroll->property("contentHeight").toReal() >= password->height(),
         "locked form can scroll"}};
  };
  settle([&] {
    const std::vector<Check> checks = layout();
    return atRest(window) && std::all_of(checks.begin(), checks.end(), [](const Check &c) { return c.holds; });
  });
  for (const Check &c : layout())
    check(c.holds, c.description);
  for (const char *name : {"sendRecipient", "sendAmount", "sendVariableSymbol", "recordPaymentVoice",
                           "attachPaymentMp3", "receiveVariableSymbol", "registerPaymentVoice"})
    check(visual(window, QString::fromLatin1(name)) != nullptr, "payment control exists in the actual page");
  QMessageLogger(nullptr, 0, nullptr, "default")
    .info("Layout %dx%d  content=%d  field=%d  pages=%s", width, window->geometry().height(),
          scroll ? rounded(scroll->width()) : 0, password ? rounded(password->width()) : 0, single ? "single" : "spread");
  if (!capturePrefix.isEmpty())
    check(screenshot(window, capturePrefix, "-open.png"), "open screenshot saved");

  // The send chapter's outcome where the user is: an address alone makes the
  // pages show an open wallet, and the controller refuses the empty form at
  // once, without asking a service. Measured once the page has followed it
  // into view and let it go, its layouts settled.
  controller->setProperty("address", QStringLiteral("layout-test"));
  click(visual(window, QStringLiteral("preparePayment")));
  const Item outcome = find(window, QStringLiteral("statusLine"));
  bool followed = false;
  settle([&] {
    const bool following = window->property("following").value<QObject *>() != nullptr;
    followed = followed || following;
    return followed && !following && shownWhole(outcome, scroll, body);
  });
  check(shownWhole(outcome, scroll, body), "send outcome is in view and whole");
  controller->setProperty("address", QString());
  controller->setProperty("status", QString());

  turnTo(window, 8);
  const Item activation = find(window, QStringLiteral("stakingActivation"));
  check(visible(activation) && text(activation).contains(QStringLiteral("10000")),
        "staking activation is visible when locked");

  turnTo(window, 7);
  const Item installed = find(window, QStringLiteral("installedWalletVersion"));
  check(visible(installed) && text(installed).contains(QCoreApplication::applicationVersion()),
        "settings shows the installed version");
  check(find(window, QStringLiteral("automaticWalletUpdates")) != nullptr,
        "settings includes automatic wallet update checks");
  check(find(window, QStringLiteral("mineAtWalletStart")) != nullptr, "settings offers starting mining at launch");
  const Item startAtLogin = find(window, QStringLiteral("walletStartAtLogin"));
  if (startAtLogin && QSysInfo::productType() == QLatin1String("debian"))
    check(visible(startAtLogin), "desktop startup switch visible");
  const Item adsSettings = find(window, QStringLiteral("openAdsSettings"));
  check(visible(adsSettings), "settings exposes advertising");
  click(adsSettings);
  check(window->property("page").toInt() == 11 && find(window, QStringLiteral("receiveVornAds")) != nullptr,
        "settings ad button opens advertising");

  turnTo(window, 9);
  check(find(window, QStringLiteral("confessionalRooms")) != nullptr, "Zpovednice loads its room picker");
  const Item chat = visual(window, QStringLiteral("chapter9"));
  const Item altar = visual(window, QStringLiteral("chapter10"));
  check(chat && altar, "chat and altar are reachable from chapter navigation");
  click(altar);
  for (const char *key : {"blessing", "sermon", "cleansing", "redemption", "candle"})
    check(visual(window, QStringLiteral("altar-") + QLatin1String(key)) != nullptr,
          "altar offering is visible to a locked wallet");
  if (single)
  {
    const Item toggle = find(window, QStringLiteral("toolbarToggle"));
    if (toggle && !visible(panel))
      click(toggle);
  }
  const Item adsChapter = visual(window, QStringLiteral("chapter11"));
  check(visible(adsChapter), "advertising is reachable through the actual chapter menu");
  click(adsChapter);
  check(window->property("page").toInt() == 11, "advertising chapter button navigates");
  check(find(window, QStringLiteral("receiveVornAds")) && find(window, QStringLiteral("showVornAdsWhileLocked")),
        "advertising preferences are available while the wallet is locked");

  turnTo(window, 12);
  QCoreApplication::processEvents();
  const Item nodeStatus = visual(window, QStringLiteral("localNodeStatus"));
  const Item nodePeers = visual(window, QStringLiteral("ownNodePeers"));
  const Item nodePort = visual(window, QStringLiteral("ownNodePeerPort"));
  const bool nodeControls = nodeStatus && nodePeers && nodePort;
  check(nodeControls, "own node page loads its actual controls");
  if (nodeControls)
  {
    bool fits = true;
    for (const Item &control : {nodeStatus, nodePeers, nodePort})
      fits = fits && control && body && control->width() > 80 && control->width() <= body->width();
    check(fits && nodePort && nodePort->height() >= 44, "own node controls fit the mobile and desktop page");
  }
  if (!capturePrefix.isEmpty())
    check(screenshot(window, capturePrefix, "-node.png"), "own node screenshot saved");

  check(checkControlsWhole(window), "header controls and chapter buttons checks");
  check(checkNotice(window, mobile), "payment notice checks");
  check(checkChaptersReached(window, mobile, width, capturePrefix),
        "every chapter is reached at the smallest height");
  invoke(window, "closeBook");
  const bool closed = !window->property("bookOpened").toBool();
  require(closed, "close restores the cover");
  QCoreApplication::exit(passed && closed ? 0 : 1);
}

void openingStep(QQuickWindow *window, QObject *controller, QObject *mobile, int width, const QString &capturePrefix)
{
  if (!window->property("bookOpened").toBool())
  {
    require(false, "cover opens");
    QCoreApplication::exit(1);
    return;
  }
  turnTo(window, 4);
  if (!find(window, QStringLiteral("revealHolyWords")))
  {
    require(false, "native recovery chapter exists");
    QCoreApplication::exit(1);
    return;
  }
  turnTo(window, 1);
  checkPages(window, controller, mobile, width, capturePrefix);
}

void coverStep(QQuickWindow *window, QObject *controller, QObject *mobile, int width, const QString &capturePrefix)
{
  const Item closedBook = find(window, QStringLiteral("closedBook"));
  const Item openButton = find(window, QStringLiteral("openBook"));
  auto stop = [](const char *description) {
    require(false, description);
    QCoreApplication::exit(1);
  };
  const auto touchTarget = [&] {
    return openButton && openButton->height() >= 44 &&
           openButton->mapToScene(QPointF(openButton->width(), 0)).x() <= width;
  };
  // The cover as the window lays it out once it has taken its size.
  settle([&] {
    return window->contentItem()->size() == QSizeF(layoutSize(width)) && atRest(window) && visible(closedBook) &&
           touchTarget();
  });
  if (!closedBook || !openButton || !visible(closedBook))
    return stop("starts closed");
  if (!touchTarget())
    return stop("cover button has a touch target and fits");
  if (!capturePrefix.isEmpty() && !screenshot(window, capturePrefix, "-closed.png"))
    return stop("cover screenshot saved");
  invoke(window, "openBook");
  // The cover turns away before the book counts as open.
  settle([window] { return window->property("bookOpened").toBool(); });
  openingStep(window, controller, mobile, width, capturePrefix);
}

void nameApplication()
{
  QCoreApplication::setApplicationName(QStringLiteral("VORN Wallet"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.0.20"));
  QCoreApplication::setOrganizationName(QStringLiteral("Orvane Coin"));
}

struct Options
{
  QCommandLineOption layoutTest{QStringLiteral("layout-test"), QStringLiteral("Verify the wallet layout at this width."),
                                QStringLiteral("width")};
  QCommandLineOption capture{QStringLiteral("capture"), QStringLiteral("Output prefix for layout screenshots."),
                             QStringLiteral("path")};
};

void describeOptions(QCommandLineParser &parser, const Options &options)
{
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(options.layoutTest);
  parser.addOption(options.capture);
}

// The options that only print and end, and so must work without a display.
bool printsOnly(int argc, char **argv)
{
  for (int i = 1; i < argc; ++i)
    for (const char *option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
      if (std::strcmp(argv[i], option) == 0)
        return true;
  return false;
}
}  // namespace

int main(int argc, char **argv)
{
  if (printsOnly(argc, argv))
  {
    QCoreApplication app(argc, argv);
    nameApplication();
    QCommandLineParser parser;
    describeOptions(parser, Options());
    // Prints the help or the version (or the refusal of another option) and ends.
    parser.process(app);
    return 0;
  }
  QGuiApplication app(argc, argv);
  QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/vorn-brand/vorn-coin-logo.png")));
  QGuiApplication::setFont(QFont(QStringLiteral("Segoe UI"), -1, -1, false));
  nameApplication();

  const Options options;
  QCommandLineParser parser;
  describeOptions(parser, options);
  parser.process(app);
  const bool layoutMode = parser.isSet(options.layoutTest);
  // A layout run never sees the user's wallets or settings.
  if (layoutMode)
  {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VORN-Wallet-QA"));
    QCoreApplication::setApplicationName(QStringLiteral("VORN Layout"));
  }

  const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (dataRoot.isEmpty())
    return 1;
  const QString walletDirectory = QDir(dataRoot).filePath(QStringLiteral("native-mainnet"));

  Wallet wallet;
  WalletAds walletAds;
  DevWallet devnet(QDir(dataRoot).filePath(QStringLiteral("vorn-dev-key-v1.json")));
  NativeWallet nativeWallet(walletDirectory);
  QObject::connect(&nativeWallet, &NativeWallet::voiceReceived, &wallet, &Wallet::playReceivedVoice);
  QObject::connect(&wallet, &Wallet::audioChanged, &nativeWallet, [&] {
    nativeWallet.localAudioBusy = wallet.property("recording").toBool() || wallet.property("playing").toBool();
  });
  QObject::connect(&nativeWallet, &NativeWallet::closed, &wallet, &Wallet::clearVoice);

  WalletBooks walletBooks(walletDirectory, nativeWallet);
  QQmlApplicationEngine engine;
  Mining mining;
  DesktopStartup desktopStartup;
  VornNodeHost nodeHost(nullptr, QString());
  VornPeer peer;
  QObject::connect(&nodeHost, &VornNodeHost::localEndpointChanged, &nativeWallet, &NativeWallet::setLocalNodeEndpoint);
  QObject::connect(&nodeHost, &VornNodeHost::rpcEndpointChanged, &peer, &VornPeer::setLocalEndpoint);
  QObject::connect(&peer, &VornPeer::stateChanged, &nodeHost, &VornNodeHost::setPeerState);
  QObject::connect(&peer, &VornPeer::listenChanged, &nodeHost, &VornNodeHost::setListenState);
  QObject::connect(&nativeWallet, &NativeWallet::localTransactionQueued, &peer, &VornPeer::requestRelay);
  QObject::connect(&nodeHost, &VornNodeHost::peerConfigurationChanged, &peer,
                   [&peer](const QStringList &peers, int listenPort, bool shareEnabled) {
                     peer.setPeers(peers);
                     peer.setListenPort(listenPort);
                     peer.setShareEnabled(shareEnabled);
                   });
  peer.setPeers(nodeHost.peerList());
  peer.setListenPort(nodeHost.peerListenPort());
  peer.setShareEnabled(nodeHost.sharing());

  QQmlContext *context = engine.rootContext();
  context->setContextProperty(QStringLiteral("vornNodeHost"), &nodeHost);
  Confessional confessional;
  context->setContextProperty(QStringLiteral("confessional"), &confessional);
  QObject::connect(&walletBooks, &WalletBooks::switching, &mining, &Mining::switchWallet);
  // The miner learns the address before the catalogue learns the open state.
  QObject::connect(&nativeWallet, &NativeWallet::changed, &mining,
                   [&] { mining.rememberAddress(nativeWallet.property("address").toString()); });
  context->setContextProperty(QStringLiteral("desktopStartup"), &desktopStartup);
  context->setContextProperty(QStringLiteral("walletBooks"), &walletBooks);

  BibleReader bibleReader;
  Preferences preferences(engine);
  WalletUpdates walletUpdates;
  MobileTools mobile(nativeWallet, walletBooks);
  context->setContextProperty(QStringLiteral("mobile"), &mobile);
  context->setContextProperty(QStringLiteral("walletUpdates"), &walletUpdates);
  context->setContextProperty(QStringLiteral("bibleReader"), &bibleReader);
  context->setContextProperty(QStringLiteral("preferences"), &preferences);
  context->setContextProperty(QStringLiteral("mining"), &mining);
  context->setContextProperty(QStringLiteral("nativeWallet"), &nativeWallet);
  context->setContextProperty(QStringLiteral("devnet"), &devnet);
  context->setContextProperty(QStringLiteral("wallet"), &wallet);
  context->setContextProperty(QStringLiteral("walletAds"), &walletAds);
  QObject::connect(&nativeWallet, &NativeWallet::changed, &walletAds,
                   [&] { walletAds.setWalletOpen(nativeWallet.property("open").toBool()); });

  // A module missing now would end the program later, in the middle of the
  // user's work, when a file picker first opens: it is named here instead.
  const QStringList missingModules = vorn_qml_modules::missing(engine);
  if (!missingModules.isEmpty())
  {
    for (const QString &line : missingModules)
      qCritical().noquote() << line;
    return 1;
  }
  // Ended by the session: the wallet is locked (its service stores it and
  // ends) before the program quits, as when the window is closed. Taken
  // before the window loads, which takes long enough for a session to end
  // in it: such a request waits in the pipe until the event loop runs.
  QuitSignals quitSignals;
  // A quit the session asks for is never held up by a question nobody may be
  // there to answer: a change not on disk is kept only by the service's own
  // save as it ends, and the log says whether it was.
  QObject::connect(&quitSignals, &QuitSignals::received, &app, [&nativeWallet, &app] {
    nativeWallet.lockForSession();
    // Queued: a quit asked for before the loop runs would be lost.
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });

  // This Qt has no loading by module name; the module's resource path is the same file.
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/VornWallet/Main.qml")));
  if (engine.rootObjects().isEmpty())
    return 1;

  if (!layoutMode)
  {
    QTimer::singleShot(0, &mining, &Mining::startIfEnabled);
    QTimer::singleShot(0, &nodeHost, &VornNodeHost::startIfEnabled);
    return QGuiApplication::exec();
  }

  bool numeric = false;
  const int width = parser.value(options.layoutTest).toInt(&numeric, 10);
  QQuickWindow *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
  if (!numeric || width < 300 || width > 2000 || !window)
    return 1;
  window->resize(layoutSize(width));
  const QString capturePrefix = parser.value(options.capture);
  QTimer::singleShot(0, &app, [window, &nativeWallet, &mobile, width, capturePrefix] {
    coverStep(window, &nativeWallet, &mobile, width, capturePrefix);
  });
  return QGuiApplication::exec();
}
