/*
 * Checks what the pool's queries reveal to callers with and without access to sensitive data. The
 * fixture's ids, blobs, transactions and relay methods share one index, so differently shaped
 * answers can be reduced to sets of indices and compared with one expected set. Tests that write
 * rows themselves call pool().init afterwards, so that the pool loads them before it is queried.
 * Beyond visibility, the tests cover lookups by category, the masking of times, and key images
 * with several spenders or only private ones.
 */
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "hoxa/hex.h"
#include "tx_pool_queries/queries_fixture.h"

namespace
{
using namespace cryptonote;
using querytest::methods;
using querytest::queries_env;

std::string hex_of(const crypto::hash &h)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(h));
}

crypto::key_image key_image_of(const transaction &tx)
{
  // Looks at the first input only. It throws if there is no input or if that input is not a
  // txin_to_key, as in a miner transaction.
  return std::get<txin_to_key>(tx.vin.at(0)).k_image;
}

class masking : public querytest::pool_queries
{
protected:
  // Transfer indices of the hex ids in a list.
  static std::set<int> indices_of_hex(const std::vector<std::string> &hex_ids)
  {
    // An id that belongs to no fixture transaction adds nothing, and a repeated id collapses into
    // one index.
    std::set<int> out;
    for (const std::string &h : hex_ids)
      for (std::size_t i = 0; i < queries_env::get().ids.size(); ++i)
        if (hex_of(queries_env::get().ids[i]) == h)
          out.insert(static_cast<int>(i));
    return out;
  }
  static std::set<int> visible(bool include_sensitive)
  {
    // Position i stands for the transaction stored with methods()[i], so the expected set follows
    // from the method list alone: public methods are in it in both cases, the others only when
    // sensitive data is asked for.
    std::set<int> out;
    for (std::size_t i = 0; i < methods().size(); ++i)
      if (include_sensitive || querytest::is_public(methods()[i]))
        out.insert(static_cast<int>(i));
    return out;
  }
  static std::set<int> public_only() { return visible(false); }
};

