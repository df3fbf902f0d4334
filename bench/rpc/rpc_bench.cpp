// Reading node replies: a 16 MiB block download parsed and loaded beside a
// plain copy of its bytes and beside RapidJSON parsing the same reply as
// JSON; the compressed distribution decoder beside a bare LEB128 loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <rapidjson/document.h>
#include <string>
#include <vector>

#include "hoxa/varint.h"
#include "logging/loggers.h"
#include "rpc/core_rpc_server_commands_defs.h"

namespace
{
using cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;

// About 16 MiB: 1800 blocks of 1 KiB, each with four 2 KiB transactions.
struct blocks_reply
{
  std::string binary;
  std::string json;
  blocks_reply()
  {
    COMMAND_RPC_GET_BLOCKS_FAST::response resp;
    resp.status = "OK";
    resp.start_height = 1000;
    resp.current_height = 3000;
    for (int b = 0; b < 1830; ++b)
    {
      cryptonote::block_complete_entry entry;
      entry.block.assign(1024, char('a' + b % 26));
      for (int t = 0; t < 4; ++t)
        entry.txs.push_back({std::string(2048, char('A' + (b + t) % 26)), crypto::hash{}});
      resp.blocks.push_back(std::move(entry));
      COMMAND_RPC_GET_BLOCKS_FAST::block_output_indices indices;
      indices.indices.resize(5);
      for (auto &tx : indices.indices)
        tx.indices = {uint64_t(b) * 10, uint64_t(b) * 10 + 1};
      resp.output_indices.push_back(std::move(indices));
    }
    hoxa::serialization::portable_storage ps;
    resp.store(ps);
    ps.store_to_binary(binary);
    ps.dump_as_json(json, 0, false);
  }
};

const blocks_reply &reply()
{
  static const blocks_reply r;
  return r;
}

void BM_BlocksFastParseAndLoad(benchmark::State &state)
{
  el::Loggers::setCategories("*:FATAL");
  const std::string &bytes = reply().binary;
  const hoxa::serialization::portable_storage::limits_t limits{196608, 196608, 196608};
  for (auto _ : state)
  {
    hoxa::serialization::portable_storage ps;
    bool ok = ps.load_from_binary(bytes, &limits);
    COMMAND_RPC_GET_BLOCKS_FAST::response resp;
    ok = ok && resp.load(ps);
    if (!ok)
      state.SkipWithError("the reply did not load");
    benchmark::DoNotOptimize(resp.blocks.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BlocksFastParseAndLoad)->Unit(benchmark::kMillisecond);

// Anchor: copying the same bytes into a buffer touched beforehand.
void BM_BlocksFastMemcpy(benchmark::State &state)
{
  const std::string &bytes = reply().binary;
  std::vector<char> target(bytes.size(), 1);
  for (auto _ : state)
  {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BlocksFastMemcpy)->Unit(benchmark::kMillisecond);

// Anchor: RapidJSON parsing the same reply written as JSON.
void BM_BlocksFastRapidJson(benchmark::State &state)
{
  const std::string &text = reply().json;
  for (auto _ : state)
  {
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError())
      state.SkipWithError("RapidJSON refused the text");
    benchmark::DoNotOptimize(&doc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_BlocksFastRapidJson)->Unit(benchmark::kMillisecond);

// Ten million counts of a distribution, mostly one or two bytes each.
const std::string &compressed()
{
  static const std::string data = [] {
    std::string out;
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 10000000; ++i)
    {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      hoxa::write_varint(std::back_inserter(out), x % 1000);
    }
    return out;
  }();
  return data;
}

void BM_DecompressIntegerArray(benchmark::State &state)
{
  el::Loggers::setCategories("*:FATAL");
  const std::string &data = compressed();
  for (auto _ : state)
  {
    std::vector<uint64_t> values = cryptonote::rpc_detail::decompress_integer_array<uint64_t>(data);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000000);
}
BENCHMARK(BM_DecompressIntegerArray)->Unit(benchmark::kMillisecond);

// Anchor: a LEB128 loop without checks, returning a list the same way.
void BM_BareLeb128(benchmark::State &state)
{
  const std::string &data = compressed();
  for (auto _ : state)
  {
    std::vector<uint64_t> values;
    values.reserve(data.size());
    const auto *p = reinterpret_cast<const uint8_t *>(data.data());
    const auto *end = p + data.size();
    while (p < end)
    {
      uint64_t v = 0;
      unsigned shift = 0;
      uint8_t b;
      do
      {
        b = *p++;
        v |= uint64_t(b & 0x7f) << shift;
        shift += 7;
      } while ((b & 0x80) && p < end);
      values.push_back(v);
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000000);
}
BENCHMARK(BM_BareLeb128)->Unit(benchmark::kMillisecond);
}  // namespace
