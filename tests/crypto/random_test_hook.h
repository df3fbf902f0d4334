// Test builds read and replace the generator's state through these.
#pragma once

#include <stdint.h>

namespace crypto
{
namespace random_test_hook
{
void read_state(uint8_t out[200]);
void write_state(const uint8_t in[200]);
} // namespace random_test_hook
} // namespace crypto
