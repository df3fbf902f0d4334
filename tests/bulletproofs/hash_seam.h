// A link-time seam over the Keccak digest for this test program: while
// recording, every hashed byte string is kept in order.
#pragma once

#include <string>
#include <vector>

namespace hash_seam
{
void start();
std::vector<std::string> stop();
}  // namespace hash_seam
