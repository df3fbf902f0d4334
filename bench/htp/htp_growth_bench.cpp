// A main-network chain grown round by round as the node grows it: each new
// round verified against the stored chain (`verify_round`) and written to the
// store (`add_block`), beside the same blocks parsed and written to a second
// store (the anchor); the counters also set the verification beside the
// parsing alone.
//
// This program stands Keccak in for the scrypt and RandomX proof hashes (the
// linker wraps both): their cost is fixed per round and measured against
// their libraries by htp_bench; what grows with the chain is the replay.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/scratch_dir.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"
#include "htp_chain.h"
#include "smoke.h"

using namespace cryptonote;
using namespace cryptonote::vorn_htp;

extern "C" void __wrap_rx_slow_hash(const char *seedhash, const void *data, size_t length, char *result_hash)
{
  crypto::hash h = crypto::cn_fast_hash(data, length);
  h.data[0] ^= seedhash[0];
  std::memcpy(result_hash, h.data, 32);
}

extern "C" int __wrap_EVP_PBE_scrypt(const char *pass, size_t passlen, const unsigned char *, size_t, uint64_t,
                                     uint64_t, uint64_t, uint64_t, unsigned char *key, size_t keylen)
{
  const crypto::hash h = crypto::cn_fast_hash(pass, passlen);
  std::memcpy(key, h.data, std::min<size_t>(keylen, 32));
  return 1;
}

namespace
{
using clock_type = std::chrono::steady_clock;

double seconds(clock_type::duration d) { return std::chrono::duration<double>(d).count(); }

// Arguments: rounds to grow by, and whether the replay states are kept (as
// the chain object keeps them) or every round replays the whole chain.
void grow_rounds(benchmark::State &state)
{
  const std::uint64_t rounds = static_cast<std::uint64_t>(state.range(0));
  const bool kept = state.range(1) != 0;
  constexpr std::uint64_t window = 100, early = 300;
  for (auto _ : state)
  {
    htpbench::chain_store chain;
    BlockchainLMDB &store = chain.store;
    replay_cache cache;
    if (kept)
      cache.attach(store);
    const htpbench::block_maker maker;
    std::uint64_t time = 1709251200;
    block genesis = maker.make({}, 0, time);
    genesis.major_version = 1;
    chain.add({genesis});

    // The anchor: the same blocks parsed from their blobs and written to a
    // second store, the work of taking a round that does not depend on the
    // chain behind it.
    htpbench::chain_store second;
    second.add({genesis});

    struct part
    {
      double verify = 0, store = 0;
    };
    part all, at_early, at_end;
    double parse = 0, anchor_store = 0;
    for (std::uint64_t r = 0; r < rounds; ++r)
    {
      time += 180;
      // Every fifth round a partial one.
      const std::uint32_t mask = r % 5 == 4 ? 3 : 7;
      const crypto::hash parent = store.top_block_hash();
      std::vector<block> blocks;
      for (unsigned i = 0; i < mask_bits(mask); ++i)
        blocks.push_back(maker.make(parent, store.height() + i, time));
      if (!mine_regtest_round(blocks, store, time, 0, time, mask))
      {
        state.SkipWithError("round not mined");
        return;
      }
      std::vector<blobdata> blobs;
      for (const block &b : blocks)
        blobs.push_back(block_to_blob(b));

      const auto a = clock_type::now();
      std::vector<work_value> work;
      if (!verify_round(blocks, store, time, work))
      {
        state.SkipWithError("round refused");
        return;
      }
      const auto b = clock_type::now();
      chain.add(blocks);
      const auto c = clock_type::now();
      std::vector<block> parsed(blobs.size());
      for (std::size_t i = 0; i < blobs.size(); ++i)
        parse_and_validate_block_from_blob(blobs[i], parsed[i]);
      const auto d = clock_type::now();
      second.add(parsed);
      const auto e = clock_type::now();

      const part p{seconds(b - a), seconds(c - b)};
      all.verify += p.verify;
      all.store += p.store;
      parse += seconds(d - c);
      anchor_store += seconds(e - d);
      if (r >= early && r < early + window)
        at_early = {at_early.verify + p.verify, at_early.store + p.store};
      if (r + window >= rounds)
        at_end = {at_end.verify + p.verify, at_end.store + p.store};
    }
    const double ours = all.verify + all.store;
    state.SetIterationTime(ours);
    state.counters["ratio"] = ours / (parse + anchor_store);
    state.counters["over_parsing"] = ours / parse;
    state.counters["verify_over_parsing"] = all.verify / parse;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["verify_ms"] = all.verify * 1e3;
    state.counters["parse_ms"] = parse * 1e3;
    state.counters["anchor_store_ms"] = anchor_store * 1e3;
    state.counters["verify_us_at_300"] = at_early.verify / window * 1e6;
    state.counters["verify_us_at_end"] = at_end.verify / window * 1e6;
    state.counters["round_us_at_300"] = (at_early.verify + at_early.store) / window * 1e6;
    state.counters["round_us_at_end"] = (at_end.verify + at_end.store) / window * 1e6;
    state.counters["end_over_300"] = (at_end.verify + at_end.store) / (at_early.verify + at_early.store);
    state.counters["verify_end_over_300"] = at_end.verify / at_early.verify;
  }
}
}  // namespace

// Kept states over 30,000 rounds; the whole replay every round over 3,000,
// enough to show it grow. The smoke run's 400 still reach the window at 300.
BENCHMARK(grow_rounds)
    ->Args({vorn_bench::real_or_smoke<std::int64_t>(30000, 400), 1})
    ->Args({vorn_bench::real_or_smoke<std::int64_t>(3000, 400), 0})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
