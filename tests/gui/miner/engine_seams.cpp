/*
 * Holds one device state behind a mutex, set by tests and copied out on each read, and the pointer
 * passed by the latest engine-creation hook.
 */
#include "engine_seams.h"

#include <mutex>

namespace
{
std::mutex stateMutex;
mobile_rx::DeviceState fed;
}  // namespace

namespace seams
{
EmbeddedMiner::Impl *lastEngine = nullptr;

void setDeviceState(const mobile_rx::DeviceState &state)
{
  std::lock_guard<std::mutex> lock(stateMutex);
  fed = state;
}
}  // namespace seams

void embeddedMinerCreated(EmbeddedMiner::Impl *impl)
{
  seams::lastEngine = impl;
}

mobile_rx::DeviceState mobile_rx::readDeviceState()
{
  std::lock_guard<std::mutex> lock(stateMutex);
  return fed;
}
