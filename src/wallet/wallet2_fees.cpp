// Fee levels, ring sizes and the fork rules of the transaction being built.
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Being noreturn lets the value-returning members below end in this call without a return
// statement. The name passed in opens the exception's text.
[[noreturn]] void not_built(const char *what)
{
  THROW_WALLET_EXCEPTION(error::wallet_internal_error, std::string(what) + " is not available yet");
}
} // namespace

std::uint64_t wallet2::get_upper_transaction_weight_limit()
{
  // A nonzero member overrides the fork rules; zero means no override.
  if (m_upper_transaction_weight_limit != 0)
    return m_upper_transaction_weight_limit;
  // The tests run from the higher fork version down, so the largest zone whose rules apply wins.
  const std::uint64_t zone = use_fork_rules(5, 10) ? 300000 : use_fork_rules(2, 10) ? 60000 : 20000;
  // With a zone of 300000, the version 8 rules give 150000 - 600 = 149400; without them the limit
  // is 299400, 59400 or 19400.
  return use_fork_rules(8, 10) ? zone / 2 - 600 : zone - 600;
}

std::uint64_t wallet2::get_base_fee(std::uint32_t) { not_built("get_base_fee"); }
std::uint64_t wallet2::get_base_fee() { not_built("get_base_fee"); }
std::uint64_t wallet2::get_dynamic_base_fee_estimate() { not_built("get_dynamic_base_fee_estimate"); }
std::uint64_t wallet2::get_fee_multiplier(std::uint32_t, int) { not_built("get_fee_multiplier"); }
int wallet2::get_fee_algorithm() { not_built("get_fee_algorithm"); }
std::uint64_t wallet2::get_fee_quantization_mask() { not_built("get_fee_quantization_mask"); }
std::uint64_t wallet2::get_min_ring_size() { not_built("get_min_ring_size"); }
std::uint64_t wallet2::get_max_ring_size() { not_built("get_max_ring_size"); }
std::uint64_t wallet2::adjust_mixin(std::uint64_t) { not_built("adjust_mixin"); }
std::uint8_t wallet2::get_current_hard_fork() { not_built("get_current_hard_fork"); }
} // namespace tools
