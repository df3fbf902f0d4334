// The window driven as a user drives it, Qt's own file dialog among it: items
// found in the window's item tree where they are shown (the dialogs sit in
// its overlay), pressed with the mouse at their centre, text typed key by key.
#pragma once

#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace dialog_driver
{
inline QQuickItem *find(QQuickItem *under, const std::function<bool(QQuickItem *)> &wanted)
{
  if (!under || !under->isVisible())
    return nullptr;
  if (wanted(under))
    return under;
  for (QQuickItem *child : under->childItems())
    if (QQuickItem *found = find(child, wanted))
      return found;
  return nullptr;
}

inline QQuickItem *named(QQuickWindow *window, const QString &name)
{
  return find(window->contentItem(), [&](QQuickItem *item) { return item->objectName() == name; });
}

// A shown button that reads the text.
inline QQuickItem *button(QQuickWindow *window, const QString &text)
{
  return find(window->contentItem(), [&](QQuickItem *item) {
    return item->inherits("QQuickAbstractButton") && item->property("text").toString() == text;
  });
}

// A shown text item (a label, not a field or a button) that reads the text.
inline QQuickItem *label(QQuickWindow *window, const QString &text)
{
  return find(window->contentItem(), [&](QQuickItem *item) {
    return item->inherits("QQuickText") && item->property("text").toString() == text;
  });
}

// Clicks the item's centre, brought into the page's view when the page holds it.
inline bool press(QQuickWindow *window, QQuickItem *target)
{
  if (!target || !target->isEnabled())
    return false;
  QQuickItem *page = named(window, QStringLiteral("pageScroll"));
  const bool onPage = page && page->isAncestorOf(target);
  // Scrolled to and found where the layout has placed it once it settles
  // after what came before, in the part the page shows (it clips the rest).
  QPointF centre;
  for (int still = 0, round = 0; still < 2 && round < 50; ++round)
  {
    QRectF box = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    if (onPage)
    {
      auto *content = page->property("contentItem").value<QQuickItem *>();
      const qreal top = target->mapToItem(content, QPointF(0, 0)).y();
      const qreal most = qMax<qreal>(0, page->property("contentHeight").toReal() - page->height());
      page->setProperty("contentY", qBound<qreal>(0, top + target->height() / 2 - page->height() / 2, most));
      box = target->mapRectToScene(QRectF(0, 0, target->width(), target->height())) &
            page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
    }
    const QPointF now = box.center();
    still = now == centre && !box.isEmpty() ? still + 1 : 0;
    centre = now;
    QTest::qWait(10);
  }
  // A button that waits until it stands still is pressed, as a user does,
  // once it looks ready on screen: the frame that shows it so has come.
  if (target->property("stillBeforePress").toBool())
  {
    // (A frame that came before the wait began has shown it already.)
    if (!target->property("looksReady").toBool() &&
        QTest::qWaitFor([&] { return target->property("looksReady").toBool(); }, 3000))
      (void)QSignalSpy(window, &QQuickWindow::frameSwapped).wait(300);
  }
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  return true;
}

// Clicks the field and types over what it holds.
inline bool typeInto(QQuickWindow *window, QQuickItem *field, const QString &text)
{
  if (!press(window, field) || !field->hasActiveFocus())
    return false;
  QTest::keySequence(window, QKeySequence::SelectAll);
  for (const QChar c : text)
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
  return field->property("text").toString() == text;
}
}  // namespace dialog_driver
