// The command records: which keys a request carries, how replies are read.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "rpc/core_rpc_server_commands_defs.h"
#include "rpc_test_util.h"

namespace
{
using namespace cryptonote;
using hoxa::serialization::portable_storage;
using hoxa::serialization::section;
using rpctest::bytes;
using rpctest::filled;
using rpctest::keys;
using rpctest::raw;
using keyset = std::set<std::string>;

// Stores requests into trees to see which keys they write, and loads hand-built trees into reply
// records to see what is accepted, defaulted, dropped or refused. Most reply tests fill a tree key
// by key, load it, and compare fields; some also write the record out again. Records are often
// given stale values first, so that a load has to reset them. Lists of hashes travel as one packed
// string, and a wrong length drops the value while the load goes on, whereas a value of the wrong
// kind fails the load.
TEST(RequestKeys, OnlyWhatDiffersFromTheDefaults)
{
  struct row
  {
    const char *name;
    std::function<portable_storage()> make;
    // Compared as a whole set, so an extra key fails a row just as a missing one does.
    keyset expected;
  };
  const std::vector<row> rows = {
      {"blocks at defaults",
       [] {
         COMMAND_RPC_GET_BLOCKS_FAST::request req;
         req.block_ids = {filled(1)};
         req.prune = true;
         return rpctest::stored(req);
       },
       {"client", "block_ids", "start_height", "prune"}},
      {"blocks without ids", [] { return rpctest::stored(COMMAND_RPC_GET_BLOCKS_FAST::request{}); },
       {"client", "start_height", "prune"}},
      {"pool only",
       [] {
         COMMAND_RPC_GET_BLOCKS_FAST::request req;
         // The pool-only row leaves prune alone and still expects its key, as does the row without
         // ids. Prune is thus written at any value, while an empty id list is left out.
         req.block_ids = {filled(1)};
         req.requested_info = COMMAND_RPC_GET_BLOCKS_FAST::POOL_ONLY;
         return rpctest::stored(req);
       },
       {"client", "block_ids", "start_height", "prune", "requested_info"}},
      {"blocks, all set",
       [] {
         COMMAND_RPC_GET_BLOCKS_FAST::request req;
         // These three are omitted at their defaults, and each appears once it is changed.
         req.no_miner_tx = true;
         req.pool_info_since = 9;
         req.max_block_count = 3;
         return rpctest::stored(req);
       },
       {"client", "start_height", "prune", "no_miner_tx", "pool_info_since", "max_block_count"}},
      {"hashes", [] { return rpctest::stored(COMMAND_RPC_GET_HASHES_FAST::request{}); }, {"client", "start_height"}},
      {"outputs with txid", [] { return rpctest::stored(COMMAND_RPC_GET_OUTPUTS_BIN::request{}); }, {"client"}},
      {"outputs without txid",
       [] {
         COMMAND_RPC_GET_OUTPUTS_BIN::request req;
         req.outputs = {{0, 5}};
         // The key is expected here but not in the row at defaults: the request asks for txids
         // unless told otherwise, and just the refusal is written.
         req.get_txid = false;
         return rpctest::stored(req);
       },
       {"client", "outputs", "get_txid"}},
      {"by height", [] { return rpctest::stored(COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::request{}); }, {"client"}},
      {"distribution at defaults",
       [] {
         COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::request req;
         req.amounts = {0};
         return rpctest::stored(req);
       },
       {"client", "amounts"}},
      {"distribution as the wallet asks",
       [] {
         COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::request req;
         req.amounts = {0};
         req.compress = true;
         return rpctest::stored(req);
       },
       {"client", "amounts", "compress"}},
      {"distribution as an array",
       [] {
         COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::request req;
         // Binary is on by default, so its key appears only when it is turned off; the other three
         // fields appear because they leave their defaults.
         req.binary = false;
         req.cumulative = true;
         req.from_height = 1;
         req.to_height = 2;
         return rpctest::stored(req);
       },
       {"client", "binary", "cumulative", "from_height", "to_height"}},
      {"send at defaults", [] { return rpctest::stored(COMMAND_RPC_SEND_RAW_TX::request{}); }, {"client", "tx_as_hex"}},
      {"send kept back",
       [] {
         COMMAND_RPC_SEND_RAW_TX::request req;
         req.do_not_relay = true;
         return rpctest::stored(req);
       },
       {"client", "tx_as_hex", "do_not_relay"}},
      {"send unchecked",
       [] {
         COMMAND_RPC_SEND_RAW_TX::request req;
         // On by default like the binary flag above, so the key goes out when the checks are
         // declined.
         req.do_sanity_checks = false;
         return rpctest::stored(req);
       },
       {"client", "tx_as_hex", "do_sanity_checks"}},
      {"light-wallet submission", [] { return rpctest::stored(COMMAND_RPC_SUBMIT_RAW_TX::request{}); },
       {"address", "view_key", "tx"}},
      {"public nodes at defaults", [] { return rpctest::stored(COMMAND_RPC_GET_PUBLIC_NODES::request{}); }, {}},
      {"public nodes, gray only",
       [] {
         COMMAND_RPC_GET_PUBLIC_NODES::request req;
         req.gray = true;
         // White is on and gray off by default, so asking for gray alone changes both and writes
         // both keys.
         req.white = false;
         req.include_blocked = true;
         return rpctest::stored(req);
       },
       {"gray", "white", "include_blocked"}},
      {"transactions, one hash",
       [] {
         COMMAND_RPC_GET_TRANSACTIONS::request req;
         req.txs_hashes = {std::string(64, 'a')};
         return rpctest::stored(req);
       },
       {"client", "txs_hashes", "decode_as_json"}},
      {"transactions, no hash", [] { return rpctest::stored(COMMAND_RPC_GET_TRANSACTIONS::request{}); },
       {"client", "decode_as_json"}},
      {"transactions pruned and split",
       [] {
         COMMAND_RPC_GET_TRANSACTIONS::request req;
         req.prune = true;
         req.split = true;
         return rpctest::stored(req);
       },
       {"client", "decode_as_json", "prune", "split"}},
      {"key images", [] { return rpctest::stored(COMMAND_RPC_IS_KEY_IMAGE_SPENT::request{}); }, {"client"}},
      {"pool hashes", [] { return rpctest::stored(COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::request{}); },
       {"client"}},
      {"hard fork", [] { return rpctest::stored(COMMAND_RPC_HARD_FORK_INFO::request{}); }, {"client", "version"}},
      {"histogram", [] { return rpctest::stored(COMMAND_RPC_GET_OUTPUT_HISTOGRAM::request{}); },
       {"client", "min_count", "max_count", "unlocked", "recent_cutoff"}},
      {"headers range", [] { return rpctest::stored(COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::request{}); },
       {"client", "start_height", "end_height"}},
      {"headers range with pow hash",
       [] {
         COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::request req;
         req.fill_pow_hash = true;
         return rpctest::stored(req);
       },
       {"client", "start_height", "end_height", "fill_pow_hash"}},
      {"header by height", [] { return rpctest::stored(COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::request{}); },
       {"client", "height"}},
      {"backlog", [] { return rpctest::stored(COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::request{}); }, {"client"}},
      {"info", [] { return rpctest::stored(COMMAND_RPC_GET_INFO::request{}); }, {"client"}},
      {"access info", [] { return rpctest::stored(COMMAND_RPC_ACCESS_INFO::request{}); }, {"client"}},
      {"nonce", [] { return rpctest::stored(COMMAND_RPC_ACCESS_SUBMIT_NONCE::request{}); },
       {"client", "nonce", "cookie"}},
      {"version", [] { return rpctest::stored(COMMAND_RPC_GET_VERSION::request{}); }, {}},
      {"fee estimate", [] { return rpctest::stored(COMMAND_RPC_GET_BASE_FEE_ESTIMATE::request{}); },
       {"client", "grace_blocks"}},
  };
  for (const row &r : rows)
  {
    portable_storage ps = r.make();
    EXPECT_EQ(keys(ps.root()), r.expected) << r.name;
  }
}

// Looks at the stored types as well as the values: std::get throws if the tree holds another
// alternative, so a change of width or kind fails here.
TEST(RequestValues, PackedListsAndFlags)
{
  COMMAND_RPC_GET_BLOCKS_FAST::request req;
  req.block_ids = {filled(1), filled(2)};
  req.requested_info = 2;
  portable_storage ps = rpctest::stored(req);
  // Two hashes of 32 bytes become one string of 64 bytes, in list order, and not an array of
  // values.
  EXPECT_EQ(std::get<std::string>(ps.root().entries.at("block_ids").base()), raw(filled(1)) + raw(filled(2)));
  EXPECT_EQ(std::get<uint8_t>(ps.root().entries.at("requested_info").base()), 2);
  // Written although it is empty; this field has no default that suppresses it.
  EXPECT_EQ(std::get<std::string>(ps.root().entries.at("client").base()), "");

  COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::request dist;
  dist.binary = false;
  portable_storage d = rpctest::stored(dist);
  EXPECT_EQ(std::get<bool>(d.root().entries.at("binary").base()), false);
}

// Three pool lists present in every reply; the extent chooses which are read.
TEST(BlocksFastReply, PoolInformationByExtent)
{
  struct row
  {
    const char *name;
    // Kept as a signed int so that -1 can stand for a missing key. The other values are narrowed
    // to one byte when stored.
    int extent;  // -1: absent
    std::size_t added, remaining, removed;
  };
  // Absent must behave like 0 and read none of the lists. Extent 1 reads all three, and extent 2
  // reads the added and remaining ones but skips the removed one, although the tree holds it.
  for (const row &r : {row{"absent", -1, 0, 0, 0}, row{"none", 0, 0, 0, 0}, row{"incremental", 1, 1, 2, 1},
                       row{"full", 2, 1, 2, 0}})
  {
    portable_storage ps;
    ps.set_value("status", std::string("OK"), nullptr);
    if (r.extent >= 0)
      ps.set_value("pool_info_extent", uint8_t(r.extent), nullptr);
    section *added = nullptr;
    // Sets the pointer to the new array element, which then serves as parent for the values of
    // that entry.
    ps.insert_first_section("added_pool_txs", added, nullptr);
    ps.set_value("tx_hash", raw(filled(7)), added);
    ps.set_value("tx_blob", std::string("blob"), added);
    ps.set_value("double_spend_seen", true, added);
    // 64 bytes in one string, read back as two hashes when the extent lets the list through.
    ps.set_value("remaining_added_pool_txids", raw(filled(1)) + raw(filled(2)), nullptr);
    ps.set_value("removed_pool_txids", raw(filled(3)), nullptr);
    ps.set_value("daemon_time", uint64_t(1234), nullptr);

    COMMAND_RPC_GET_BLOCKS_FAST::response resp;
    ASSERT_TRUE(resp.load(ps)) << r.name;
    EXPECT_EQ(resp.pool_info_extent, r.extent < 0 ? 0 : r.extent) << r.name;
    // Lies outside the pool lists, so it is read at every extent.
    EXPECT_EQ(resp.daemon_time, 1234u);
    ASSERT_EQ(resp.added_pool_txs.size(), r.added) << r.name;
    EXPECT_EQ(resp.remaining_added_pool_txids.size(), r.remaining) << r.name;
    EXPECT_EQ(resp.removed_pool_txids.size(), r.removed) << r.name;
    if (r.added)
    {
      EXPECT_EQ(resp.added_pool_txs[0].tx_hash, filled(7));
      EXPECT_EQ(resp.added_pool_txs[0].tx_blob, "blob");
      EXPECT_TRUE(resp.added_pool_txs[0].double_spend_seen);
      // The second hash starts at byte 32 of the packed string, so this catches a wrong element
      // size or order.
      EXPECT_EQ(resp.remaining_added_pool_txids[1], filled(2));
    }
  }
}

// A packed value of bad length costs that value alone: the load returns true, and the fields
// around it are still read.
TEST(BlocksFastReply, WrongLengthListsAreDroppedAndReadingGoesOn)
{
  test::log_capture log("serialization:ERROR,net.http:ERROR");
  portable_storage ps;
  // Without extent 1 the lists would be skipped, and their lengths would not be looked at.
  ps.set_value("pool_info_extent", uint8_t(1), nullptr);
  // 33 leaves a remainder of 1 when divided by 32, so the whole list is dropped, not just the odd
  // byte.
  ps.set_value("remaining_added_pool_txids", std::string(33, 'x'), nullptr);
  ps.set_value("removed_pool_txids", raw(filled(3)), nullptr);
  section *added = nullptr;
  ps.insert_first_section("added_pool_txs", added, nullptr);
  // One byte short of a hash. The entry itself stays, with a zero hash and its blob.
  ps.set_value("tx_hash", std::string(31, 'y'), added);
  ps.set_value("tx_blob", std::string("b"), added);
  ps.set_value("current_height", uint64_t(77), nullptr);

  COMMAND_RPC_GET_BLOCKS_FAST::response resp;
  // A stale element shows that a dropped list ends up empty and does not keep its earlier
  // contents.
  resp.remaining_added_pool_txids = {filled(9)};
  ASSERT_TRUE(resp.load(ps));
  EXPECT_TRUE(resp.remaining_added_pool_txids.empty());
  EXPECT_EQ(resp.removed_pool_txids, std::vector<crypto::hash>{filled(3)});
  ASSERT_EQ(resp.added_pool_txs.size(), 1u);
  EXPECT_EQ(resp.added_pool_txs[0].tx_hash, crypto::hash{}) << "a short hash is dropped";
  EXPECT_EQ(resp.added_pool_txs[0].tx_blob, "b");
  EXPECT_EQ(resp.current_height, 77u);
  // The wording is matched exactly as logged, so it has to be changed together with the message.
  // The type name is computed, because it depends on the compiler.
  EXPECT_EQ(log.count(el::Level::Error, "serialization",
                      "size in blob 33 not have not zero modulo for sizeof(value_type) = 32, type " +
                          hoxa::serialization::type_name<crypto::hash>()),
            1u);
  EXPECT_EQ(log.count(el::Level::Error, "serialization",
                      "unserialize_t_val_as_blob: size of " + hoxa::serialization::type_name<crypto::hash>() +
                          " = 32, but stored blod size = 31, value name = tx_hash"),
            1u);
}

// The pruned flag selects the form of "txs": sections with a blob and a hash, or plain strings.
// Both forms are loaded, then stored again.
TEST(BlockEntry, PrunedSectionsAndWholeStrings)
{
  // Pruned: sections with their prunable hashes, one hash of the wrong length.
  portable_storage pruned;
  pruned.set_value("pruned", true, nullptr);
  pruned.set_value("block", std::string("B"), nullptr);
  pruned.set_value("block_weight", uint64_t(300), nullptr);
  section *tx = nullptr;
  // The handle returned here names the array, and insert_next_section needs it to append; the
  // second argument is moved on to the new element each time.
  auto arr = pruned.insert_first_section("txs", tx, nullptr);
  pruned.set_value("blob", std::string("t1"), tx);
  pruned.set_value("prunable_hash", raw(filled(4)), tx);
  pruned.insert_next_section(arr, tx);
  pruned.set_value("blob", std::string("t2"), tx);
  // The second entry is left without a hash, which must read as zero and not as the hash of the
  // entry before it.
  pruned.insert_next_section(arr, tx);
  pruned.set_value("blob", std::string("t3"), tx);
  // Five bytes cannot be a hash, so it is dropped with a log line, while the blob of the same
  // entry is kept.
  pruned.set_value("prunable_hash", std::string(5, 'z'), tx);
  block_complete_entry entry;
  {
    // Limited to this block, because just this load is expected to complain.
    test::log_capture quiet("serialization:FATAL");
    ASSERT_TRUE(entry.load(pruned));
  }
  EXPECT_TRUE(entry.pruned);
  EXPECT_EQ(entry.block, "B");
  EXPECT_EQ(entry.block_weight, 300u);
  ASSERT_EQ(entry.txs.size(), 3u);
  EXPECT_EQ(entry.txs[0].blob, "t1");
  EXPECT_EQ(entry.txs[0].prunable_hash, filled(4));
  EXPECT_EQ(entry.txs[1].prunable_hash, crypto::hash{});
  EXPECT_EQ(entry.txs[2].blob, "t3");
  EXPECT_EQ(entry.txs[2].prunable_hash, crypto::hash{});

  // The same transactions whole: plain strings, zero hashes, no weight.
  portable_storage whole;
  // No "pruned" key is set, so the flag reads as false and the transactions are taken as strings.
  whole.set_value("block", std::string("B"), nullptr);
  auto strings = whole.insert_first_value("txs", std::string("t1"), nullptr);
  whole.insert_next_value(strings, std::string("t2"));
  block_complete_entry plain;
  // One old entry with a nonzero hash: the load must replace the list, giving two entries with
  // zero hashes, and not append to it.
  plain.txs = {{"old", filled(1)}};
  ASSERT_TRUE(plain.load(whole));
  EXPECT_FALSE(plain.pruned);
  EXPECT_EQ(plain.block_weight, 0u);
  ASSERT_EQ(plain.txs.size(), 2u);
  EXPECT_EQ(plain.txs[1].blob, "t2");
  EXPECT_EQ(plain.txs[0].prunable_hash, crypto::hash{});

  // Both forms go back out as they came in.
  EXPECT_EQ(keys(rpctest::stored(entry).root()), (keyset{"pruned", "block", "block_weight", "txs"}));
  portable_storage again = rpctest::stored(plain);
  // At false and 0 the flag and the weight are not written, so a whole block goes out with the
  // same two keys it came in with.
  EXPECT_EQ(keys(again.root()), (keyset{"block", "txs"}));
  block_complete_entry round;
  ASSERT_TRUE(round.load(again));
  EXPECT_EQ(round.txs.size(), 2u);
}

// The nested lists go through the binary form and back, which exercises sections within sections
// and an empty innermost list.
TEST(BlocksFastReply, OutputIndices)
{
  COMMAND_RPC_GET_BLOCKS_FAST::response resp;
  resp.status = "OK";
  resp.output_indices.resize(2);
  // The first element holds two lists, {1, 2, 3} and an empty one; the second holds a single list
  // with 9.
  resp.output_indices[0].indices = {{{1, 2, 3}}, {{}}};
  resp.output_indices[1].indices = {{{9}}};
  resp.blocks.resize(1);
  resp.blocks[0].block = "b";
  portable_storage ps = rpctest::stored(resp);
  std::string bin;
  ASSERT_TRUE(ps.store_to_binary(bin));
  portable_storage back;
  ASSERT_TRUE(back.load_from_binary(bin));
  COMMAND_RPC_GET_BLOCKS_FAST::response read;
  ASSERT_TRUE(read.load(back));
  ASSERT_EQ(read.output_indices.size(), 2u);
  // The empty list still counts as an entry. If it were lost in writing, the lists after it would
  // shift and no longer match their positions.
  ASSERT_EQ(read.output_indices[0].indices.size(), 2u);
  EXPECT_EQ(read.output_indices[0].indices[0].indices, (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_TRUE(read.output_indices[0].indices[1].indices.empty());
  EXPECT_EQ(read.output_indices[1].indices[0].indices, std::vector<uint64_t>{9});
  EXPECT_EQ(read.blocks.at(0).block, "b");
}

// The same reply is read twice, differing just in in_pool. An entry in the pool drops the height,
// confirmations, timestamp and output indices; an entry in the chain drops the relayed flag and
// the time of receipt.
TEST(TransactionsReply, EntryFieldsByPoolState)
{
  struct row
  {
    bool in_pool;
    uint64_t height, received;
    bool relayed;
    std::size_t indices;
  };
  // With in_pool true the expected height is 0 although the tree says 5; with false the expected
  // receipt time is 0 although the tree says 55.
  for (const row r : {row{true, 0, 55, true, 0}, row{false, 5, 0, false, 2}})
  {
    portable_storage ps;
    section *e = nullptr;
    ps.insert_first_section("txs", e, nullptr);
    ps.set_value("tx_hash", std::string("ab"), e);
    ps.set_value("in_pool", r.in_pool, e);
    ps.set_value("double_spend_seen", true, e);
    // Chain fields are present in both rows, so a zero in the result comes from the reading and
    // not from a missing key.
    ps.set_value("block_height", uint64_t(5), e);
    ps.set_value("confirmations", uint64_t(6), e);
    ps.set_value("block_timestamp", uint64_t(7), e);
    auto arr = ps.insert_first_value("output_indices", uint64_t(10), e);
    ps.insert_next_value(arr, uint64_t(11));
    ps.set_value("relayed", true, e);
    ps.set_value("received_timestamp", uint64_t(55), e);
    auto missed = ps.insert_first_value("missed_tx", std::string("cd"), nullptr);
    (void)missed;

    COMMAND_RPC_GET_TRANSACTIONS::response resp;
    ASSERT_TRUE(resp.load(ps));
    ASSERT_EQ(resp.txs.size(), 1u);
    const auto &tx = resp.txs[0];
    EXPECT_EQ(tx.tx_hash, "ab");
    EXPECT_TRUE(tx.double_spend_seen);
    EXPECT_EQ(tx.block_height, r.height) << r.in_pool;
    EXPECT_EQ(tx.confirmations, r.in_pool ? 0u : 6u);
    EXPECT_EQ(tx.block_timestamp, r.in_pool ? 0u : 7u);
    EXPECT_EQ(tx.received_timestamp, r.received);
    EXPECT_EQ(tx.relayed, r.relayed);
    EXPECT_EQ(tx.output_indices.size(), r.indices);
    // Lies beside the entries, at the top level, so the pool state has no effect on it.
    EXPECT_EQ(resp.missed_tx, std::vector<std::string>{"cd"});
  }
}

// The backlog is one packed string of records, each made of three 64-bit numbers: weight, fee and
// pool time, 8 bytes apiece.
TEST(BacklogReply, RecordsOfTwentyFourBytes)
{
  // Six numbers of 8 bytes, lowest byte first, make 48 bytes and so two records. The value 1 << 40
  // sets just the sixth of its bytes, so reading 32 bits or the wrong byte order would lose it.
  std::string two;
  for (uint64_t v : {uint64_t(100), uint64_t(2000), uint64_t(5), uint64_t(1) << 40, uint64_t(7), uint64_t(9)})
    for (int i = 0; i < 8; ++i)
      two.push_back(static_cast<char>(v >> (8 * i)));
  struct row
  {
    std::string blob;
    std::size_t records;
  };
  // The second blob has 50 bytes, and 50 modulo 24 is 2, so no record is taken, not even the two
  // complete ones. An empty blob simply gives an empty list.
  for (const row &r : {row{two, 2}, row{two + "zz", 0}, row{"", 0}})
  {
    test::log_capture quiet("serialization:FATAL");
    portable_storage ps;
    ps.set_value("backlog", r.blob, nullptr);
    ps.set_value("status", std::string("OK"), nullptr);
    COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::response resp;
    ASSERT_TRUE(resp.load(ps)) << r.blob.size();
    // A backlog of bad length does not stop the reading of the other fields.
    EXPECT_EQ(resp.status, "OK");
    ASSERT_EQ(resp.backlog.size(), r.records) << r.blob.size();
    if (r.records)
    {
      EXPECT_EQ(resp.backlog[0].weight, 100u);
      EXPECT_EQ(resp.backlog[0].fee, 2000u);
      EXPECT_EQ(resp.backlog[0].pool_time, 5u);
      // The second record begins at byte 24, so this fails if the records are spaced differently
      // from the 24 bytes expected.
      EXPECT_EQ(resp.backlog[1].weight, uint64_t(1) << 40);
      EXPECT_EQ(resp.backlog[1].pool_time, 9u);
    }
  }
}

// The two flags choose how a distribution is read: binary with compress means varints in
// "compressed_data", binary alone means packed 64-bit numbers, and neither means an ordinary
// array.
TEST(DistributionReply, ThreeForms)
{
  struct row
  {
    const char *name;
    bool binary, compress;
    // Adds the row's data to the entry after the flags and common fields have been set.
    std::function<void(portable_storage &, section *)> fill;
    bool ok;
    std::vector<uint64_t> expected;
  };
  // The inner lambda holds its own copy of the bytes, because it runs in the loop below, long
  // after the parameter is gone.
  const auto compressed = [](std::string data) {
    return [data](portable_storage &ps, section *s) { ps.set_value("compressed_data", std::string(data), s); };
  };
  // In the two-byte row, 0x80 contributes 0 and says that more follows, and 0x01 shifted by 7
  // gives 128. The next row ends its varint with a zero byte, which is refused.
  const std::vector<row> rows = {
      {"varints", true, true, compressed(bytes({1, 2, 3})), true, {1, 2, 3}},
      {"two-byte varint", true, true, compressed(bytes({0x80, 0x01})), true, {128}},
      {"zero after first byte", true, true, compressed(bytes({0x80, 0x00})), false, {}},
      {"packed",
       true,
       false,
       [](portable_storage &ps, section *s) {
         // Sixteen bytes, lowest first: the first eight give 1. In the second eight, 0x01 in
         // second place gives 0x100 and 0x80 in last place gives the top bit, together
         // 0x8000000000000100.
         ps.set_value("distribution", bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x80}), s);
       },
       true,
       {1, 0x8000000000000100ull}},
      {"array",
       false,
       false,
       [](portable_storage &ps, section *s) {
         auto arr = ps.insert_first_value("distribution", uint64_t(4), s);
         ps.insert_next_value(arr, uint64_t(5));
         // A decoy: with binary off, this key must not be read in place of the array.
         ps.set_value("compressed_data", bytes({9}), s);
       },
       true,
       {4, 5}},
  };
  for (const row &r : rows)
  {
    test::log_capture log("net.http:ERROR");
    portable_storage ps;
    section *d = nullptr;
    ps.insert_first_section("distributions", d, nullptr);
    ps.set_value("amount", uint64_t(0), d);
    ps.set_value("start_height", uint64_t(10), d);
    ps.set_value("binary", r.binary, d);
    ps.set_value("compress", r.compress, d);
    ps.set_value("base", uint64_t(3), d);
    r.fill(ps, d);
    COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response resp;
    // Unlike a packed list of bad length, varints that cannot be decoded fail the whole load.
    EXPECT_EQ(resp.load(ps), r.ok) << r.name;
    if (!r.ok)
    {
      EXPECT_EQ(log.count(el::Level::Error, "net.http", "Exception on unserializing: Error decompressing data"), 1u);
      // After a failed load the record's contents are not examined.
      continue;
    }
    ASSERT_EQ(resp.distributions.size(), 1u) << r.name;
    EXPECT_EQ(resp.distributions[0].distribution, r.expected) << r.name;
    EXPECT_EQ(resp.distributions[0].start_height, 10u);
    EXPECT_EQ(resp.distributions[0].base, 3u);
  }
}

// Seven bits per byte, lowest group first, with the high bit saying that another byte follows.
TEST(DecompressIntegerArray, VarintRules)
{
  using rpc_detail::decompress_integer_array;
  // Nine bytes of 0xff supply 9 times 7, that is 63 bits, and the closing 0x01 sets the last one,
  // so this is the longest form a 64-bit value may take.
  const std::string max = bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01});
  struct row
  {
    std::string data;
    bool ok;
    std::vector<uint64_t> values;
  };
  // 0x81 0x01 is 1 + 128 = 129. A tenth byte of 0x02 would need bit 64, and a tenth byte of 0x81
  // asks for an eleventh, so both are refused. A zero byte may stand alone but may not close a
  // longer varint. Input that ends while more was announced is accepted with the bits read so far:
  // 0x81 gives 1 and 0x80 gives 0.
  const std::vector<row> rows = {
      {"", true, {}},
      {bytes({0}), true, {0}},
      {bytes({0x7f, 0x00, 0x81, 0x01}), true, {127, 0, 129}},
      {max, true, {UINT64_MAX}},
      {bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}), false, {}},
      {max.substr(0, 9) + bytes({0x81, 0x01}), false, {}},
      {bytes({5, 0x81}), true, {5, 1}},
      {bytes({0x80}), true, {0}},
      {bytes({1, 0x80, 0x00, 2}), false, {}},
  };
  for (const row &r : rows)
  {
    test::log_capture log("net.http:ERROR");
    if (r.ok)
    {
      EXPECT_EQ(decompress_integer_array<uint64_t>(r.data), r.values) << r.data.size();
      continue;
    }
    try
    {
      // The result is of no interest; reaching the next line means that nothing was thrown.
      decompress_integer_array<uint64_t>(r.data);
      ADD_FAILURE() << "accepted " << r.data.size();
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_STREQ(e.what(), "Error decompressing data");
    }
    // The decoder logs the failure as well as throwing it, and does so once.
    EXPECT_EQ(log.count(el::Level::Error, "net.http", "Error decompressing data"), 1u);
  }
}

