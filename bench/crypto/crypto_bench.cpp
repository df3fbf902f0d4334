// Our primitives side by side with outside implementations of the same math.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>
#include <vector>

#include "crypto/chacha.h"
#include "crypto/crypto-ops.h"
#include "crypto/crypto.h"
#include "paired.h"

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

// The x8 here is a second full multiply: an upper bound, not our work.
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

// The honest anchor: one multiply by 8a mod l, computed once; for a point
// of the prime-order group the bytes are the same as ours.
void KeyDerivation_VsSodiumNoclampEightA(benchmark::State &state)
{
  unsigned char eight[32] = {8}, eight_a[32], out[32];
  crypto_core_ed25519_scalar_mul(eight_a, eight, u8(fx().a.data));
  crypto::key_derivation d;
  crypto::generate_key_derivation(fx().R, fx().a, d);
  if (crypto_scalarmult_ed25519_noclamp(out, eight_a, u8(fx().R.data)) != 0 || memcmp(out, d.data, 32) != 0)
  {
    state.SkipWithError("anchor differs from ours");
    return;
  }
  vorn_bench::paired(
      state, 16,
      [&] {
        crypto::generate_key_derivation(fx().R, fx().a, d);
        benchmark::DoNotOptimize(d);
      },
      [&] {
        if (crypto_scalarmult_ed25519_noclamp(out, eight_a, u8(fx().R.data)) != 0)
          abort();
        benchmark::DoNotOptimize(out);
      });
}
BENCHMARK(KeyDerivation_VsSodiumNoclampEightA)->UseManualTime();

// For scale: the same secret times a point on the other curve form.
void KeyDerivation_VsX25519(benchmark::State &state)
{
  unsigned char q[32], n[32], p[32];
  crypto_scalarmult_base(p, u8(fx().a.data));
  memcpy(n, fx().a.data, 32);
  crypto::key_derivation d;
  vorn_bench::paired(
      state, 16,
      [&] {
        crypto::generate_key_derivation(fx().R, fx().a, d);
        benchmark::DoNotOptimize(d);
      },
      [&] {
        if (crypto_scalarmult(q, n, p) != 0)
          abort();
        benchmark::DoNotOptimize(q);
      });
}
BENCHMARK(KeyDerivation_VsX25519)->UseManualTime();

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

// The same work in turns: the per-output scalar, its multiple of G and the
// sum with the spend key (libsodium decodes both points of its sum).
void DerivePublicKey_VsSodiumBaseMultPlusAdd(benchmark::State &state)
{
  crypto::public_key ours;
  unsigned char sG[32], out[32];
  size_t index = 0;
  crypto::derive_public_key(fx().d, 3, fx().A, ours);
  {
    crypto::ec_scalar s;
    crypto::derivation_to_scalar(fx().d, 3, s);
    if (crypto_scalarmult_ed25519_base_noclamp(sG, u8(s.data)) != 0 ||
        crypto_core_ed25519_add(out, sG, u8(fx().A.data)) != 0 || memcmp(out, ours.data, 32) != 0)
    {
      state.SkipWithError("anchor differs from ours");
      return;
    }
  }
  vorn_bench::paired(
      state, 16,
      [&] {
        crypto::derive_public_key(fx().d, index++ & 15, fx().A, ours);
        benchmark::DoNotOptimize(ours);
      },
      [&] {
        crypto::ec_scalar s;
        crypto::derivation_to_scalar(fx().d, index++ & 15, s);
        if (crypto_scalarmult_ed25519_base_noclamp(sG, u8(s.data)) != 0 ||
            crypto_core_ed25519_add(out, sG, u8(fx().A.data)) != 0)
          abort();
        benchmark::DoNotOptimize(out);
      });
}
BENCHMARK(DerivePublicKey_VsSodiumBaseMultPlusAdd)->UseManualTime();

// The scanning candidate: the output key less the per-output multiple of G.
void DeriveSubaddressPublicKey_VsSodiumBaseMultMinusSub(benchmark::State &state)
{
  crypto::public_key ours;
  unsigned char sG[32], out[32];
  size_t index = 0;
  crypto::derive_subaddress_public_key(fx().A, fx().d, 3, ours);
  {
    crypto::ec_scalar s;
    crypto::derivation_to_scalar(fx().d, 3, s);
    if (crypto_scalarmult_ed25519_base_noclamp(sG, u8(s.data)) != 0 ||
        crypto_core_ed25519_sub(out, u8(fx().A.data), sG) != 0 || memcmp(out, ours.data, 32) != 0)
    {
      state.SkipWithError("anchor differs from ours");
      return;
    }
  }
  vorn_bench::paired(
      state, 16,
      [&] {
        crypto::derive_subaddress_public_key(fx().A, fx().d, index++ & 15, ours);
        benchmark::DoNotOptimize(ours);
      },
      [&] {
        crypto::ec_scalar s;
        crypto::derivation_to_scalar(fx().d, index++ & 15, s);
        if (crypto_scalarmult_ed25519_base_noclamp(sG, u8(s.data)) != 0 ||
            crypto_core_ed25519_sub(out, u8(fx().A.data), sG) != 0)
          abort();
        benchmark::DoNotOptimize(out);
      });
}
BENCHMARK(DeriveSubaddressPublicKey_VsSodiumBaseMultMinusSub)->UseManualTime();

