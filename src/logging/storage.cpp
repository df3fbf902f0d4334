#include "logging/storage.h"

#include "logging/loggers.h"

namespace el::base
{
namespace
{
Storage *elStorage = nullptr;
// The storage exists before main runs.
const Storage *const startupStorage = Storage::getELPP();
}  // namespace

Storage *Storage::getELPP()
{
  static Storage *const storage = (elStorage = new Storage());
  return storage;
}

Storage::Storage() : m_vRegistry(new VRegistry(0, &m_flags))
{
  m_flags = static_cast<uint32_t>(LoggingFlag::VerboseForUnlistedFiles) |
            static_cast<uint32_t>(LoggingFlag::CreateLoggersOnDemand);
}

Storage::~Storage() = default;
}  // namespace el::base
