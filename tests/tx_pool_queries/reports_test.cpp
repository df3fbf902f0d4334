/*
 * Checks the pool's read-only reports: backlog, complement of known ids, printed pool, transaction
 * records and details. The tests write rows into the store with hand-set metadata and then query
 * the pool, so the expected values come from the row and not from admission. Only the complement
 * case runs init after writing its rows; the others query them as stored. Where a report appends
 * to the caller's list, the list starts with an entry that must survive.
 */
#include <algorithm>

#include "cryptonote_basic/money_format.h"
#include "dns/log_capture.h"
#include "hoxa/hex.h"
#include "serialization/cryptonote_types.h"
#include "tx_pool_queries/queries_fixture.h"

namespace
{
using namespace cryptonote;
using querytest::queries_env;

constexpr std::time_t now = 1700000000;

class reports : public querytest::pool_queries
{
};

// Node clients read the receive time as an unsigned difference to now: it
// wraps for every transaction received before this second.
TEST_F(reports, backlog_deltas_wrap)
{
  // Transfer 0 gets age 100 and transfer 1 age 0.
  for (const std::int64_t age : {100, 0})
  {
    txpool_tx_meta_t meta = meta_for(age ? 0 : 1, relay_method::broadcast);
    meta.received_time = static_cast<std::uint64_t>(now - age);
    put_row(queries_env::get().ids[age ? 0 : 1], queries_env::get().blobs[age ? 0 : 1], meta);
  }
  chaintest::test_now = now;
  // The entry already present must stay first, which shows that the call appends.
  std::vector<tx_backlog_entry> backlog{{1, 2, 3}};
  pool().get_transaction_backlog(backlog, false);
  ASSERT_EQ(3u, backlog.size());
  EXPECT_EQ(1u, backlog[0].weight);
  std::vector<std::uint64_t> deltas;
  for (std::size_t i = 1; i < backlog.size(); ++i)
  {
    // Both values are built from the same transfer index, so the fee can be checked without
    // knowing the order of the entries: weight 1001 belongs to fee 50001.
    EXPECT_EQ(50000 + backlog[i].weight - 1000, backlog[i].fee);
    deltas.push_back(backlog[i].pool_time);
  }
  std::sort(deltas.begin(), deltas.end());
  // The difference is receive time minus now: 0 for age 0, and -100 for age 100, which as an
  // unsigned 64-bit value is the maximum less 99.
  EXPECT_EQ((std::vector<std::uint64_t>{0, ~std::uint64_t(0) - 99}), deltas);
}

// The complement of what a peer knows, by byte order of the ids.
TEST_F(reports, complement_of_known_ids)
{
  fill_all_methods();
  const queries_env &env = queries_env::get();
  // Transfers 4 and 5 are the public ones.
  struct complement_case
  {
    std::vector<crypto::hash> known;
    std::vector<std::size_t> expected;
  };
  // The third list is out of byte order and mixes ids the pool does not hold with a private one;
  // only transfer 5 is taken off. The last list names private transfers alone, which changes
  // nothing in the result.
  const complement_case cases[] = {
      {{}, {4, 5}},
      {{env.ids[4], env.ids[5]}, {}},
      {{querytest::id_of(0xff), env.ids[5], querytest::id_of(0x00), env.ids[0]}, {4}},
      {{env.ids[1], env.ids[3]}, {4, 5}},
  };
  for (const complement_case &c : cases)
  {
    // The call must append after this entry. The sorts below start behind it, so it has to remain
    // in front.
    std::vector<blobdata> blobs{"kept"};
    EXPECT_TRUE(pool().get_complement(c.known, blobs));
    std::vector<blobdata> expected{"kept"};
    for (const std::size_t i : c.expected)
      expected.push_back(env.blobs[i]);
    std::sort(blobs.begin() + 1, blobs.end());
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(expected, blobs);
  }
}

std::string hex_of(const crypto::hash &h)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(h));
}

