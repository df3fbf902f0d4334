// The node's binary replies read straight from their bytes, as the invocation
// reads them, against the same bytes read through the tree: every reply kind
// over every document of the table gives the same result, fields and log
// lines, the lenient blob readers included.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "hoxa/serialization/binary_reader.h"
#include "rpc/core_rpc_server_commands_defs.h"
#include "rpc_test_util.h"

namespace
{
using namespace cryptonote;
using hoxa::serialization::binary_reader;
using hoxa::serialization::portable_storage;
using hoxa::serialization::section;
using rpctest::bytes;
using rpctest::filled;
using rpctest::raw;

// Reads one binary document in three ways and demands the same outcome: through a portable_storage
// tree, directly with binary_reader, and through load_t_from_binary. Each document is built as a
// tree, stored to bytes and handed to expect_same_read, which runs every way through read_with and
// compares result, fields and log with the tree's. The rows hold good values beside missing,
// mistyped and wrongly sized ones, and each goes to all five reply kinds, whether or not it was
// made for them. All three ways share these limits, so none can refuse a document for a limit of
// its own.
const portable_storage::limits_t k_limits{196608, 196608, 196608};

// What one read leaves behind, reduced to values that compare with ==; the fields are the reply
// stored again and printed as JSON.
struct outcome
{
  bool loaded = false;
  std::string fields;
  std::vector<std::string> log;
};

// Reply cannot be deduced from the arguments, so callers name it; read fills the reply and returns
// whether that worked.
template <class Reply, class Read>
outcome read_with(Read &&read)
{
  // Started before the read and collected after the store, so lines logged by either are compared.
  test::log_capture log("*:TRACE");
  // Value-initialised, so plain fields that a document lacks hold equal values in all three
  // outcomes.
  Reply reply{};
  outcome o;
  o.loaded = read(reply);
  portable_storage out;
  // Done even when the read failed, so a partly filled reply has to match as well.
  reply.store(out);
  out.dump_as_json(o.fields, 0, false);
  // Only level, category and text are kept.
  for (const test::log_record &r : log.records())
    o.log.push_back(std::to_string(int(r.level)) + " " + r.category + " " + r.text);
  return o;
}

template <class Reply>
void expect_same_read(const std::string &doc, const char *row)
{
  // The reference: parse into a tree first, and load only if that succeeded.
  const outcome tree = read_with<Reply>([&](Reply &reply) {
    portable_storage ps;
    return ps.load_from_binary(doc, &k_limits) && reply.load(ps);
  });
  const outcome direct = read_with<Reply>([&](Reply &reply) {
    binary_reader reader;
    // Every document here is well formed, so the scan must pass; odd fields matter only in the
    // load.
    EXPECT_TRUE(reader.scan(doc, &k_limits)) << row;
    return reply.load(reader);
  });
  const outcome invoked =
      read_with<Reply>([&](Reply &reply) { return hoxa::serialization::load_t_from_binary(reply, doc, &k_limits); });
  // Both are held against the tree, so a failure shows which result, fields or log line departs
  // from it.
  for (const outcome *o : {&direct, &invoked})
  {
    EXPECT_EQ(o->loaded, tree.loaded) << row;
    EXPECT_EQ(o->fields, tree.fields) << row;
    EXPECT_EQ(o->log, tree.log) << row;
  }
}

// Writes a transaction entry; without a hash the field is left out altogether, not written empty.
void tx(portable_storage &ps, section *parent, const std::string &blob, const std::string &hash)
{
  ps.set_value("blob", std::string(blob), parent);
  if (!hash.empty())
    ps.set_value("prunable_hash", std::string(hash), parent);
}

// The name appears in failure messages; fill writes into an empty storage, where a null parent
// means the root.
struct row
{
  const char *name;
  std::function<void(portable_storage &)> fill;
};

// Built on the first call and kept, so the returned reference stays valid.
const std::vector<row> &rows()
{
  static const std::vector<row> table = {
      {"empty", [](portable_storage &) {}},
      {"heads",
       [](portable_storage &ps) {
         ps.set_value("status", std::string("OK"), nullptr);
         ps.set_value("untrusted", true, nullptr);
         ps.set_value("credits", uint64_t(12), nullptr);
         ps.set_value("top_hash", std::string("ab"), nullptr);
       }},
      {"status of another kind", [](portable_storage &ps) { ps.set_value("status", uint64_t(5), nullptr); }},
      {"pruned blocks with indices",
       [](portable_storage &ps) {
         // The insert calls point this at the section just made, so the values set next belong to
         // that one.
         section *block = nullptr;
         auto blocks = ps.insert_first_section("blocks", block, nullptr);
         ps.set_value("pruned", true, block);
         ps.set_value("block", std::string("B1"), block);
         ps.set_value("block_weight", uint64_t(300), block);
         section *t = nullptr;
         auto txs = ps.insert_first_section("txs", t, block);
         // Three hash cases in one list: a full 32 bytes, none at all, and 5 bytes.
         tx(ps, t, "t1", raw(filled(4)));
         ps.insert_next_section(txs, t);
         tx(ps, t, "t2", "");
         ps.insert_next_section(txs, t);
         tx(ps, t, "t3", std::string(5, 'z'));
         ps.insert_next_section(blocks, block);
         ps.set_value("block", std::string("B2"), block);
         // The second block is not marked pruned and lists its transactions as plain strings,
         // where the first uses sections.
         auto whole = ps.insert_first_value("txs", std::string("w1"), block);
         ps.insert_next_value(whole, std::string("w2"));
         // Three levels: a section per block, in it one per transaction, in that the numbers. The
         // first transaction has 1 and 2; the second transaction and the second block stay empty.
         section *indices = nullptr;
         auto per_block = ps.insert_first_section("output_indices", indices, nullptr);
         section *per_tx = nullptr;
         auto txi = ps.insert_first_section("indices", per_tx, indices);
         auto list = ps.insert_first_value("indices", uint64_t(1), per_tx);
         ps.insert_next_value(list, uint64_t(2));
         ps.insert_next_section(txi, per_tx);
         ps.insert_next_section(per_block, indices);
         ps.set_value("start_height", uint64_t(10), nullptr);
         ps.set_value("current_height", uint64_t(12), nullptr);
       }},
      {"pool information, lists of the wrong length",
       [](portable_storage &ps) {
         // One byte wide here and eight in the next row, so the field is read from both widths.
         ps.set_value("pool_info_extent", uint8_t(1), nullptr);
         // 33 bytes is one more than a whole hash, so the list cannot be split into hashes.
         ps.set_value("remaining_added_pool_txids", std::string(33, 'x'), nullptr);
         ps.set_value("removed_pool_txids", raw(filled(3)), nullptr);
         section *added = nullptr;
         auto arr = ps.insert_first_section("added_pool_txs", added, nullptr);
         // One byte short of a hash; the entry after it has the full 32, so a good entry follows a
         // bad one.
         ps.set_value("tx_hash", std::string(31, 'y'), added);
         ps.set_value("tx_blob", std::string("b"), added);
         ps.insert_next_section(arr, added);
         ps.set_value("tx_hash", raw(filled(8)), added);
         ps.set_value("double_spend_seen", uint8_t(1), added);
       }},
      {"full pool information",
       [](portable_storage &ps) {
         ps.set_value("pool_info_extent", uint64_t(2), nullptr);
         ps.set_value("remaining_added_pool_txids", raw(filled(1)) + raw(filled(2)), nullptr);
         ps.set_value("removed_pool_txids", raw(filled(3)), nullptr);
       }},
      {"a block that is not a section",
       [](portable_storage &ps) {
         // Numbers in a list whose entries are sections elsewhere in the table.
         auto arr = ps.insert_first_value("blocks", uint64_t(1), nullptr);
         ps.insert_next_value(arr, uint64_t(2));
       }},
      {"hashes",
       [](portable_storage &ps) {
         // Hashes are packed end to end in one string: two make 64 bytes. The next rows give 40
         // bytes and a number instead.
         ps.set_value("m_block_ids", raw(filled(1)) + raw(filled(2)), nullptr);
         ps.set_value("start_height", uint64_t(8), nullptr);
       }},
      {"hashes of the wrong length", [](portable_storage &ps) { ps.set_value("m_block_ids", std::string(40, 'h'), nullptr); }},
      {"hashes of another kind", [](portable_storage &ps) { ps.set_value("m_block_ids", uint64_t(3), nullptr); }},
      {"outputs",
       [](portable_storage &ps) {
         section *o = nullptr;
         auto arr = ps.insert_first_section("outs", o, nullptr);
         ps.set_value("key", raw(filled(1)), o);
         ps.set_value("mask", raw(filled(2)), o);
         ps.set_value("txid", raw(filled(3)), o);
         ps.set_value("unlocked", true, o);
         ps.set_value("height", uint64_t(44), o);
         ps.insert_next_section(arr, o);
         // The key is a byte short and the mask is a number, while the entry before has every
         // field right.
         ps.set_value("key", std::string(31, 'k'), o);
         ps.set_value("mask", uint64_t(7), o);
       }},
      {"outputs with a height of another kind",
       [](portable_storage &ps) {
         section *o = nullptr;
         ps.insert_first_section("outs", o, nullptr);
         // Digits in a string, not a number, and below it a word for a flag.
         ps.set_value("height", std::string("44"), o);
         ps.set_value("unlocked", std::string("yes"), o);
       }},
  };
  return table;
}

// The distributions in their three forms, one bad compressed list among them.
std::string distributions(bool binary, bool compress, const std::string &data)
{
  portable_storage ps;
  section *d = nullptr;
  auto arr = ps.insert_first_section("distributions", d, nullptr);
  for (int i = 0; i < 2; ++i)
  {
    // The first section already exists from insert_first_section, so only the second pass adds
    // one.
    if (i)
      ps.insert_next_section(arr, d);
    ps.set_value("amount", uint64_t(i), d);
    ps.set_value("start_height", uint64_t(10), d);
    ps.set_value("binary", binary, d);
    ps.set_value("compress", compress, d);
    ps.set_value("base", uint64_t(3), d);
    // The flags choose field and form: both set gives compressed_data, binary alone a packed
    // string under distribution, and neither a plain array of 4 and 5. The string passed in is
    // unused for the array.
    if (binary && compress)
      ps.set_value("compressed_data", std::string(data), d);
    else if (binary)
      ps.set_value("distribution", std::string(data), d);
    else
    {
      auto list = ps.insert_first_value("distribution", uint64_t(4), d);
      ps.insert_next_value(list, uint64_t(5));
    }
  }
  std::string doc;
  ps.store_to_binary(doc);
  return doc;
}
}  // namespace

