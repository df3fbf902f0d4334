// The call envelope and its reading rules, the reply envelope and its wire
// text, and what is sent when a reply cannot be written whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "log_watch.h"
#include "rpc_test_util.h"
#include "wallet_rpc_server/rpc_defs/accounts.h"
#include "wallet_rpc_server/rpc_defs/cold_signing.h"
#include "wallet_rpc_server/rpc_defs/control.h"
#include "wallet_rpc_server/rpc_defs/files.h"
#include "wallet_rpc_server/rpc_defs/history.h"
#include "wallet_rpc_server/rpc_defs/staking.h"
#include "wallet_rpc_server/rpc_defs/transfers.h"

namespace
{
using namespace rpctest;
namespace wr = tools::wallet_rpc;
using hoxa::json_rpc::request;

// One field of every type that a request or node reply declares.
struct every_kind
{
  // The member names are also the JSON keys, and the conversion table refers to them by name. A
  // new member needs a line in the map below and a zero value in the all_zero text of the
  // conversion test.
  std::string s;
  bool b = false;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  int8_t i8 = 0;
  uint16_t u16 = 0;
  uint8_t u8 = 0;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(s)
    HOXA_KV(b)
    HOXA_KV(u32)
    HOXA_KV(u64)
    HOXA_KV(i8)
    HOXA_KV(u16)
    HOXA_KV(u8)
  HOXA_KV_MAP_END
};

// These are mangled type names as they stand in the conversion errors. The one-letter names in the
// table are of the same kind, such as j for the 32-bit unsigned field and h for the 8-bit one. The
// texts are compared as they are, so a different name for the string type would break the rows
// using it.
const std::string k_str = "NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE";
const std::string k_sec = "N4hoxa13serialization7sectionE";
const std::string k_arr = "N4hoxa13serialization11array_entryE";
const std::string k_neg = "unexpected int value with signed storage value less than 0, and unsigned receiver value";
const std::string k_lexical = "bad lexical cast: source type value could not be interpreted as target";

// The first argument is the type found in the JSON, the second the type of the field. Swapping
// them gives a text that looks right but matches no log line.
std::string wrong(const std::string &from, const std::string &to)
{
  return "WRONG DATA CONVERSION: from type=" + from + " to type " + to;
}

// The json text is pasted unquoted into the call, so a row for a JSON string must bring its own
// quotes.
struct conversion_case
{
  const char *field;
  const char *json;
  const char *read;   // the field as read back, or null when the call fails
  std::string error;  // the failure text
};

// Text for the 64-bit field takes one of two ways. Text without any non-digit, the empty text
// included, is converted as a number and fails with the lexical error, as for 2^64. Other text has
// to be a full time stamp ending in Z, and fails as a wrong conversion, as for "12a" or hour 24.
TEST(RequestReading, ConversionTableOverEveryFieldType)
{
  // Kinds are not mixed: a bool takes no 0 or 1, an integer takes no 1.0, and a string takes
  // nothing but a string. The 64-bit field is the one number that also reads text. Integers are
  // checked against the range of the field, and a negative value for an unsigned field has its own
  // message.
  const std::vector<conversion_case> cases = {
      {"s", "\"x\"", "{\"s\":\"x\"}", ""},
      {"s", "true", nullptr, wrong("b", k_str)},
      {"s", "5", nullptr, wrong("y", k_str)},
      {"s", "-5", nullptr, wrong("x", k_str)},
      {"s", "1.5", nullptr, wrong("d", k_str)},
      {"s", "{}", nullptr, wrong(k_sec, k_str)},
      {"s", "[\"x\"]", nullptr, wrong(k_arr, k_str)},
      {"b", "true", "{\"b\":true}", ""},
      {"b", "false", "{\"b\":false}", ""},
      {"b", "1", nullptr, wrong("y", "b")},
      {"b", "0", nullptr, wrong("y", "b")},
      {"b", "\"true\"", nullptr, wrong(k_str, "b")},
      {"b", "1.0", nullptr, wrong("d", "b")},
      {"u32", "4294967295", "{\"u32\":4294967295}", ""},
      {"u32", "4294967296", nullptr,
       "uint value overhead: try to set value 4294967296 to type j with max possible value = 4294967295"},
      {"u32", "-1", nullptr, k_neg},
      {"u32", "1.0", nullptr, wrong("d", "j")},
      {"u32", "\"16\"", nullptr, wrong(k_str, "j")},
      {"u32", "true", nullptr, wrong("b", "j")},
      {"u32", "[1]", nullptr, wrong(k_arr, "j")},
      {"u64", "18446744073709551615", "{\"u64\":18446744073709551615}", ""},
      {"u64", "\"18446744073709551615\"", "{\"u64\":18446744073709551615}", ""},
      {"u64", "\"007\"", "{\"u64\":7}", ""},
      {"u64", "\"18446744073709551616\"", nullptr, k_lexical},
      {"u64", "\"\"", nullptr, k_lexical},
      {"u64", "\"12a\"", nullptr, wrong(k_str, "y")},
      {"u64", "\" 12\"", nullptr, wrong(k_str, "y")},
      {"u64", "\"2020-01-01T00:00:00Z\"", "{\"u64\":1577836800}", ""},
      {"u64", "\"2020-13-01T00:00:00Z\"", nullptr, wrong(k_str, "y")},
      {"u64", "\"2020-01-32T00:00:00Z\"", nullptr, wrong(k_str, "y")},
      {"u64", "\"2020-01-01T24:00:00Z\"", nullptr, wrong(k_str, "y")},
      {"u64", "\"2020-01-01T00:00:00\"", nullptr, wrong(k_str, "y")},
      {"u64", "-1", nullptr, k_neg},
      {"u64", "1.5", nullptr, wrong("d", "y")},
      {"u64", "false", nullptr, wrong("b", "y")},
      {"u64", "{\"a\":1}", nullptr, wrong(k_sec, "y")},
      {"i8", "127", "{\"i8\":127}", ""},
      {"i8", "-128", "{\"i8\":-128}", ""},
      {"i8", "-1", "{\"i8\":-1}", ""},
      {"i8", "200", nullptr, "uint value overhead: try to set value 200 to type a with max possible value = 127"},
      {"i8", "-129", nullptr, "int value overhead: try to set value -129 to type a with lowest possible value = -128"},
      {"i8", "\"3\"", nullptr, wrong(k_str, "a")},
      {"i8", "3.0", nullptr, wrong("d", "a")},
      {"u16", "65535", "{\"u16\":65535}", ""},
      {"u16", "65536", nullptr, "uint value overhead: try to set value 65536 to type t with max possible value = 65535"},
      {"u16", "-1", nullptr, k_neg},
      {"u16", "30.5", nullptr, wrong("d", "t")},
      {"u16", "\"30\"", nullptr, wrong(k_str, "t")},
      {"u8", "255", "{\"u8\":255}", ""},
      {"u8", "300", nullptr, "uint value overhead: try to set value 300 to type h with max possible value = 255"},
      {"u8", "-1", nullptr, k_neg},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.json);
    // A new watch for each row, so that a line logged by an earlier row cannot satisfy this one.
    log_watch logs("net.http:TRACE");
    const std::string call = std::string("{\"params\":{\"") + c.field + "\":" + c.json + "}}";
    const auto got = read_call<hoxa::misc_utils::struct_init<every_kind>>(call);
    // Stops the test on a mismatch, since the lines below choose what to compare by whether the
    // call was meant to succeed.
    ASSERT_EQ(got.ok, c.read != nullptr);
    if (c.read)
    {
      // Only the field that was given differs from zero.
      const std::string all_zero = "{\"b\":false,\"i8\":0,\"s\":\"\",\"u16\":0,\"u32\":0,\"u64\":0,\"u8\":0}";
      std::string expect = all_zero;
      const std::string key = std::string("\"") + c.field + "\":";
      const auto at = expect.find(key);
      // The old value runs from its key to the next comma or brace. That is enough because none of
      // the zero values contains either.
      const auto end = expect.find_first_of(",}", at);
      const std::string read = c.read;
      // The outer braces of the expected text are cut off before it is put in. For {"u8":255} the
      // part "u8":0 becomes "u8":255 and the other fields stay zero.
      expect.replace(at, end - at, read.substr(1, read.size() - 2));
      EXPECT_EQ(got.params, expect);
    }
    else
    {
      // The lexical refusal is thrown without a line of its own.
      if (c.error != k_lexical)
      {
        EXPECT_TRUE(logs.has("net.http", el::Level::Error, c.error));
      }
      // This outer line is expected for all failures, including the lexical one.
      EXPECT_TRUE(logs.has("net.http", el::Level::Error, "Exception on unserializing: " + c.error));
    }
  }
}

