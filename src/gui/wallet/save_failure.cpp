#include "gui/wallet/save_failure.h"

#include <locale.h>
#include <string.h>

#include <cerrno>

#include "gui/common/private_file.h"

namespace vorn_save
{
Cause ofErrno(int error)
{
  switch (error)
  {
  case ENOSPC:
  case EDQUOT:
    return Cause::noSpace;
  case EACCES:
  case EPERM:
  case EROFS:
    return Cause::noPermission;
  // What vfat and exfat answer for a character they do not store.
  case EINVAL:
  case EILSEQ:
    return Cause::badName;
  default:
    return Cause::unknown;
  }
}

Cause ofServiceMessage(const QString &message)
{
  // The service's kind of file error, then the file in quotes, then the
  // cause; an open puts its own words before them.
  if (!message.contains(QLatin1String("failed to save file \"")))
    return Cause::unknown;
  static const locale_t serviceLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  if (serviceLocale == locale_t(nullptr))
    return Cause::unknown;
  for (const int error : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS})
    if (message.endsWith(QLatin1String("\": ") + QString::fromUtf8(::strerror_l(error, serviceLocale))))
      return ofErrno(error);
  return Cause::unknown;
}

Cause ofFolder(const QString &folder) { return ofErrno(vorn_private_file::writeError(folder)); }
}  // namespace vorn_save
