// The one process-wide log storage: flag word, storage lock, category
// registry.
#pragma once

#include <cstdint>
#include <memory>

#include "logging/threading.h"
#include "logging/utils.h"
#include "logging/vregistry.h"

namespace el::base
{
class Storage : public threading::ThreadSafe
{
public:
  static Storage *getELPP();

  Storage();
  ~Storage() override;

  VRegistry *vRegistry() const { return m_vRegistry.get(); }
  uint32_t flags() const { return m_flags; }
  bool hasFlag(uint32_t flag) const { return (m_flags & flag) != 0; }
  void addFlag(uint32_t flag) { m_flags |= flag; }
  void removeFlag(uint32_t flag) { m_flags &= ~flag; }
  const utils::CommandLineArgs *commandLineArgs() const { return &m_commandLineArgs; }

private:
  uint32_t m_flags = 0;
  std::unique_ptr<VRegistry> m_vRegistry;
  utils::CommandLineArgs m_commandLineArgs;
};
}  // namespace el::base
