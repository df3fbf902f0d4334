// Why the wallet's files could not be written, told by what the failure
// left: the service names the system's cause after the file ("failed to save
// file \"...\": No space left on device", its texts being those of the C
// locale it runs in), and a write the controller tries itself leaves errno.
// The pages name the cause in words of their own, never in the service's.
#pragma once

#include <QString>

namespace vorn_save
{
enum class Cause
{
  unknown,
  noSpace,
  noPermission,
  // The folder's file system takes no file of that name (a ":" or "?" on a
  // FAT or exFAT stick).
  badName
};

Cause ofErrno(int error);
// The cause a failed save of the service names; unknown for any other message.
Cause ofServiceMessage(const QString &message);
// The cause of a write that the folder refuses now; unknown when it takes one.
Cause ofFolder(const QString &folder);
}  // namespace vorn_save
