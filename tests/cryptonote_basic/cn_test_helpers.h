// Shared helpers of the chain-basics tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "dns/log_capture.h"
#include "serialization/helpers.h"

namespace cntest
{
using archive_test::hex;
using archive_test::unhex;
using dnstest::log_capture;

struct keypair
{
  crypto::public_key pub;
  crypto::secret_key sec;
};
keypair make_keys(unsigned seed);
}  // namespace cntest
