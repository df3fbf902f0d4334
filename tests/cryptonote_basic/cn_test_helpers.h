// Shared helpers of the chain-basics tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "dns/log_capture.h"

namespace cntest
{
using dnstest::log_capture;

std::string unhex(const std::string &text);
std::string hex(const std::string &bytes);

// Runs the outside-reference script with the given arguments.
std::vector<std::string> python_ref(const std::string &args, const std::string &stdin_text = "");

struct keypair
{
  crypto::public_key pub;
  crypto::secret_key sec;
};
keypair make_keys(unsigned seed);
}  // namespace cntest
