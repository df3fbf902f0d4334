// The release channel of this build: only Windows x64 archives are published.
#include "gui/services/walletupdates.h"

namespace vorn_release
{
QString archivePattern()
{
#if defined(Q_OS_WIN) && defined(Q_PROCESSOR_X86_64)
  return QStringLiteral("VORN-Wallet-%1-Windows-x64\\.zip");
#else
  return {};
#endif
}
}