TEST(RequestReading, DecimalTextIsTracedOnlyForUint64)
{
  log_watch logs("net.http:TRACE");
  // The ring size of a transfer is a 64-bit field, so the text "16" is converted, and the source
  // text goes to the log at trace level.
  ASSERT_TRUE(read_call<wr::COMMAND_RPC_TRANSFER::request>(R"({"params":{"ring_size":"16"}})").ok);
  EXPECT_TRUE(logs.has("net.http", el::Level::Trace, "Converting std::string to uint64_t. Source: 16"));
}

TEST(RequestReading, TimeStampIsUtcWhateverTheZone)
{
  // The expected second is worked out by a separate program, so the constant does not rest on the
  // code under test. The line break in the comparison comes from print.
  const std::string expected = python(
      "import calendar,time; print(calendar.timegm(time.strptime(\"2020-01-01T00:00:00\", \"%Y-%m-%dT%H:%M:%S\")))");
  ASSERT_EQ(expected, "1577836800\n");
  const char *old = std::getenv("TZ");
  // Copied at once, because setenv may change or free the text that getenv points to. Afterwards
  // the old pointer serves only to tell whether the variable was set.
  const std::string saved = old ? old : "";
  for (const char *zone : {"UTC", "Asia/Tokyo", "America/Los_Angeles"})
  {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    // The C library takes up the new zone here; changing the variable alone need not be enough.
    tzset();
    // The zone is really in force: local midnight of that day is not UTC's.
    std::tm local{};
    // Years count from 1900 and months from 0, so this is 1 January 2020. The value -1 leaves it
    // to mktime to find out whether summer time applies.
    local.tm_year = 120;
    local.tm_mday = 1;
    local.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&local);
    if (std::string(zone) == "UTC")
      EXPECT_EQ(midnight, 1577836800);
    else
      EXPECT_NE(midnight, 1577836800);
    const auto got = read_call<wr::COMMAND_RPC_REFRESH::request>(R"({"params":{"start_height":"2020-01-01T00:00:00Z"}})");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.params, "{\"start_height\":1577836800}");
  }
  // A variable that was not set before is removed again, since an empty TZ is not the same as
  // none.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(RequestReading, EnvelopeMembers)
{
  // "jsonrpc" is read as a string and not checked; a number fails the call.
  EXPECT_TRUE(read_call<wr::COMMAND_RPC_STORE::request>(R"({"jsonrpc":"1.0","method":"store"})").ok);
  // The version is not compared with anything, but its type counts: 2.0 without quotes is a
  // number, and a number does not convert to the string field.
  EXPECT_FALSE(read_call<wr::COMMAND_RPC_STORE::request>(R"({"jsonrpc":2.0,"method":"store"})").ok);
  EXPECT_FALSE(read_call<wr::COMMAND_RPC_STORE::request>(R"({"jsonrpc":"2.0","method":7})").ok);
  // Members of "params" that the request does not declare are ignored.
  EXPECT_TRUE(read_call<wr::COMMAND_RPC_STORE::request>(R"({"params":{"x":[1.5,2.5]}})").ok);

  struct id_case
  {
    const char *id;
    const char *read;
  };
  // An id may be of any JSON kind and keeps it. The exception is null, which comes back as the
  // number 0.
  for (const auto &c : std::vector<id_case>{{"\"book\"", "\"book\""},
                                            {"7", "7"},
                                            {"-7", "-7"},
                                            {"true", "true"},
                                            {"{\"a\":1}", "{\"a\":1}"},
                                            {"[1,2]", "[1,2]"},
                                            {"null", "0"}})
  {
    SCOPED_TRACE(c.id);
    const auto got = read_call<wr::COMMAND_RPC_STORE::request>(std::string("{\"id\":") + c.id + "}");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.id, c.read);
  }
  // Without "id" the value the dispatcher gave is kept.
  hoxa::serialization::portable_storage stg;
  ASSERT_TRUE(stg.load_from_json(R"({"method":"store"})"));
  request<wr::COMMAND_RPC_STORE::request> req{};
  // Set before load, so the check below shows that a missing member leaves the earlier value alone
  // instead of clearing it.
  req.id = hoxa::serialization::storage_entry(std::string("kept"));
  ASSERT_TRUE(req.load(stg));
  EXPECT_EQ(canonical(req.id), "\"kept\"");
}

