// The test node's staking: the staking fields of "get_info", the chain's
// stakes as "get_twem_stake" reports them, and the deposit and claim checks
// of a sent transaction.
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "hoxa/hex.h"
#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "hoxa/span.h"
#include "support/test_node.h"
#include "support/test_node_funding.h"

namespace testnode
{
namespace
{
namespace ser = hoxa::serialization;
namespace ts = cryptonote::twem_staking;

std::string hex(const crypto::hash &h)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(h));
}

const char *network_name(cryptonote::network_type nettype)
{
  switch (nettype)
  {
  case cryptonote::MAINNET:
    return "mainnet";
  case cryptonote::TESTNET:
    return "testnet";
  case cryptonote::FAKECHAIN:
    return "fakechain";
  default:
    return "stagenet";
  }
}

// A chain of another kind is taken for the test network.
cryptonote::network_type nettype_of(const chain_view &chain)
{
  const auto *builder = dynamic_cast<const chain_builder *>(&chain);
  return builder ? builder->nettype() : cryptonote::TESTNET;
}

// One stake of the chain as the node keeps it.
struct chain_stake
{
  // While this is false the height and the record describe no stake, so test it first.
  bool found = false;
  std::uint64_t height = 0;
  ts::stake_record record;
};

// The deposit's stake output at that place, settled once a block claims it.
chain_stake find_stake(const chain_view &chain, const crypto::hash &txid, std::uint64_t index)
{
  chain_stake s;
  // The scan runs on to the tip after the deposit is found, because the claim that settles it
  // comes later in the chain.
  for (std::uint64_t h = 0; h < chain.height(); ++h)
  {
    const chain_block &b = chain.block_at(h);
    for (const cryptonote::transaction &tx : b.txs)
    {
      // Once the deposit is found no more transactions are hashed. The index can come straight
      // from a request, so it is checked before vout is read; one past the end leaves found false.
      if (!s.found && cryptonote::get_transaction_hash(tx) == txid && index < tx.vout.size())
        if (const auto *stake = std::get_if<cryptonote::txout_to_stake>(&tx.vout[index].target))
        {
          s.found = true;
          s.height = h;
          s.record.owner = stake->key;
          s.record.principal = stake->principal;
          s.record.term_days = stake->term_days;
          ts::stake_reward(stake->principal, stake->term_days, s.record.reward);
          s.record.opened_at = b.blk.timestamp;
          // The term counts from the timestamp of the depositing block: 30 days unlock 30 *
          // seconds_per_day after it. The cast makes the product 64 bits wide.
          s.record.unlock_at = b.blk.timestamp + std::uint64_t(stake->term_days) * ts::seconds_per_day;
        }
      for (const cryptonote::txin_v &in : tx.vin)
        if (const auto *claim = std::get_if<cryptonote::txin_from_stake>(&in))
          if (claim->transaction_id == txid && claim->output_index == index)
            s.record.settled = true;
    }
  }
  return s;
}

struct stake_params
{
  std::string client;
  std::string txid;
  std::uint64_t output_index = 0;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(client)
    HOXA_KV(txid)
    HOXA_KV(output_index)
  HOXA_KV_MAP_END
};
} // namespace

// Replaces the whole status, so a field the caller leaves at its default drops what was set
// before.
void test_node::set_staking(staking_status status)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_staking = std::move(status);
}

void test_node::set_info_hook(info_hook hook)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_info_hook = std::move(hook);
}

void test_node::set_stake_hook(stake_hook hook)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_stake_hook = std::move(hook);
}

// Fills the reply in layers, a later one winning: the chain, the core's figures if there is a
// core, the status a test has set, the core's staking figures, and last the test's hook.
cryptonote::COMMAND_RPC_GET_INFO::response_t test_node::info_reply(const std::string &status)
{
  // The height counts blocks, so the tip sits at height - 1. The chain must hold at least its
  // genesis, or the subtraction below wraps.
  const std::uint64_t height = m_chain.height();
  cryptonote::COMMAND_RPC_GET_INFO::response resp;
  resp.status = status;
  resp.height = height;
  resp.target_height = height;
  resp.block_size_limit = m_block_weight_limit;
  resp.block_weight_limit = m_block_weight_limit;
  resp.adjusted_time = m_daemon_time;
  resp.top_hash = hex(m_chain.block_at(height - 1).id);
  resp.credits = t_credits;
  resp.top_block_hash = resp.top_hash;
  const cryptonote::network_type nettype = nettype_of(m_chain);
  resp.mainnet = nettype == cryptonote::MAINNET;
  resp.testnet = nettype == cryptonote::TESTNET;
  resp.stagenet = nettype == cryptonote::STAGENET;
  if (m_core)
    core_info(&resp);
  // The hook is copied under the lock and called after its release: m_lock is a std::mutex, so a
  // hook that called one of the setters with it held would deadlock.
  info_hook hook;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    resp.nettype = m_staking.nettype.empty() ? network_name(nettype) : m_staking.nettype;
    resp.twem_policy_accounting_version = m_staking.accounting_version;
    resp.twem_staking_active = m_staking.active;
    resp.vorn_staking_activation_height = m_staking.activation_height;
    resp.vorn_rules_version = m_staking.rules_version;
    resp.busy_syncing = m_staking.busy_syncing;
    hook = m_info_hook;
  }
  if (m_core)
    core_staking_info(&resp);
  if (hook)
    hook(resp);
  return std::move(resp);
}

