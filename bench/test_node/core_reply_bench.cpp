// A "/getblocks.bin" reply of 16 MiB fetched with curl from the test node
// over a real node core, beside nginx serving the same bytes as a file. The
// chain holds real transfers the core took through its pool and mined in
// full rounds, built once per run: coinbases fanned out twice into sixteen
// outputs each, then spent a hundred at a time, inputs being the cheapest
// bytes to prove. The set-up's cost is printed to standard error.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "blocks_reply.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "hoxa/misc_utils.h"
#include "support/core_chain.h"

namespace
{
using namespace testnode;

constexpr std::size_t reply_bytes = 16777216;
constexpr std::size_t fan_out = 16;
constexpr std::size_t fan_in = 100;

struct owned_output
{
  output_ref ref;
  std::uint64_t amount = 0;
};

// Builds the transfers of one stage on up to eight threads.
template <class F>
std::vector<cryptonote::transaction> build_all(std::size_t count, const F &build)
{
  std::vector<cryptonote::transaction> txs(count);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned n = std::min(8u, hoxa::misc_utils::usable_cores());
  for (unsigned w = 0; w < n; ++w)
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < count; i = next++)
        txs[i] = build(i);
    });
  for (std::thread &t : workers)
    t.join();
  return txs;
}

struct bulk_chain
{
  cryptonote::account_base miner;
  core_chain chain;
  std::uint64_t per_byte = 0;
  std::size_t tx_count = 0, input_count = 0, tx_bytes = 0;

  bulk_chain()
  {
    miner.generate();
    const cryptonote::account_keys &keys = miner.get_keys();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<owned_output> owned;
    for (int r = 0; r < 27; ++r)
      chain.add_block(keys.m_account_address);
    for (std::uint64_t h = 1; h < chain.height(); ++h)
      for (std::size_t out = 0; out < chain.block_at(h).blk.miner_tx.vout.size(); ++out)
        owned.push_back({{h, 0, out}, chain.open_output(keys, {h, 0, out}).first});
    // Past the coinbases' lock, with rings of unlocked outputs.
    chain.add_blocks(81, throwaway_address());
    std::vector<std::uint64_t> levels;
    chain.core().get_blockchain_storage().get_dynamic_base_fee_estimate_2021_scaling(10, levels);
    per_byte = levels.at(0);

    owned = stage(owned, 1, fan_out);
    owned = stage(owned, 1, fan_out);
    // No more inputs than the reply's bytes need, at some 600 bytes each.
    const std::size_t spent = std::min(owned.size() / fan_in * fan_in, reply_bytes / 600);
    owned.resize(spent);
    stage(owned, fan_in, 2);
    chain.restart();
    std::cerr << "bulk chain: " << chain.height() << " blocks, " << tx_count << " transfers, " << input_count
              << " inputs, " << tx_bytes / 1048576.0 << " MiB of transfers, built in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() << " s" << std::endl;
  }

  // Spends `inputs` outputs per transfer into `outputs` equal ones to the
  // miner, mines them all and waits for the new outputs to be spendable.
  std::vector<owned_output> stage(const std::vector<owned_output> &from, std::size_t inputs, std::size_t outputs)
  {
    const cryptonote::account_keys &keys = miner.get_keys();
    const std::size_t count = from.size() / inputs;
    const auto each_of = [&](std::size_t i, std::uint64_t fee) {
      std::uint64_t total = 0;
      for (std::size_t k = i * inputs; k < (i + 1) * inputs; ++k)
        total += from[k].amount;
      return (total - fee) / outputs;
    };
    const auto build = [&](std::size_t i, std::uint64_t fee) {
      std::vector<output_ref> refs;
      for (std::size_t k = i * inputs; k < (i + 1) * inputs; ++k)
        refs.push_back(from[k].ref);
      std::vector<cryptonote::tx_destination_entry> dests(outputs, to(keys.m_account_address, each_of(i, fee)));
      return chain.spend(keys, refs, dests, keys.m_account_address).tx;
    };
    // One transfer of the stage's shape prices all of them.
    const std::uint64_t fee = (cryptonote::get_transaction_weight(build(0, 0)) * per_byte * 2 + 9999) / 10000 * 10000;
    const std::vector<cryptonote::transaction> txs = build_all(count, [&](std::size_t i) { return build(i, fee); });
    std::unordered_map<crypto::hash, std::uint64_t> amounts;
    for (std::size_t i = 0; i < txs.size(); ++i)
    {
      cryptonote::tx_verification_context tvc{};
      if (!chain.submit(txs[i], &tvc))
        throw std::runtime_error("the core refused a bulk transfer of " + std::to_string(inputs) + " inputs:" +
                                 (tvc.m_fee_too_low ? " fee too low" : "") + (tvc.m_too_big ? " too big" : "") +
                                 (tvc.m_invalid_input ? " invalid input" : "") +
                                 (tvc.m_double_spend ? " double spend" : "") +
                                 (tvc.m_verification_failed ? " failed" : ""));
      amounts[cryptonote::get_transaction_hash(txs[i])] = each_of(i, fee);
      tx_bytes += cryptonote::tx_to_blob(txs[i]).size();
      input_count += txs[i].vin.size();
    }
    tx_count += txs.size();
    std::cerr << "stage of " << txs.size() << " transfers in the pool" << std::endl;
    const std::uint64_t first = chain.height();
    while (chain.core().get_pool_transactions_count() > 0)
      if (chain.add_block(throwaway_address()).blk.tx_hashes.empty())
        throw std::runtime_error("a round took none of the pool");
    chain.add_blocks(10, throwaway_address());

    std::vector<owned_output> made;
    for (std::uint64_t h = first; h < chain.height(); ++h)
    {
      const chain_block &b = chain.block_at(h);
      for (std::size_t t = 0; t < b.blk.tx_hashes.size(); ++t)
        for (std::size_t out = 0; out < outputs; ++out)
          made.push_back({{h, t + 1, out}, amounts.at(b.blk.tx_hashes[t])});
    }
    return made;
  }
};

struct setup
{
  bulk_chain bulk;
  testnode_bench::served_blocks served{bulk.chain};

  setup() { std::cerr << "reply: " << served.reply.size() / 1048576.0 << " MiB" << std::endl; }
};

setup &shared()
{
  static setup s;
  return s;
}

void BM_CoreNodeBlocksReply(benchmark::State &state)
{
  testnode_bench::curl(state, shared().served.node_args(), shared().served.reply.size());
}

// The anchor: the same bytes as a static file.
void BM_NginxSameCoreBytes(benchmark::State &state)
{
  testnode_bench::curl(state, shared().served.nginx_args(), shared().served.reply.size());
}

BENCHMARK(BM_CoreNodeBlocksReply)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NginxSameCoreBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
