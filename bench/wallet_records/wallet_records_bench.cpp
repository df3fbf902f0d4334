// Storing and loading a large cache body: the wallet's own form, the same
// records through Boost's binary archive, and a plain copy of the body.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "boost_forms.h"
#include "crypto/chacha.h"
#include "paired.h"
#include "smoke.h"

namespace
{
using tools::wallet2_records;

// Owned outputs fill the transfers; the history count is split evenly between payments and
// confirmed transfers, so a full run has 25,000 of each.
const std::size_t owned_outputs = vorn_bench::real_or_smoke<std::size_t>(100000, 1000);
const std::size_t history_records = vorn_bench::real_or_smoke<std::size_t>(50000, 500);

// Fills a value with a repeatable byte pattern, so T must be trivially copyable. Seed 1 starts
// with the bytes 131, 138; seed 256 starts with 1, 8, where without the last term it would equal
// seed 0. The seed only shifts all bytes by one common amount, so there are at most 256 different
// values per type, and callers that need unique keys must add their own counter.
template <class T> T filled(std::uint32_t seed)
{
  T v;
  unsigned char *p = reinterpret_cast<unsigned char *>(&v);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    p[i] = static_cast<unsigned char>(seed * 131 + i * 7 + (seed >> 8));
  return v;
}

// One input with 16 ring offsets, two outputs and 44 bytes of extra. It uses only the key input
// and tagged-key output kinds, which the Boost templates rely on.
cryptonote::transaction_prefix make_prefix(std::uint32_t seed)
{
  cryptonote::transaction_prefix p;
  p.version = 2;
  cryptonote::txin_to_key in;
  in.key_offsets.assign(16, seed + 1);
  in.k_image = filled<crypto::key_image>(seed);
  p.vin.push_back(std::move(in));
  for (int o = 0; o < 2; ++o)
  {
    cryptonote::tx_out out;
    out.target = cryptonote::txout_to_tagged_key{filled<crypto::public_key>(seed + o), filled<crypto::view_tag>(seed)};
    p.vout.push_back(out);
  }
  p.extra.assign(44, static_cast<std::uint8_t>(seed));
  return p;
}

// Holds the same records three ways: as the wallet's cache state, as Boost's plain lists, and as
// the serialized body that the loads and copies start from.
struct fixture
{
  tools::wallet2_cache_state cache;
  bench_boost::records boost_records;
  std::string body;

