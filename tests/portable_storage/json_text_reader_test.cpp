// The direct reader against the tree: whatever text it takes, a structure
// read from it must come out as the tree's reading gives it, with the same
// result and the same log lines; whatever it leaves, the tree decides.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <list>
#include <optional>
#include <random>
#include <set>

#include "../wallet_rpc_defs/log_watch.h"
#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/serialization/json_text_reader.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "kv_sample.h"

using namespace hoxa::serialization;

namespace text_reader_test
{
// Every kind of field a request uses, and one that takes the entry whole.
struct sample : kvtest::sample_fields
{
  storage_entry any;
  HOXA_KV_MAP_BEGIN
    HOXA_KV_BASE(kvtest::sample_fields)
    HOXA_KV(any)
  HOXA_KV_MAP_END
};

struct outcome
{
  bool loaded = false;
  std::string fields;  // the structure as the tree's writer gives it
  std::vector<std::string> log;
};

std::string entry_text(const storage_entry &entry)
{
  portable_storage out;
  out.set_value("id", storage_entry(entry), nullptr);
  std::string text;
  out.dump_as_json(text, 0, false);
  return text;
}

std::string fields_of(const sample &obj)
{
  portable_storage out;
  obj.store(out);
  std::string text;
  out.dump_as_json(text, 0, false);
  return text;
}

// Null when the tree refuses the text.
std::optional<outcome> through_tree(const std::string &text)
{
  rpctest::log_watch watch;
  portable_storage ps;
  if (!ps.load_from_json(text))
    return std::nullopt;
  sample obj{};
  outcome o;
  o.loaded = obj.load(ps);
  o.fields = fields_of(obj);
  o.log = watch.lines();
  return o;
}

// Null when the direct reader leaves the text to the tree.
std::optional<outcome> through_text(const std::string &text)
{
  rpctest::log_watch watch;
  json_text_reader reader;
  if (!reader.scan(text))
    return std::nullopt;
  sample obj{};
  outcome o;
  try
  {
    o.loaded = obj.load(reader);
  }
  catch (const json_text_reader::needs_tree &)
  {
    return std::nullopt;
  }
  o.fields = fields_of(obj);
  o.log = watch.lines();
  return o;
}

// True when the direct reader took the text; fails the test where it
// took it but differed from the tree.
bool agrees(const std::string &text)
{
  const std::optional<outcome> direct = through_text(text);
  if (!direct)
    return false;
  const std::optional<outcome> tree = through_tree(text);
  EXPECT_TRUE(tree) << "taken by the direct reader, refused by the tree: " << text;
  if (!tree)
    return true;
  EXPECT_EQ(direct->loaded, tree->loaded) << text;
  EXPECT_EQ(direct->fields, tree->fields) << text;
  EXPECT_EQ(direct->log, tree->log) << text;
  return true;
}

const std::string k_full = R"({"s":"pl\u00e9\n\"x\"","u":18446744073709551615,"u32":7,"u16":65,"u8":255,)"
                           R"("i":-9223372036854775808,"i32":-5,"i8":-128,"b":TRUE,"d":-1.5e3,)"
                           R"("strings":["a","b\\c",""],"numbers":[1,2,3],"set":[3,1,3],"signeds":[-1,-2],)"
                           R"("bools":[true,False,true],"doubles":[0.5,2E1],"sub":{"major":1,"minor":2},)"
                           R"("items":[{"name":"n1","amount":5,"flag":true,"indices":[1]},{"name":"n2"}],)"
                           R"("blob":"0123456789abcdef0123456789abcdef","blobs":"0123456789abcdef0123456789abcdef",)"
                           R"("with_default":null,"opt_flag":false,"any":-3,"extra":{"deep":[{"x":[]}]},}  trailing)";

struct notes_params
{
  std::vector<std::string> txids;
  bool verbose = true;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(txids)
    HOXA_KV_OPT(verbose, true)
  HOXA_KV_MAP_END
};
}  // namespace text_reader_test

using namespace text_reader_test;

