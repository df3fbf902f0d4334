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
#include "cryptonote_core/vorn_htp_internal.h"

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

crypto::public_key key_named(const char *text)
{
  crypto::secret_key s;
  crypto::hash_to_scalar(text, std::strlen(text), s);
  crypto::public_key p;
  crypto::secret_key_to_public_key(s, p);
  return p;
}

struct chain_store
{
  chain_store()
  {
    store.open(dir.path(), db_open_fast);
    hf.add_fork(1, 0, 0, 0);
    hf.add_fork(16, 1, 0, 1);
    hf.init();
    store.set_hard_fork(&hf);
  }
  test::scratch_dir dir;
  BlockchainLMDB store;
  HardFork hf{store, 1, 0, 0, 0, 10, 0};
};

class block_maker
{
public:
  block make(const crypto::hash &prev, std::uint64_t height, std::uint64_t time) const
  {
    block b;
    b.major_version = 16;
    b.minor_version = 16;
    b.timestamp = time;
    b.prev_id = prev;
    b.miner_tx.version = 2;
    b.miner_tx.vin.push_back(txin_gen{height});
    b.miner_tx.unlock_time = height + 60;
    tx_out out;
    set_tx_out(subsidy(height), output, true, crypto::view_tag{0}, out);
    b.miner_tx.vout.push_back(out);
    add_tx_pub_key_to_extra(b.miner_tx.extra, tx_key);
    return b;
  }

private:
  crypto::public_key output = key_named("output");
  crypto::public_key tx_key = key_named("key");
};

void add(BlockchainDB &store, const std::vector<block> &blocks)
{
  store.block_wtxn_start();
  for (const block &b : blocks)
    store.add_block({b, block_to_blob(b)}, 1000, 1000, difficulty_type(store.height() + 1), genesis_amount, {});
  store.block_wtxn_stop();
}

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
    chain_store chain;
    BlockchainLMDB &store = chain.store;
    replay_cache cache;
    if (kept)
      cache.attach(store);
    const block_maker maker;
    std::uint64_t time = 1709251200;
    block genesis = maker.make({}, 0, time);
    genesis.major_version = 1;
    add(store, {genesis});

    // The anchor: the same blocks parsed from their blobs and written to a
    // second store, the work of taking a round that does not depend on the
    // chain behind it.
    chain_store second;
    add(second.store, {genesis});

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
      add(store, blocks);
      const auto c = clock_type::now();
      std::vector<block> parsed(blobs.size());
      for (std::size_t i = 0; i < blobs.size(); ++i)
        parse_and_validate_block_from_blob(blobs[i], parsed[i]);
      const auto d = clock_type::now();
      add(second.store, parsed);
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
// enough to show it grow.
BENCHMARK(grow_rounds)->Args({30000, 1})->Args({3000, 0})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
