// A stake deposit: the ordinary transfer creation picks the inputs and
// quotes the fee, then the same inputs are signed again as a deposit.
#include <mutex>
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "hoxa/misc_utils.h"
#include "wallet/staking/twem_wallet_staking.h"
#include "wallet/wallet2.h"

namespace tools
{
namespace
{
namespace ts = cryptonote::twem_staking;

// Builds a stake deposit in two passes. The ordinary transfer code first yields one candidate with
// inputs, change and a fee; those inputs are then signed again with a stake output under a new
// transaction key. The result is accepted only if it holds one stake with the requested terms and
// its fee equals the quote and reaches the floor for its real weight. The candidate, with its
// transaction and keys replaced, is what the caller receives.
constexpr std::size_t deposit_decoys = 15;
constexpr std::size_t max_deposit_inputs = 16;
// Stands for the stake output's principal and term in the estimate.
constexpr std::size_t placeholder_nonce_size = 32;
} // namespace

wallet2::pending_tx wallet2::prepare_twem_deposit(unsigned long long amount, unsigned short term_days)
{
  require_twem_staking_signer();
  std::uint64_t reward = 0;
  require_stake(ts::stake_reward(amount, term_days, reward), "The amount or staking term is invalid.");

  cryptonote::tx_destination_entry deposit;
  deposit.amount = amount;
  deposit.addr = m_account.get_keys().m_account_address;
  deposit.is_subaddress = false;
  deposit.is_integrated = false;
  // The same priority serves the quote and the floor check near the end; different ones would
  // compare unrelated fees.
  const std::uint32_t priority = adjust_priority(0);
  std::vector<std::uint8_t> estimate_extra;
  require_stake(cryptonote::add_extra_nonce_to_tx_extra(estimate_extra, std::string(placeholder_nonce_size, '\0')),
                "Cannot estimate deposit weight.");

  std::vector<pending_tx> candidates =
      create_transactions_2({deposit}, deposit_decoys, priority, estimate_extra, 0, {}, {});
  // Transfer creation may split a payment over several transactions, but a deposit has to be one
  // stake output.
  require_stake(candidates.size() == 1, "Use a smaller deposit that fits in one transaction.");
  pending_tx &candidate = candidates.front();
  std::vector<cryptonote::tx_source_entry> sources = candidate.construction_data.sources;
  require_stake(!sources.empty() && sources.size() <= max_deposit_inputs,
                "This deposit requires more than 16 ring inputs.");
  // dsts stays untouched, as the source of the change address and the record stored at the end,
  // while signing works on its own copy.
  const std::vector<cryptonote::tx_destination_entry> dsts{deposit, candidate.change_dts};
  std::vector<cryptonote::tx_destination_entry> signing_dsts = dsts;

  hw::device &dev = m_account.get_keys().get_device();
  // Released last: mode none, then the lock.
  std::unique_lock<hw::device> dev_lock(dev);
  const hw::mode_reset mode_reset(dev);
  dev.set_mode(hw::device::MODE_CREATE_REAL);
  crypto::secret_key tx_key;
  // Runs on every exit, including a throw from open_tx, so the local key does not linger on the
  // stack.
  const auto wipe_key = hoxa::misc_utils::create_scope_leave_handler([&tx_key] { memwipe(&tx_key, sizeof(tx_key)); });
  require_stake(dev.open_tx(tx_key), "Cannot open staking signer.");
  // Released first: the device's transaction ends before the key is wiped.
  const hoxa::misc_utils::auto_scope_leave_caller close = hoxa::misc_utils::create_scope_leave_handler([&dev] {
    try
    {
      // An exception escaping during cleanup would end the program, so it stops in this handler.
      dev.close_tx();
    }
    catch (...)
    {
      // Nothing to undo: the wallet was not changed.
    }
  });

  cryptonote::transaction tx;
  const bool signed_ok = cryptonote::construct_staking_tx_with_tx_key(
      m_account.get_keys(), m_subaddresses, sources, signing_dsts, dsts[1].addr, {}, tx, tx_key, {}, true,
      {rct::RangeProofType::padded_bulletproof, 4}, true, true, {term_days, 0});
  require_stake(signed_ok, "Could not sign the funded deposit.");

  std::size_t stakes = 0;
  for (const cryptonote::tx_out &out : tx.vout)
    if (const auto *stake = std::get_if<cryptonote::txout_to_stake>(&out.target))
    {
      // The signed outputs are read back rather than assumed; the counter then rules out zero
      // stakes or two.
      require_stake(stake->principal == amount && stake->term_days == term_days,
                    "Signed deposit amount or term changed.");
      ++stakes;
    }
  const char *fee_refusal = "The signed deposit does not meet its quoted fee.";
  require_stake(stakes == 1 && cryptonote::get_tx_fee(tx) == candidate.fee, fee_refusal);
  // The quote came from a placeholder transaction, so the floor is computed again from the weight
  // of the signed one.
  require_stake(candidate.fee >= weight_fee(cryptonote::get_transaction_weight(tx), get_base_fee(priority),
                                            get_fee_quantization_mask()),
                fee_refusal);

  candidate.tx = tx;
  candidate.tx_key = tx_key;
  // These keys belong to the first signing. clear() alone would leave their bytes in memory.
  for (crypto::secret_key &k : candidate.additional_tx_keys)
    memwipe(&k, sizeof(k));
  candidate.additional_tx_keys.clear();
  candidate.construction_data.splitted_dsts = dsts;
  candidate.construction_data.extra = tx.extra;
  // candidate refers to an element of the vector, so without the move it would be copied.
  return std::move(candidate);
}
} // namespace tools
