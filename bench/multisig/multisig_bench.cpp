// The group key of a 7-of-14 group beside OpenSSL's SHA3-256 over as many
// bytes in as many calls (same permutation and rate), and a 2-of-2 multisig
// transaction beside an ordinary one of the same shape.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "crypto/keccak.h"
#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/cryptonote_tx_utils.h"
#include "multisig/multisig_account.h"
#include "multisig/multisig_kex_internal.h"
#include "multisig/multisig_tx_builder_ringct.h"
#include "paired.h"
#include "ringct/rctOps.h"

namespace
{
crypto::secret_key random_secret()
{
  crypto::secret_key k;
  const rct::key r = rct::skGen();
  std::memcpy(k.data, r.bytes, 32);
  return k;
}

crypto::public_key public_of(const crypto::secret_key &k)
{
  crypto::public_key p;
  crypto::secret_key_to_public_key(k, p);
  return p;
}

// 7-of-14: C(14, 8) = 3003 final keys, 1716 of them held by the local signer.
void BM_group_key_7_of_14_vs_sha3(benchmark::State &state)
{
  std::vector<crypto::public_key> others;
  for (int i = 0; i < 3003 - 1716; ++i)
    others.push_back(public_of(random_secret()));
  std::vector<crypto::secret_key> shares_given;
  for (int i = 0; i < 1716; ++i)
    shares_given.push_back(random_secret());
  std::vector<crypto::secret_key> shares = shares_given;

  // The anchor hashes the same bytes per call: the key, the 3003 keys, the separator.
  const std::size_t message = 32 * (3003 + 2);
  std::vector<unsigned char> buffer(message, 0x5a);
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  const EVP_MD *sha3 = EVP_sha3_256();
  unsigned char digest[32];

  vorn_bench::paired(
      state, 1,
      [&] {
        std::copy(shares_given.begin(), shares_given.end(), shares.begin());
        benchmark::DoNotOptimize(multisig::generate_multisig_aggregate_key(others, shares));
      },
      [&] {
        for (int i = 0; i < 3003; ++i)
        {
          buffer[0] = static_cast<unsigned char>(i);
          EVP_DigestInit_ex(ctx, sha3, nullptr);
          EVP_DigestUpdate(ctx, buffer.data(), buffer.size());
          EVP_DigestFinal_ex(ctx, digest, nullptr);
          benchmark::DoNotOptimize(digest);
        }
      });
  EVP_MD_CTX_free(ctx);
}
// The floor of the row above: the chain's Keccak alone over the same bytes.
void BM_keccak_floor_vs_sha3(benchmark::State &state)
{
  const std::size_t message = 32 * (3003 + 2);
  std::vector<unsigned char> buffer(message, 0x5a);
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  const EVP_MD *sha3 = EVP_sha3_256();
  unsigned char digest[32];
  vorn_bench::paired(
      state, 1,
      [&] {
        for (int i = 0; i < 3003; ++i)
        {
          buffer[0] = static_cast<unsigned char>(i);
          keccak(buffer.data(), buffer.size(), digest, 32);
          benchmark::DoNotOptimize(digest);
        }
      },
      [&] {
        for (int i = 0; i < 3003; ++i)
        {
          buffer[0] = static_cast<unsigned char>(i);
          EVP_DigestInit_ex(ctx, sha3, nullptr);
          EVP_DigestUpdate(ctx, buffer.data(), buffer.size());
          EVP_DigestFinal_ex(ctx, digest, nullptr);
          benchmark::DoNotOptimize(digest);
        }
      });
  EVP_MD_CTX_free(ctx);
}
BENCHMARK(BM_keccak_floor_vs_sha3)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK(BM_group_key_7_of_14_vs_sha3)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
} // namespace