// A number or a section under "status" cannot become a string, and this fails the load outright,
// where a hash of bad length would just be dropped.
TEST(ReplyHeads, AStatusOfAnotherKindFailsTheLoad)
{
  test::log_capture log("net.http:ERROR");
  portable_storage ps;
  ps.set_value("status", uint64_t(5), nullptr);
  COMMAND_RPC_GET_HASHES_FAST::response resp;
  EXPECT_FALSE(resp.load(ps));
  portable_storage section_status;
  section_status.open_section("status", nullptr, true);
  COMMAND_RPC_SEND_RAW_TX::response send;
  EXPECT_FALSE(send.load(section_status));
  // The letter y is the Itanium code for unsigned long long, so this line matches the numeric
  // status. A section would name another source type, and for that case the test checks just the
  // return value.
  EXPECT_EQ(log.count(el::Level::Error, "net.http", "Exception on unserializing: WRONG DATA CONVERSION: from type=y to type NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"), 1u);
}

// The list is read under a key that keeps the prefix "m_".
TEST(HashesReply, KeyWithPrefix)
{
  portable_storage ps;
  ps.set_value("m_block_ids", raw(filled(1)) + raw(filled(2)), nullptr);
  // A decoy with one different hash: if the plain key were read, the list would have one element
  // instead of two.
  ps.set_value("block_ids", raw(filled(3)), nullptr);
  ps.set_value("start_height", uint64_t(8), nullptr);
  COMMAND_RPC_GET_HASHES_FAST::response resp;
  ASSERT_TRUE(resp.load(ps));
  EXPECT_EQ(resp.m_block_ids, (std::vector<crypto::hash>{filled(1), filled(2)}));
  EXPECT_EQ(resp.start_height, 8u);
}