TEST(JsonTextReader, FullRequestReadsAsTheTreeReadsIt)
{
  EXPECT_TRUE(agrees(k_full));
  sample obj{};
  json_text_reader reader;
  ASSERT_TRUE(reader.scan(k_full));
  ASSERT_TRUE(obj.load(reader));
  EXPECT_EQ(obj.s, "pl\xC3\xA9\n\"x\"");
  EXPECT_EQ(obj.u, UINT64_MAX);
  EXPECT_EQ(obj.u16, 65);
  EXPECT_EQ(obj.i, INT64_MIN);
  EXPECT_EQ(obj.strings, (std::vector<std::string>{"a", "b\\c", ""}));
  EXPECT_EQ(obj.set, (std::set<uint32_t>{1, 3}));
  ASSERT_EQ(obj.items.size(), 2u);
  EXPECT_EQ(obj.items[1].name, "n2");
  EXPECT_EQ(obj.items[1].amount, 0u);
  EXPECT_EQ(obj.with_default, 7u);
  EXPECT_FALSE(obj.opt_flag);
  EXPECT_EQ(obj.blobs.size(), 1u);
}

// Conversions that fail, kinds that do not fit and absent fields: the same
// result, fields and log lines both ways.
TEST(JsonTextReader, RefusalsAndDefaultsMatchTheTree)
{
  const char *const texts[] = {
      R"({})",
      R"({"u":-1})",
      R"({"u8":256})",
      R"({"i8":-129})",
      R"({"u32":4294967296})",
      R"({"s":5})",
      R"({"s":{"a":1}})",
      R"({"s":["a"]})",
      R"({"u":"12x"})",
      R"({"u":"123"})",
      R"({"u":"2024-01-02T03:04:05Z"})",
      R"({"u":1.0})",
      R"({"b":1})",
      R"({"d":1})",
      R"({"numbers":[-1,-2]})",
      R"({"signeds":[1,2]})",
      R"({"u16":"65"})",
      R"({"numbers":{"a":1}})",
      R"({"numbers":[{"a":1}]})",
      R"({"numbers":"123"})",
      R"({"strings":[1]})",
      R"({"sub":5})",
      R"({"sub":[{"major":1}]})",
      R"({"b":true,"items":{"name":"x"}})",
      R"({"b":true,"items":[{"amount":-1}]})",
      R"({"b":false,"items":[{"amount":-1}]})",
      R"({"blob":"short"})",
      R"({"blob":5})",
      R"({"blobs":"0123456789abcdef0123456789abcdef0"})",
      R"({"with_default":"x"})",
      R"({"opt_flag":null,"with_default":[]})",
      R"({"any":"text","opt_text":"y"})",
      R"({"any":true})",
      R"({"any":1.25})",
  };
  for (const char *text : texts)
    EXPECT_TRUE(agrees(text)) << text;
}

// Texts the tree would read otherwise than a plain walk, or refuse: the
// direct reader leaves every one of them to the tree.
TEST(JsonTextReader, LeavesToTheTreeWhatItDoesNotFollow)
{
  const char *const texts[] = {
      "",
      "   ",
      "[1]",
      R"({"s":"a","s":"b"})",
      R"({"sub":{"major":1},"sub":{"minor":2}})",
      R"({"s":null,"s":"b"})",
      R"({"":1})",
      R"({"s\u0041":1})",
      R"({"s":"\q"})",
      R"({"s":"\u12"})",
      R"({"s":"\u12G4"})",
      R"({"s":"open)",
      R"({"u":1)",
      R"({"u":1 )",
      R"({"u":1e400})",
      R"({"u":18446744073709551616})",
      R"({"u":-})",
      R"({"u":1.2.3})",
      R"({"u":+1})",
      R"({"b":nope})",
      R"({"numbers":[1,]})",
      R"({"numbers":[1,-2]})",
      R"({"numbers":[1,2.5]})",
      R"({"numbers":[1,"2"]})",
      R"({"numbers":[[1]]})",
      R"({"numbers":[null]})",
      R"({"bools":[true,null]})",
      R"({"s":"a",,"u":1})",
      R"({,})",
      R"({"s" "a"})",
      R"({"any":{"a":1}})",
      R"({"any":[1]})",
      "{\"s\":\"a\"\x80}",
  };
  for (const char *text : texts)
  {
    EXPECT_FALSE(agrees(text)) << text;
  }
}

