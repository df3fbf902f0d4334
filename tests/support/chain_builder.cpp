#include "support/chain_builder.h"

#include <limits>
#include <stdexcept>
#include <variant>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/cryptonote_tx_utils.h"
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
  index_outputs(b, b.blk.miner_tx, 1);
  for (const cryptonote::transaction &tx : b.txs)
  {
    b.tx_blobs.push_back(cryptonote::tx_to_blob(tx));
    b.weight += weight_of(tx);
    index_outputs(b, tx, 1);
  }
  m_blocks.push_back(std::move(b));
}

// The amount an output is counted under: its own for version-1 clear
// outputs, 0 for RingCT, version-2 miner and version-3 outputs, the top
// value for a stake.
void chain_builder::index_outputs(chain_block &b, const cryptonote::transaction &tx, int sign)
{
  std::vector<std::uint64_t> indices;
  for (const cryptonote::tx_out &out : tx.vout)
  {
    std::uint64_t key = 0;
    if (std::holds_alternative<cryptonote::txout_to_stake>(out.target))
      key = stake_amount_key;
    else if (tx.version == 1)
      key = out.amount;
    else
      key = 0;
    std::uint64_t &count = m_outputs_per_amount[key];
    if (sign > 0)
      indices.push_back(count++);
    else
      --count;
  }
  if (sign > 0)
    b.output_indices.push_back(std::move(indices));
}

void chain_builder::pop_to(std::uint64_t height)
{
  if (height == 0)
    height = 1;
  while (m_blocks.size() > height)
  {
    chain_block &b = m_blocks.back();
    for (const cryptonote::transaction &tx : b.txs)
      index_outputs(b, tx, -1);
    index_outputs(b, b.blk.miner_tx, -1);
    m_generated -= cryptonote::get_outs_money_amount(b.blk.miner_tx);
    m_blocks.pop_back();
  }
}
}  // namespace testnode