// Fixed-size values come as raw 32-byte strings and are copied into the key, mask and txid of the
// output entry.
TEST(OutputsReply, KeysMasksAndTxids)
{
  portable_storage ps;
  section *o = nullptr;
  ps.insert_first_section("outs", o, nullptr);
  ps.set_value("key", raw(filled(1)), o);
  ps.set_value("mask", raw(filled(2)), o);
  ps.set_value("txid", raw(filled(3)), o);
  ps.set_value("unlocked", true, o);
  ps.set_value("height", uint64_t(44), o);
  COMMAND_RPC_GET_OUTPUTS_BIN::response resp;
  ASSERT_TRUE(resp.load(ps));
  ASSERT_EQ(resp.outs.size(), 1u);
  // Given an explicit length, since the key is raw bytes with no terminator and may contain zeros.
  EXPECT_EQ(std::string(resp.outs[0].key.data, 32), raw(filled(1)));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(resp.outs[0].mask.bytes), 32), raw(filled(2)));
  EXPECT_EQ(resp.outs[0].txid, filled(3));
  EXPECT_TRUE(resp.outs[0].unlocked);
  EXPECT_EQ(resp.outs[0].height, 44u);
}

// Loading must reset weights whose keys are missing, and storing must leave out a weight that is
// zero.
TEST(BlockHeader, DefaultsAndKeys)
{
  portable_storage ps;
  ps.set_value("height", uint64_t(12), nullptr);
  ps.set_value("htp_algorithm", std::string("htp-2"), nullptr);
  ps.set_value("reward", uint64_t(600), nullptr);
  block_header_response header;
  // Stale weights, with no matching key in the tree, so both have to come back as 0.
  header.block_weight = 5;
  header.long_term_weight = 6;
  ASSERT_TRUE(header.load(ps));
  EXPECT_EQ(header.block_weight, 0u);
  EXPECT_EQ(header.long_term_weight, 0u);
  EXPECT_EQ(header.htp_algorithm, "htp-2");
  EXPECT_EQ(header.reward, 600u);
  EXPECT_EQ(header.height, 12u);
  // Set again so that its key is written. The long-term weight stays 0 and is absent from the
  // expected keys, whereas the other fields appear even when they are empty or zero.
  header.block_weight = 5;
  EXPECT_EQ(keys(rpctest::stored(header).root()),
            (keyset{"major_version", "minor_version", "timestamp", "prev_hash", "nonce", "orphan_status", "height",
                    "depth", "hash", "difficulty", "wide_difficulty", "difficulty_top64", "cumulative_difficulty",
                    "wide_cumulative_difficulty", "cumulative_difficulty_top64", "reward", "block_size",
                    "block_weight", "num_txes", "pow_hash", "htp_algorithm", "miner_tx_hash"}));
}

