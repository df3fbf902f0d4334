// What transfer creation and the sweeps share around their own choice of
// inputs and destinations: the key device held for the whole run, the fork
// flags and fee figures fixed at its start, the trial builds, the fee raised
// by rebuilds, and the final builds in the device's real mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "device/device.h"
#include "ringct/rctTypes.h"
#include "wallet/spend/tx_accumulator.h"
#include "wallet/wallet2.h"

namespace tools
{
namespace spend
{
// Up to a multiple of mask (never 0); the largest multiple when that does not fit.
std::uint64_t round_up(std::uint64_t value, std::uint64_t mask);
// Counts go to the estimators as int; a count beyond int is no shape they
// can size, and a ring that large is refused before any decoy is sought.
int as_count(std::size_t n);

using rings = std::vector<std::vector<wallet2::ring_member_entry>>;

// The fork flags, the base fee and the ring size of one run, fixed at its start.
struct rules
{
  // Without rct_wanted RingCT stays off and its fork is not asked.
  rules(wallet2 &wallet, std::uint32_t priority, std::size_t fake_outputs_count, bool rct_wanted);

  std::uint64_t weight_of(std::size_t n_inputs, std::size_t n_outputs, std::size_t extra_size) const;
  // What one more input costs; an output worth less is fractional.
  std::uint64_t fractional_threshold() const;

  bool use_per_byte_fee = false;
  bool use_rct = false;
  bool bulletproof = false;
  bool bulletproof_plus = false;
  bool clsag = false;
  bool use_view_tags = false;
  std::uint64_t base_fee = 0;
  std::size_t fake_outputs_count = 0;
  int mixin = 0;
};

// One run of transfer creation or a sweep, from taking the key device to
// handing back the pending transactions. The device stays locked for the
// whole run and is back in mode none, before the lock goes, on every way out.
class session
{
  wallet2 &m_wallet;
  std::unique_lock<hw::device> m_lock;
  hw::mode_reset m_mode_reset;
  const std::vector<std::uint8_t> &m_extra;
  std::unordered_set<crypto::public_key> m_checked_keys;

public:
  session(wallet2 &wallet, std::uint32_t priority, std::size_t fake_outputs_count,
          const std::vector<std::uint8_t> &extra, bool rct_wanted);

  const std::uint64_t upper_transaction_weight_limit;
  const rules r;
  const std::uint64_t fee_quantization_mask;
  // Two thirds of the limit, in a form that cannot overflow.
  const std::uint64_t tx_weight_target;
  const rct::RCTConfig rct_config;
  // The fee and change of every saved build.
  std::uint64_t accumulated_fee = 0;
  std::uint64_t accumulated_change = 0;

  std::uint64_t weight_of(std::size_t n_inputs, std::size_t n_outputs) const;
  std::uint64_t estimate_fee(std::size_t n_inputs, std::size_t n_outputs) const;
  // Per byte of weight rounded up to the mask, or per started kB of the blob.
  std::uint64_t fee_of_built(const cryptonote::transaction &tx, std::size_t blob_size) const;

  // Every build from here to the final ones is a trial.
  void start_trials();
  // Builds tx's destinations, less their share of the fee, from its inputs
  // with exactly fee; rings are fetched only while outs is empty. The blob size.
  std::size_t build(const TX &tx, std::uint64_t fee, rings &outs, cryptonote::transaction &built_tx,
                    wallet2::pending_tx &built_ptx);
  // Rebuilds with the fee the last build needs until the fee it carries
  // covers that, at most ten times, logging each attempt after
  // attempt_line; before_build may fit tx's destinations to each needed fee
  // first. needed_fee ends as the need of the last build. The blob size.
  std::size_t raise_fee(TX &tx, std::uint64_t &needed_fee, rings &outs, cryptonote::transaction &test_tx,
                        wallet2::pending_tx &test_ptx,
                        const std::function<void(std::uint64_t needed_fee, const wallet2::pending_tx &last)> &before_build,
                        const char *attempt_line);
  // Keeps a build in tx; a second save of the same tx replaces what the
  // first counted in the totals.
  void save(TX &tx, cryptonote::transaction &&built_tx, wallet2::pending_tx &&built_ptx, std::size_t blob_size,
            const rings &outs);
  // Logs the totals, then builds every tx once more in the device's real
  // mode, with its saved rings and fee.
  void final_builds(std::vector<TX> &txes);
  // Each transaction logged, then the pending transactions once the sanity
  // check finds that they pay dsts.
  std::vector<wallet2::pending_tx> hand_over(std::vector<TX> &txes,
                                             const std::vector<cryptonote::tx_destination_entry> &dsts,
                                             const unique_index_container &subtract_fee_from_outputs);
};
} // namespace spend
} // namespace tools
