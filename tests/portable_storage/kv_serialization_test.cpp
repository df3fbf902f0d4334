/*
 * Checks the key-value maps that structures declare: what store puts into a portable_storage, what
 * load takes back, and what an object holds after a load has failed. The structures in the unnamed
 * namespace supply the cases, among them fields with defaults, a base class, raw blobs, nested
 * sections and a field whose form depends on an earlier one. A typical test fills a storage by
 * hand or through store, loads it into an object and compares the fields, while others pass
 * through the binary or JSON text. Targets are often preset with odd values, so that a field left
 * alone can be told from one that was reset.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <list>
#include <set>

#include "hoxa/byte_slice.h"
#include "hoxa/serialization/json_rpc_error.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "test_util.h"

using namespace hoxa::serialization;
using kvtest::bytes;

namespace
{
struct hash32
{
  std::array<uint8_t, 32> data{};
  bool operator==(const hash32 &o) const { return data == o.data; }
};

hash32 filled(uint8_t b)
{
  hash32 h;
  h.data.fill(b);
  return h;
}

struct output_ref
{
  uint64_t amount = 0;
  uint64_t index = 0;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(amount)
    HOXA_KV(index)
  HOXA_KV_MAP_END
};

struct base_request
{
  std::string client;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(client)
  HOXA_KV_MAP_END
};

// Fields under HOXA_KV are written even when zero or false, those under HOXA_KV_OPT are left out
// while they equal the default, and an empty block_ids leaves no entry. The base's map writes into
// the same section, so client sits beside the other names and not in a section of its own.
struct blocks_request : base_request
{
  uint8_t requested_info = 0;
  std::vector<hash32> block_ids;
  uint64_t start_height = 0;
  bool prune = false;
  bool no_miner_tx = false;
  uint64_t pool_info_since = 0;
  uint64_t max_block_count = 0;
  HOXA_KV_MAP_BEGIN
    HOXA_KV_BASE(base_request)
    HOXA_KV_OPT(requested_info, 0)
    HOXA_KV_CONTAINER_BLOB(block_ids)
    HOXA_KV(start_height)
    HOXA_KV(prune)
    HOXA_KV_OPT(no_miner_tx, false)
    HOXA_KV_OPT(pool_info_since, 0)
    HOXA_KV_OPT(max_block_count, 0)
  HOXA_KV_MAP_END
};

struct outputs_request : base_request
{
  std::vector<output_ref> outputs;
  // The initialiser and the default in the map have to agree. Were they to differ, an object
  // stored without this entry would come back with another value.
  bool get_txid = true;
  HOXA_KV_MAP_BEGIN
    HOXA_KV_BASE(base_request)
    HOXA_KV(outputs)
    HOXA_KV_OPT(get_txid, true)
  HOXA_KV_MAP_END
};

struct tx_blob
{
  std::string blob;
  hash32 prunable_hash;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(blob)
    HOXA_KV_BLOB(prunable_hash)
  HOXA_KV_MAP_END
};

// Fields chosen by a value read before them.
struct block_entry
{
  // Has to be read before the branch in the map, because on load the branch tests the value that
  // was just read.
  bool pruned = false;
  std::string block;
  uint64_t block_weight = 0;
  std::vector<tx_blob> txs;
  HOXA_KV_MAP_BEGIN
    HOXA_KV_OPT(pruned, false)
    HOXA_KV(block)
    HOXA_KV_OPT(block_weight, 0)
    if (pruned)
    {
      HOXA_KV(txs)
    }
    else
    {
      // An unpruned block keeps "txs" as an array of plain strings, while a pruned one keeps an
      // array of sections under the same name. This local list carries the strings in both
      // directions: filled before the entry is written on store, unpacked after it is read on
      // load.
      std::vector<std::string> blobs;
      if constexpr (is_store)
        for (const auto &tx : txs)
          blobs.push_back(tx.blob);
      HOXA_KV_N(blobs, "txs")
      if constexpr (!is_store)
      {
        // Drops what the object held before, so loading into a used entry does not append. The
        // string form has no hash, so each transaction gets a zero one.
        txs.clear();
        for (auto &b : blobs)
          txs.push_back({std::move(b), hash32{}});
      }
    }
  HOXA_KV_MAP_END
};

struct blocks_response
{
  std::vector<block_entry> blocks;
  std::list<uint64_t> heights;
  std::set<uint32_t> distinct;
  // Stored as one string of 8-byte items, unlike heights, which becomes an array of numbers.
  std::vector<uint64_t> packed;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(blocks)
    HOXA_KV(heights)
    HOXA_KV(distinct)
    HOXA_KV_CONTAINER_BLOB(packed)
  HOXA_KV_MAP_END
};

struct envelope
{
  std::string jsonrpc;
  // Holds an entry as it is, so an id may be a string in one message and a number in another.
  storage_entry id;
  hoxa::json_rpc::error error;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(jsonrpc)
    HOXA_KV(id)
    HOXA_KV(error)
  HOXA_KV_MAP_END
};

struct address_keys
{
  hash32 m_spend_public_key;
  hash32 m_view_public_key;
  HOXA_KV_MAP_BEGIN
    HOXA_KV_BLOB(m_spend_public_key)
    HOXA_KV_BLOB(m_view_public_key)
  HOXA_KV_MAP_END
};

struct iv8
{
  std::array<uint8_t, 8> data{};
  bool operator==(const iv8 &o) const { return data == o.data; }
};

struct account_keys
{
  address_keys m_account_address;
  hash32 m_spend_secret_key;
  std::vector<hash32> m_multisig_keys;
  iv8 m_encryption_iv;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(m_account_address)
    HOXA_KV_BLOB(m_spend_secret_key)
    HOXA_KV_CONTAINER_BLOB(m_multisig_keys)
    HOXA_KV_BLOB_OPT(m_encryption_iv, iv8{})
  HOXA_KV_MAP_END
};

struct account
{
  account_keys m_keys;
  uint64_t m_creation_timestamp = 0;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(m_keys)
    HOXA_KV(m_creation_timestamp)
  HOXA_KV_MAP_END
};

// Lists the entry names in the order the section holds them, which is by name. Expected lists must
// therefore be sorted, whatever the order in the map.
std::vector<std::string> names(const section &sec)
{
  std::vector<std::string> out;
  for (const auto &kv : sec.entries)
    out.push_back(kv.first);
  return out;
}

// Runs a load with stderr captured and the text thrown away. Google Test allows one stderr capture
// at a time, so don't call this while another is open.
template <class T>
bool quiet_load(T &obj, portable_storage &ps)
{
  testing::internal::CaptureStderr();
  const bool ok = obj.load(ps);
  testing::internal::GetCapturedStderr();
  return ok;
}
}  // namespace

TEST(KvSerialization, DefaultsAreLeftOutAndAppliedWhenAbsent)
{
  blocks_request req;
  portable_storage ps;
  req.store(ps);
  EXPECT_EQ(names(ps.root()), (std::vector<std::string>{"client", "prune", "start_height"}));

  req.requested_info = 1;
  req.no_miner_tx = true;
  req.pool_info_since = 5;
  req.max_block_count = 6;
  req.block_ids = {filled(1), filled(2)};
  portable_storage full;
  req.store(full);
  EXPECT_EQ(names(full.root()), (std::vector<std::string>{"block_ids", "client", "max_block_count", "no_miner_tx",
                                                          "pool_info_since", "prune", "requested_info",
                                                          "start_height"}));
  // The entry keeps the field's own width and is not widened to 64 bits.
  EXPECT_EQ(full.root().entries.at("requested_info").index(), entry_index_v<uint8_t>);
  EXPECT_EQ(std::get<std::string>(full.root().entries.at("block_ids").base()).size(), 64u);

  blocks_request back;
  // Preset to 9 to show that an absent optional entry assigns the default and does not just leave
  // the field alone.
  back.requested_info = 9;
  back.max_block_count = 9;
  ASSERT_TRUE(back.load(ps));
  EXPECT_EQ(back.requested_info, 0);
  EXPECT_EQ(back.max_block_count, 0u);

  outputs_request outs;
  portable_storage o;
  outs.store(o);
  EXPECT_EQ(names(o.root()), (std::vector<std::string>{"client"}));
  outs.get_txid = false;
  outs.outputs = {{1, 2}, {3, 4}};
  portable_storage o2;
  outs.store(o2);
  EXPECT_EQ(names(o2.root()), (std::vector<std::string>{"client", "get_txid", "outputs"}));
  outputs_request outs_back;
  ASSERT_TRUE(outs_back.load(o2));
  EXPECT_FALSE(outs_back.get_txid);
  ASSERT_EQ(outs_back.outputs.size(), 2u);
  EXPECT_EQ(outs_back.outputs[1].index, 4u);
}

TEST(KvSerialization, StoredRequestIsByteExact)
{
  blocks_request req;
  req.client = "c";
  req.start_height = 100;
  req.prune = true;
  hoxa::byte_slice slice;
  ASSERT_TRUE(store_t_to_binary(req, slice, 16384));
  // Fields come out by name, so prune precedes start_height although the map lists them the other
  // way round. The optional fields at their defaults and the empty block_ids add no bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(slice.data()), slice.size()),
            kvtest::k_header + bytes({0x0C, 0x06, 'c', 'l', 'i', 'e', 'n', 't', 0x0A, 0x04, 'c', 0x05, 'p', 'r',
                                      'u', 'n', 'e', 0x0B, 0x01, 0x0C, 's', 't', 'a', 'r', 't', '_', 'h', 'e', 'i',
                                      'g', 'h', 't', 0x05, 100, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(KvSerialization, ValueConversionsOnLoad)
{
  portable_storage ps;
  // A narrower unsigned entry fits a 64-bit field, and a string of decimal digits is turned into a
  // number.
  ps.set_value("start_height", uint32_t(7), nullptr);
  ps.set_value("max_block_count", std::string("123"), nullptr);
  blocks_request req;
  ASSERT_TRUE(req.load(ps));
  EXPECT_EQ(req.start_height, 7u);
  EXPECT_EQ(req.max_block_count, 123u);

  // A bool does not convert to a string, so the load fails and the field keeps its old text.
  ps.set_value("client", true, nullptr);
  req.client = "kept";
  EXPECT_FALSE(quiet_load(req, ps));
  EXPECT_EQ(req.client, "kept");
}

TEST(KvSerialization, Blobs)
{
  // One byte short and one byte over: the length has to match exactly, with no padding or cutting.
  for (std::size_t len : {31u, 33u})
  {
    portable_storage ps;
    portable_storage::hsection tx = nullptr;
    ps.insert_first_section("txs", tx, nullptr);
    ps.set_value("prunable_hash", std::string(len, 'x'), tx);
    ps.set_value("blob", std::string("b"), tx);
    // Makes the load read "txs" as sections. Without it the branch for plain strings would run and
    // the hash would not be looked at.
    ps.set_value("pruned", true, nullptr);
    block_entry entry;
    EXPECT_FALSE(quiet_load(entry, ps)) << "a hash of the wrong length fails the load: " << len;
    std::string what = kvtest::thrown_text([&] {
      hash32 h = filled(6);
      testing::internal::CaptureStderr();
      try
      {
        unserialize_t_val_as_blob(h, ps, tx, "prunable_hash");
      }
      catch (...)
      {
        // The capture has to end on this path too. The exception is then passed on, because
        // thrown_text needs it to give back the message.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(h, filled(6));
        throw;
      }
      testing::internal::GetCapturedStderr();
    });
    EXPECT_EQ(what.rfind("unserialize_t_val_as_blob: size of ", 0), 0u) << what;
    EXPECT_NE(what.find(" = 32, but stored blod size = " + std::to_string(len) + ", value name = prunable_hash"),
              std::string::npos)
        << what;
  }
  portable_storage ps;
  ps.set_value("m_spend_secret_key", std::string(32, '\x07'), nullptr);
  account_keys keys;
  // Nonzero beforehand, so the zero value checked below can come only from the default.
  keys.m_encryption_iv.data.fill(9);
  ASSERT_TRUE(keys.load(ps));
  EXPECT_EQ(keys.m_spend_secret_key, filled(7));
  EXPECT_EQ(keys.m_encryption_iv, iv8{}) << "an absent blob with a default takes it";
  ps.set_value("m_encryption_iv", std::string(7, 'x'), nullptr);
  EXPECT_FALSE(quiet_load(keys, ps)) << "a present one of the wrong length fails the load";
  // Made valid again first, so that the next failure can come only from the 31-byte key.
  ps.set_value("m_encryption_iv", std::string(8, 'x'), nullptr);
  ps.set_value("m_spend_secret_key", std::string(31, 'x'), nullptr);
  EXPECT_FALSE(quiet_load(keys, ps));
  EXPECT_EQ(keys.m_spend_secret_key, filled(7)) << "the key keeps its value";
  ps.set_value("m_spend_secret_key", uint64_t(1), nullptr);
  EXPECT_FALSE(quiet_load(keys, ps)) << "a blob of another kind is a refused conversion";
}

TEST(KvSerialization, ContainerBlobs)
{
  // 64 bytes give two 32-byte items, 65 leave one over and fail the load, and an empty string is a
  // valid empty container. In the failing case the old item is gone too: the container is emptied,
  // whereas a single blob keeps its value.
  struct row
  {
    std::size_t len;
    bool ok;
    std::size_t items;
  };
  for (const row r : {row{64, true, 2}, row{65, false, 0}, row{0, true, 0}})
  {
    portable_storage ps;
    std::string blob(r.len, '\0');
    // Offset 32 is the first byte of the second item, so finding the 1 there shows that the split
    // falls in the right place.
    if (r.len >= 64)
      blob[32] = 1;
    ps.set_value("m_multisig_keys", std::move(blob), nullptr);
    account_keys keys;
    keys.m_multisig_keys = {filled(5)};
    EXPECT_EQ(quiet_load(keys, ps), r.ok) << r.len;
    ASSERT_EQ(keys.m_multisig_keys.size(), r.items) << r.len;
    if (r.items)
    {
      EXPECT_EQ(keys.m_multisig_keys[1].data[0], 1);
    }
  }
  // 12 bytes hold one 8-byte item and leave 4 over, so the call throws, and the 5 put in
  // beforehand is lost.
  std::vector<uint64_t> items{5};
  portable_storage odd;
  odd.set_value("packed", std::string(12, 'x'), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(kvtest::thrown_text([&] { unserialize_stl_container_pod_val_as_blob(items, odd, nullptr, "packed"); }),
            "size in blob 12 not have not zero modulo for sizeof(value_type) = 8, type y");
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(items.empty());
  portable_storage ps;
  // The lowest byte comes first: in the second item, 1 in byte 1 gives 0x100 and 0x80 in byte 7
  // gives the top bit.
  ps.set_value("packed", bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80}), nullptr);
  blocks_response resp;
  ASSERT_TRUE(resp.load(ps));
  EXPECT_EQ(resp.packed, (std::vector<uint64_t>{1, 0x8000000000000100ull}));
  portable_storage again;
  resp.store(again);
  EXPECT_EQ(std::get<std::string>(again.root().entries.at("packed").base()),
            bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80}));
}

TEST(KvSerialization, Containers)
{
  blocks_response resp;
  portable_storage empty;
  resp.store(empty);
  EXPECT_TRUE(empty.root().entries.empty());

  resp.heights = {3, 1};
  resp.distinct = {9, 8};
  resp.blocks.resize(2);
  resp.blocks[0].block = "first";
  resp.blocks[0].block_weight = 10;
  // This block is not pruned, so just the strings are stored. The second block is pruned and keeps
  // its hash.
  resp.blocks[0].txs = {{"t1", {}}, {"t2", {}}};
  resp.blocks[1].pruned = true;
  resp.blocks[1].txs = {{"p", filled(3)}};
  portable_storage ps;
  resp.store(ps);
  blocks_response back;
  ASSERT_TRUE(back.load(ps));
  EXPECT_EQ(back.heights, (std::list<uint64_t>{3, 1}));
  EXPECT_EQ(back.distinct, (std::set<uint32_t>{8, 9}));
  ASSERT_EQ(back.blocks.size(), 2u);
  EXPECT_EQ(back.blocks[0].block, "first");
  EXPECT_EQ(back.blocks[0].block_weight, 10u);
  ASSERT_EQ(back.blocks[0].txs.size(), 2u);
  EXPECT_EQ(back.blocks[0].txs[1].blob, "t2");
  EXPECT_EQ(back.blocks[1].block_weight, 0u) << "each element starts value-initialised";
  ASSERT_EQ(back.blocks[1].txs.size(), 1u);
  EXPECT_EQ(back.blocks[1].txs[0].prunable_hash, filled(3));

  // Absent containers empty the target, unlike absent plain fields, which keep their value.
  portable_storage none;
  ASSERT_TRUE(back.load(none));
  EXPECT_TRUE(back.blocks.empty());
  EXPECT_TRUE(back.heights.empty());
  EXPECT_TRUE(back.distinct.empty());

  portable_storage mixed;
  // The first insert creates the array and returns the handle that the later inserts need.
  auto arr = mixed.insert_first_value("heights", int64_t(1), nullptr);
  mixed.insert_next_value(arr, int64_t(2));
  mixed.insert_next_value(arr, int64_t(-3));
  EXPECT_FALSE(quiet_load(back, mixed));
  // Items are converted one by one, so 1 and 2 are already in the list when -3 is refused. A
  // failed load can leave a container partly filled.
  EXPECT_EQ(back.heights, (std::list<uint64_t>{1, 2}));
}

TEST(KvSerialization, NestedStructures)
{
  account acc;
  acc.m_keys.m_account_address.m_view_public_key = filled(4);
  acc.m_creation_timestamp = 5;
  portable_storage ps;
  ps.set_value("m_creation_timestamp", uint64_t(77), nullptr);
  ASSERT_TRUE(acc.load(ps));
  EXPECT_EQ(acc.m_keys.m_account_address.m_view_public_key, filled(4)) << "absent section leaves it";
  EXPECT_EQ(acc.m_creation_timestamp, 77u);

  portable_storage target;
  // The third argument creates the section if it is absent. Storing afterwards adds to that
  // section and keeps "extra".
  auto keys = target.open_section("m_keys", nullptr, true);
  target.set_value("extra", true, keys);
  acc.store(target);
  // The empty m_multisig_keys leaves no entry, but m_encryption_iv is written although it equals
  // its default, which differs from HOXA_KV_OPT.
  EXPECT_EQ(names(*target.open_section("m_keys", nullptr)),
            (std::vector<std::string>{"extra", "m_account_address", "m_encryption_iv", "m_spend_secret_key"}));

  std::string doc;
  ASSERT_TRUE(target.store_to_binary(doc));
  account back;
  // The map has no field named "extra", and the load passes over it.
  ASSERT_TRUE(load_t_from_binary(back, doc));
  EXPECT_EQ(back.m_keys.m_account_address.m_view_public_key, filled(4));
  EXPECT_EQ(back.m_creation_timestamp, 77u);

  account untouched;
  untouched.m_creation_timestamp = 3;
  testing::internal::CaptureStderr();
  // A document cut after 12 bytes is refused and the object keeps its values.
  EXPECT_FALSE(load_t_from_binary(untouched, doc.substr(0, 12)));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(untouched.m_creation_timestamp, 3u);
}

TEST(KvSerialization, ErrorObject)
{
  struct row
  {
    storage_entry code;
    bool ok;
    int64_t expected;
  };
  // An integer of another width or sign is accepted if its value fits int64_t. 9223372036854775808
  // is 2^63, one more than the largest, so it fails. A double, a bool and even the string "1" are
  // refused, although a uint64_t field takes digits from a string.
  const std::vector<row> rows = {
      {make_entry(int64_t(-32601)), true, -32601},
      {make_entry(uint32_t(7)), true, 7},
      {make_entry(int8_t(-3)), true, -3},
      {make_entry(uint64_t(9223372036854775808ull)), false, 0},
      {make_entry(1.0), false, 0},
      {make_entry(true), false, 0},
      {make_entry(std::string("1")), false, 0},
  };
  for (const auto &r : rows)
  {
    portable_storage ps;
    auto err = ps.open_section("error", nullptr, true);
    ps.set_value("code", storage_entry(r.code), err);
    ps.set_value("message", std::string("Method not found"), err);
    envelope env;
    EXPECT_EQ(quiet_load(env, ps), r.ok);
    if (r.ok)
    {
      EXPECT_EQ(env.error.code, r.expected);
      EXPECT_EQ(env.error.message, "Method not found");
    }
  }
  envelope env;
  env.error.code = -1;
  env.error.message = "m";
  portable_storage none;
  ASSERT_TRUE(env.load(none));
  EXPECT_EQ(env.error.code, -1);

  portable_storage stored;
  env.store(stored);
  auto err = stored.open_section("error", nullptr);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->entries.at("code").index(), entry_index_v<int64_t>);
  EXPECT_EQ(err->entries.at("message").index(), entry_index_v<std::string>);
}

TEST(KvSerialization, JsonWholeStructure)
{
  envelope env;
  env.jsonrpc = "2.0";
  env.id = make_entry(std::string("abc"));
  env.error.code = -5;
  env.error.message = "bad";
  std::string text;
  ASSERT_TRUE(store_t_to_json(env, text));
  // Names are sorted here too, so "error" comes first although the map starts with jsonrpc.
  EXPECT_EQ(text,
            "{\r\n  \"error\": {\r\n    \"code\": -5,\r\n    \"message\": \"bad\"\r\n  },\r\n  \"id\": \"abc\",\r\n"
            "  \"jsonrpc\": \"2.0\"\r\n}");
  envelope back;
  back.jsonrpc = "old";
  ASSERT_TRUE(load_t_from_json(back, R"({"id":7,"error":{"code":-5}})"));
  EXPECT_EQ(back.jsonrpc, "old");
  // A JSON integer without a minus sign is held as uint64_t.
  EXPECT_EQ(std::get<uint64_t>(back.id.base()), 7u);
  EXPECT_EQ(back.error.code, -5);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load_t_from_json(back, R"({"id":)"));
  testing::internal::GetCapturedStderr();
}

namespace
{
// The members have no initialisers, and i is not in the map, so nothing but value-initialisation
// can set it.
struct plain
{
  uint64_t n;
  bool b;
  int32_t i;
  std::string s;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(n)
    HOXA_KV(b)
    HOXA_KV(s)
  HOXA_KV_MAP_END
};
}  // namespace

TEST(KvSerialization, StructInitValueInitialises)
{
  alignas(plain) unsigned char raw[sizeof(plain)];
  // Fills the memory with a pattern first, so a member left uninitialised would show 0xAB bytes
  // and not a lucky zero.
  std::memset(raw, 0xAB, sizeof(raw));
  auto *wrapped = new (raw) hoxa::misc_utils::struct_init<plain>();
  portable_storage empty;
  // Absent plain fields are left alone, so the checks below see what construction put there.
  ASSERT_TRUE(wrapped->load(empty));
  EXPECT_EQ(wrapped->n, 0u);
  EXPECT_FALSE(wrapped->b);
  EXPECT_EQ(wrapped->i, 0);
  EXPECT_TRUE(wrapped->s.empty());
  // Placement new has no matching delete here, so the destructor is called by hand to release the
  // string.
  wrapped->~struct_init<plain>();
}
