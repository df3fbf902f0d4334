// Writing a "get_transfers" reply straight from the field lists (the
// service's path) and through the tree and its dump, and reading a
// "get_tx_notes" call of 100k ids through the tree and straight from the
// text. Anchors, in the same process on the same content: RapidJSON's
// PrettyWriter and Document::Parse, and a memcpy of the reply bytes into a
// prefaulted buffer.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "wallet_rpc_server/rpc_defs/history.h"
#include "paired.h"
#include "smoke.h"
#include "wallet_rpc_defs/transfer_entry_writer.h"

namespace
{
namespace wr = tools::wallet_rpc;
using reply_t = hoxa::json_rpc::success_response<wr::COMMAND_RPC_GET_TRANSFERS::response>;

// Draws one generator value per digit and keeps its low four bits, so a 64-digit id takes 64
// draws. The text depends only on the generator's state, which makes it repeat from run to run.
std::string hex(std::mt19937_64 &rng, std::size_t digits)
{
  std::string out(digits, '0');
  for (auto &c : out)
    c = "0123456789abcdef"[rng() % 16];
  return out;
}

// Builds the reply for a size on first request and returns the kept copy afterwards, so building
// stays out of the timed loops. The reference points into a growing vector: a later call with a
// new size may move the elements, so use a reference only until then.
const reply_t &transfers_reply(std::size_t entries)
{
  static std::vector<std::pair<std::size_t, reply_t>> made;
  for (const auto &m : made)
    if (m.first == entries)
      return m.second;
  // Seeding with the entry count ties the content to the size. The draws below run in a fixed
  // order, so adding or moving one changes the fields drawn after it.
  std::mt19937_64 rng(entries);
  reply_t reply{};
  reply.jsonrpc = "2.0";
  reply.id = hoxa::serialization::storage_entry(std::string("book"));
  for (std::size_t i = 0; i < entries; ++i)
  {
    wr::transfer_entry e{};
    e.txid = hex(rng, 64);
    e.payment_id = hex(rng, 16);
    e.height = 100000 + i;
    e.timestamp = 1700000000 + i * 120;
    // Dropping eight bits keeps the amount below 2^56, while the fee stays below 100000000.
    e.amount = rng() >> 8;
    e.fee = rng() % 100000000;
    // Entries 0, 5, 10 and so on get a note, such as order "5"/paid, whose quotes a JSON writer
    // must escape; the others have an empty note.
    e.note = i % 5 ? "" : "order \"" + std::to_string(i) + "\"/paid";
    e.unlock_time = 0;
    e.locked = i % 3 == 0;
    e.subaddr_index = {0, uint32_t(i % 7)};
    e.address = "V" + hex(rng, 94);
    // Odd entries take the outgoing shape, with a destination and two subaddress indices; even
    // ones take the incoming shape, with an amounts list and one index. Both nested forms thus get
    // written.
    if (i % 2)
    {
      e.type = "out";
      e.destinations.push_back({e.amount, "V" + hex(rng, 94)});
      e.subaddr_indices = {{0, 1}, {0, 2}};
    }
    else
    {
      e.type = "in";
      e.amounts = {e.amount};
      e.subaddr_indices = {e.subaddr_index};
    }
    e.confirmations = i % 10;
    // Outgoing entries go into the same list as incoming ones, which lets rapidjson_pretty cover
    // the whole content by walking this list alone.
    reply.result.in.push_back(std::move(e));
  }
  made.emplace_back(entries, std::move(reply));
  return made.back().second;
}

// The kernel reports the highest resident size of the whole process, in KiB on Linux. It never
// falls, so a benchmark that runs after a larger one shows at least the larger one's peak.
void report_rss(benchmark::State &state)
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

// Reads the second number of statm, the resident pages at this moment, and counts 4096 bytes for
// each: 25600 pages give 100 MiB. The result is 0 if the file can't be opened or parsed.
double resident_mib()
{
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r"))
  {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The tree path as it was: every entry becomes a section, then the dump.
void write_tree_and_dump(benchmark::State &state)
{
  const reply_t &reply = transfers_reply(std::size_t(state.range(0)));
  std::string out;
  for (auto _ : state)
  {
    // The tree is created and destroyed inside the loop, so its allocation and release are part of
    // the measured time.
    hoxa::serialization::portable_storage stg;
    if (!reply.store(stg) || !stg.dump_as_json(out))
      state.SkipWithError("write failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
  report_rss(state);
}

// Declared ahead because the paired benchmark uses it before its definition. The returned pointer
// refers to the buffer's memory and is good only while the buffer lives unchanged.
const char *rapidjson_pretty(const reply_t &reply, rapidjson::StringBuffer &buffer);

// The service's writer (write_json) paired with RapidJSON's pretty writer on
// the same entries, each into a new buffer every time, as a reply is.
void write_reply_vs_rapidjson(benchmark::State &state)
{
  const reply_t &reply = transfers_reply(std::size_t(state.range(0)));
  std::string first, tree;
  hoxa::serialization::portable_storage stg;
  reply.store(stg);
  stg.dump_as_json(tree);
  // Checked once before timing: the direct text must match the tree's dump byte for byte,
  // otherwise the speed would belong to a different reply.
  if (hoxa::json_rpc::write_json(reply, first) != hoxa::json_rpc::write_status::ok || first != tree)
    return state.SkipWithError("the text differs from the tree's");
  bool ok = true;
  vorn_bench::paired(
      state, 1,
      [&] {
        std::string text;
        // The &= still runs the write after an earlier failure and keeps that failure in ok, which
        // is looked at once after the measurement.
        ok &= hoxa::json_rpc::write_json(reply, text) == hoxa::json_rpc::write_status::ok;
        benchmark::DoNotOptimize(text.data());
      },
      [&] {
        rapidjson::StringBuffer buffer;
        benchmark::DoNotOptimize(rapidjson_pretty(reply, buffer));
      });
  if (!ok)
    state.SkipWithError("write failed");
  // The rate counts the service's text; the size of RapidJSON's output does not enter it.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(first.size()));
}

// Run alone (--benchmark_filter=write_reply_memory/100000): the peak resident
// memory the writer adds over the built reply, beside the text's size.
void write_reply_memory(benchmark::State &state)
{
  const reply_t &reply = transfers_reply(std::size_t(state.range(0)));
  // Taken after the reply is built, so the entries count towards the baseline and not towards the
  // writer.
  const double before = resident_mib();
  std::size_t size = 0;
  for (auto _ : state)
  {
    // The string dies at the end of each iteration, so two finished replies are never held at once
    // and the peak reflects a single write.
    std::string text;
    if (hoxa::json_rpc::write_json(reply, text) != hoxa::json_rpc::write_status::ok)
      state.SkipWithError("write failed");
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["text_MiB"] = double(size) / (1024.0 * 1024.0);
  // Subtracts the earlier current size from the process's peak: a peak of 460 MiB over a baseline
  // of 400 gives 60. A higher peak reached before the baseline, for instance by another benchmark,
  // would be counted as the writer's.
  state.counters["writer_MiB"] = double(usage.ru_maxrss) / 1024.0 - before;
}

// Spells out the envelope by hand, with the id and version that transfers_reply sets, and leaves
// each entry to pretty_entry. Output is appended, so the buffer must come in empty.
const char *rapidjson_pretty(const reply_t &reply, rapidjson::StringBuffer &buffer)
{
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
  w.SetIndent(' ', 2);
  w.StartObject();
  w.Key("id");
  w.String("book");
  w.Key("jsonrpc");
  w.String("2.0");
  w.Key("result");
  w.StartObject();
  w.Key("in");
  w.StartArray();
  for (const auto &e : reply.result.in)
    vorn_bench::pretty_entry(w, e);
  w.EndArray();
  w.EndObject();
  w.EndObject();
  return buffer.GetString();
}

void anchor_rapidjson_pretty_writer(benchmark::State &state)
{
  const reply_t &reply = transfers_reply(std::size_t(state.range(0)));
  rapidjson::StringBuffer buffer;
  for (auto _ : state)
  {
    // Clear drops the text but keeps the memory, so later iterations write without growing the
    // buffer, unlike the paired run with its new buffer.
    buffer.Clear();
    benchmark::DoNotOptimize(rapidjson_pretty(reply, buffer));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.GetSize()));
  report_rss(state);
}

void anchor_memcpy_of_reply(benchmark::State &state)
{
  std::string text;
  // The text is made outside the loop; what is timed is the bare copy of a finished reply.
  hoxa::json_rpc::write_json(transfers_reply(std::size_t(state.range(0))), text);
  std::vector<char> target(text.size(), 1);  // prefaulted
  for (auto _ : state)
  {
    std::memcpy(target.data(), text.data(), text.size());
    benchmark::DoNotOptimize(target.data());
    // Makes the compiler treat the copied bytes as observed, so it can't drop the memcpy as a dead
    // store.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Built once from a fixed seed, so the readers below share identical input. An id takes 64 digits,
// two quotes and a comma, 67 bytes, which makes the list about 6.7 MB.
const std::string &notes_call()
{
  static const std::string text = [] {
    std::mt19937_64 rng(3);
    std::string out = R"({"jsonrpc":"2.0","id":"book","method":"get_tx_notes","params":{"txids":[)";
    for (int i = 0; i < 100000; ++i)
      out += (i ? ",\"" : "\"") + hex(rng, 64) + "\"";
    return out + "]}}";
  }();
  return text;
}

void read_tx_notes_call(benchmark::State &state)
{
  const std::string &text = notes_call();
  for (auto _ : state)
  {
    hoxa::serialization::portable_storage stg;
    hoxa::json_rpc::request<wr::COMMAND_RPC_GET_TX_NOTES::request> req{};
    // Loading runs only after a successful parse, and the count check keeps a partly read list
    // from passing as a result.
    if (!stg.load_from_json(text) || !req.load(stg) || req.params.txids.size() != 100000)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(req.params.txids.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  report_rss(state);
}

// The service's read of a call (0: through the tree, as before; 1: straight
// from the text) paired with RapidJSON's parse of the same text, each into
// new storage every time, as a call is.
void read_call_vs_rapidjson(benchmark::State &state)
{
  const std::string &text = notes_call();
  const bool direct = state.range(0) == 1;
  bool ok = true;
  vorn_bench::paired(
      state, 1,
      [&] {
        hoxa::json_rpc::request<wr::COMMAND_RPC_GET_TX_NOTES::request> req{};
        if (direct)
        {
          hoxa::serialization::json_text_reader reader;
          // The scan must succeed before the request is loaded from the reader; the && keeps that
          // order and skips the load after a failed scan.
          ok &= reader.scan(text) && req.load(reader);
        }
        else
        {
          hoxa::serialization::portable_storage stg;
          ok &= stg.load_from_json(text) && req.load(stg);
        }
        ok &= req.params.txids.size() == 100000;
        benchmark::DoNotOptimize(req.params.txids.size());
      },
      [&] {
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        // The error test comes first because a failed parse leaves no object to index, and
        // RapidJSON asserts on such access.
        ok &= !doc.HasParseError() && doc["params"]["txids"].Size() == 100000;
        benchmark::DoNotOptimize(doc.MemberCount());
      });
  if (!ok)
    state.SkipWithError("read failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void anchor_rapidjson_parse(benchmark::State &state)
{
  const std::string &text = notes_call();
  for (auto _ : state)
  {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || doc["params"]["txids"].Size() != 100000)
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc.MemberCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  report_rss(state);
}
}  // namespace

BENCHMARK(write_reply_vs_rapidjson)
    ->ArgsProduct({vorn_bench::sizes({10000, 100000})})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// A fixed iteration count stops the library from repeating the run to reach its minimum time; the
// peak matters here, not the speed.
BENCHMARK(write_reply_memory)
    ->ArgsProduct({vorn_bench::sizes({10000, 100000})})
    ->Iterations(vorn_bench::iterations(2))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(write_tree_and_dump)->ArgsProduct({vorn_bench::sizes({1000, 10000, 100000})})->Unit(benchmark::kMillisecond);
BENCHMARK(anchor_rapidjson_pretty_writer)
    ->ArgsProduct({vorn_bench::sizes({1000, 10000, 100000})})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(anchor_memcpy_of_reply)
    ->ArgsProduct({vorn_bench::sizes({1000, 10000, 100000})})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(read_tx_notes_call)->Unit(benchmark::kMillisecond);
BENCHMARK(read_call_vs_rapidjson)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(anchor_rapidjson_parse)->Unit(benchmark::kMillisecond);
