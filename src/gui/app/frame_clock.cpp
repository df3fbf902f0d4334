// The frames a window synchronised and showed, counted where they are made.
#include "gui/app/frame_clock.h"

#include <QQuickWindow>

#include "gui/common/vorn_clock.h"

FrameClock &FrameClock::of(QQuickWindow &window)
{
  if (auto *found = window.findChild<FrameClock *>(QString(), Qt::FindDirectChildrenOnly))
    return *found;
  return *new FrameClock(window);
}

FrameClock::FrameClock(QQuickWindow &window) : QObject(&window)
{
  // The interface's thread waits while a frame is synchronised: what it set
  // before is in that frame. Frames are shown in the order they were synchronised.
  connect(&window, &QQuickWindow::beforeSynchronizing, this, [this] { synced.fetch_add(1); }, Qt::DirectConnection);
  connect(
      &window, &QQuickWindow::frameSwapped, this,
      [this] {
        shownAt.store(vorn_clock::milliseconds());
        shown.store(synced.load());
      },
      Qt::DirectConnection);
}

QVariantMap FrameClock::frames() const
{
  return {{QStringLiteral("synced"), synced.load()},
          {QStringLiteral("shown"), shown.load()},
          {QStringLiteral("shownAt"), shownAt.load()}};
}
