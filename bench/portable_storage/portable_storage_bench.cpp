// Reading a blocks-like binary answer next to a plain copy of its bytes, and
// reading and writing a 10 MB JSON document next to RapidJSON.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "hoxa/byte_slice.h"
#include "hoxa/serialization/portable_storage.h"
#include "paired.h"

using hoxa::serialization::portable_storage;

namespace
{
// About 1,000 block entries of ten 2 KB blobs each, as a node sends them.
const std::string &blocks_document()
{
  // Built once on first use and from a fixed seed, so the benchmarks read the same bytes in each
  // run. A section holds one block value and ten txs values, 11 * 2048 = 22528 bytes, which makes
  // about 22.5 MB for 1000 sections before names and lengths.
  static const std::string doc = [] {
    std::mt19937_64 rng(7);
    portable_storage ps;
    portable_storage::hsection block = nullptr;
    auto blocks = ps.insert_first_section("blocks", block, nullptr);
    for (int b = 0; b < 1000; ++b)
    {
      // insert_first_section already supplied the section for b = 0; the later ones move the block
      // handle on to a new section.
      if (b)
        ps.insert_next_section(blocks, block);
      std::string blob(2048, '\0');
      for (auto &c : blob)
        c = char(rng());
      ps.set_value("block", std::string(blob), block);
      auto txs = ps.insert_first_value("txs", std::string(blob), block);
      // Starts at 1 because insert_first_value stored the first of the ten values.
      for (int t = 1; t < 10; ++t)
        ps.insert_next_value(txs, std::string(blob));
    }
    ps.set_value("status", std::string("OK"), nullptr);
    std::string out;
    ps.store_to_binary(out);
    return out;
  }();
  return doc;
}

const std::string &json_document()
{
  static const std::string doc = [] {
    std::mt19937_64 rng(11);
    std::string out = "{\"jsonrpc\":\"2.0\",\"id\":0,\"result\":{\"transfers\":[";
    // Stops on size, not on count: the text passes 10485760 bytes by at most one record, then gets
    // its closing brackets.
    for (int i = 0; out.size() < 10 * 1024 * 1024; ++i)
    {
      if (i)
        out += ',';
      out += "{\"txid\":\"";
      for (int k = 0; k < 64; ++k)
        out += "0123456789abcdef"[rng() % 16];
      // Mixes the kinds of value a parser treats differently: integers of up to 44 bits, booleans,
      // escaped quotes and a newline, a nested array and a fraction. For i = 8 the record has
      // height 8, locked false, subaddr_indices [1,8] and rate 8.25.
      out += "\",\"amount\":" + std::to_string(rng() >> 20) + ",\"height\":" + std::to_string(i) +
             ",\"fee\":" + std::to_string(rng() % 100000000) + ",\"locked\":" + (i % 3 ? "false" : "true") +
             ",\"note\":\"payment \\\"" + std::to_string(i) + "\\\" for order\\n\",\"subaddr_indices\":[" +
             std::to_string(i % 7) + "," + std::to_string(i % 11) + "],\"rate\":" + std::to_string(i % 97) + ".25}";
    }
    out += "]}}";
    return out;
  }();
  return doc;
}

void read_blocks_binary(benchmark::State &state)
{
  const std::string &doc = blocks_document();
  const portable_storage::limits_t limits{196608, 196608, 196608};
  for (auto _ : state)
  {
    // Declared inside the loop, so both building the tree and freeing it are part of the time.
    portable_storage ps;
    if (!ps.load_from_binary(doc, &limits))
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(ps.root().entries.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(read_blocks_binary)->Unit(benchmark::kMillisecond);

void memcpy_blocks_binary(benchmark::State &state)
{
  const std::string &doc = blocks_document();
  // Allocated and zero-filled before the loop, so the copy does not pay for first touching its
  // pages.
  std::vector<char> copy(doc.size());
  for (auto _ : state)
  {
    std::memcpy(copy.data(), doc.data(), doc.size());
    // Makes the compiler treat the copied bytes as read; without it the memcpy could be dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(memcpy_blocks_binary)->Unit(benchmark::kMillisecond);

// Writing the same document back: into a string kept between writes (the
// writer's own cost) paired with a copy of the same bytes into a kept buffer,
// and into a new buffer each time (first touch and growth on their own line).
void write_blocks_binary_vs_memcpy(benchmark::State &state)
{
  const std::string &doc = blocks_document();
  portable_storage ps;
  const portable_storage::limits_t limits{196608, 196608, 196608};
  if (!ps.load_from_binary(doc, &limits))
    return state.SkipWithError("load failed");
  std::string out, copy(doc.size(), '\0');
  // Collects the result over the turns, since the lambda cannot end the loop; it is checked once
  // afterwards.
  bool ok = true;
  vorn_bench::paired(
      state, 1,
      [&] {
        // Empties the string but in practice keeps its capacity, so growth is paid in the first
        // turn only.
        out.clear();
        ok &= ps.store_to_binary(out);
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        std::memcpy(copy.data(), doc.data(), doc.size());
        benchmark::ClobberMemory();
      });
  // out still holds the last turn's output, so this also proves that reading and writing back
  // gives identical bytes.
  if (!ok || out != doc)
    state.SkipWithError("written bytes differ from the document read");
  // Manual time covers only our side of a turn, so one document per iteration gives the writer's
  // rate, not that of the copy.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(write_blocks_binary_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

void write_blocks_binary_first_touch(benchmark::State &state)
{
  const std::string &doc = blocks_document();
  portable_storage ps;
  const portable_storage::limits_t limits{196608, 196608, 196608};
  if (!ps.load_from_binary(doc, &limits))
    return state.SkipWithError("load failed");
  for (auto _ : state)
  {
    hoxa::byte_slice out;
    if (!ps.store_to_binary(out))
      state.SkipWithError("store failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(write_blocks_binary_first_touch)->Unit(benchmark::kMillisecond);

// Ours paired with RapidJSON parsing the JSON document; read gives false
// when ours failed.
template <class Read>
void paired_with_rapidjson(benchmark::State &state, Read &&read, std::size_t bytes)
{
  // The anchor parses this JSON text whatever form read takes its input in, so the ratio compares
  // equal content, not equal byte counts. bytes is the size of what read consumes and affects only
  // the reported throughput.
  const std::string &doc = json_document();
  bool ok = true;
  vorn_bench::paired(
      state, 1, [&] { ok &= read(); },
      [&] {
        rapidjson::Document d;
        d.Parse(doc.data(), doc.size());
        // Both sides share the flag, so a failed parse by RapidJSON also marks the row as failed.
        ok &= !d.HasParseError();
        benchmark::DoNotOptimize(d.MemberCount());
      });
  if (!ok)
    state.SkipWithError("parse failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void read_json_vs_rapidjson(benchmark::State &state)
{
  const std::string &doc = json_document();
  paired_with_rapidjson(
      state,
      [&] {
        portable_storage ps;
        const bool ok = ps.load_from_json(doc);
        benchmark::DoNotOptimize(ps.root().entries.size());
        return ok;
      },
      doc.size());
}
BENCHMARK(read_json_vs_rapidjson)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same content in the binary form read into the tree.
void read_binary_vs_rapidjson(benchmark::State &state)
{
  std::string binary;
  {
    // The inner scope frees the tree used for the conversion before timing starts; only the binary
    // string is kept.
    portable_storage ps;
    if (!ps.load_from_json(json_document()) || !ps.store_to_binary(binary))
      return state.SkipWithError("no binary form");
  }
  paired_with_rapidjson(
      state,
      [&] {
        portable_storage ps;
        const bool ok = ps.load_from_binary(binary);
        benchmark::DoNotOptimize(ps.root().entries.size());
        return ok;
      },
      binary.size());
}
BENCHMARK(read_binary_vs_rapidjson)->UseManualTime()->Unit(benchmark::kMillisecond);

void read_json(benchmark::State &state)
{
  const std::string &doc = json_document();
  for (auto _ : state)
  {
    // The same reading as in the paired row, but on the library's own clock and with no RapidJSON
    // parse between iterations.
    portable_storage ps;
    if (!ps.load_from_json(doc))
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(ps.root().entries.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(read_json)->Unit(benchmark::kMillisecond);

void read_json_rapidjson(benchmark::State &state)
{
  const std::string &doc = json_document();
  for (auto _ : state)
  {
    rapidjson::Document d;
    d.Parse(doc.data(), doc.size());
    if (d.HasParseError())
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(d.MemberCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(read_json_rapidjson)->Unit(benchmark::kMillisecond);

void write_json(benchmark::State &state)
{
  portable_storage ps;
  ps.load_from_json(json_document());
  // Throughput is counted on the text written, whose length may differ from the text read; the
  // tree does not change, so the last length holds for the iterations before it.
  std::size_t bytes = 0;
  for (auto _ : state)
  {
    std::string out;
    ps.dump_as_json(out, 0, true);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(write_json)->Unit(benchmark::kMillisecond);

void write_json_rapidjson(benchmark::State &state)
{
  rapidjson::Document d;
  d.Parse(json_document().data(), json_document().size());
  std::size_t bytes = 0;
  for (auto _ : state)
  {
    // A fresh buffer per iteration pays for its growth, as the new std::string in write_json does.
    // The writer keeps a reference to it, so the buffer has to be declared first.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    bytes = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(write_json_rapidjson)->Unit(benchmark::kMillisecond);
}  // namespace
