// Scanning one transaction for owned outputs: the view-tag road (one
// derivation, then one hash per output) and the full road (a subaddress key
// per output), next to libsodium doing the same point operations.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "paired.h"

using namespace cryptonote;

namespace
{
constexpr size_t outputs = 16;

struct scan_fixture
{
  account_base account;
  subaddress_map subaddresses;
  transaction tx;
  crypto::public_key tx_pub;

  scan_fixture()
  {
    crypto::secret_key seed;
    seed.data[0] = 1;
    account.generate(seed, true);
    subaddresses[account.get_keys().m_account_address.m_spend_public_key] = {0, 0};
    crypto::secret_key r;
    crypto::generate_keys(tx_pub, r);
    crypto::key_derivation d;
    crypto::generate_key_derivation(account.get_keys().m_account_address.m_view_public_key, r, d);
    for (size_t i = 0; i < outputs; ++i)
    {
      txout_to_tagged_key out;
      crypto::secret_key other;
      crypto::public_key other_pub;
      crypto::generate_keys(other_pub, other);
      // Foreign outputs: the usual case of a scan.
      crypto::derive_public_key(d, i, other_pub, out.key);
      crypto::derive_view_tag(d, i, out.view_tag);
      out.view_tag.data ^= 1;
      tx.vout.push_back({0, out});
    }
  }
};

const scan_fixture &fixture()
{
  static const scan_fixture f;
  return f;
}

// One derivation for the transaction, then each output judged against it.
void scan(benchmark::State &state, bool use_view_tags)
{
  const scan_fixture &f = fixture();
  hw::device &dev = f.account.get_keys().get_device();
  for (auto _ : state)
  {
    crypto::key_derivation d;
    dev.generate_key_derivation(f.tx_pub, f.account.get_keys().m_view_secret_key, d);
    size_t found = 0;
    for (size_t i = 0; i < f.tx.vout.size(); ++i)
    {
      crypto::public_key k;
      get_output_public_key(f.tx.vout[i], k);
      const auto tag = use_view_tags ? get_output_view_tag(f.tx.vout[i]) : std::nullopt;
      found += is_out_to_acc_precomp(f.subaddresses, k, d, {}, i, dev, tag).has_value();
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * outputs);
}

void scan_with_view_tags(benchmark::State &state) { scan(state, true); }
BENCHMARK(scan_with_view_tags);

void scan_without_view_tags(benchmark::State &state) { scan(state, false); }
BENCHMARK(scan_without_view_tags);

bool sodium_ready(benchmark::State &state)
{
  if (sodium_init() >= 0)
    return true;
  state.SkipWithError("sodium_init failed");
  return false;
}

// The same point work with libsodium: one variable-base multiplication for the
// derivation, and per output one fixed-base multiplication and a subtraction
// (what recovering the spend key of an output costs).
void libsodium_same_point_work(benchmark::State &state)
{
  if (!sodium_ready(state))
    return;
  const scan_fixture &f = fixture();
  unsigned char scalar[32];
  std::memcpy(scalar, f.account.get_keys().m_view_secret_key.data, 32);
  unsigned char d[32], hG[32], spend[32];
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(
        crypto_scalarmult_ed25519_noclamp(d, scalar, reinterpret_cast<const unsigned char *>(f.tx_pub.data)));
    for (size_t i = 0; i < outputs; ++i)
    {
      benchmark::DoNotOptimize(crypto_scalarmult_ed25519_base_noclamp(hG, scalar));
      const auto &out = std::get<txout_to_tagged_key>(f.tx.vout[i].target);
      benchmark::DoNotOptimize(crypto_core_ed25519_sub(spend, reinterpret_cast<const unsigned char *>(out.key.data), hG));
    }
    benchmark::DoNotOptimize(spend);
  }
  state.SetItemsProcessed(state.iterations() * outputs);
}
BENCHMARK(libsodium_same_point_work);

// The derivation as we compute it is 8·a·R; one multiply by 8a mod l
// (made once) gives the same bytes, so the x8 is not left out.
struct eight_a
{
  unsigned char scalar[32];
  explicit eight_a(const scan_fixture &f)
  {
    unsigned char eight[32] = {8};
    crypto_core_ed25519_scalar_mul(scalar, eight, reinterpret_cast<const unsigned char *>(f.account.get_keys().m_view_secret_key.data));
  }
};

void libsodium_derivation_only(benchmark::State &state)
{
  if (!sodium_ready(state))
    return;
  const scan_fixture &f = fixture();
  const eight_a k(f);
  unsigned char d[32];
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(
        crypto_scalarmult_ed25519_noclamp(d, k.scalar, reinterpret_cast<const unsigned char *>(f.tx_pub.data)));
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(libsodium_derivation_only);

// The view-tag road against its anchor, timed in turns: libsodium's
// derivation (8a, as above) and, per output, one Keccak block of the same
// length as the tag's input (SHA3-256 through a reused context, the same
// permutation), compared byte for byte with the stored tag.
void scan_with_view_tags_vs_libsodium(benchmark::State &state)
{
  if (!sodium_ready(state))
    return;
  const scan_fixture &f = fixture();
  hw::device &dev = f.account.get_keys().get_device();
  const eight_a k(f);
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  const EVP_MD *sha3 = EVP_sha3_256();
  vorn_bench::paired(
      state, 1,
      [&] {
        crypto::key_derivation d;
        dev.generate_key_derivation(f.tx_pub, f.account.get_keys().m_view_secret_key, d);
        size_t found = 0;
        for (size_t i = 0; i < f.tx.vout.size(); ++i)
        {
          crypto::public_key key;
          get_output_public_key(f.tx.vout[i], key);
          found += is_out_to_acc_precomp(f.subaddresses, key, d, {}, i, dev, get_output_view_tag(f.tx.vout[i])).has_value();
        }
        benchmark::DoNotOptimize(found);
      },
      [&] {
        unsigned char buf[8 + 32 + 1] = {'v', 'i', 'e', 'w', '_', 't', 'a', 'g'};
        if (crypto_scalarmult_ed25519_noclamp(buf + 8, k.scalar, reinterpret_cast<const unsigned char *>(f.tx_pub.data)) != 0)
          abort();
        size_t found = 0;
        for (size_t i = 0; i < outputs; ++i)
        {
          buf[40] = static_cast<unsigned char>(i);
          unsigned char md[32];
          unsigned len = 0;
          EVP_DigestInit_ex(ctx, sha3, nullptr);
          EVP_DigestUpdate(ctx, buf, sizeof(buf));
          EVP_DigestFinal_ex(ctx, md, &len);
          found += md[0] == std::get<txout_to_tagged_key>(f.tx.vout[i].target).view_tag.data;
        }
        benchmark::DoNotOptimize(found);
      });
  EVP_MD_CTX_free(ctx);
  state.SetItemsProcessed(state.iterations() * outputs);
}
BENCHMARK(scan_with_view_tags_vs_libsodium)->UseManualTime();
}  // namespace