// The key image: hash of the public key mapped to the curve, times 8, times
// the secret. The anchor hashes alike and uses libsodium's own map to the
// curve (which clears the cofactor too) and its variable-base product, which
// also checks the point's subgroup; the points differ, the work is alike.
void KeyImage_VsSodiumFromUniformNoclamp(benchmark::State &state)
{
  crypto::key_image image;
  unsigned char point[32], out[32];
  vorn_bench::paired(
      state, 16,
      [&] {
        crypto::generate_key_image(fx().A, fx().a, image);
        benchmark::DoNotOptimize(image);
      },
      [&] {
        crypto::hash h;
        crypto::cn_fast_hash(fx().A.data, 32, h);
        if (crypto_core_ed25519_from_uniform(point, u8(h.data)) != 0 ||
            crypto_scalarmult_ed25519_noclamp(out, u8(fx().a.data), point) != 0)
          abort();
        benchmark::DoNotOptimize(out);
      });
}
BENCHMARK(KeyImage_VsSodiumFromUniformNoclamp)->UseManualTime();

// Against SHA3-256 (the same permutation) through a context made once and
// reused, so the anchor carries no per-call set-up.
void FastHash_VsOpenSslSha3(benchmark::State &state)
{
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<char> data(n, 'v');
  crypto::hash h;
  unsigned char md[32];
  unsigned len = 0;
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  const EVP_MD *sha3 = EVP_sha3_256();
  const size_t batch = n >= 65536 ? 1 : n >= 1024 ? 16 : 256;
  vorn_bench::paired(
      state, batch,
      [&] {
        crypto::cn_fast_hash(data.data(), data.size(), h);
        benchmark::DoNotOptimize(h);
      },
      [&] {
        EVP_DigestInit_ex(ctx, sha3, nullptr);
        EVP_DigestUpdate(ctx, data.data(), data.size());
        EVP_DigestFinal_ex(ctx, md, &len);
        benchmark::DoNotOptimize(md);
      });
  EVP_MD_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * batch * n));
}
BENCHMARK(FastHash_VsOpenSslSha3)->Arg(32)->Arg(200)->Arg(1024)->Arg(65536)->UseManualTime();

// One-shot EVP_Digest fetches and frees a context on every call; kept to
// show that cost, not as the floor.
void FastHash1K_OpenSslSha3OneShot(benchmark::State &state)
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
BENCHMARK(FastHash1K_OpenSslSha3OneShot);

void Signature_CheckOurs(benchmark::State &state)
{
  crypto::hash msg{};
  crypto::signature sig;
  crypto::generate_signature(msg, fx().A, fx().a, sig);
  for (auto _ : state)
    benchmark::DoNotOptimize(crypto::check_signature(msg, fx().A, sig));
}
BENCHMARK(Signature_CheckOurs);

// Buffers are made and touched once, outside the timing. Also makes sure
// libsodium has picked its fast code, whichever benchmarks run.
std::vector<unsigned char> &filled(size_t n, unsigned char v)
{
  if (sodium_init() < 0)
    abort();
  static std::vector<unsigned char> in, out;
  auto &b = v ? in : out;
  if (b.size() < n)
    b.assign(n, v);
  return b;
}

void Chacha20_VsSodium(benchmark::State &state)
{
  const size_t n = static_cast<size_t>(state.range(0));
  auto &in = filled(n, 1);
  auto &out = filled(n, 0);
  crypto::chacha_key key;
  crypto::chacha_iv iv{};
  const size_t batch = n >= (1u << 20) ? 1 : 64;
  vorn_bench::paired(
      state, batch,
      [&] {
        crypto::chacha20(in.data(), n, key, iv, reinterpret_cast<char *>(out.data()));
        benchmark::ClobberMemory();
      },
      [&] {
        crypto_stream_chacha20_xor(out.data(), in.data(), n, iv.data, key.data());
        benchmark::ClobberMemory();
      });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * batch * n));
}
BENCHMARK(Chacha20_VsSodium)->Arg(4096)->Arg(1 << 20)->Arg(64 << 20)->UseManualTime();

// ChaCha8 against our own ChaCha20: the goal is near 8/20 = 0.4.
void Chacha8_VsOurChacha20(benchmark::State &state)
{
  const size_t n = static_cast<size_t>(state.range(0));
  auto &in = filled(n, 1);
  auto &out = filled(n, 0);
  crypto::chacha_key key;
  crypto::chacha_iv iv{};
  vorn_bench::paired(
      state, 1,
      [&] {
        crypto::chacha8(in.data(), n, key, iv, reinterpret_cast<char *>(out.data()));
        benchmark::ClobberMemory();
      },
      [&] {
        crypto::chacha20(in.data(), n, key, iv, reinterpret_cast<char *>(out.data()));
        benchmark::ClobberMemory();
      });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(Chacha8_VsOurChacha20)->Arg(1 << 20)->UseManualTime();
} // namespace