// "params" absent, null, {}, [] and "x", for requests with declared defaults.
// The tree stores nothing for an empty array, so [] reads as absent; any
// other kind than an object reads nothing at all.
TEST(RequestReading, ParamsOfEveryKind)
{
  // These four forms all give the declared defaults.
  const char *with_defaults[] = {"", ",\"params\":null", ",\"params\":{}", ",\"params\":[]"};
  // The last form holds an object with a field that open_wallet knows, but inside a list, so it is
  // not read either.
  const char *without[] = {",\"params\":[1]", ",\"params\":\"x\"", ",\"params\":5", ",\"params\":true",
                           ",\"params\":[{\"autosave_current\":false}]"};
  auto call = [](const char *params) { return std::string("{\"jsonrpc\":\"2.0\",\"id\":1") + params + "}"; };
  // Parses first and loads only if that worked. The request comes in by reference, so whatever
  // load does not touch keeps the value it started with.
  auto read = [](const std::string &text, auto &req) {
    hoxa::serialization::portable_storage stg;
    return stg.load_from_json(text) && req.load(stg);
  };
  for (const char *p : with_defaults)
  {
    SCOPED_TRACE(p);
    // The braces start the fields at zero or false, so a true or a 1 found afterwards must have
    // been set while loading.
    request<wr::COMMAND_RPC_OPEN_WALLET::request> open{};
    ASSERT_TRUE(read(call(p), open));
    EXPECT_TRUE(open.params.autosave_current);
    request<wr::COMMAND_RPC_CREATE_ADDRESS::request> create{};
    ASSERT_TRUE(read(call(p), create));
    EXPECT_EQ(create.params.count, 1u);
    request<wr::COMMAND_RPC_AUTO_REFRESH::request> refresh{};
    ASSERT_TRUE(read(call(p), refresh));
    EXPECT_TRUE(refresh.params.enable);
    EXPECT_EQ(refresh.params.period, 0u);
    request<wr::COMMAND_RPC_SET_DAEMON::request> daemon{};
    ASSERT_TRUE(read(call(p), daemon));
    EXPECT_EQ(daemon.params.ssl_support, "autodetect");
    EXPECT_FALSE(daemon.params.trusted);
    request<wr::COMMAND_RPC_EXPORT_OUTPUTS::request> exp{};
    ASSERT_TRUE(read(call(p), exp));
    // The largest 32-bit value as the default means that a call without "count" sets no practical
    // limit to the export.
    EXPECT_EQ(exp.params.count, 4294967295u);
  }
  for (const char *p : without)
  {
    SCOPED_TRACE(p);
    request<wr::COMMAND_RPC_OPEN_WALLET::request> open{};
    ASSERT_TRUE(read(call(p), open));
    // The call succeeds and yet differs from one without "params": saving the current wallet is
    // off here, while it is on by default.
    EXPECT_FALSE(open.params.autosave_current);
    request<wr::COMMAND_RPC_CREATE_ADDRESS::request> create{};
    ASSERT_TRUE(read(call(p), create));
    EXPECT_EQ(create.params.count, 0u);
    request<wr::COMMAND_RPC_AUTO_REFRESH::request> refresh{};
    ASSERT_TRUE(read(call(p), refresh));
    EXPECT_FALSE(refresh.params.enable);
    request<wr::COMMAND_RPC_SET_DAEMON::request> daemon{};
    ASSERT_TRUE(read(call(p), daemon));
    EXPECT_EQ(daemon.params.ssl_support, "");
    request<wr::COMMAND_RPC_EXPORT_OUTPUTS::request> exp{};
    ASSERT_TRUE(read(call(p), exp));
    // This is the case behind "Nothing requested" in the cold-signing checks, where "params":[1]
    // reaches export_outputs with a count of 0.
    EXPECT_EQ(exp.params.count, 0u);
  }
}

