// Our primitives side by side with outside implementations of the same math.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>
#include <vector>

#include "crypto/chacha.h"
#include "crypto/crypto-ops.h"
#include "crypto/crypto.h"

namespace
{
struct fixture
{
  crypto::secret_key a;
  crypto::public_key A, R;
  crypto::key_derivation d;
  fixture()
  {
    if (sodium_init() < 0)
      abort();
    crypto::secret_key r;
    crypto::generate_keys(A, a);
    crypto::generate_keys(R, r);
    crypto::generate_key_derivation(R, a, d);
  }
};

const fixture &fx()
{
  static const fixture f;
  return f;
}

const unsigned char *u8(const void *p) { return static_cast<const unsigned char *>(p); }

void KeyDerivation_Ours(benchmark::State &state)
{
  crypto::key_derivation d;
  for (auto _ : state)
  {
    crypto::generate_key_derivation(fx().R, fx().a, d);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(KeyDerivation_Ours);

void KeyDerivation_SodiumNoclampTimes8(benchmark::State &state)
{
  unsigned char aR[32], out[32], eight[32] = {8};
  for (auto _ : state)
  {
    if (crypto_scalarmult_ed25519_noclamp(aR, u8(fx().a.data), u8(fx().R.data)) != 0 ||
        crypto_scalarmult_ed25519_noclamp(out, eight, aR) != 0)
      state.SkipWithError("refused point");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(KeyDerivation_SodiumNoclampTimes8);

void DerivePublicKey_Ours(benchmark::State &state)
{
  crypto::public_key out;
  size_t index = 0;
  for (auto _ : state)
  {
    crypto::derive_public_key(fx().d, index++ & 15, fx().A, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(DerivePublicKey_Ours);

void DerivePublicKey_SodiumBaseMultPlusAdd(benchmark::State &state)
{
  unsigned char sG[32], out[32];
  size_t index = 0;
  for (auto _ : state)
  {
    crypto::ec_scalar s;
    crypto::derivation_to_scalar(fx().d, index++ & 15, s);
    crypto_scalarmult_ed25519_base_noclamp(sG, u8(s.data));
    crypto_core_ed25519_add(out, sG, u8(fx().A.data));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(DerivePublicKey_SodiumBaseMultPlusAdd);

void FastHash1K_Ours(benchmark::State &state)
{
  std::vector<char> data(1024, 'v');
  crypto::hash h;
  for (auto _ : state)
  {
    crypto::cn_fast_hash(data.data(), data.size(), h);
    benchmark::DoNotOptimize(h);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(FastHash1K_Ours);

void FastHash1K_OpenSslSha3(benchmark::State &state)
{
  std::vector<char> data(1024, 'v');
  unsigned char md[32];
  unsigned len = 0;
  for (auto _ : state)
  {
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha3_256(), nullptr);
    benchmark::DoNotOptimize(md);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(FastHash1K_OpenSslSha3);

void Signature_CheckOurs(benchmark::State &state)
{
  crypto::hash msg{};
  crypto::signature sig;
  crypto::generate_signature(msg, fx().A, fx().a, sig);
  for (auto _ : state)
    benchmark::DoNotOptimize(crypto::check_signature(msg, fx().A, sig));
}
BENCHMARK(Signature_CheckOurs);

void Chacha20_4K_Ours(benchmark::State &state)
{
  std::vector<char> data(4096, 1), out(4096);
  crypto::chacha_key key;
  crypto::chacha_iv iv{};
  for (auto _ : state)
  {
    crypto::chacha20(data.data(), data.size(), key, iv, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(Chacha20_4K_Ours);

void Chacha20_4K_Sodium(benchmark::State &state)
{
  std::vector<unsigned char> data(4096, 1), out(4096), key(32, 0), iv(8, 0);
  for (auto _ : state)
  {
    crypto_stream_chacha20_xor(out.data(), data.data(), data.size(), iv.data(), key.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(Chacha20_4K_Sodium);
} // namespace
