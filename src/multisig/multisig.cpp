#include "multisig/multisig.h"

#include <stdexcept>
#include <string>

#include "logging/log.h"

namespace multisig
{
namespace
{
[[noreturn]] void fail(const char *message)
{
  MLOG_ERROR("multisig", message);
  throw std::runtime_error(message);
}
} // namespace

std::uint32_t multisig_kex_rounds_required(std::uint32_t num_signers, std::uint32_t threshold)
{
  if (num_signers < threshold)
    fail("num_signers must be >= threshold");
  if (threshold == 0)
    fail("threshold must be >= 1");
  return num_signers - threshold + 1;
}

std::uint32_t multisig_setup_rounds_required(std::uint32_t num_signers, std::uint32_t threshold)
{
  return multisig_kex_rounds_required(num_signers, threshold) + 1;
}
} // namespace multisig