// Each query, with and without sensitive data, sees exactly the transactions
// its category allows: `none`, `local`, `forward` and `stem` only with
// sensitive data, and some queries never.
TEST_F(masking, method_by_query)
{
  fill_all_methods();
  struct query
  {
    const char *name;
    // Runs one query with the given flag and returns the indices of the transactions it showed.
    std::function<std::set<int>(bool)> seen;
    // The set a query sees whatever the flag.
    std::optional<std::set<int>> fixed;
  };
  const std::vector<query> queries{
      {"get_transaction_hashes",
       [&](bool s) {
         std::vector<crypto::hash> ids;
         pool().get_transaction_hashes(ids, s);
         std::set<int> out;
         for (const crypto::hash &id : ids)
           out.insert(index_of(id));
         // The set would hide an id listed twice; comparing its size with the list's brings that
         // to light.
         EXPECT_EQ(out.size(), ids.size());
         return out;
       },
       std::nullopt},
      {"get_transactions",
       [&](bool s) {
         std::vector<transaction> txs;
         pool().get_transactions(txs, s);
         std::set<int> out;
         for (const transaction &tx : txs)
           out.insert(index_of(get_transaction_hash(tx)));
         return out;
       },
       std::nullopt},
      {"get_transaction_backlog",
       [&](bool s) {
         std::vector<tx_backlog_entry> backlog;
         pool().get_transaction_backlog(backlog, s);
         std::set<int> out;
         // A backlog entry is mapped back through its weight. The fixture gives row i the weight
         // 1000 + i, so an entry of weight 1003 is index 3.
         for (const tx_backlog_entry &e : backlog)
           out.insert(static_cast<int>(e.weight - 1000));
         return out;
       },
       std::nullopt},
      {"get_transactions_and_spent_keys_info: infos",
       [&](bool s) {
         std::vector<tx_info> infos;
         std::vector<spent_key_image_info> images;
         EXPECT_TRUE(pool().get_transactions_and_spent_keys_info(infos, images, s));
         std::vector<std::string> hex_ids;
         for (const tx_info &info : infos)
           hex_ids.push_back(info.id_hex);
         return indices_of_hex(hex_ids);
       },
       std::nullopt},
      {"get_transactions_and_spent_keys_info: key images",
       [&](bool s) {
         std::vector<tx_info> infos;
         std::vector<spent_key_image_info> images;
         EXPECT_TRUE(pool().get_transactions_and_spent_keys_info(infos, images, s));
         std::set<int> out;
         for (const spent_key_image_info &image : images)
         {
           // Each fixture transfer is expected to spend a key image of its own, so there is one
           // spender. Its index then picks the transaction whose real key image must match the
           // listed one.
           const std::set<int> spenders = indices_of_hex(image.tx_ids_hex);
           EXPECT_EQ(1u, spenders.size());
           const int i = *spenders.begin();
           EXPECT_EQ(hoxa::to_hex::string(hoxa::as_byte_span(key_image_of(queries_env::get().txs[i]))),
                     image.key_image_hex);
           out.insert(i);
         }
         return out;
       },
       std::nullopt},
      {"get_pool_for_rpc: records",
       [&](bool s) {
         std::vector<rpc::tx_in_pool> infos;
         rpc::key_images_with_tx_hashes images;
         // The flag is passed on but must not widen the answer: this row's fixed set is the public
         // one for both values.
         EXPECT_TRUE(pool().get_pool_for_rpc(infos, images, s));
         std::set<int> out;
         for (const rpc::tx_in_pool &info : infos)
         {
           // Hashing the parsed transaction again shows that the record's id and its contents
           // belong together.
           EXPECT_EQ(info.tx_hash, get_transaction_hash(info.parsed_tx));
           out.insert(index_of(info.tx_hash));
         }
         return out;
       },
       public_only()},
      {"get_pool_for_rpc: key images",
       [&](bool s) {
         std::vector<rpc::tx_in_pool> infos;
         rpc::key_images_with_tx_hashes images;
         EXPECT_TRUE(pool().get_pool_for_rpc(infos, images, s));
         std::set<int> out;
         for (const auto &image : images)
         {
           EXPECT_EQ(1u, image.second.size());
           const int i = index_of(image.second.at(0));
           // The map is checked in both directions: the hash leads to a transaction, and that
           // transaction's own key image must be the map's key.
           EXPECT_EQ(key_image_of(queries_env::get().txs[i]), image.first);
           out.insert(i);
         }
         return out;
       },
       public_only()},
      {"get_transaction_info",
       [&](bool s) {
         std::set<int> out;
         // This query takes one id at a time, so every id is asked for, and a false return counts
         // as hidden.
         for (std::size_t i = 0; i < methods().size(); ++i)
         {
           tx_memory_pool::tx_details details;
           if (pool().get_transaction_info(queries_env::get().ids[i], details, s))
             out.insert(static_cast<int>(i));
         }
         return out;
       },
       std::nullopt},
      {"get_transactions_info",
       [&](bool s) {
         // The list starts with an entry for the null hash. The call has to replace what it is
         // given; a leftover entry would put an index into the set that no expected set contains.
         std::vector<std::pair<crypto::hash, tx_memory_pool::tx_details>> found{{crypto::null_hash, {}}};
         EXPECT_TRUE(pool().get_transactions_info(queries_env::get().ids, found, s));
         std::set<int> out;
         for (const auto &f : found)
         {
           const int i = index_of(f.first);
           // An unknown id gives a negative index, which must not be used to look up a blob. It
           // still goes into the set below, so that the comparison fails.
           if (i >= 0)
           {
             EXPECT_EQ(queries_env::get().blobs[i], f.second.blob);
           }
           out.insert(i);
         }
         return out;
       },
       std::nullopt},
      {"get_pool_info (whole pool)",
       [&](bool s) {
         std::vector<std::pair<crypto::hash, tx_memory_pool::tx_details>> added;
         std::vector<crypto::hash> ids_only, removed;
         // Starts as true so that the check below proves the call itself reports a whole-pool
         // answer.
         bool incremental = true;
         EXPECT_TRUE(pool().get_pool_info(0, s, 100, added, ids_only, removed, incremental));
         EXPECT_FALSE(incremental);
         std::set<int> out;
         // Only the entries with details are counted. A transaction returned merely in ids_only
         // would be missing from the set and fail the row.
         for (const auto &a : added)
           out.insert(index_of(a.first));
         return out;
       },
       std::nullopt},
      {"get_transaction_stats",
       [&](bool s) {
         txpool_stats stats;
         pool().get_transaction_stats(stats, s);
         // The count and the weight sum say which ones were counted.
         std::uint64_t weight = 0;
         // Statistics name no transactions, so the expected sum is built from the weights 1000 +
         // i. If just indices 3 and 5 were visible, the count would have to be 2 and the weight
         // 2008.
         for (const int i : visible(s))
           weight += 1000 + i;
         const bool as_visible = stats.tx_count == visible(s).size() && stats.total_weight == weight;
         // A mismatch becomes an empty set, which then differs from the expected one in the common
         // comparison.
         return as_visible ? visible(s) : std::set<int>{};
       },
       std::nullopt},
      {"get_complement",
       [&](bool) {
         std::vector<blobdata> blobs;
         // The caller claims to know nothing, so the complement is everything the pool is willing
         // to hand out, which is the public part.
         EXPECT_TRUE(pool().get_complement({}, blobs));
         std::set<int> out;
         for (const blobdata &b : blobs)
           for (std::size_t i = 0; i < queries_env::get().blobs.size(); ++i)
             if (queries_env::get().blobs[i] == b)
               out.insert(static_cast<int>(i));
         return out;
       },
       public_only()},
      {"print_pool",
       [&](bool s) {
         // The printed text lists every transaction whatever the flag, hence the full set as this
         // row's fixed answer.
         const std::string text = pool().print_pool(s);
         std::set<int> out;
         for (std::size_t i = 0; i < methods().size(); ++i)
           if (text.find("id: <" + hex_of(queries_env::get().ids[i]) + ">\n") != std::string::npos)
             out.insert(static_cast<int>(i));
         return out;
       },
       visible(true)},
  };
  // Read after the pool is filled, so only the queries in the loop could change it.
  const std::uint64_t cookie = pool().cookie();
  for (const query &q : queries)
    for (const bool sensitive : {false, true})
    {
      SCOPED_TRACE(std::string(q.name) + (sensitive ? ", sensitive" : ", public"));
      // A fixed set wins over the flag; otherwise the flag decides through visible().
      EXPECT_EQ(q.fixed ? *q.fixed : visible(sensitive), q.seen(sensitive));
    }
  // Reading changes nothing a cached template depends on.
  EXPECT_EQ(cookie, pool().cookie());
}

