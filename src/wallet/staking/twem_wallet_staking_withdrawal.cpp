// A stake withdrawal: the version-3 claim that returns one deposit, with its
// fee sized from its own weight and checked by the chain's claim rules.
#include <mutex>
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "wallet/staking/twem_wallet_staking.h"
#include "wallet/wallet2.h"

namespace tools
{
namespace
{
namespace ts = cryptonote::twem_staking;

// Builds the claim that pays one deposit back to the wallet's primary address. It checks ownership
// and the node's view of the deposit, derives the deposit's key and a fresh payout key, and
// assembles a transaction with one input and one output. The fee is then settled by repeated
// weighing, and only after that is the input signed. Before returning, the result goes through
// validate_claim against a record made of the wallet's terms and the node's times.
constexpr int max_fee_rounds = 8;
} // namespace

wallet2::pending_tx wallet2::prepare_twem_withdrawal(const std::string &deposit_txid, std::uint64_t output_index)
{
  require_twem_staking_signer();
  // Positions are keyed by the transaction id text, a colon and the decimal output index, such as
  // "<txid>:2"; another spelling finds nothing.
  const auto found = m_stake_positions.find(deposit_txid + ":" + std::to_string(output_index));
  require_stake(found != m_stake_positions.end(), "Deposit is not owned by this wallet.");
  const twem_stake_position position = found->second;
  // Catches a withdrawal this wallet already recorded, before the node is asked; the settled flag
  // below covers what the chain knows.
  require_stake(position.withdrawal_txid == crypto::null_hash, "This deposit was already withdrawn.");
  const cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response_t state = twem_stake_state(position);
  require_stake(!state.settled, "This deposit is already settled on chain.");
  std::uint64_t reward = 0;
  require_stake(ts::stake_reward(position.principal, position.term_days, reward), "Invalid staking terms.");
  // Withdrawing early gives up the reward. With principal 100 and reward 5 the payout is 105 once
  // claimable and 100 before.
  const std::uint64_t payout = position.principal + (state.reward_claimable ? reward : 0);

  const cryptonote::account_keys &keys = m_account.get_keys();
  hw::device &dev = keys.get_device();
  // Mode back to none and the lock released on every exit.
  std::unique_lock<hw::device> dev_lock(dev);
  const hw::mode_reset mode_reset(dev);
  dev.set_mode(hw::device::MODE_CREATE_REAL);

  cryptonote::keypair deposit_keys;
  crypto::key_image image;
  const bool derived =
      cryptonote::generate_key_image_helper_precomp(keys, position.stake_output_key, position.derivation,
                                                    position.output_index, position.subaddr_index, deposit_keys, image,
                                                    dev);
  // A derived key that does not match the deposit's output key could not authorise the claim.
  require_stake(derived && deposit_keys.pub == position.stake_output_key, "Cannot derive the deposit signing key.");

  crypto::public_key tx_pub;
  crypto::secret_key tx_sec;
  dev.generate_keys(tx_pub, tx_sec);
  const cryptonote::account_public_address &primary = keys.m_account_address;
  crypto::key_derivation derivation;
  crypto::public_key payout_key;
  crypto::view_tag tag{};
  // Index 0 is used because the payout is the only output. The chain stops at the first step that
  // fails.
  const bool payee = dev.generate_key_derivation(primary.m_view_public_key, tx_sec, derivation) &&
                     dev.derive_public_key(derivation, 0, primary.m_spend_public_key, payout_key) &&
                     dev.derive_view_tag(derivation, 0, tag);
  // Wiped before the result is tested, so the failing path clears it as well.
  memwipe(&derivation, sizeof(derivation));
  require_stake(payee, "Cannot derive the wallet payout address.");

  cryptonote::transaction tx;
  tx.version = 3;
  tx.unlock_time = 0;
  tx.staking_fee = 0;
  cryptonote::txin_from_stake in;
  in.transaction_id = position.deposit_txid;
  in.output_index = position.output_index;
  tx.vin.push_back(in);
  cryptonote::tx_out out;
  cryptonote::set_tx_out(payout, payout_key, true, tag, out);
  tx.vout.push_back(out);
  require_stake(cryptonote::add_tx_pub_key_to_extra(tx, tx_pub), "Cannot add the payout transaction key.");

  // The empty authorization weighs what the signature will: signing after
  // sizing leaves the weight as it is.
  const std::uint64_t base_fee = get_base_fee(adjust_priority(0));
  const std::uint64_t mask = get_fee_quantization_mask();
  std::uint64_t fee = 0;
  bool converged = false;
  // The fee is part of the transaction, so raising it may raise the weight. Starting at 0, a round
  // that needs 40 sets the fee to 40; if the next still needs 40, the loop ends with that fee
  // already written into tx. The fee never goes down.
  for (int round = 0; round < max_fee_rounds && !converged; ++round)
  {
    // Keeps payout - fee above zero, so the unsigned subtraction cannot wrap.
    require_stake(fee < payout, "The network fee would consume the entire payout.");
    tx.staking_fee = fee;
    tx.vout[0].amount = payout - fee;
    // tx was just edited, so values cached from its former content must go before it is weighed.
    tx.invalidate_hashes();
    const std::uint64_t needed = weight_fee(cryptonote::get_transaction_weight(tx), base_fee, mask);
    if (fee >= needed)
      converged = true;
    else
      fee = needed;
  }
  require_stake(converged, "The withdrawal fee did not converge.");

  const ts::context ctx =
      ts::make_context(m_nettype, m_blockchain.genesis(), ts::first_staking_version, state.chain_time);
  // Signing waits for the final fee and amount, since neither may change afterwards.
  require_stake(ts::sign_claim_input(tx, 0, ctx, position.stake_output_key, deposit_keys.sec),
                "Could not sign the withdrawal.");

  ts::stake_record record;
  record.owner = position.stake_output_key;
  record.principal = position.principal;
  // The full agreed reward is recorded even for an early withdrawal; the context carries the chain
  // time.
  record.reward = reward;
  record.opened_at = state.opened_at;
  record.unlock_at = state.unlock_at;
  record.term_days = position.term_days;
  record.settled = false;
  // Answers for this one deposit only; a claim on another one is reported as not found.
  const ts::stake_lookup lookup = [&](const crypto::hash &txid, std::uint64_t index, ts::stake_record &r) {
    if (txid != position.deposit_txid || index != position.output_index)
      return false;
    r = record;
    return true;
  };
  ts::claim_totals totals;
  // The fee that the rules compute must equal the one settled above.
  require_stake(ts::validate_claim(tx, ctx, lookup, totals) == ts::result::ok && totals.fee == fee,
                "Local verification of the withdrawal failed.");

  pending_tx ptx;
  ptx.tx = tx;
  ptx.fee = fee;
  ptx.tx_key = tx_sec;
  cryptonote::tx_destination_entry dest;
  dest.amount = payout - fee;
  dest.addr = primary;
  dest.is_subaddress = false;
  ptx.dests = {dest};
  ptx.construction_data.dests = ptx.dests;
  return ptx;
}
} // namespace tools