  fixture()
  {
    cache.m_transfers.reserve(owned_outputs);
    for (std::uint32_t i = 0; i < owned_outputs; ++i)
    {
      wallet2_records::transfer_details td;
      td.m_block_height = 1000000 + i;
      td.m_tx = make_prefix(i);
      td.m_txid = filled<crypto::hash>(i);
      td.m_global_output_index = 90000000 + i;
      td.m_key_image = filled<crypto::key_image>(i + 1);
      td.m_mask = filled<rct::key>(i + 2);
      td.m_amount = 1000000000ull + i;
      td.m_rct = td.m_key_image_known = true;
      td.m_subaddr_index = {0, i % 50};
      td.m_uses = {{td.m_block_height + 10, filled<crypto::hash>(i + 3)}};
      cache.m_transfers.push_back(td);
      crypto::key_image ki = td.m_key_image;
      // The first four bytes become the counter, since filled alone repeats and the map would then
      // keep at most 256 entries. The transfer itself keeps the key image without the counter.
      std::memcpy(&ki, &i, sizeof(i));
      cache.m_key_images[ki] = i;
    }
    for (std::uint32_t i = 0; i < history_records; ++i)
    {
      crypto::hash id = filled<crypto::hash>(i + 7);
      // Makes the id unique in the same way, so that confirmed transfers do not replace one
      // another in the map.
      std::memcpy(&id, &i, sizeof(i));
      // Odd numbers become payments and even ones confirmed transfers.
      if (i % 2)
      {
        wallet2_records::payment_details p;
        p.m_tx_hash = id;
        p.m_amount = 5000 + i;
        p.m_amounts = {p.m_amount};
        p.m_block_height = 1000000 + i;
        p.m_timestamp = 1700000000 + i;
        // Keys repeat between payments: i = 1 and i = 1001 use the same one.
        cache.m_payments.insert({filled<crypto::hash>(i % 1000), p});
        boost_records.payments.push_back(p);
      }
      else
      {
        wallet2_records::confirmed_transfer_details c;
        c.m_tx = make_prefix(i);
        // In and out differ by 1000 in every record.
        c.m_amount_in = 10000 + i;
        c.m_amount_out = 9000 + i;
        c.m_change = 500;
        c.m_block_height = 1000000 + i;
        cryptonote::tx_destination_entry d;
        d.address_text = "destination address text of typical length, ninety-five characters or so......";
        d.amount = 8500;
        c.m_dests = {d};
        c.m_subaddr_account = 0;
        c.m_subaddr_indices = {0};
        c.m_rings = {{filled<crypto::key_image>(i), std::vector<std::uint64_t>(16, 1000 + i)}};
        cache.m_confirmed_txs[id] = c;
        boost_records.confirmed.push_back(c);
      }
    }
    boost_records.transfers = cache.m_transfers;
    // This body is the reference for the sizes and the loads. A throw here leaves the static in
    // data() unbuilt, so a later call would try again.
    if (!serialization::dump_binary(cache, body))
      throw std::runtime_error("body did not serialize");
  }
};

// Built on the first call. The benchmarks call it before their timing loop, so building the
// records is not measured.
const fixture &data()
{
  static const fixture f;
  return f;
}

// Buffers are kept between iterations so these measure the code; what a
// fresh buffer's first touch adds is shown on its own line.
void store_body(benchmark::State &state)
{
  const fixture &f = data();
  hoxa::wiped_string out;
  for (auto _ : state)
    benchmark::DoNotOptimize(tools::store_cache_body(f.cache, out));
  state.SetBytesProcessed(state.iterations() * f.body.size());
  state.counters["bytes"] = static_cast<double>(out.size());
}

void store_body_first_touch(benchmark::State &state)
{
  const fixture &f = data();
  for (auto _ : state)
  {
    // Made and destroyed inside the loop, so allocation, first touch and destruction all count.
    hoxa::wiped_string out;
    benchmark::DoNotOptimize(tools::store_cache_body(f.cache, out));
  }
  state.SetBytesProcessed(state.iterations() * f.body.size());
}

void load_body(benchmark::State &state)
{
  const fixture &f = data();
  // Copied once, outside the loop, into the string type that load_cache_body is given.
  const hoxa::wiped_string body(f.body.begin(), f.body.end());
  for (auto _ : state)
  {
    // A new state each time, so no load benefits from memory kept by the last one; destroying it
    // is part of the measured time.
    tools::wallet2_cache_state back;
    if (!tools::load_cache_body(body, back))
      state.SkipWithError("body did not parse");
    benchmark::DoNotOptimize(back.m_transfers.data());
  }
  state.SetBytesProcessed(state.iterations() * f.body.size());
}

void memcpy_body(benchmark::State &state)
{
  const fixture &f = data();
  std::string copy(f.body.size(), '\0');
  for (auto _ : state)
  {
    std::memcpy(copy.data(), f.body.data(), f.body.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * f.body.size());
}

// The same copy into a buffer made new each time: the page faults of first
// touch, which a kept buffer does not pay.
void memcpy_body_first_touch(benchmark::State &state)
{
  const fixture &f = data();
  for (auto _ : state)
  {
    // Plain new char[] leaves the bytes untouched, so the copy is the first to touch the pages.
    // std::make_unique<char[]> would zero them first.
    std::unique_ptr<char[]> copy(new char[f.body.size()]);
    std::memcpy(copy.get(), f.body.data(), f.body.size());
    // Letting the pointer escape, together with the clobber after it, keeps the compiler from
    // dropping a copy nobody reads.
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * f.body.size());
}

// Owns a temporary file and its open descriptor, and removes both at the end. Reads and writes
// give offset 0 explicitly, so repeated calls need no seek and overwrite the same bytes.
class scratch_file
{
public:
  scratch_file()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-cache-XXXXXX").string();
    // mkstemp replaces the X characters in the buffer itself, so the path can be taken only
    // afterwards.
    m_fd = ::mkstemp(pattern.data());
    m_path = pattern;
  }
  ~scratch_file()
  {
    ::close(m_fd);
    ::unlink(m_path.c_str());
  }
  bool put(const char *p, std::size_t n) const
  {
    // A short write counts as failure. The truncation cuts off what a longer earlier write may
    // have left behind.
    return ::pwrite(m_fd, p, n, 0) == static_cast<ssize_t>(n) && ::ftruncate(m_fd, static_cast<off_t>(n)) == 0;
  }
  bool get(char *p, std::size_t n) const { return ::pread(m_fd, p, n, 0) == static_cast<ssize_t>(n); }

private:
  int m_fd = -1;
  std::string m_path;
};

// A whole store: the body serialised into a kept wiped buffer, encrypted in
// place, written with one call. The anchor does the same with libsodium's
// ChaCha20 on the same bytes, so the ratio is our code's share.
void store_encrypted_vs_sodium(benchmark::State &state)
{
  const fixture &f = data();
  // Returns 1 when the library is already initialised, so only a negative result is an error.
  if (sodium_init() < 0)
    return state.SkipWithError("sodium_init failed");
  const scratch_file file;
  crypto::chacha_key key;
  // Both sides use this fixed key and IV, without which their outputs could not be compared at the
  // end.
  std::memset(key.data(), 7, key.size());
  const crypto::chacha_iv iv{{1, 2, 3, 4, 5, 6, 7, 8}};
  hoxa::wiped_string ours, anchor;
  bool ok = true;
  vorn_bench::paired(
      state, 1,
      [&] {
        // The buffer is filled with plain bytes again each time; encrypting the last round's
        // output once more with the same key stream would decrypt it. The &= does not
        // short-circuit, so a failure is remembered while the remaining steps still run.
        ok &= tools::store_cache_body(f.cache, ours);
        crypto::chacha20(ours.data(), ours.size(), key, iv, ours.data());
        ok &= file.put(ours.data(), ours.size());
      },
      [&] {
        ok &= serialization::dump_binary(f.cache, anchor);
        auto *p = reinterpret_cast<unsigned char *>(anchor.data());
        // libsodium allows input and output to be the same buffer, so this side works in place
        // too.
        crypto_stream_chacha20_xor(p, p, anchor.size(), iv.data, key.data());
        ok &= file.put(anchor.data(), anchor.size());
      });
  // Equal encrypted buffers show that both serializers gave the same body and both ciphers the
  // same key stream, so the two sides did the same work.
  if (!ok || ours != anchor)
    state.SkipWithError("store failed or differs from the anchor");
  state.SetBytesProcessed(state.iterations() * f.body.size());
}

// A whole load: one read into a kept wiped buffer, decrypted in place, parsed.
void load_encrypted_vs_sodium(benchmark::State &state)
{
  const fixture &f = data();
  if (sodium_init() < 0)
    return state.SkipWithError("sodium_init failed");
  const scratch_file file;
  crypto::chacha_key key;
  std::memset(key.data(), 7, key.size());
  const crypto::chacha_iv iv{{1, 2, 3, 4, 5, 6, 7, 8}};
  // First used to prepare the encrypted file, then kept as the read target. Its size never changes
  // afterwards, and both sides rely on it for the number of bytes to read.
  hoxa::wiped_string buffer(f.body.begin(), f.body.end());
  crypto::chacha20(buffer.data(), buffer.size(), key, iv, buffer.data());
  if (!file.put(buffer.data(), buffer.size()))
    return state.SkipWithError("scratch file not written");
  bool ok = true;
  vorn_bench::paired(
      state, 1,
      [&] {
        // Reading again is what restores the encrypted bytes, as the previous run left the buffer
        // decrypted.
        ok &= file.get(buffer.data(), buffer.size());
        crypto::chacha20(buffer.data(), buffer.size(), key, iv, buffer.data());
        tools::wallet2_cache_state back;
        ok &= tools::load_cache_body(buffer, back);
      },
      [&] {
        ok &= file.get(buffer.data(), buffer.size());
        auto *p = reinterpret_cast<unsigned char *>(buffer.data());
        crypto_stream_chacha20_xor(p, p, buffer.size(), iv.data, key.data());
        tools::wallet2_cache_state back;
        ok &= serialization::parse_binary(hoxa::to_byte_span(buffer.data(), buffer.size()), back);
      });
  if (!ok)
    state.SkipWithError("load failed");
  state.SetBytesProcessed(state.iterations() * f.body.size());
}

// Boost's form here holds less than ours: no key-image index and no map
// keys (payments and history are plain lists), though in more bytes (see
// the bytes counters); the times are not a like-for-like comparison.
void boost_store(benchmark::State &state)
{
  const fixture &f = data();
  std::size_t size = 0;
  // Each call builds a new stream and string, so their growth is part of the time. The rate is
  // worked out from Boost's own size, not from the wallet body's.
  for (auto _ : state)
    size = bench_boost::store(f.boost_records).size();
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["bytes"] = static_cast<double>(size);
}

void boost_load(benchmark::State &state)
{
  const fixture &f = data();
  const std::string blob = bench_boost::store(f.boost_records);
  for (auto _ : state)
  {
    bench_boost::records back;
    bench_boost::load(blob, back);
    benchmark::DoNotOptimize(back.transfers.data());
  }
  state.SetBytesProcessed(state.iterations() * blob.size());
}
} // namespace

BENCHMARK(store_body)->Unit(benchmark::kMillisecond);
BENCHMARK(store_body_first_touch)->Unit(benchmark::kMillisecond);
BENCHMARK(load_body)->Unit(benchmark::kMillisecond);
BENCHMARK(memcpy_body)->Unit(benchmark::kMillisecond);
BENCHMARK(memcpy_body_first_touch)->Unit(benchmark::kMillisecond);
// Manual time is used for the two paired benchmarks, which measure two pieces of work in one
// iteration; the others rely on the library's clock.
BENCHMARK(store_encrypted_vs_sodium)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(load_encrypted_vs_sodium)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(boost_store)->Unit(benchmark::kMillisecond);
BENCHMARK(boost_load)->Unit(benchmark::kMillisecond);
