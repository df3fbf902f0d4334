// Parsing and writing a 2-in/2-out Bulletproof+ transaction, next to a plain
// copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "paired.h"
#include "sample_tx.h"

namespace
{
// Serialised once and kept, so parsing, writing and copying all work on the same bytes.
const std::string &sample_blob()
{
  static const std::string blob = [] {
    cryptonote::transaction tx = archive_test::make_rct_tx(rct::type_bulletproof_plus, 2, 2, 16);
    // These fields are set before serialising, so that they are part of the blob.
    tx.version = 3;
    tx.staking_fee = 100000;
    return cryptonote::t_serializable_object_to_blob(tx);
  }();
  return blob;
}

void parse_transaction(benchmark::State &state)
{
  const std::string &blob = sample_blob();
  for (auto _ : state)
  {
    // A fresh object each time keeps one parse from reusing the last one's storage; its
    // construction and destruction are therefore timed too.
    cryptonote::transaction tx;
    const bool ok = serialization::parse_binary(blob, tx);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(state.iterations() * blob.size());
}

void write_transaction(benchmark::State &state)
{
  cryptonote::transaction tx;
  // Parsed before the loop, so only the writing is timed.
  serialization::parse_binary(sample_blob(), tx);
  std::string out;
  for (auto _ : state)
  {
    const bool ok = cryptonote::t_serializable_object_to_blob(tx, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * sample_blob().size());
}

void copy_bytes(benchmark::State &state)
{
  const std::string &blob = sample_blob();
  // Filling the buffer touches its pages in advance, which keeps first-use page faults out of the
  // copy's time.
  std::string out(blob.size(), '\0');
  for (auto _ : state)
  {
    std::memcpy(out.data(), blob.data(), blob.size());
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * blob.size());
}
// Parse paired with a copy of the same bytes into a kept buffer.
void parse_transaction_vs_memcpy(benchmark::State &state)
{
  const std::string &blob = sample_blob();
  std::string copy(blob.size(), '\0');
  // Collects the result of every parse and is looked at once after the pair, which keeps error
  // handling out of the timed part.
  bool ok = true;
  vorn_bench::paired(
      state, 64,
      [&] {
        cryptonote::transaction tx;
        ok &= serialization::parse_binary(blob, tx);
        benchmark::DoNotOptimize(tx.vin.data());
      },
      [&] {
        std::memcpy(copy.data(), blob.data(), blob.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
      });
  if (!ok)
    state.SkipWithError("parse failed");
  // The factor 64 is the repeat count given to paired; change both together or the throughput will
  // be wrong.
  state.SetBytesProcessed(state.iterations() * 64 * blob.size());
}
} // namespace

BENCHMARK(parse_transaction);
BENCHMARK(write_transaction);
BENCHMARK(copy_bytes);
BENCHMARK(parse_transaction_vs_memcpy)->UseManualTime();