TEST(JsonTextReader, DepthAndWidthLimits)
{
  auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i)
      text += "{\"a\":";
    text += "1";
    for (int i = 0; i < levels; ++i)
      text += "}";
    return text;
  };
  // The outermost object and 99 levels below it load; one more is refused.
  json_text_reader reader;
  EXPECT_TRUE(reader.scan(nested(100)));
  EXPECT_FALSE(reader.scan(nested(101)));
  EXPECT_TRUE(through_tree(nested(100)));
  EXPECT_FALSE(through_tree(nested(101)));

  std::string wide = "{";
  for (int i = 0; i < 65; ++i)
    wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  wide += "}";
  EXPECT_FALSE(reader.scan(wide));
  EXPECT_TRUE(reader.scan(wide.substr(0, wide.rfind(",\"k64")) + "}"));
}

// Cut, doubled and changed bytes of a request: every text the direct reader
// takes reads as the tree reads it.
TEST(JsonTextReader, MutatedTextsAgreeWithTheTree)
{
  const std::string alphabet = "{}[],:\"\\ -.eE0123456789tfnulaAxu\t";
  const std::string bases[] = {
      k_full,
      R"({"numbers":[1,2],"strings":["a\"b","c"],"items":[{"name":"x","indices":[4,5]}],"b":true,"sub":{"major":9}})",
  };
  std::mt19937 rng(50);
  int taken = 0;
  for (int round = 0; round < 20000; ++round)
  {
    std::string text = bases[rng() % 2];
    const int edits = 1 + int(rng() % 3);
    for (int e = 0; e < edits; ++e)
    {
      const std::size_t at = rng() % text.size();
      switch (rng() % 4)
      {
        case 0: text.erase(at, 1 + rng() % 3); break;
        case 1: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        case 2: text[at] = alphabet[rng() % alphabet.size()]; break;
        default: text.insert(at, text.substr(at, rng() % 12)); break;
      }
      if (text.empty())
        text = "{";
    }
    taken += agrees(text) ? 1 : 0;
    if (HasFailure())
      break;
  }
  // Most edits still give a text the direct reader follows.
  EXPECT_GT(taken, 1000);
}

TEST(JsonTextReader, CallEnvelopeReadsAsFromTheTree)
{
  using call = hoxa::json_rpc::request<notes_params>;
  const char *const texts[] = {
      R"({"jsonrpc":"2.0","id":"book","method":"m","params":{"txids":["a","b"],"verbose":false}})",
      R"({"jsonrpc":"2.0","id":7,"method":"m"})",
      R"({"id":-7,"method":"m","params":null})",
      R"({"id":1.5,"method":"m","params":[]})",
      R"({"id":false,"method":"m","params":"text"})",
      R"({"id":null,"method":"m","params":["a"]})",
      R"({"jsonrpc":2,"id":"x","method":"m","params":{}})",
      R"({"id":"x","method":5,"params":{"txids":[1]}})",
  };
  for (const char *text : texts)
  {
    call from_tree{}, direct{};
    portable_storage ps;
    ASSERT_TRUE(ps.load_from_json(text)) << text;
    const bool tree_ok = from_tree.load(ps);
    json_text_reader reader;
    ASSERT_TRUE(reader.scan(text)) << text;
    EXPECT_EQ(direct.load(reader), tree_ok) << text;
    EXPECT_EQ(entry_text(direct.id), entry_text(from_tree.id)) << text;
    EXPECT_EQ(direct.jsonrpc, from_tree.jsonrpc) << text;
    EXPECT_EQ(direct.method, from_tree.method) << text;
    EXPECT_EQ(direct.params.txids, from_tree.params.txids) << text;
    EXPECT_EQ(direct.params.verbose, from_tree.params.verbose) << text;
  }
  // An id that is an object or a list is left to the tree.
  for (const char *text : {R"({"id":{"a":1},"method":"m"})", R"({"id":[1],"method":"m"})"})
  {
    call direct{};
    json_text_reader reader;
    ASSERT_TRUE(reader.scan(text));
    EXPECT_THROW(direct.load(reader), json_text_reader::needs_tree) << text;
  }
}
