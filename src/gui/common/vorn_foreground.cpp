/*
 * Asks Qt for the application state; inactive, hidden and suspended give false.
 */
#include "gui/common/vorn_foreground.h"

#include <QGuiApplication>

namespace vorn_foreground
{
bool active() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }
}  // namespace vorn_foreground
