// The system clipboard of a GUI application (the clipboard proper, not the
// selection); a program without one has nothing to copy to.
#pragma once

#include <QString>

namespace vorn_clipboard
{
// Puts the text on the clipboard; true when it reads back the same.
bool put(const QString &text);
}  // namespace vorn_clipboard
