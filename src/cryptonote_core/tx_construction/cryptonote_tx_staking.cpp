/*
 * Holds the public entry for staking deposits and the rules such a deposit must meet. The entry
 * passes the address of its term list to the shared builder, which is how a deposit is told from a
 * plain transfer. The checks take their inputs by const reference and only answer yes or no, so a
 * refusal leaves sources and destinations as they were. They run from cheap shape tests to sums
 * over the amounts, and end with the stakes themselves.
 */
#include "cryptonote_core/tx_construction/cryptonote_tx_construct_internal.h"
#include "cryptonote_core/log_categories.h"
#include "cryptonote_core/staking/twem_staking.h"

#include "device/device.h"
#include "hoxa/checked_math.h"
#include "logging/log.h"

namespace cryptonote
{
namespace detail
{
namespace
{
constexpr std::size_t max_extra = 1060;
constexpr std::size_t staking_ring_size = 16;
constexpr std::size_t max_staking_sources = 16;
constexpr std::size_t max_staking_destinations = 16;

// Returns false so that a check can log and refuse in one statement.
bool fail(const char *text)
{
  MLOG_ERROR(serialization_log, text);
  return false;
}

using hoxa::add_overflows;
} // namespace

bool staking_checks(const std::vector<tx_source_entry> &sources, const std::vector<tx_destination_entry> &destinations,
                    const std::vector<std::uint8_t> &extra, bool rct, const rct::RCTConfig &rct_config,
                    bool use_view_tags, const std::vector<std::uint16_t> &terms, hw::device &hwdev)
{
  // Terms and destinations are paired by position, and the last loop indexes `terms` by
  // destination, so the lengths must agree first.
  if (terms.size() != destinations.size())
    return fail("Staking metadata/destination count mismatch");
  if (!rct || !use_view_tags || rct_config.range_proof_type != rct::RangeProofType::padded_bulletproof ||
      rct_config.bp_version != 4)
    return fail("Staking construction requires BP+ and view tags");
  if (hwdev.get_type() != hw::device::TYPE_SOFTWARE || hwdev.get_mode() == hw::device::MODE_CREATE_TRIAL)
    return fail("Staking construction requires real software signing");
  // The minimum of two destinations refuses a lone stake output.
  if (sources.empty() || sources.size() > max_staking_sources || destinations.size() < 2 ||
      destinations.size() > max_staking_destinations || extra.size() > max_extra)
    return fail("Staking construction bounds exceeded");

  std::uint64_t funds = 0;
  // The sum is built inside the condition, after the ring tests. Two sources of 2^63 each would
  // wrap to 0, so the second one is refused.
  for (const tx_source_entry &src : sources)
    if (!src.rct || src.outputs.size() != staking_ring_size || src.real_output >= staking_ring_size ||
        add_overflows(funds, src.amount, funds))
      return fail("Invalid staking funding source");
  std::uint64_t needed = 0;
  for (const tx_destination_entry &d : destinations)
    if (add_overflows(needed, d.amount, needed))
      return fail("Staking destination amount overflow");
  // Equal sums pass here; funds beyond `needed` are not limited.
  if (funds < needed)
    return fail("Insufficient staking funds");

  bool any = false;
  for (std::size_t j = 0; j < destinations.size(); ++j)
  {
    if (terms[j] == 0)
      continue;
    std::uint64_t reward;
    // The computed reward is dropped: the call serves to test whether amount and term are
    // acceptable. With terms 0 and 30 only the second destination is tested; with 0 and 0 none is,
    // and the deposit is refused below.
    if (!twem_staking::stake_reward(destinations[j].amount, terms[j], reward))
      return fail("Invalid staking amount or term");
    any = true;
  }
  if (!any)
    return fail("No staking destination");
  return true;
}
} // namespace detail

bool construct_staking_tx_with_tx_key(const account_keys &sender_account_keys,
                                      const std::unordered_map<crypto::public_key, subaddress_index> &subaddresses,
                                      std::vector<tx_source_entry> &sources,
                                      std::vector<tx_destination_entry> &destinations,
                                      const std::optional<account_public_address> &change_addr,
                                      const std::vector<std::uint8_t> &extra, transaction &tx,
                                      const crypto::secret_key &tx_key,
                                      const std::vector<crypto::secret_key> &additional_tx_keys, bool rct,
                                      const rct::RCTConfig &rct_config, bool shuffle_outs, bool use_view_tags,
                                      const std::vector<std::uint16_t> &stake_terms)
{
  // The pointer is never null, so even an empty term list reaches the builder as a staking
  // request.
  return detail::construct_tx_with_tx_key_impl(sender_account_keys, subaddresses, sources, destinations, change_addr,
                                               extra, tx, tx_key, additional_tx_keys, rct, rct_config, shuffle_outs,
                                               use_view_tags, &stake_terms);
}
} // namespace cryptonote