// Returns false for a method that is not its own and leaves the reply alone. True means r.body is
// written, with a result or with an error.
bool test_node::staking_rpc(const std::string &method, const std::string &body, const std::string &status, reply &r)
{
  if (method != "get_twem_stake")
    return false;
  hoxa::json_rpc::request<stake_params> call;
  crypto::hash txid{};
  // The parse comes first, as the other tests read its result. The length test makes the digits
  // fill the hash exactly: 64 give 32 bytes, while an id of 62 digits is answered as an error.
  if (!ser::load_t_from_json(call, body) || call.params.txid.size() != 64 ||
      !hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(reinterpret_cast<std::uint8_t *>(&txid), 32),
                                 call.params.txid))
  {
    hoxa::json_rpc::error_response err;
    err.jsonrpc = "2.0";
    err.id = ser::storage_entry(std::string("0"));
    err.error.code = -32602;
    err.error.message = "Invalid params";
    hoxa::json_rpc::write_json(err, r.body);
    return true;
  }
  const std::uint64_t height = m_chain.height();
  cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response resp;
  resp.status = status;
  resp.credits = t_credits;
  resp.top_hash = hex(m_chain.block_at(height - 1).id);
  resp.tip_hash = resp.top_hash;
  resp.height = height;
  resp.chain_time = m_chain.block_at(height - 1).blk.timestamp;
  stake_hook hook;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Zero means no time is set and the tip's timestamp stands. A set time lets a term run out
    // without mining blocks for it.
    if (m_staking.chain_time)
      resp.chain_time = m_staking.chain_time;
    hook = m_stake_hook;
  }
  // With a core behind the node the core answers below, so the scan is skipped.
  const chain_stake s = m_core ? chain_stake{} : find_stake(m_chain, txid, call.params.output_index);
  if (m_core)
    core_stake(txid, call.params.output_index, &resp);
  else if (s.found)
  {
    resp.found = true;
    resp.principal_atomic = std::to_string(s.record.principal);
    resp.agreed_reward_atomic = std::to_string(s.record.reward);
    resp.opened_height = s.height;
    resp.opened_at = s.record.opened_at;
    resp.unlock_at = s.record.unlock_at;
    resp.term_days = s.record.term_days;
    resp.settled = s.record.settled;
    // The unlock time itself is claimable: with unlock_at 1000, a chain time of 999 gives false
    // and 1000 gives true.
    resp.reward_claimable = !s.record.settled && resp.chain_time >= s.record.unlock_at;
  }
  if (hook)
    hook(resp);
  hoxa::json_rpc::success_response<cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response_t> out;
  out.jsonrpc = "2.0";
  out.id = ser::storage_entry(std::string("0"));
  out.result = resp;
  hoxa::json_rpc::write_json(out, r.body);
  return true;
}

// A transaction that neither claims nor deposits passes at once. The reason is written on refusal
// and otherwise left as it was.
bool test_node::verify_staking_sent(const cryptonote::transaction &tx, std::string &reason) const
{
  // The version settles which rules apply: a version 3 transaction is checked as a claim even if
  // it also has a stake output.
  const bool claim = tx.version == 3;
  bool deposit = false;
  for (const cryptonote::tx_out &out : tx.vout)
    deposit = deposit || std::holds_alternative<cryptonote::txout_to_stake>(out.target);
  if (!claim && !deposit)
    return true;
  const std::uint64_t height = m_chain.height();
  // The same clock as in staking_rpc, set time over tip time, so a stake reported as claimable is
  // judged at that same time here.
  std::uint64_t chain_time = m_chain.block_at(height - 1).blk.timestamp;
  const cryptonote::network_type nettype = nettype_of(m_chain);
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_staking.chain_time)
      chain_time = m_staking.chain_time;
  }
  const ts::context ctx = ts::make_context(nettype, m_chain.block_at(0).id, ts::first_staking_version, chain_time);
  ts::result result;
  if (claim)
  {
    ts::claim_totals totals;
    result = ts::validate_claim(
        tx, ctx,
        [this](const crypto::hash &txid, std::uint64_t index, ts::stake_record &record) {
          // The record is copied even when no stake is found; the returned flag tells the
          // validator whether to use it.
          const chain_stake s = find_stake(m_chain, txid, index);
          record = s.record;
          return s.found;
        },
        totals);
  }
  else
  {
    std::vector<ts::lock_candidate> candidates;
    result = ts::validate_funded_deposit(tx, ctx, ts::staking_reserve, funding_ledger_of(m_chain), candidates);
  }
  if (result == ts::result::ok)
    return true;
  reason = "staking rules: " + std::to_string(static_cast<int>(result));
  return false;
}
} // namespace testnode
