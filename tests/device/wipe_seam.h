// A link-time seam over memwipe for this test program: while recording, every
// wiped range is kept as it was just before the wipe.
#pragma once

#include <string>
#include <vector>

namespace wipe_seam
{
void start();
// The contents of every range wiped since start(), in order; stops recording.
std::vector<std::string> stop();
}  // namespace wipe_seam