// The store-level lookups see what the category they are given allows.
TEST_F(masking, lookups_by_category)
{
  fill_all_methods();
  for (std::size_t i = 0; i < methods().size(); ++i)
    for (const relay_category category :
         {relay_category::broadcasted, relay_category::relayable, relay_category::broadcasted_or_unrelayed, relay_category::all})
    {
      SCOPED_TRACE(std::to_string(i) + " in category " + std::to_string(static_cast<int>(category)));
      const crypto::hash &id = queries_env::get().ids[i];
      // matches_category is the yardstick here: both lookups must agree with it for each pairing
      // of method and category.
      const bool expected = matches_category(methods()[i], category);
      EXPECT_EQ(expected, pool().have_tx(id, category));
      blobdata blob;
      EXPECT_EQ(expected, pool().get_transaction(id, blob, category));
      // A refused lookup must also leave the blob empty, not just return false.
      EXPECT_EQ(expected ? queries_env::get().blobs[i] : blobdata(), blob);
    }
}

// Both times are hidden unless sensitive data is asked for; a stem
// transaction's last relay time, its embargo, always.
TEST_F(masking, times_in_every_record)
{
  fill_all_methods();
  for (const bool sensitive : {false, true})
  {
    SCOPED_TRACE(sensitive);
    std::vector<tx_info> infos;
    std::vector<spent_key_image_info> images;
    pool().get_transactions_and_spent_keys_info(infos, images, sensitive);
    std::vector<rpc::tx_in_pool> records;
    rpc::key_images_with_tx_hashes rpc_images;
    pool().get_pool_for_rpc(records, rpc_images, sensitive);
    // The comparisons below run only for records that are found, so an empty answer would pass
    // them all. Collecting the indices seen shows that the public records were really there.
    std::set<int> seen_rpc;
    for (std::size_t i = 0; i < methods().size(); ++i)
    {
      SCOPED_TRACE(i);
      const bool stem = methods()[i] == relay_method::embargo;
      // The fixture stores receive time 1000 + i and relay time 2000 + i. Index 3 thus shows 1003
      // and 2003 with sensitive data, or 0 and 0 without; if it is the embargo row, its relay time
      // is 0 in both cases.
      const std::uint64_t receive = sensitive ? 1000 + i : 0;
      const std::uint64_t relayed = sensitive && !stem ? 2000 + i : 0;
      const std::string hex = hex_of(queries_env::get().ids[i]);
      for (const tx_info &info : infos)
        if (info.id_hex == hex)
        {
          EXPECT_EQ(receive, info.receive_time);
          EXPECT_EQ(relayed, info.last_relayed_time);
        }
      for (const rpc::tx_in_pool &record : records)
        if (record.tx_hash == queries_env::get().ids[i])
        {
          EXPECT_EQ(receive, record.receive_time);
          EXPECT_EQ(relayed, record.last_relayed_time);
          seen_rpc.insert(static_cast<int>(i));
        }
      tx_memory_pool::tx_details details;
      if (pool().get_transaction_info(queries_env::get().ids[i], details, sensitive))
      {
        EXPECT_EQ(static_cast<std::time_t>(receive), details.receive_time);
        EXPECT_EQ(static_cast<std::time_t>(relayed), details.last_relayed_time);
      }
    }
    EXPECT_EQ(public_only(), seen_rpc);
  }
}