// Records with old contents are loaded from trees that lack some keys, to show which value each
// missing key gives.
TEST(ProxyReplies, Defaults)
{
  portable_storage empty;
  COMMAND_RPC_GET_BASE_FEE_ESTIMATE::response fee;
  fee.quantization_mask = 77;
  ASSERT_TRUE(fee.load(empty));
  // A missing mask reads as 1, neither the stale 77 nor 0.
  EXPECT_EQ(fee.quantization_mask, 1u);
  portable_storage zero;
  // An explicit zero is kept: the default of 1 replaces a missing key, not a zero value.
  zero.set_value("quantization_mask", uint64_t(0), nullptr);
  ASSERT_TRUE(fee.load(zero));
  EXPECT_EQ(fee.quantization_mask, 0u);

  COMMAND_RPC_GET_VERSION::response version;
  // Neither height is in the tree, so both must fall to 0; otherwise a reused record would keep
  // reporting old heights.
  version.current_height = version.target_height = 9;
  ASSERT_TRUE(version.load(empty));
  EXPECT_EQ(version.current_height, 0u);
  EXPECT_EQ(version.target_height, 0u);

  COMMAND_RPC_GET_INFO::response info;
  info.block_weight_limit = 4;
  portable_storage some;
  // Only the size limit is given. It must not be carried over into the weight limit, which falls
  // from the stale 4 to 0.
  some.set_value("block_size_limit", uint64_t(300000), nullptr);
  some.set_value("adjusted_time", uint64_t(1700000000), nullptr);
  ASSERT_TRUE(info.load(some));
  EXPECT_EQ(info.block_weight_limit, 0u);
  EXPECT_EQ(info.block_size_limit, 300000u);
  EXPECT_EQ(info.adjusted_time, 1700000000u);
}
}  // namespace