TEST(BinaryReplies, DirectReadGivesWhatTheTreeGives)
{
  for (const row &r : rows())
  {
    portable_storage ps;
    r.fill(ps);
    std::string doc;
    ASSERT_TRUE(ps.store_to_binary(doc)) << r.name;
    // All five kinds read every row, so a reply also meets fields it does not know or finds none
    // of its own.
    expect_same_read<COMMAND_RPC_GET_BLOCKS_FAST::response>(doc, r.name);
    expect_same_read<COMMAND_RPC_GET_HASHES_FAST::response>(doc, r.name);
    expect_same_read<COMMAND_RPC_GET_OUTPUTS_BIN::response>(doc, r.name);
    expect_same_read<COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::response>(doc, r.name);
    expect_same_read<COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response>(doc, r.name);
  }
}

TEST(BinaryReplies, DistributionsReadAsFromTheTree)
{
  // Sixteen bytes, so two 8-byte entries; cut to 12 below, it ends halfway through the second.
  const std::string packed = bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80});
  struct form
  {
    const char *name;
    bool binary, compress;
    std::string data;
  };
  // In the good varints 0x80, 0x01 is a single value, 128: the top bit says another byte follows,
  // which adds 1 times 128. In the bad ones that second byte is 0 and adds nothing.
  for (const form &f : {form{"varints", true, true, bytes({1, 2, 0x80, 0x01})},
                        form{"bad varints", true, true, bytes({0x80, 0x00})}, form{"packed", true, false, packed},
                        form{"packed, cut", true, false, packed.substr(0, 12)}, form{"array", false, false, ""}})
    expect_same_read<COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response>(distributions(f.binary, f.compress, f.data),
                                                                   f.name);
}