// A key image spent by a public and a private transaction is listed, with
// only the spenders the caller may see.
TEST_F(masking, shared_key_image_lists_visible_spenders)
{
  const queries_env &env = queries_env::get();
  // The same output spent again by a second transfer, kept by a block: it
  // joins the stem transaction's key-image set.
  const cryptonote::account_keys &keys = env.alice.get_keys();
  // The outputs are a third of the mined amount to a stranger and the rest back to the sender,
  // less a fiftieth left as the fee. An amount of 300 would split into 100, 194 and a fee of 6.
  const std::uint64_t mined = env.builder.block_at(1).blk.miner_tx.vout[0].amount;
  const transaction again =
      env.builder
          .transfer(keys, 1, 0,
                    {testnode::to(testnode::throwaway_address(), mined / 3),
                     testnode::to(keys.m_account_address, mined - mined / 3 - mined / 50)},
                    keys.m_account_address)
          .tx;
  // The rest of the test means nothing unless both transactions spend the same output.
  ASSERT_EQ(key_image_of(env.txs[0]), key_image_of(again));
  put_transfer(0, relay_method::embargo);
  txpool_tx_meta_t meta = meta_for(7, relay_method::block);
  meta.kept_by_block = 1;
  put_row(get_transaction_hash(again), tx_to_blob(again), meta);
  ASSERT_TRUE(pool().init(0, false));

  const std::string image_hex = hoxa::to_hex::string(hoxa::as_byte_span(key_image_of(again)));
  for (const bool sensitive : {false, true})
  {
    SCOPED_TRACE(sensitive);
    std::vector<tx_info> infos;
    std::vector<spent_key_image_info> images;
    pool().get_transactions_and_spent_keys_info(infos, images, sensitive);
    // Two spenders of one key image must share a single entry, with or without sensitive data.
    ASSERT_EQ(1u, images.size());
    EXPECT_EQ(image_hex, images[0].key_image_hex);
    // Compared as a set, so the test does not depend on the order in which the spenders are
    // listed.
    std::set<std::string> spenders(images[0].tx_ids_hex.begin(), images[0].tx_ids_hex.end());
    std::set<std::string> expected{hex_of(get_transaction_hash(again))};
    if (sensitive)
      expected.insert(hex_of(env.ids[0]));
    EXPECT_EQ(expected, spenders);

    // The caller's entry for the key image is replaced, not extended.
    std::vector<rpc::tx_in_pool> records;
    rpc::key_images_with_tx_hashes rpc_images;
    rpc_images[key_image_of(again)] = {crypto::null_hash, crypto::null_hash};
    pool().get_pool_for_rpc(records, rpc_images, sensitive);
    ASSERT_EQ(1u, rpc_images.size());
    // The RPC answer leaves out the embargo spender even when sensitive data is asked for, so the
    // expected list is the same in both rounds.
    EXPECT_EQ(std::vector<crypto::hash>{get_transaction_hash(again)}, rpc_images.at(key_image_of(again)));
  }
}

// A key image spent only by private transactions gives no entry to a caller
// that may not see them.
TEST_F(masking, private_key_images_stay_hidden)
{
  put_transfer(1, relay_method::local);
  put_transfer(3, relay_method::embargo);
  ASSERT_TRUE(pool().init(0, false));
  std::vector<tx_info> infos;
  std::vector<spent_key_image_info> images;
  pool().get_transactions_and_spent_keys_info(infos, images, false);
  EXPECT_TRUE(infos.empty());
  EXPECT_TRUE(images.empty());
  std::vector<rpc::tx_in_pool> records;
  rpc::key_images_with_tx_hashes rpc_images;
  // Asking for sensitive data makes no difference here: both transactions are private, so the RPC
  // lists stay empty.
  pool().get_pool_for_rpc(records, rpc_images, true);
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(rpc_images.empty());
  // The same pool now shows both transactions, which proves that the empty answers above came from
  // masking and not from an empty pool.
  pool().get_transactions_and_spent_keys_info(infos, images, true);
  EXPECT_EQ(2u, infos.size());
  EXPECT_EQ(2u, images.size());
}
} // namespace
