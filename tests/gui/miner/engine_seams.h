// The engine test program's link-time seams: it sees every engine as it is
// built, and feeds the device state the engine and its preparation read.
#pragma once

#include "gui/miner/embedded_miner.h"
#include "gui/miner/randomx_mobile.h"

namespace seams
{
extern EmbeddedMiner::Impl *lastEngine;
void setDeviceState(const mobile_rx::DeviceState &state);
}  // namespace seams