TEST(RequestReading, ListsAndSets)
{
  // An empty text in read means that the call succeeded and the list came out empty; a null
  // pointer goes with a call that fails.
  struct list_case
  {
    const char *params;
    bool ok;
    const char *read;
  };
  // get_balance: a set; get_address: a list in request order.
  for (const auto &c : std::vector<list_case>{
           {R"({"address_indices":[3,1,3]})", true, "[1,3]"},
           {R"({"address_indices":"3"})", true, ""},
           {R"({"address_indices":{"a":3}})", true, ""},
           {R"({"address_indices":[]})", true, ""},
           {R"({"address_indices":[1,-3]})", false, nullptr},
           {R"({"address_indices":[4294967296]})", false, nullptr},
           {R"({"address_indices":["1"]})", false, nullptr},
       })
  {
    SCOPED_TRACE(c.params);
    const auto got =
        read_call<wr::COMMAND_RPC_GET_BALANCE::request>(std::string("{\"params\":") + c.params + "}");
    ASSERT_EQ(got.ok, c.ok);
    if (c.ok)
    {
      // The set sorts and drops repeats, so [3,1,3] becomes [1,3]. One unusable element, such as
      // -3, 2^32 or the text "1", fails the whole call instead of being skipped.
      EXPECT_EQ(canonical_member(got.params, "address_indices"), c.read);
    }
  }
  auto list = read_call<wr::COMMAND_RPC_GET_ADDRESS::request>(R"({"params":{"address_index":[3,1,3]}})");
  ASSERT_TRUE(list.ok);
  // The same input as for the set keeps its order and the repeated 3, so a caller can match the
  // answers to the request by position.
  EXPECT_EQ(canonical_member(list.params, "address_index"), "[3,1,3]");

  // A list of strings keeps order and repeats; a single string reads empty;
  // numbers for strings fail.
  auto notes = read_call<wr::COMMAND_RPC_GET_TX_NOTES::request>(R"({"params":{"txids":["b","a","b"]}})");
  EXPECT_EQ(canonical_member(notes.params, "txids"), "[\"b\",\"a\",\"b\"]");
  auto single = read_call<wr::COMMAND_RPC_SET_DAEMON::request>(R"({"params":{"ssl_allowed_fingerprints":"ab"}})");
  ASSERT_TRUE(single.ok);
  // A caller who sends one fingerprint as plain text gets no error and no fingerprint; it has to
  // be a list even for a single value.
  EXPECT_EQ(canonical_member(single.params, "ssl_allowed_fingerprints"), "");
  EXPECT_FALSE(read_call<wr::COMMAND_RPC_GET_TX_NOTES::request>(R"({"params":{"txids":[1,2]}})").ok);

  // A list of objects: one bad element fails the call; anything but an array
  // of objects reads empty.
  for (const auto &c : std::vector<list_case>{
           {R"({"destinations":[{"amount":1,"address":"a"},{"address":"b"}]})", true,
            R"([{"address":"a","amount":1},{"address":"b","amount":0}])"},
           {R"({"destinations":{"amount":1,"address":"a"}})", true, ""},
           {R"({"destinations":[1,2]})", true, ""},
           {R"({"destinations":"a"})", true, ""},
           {R"({"destinations":[{"amount":1},{"amount":-1}]})", false, nullptr},
           {R"({"destinations":[{"address":5}]})", false, nullptr},
       })
  {
    SCOPED_TRACE(c.params);
    const auto got = read_call<wr::COMMAND_RPC_TRANSFER::request>(std::string("{\"params\":") + c.params + "}");
    ASSERT_EQ(got.ok, c.ok);
    if (c.ok)
    {
      EXPECT_EQ(canonical_member(got.params, "destinations"), c.read);
    }
  }
  auto images = read_call<wr::COMMAND_RPC_IMPORT_KEY_IMAGES::request>(
      R"({"params":{"signed_key_images":[{"key_image":"ab"}]}})");
  ASSERT_TRUE(images.ok);
  // A missing signature is read as empty text. Reading does not object to it; the import handler
  // refuses it later because of its length.
  EXPECT_EQ(canonical_member(images.params, "signed_key_images"), R"([{"key_image":"ab","signature":""}])");
  EXPECT_FALSE(read_call<wr::COMMAND_RPC_IMPORT_KEY_IMAGES::request>(
                   R"({"params":{"signed_key_images":[{"key_image":5}]}})")
                   .ok);

  // A nested object is read only when it is an object.
  auto label = read_call<wr::COMMAND_RPC_LABEL_ADDRESS::request>(R"({"params":{"index":5,"label":"x"}})");
  ASSERT_TRUE(label.ok);
  EXPECT_EQ(canonical_member(label.params, "index"), R"({"major":0,"minor":0})");
  label = read_call<wr::COMMAND_RPC_LABEL_ADDRESS::request>(R"({"params":{"index":{"minor":7}}})");
  // Members are filled one by one: the given minor is read, and the missing major stays 0.
  EXPECT_EQ(canonical_member(label.params, "index"), R"({"major":0,"minor":7})");
  EXPECT_FALSE(read_call<wr::COMMAND_RPC_LABEL_ADDRESS::request>(R"({"params":{"index":{"major":-1}}})").ok);
}

