#include "gui/common/vorn_hex.h"

namespace vorn_hex
{
// Character checks in place of a pattern: history rows run this several times each.
bool lowerHex64(QStringView text)
{
  if (text.size() != 64)
    return false;
  for (const QChar c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
      return false;
  return true;
}
}  // namespace vorn_hex
