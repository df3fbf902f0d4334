// A link-time seam over the Keccak digest for this test program: while
// recording, every hashed byte string is kept in order, and one chosen digest
// can be forced to zero.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hash_seam
{
void start();
// While recording, the digest of the call-th hash (0 first) comes out as 32
// zero bytes.
void zero_digest_at(std::size_t call);
std::vector<std::string> stop();
}  // namespace hash_seam