TEST(RequestReading, Uint64TextAndUint32Text)
{
  // Both requests have a field called ring_size, but of different widths. In a transfer it has 64
  // bits and takes the text "16"; in the size estimate it has 32 bits, and the same text fails the
  // call.
  auto transfer = read_call<wr::COMMAND_RPC_TRANSFER::request>(R"({"params":{"ring_size":"16"}})");
  ASSERT_TRUE(transfer.ok);
  EXPECT_EQ(canonical_member(transfer.params, "ring_size"), "16");
  EXPECT_FALSE(read_call<wr::COMMAND_RPC_ESTIMATE_TX_SIZE_AND_WEIGHT::request>(R"({"params":{"ring_size":"16"}})").ok);
}

TEST(RequestReading, NothingSecretIsLogged)
{
  const std::string secret = "Zq9-secret-passphrase";
  // Watches all categories at the most detailed level, since a secret might be logged by a part
  // other than the reader.
  log_watch logs("*:TRACE");
  // One body is well formed and two fail: on a number for the language, and on a negative restore
  // height. Error paths matter here because they log the most about what they were reading.
  for (const std::string &params :
       {R"({"filename":"w","password":")" + secret + R"(","language":"English"})",
        R"({"filename":"w","password":")" + secret + R"(","language":5})",
        R"({"password":")" + secret + R"(","seed":")" + secret + R"(","restore_height":-1})"})
  {
    read_call<wr::COMMAND_RPC_CREATE_WALLET::request>("{\"params\":" + params + "}");
    read_call<wr::COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::request>("{\"params\":" + params + "}");
  }
  // Makes the next check mean something: if nothing had been captured, the secret would be absent
  // in any case.
  EXPECT_FALSE(logs.lines().empty());
  EXPECT_FALSE(logs.mentions(secret));
}

