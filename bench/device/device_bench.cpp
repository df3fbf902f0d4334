// A run of 10,000 subaddress spend keys from the software device, next to
// libsodium doing the same work per key (the same hash to a scalar, then a
// base multiplication and one addition), timed side by side in each iteration.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "cryptonote_basic/account.h"
#include "device/device_default.h"

namespace
{
constexpr std::uint32_t run_length = 10000;

struct fixture
{
  hw::core::device_default dev;
  cryptonote::account_keys keys;
  std::vector<std::array<unsigned char, 32>> out;

  fixture() : out(run_length)
  {
    crypto::secret_key seed;
    seed.data[0] = 7;
    crypto::generate_keys(keys.m_account_address.m_view_public_key, keys.m_view_secret_key, seed, true);
    seed.data[0] = 8;
    crypto::generate_keys(keys.m_account_address.m_spend_public_key, keys.m_spend_secret_key, seed, true);
    keys.set_device(dev);
    // Touch every page of the anchor's output before anything is timed.
    for (auto &o : out)
      o.fill(1);
  }
};

fixture &get_fixture()
{
  static fixture f;
  return f;
}

// The anchor: per key Hs of the same 48 bytes, m*G and B + m*G with libsodium.
void libsodium_keys(fixture &f, std::uint32_t begin)
{
  unsigned char data[48];
  std::memcpy(data, "SubAddr", 8);
  std::memcpy(data + 8, f.keys.m_view_secret_key.data, 32);
  std::memset(data + 40, 0, 4);
  const auto *B = reinterpret_cast<const unsigned char *>(f.keys.m_account_address.m_spend_public_key.data);
  for (std::uint32_t n = 0; n < run_length; ++n)
  {
    const std::uint32_t minor = begin + n;
    for (int b = 0; b < 4; ++b)
      data[44 + b] = static_cast<unsigned char>(minor >> (8 * b));
    crypto::ec_scalar m;
    crypto::hash_to_scalar(data, sizeof(data), m);
    unsigned char mG[32];
    crypto_scalarmult_ed25519_base_noclamp(mG, reinterpret_cast<const unsigned char *>(m.data));
    crypto_core_ed25519_add(f.out[n].data(), B, mG);
  }
  benchmark::DoNotOptimize(f.out.data());
}

void subaddress_spend_keys_10000(benchmark::State &state)
{
  if (sodium_init() < 0)
  {
    state.SkipWithError("sodium_init failed");
    return;
  }
  fixture &f = get_fixture();
  double device_seconds = 0, anchor_seconds = 0;
  for (auto _ : state)
  {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<crypto::public_key> keys = f.dev.get_subaddress_spend_public_keys(f.keys, 0, 1, 1 + run_length);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(keys.data());
    libsodium_keys(f, 1);
    const auto t2 = std::chrono::steady_clock::now();
    const double device = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(device);
    device_seconds += device;
    anchor_seconds += std::chrono::duration<double>(t2 - t1).count();
    if (std::memcmp(keys.back().data, f.out.back().data(), 32) != 0)
    {
      state.SkipWithError("device and libsodium disagree");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * run_length);
  state.counters["libsodium_ms"] = 1000 * anchor_seconds / static_cast<double>(state.iterations());
  state.counters["device_over_libsodium"] = device_seconds / anchor_seconds;
}
BENCHMARK(subaddress_spend_keys_10000)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
