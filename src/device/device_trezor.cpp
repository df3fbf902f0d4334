#include "device/device_trezor.h"

namespace hw
{
namespace trezor
{
void register_all(device_map &) {}
void register_all() {}
}  // namespace trezor
}  // namespace hw
