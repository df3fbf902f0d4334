// The HTP proof hashes beside the bare library calls on the same bytes, and
// the chain replay beside reading and parsing the blocks it reads from the
// same chain store.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <randomx.h>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/scratch_dir.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"
#include "htp_chain.h"
#include "smoke.h"
#include "paired.h"

using namespace cryptonote;
using namespace cryptonote::vorn_htp;

namespace
{
crypto::hash named(const char *text) { return crypto::cn_fast_hash(text, std::strlen(text)); }

// OpenSSL at its quickest: the digest fetched once, one context reused.
struct openssl_sha256d
{
  EVP_MD *md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  ~openssl_sha256d()
  {
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
  }
  void once(const void *data, std::size_t size, unsigned char *out)
  {
    unsigned int length = 0;
    EVP_DigestInit_ex2(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, data, size);
    EVP_DigestFinal_ex(ctx, out, &length);
  }
  void operator()(const std::string &bytes, unsigned char *out)
  {
    unsigned char first[32];
    once(bytes.data(), bytes.size(), first);
    once(first, 32, out);
  }
};

struct proof_inputs
{
  Proof proof{1700000000, 0, 0};
  uint512 target = (uint512(1) << 254) - 1;
  crypto::hash previous = named("previous"), commitment = named("commitment"), seed = named("seed");
};

// The anchor hashes the transaction and the header it proves, as ours does.
void sha256d_proof(benchmark::State &state)
{
  proof_inputs in;
  const std::string tx = bitcoin_transaction(in.commitment, in.proof);
  const std::string header = bitcoin_header(0, in.proof, in.target, in.previous, in.commitment);
  openssl_sha256d dsha;
  unsigned char out[32];
  vorn_bench::paired(
      state, 256,
      [&] {
        ++in.proof.nonce;
        benchmark::DoNotOptimize(proof_hash(0, in.proof, in.target, in.previous, in.commitment, in.seed));
      },
      [&] {
        dsha(tx, out);
        dsha(header, out);
        benchmark::DoNotOptimize(out);
      });
}

void scrypt_proof(benchmark::State &state)
{
  proof_inputs in;
  const std::string tx = bitcoin_transaction(in.commitment, in.proof);
  const std::string header = bitcoin_header(1, in.proof, in.target, in.previous, in.commitment);
  openssl_sha256d dsha;
  unsigned char out[32];
  vorn_bench::paired(
      state, 16,
      [&] {
        ++in.proof.nonce;
        benchmark::DoNotOptimize(proof_hash(1, in.proof, in.target, in.previous, in.commitment, in.seed));
      },
      [&] {
        dsha(tx, out);
        EVP_PBE_scrypt(header.data(), header.size(), reinterpret_cast<const unsigned char *>(header.data()),
                       header.size(), 1024, 1, 1, 1048576, out, 32);
        benchmark::DoNotOptimize(out);
      });
}

void randomx_proof(benchmark::State &state)
{
  proof_inputs in;
  const std::string blob = randomx_blob(in.proof, in.previous, in.commitment);
  const randomx_flags flags = randomx_get_flags();
  randomx_cache *cache = randomx_alloc_cache(flags);
  randomx_init_cache(cache, in.seed.data, 32);
  randomx_vm *vm = randomx_create_vm(flags, cache, nullptr);
  proof_hash(2, in.proof, in.target, in.previous, in.commitment, in.seed);  // seeds the glue's cache
  unsigned char out[32];
  vorn_bench::paired(
      state, vorn_bench::real_or_smoke<std::size_t>(4, 1),
      [&] {
        ++in.proof.nonce;
        benchmark::DoNotOptimize(proof_hash(2, in.proof, in.target, in.previous, in.commitment, in.seed));
      },
      [&] {
        randomx_calculate_hash(vm, blob.data(), blob.size(), out);
        benchmark::DoNotOptimize(out);
      });
  randomx_destroy_vm(vm);
  randomx_release_cache(cache);
}

// Argument 0: full rounds exactly 180 s apart, so no target moves. Argument
// 1: full rounds 120 s to 239 s apart and every tenth round a partial one,
// so half the rounds move all three targets up or down.
void replay_10000(benchmark::State &state)
{
  const bool varied = state.range(0) != 0;
  htpbench::chain_store chain;
  BlockchainLMDB &store = chain.store;
  const htpbench::block_maker maker;
  std::uint64_t time = 1709251200;
  // Block 0 stays below version 4, which the store requires of it.
  block genesis = maker.make({}, 0, time);
  genesis.major_version = 1;
  chain.add({genesis});
  constexpr std::uint32_t partial_masks[3] = {3, 5, 6};
  const std::uint64_t blocks_wanted = vorn_bench::real_or_smoke<std::uint64_t>(10000, 1000);
  for (std::uint64_t n = 0; store.height() < blocks_wanted; ++n)
  {
    const std::uint32_t mask = varied && n % 10 == 9 ? partial_masks[n / 10 % 3] : 7;
    // A partial round comes at least 180 s after the one before.
    time += !varied ? 180 : mask == 7 ? 120 + (n * 7919) % 120 : 180 + (n * 7919) % 60;
    chain.add_round(maker, mask, time);
  }
  const crypto::hash tip = store.top_block_hash();
  const std::uint64_t height = store.height();
  vorn_bench::paired(
      state, 1,
      [&] {
        State s;
        if (!load_parent(store, tip, s))
          state.SkipWithError("replay failed");
        benchmark::DoNotOptimize(s.height);
      },
      [&] {
        db_rtxn_guard txn(store);
        for (std::uint64_t h = 0; h < height; ++h)
        {
          block b;
          parse_and_validate_block_from_blob(store.get_block_blob_from_height(h), b);
          benchmark::DoNotOptimize(b.nonce);
        }
      });
}
}  // namespace

BENCHMARK(sha256d_proof)->UseManualTime();
BENCHMARK(scrypt_proof)->UseManualTime();
BENCHMARK(randomx_proof)->UseManualTime();
BENCHMARK(replay_10000)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
