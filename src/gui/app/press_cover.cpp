// Which item a press at a point of the window reaches, found as the window
// delivers it: the topmost visible, enabled item that takes mouse buttons,
// children above their parent by their stacking, clipped by clipping parents.
#include "gui/app/press_cover.h"

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <array>

namespace
{
constexpr int points = vorn_press_cover::columns * vorn_press_cover::rows;
using Points = std::array<QPointF, points>;
using Takers = std::array<QQuickItem *, points>;

// Children in the order they are painted: by z, in their own order within one z.
QList<QQuickItem *> paintOrder(const QQuickItem &item)
{
  QList<QQuickItem *> children = item.childItems();
  std::stable_sort(children.begin(), children.end(), [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
  return children;
}

// Gives each point still open in `open` the topmost taker at it inside `item`.
void take(QQuickItem &item, const Points &at, int open, Takers &takers, int &taken)
{
  // Opacity takes no part: a transparent item takes presses all the same.
  if (!item.isVisible() || !item.isEnabled())
    return;
  int here = 0;  // the open points inside the item's own bounds
  for (int i = 0; i < points; ++i)
    if ((open & (1 << i)) && item.contains(item.mapFromScene(at[i])))
      here |= 1 << i;
  if (item.clip())
    open &= here;
  if (!open)
    return;
  const QList<QQuickItem *> children = paintOrder(item);
  const auto below = std::find_if(children.begin(), children.end(), [](const QQuickItem *c) { return c->z() >= 0; });
  for (auto child = children.end(); child != below;)
    take(**--child, at, open & ~taken, takers, taken);
  if (item.acceptedMouseButtons() != Qt::NoButton)
    for (int i = 0; i < points; ++i)
      if ((here & open & ~taken) & (1 << i))
      {
        takers[i] = &item;
        taken |= 1 << i;
      }
  for (auto child = below; child != children.begin();)
    take(**--child, at, open & ~taken, takers, taken);
}

bool within(const QQuickItem *item, const QQuickItem &ancestor)
{
  for (; item; item = item->parentItem())
    if (item == &ancestor)
      return true;
  return false;
}
}  // namespace

int vorn_press_cover::coveredParts(QQuickItem &item)
{
  QQuickWindow *window = item.window();
  if (!window || !item.isVisible())
    return 0;
  Points at;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      at[row * columns + column] = item.mapToScene(
          QPointF(item.width() * (2 * column + 1) / (2 * columns), item.height() * (2 * row + 1) / (2 * rows)));
  Takers takers{};
  int taken = 0;
  take(*window->contentItem(), at, (1 << points) - 1, takers, taken);
  int covered = 0;
  for (int i = 0; i < points; ++i)
    if (!within(takers[i], item))
      covered |= 1 << i;
  return covered;
}
