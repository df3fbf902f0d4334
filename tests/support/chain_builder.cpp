#include "support/chain_builder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <variant>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/cryptonote_tx_utils.h"
#include "ringct/rctOps.h"
#include "hardforks/hardforks.h"

namespace testnode
{
namespace
{
constexpr std::uint64_t stake_amount_key = std::numeric_limits<std::uint64_t>::max();

std::vector<std::pair<std::uint8_t, std::uint64_t>> forks_of(cryptonote::network_type nettype)
{
  const hardfork_t *table = mainnet_hard_forks;
  std::size_t n = num_mainnet_hard_forks;
  if (nettype == cryptonote::TESTNET)
  {
    table = testnet_hard_forks;
    n = num_testnet_hard_forks;
  }
  else if (nettype == cryptonote::STAGENET)
  {
    table = stagenet_hard_forks;
    n = num_stagenet_hard_forks;
  }
  std::vector<std::pair<std::uint8_t, std::uint64_t>> out;
  for (std::size_t i = 0; i < n; ++i)
    out.emplace_back(table[i].version, table[i].height);
  return out;
}

std::uint64_t weight_of(const cryptonote::transaction &tx)
{
  return cryptonote::get_transaction_weight(tx);
}
}  // namespace

cryptonote::account_public_address throwaway_address()
{
  static const cryptonote::account_public_address addr = [] {
    cryptonote::account_base acc;
    acc.generate();
    return acc.get_keys().m_account_address;
  }();
  return addr;
}

chain_builder::chain_builder(cryptonote::network_type nettype, clock_fn clock)
  : m_nettype(nettype), m_clock(std::move(clock)), m_forks(forks_of(nettype))
{
  const cryptonote::network_config &cfg = cryptonote::get_config(nettype);
  chain_block g;
  if (!cryptonote::generate_genesis_block(g.blk, cfg.GENESIS_TX, cfg.GENESIS_NONCE))
    throw std::runtime_error("genesis block could not be built");
  append(std::move(g));
}

std::uint8_t chain_builder::version_at(std::uint64_t height) const
{
  std::uint8_t v = 1;
  for (const auto &f : m_forks)
    if (f.second <= height)
      v = f.first;
  return v;
}

std::int64_t chain_builder::height_of(const crypto::hash &id) const
{
  for (std::size_t i = m_blocks.size(); i-- > 0;)
    if (m_blocks[i].id == id)
      return static_cast<std::int64_t>(i);
  return -1;
}

const chain_block &chain_builder::add_block(const cryptonote::account_public_address &miner,
                                            std::vector<cryptonote::transaction> txs)
{
  const std::uint64_t h = m_blocks.size();
  const std::uint8_t version = version_at(h);
  chain_block b;
  b.blk.major_version = version;
  b.blk.minor_version = version;
  const std::uint64_t prev_time = m_blocks.back().blk.timestamp;
  b.blk.timestamp = m_clock ? m_clock() : prev_time + 120;
  b.blk.prev_id = m_blocks.back().id;
  std::uint64_t fee = 0, txs_weight = 0;
  for (const cryptonote::transaction &tx : txs)
  {
    fee += cryptonote::get_tx_fee(tx);
    txs_weight += weight_of(tx);
  }
  if (!cryptonote::construct_miner_tx(h, 300000, m_generated, txs_weight, fee, miner, b.blk.miner_tx, "", 11,
                                      version))
    throw std::runtime_error("miner transaction could not be built at height " + std::to_string(h));
  for (const cryptonote::transaction &tx : txs)
    b.blk.tx_hashes.push_back(cryptonote::get_transaction_hash(tx));
  b.txs = std::move(txs);
  append(std::move(b));
  return m_blocks.back();
}

void chain_builder::add_blocks(std::size_t count, const cryptonote::account_public_address &miner)
{
  for (std::size_t i = 0; i < count; ++i)
    add_block(miner);
}

void chain_builder::append(chain_block b)
{
  b.blob = cryptonote::block_to_blob(b.blk);
  b.id = cryptonote::get_block_hash(b.blk);
  b.weight = weight_of(b.blk.miner_tx);
  m_generated += cryptonote::get_outs_money_amount(b.blk.miner_tx);
  const std::uint64_t h = m_blocks.size();
  index_outputs(b, h, b.blk.miner_tx, 1);
  for (const cryptonote::transaction &tx : b.txs)
  {
    b.tx_blobs.push_back(cryptonote::tx_to_blob(tx));
    b.weight += weight_of(tx);
    index_outputs(b, h, tx, 1);
  }
  m_blocks.push_back(std::move(b));
}

// The amount an output is counted under: its own for version-1 clear
// outputs, 0 for RingCT, version-2 miner and version-3 outputs, the top
// value for a stake.
void chain_builder::index_outputs(chain_block &b, std::uint64_t height, const cryptonote::transaction &tx, int sign)
{
  std::vector<std::uint64_t> indices;
  const crypto::hash txid = sign > 0 ? cryptonote::get_transaction_hash(tx) : crypto::hash{};
  for (std::size_t i = 0; i < tx.vout.size(); ++i)
  {
    const cryptonote::tx_out &out = tx.vout[i];
    std::uint64_t key = 0;
    if (std::holds_alternative<cryptonote::txout_to_stake>(out.target))
      key = stake_amount_key;
    else if (tx.version == 1)
      key = out.amount;
    std::vector<chain_output> &list = m_outputs[key];
    if (sign < 0)
    {
      list.pop_back();
      continue;
    }
    chain_output o;
    cryptonote::get_output_public_key(out, o.key);
    const bool ringct = tx.version >= 2 && !tx.vin.empty() &&
                        !std::holds_alternative<cryptonote::txin_gen>(tx.vin[0]) &&
                        i < tx.rct_signatures.outPk.size();
    o.commitment = ringct ? tx.rct_signatures.outPk[i].mask : rct::zeroCommit(out.amount);
    o.height = height;
    o.txid = txid;
    indices.push_back(list.size());
    list.push_back(o);
  }
  if (sign > 0)
    b.output_indices.push_back(std::move(indices));
}

const chain_output *chain_builder::output(std::uint64_t amount, std::uint64_t index) const
{
  const auto it = m_outputs.find(amount);
  if (it == m_outputs.end() || index >= it->second.size())
    return nullptr;
  return &it->second[index];
}

built_transfer chain_builder::transfer(const cryptonote::account_keys &from, std::uint64_t height, std::size_t out,
                                       std::vector<cryptonote::tx_destination_entry> dests,
                                       const std::optional<cryptonote::account_public_address> &change,
                                       const std::vector<std::uint8_t> &extra, bool view_tags) const
{
  constexpr std::size_t ring_size = 16;
  const chain_block &b = m_blocks.at(height);
  const cryptonote::transaction &miner = b.blk.miner_tx;
  if (miner.version < 2)
    throw std::runtime_error("only version-2 miner outputs are spent here");
  const std::uint64_t real_global = b.output_indices.at(0).at(out);
  const std::vector<chain_output> &zero = m_outputs.at(0);
  if (zero.size() < ring_size)
    throw std::runtime_error("fewer than 16 outputs on the chain");

  cryptonote::tx_source_entry src;
  src.amount = miner.vout.at(out).amount;
  src.rct = false;
  src.mask = rct::I;
  src.real_out_tx_key = cryptonote::get_tx_pub_key_from_extra(miner);
  src.real_output_in_tx_index = out;
  // Decoys spread over the whole chain, the real one in its sorted place.
  std::vector<std::uint64_t> members{real_global};
  const auto add = [&members](std::uint64_t pick) {
    if (std::find(members.begin(), members.end(), pick) == members.end())
      members.push_back(pick);
  };
  const std::uint64_t step = std::max<std::uint64_t>(1, zero.size() / ring_size);
  for (std::uint64_t pick = 0; members.size() < ring_size && pick < zero.size(); pick += step)
    add(pick);
  for (std::uint64_t pick = 0; members.size() < ring_size; ++pick)
    add(pick);
  std::sort(members.begin(), members.end());
  for (std::size_t m = 0; m < members.size(); ++m)
  {
    const chain_output &o = zero[members[m]];
    rct::ctkey k;
    std::memcpy(k.dest.bytes, &o.key, 32);
    k.mask = o.commitment;
    src.outputs.push_back({members[m], k});
    if (members[m] == real_global)
      src.real_output = m;
  }

  built_transfer t;
  t.sources.push_back(src);
  std::unordered_map<crypto::public_key, cryptonote::subaddress_index> subaddresses;
  subaddresses[from.m_account_address.m_spend_public_key] = {0, 0};
  rct::RCTConfig cfg;
  cfg.range_proof_type = rct::RangeProofType::padded_bulletproof;
  cfg.bp_version = 4;
  std::vector<cryptonote::tx_source_entry> sources = t.sources;
  if (!cryptonote::construct_tx_and_get_tx_key(from, subaddresses, sources, dests, change, extra, t.tx, t.tx_key,
                                               t.additional_keys, true, cfg, view_tags))
    throw std::runtime_error("transfer could not be built");
  t.sources = std::move(sources);
  return t;
}

void chain_builder::pop_to(std::uint64_t height)
{
  if (height == 0)
    height = 1;
  while (m_blocks.size() > height)
  {
    chain_block &b = m_blocks.back();
    for (const cryptonote::transaction &tx : b.txs)
      index_outputs(b, 0, tx, -1);
    index_outputs(b, 0, b.blk.miner_tx, -1);
    m_generated -= cryptonote::get_outs_money_amount(b.blk.miner_tx);
    m_blocks.pop_back();
  }
}
}  // namespace testnode