// ---- replies ---------------------------------------------------------------

TEST(ReplyText, ByteExactFixtures)
{
  // The layout is part of what clients see: CRLF line ends, two spaces per level, members in
  // alphabetical order and no line break at the end.
  wr::COMMAND_RPC_GET_HEIGHT::response height{};
  height.height = 1234;
  EXPECT_EQ(write_reply(height),
            "{\r\n  \"id\": \"book\",\r\n  \"jsonrpc\": \"2.0\",\r\n  \"result\": {\r\n    \"height\": 1234\r\n  }\r\n}");
  // The largest 64-bit value is written in plain digits, neither rounded nor turned into a string.
  height.height = 18446744073709551615ull;
  EXPECT_EQ(write_reply(height, "7"),
            "{\r\n  \"id\": 7,\r\n  \"jsonrpc\": \"2.0\",\r\n  \"result\": {\r\n    \"height\": 18446744073709551615\r\n  }\r\n}");

  // A result without members is still written as an object, with its closing brace on a line of
  // its own.
  EXPECT_EQ(write_reply(wr::COMMAND_RPC_STORE::response{}, "0"),
            "{\r\n  \"id\": 0,\r\n  \"jsonrpc\": \"2.0\",\r\n  \"result\": {\r\n  }\r\n}");

  hoxa::json_rpc::error_response failure{};
  failure.jsonrpc = "2.0";
  failure.id = hoxa::serialization::storage_entry(std::string("book"));
  // A failure has "error" in place of "result". Because of the sorting it comes before "id",
  // whereas "result" comes last.
  failure.error.code = -13;
  failure.error.message = "No wallet file";
  std::string text;
  ASSERT_EQ(hoxa::json_rpc::write_json(failure, text), hoxa::json_rpc::write_status::ok);
  EXPECT_EQ(text,
            "{\r\n  \"error\": {\r\n    \"code\": -13,\r\n    \"message\": \"No wallet file\"\r\n  },\r\n"
            "  \"id\": \"book\",\r\n  \"jsonrpc\": \"2.0\"\r\n}");

  wr::COMMAND_RPC_GET_ATTRIBUTE::response value{};
  value.value = std::string("a\"b\\c/d\x0B") + "\b\t\n\f\r\x01" + "\xc3\xa9";
  const std::string quoted = write_reply(value);
  EXPECT_EQ(quoted, "{\r\n  \"id\": \"book\",\r\n  \"jsonrpc\": \"2.0\",\r\n  \"result\": {\r\n    \"value\": "
                    "\"a\\\"b\\\\c\\/d\\u000B\\b\\t\\n\\f\\r\\u0001\xc3\xa9\"\r\n  }\r\n}");
  EXPECT_EQ(outside_check({quoted}), "");

  // Arrays inline, objects in arrays one level deeper than their holder.
  wr::COMMAND_RPC_GET_ACCOUNT_TAGS::response tags{};
  // The values are given in the order tag, label, accounts, while the text below lists them
  // sorted: accounts, label, tag.
  tags.account_tags.push_back({"a", "L", {1, 2}});
  tags.account_tags.push_back({"b", "", {3}});
  EXPECT_EQ(write_reply(tags, "0"),
            "{\r\n  \"id\": 0,\r\n  \"jsonrpc\": \"2.0\",\r\n  \"result\": {\r\n    \"account_tags\": [{\r\n"
            "      \"accounts\": [1,2],\r\n      \"label\": \"L\",\r\n      \"tag\": \"a\"\r\n    },{\r\n"
            "      \"accounts\": [3],\r\n      \"label\": \"\",\r\n      \"tag\": \"b\"\r\n    }]\r\n  }\r\n}");
}

