// Reading node replies: a 16 MiB block download parsed and loaded beside a
// plain copy of its bytes and beside RapidJSON parsing the same reply as
// JSON, through the tree and straight into the structure, whole and pruned
// as the refresh asks for it; the compressed distribution decoder beside a
// bare LEB128 loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <rapidjson/document.h>
#include <string>
#include <vector>

#include "hoxa/serialization/binary_reader.h"
#include "hoxa/varint.h"
#include "logging/loggers.h"
#include "paired.h"
#include "rpc/core_rpc_server_commands_defs.h"

namespace
{
using cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
using cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN;

const hoxa::serialization::portable_storage::limits_t k_limits{196608, 196608, 196608};

// About 16 MiB: 1800 blocks of 1 KiB, each with four 2 KiB transactions;
// pruned, each transaction also carries its prunable hash.
struct blocks_reply
{
  std::string binary;
  std::string json;
  explicit blocks_reply(bool pruned)
  {
    COMMAND_RPC_GET_BLOCKS_FAST::response resp;
    resp.status = "OK";
    resp.start_height = 1000;
    resp.current_height = 3000;
    for (int b = 0; b < 1830; ++b)
    {
      cryptonote::block_complete_entry entry;
      entry.pruned = pruned;
      entry.block_weight = pruned ? 300000 + b : 0;
      entry.block.assign(1024, char('a' + b % 26));
      for (int t = 0; t < 4; ++t)
      {
        crypto::hash prunable{};
        prunable.data[0] = char(b);
        prunable.data[1] = char(t);
        entry.txs.push_back({std::string(2048, char('A' + (b + t) % 26)), prunable});
      }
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

const blocks_reply &reply(bool pruned = false)
{
  static const blocks_reply whole(false), cut(true);
  return pruned ? cut : whole;
}

void BM_BlocksFastParseAndLoad(benchmark::State &state)
{
  el::Loggers::setCategories("*:FATAL");
  const std::string &bytes = reply().binary;
  for (auto _ : state)
  {
    hoxa::serialization::portable_storage ps;
    bool ok = ps.load_from_binary(bytes, &k_limits);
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

// A reply read into its structure (through the tree, or straight from its
// bytes as the invocation reads it) paired with RapidJSON parsing the same
// reply written as JSON; items gives how many records the read found.
template <class Reply, class Items>
void read_vs_rapidjson(benchmark::State &state, bool direct, const std::string &binary, const std::string &json,
                       Items &&items, std::size_t expected)
{
  el::Loggers::setCategories("*:FATAL");
  bool ok = true;
  vorn_bench::paired(
      state, 1,
      [&] {
        Reply reply;
        if (direct)
          ok &= hoxa::serialization::load_t_from_binary(reply, binary, &k_limits);
        else
        {
          hoxa::serialization::portable_storage ps;
          ok &= ps.load_from_binary(binary, &k_limits) && reply.load(ps);
        }
        ok &= items(reply) == expected;
        benchmark::DoNotOptimize(&reply);
      },
      [&] {
        rapidjson::Document doc;
        doc.Parse(json.data(), json.size());
        ok &= !doc.HasParseError();
        benchmark::DoNotOptimize(&doc);
      });
  if (!ok)
    state.SkipWithError("the reply did not load");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(binary.size()));
}

// First argument 0: through the tree, 1: straight from the bytes; second
// argument 1 for the pruned form, which the refresh asks for.
void BM_BlocksFastReadVsRapidJson(benchmark::State &state)
{
  const bool direct = state.range(0) == 1;
  const blocks_reply &r = reply(state.range(1) == 1);
  read_vs_rapidjson<COMMAND_RPC_GET_BLOCKS_FAST::response>(
      state, direct, r.binary, r.json, [](const auto &reply) { return reply.blocks.size(); }, 1830);
  state.SetLabel(std::string(direct ? "direct" : "tree") + (state.range(1) ? "/pruned" : "/whole"));
}
BENCHMARK(BM_BlocksFastReadVsRapidJson)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Many small fields instead of a few large ones: a "/get_outs.bin" reply of
// 30,000 ring members, each a section of three 32-byte keys and two numbers.
struct outs_reply
{
  std::string binary;
  std::string json;
  outs_reply()
  {
    COMMAND_RPC_GET_OUTPUTS_BIN::response resp;
    resp.status = "OK";
    uint64_t x = 88172645463325252ull;
    auto fill = [&](unsigned char *data) {
      for (int i = 0; i < 32; ++i)
      {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        data[i] = static_cast<unsigned char>(x);
      }
    };
    for (int i = 0; i < 30000; ++i)
    {
      COMMAND_RPC_GET_OUTPUTS_BIN::outkey out;
      fill(reinterpret_cast<unsigned char *>(out.key.data));
      fill(out.mask.bytes);
      fill(reinterpret_cast<unsigned char *>(out.txid.data));
      out.unlocked = i % 5 != 0;
      out.height = 100000 + uint64_t(i);
      resp.outs.push_back(out);
    }
    hoxa::serialization::portable_storage ps;
    resp.store(ps);
    ps.store_to_binary(binary);
    ps.dump_as_json(json, 0, false);
  }
};

// The same pair on that reply (0: through the tree; 1: straight from its bytes).
void BM_OutsReadVsRapidJson(benchmark::State &state)
{
  static const outs_reply r;
  const bool direct = state.range(0) == 1;
  read_vs_rapidjson<COMMAND_RPC_GET_OUTPUTS_BIN::response>(
      state, direct, r.binary, r.json, [](const auto &reply) { return reply.outs.size(); }, 30000);
  state.SetLabel(direct ? "direct" : "tree");
}
BENCHMARK(BM_OutsReadVsRapidJson)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
