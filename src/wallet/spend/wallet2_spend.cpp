// The frame of transfer creation and the sweeps: set-up, trial builds, the
// bounded fee rebuilds, the final builds and the hand-over.
#include "wallet/spend/wallet2_spend.h"

#include <climits>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "hoxa/checked_math.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "logging/log.h"
#include "wallet/spend/index_lists.h"
#include "wallet/spend/wallet2_assembly.h"
#include "wallet/spend/wallet2_estimate.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace spend
{
using hoxa::saturating_add;
using hoxa::saturating_mul;

// Holds the key device through one run and turns chosen inputs and destinations into pending
// transactions. Fork flags and fee figures are read once at the start, so estimates and builds
// work from the same values. A caller switches to trial mode, builds with an estimated fee, lets
// raise_fee rebuild until the fee covers the size, and saves the result in its TX. The final
// builds repeat what was saved, so saving must come first, and the hand-over then moves the
// results out.
std::uint64_t round_up(std::uint64_t value, std::uint64_t mask)
{
  // With a mask of 10, 1001 becomes 1010 and 1010 stays. The addition saturates, so a value near
  // the top is cut to a multiple instead of wrapping to a small one. The mask divides and must not
  // be 0.
  return saturating_add(value, mask - 1) / mask * mask;
}

int as_count(std::size_t n)
{
  THROW_WALLET_EXCEPTION_IF(n > static_cast<std::size_t>(INT_MAX), error::wallet_internal_error,
                            "count too large for a transaction estimate: " + std::to_string(n));
  return static_cast<int>(n);
}

rules::rules(wallet2 &wallet, std::uint32_t priority, std::size_t fake_outputs, bool rct_wanted)
{
  use_per_byte_fee = wallet.use_fork_rules(8, 0);
  use_rct = rct_wanted && wallet.use_fork_rules(4, 0);
  bulletproof = wallet.use_fork_rules(8, 0);
  bulletproof_plus = wallet.use_fork_rules(15, 0);
  clsag = wallet.use_fork_rules(13, 0);
  use_view_tags = wallet.use_fork_rules(15, 0);
  base_fee = wallet.get_base_fee(priority);
  fake_outputs_count = fake_outputs;
  mixin = as_count(fake_outputs);
}

std::uint64_t rules::weight_of(std::size_t n_inputs, std::size_t n_outputs, std::size_t extra_size) const
{
  return estimate_tx_weight(use_rct, as_count(n_inputs), mixin, as_count(n_outputs), extra_size, bulletproof, clsag,
                            bulletproof_plus, use_view_tags);
}

// Compares one input with two, both with two outputs and no extra, so that only the weight of the
// added input remains.
std::uint64_t rules::fractional_threshold() const
{
  const std::uint64_t tx_weight_one_ring = weight_of(1, 2, 0);
  const std::uint64_t tx_weight_two_rings = weight_of(2, 2, 0);
  // Guards the unsigned subtraction below, which would otherwise wrap into a huge threshold.
  THROW_WALLET_EXCEPTION_IF(tx_weight_one_ring > tx_weight_two_rings, error::wallet_internal_error,
                            "Estimated tx weight with 1 input is larger than with 2 inputs!");
  const std::uint64_t threshold = saturating_mul(base_fee, tx_weight_two_rings - tx_weight_one_ring);
  // Without per-byte fees the base fee is per 1024 bytes and the product is scaled down: a base
  // fee of 2048 and 500 more weight give 1000.
  return use_per_byte_fee ? threshold : threshold / 1024;
}

// Members initialise in declaration order: the lock is taken before the mode reset exists and so
// outlives it, and r is ready before rct_config reads it. extra is kept by reference and must
// outlive the session. The weight target divides first and adds the remainder's part: a limit of
// 101 gives 66 + 1 = 67.
session::session(wallet2 &wallet, std::uint32_t priority, std::size_t fake_outputs_count,
                 const std::vector<std::uint8_t> &extra, bool rct_wanted)
    : m_wallet(wallet), m_lock(wallet.get_account().get_keys().get_device()), m_mode_reset(*m_lock.mutex()),
      m_extra(extra), upper_transaction_weight_limit(wallet.get_upper_transaction_weight_limit()),
      r(wallet, priority, fake_outputs_count, rct_wanted), fee_quantization_mask(wallet.get_fee_quantization_mask()),
      tx_weight_target(upper_transaction_weight_limit / 3 * 2 + upper_transaction_weight_limit % 3 * 2 / 3),
      rct_config{rct::RangeProofType::padded_bulletproof, r.bulletproof_plus ? 4 : 3}
{
}

std::uint64_t session::weight_of(std::size_t n_inputs, std::size_t n_outputs) const
{
  return r.weight_of(n_inputs, n_outputs, m_extra.size());
}

std::uint64_t session::estimate_fee(std::size_t n_inputs, std::size_t n_outputs) const
{
  return wallet2::estimate_fee(r.use_per_byte_fee, r.use_rct, as_count(n_inputs), r.mixin, as_count(n_outputs),
                               m_extra.size(), r.bulletproof, r.clsag, r.bulletproof_plus, r.use_view_tags,
                               r.base_fee, fee_quantization_mask);
}

std::uint64_t session::fee_of_built(const cryptonote::transaction &tx, std::size_t blob_size) const
{
  if (r.use_per_byte_fee)
    return round_up(saturating_mul(cryptonote::get_transaction_weight(tx, blob_size), r.base_fee), fee_quantization_mask);
  // 2048 bytes cost two base fees and 2049 cost three.
  return saturating_mul((blob_size + 1023) / 1024, r.base_fee);
}

void session::start_trials() { m_lock.mutex()->set_mode(hw::device::MODE_CREATE_TRIAL); }

std::size_t session::build(const TX &tx, std::uint64_t fee, rings &outs, cryptonote::transaction &built_tx,
                           wallet2::pending_tx &built_ptx)
{
  // The fee is taken out of a copy, so tx keeps its own amounts and a rebuild with another fee
  // starts from them again.
  const std::vector<cryptonote::tx_destination_entry> dsts = tx.get_adjusted_dsts(fee);
  if (r.use_rct)
    m_wallet.transfer_selected_rct(dsts, tx.selected_transfers, r.fake_outputs_count, outs, m_checked_keys, fee,
                                   m_extra, built_tx, built_ptx, rct_config, r.use_view_tags);
  else
    m_wallet.transfer_selected(dsts, tx.selected_transfers, r.fake_outputs_count, outs, m_checked_keys, fee, m_extra,
                               &detail::digit_split_strategy,
                               tx_dust_policy(cryptonote::config::DEFAULT_DUST_THRESHOLD, true, cryptonote::account_public_address{}), built_tx,
                               built_ptx, r.use_view_tags);
  return cryptonote::tx_to_blob(built_ptx.tx).size();
}

// Each build carries the need measured on the one before, and is measured again because a new fee
// can change the size. If a build with 100 turns out to need 104, the next carries 104 and ends
// the loop unless it needs still more.
std::size_t session::raise_fee(
    TX &tx, std::uint64_t &needed_fee, rings &outs, cryptonote::transaction &test_tx, wallet2::pending_tx &test_ptx,
    const std::function<void(std::uint64_t needed_fee, const wallet2::pending_tx &last)> &before_build,
    const char *attempt_line)
{
  std::size_t blob_size = 0;
  for (unsigned fee_tries = 0;;)
  {
    // This runs before the first build too, when test_ptx still holds whatever the caller left in
    // it, such as an earlier trial.
    if (before_build)
      before_build(needed_fee, test_ptx);
    blob_size = build(tx, needed_fee, outs, test_tx, test_ptx);
    ++fee_tries;
    needed_fee = fee_of_built(test_ptx.tx, blob_size);
    MLOG_DEBUG(category, attempt_line << get_weight_string(test_ptx.tx, blob_size) << " tx, with "
                                      << cryptonote::print_money(test_ptx.fee) << " fee  and "
                                      << cryptonote::print_money(test_ptx.change_dts.amount) << " change");
    // Tested ahead of the limit, so a tenth build that covers its need still succeeds.
    if (test_ptx.fee >= needed_fee)
      break;
    // At most ten rebuilds: a fee that keeps outrunning them will not settle.
    THROW_WALLET_EXCEPTION_IF(fee_tries == 10, error::wallet_internal_error,
                              "Too many attempts to raise pending tx fee to level of needed fee");
  }
  MLOG_DEBUG(category, "Made a final " << get_weight_string(test_ptx.tx, blob_size) << " tx, with "
                                       << cryptonote::print_money(test_ptx.fee) << " fee  and "
                                       << cryptonote::print_money(test_ptx.change_dts.amount) << " change");
  return blob_size;
}

void session::save(TX &tx, cryptonote::transaction &&built_tx, wallet2::pending_tx &&built_ptx,
                   std::size_t blob_size, const rings &outs)
{
  // The totals drop tx's former figures before those are overwritten below: with 30 saved earlier
  // and 32 now, a total of 100 becomes 102.
  accumulated_fee = accumulated_fee - tx.needed_fee + built_ptx.fee;
  accumulated_change = accumulated_change - tx.ptx.change_dts.amount + built_ptx.change_dts.amount;
  // Weighed before the move takes the contents of built_tx.
  tx.weight = cryptonote::get_transaction_weight(built_tx, blob_size);
  tx.tx = std::move(built_tx);
  tx.ptx = std::move(built_ptx);
  tx.outs = outs;
  // Keeps the fee the build carries, which may be above the need raise_fee reported, because the
  // final build has to repeat it.
  tx.needed_fee = tx.ptx.fee;
}

void session::final_builds(std::vector<TX> &txes)
{
  MLOG_INFO(category, "Done creating " << txes.size() << " transactions, " << cryptonote::print_money(accumulated_fee)
                                       << " total fee, " << cryptonote::print_money(accumulated_change)
                                       << " total change");
  // Only now the device's real mode, on the rings the trials chose.
  m_lock.mutex()->set_mode(hw::device::MODE_CREATE_REAL);
  for (TX &tx : txes)
  {
    cryptonote::transaction final_tx;
    wallet2::pending_tx final_ptx;
    // A filled tx.outs keeps the rings of the trial. The fee is not measured or raised again here,
    // so it must already have settled.
    const std::size_t blob_size = build(tx, tx.needed_fee, tx.outs, final_tx, final_ptx);
    tx.weight = cryptonote::get_transaction_weight(final_tx, blob_size);
    tx.tx = std::move(final_tx);
    tx.ptx = std::move(final_ptx);
  }
}

// Moves each tx.ptx into the result, in the order of txes, so a caller must read what it needs
// from them beforehand.
std::vector<wallet2::pending_tx> session::hand_over(std::vector<TX> &txes,
                                                    const std::vector<cryptonote::tx_destination_entry> &dsts,
                                                    const unique_index_container &subtract_fee_from_outputs)
{
  std::vector<wallet2::pending_tx> ptx_vector;
  ptx_vector.reserve(txes.size());
  for (std::size_t k = 0; k < txes.size(); ++k)
  {
    TX &tx = txes[k];
    if (el::log_site_allowed(el::Level::Info, category))
    {
      std::uint64_t spent = 0;
      for (const std::size_t idx : tx.selected_transfers)
        spent += m_wallet.get_transfer_details(idx).amount();
      std::ostringstream id;
      hoxa::to_hex::formatted(id, hoxa::as_byte_span(cryptonote::get_transaction_hash(tx.ptx.tx)));
      MLOG_INFO(category, "  Transaction " << (k + 1) << "/" << txes.size() << " " << id.str() << ": "
                                           << get_weight_string(tx.weight) << ", sending "
                                           << cryptonote::print_money(spent) << " in "
                                           << tx.selected_transfers.size() << " outputs to " << tx.dsts.size()
                                           << " destination(s), including " << cryptonote::print_money(tx.ptx.fee)
                                           << " fee, " << cryptonote::print_money(tx.ptx.change_dts.amount)
                                           << " change");
    }
    // Moved only after the log has read the hash, fee and change.
    ptx_vector.push_back(std::move(tx.ptx));
  }
  // A shortfall throws here, and no pending transaction reaches the caller.
  m_wallet.sanity_check(ptx_vector, dsts, subtract_fee_from_outputs);
  return ptx_vector;
}
} // namespace spend
} // namespace tools
