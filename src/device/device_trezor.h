// The Trezor family: this system has no such device, so its registration
// adds nothing. The wallet still calls it before its device lookups.
#pragma once

#include "device/device.h"

namespace hw
{
namespace trezor
{
void register_all(device_map &registry);
void register_all();
}  // namespace trezor
}  // namespace hw