TEST(ReplyText, IdsEchoedInTheirOwnType)
{
  struct id_case
  {
    const char *request;  // the call's "id" member, or "" for none
    const char *wire;     // the reply's "id" line value
  };
  // A null id and a missing id both come back as 0, so a client cannot tell the two apart in the
  // reply. An object is echoed in the indented layout, not as it was sent.
  const std::vector<id_case> cases = {{"\"book\"", "\"book\""},     {"7", "7"},       {"-7", "-7"},
                                      {"1.5", "1.5"},              {"true", "true"}, {"null", "0"},
                                      {"", "0"},                   {"{\"a\":1}", "{\r\n    \"a\": 1\r\n  }"}};
  std::vector<std::string> replies;
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.request);
    // The comma belongs to the optional part; without an id the call holds the version alone and
    // stays valid JSON.
    const std::string call =
        std::string("{\"jsonrpc\":\"2.0\"") + (*c.request ? std::string(",\"id\":") + c.request : "") + "}";
    hoxa::serialization::portable_storage stg;
    ASSERT_TRUE(stg.load_from_json(call));
    request<wr::COMMAND_RPC_GET_HEIGHT::request> req{};
    ASSERT_TRUE(req.load(stg));
    hoxa::json_rpc::success_response<wr::COMMAND_RPC_GET_HEIGHT::response> reply{};
    reply.jsonrpc = "2.0";
    // The stored entry is handed over whole, with its type. Turning it into text first would send
    // the number 7 back as "7".
    reply.id = req.id;
    reply.result.height = 5;
    std::string text;
    ASSERT_EQ(hoxa::json_rpc::write_json(reply, text), hoxa::json_rpc::write_status::ok);
    EXPECT_EQ(text, std::string("{\r\n  \"id\": ") + c.wire +
                        ",\r\n  \"jsonrpc\": \"2.0\",\r\n  \"result\": {\r\n    \"height\": 5\r\n  }\r\n}");
    replies.push_back(text);
  }
  EXPECT_EQ(outside_check(replies), "");
}

// Entry i of a history: notes with every kind of escape or none, in and out
// entries, empty and filled lists, so that the sizes in one list vary.
wr::transfer_entry history_entry(std::size_t i)
{
  // The notes differ in how much they grow when escaped: a control character takes six characters
  // in the reply. The byte \xff is no valid UTF-8, so such input is covered too.
  static const char *const notes[] = {"", "plain", "quote \" back \\ tab \t nl \n ctl \x01\x1f", "\xc3\xa9\xff/", ""};
  wr::transfer_entry e{};
  // One hex digit repeated 64 times, chosen by i % 16: entry 10 gets a row of a's. The result
  // depends on i alone, so a failing run can be repeated.
  e.txid = std::string(64, "0123456789abcdef"[i % 16]);
  e.payment_id = i % 3 ? "" : std::string(16, 'a');
  e.height = 1000 + i;
  e.timestamp = 1700000000 + i * 120;
  e.amount = i * 1000003;
  e.fee = i % 4 ? 0 : 30000;
  e.note = notes[i % 5];
  e.locked = i % 2 == 0;
  e.subaddr_index = {0, uint32_t(i % 7)};
  e.address = i % 6 ? "V" + std::string(94, 'x') : "";
  e.confirmations = i % 10;
  // Odd entries are outgoing, with a destination and two subaddress indices; even ones are
  // incoming, with a list of amounts. Neighbours therefore differ in both members and length.
  if (i % 2)
  {
    e.type = "out";
    e.destinations.push_back({e.amount, "V" + std::string(94, 'y')});
    e.subaddr_indices = {{0, 1}, {0, 2}};
  }
  else
  {
    e.type = "in";
    e.amounts = {e.amount};
  }
  return e;
}

// Long histories are written into room sized from their first entries; the
// text stays the tree's, and the room stays near the text's size.
TEST(ReplyText, HistoriesOfEverySizeAsTheTreeWritesThem)
{
  struct history_case
  {
    std::size_t in, out, pool;
  };
  // Covers no entries at all, one entry, lengths just below, at and above 64, and lists of
  // thousands. In the last case a short list comes before a much longer one.
  const std::vector<history_case> cases = {{0, 0, 0},  {1, 0, 0},    {0, 1, 1},       {63, 0, 0},
                                           {64, 0, 0}, {65, 65, 65}, {3000, 0, 0},    {1500, 1500, 0},
                                           {200, 0, 2000}};
  for (const history_case &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.in) + " " + std::to_string(c.out) + " " + std::to_string(c.pool));
    hoxa::json_rpc::success_response<wr::COMMAND_RPC_GET_TRANSFERS::response> reply{};
    reply.jsonrpc = "2.0";
    reply.id = hoxa::serialization::storage_entry(std::string("book"));
    std::size_t i = 0;
    // The lists are held by pointer so that entries land in the reply itself and not in a copy.
    // The counter i runs on from list to list, so a later list does not start with the same
    // entries.
    for (auto [list, count] : {std::make_pair(&reply.result.in, c.in), std::make_pair(&reply.result.out, c.out),
                               std::make_pair(&reply.result.pool, c.pool)})
      for (std::size_t k = 0; k < count; ++k)
        list->push_back(history_entry(i++));
    hoxa::serialization::portable_storage tree;
    ASSERT_TRUE(reply.store(tree));
    std::string from_tree, text;
    ASSERT_TRUE(tree.dump_as_json(from_tree));
    ASSERT_EQ(hoxa::json_rpc::write_json(reply, text), hoxa::json_rpc::write_status::ok);
    // The text dumped from the tree is the reference, and write_json has to match it byte for
    // byte, including order and spacing.
    EXPECT_EQ(text, from_tree);
    if (text.size() > (1 << 20))
    {
      // At most a quarter of spare room is allowed: a text of 4 MiB may hold a buffer of 5 MiB.
      // Texts up to 1 MiB are not held to this.
      EXPECT_LE(text.capacity(), text.size() + text.size() / 4) << text.size();
    }
  }
}

