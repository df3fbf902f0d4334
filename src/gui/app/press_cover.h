// Where a press on an item would land elsewhere: a notice, a popup or a band
// above it takes it. A part that stops being covered has just come under the
// pointer, as much as an item that has just appeared.
#pragma once

class QQuickItem;

namespace vorn_press_cover
{
// The points looked at: a grid of this many columns and rows over the item.
constexpr int columns = 5;
constexpr int rows = 3;

// One bit a point, row by row from the top left: set where the topmost item
// that takes presses there is neither the item nor one inside it (outside
// the window, or clipped away, counts as covered).
int coveredParts(QQuickItem &item);
}
