/*
 * Copies text and confirms it by reading back, since setText() returns no result.
 */
#include "gui/common/clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace vorn_clipboard
{
bool put(const QString &text)
{
  // The cast gives null without a GUI application, before clipboard() is called.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    return false;
  QClipboard *clipboard = QGuiApplication::clipboard();
  if (!clipboard)
    return false;
  clipboard->setText(text, QClipboard::Clipboard);
  return clipboard->text(QClipboard::Clipboard) == text;
}
}  // namespace vorn_clipboard