// A tree whose store of one key fails, and one whose dump fails.
struct tree_refusing_tx_hash : hoxa::serialization::portable_storage
{
  // This hides the base function rather than overriding it, so it takes effect only where the
  // tree's own type is known. That is why the tree is passed to write_json as a template argument.
  template <class T>
  bool set_value(const std::string &name, T &&value, hsection parent)
  {
    if (name == "tx_hash")
      return false;
    return portable_storage::set_value(name, std::forward<T>(value), parent);
  }
};
struct tree_refusing_txid : hoxa::serialization::portable_storage
{
  template <class T>
  bool set_value(const std::string &name, T &&value, hsection parent)
  {
    if (name == "txid")
      return false;
    return portable_storage::set_value(name, std::forward<T>(value), parent);
  }
};
struct tree_refusing_dump : hoxa::serialization::portable_storage
{
  // Storing works as usual and only the last step fails, so the error comes after the whole reply
  // has been placed in the tree.
  bool dump_as_json(std::string &, std::size_t = 0, bool = true) const { return false; }
};

TEST(ReplyText, FailedStoreAnswersInternalErrorNotAPartialSuccess)
{
  hoxa::json_rpc::success_response<wr::COMMAND_RPC_RELAY_TX::response> reply{};
  reply.jsonrpc = "2.0";
  reply.id = hoxa::serialization::storage_entry(std::string("book"));
  reply.result.tx_hash = std::string(64, 'a');

  std::string text = "before";
  log_watch logs("net.http:ERROR");
  EXPECT_EQ(hoxa::json_rpc::write_json<tree_refusing_tx_hash>(reply, text), hoxa::json_rpc::write_status::store_failed);
  // What was already stored must not leak out as a reply that looks complete but lacks its hash.
  EXPECT_EQ(text.find("tx_hash"), std::string::npos);

  const auto sent = hoxa::json_rpc::make_http_reply<tree_refusing_tx_hash>(reply);
  // The failure is reported inside JSON-RPC: HTTP status 200, code -32603 and the id of the call,
  // so that the client can match the answer to its request.
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body, "{\r\n  \"error\": {\r\n    \"code\": -32603,\r\n    \"message\": \"Internal error\"\r\n  },\r\n"
                       "  \"id\": \"book\",\r\n  \"jsonrpc\": \"2.0\"\r\n}");
  EXPECT_FALSE(logs.lines().empty());

  // A failed element of a list counts as well.
  wr::COMMAND_RPC_GET_TRANSFERS::response transfers{};
  transfers.in.resize(2);
  transfers.in.back().txid = "x";
  hoxa::json_rpc::success_response<wr::COMMAND_RPC_GET_TRANSFERS::response> list_reply{};
  list_reply.result = transfers;
  // The refused key lies inside the entries of a list, not directly in the result. The failure
  // still has to come up through the list, and no "result" may be sent.
  EXPECT_EQ(hoxa::json_rpc::make_http_reply<tree_refusing_txid>(list_reply).body.find("result"), std::string::npos);
}

TEST(ReplyText, FailedDumpAnswersHttp500)
{
  hoxa::json_rpc::success_response<wr::COMMAND_RPC_RELAY_TX::response> reply{};
  reply.jsonrpc = "2.0";
  reply.result.tx_hash = "ab";
  std::string text = "before";
  EXPECT_EQ(hoxa::json_rpc::write_json<tree_refusing_dump>(reply, text), hoxa::json_rpc::write_status::dump_failed);
  // When the dump fails, the caller's string keeps what it held before.
  EXPECT_EQ(text, "before");
  const auto sent = hoxa::json_rpc::make_http_reply<tree_refusing_dump>(reply);
  // Here no JSON text could be made at all, so the failure shows in the HTTP status and the body
  // stays empty, unlike a failed store with its 200 and error object.
  EXPECT_EQ(sent.status, 500);
  EXPECT_EQ(sent.reason, "Internal Server Error");
  EXPECT_EQ(sent.body, "");

  // The same reply goes through with the default tree, so the failure above came from the tree and
  // not from the data. No id was set, hence the 0.
  const auto fine = hoxa::json_rpc::make_http_reply(reply);
  EXPECT_EQ(fine.status, 200);
  EXPECT_EQ(fine.body,
            "{\r\n  \"id\": 0,\r\n  \"jsonrpc\": \"2.0\",\r\n  \"result\": {\r\n    \"tx_hash\": \"ab\"\r\n  }\r\n}");
}
}  // namespace