// Short form without the JSON and the blob size; full form with both.
TEST_F(reports, print_pool_lines)
{
  const queries_env &env = queries_env::get();
  // A local method makes the row private, yet both printed forms show it: print_pool takes no flag
  // for sensitive data.
  txpool_tx_meta_t meta = meta_for(2, relay_method::local);
  meta.max_used_block_height = 12;
  meta.max_used_block_id = querytest::id_of(0xab);
  meta.last_failed_height = 13;
  meta.last_failed_id = querytest::id_of(0xcd);
  meta.double_spend_seen = 1;
  meta.fee = 1234567;
  put_row(env.ids[2], env.blobs[2], meta);
  // The part both forms share, from the weight down; they differ only in what stands between the
  // id line and this.
  const std::string tail = "weight: 1002\n"
                           "fee: " +
                           print_money(std::uint64_t(1234567)) +
                           "\n"
                           "kept_by_block: F\n"
                           "is_local: T\n"
                           "double_spend_seen: T\n"
                           "max_used_block_height: 12\n"
                           "max_used_block_id: <" +
                           hex_of(querytest::id_of(0xab)) +
                           ">\n"
                           "last_failed_height: 13\n"
                           "last_failed_id: <" +
                           hex_of(querytest::id_of(0xcd)) + ">\n";
  const std::string id_line = "id: <" + hex_of(env.ids[2]) + ">\n";
  EXPECT_EQ(id_line + "blob_size: -\n" + tail, pool().print_pool(true));
  // The full form puts the transaction's JSON directly after the id line and gives the real blob
  // size in place of the dash.
  EXPECT_EQ(id_line + obj_to_json_str(env.txs[2]) + "\nblob_size: " + std::to_string(env.blobs[2].size()) + "\n" +
                tail,
            pool().print_pool(false));
}

// A blob that does not parse is logged and left out; the visit goes on.
TEST_F(reports, unparsable_rows_are_skipped)
{
  const queries_env &env = queries_env::get();
  put_row(env.ids[0], env.blobs[0], meta_for(0, relay_method::broadcast));
  const crypto::hash broken = querytest::id_of(0x01);
  // The metadata is valid and public, so only the blob can be the reason for leaving this row out.
  put_row(broken, "\x02\x01not a transaction", meta_for(1, relay_method::broadcast));

  // Has to exist before the queries, since their log lines are checked at the end.
  dnstest::log_capture log;
  std::vector<transaction> txs;
  pool().get_transactions(txs, false);
  ASSERT_EQ(1u, txs.size());
  EXPECT_EQ(env.ids[0], get_transaction_hash(txs[0]));
  std::vector<tx_info> infos;
  std::vector<spent_key_image_info> images;
  EXPECT_TRUE(pool().get_transactions_and_spent_keys_info(infos, images, false));
  ASSERT_EQ(1u, infos.size());
  std::vector<rpc::tx_in_pool> records;
  rpc::key_images_with_tx_hashes rpc_images;
  EXPECT_TRUE(pool().get_pool_for_rpc(records, rpc_images, false));
  ASSERT_EQ(1u, records.size());
  tx_memory_pool::tx_details details;
  // Asked for by id, the broken row is a failure, whereas the list queries above succeed without
  // it.
  EXPECT_FALSE(pool().get_transaction_info(broken, details, false));
  const std::string full = pool().print_pool(false);
  // The broken row prints its id line and nothing more. The match also needs it to come before the
  // good row, whose id line must follow at once.
  EXPECT_NE(std::string::npos, full.find("id: <" + hex_of(broken) + ">\nid: <"));
  EXPECT_NE(std::string::npos, log.text().find("Failed to parse tx from txpool"));
}

