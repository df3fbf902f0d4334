/*
 * Finds key devices by name in one process-wide registry and returns a device to its idle mode
 * when a scope ends. The registry is built on first use, and the free functions for lookup and
 * registration go through it. Once a built registry has been cleared it is not built again:
 * lookups then throw and registrations return false.
 */
#include "device/device.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "device/device_default.h"
#include "device/device_ledger.h"
#include "logging/log.h"

namespace hw
{
mode_reset::~mode_reset()
{
  try
  {
    m_device.set_mode(device::MODE_NONE);
  }
  catch (...)
  {
    MLOG_ERROR("device", "Failed to reset the key device's mode");
  }
}

device &device_registry::get_device(const std::string &device_descriptor)
{
  // Without a colon, find returns npos and the whole descriptor is the name.
  const std::string name = device_descriptor.substr(0, device_descriptor.find(':'));
  const auto found = registry.find(name);
  if (found != registry.end())
    return *found->second;

  MLOG_ERROR("serialization", "Device not found in registry: '" << device_descriptor << "'. Known devices: ");
  for (const auto &entry : registry)
    MLOG_ERROR("serialization", " - " << entry.first);
  throw std::runtime_error("device not found: " + device_descriptor);
}

bool device_registry::register_device(const std::string &device_name, device *hw_device)
{
  // Checked before the pointer is wrapped, since a failed emplace could otherwise delete a device
  // the caller still owns.
  if (registry.count(device_name))
    return false;
  registry.emplace(device_name, std::unique_ptr<device>(hw_device));
  return true;
}

device_registry *get_device_registry(bool clear)
{
  static device_registry *registry = nullptr;
  static std::once_flag built;
  if (clear)
  {
    delete registry;
    // The null tells later callers that the registry is gone, as the once flag stays spent.
    registry = nullptr;
    return nullptr;
  }
  std::call_once(built,
                 []
                 {
                   auto *fresh = new device_registry();
                   core::register_all(fresh->devices());
                   ledger::register_all(fresh->devices());
                   std::atexit(clear_device_registry);
                   // Published last, so a registration that throws leaves the pointer null and a
                   // later call may try again.
                   registry = fresh;
                 });
  return registry;
}

void clear_device_registry() { get_device_registry(true); }

device &get_device(const std::string &device_descriptor)
{
  device_registry *registry = get_device_registry();
  // Only after the exit-time clearing; a lookup then must not touch freed memory.
  if (!registry)
    throw std::runtime_error("device not found: " + device_descriptor);
  return registry->get_device(device_descriptor);
}

bool register_device(const std::string &device_name, device *hw_device)
{
  device_registry *registry = get_device_registry();
  if (!registry)
    return false;
  return registry->register_device(device_name, hw_device);
}
}  // namespace hw