// The details record: every field from the row, the blob only when asked,
// nothing for an unknown id.
TEST_F(reports, transaction_details)
{
  const queries_env &env = queries_env::get();
  txpool_tx_meta_t meta = meta_for(4, relay_method::broadcast);
  meta.max_used_block_height = 21;
  meta.max_used_block_id = querytest::id_of(0x21);
  meta.last_failed_height = 22;
  meta.last_failed_id = querytest::id_of(0x22);
  // Two flags are set and two left clear, so a flag copied from the wrong field shows up below.
  meta.relayed = 1;
  meta.double_spend_seen = 1;
  put_row(env.ids[4], env.blobs[4], meta);

  tx_memory_pool::tx_details d;
  ASSERT_TRUE(pool().get_transaction_info(env.ids[4], d, true));
  EXPECT_EQ(env.ids[4], get_transaction_hash(d.parsed_tx));
  // Turning the parsed transaction back into bytes must give the stored blob, so nothing was lost
  // in parsing.
  EXPECT_EQ(tx_to_blob(d.parsed_tx), env.blobs[4]);
  // Without the fourth argument the blob is left empty, but its size is still reported.
  EXPECT_TRUE(d.blob.empty());
  EXPECT_EQ(env.blobs[4].size(), d.blob_size);
  EXPECT_EQ(1004u, d.weight);
  EXPECT_EQ(50004u, d.fee);
  EXPECT_EQ(21u, d.max_used_block_height);
  EXPECT_EQ(querytest::id_of(0x21), d.max_used_block_id);
  EXPECT_EQ(22u, d.last_failed_height);
  EXPECT_EQ(querytest::id_of(0x22), d.last_failed_id);
  // The times come from meta_for: 1000 + 4 received and 2000 + 4 last relayed.
  EXPECT_EQ(1004, d.receive_time);
  EXPECT_EQ(2004, d.last_relayed_time);
  EXPECT_FALSE(d.kept_by_block);
  EXPECT_TRUE(d.relayed);
  EXPECT_FALSE(d.do_not_relay);
  EXPECT_TRUE(d.double_spend_seen);
  ASSERT_TRUE(pool().get_transaction_info(env.ids[4], d, true, true));
  EXPECT_EQ(env.blobs[4], d.blob);

  dnstest::log_capture log;
  // Transfer 5 was not stored in this test, so the lookup fails and logs the id.
  EXPECT_FALSE(pool().get_transaction_info(env.ids[5], d, true));
  EXPECT_NE(std::string::npos, log.text().find("Failed to find tx in txpool: <" + hex_of(env.ids[5]) + ">"));

  // The text record carries the same fields.
  std::vector<tx_info> infos;
  std::vector<spent_key_image_info> images;
  pool().get_transactions_and_spent_keys_info(infos, images, true);
  ASSERT_EQ(1u, infos.size());
  const tx_info &info = infos[0];
  EXPECT_EQ(hex_of(env.ids[4]), info.id_hex);
  EXPECT_EQ(obj_to_json_str(env.txs[4]), info.json);
  EXPECT_EQ(env.blobs[4], info.blob);
  EXPECT_EQ(env.blobs[4].size(), info.blob_size);
  EXPECT_EQ(hex_of(querytest::id_of(0x21)), info.max_used_block_id_hex);
  EXPECT_EQ(hex_of(querytest::id_of(0x22)), info.last_failed_id_hex);
  EXPECT_EQ(21u, info.max_used_block_height);
  EXPECT_EQ(22u, info.last_failed_height);
  EXPECT_TRUE(info.relayed);
  EXPECT_TRUE(info.double_spend_seen);
}

// The parsed transaction of a pruned row comes from the base parser; the
// full parser refuses a blob without its prunable part.
TEST_F(reports, pruned_rows_parse_as_stored)
{
  const queries_env &env = queries_env::get();
  transaction full;
  ASSERT_TRUE(parse_and_validate_tx_from_blob(env.blobs[3], full));
  // The parser records where the unprunable part ends; cutting there gives the pruned form.
  const blobdata pruned_blob = env.blobs[3].substr(0, full.unprunable_size);
  // Guards against a transfer with nothing to prune, for which the rest would prove nothing.
  ASSERT_LT(pruned_blob.size(), env.blobs[3].size());
  txpool_tx_meta_t meta = meta_for(3, relay_method::broadcast);
  // This mark on the row tells the pool which parser to use.
  meta.pruned = 1;
  put_row(env.ids[3], pruned_blob, meta);
  std::vector<transaction> txs;
  pool().get_transactions(txs, false);
  ASSERT_EQ(1u, txs.size());
  EXPECT_TRUE(txs[0].pruned);
  // The id of the whole transaction is still expected, although the stored blob has lost its
  // prunable bytes.
  EXPECT_EQ(env.ids[3], get_transaction_hash(txs[0]));
  tx_memory_pool::tx_details d;
  ASSERT_TRUE(pool().get_transaction_info(env.ids[3], d, false, true));
  EXPECT_EQ(pruned_blob, d.blob);
  EXPECT_TRUE(d.parsed_tx.pruned);
}
} // namespace
