// The refresh core's bookkeeping: the chain history, spent and frozen state,
// unlock rules, the transfer-list hash, the spent re-check and the wallet's
// unconfirmed sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "crypto/hash.h"
#include "pyref.h"
#include "ringct/rctOps.h"
#include "refresh_access.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet_errors.h"
#include "wallet/node/wallet_forks.h"

namespace
{
using namespace refresh_test;
using tools::wallet2;

// Packs the height into the first eight bytes, where height_of finds it again. The marker in the
// last byte keeps id_of(0) from being the all-zero hash.
crypto::hash id_of(std::uint64_t height)
{
  crypto::hash h{};
  std::memcpy(h.data, &height, sizeof(height));
  h.data[31] = 0x5a;
  return h;
}

std::uint64_t height_of(const crypto::hash &h)
{
  std::uint64_t height;
  std::memcpy(&height, h.data, sizeof(height));
  return height;
}

std::vector<std::uint64_t> heights(const std::list<crypto::hash> &ids)
{
  std::vector<std::uint64_t> out;
  for (const crypto::hash &h : ids)
    out.push_back(height_of(h));
  return out;
}

void fill_chain(tools::hashchain &chain, std::uint64_t n)
{
  for (std::uint64_t h = 0; h < n; ++h)
    chain.push_back(id_of(h));
}

crypto::key_image ki_of(unsigned char b)
{
  crypto::key_image ki;
  std::memset(&ki, b, sizeof(ki));
  return ki;
}

// The values derive from the arguments: transfer(2, 200, 2) gets txid id_of(16), output index 2
// and global index 1002. Txids can repeat: height 1 with byte 8 and height 2 with byte 1 both give
// id_of(15).
wallet2::transfer_details transfer(std::uint64_t height, std::uint64_t amount, unsigned char ki_byte)
{
  wallet2::transfer_details td;
  td.m_block_height = height;
  td.m_amount = amount;
  td.m_key_image = ki_of(ki_byte);
  td.m_key_image_known = true;
  td.m_txid = id_of(height * 7 + ki_byte);
  td.m_internal_output_index = ki_byte % 3;
  td.m_global_output_index = 1000 + ki_byte;
  return td;
}

// Keeps the key image map in step with the list, as the index is taken after the push. A repeated
// key image moves the map entry to the later transfer; an unknown one gets no entry.
void add_transfer(wallet2 &w, const wallet2::transfer_details &td)
{
  w.m_transfers.push_back(td);
  if (td.m_key_image_known)
    w.m_key_images[td.m_key_image] = w.m_transfers.size() - 1;
}

// result is pasted after the status field, so it has to be empty or begin with a comma.
std::string rpc_ok(const std::string &result)
{
  return "{\"jsonrpc\":\"2.0\",\"id\":\"0\",\"result\":{\"status\":\"OK\"" + result + "}}";
}

// ---------------------------------------------------------------- history

TEST(RefreshHistory, ElevenIdsThenDoublingGapsThenBase)
{
  wallet_box box;
  fill_chain(box.wallet.m_blockchain, 1000);
  std::list<crypto::hash> ids;
  box.wallet.get_short_chain_history(ids);
  // Eleven ids from 999 to 989, then gaps of 2, 4, 8 up to 256, which reaches 479. The next gap of
  // 512 would pass the start, so the genesis id closes the list.
  EXPECT_EQ(heights(ids), (std::vector<std::uint64_t>{999, 998, 997, 996, 995, 994, 993, 992, 991, 990, 989, 987,
                                                      983, 975, 959, 927, 863, 735, 479, 0}));

  // A trimmed chain ends with its first stored id and the genesis id.
  wallet_box trimmed;
  fill_chain(trimmed.wallet.m_blockchain, 3000);
  // Trimming drops the stored ids below 2000 but not the chain's size, so the top stays at 2999.
  // From 2479 a gap of 512 would land on 1967, below the offset; the list takes 2000 instead and
  // then genesis.
  trimmed.wallet.m_blockchain.trim(2000);
  ASSERT_EQ(trimmed.wallet.m_blockchain.offset(), 2000u);
  ids.clear();
  trimmed.wallet.get_short_chain_history(ids);
  EXPECT_EQ(heights(ids), (std::vector<std::uint64_t>{2999, 2998, 2997, 2996, 2995, 2994, 2993, 2992, 2991, 2990,
                                                      2989, 2987, 2983, 2975, 2959, 2927, 2863, 2735, 2479, 2000, 0}));
}

TEST(RefreshHistory, GranularityRoundsTheTopDown)
{
  struct row
  {
    std::uint64_t size;
    std::uint64_t granularity;
    std::vector<std::uint64_t> first_and_last;  // first, last, count
  };
  // 5000 rounds down to 4096, so the list starts at 4095: eleven ids down to 4085, ten more with
  // gaps of 2 to 1024 down to 2039, and genesis, 22 in all. 500 rounds to 0, which leaves only the
  // two closing ids.
  const std::vector<row> rows = {
      {5000, 1024, {4095, 0, 22}},
      {500, 1024, {0, 0, 2}},  // first stored id, then the genesis id
      {1, 1, {0, 0, 1}},       // a new wallet: the genesis id alone
      {1, 1024, {0, 0, 2}},    // ... twice when rounding
      {2, 1, {1, 0, 2}},
  };
  for (const row &r : rows)
  {
    wallet_box box;
    fill_chain(box.wallet.m_blockchain, r.size);
    std::list<crypto::hash> ids;
    box.wallet.get_short_chain_history(ids, r.granularity);
    const std::vector<std::uint64_t> got = heights(ids);
    ASSERT_EQ(got.size(), r.first_and_last[2]) << r.size << "/" << r.granularity;
    EXPECT_EQ(got.front(), r.first_and_last[0]) << r.size << "/" << r.granularity;
    EXPECT_EQ(got.back(), r.first_and_last[1]) << r.size << "/" << r.granularity;
  }
}

TEST(RefreshHistory, DropRemovesThreeBeforeTheLast)
{
  const auto list_of = [](std::initializer_list<std::uint64_t> hs) {
    std::list<crypto::hash> l;
    for (std::uint64_t h : hs)
      l.push_back(id_of(h));
    return l;
  };
  // Three entries go and the last one stays, so four is the shortest list that changes; the list
  // of three below is left whole.
  std::list<crypto::hash> four = list_of({4, 3, 2, 0});
  tools::drop_from_short_history(four, 3);
  EXPECT_EQ(heights(four), (std::vector<std::uint64_t>{0}));

  std::list<crypto::hash> three = list_of({3, 2, 0});
  tools::drop_from_short_history(three, 3);
  EXPECT_EQ(heights(three), (std::vector<std::uint64_t>{3, 2, 0}));

  // The dropped entries are those nearest the last, 7, 6 and 5; the newest ids 9 and 8 remain.
  std::list<crypto::hash> six = list_of({9, 8, 7, 6, 5, 0});
  tools::drop_from_short_history(six, 3);
  EXPECT_EQ(heights(six), (std::vector<std::uint64_t>{9, 8, 0}));
}

TEST(RefreshHistory, HashChainTrimRestoreCutAndClear)
{
  tools::hashchain chain;
  fill_chain(chain, 5);
  // Asks for more than there is: the trim stops at offset 4, so the top id is still stored.
  chain.trim(10);
  EXPECT_EQ(chain.offset(), 4u);
  EXPECT_EQ(chain.size(), 5u);
  EXPECT_EQ(chain[4], id_of(4));

  // A chain that stores no id gets its top one back.
  tools::hashchain emptied;
  // Seven blocks below the offset and no stored id. restore_last steps the offset back to 6 for
  // the one id it gets, and the size stays 7.
  emptied.assign(7, id_of(0), {});
  emptied.restore_last(id_of(6));
  EXPECT_EQ(emptied.offset(), 6u);
  EXPECT_EQ(emptied.size(), 7u);
  EXPECT_EQ(emptied[6], id_of(6));

  tools::hashchain cut;
  fill_chain(cut, 10);
  cut.trim(4);
  cut.cut_at(7);
  EXPECT_EQ(cut.size(), 7u);
  cut.cut_at(2);  // never below the offset
  EXPECT_EQ(cut.size(), 4u);
  EXPECT_EQ(cut.offset(), 4u);

  // clear() leaves the genesis id readable; it is the next push onto the empty chain that replaces
  // it.
  cut.clear();
  EXPECT_TRUE(cut.empty());
  EXPECT_EQ(cut.genesis(), id_of(0));
  cut.push_back(id_of(42));
  EXPECT_EQ(cut.genesis(), id_of(42));
}

// ---------------------------------------------------------------- spent, frozen, lookups

TEST(RefreshSpent, SpentPairAndStrictness)
{
  wallet_box box;
  wallet2 &w = box.wallet;
  add_transfer(w, transfer(5, 100, 1));
  // Spent at height 0 stands for a spend not yet in a block: the loose test counts it, the strict
  // one (second argument true) doesn't.
  w.set_spent(0, 0);
  EXPECT_TRUE(w.is_spent(0, false));
  EXPECT_FALSE(w.is_spent(0, true));
  w.set_spent(0, 12);
  EXPECT_TRUE(w.is_spent(0));
  EXPECT_EQ(w.m_transfers[0].m_spent_height, 12u);
  w.set_unspent(0);
  EXPECT_FALSE(w.m_transfers[0].m_spent);
  EXPECT_EQ(w.m_transfers[0].m_spent_height, 0u);

  // Returns the message f was refused with, marking wallet_internal_error by a prefix so the
  // checks below also pin the type. An empty string means f returned; an exception of an unrelated
  // type escapes and fails the test.
  const auto refusal = [](const std::function<void()> &f) {
    try
    {
      f();
    }
    catch (const tools::error::wallet_internal_error &e)
    {
      return std::string("internal: ") + e.what();
    }
    catch (const std::runtime_error &e)
    {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(refusal([&] { w.set_spent(1, 1); }), "Invalid index");
  EXPECT_EQ(refusal([&] { w.set_unspent(1); }), "Invalid index");
  EXPECT_EQ(refusal([&] { w.is_spent(1); }), "Invalid index");
  EXPECT_EQ(refusal([&] { w.freeze(1); }), "Invalid transfer_details index");
  EXPECT_EQ(refusal([&] { w.frozen(std::size_t(1)); }), "Invalid transfer_details index");
  EXPECT_EQ(refusal([&] { w.get_transfer_details(std::size_t(1)); }), "internal: Bad transfer index");
  EXPECT_EQ(refusal([&] { w.get_transfer_details(ki_of(9)); }), "Key image not found");
  // A count equal to the number of transfers is allowed, so with one transfer 2 is the smallest
  // count refused.
  EXPECT_EQ(refusal([&] { w.hash_m_transfers(2, *std::make_unique<crypto::hash>()); }),
            "Hash height is greater than number of transfers");
}

TEST(RefreshSpent, KeyImageLookupSkipsUnknownAndRefusesPartial)
{
  wallet_box box;
  wallet2 &w = box.wallet;
  wallet2::transfer_details unknown = transfer(1, 10, 7);
  unknown.m_key_image_known = false;
  add_transfer(w, unknown);
  add_transfer(w, transfer(2, 20, 7));
  add_transfer(w, transfer(3, 30, 7));
  // All three share the key image. The first is skipped as unknown and the map entry points at
  // index 2, yet the answer is 1: the first known match in list order.
  EXPECT_EQ(w.get_transfer_details(ki_of(7)), 1u);

  w.freeze(ki_of(7));
  EXPECT_TRUE(w.frozen(std::size_t(1)));
  EXPECT_TRUE(w.frozen(ki_of(7)));
  w.thaw(ki_of(7));
  EXPECT_FALSE(w.frozen(w.m_transfers[1]));

  wallet2::transfer_details partial = transfer(4, 40, 8);
  partial.m_key_image_known = false;
  partial.m_key_image_partial = true;
  // A partial key image is an error for the lookup, where a merely unknown one was passed over
  // above.
  add_transfer(w, partial);
  try
  {
    w.freeze(ki_of(8));
    // FAIL records the failure and returns rather than throwing, so the handler below cannot
    // swallow it.
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "Transfer detail lookups are not allowed for multisig partial key images");
  }
}

TEST(RefreshSpent, MultisigSetFrozenTest)
{
  wallet_box box;
  wallet2 &w = box.wallet;
  add_transfer(w, transfer(1, 10, 1));
  add_transfer(w, transfer(2, 20, 2));

  wallet2::multisig_tx_set set;
  EXPECT_FALSE(w.frozen(set));
  set.m_ptx.emplace_back();
  wallet2::pending_tx &ptx = set.m_ptx.back();
  cryptonote::txin_to_key in;
  // The input's own key image belongs to no transfer here; only the source names transfer 1. That
  // makes the check after the freeze prove which of the two is looked up.
  in.k_image = ki_of(3);
  ptx.tx.vin.push_back(in);
  ptx.construction_data.sources.emplace_back();
  ptx.construction_data.sources.back().multisig_kLRki.ki = rct::ki2rct(ki_of(2));
  EXPECT_FALSE(w.frozen(set));
  w.freeze(std::size_t(1));
  EXPECT_TRUE(w.frozen(set));  // through the source's key image

  ptx.construction_data.sources.emplace_back();
  try
  {
    w.frozen(set);
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "mismatched multisg tx set source sizes");
  }
  // The second input evens the counts at two each, so the size check passes and the miner input
  // itself is what gets refused.
  ptx.tx.vin.push_back(cryptonote::txin_gen{});
  try
  {
    w.frozen(set);
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ(e.what(), "multisig tx cannot be miner");
  }
}

TEST(RefreshSpent, SpendDetectionAndTrackerCache)
{
  wallet_box box;
  wallet2 &w = box.wallet;
  wallet2::transfer_details clear = transfer(1, 500, 1);
  wallet2::transfer_details rct1 = transfer(2, 700, 2), rct2 = transfer(3, 900, 3);
  rct1.m_rct = rct2.m_rct = true;
  // Both RingCT outputs get global index 1002 to force a clash in the cache, which keys them with
  // amount 0 whatever they hold. The clear output is keyed by its amount, so three transfers make
  // two entries.
  rct2.m_global_output_index = rct1.m_global_output_index;
  add_transfer(w, clear);
  add_transfer(w, rct1);
  add_transfer(w, rct2);
  const auto cache = w.create_output_tracker_cache();
  ASSERT_EQ(cache->size(), 2u);
  EXPECT_EQ(cache->at({500, clear.m_global_output_index}), 0u);
  EXPECT_EQ(cache->at({0, rct1.m_global_output_index}), 2u);  // the later one wins

  cryptonote::transaction tx;
  tx.vin.push_back(cryptonote::txin_gen{});
  cryptonote::txin_from_stake claim;
  tx.vin.push_back(claim);
  EXPECT_FALSE(w.spends_one_of_ours(tx));
  cryptonote::txin_to_key in;
  in.k_image = ki_of(2);
  tx.vin.push_back(in);
  EXPECT_TRUE(w.spends_one_of_ours(tx));
}

// ---------------------------------------------------------------- unlock rules

TEST(RefreshUnlock, HeightsAndTimes)
{
  const std::uint64_t h = 100;
  struct row
  {
    std::uint64_t chain_size;
    std::uint64_t unlock_time;
    std::optional<std::uint64_t> adjusted_time;  // empty: the node does not answer
    bool unlocked;
  };
  // With the transfer at height 100, the first two rows pin the ten-block wait: size 109 is too
  // short, 110 is enough. An unlock time below 500000000 is compared with the chain size; from
  // there on it counts as seconds. The time rows use size 110, so the wait is over and the clock
  // alone decides: 499999940 plus 60 reaches 500000000, 499999939 falls one short.
  const std::vector<row> rows = {
      {h + 9, 0, std::nullopt, false},
      {h + 10, 0, std::nullopt, true},
      {h + 10, h + 11, std::nullopt, false},
      {h + 11, h + 11, std::nullopt, true},
      {499999999, 499999999, std::nullopt, true},  // still a height
      {h + 10, 500000000, 499999940, true},        // 60 s of leeway
      {h + 10, 500000000, 499999939, false},
      {h + 10, 500000000, std::nullopt, true},     // the local clock is long past
      {h + 10, 4000000000, std::nullopt, false},
  };
  for (const row &r : rows)
  {
    wallet_box box;
    box.client->handler = [&r](const std::string &uri, const std::string &) -> std::pair<int, std::string> {
      if (uri != "/json_rpc" || !r.adjusted_time)
        return {0, {}};
      return {200, rpc_ok(",\"height\":5,\"adjusted_time\":" + std::to_string(*r.adjusted_time))};
    };
    // The light-wallet height stands in for a long chain without storing it.
    access::light_wallet_height(box.wallet) = r.chain_size;
    wallet2::transfer_details td = transfer(h, 1, 1);
    td.m_tx.unlock_time = r.unlock_time;
    EXPECT_EQ(box.wallet.is_transfer_unlocked(td), r.unlocked) << r.chain_size << " " << r.unlock_time;
  }

  // Without a light-wallet height the stored chain counts.
  wallet_box box;
  fill_chain(box.wallet.m_blockchain, h + 10);
  EXPECT_TRUE(box.wallet.is_transfer_unlocked(0, h));
  EXPECT_FALSE(box.wallet.is_transfer_unlocked(0, h + 1));
}

TEST(RefreshUnlock, AdjustedTimeFailureIsAnError)
{
  wallet_box box;
  try
  {
    // The box has no handler, so the call fails. Asked directly, this is an exception, while the
    // unlock check above falls back to the local clock.
    box.wallet.get_daemon_adjusted_time();
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(), "Invalid adjusted time from daemon");
  }
}

// ---------------------------------------------------------------- transfer hash

TEST(RefreshHash, TransfersHashMatchesOutsideKeccak)
{
  wallet_box box;
  wallet2 &w = box.wallet;
  crypto::hash empty;
  // An empty list still writes a hash; the last check expects the same one for an explicit count
  // of 0.
  EXPECT_EQ(w.hash_m_transfers(std::nullopt, empty), 0u);
  EXPECT_EQ(testref::hex(&empty, 32), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");

  std::ostringstream stdin_text;
  for (unsigned char i = 1; i <= 5; ++i)
  {
    // Heights above a million and amounts that fill all eight bytes make a wrong width or byte
    // order show in the hash.
    wallet2::transfer_details td = transfer(1000 + i * 1000003ull, 0xfedcba9876543210ull / i, i);
    add_transfer(w, td);
    stdin_text << td.m_block_height << " " << testref::hex(&td.m_txid, 32) << " " << td.m_internal_output_index << " "
               << td.m_global_output_index << " " << td.m_amount << "\n";
  }
  const std::vector<std::string> expected =
      run_refresh_ref("transfers-hash", stdin_text.str());
  ASSERT_EQ(expected.size(), 2u);

  crypto::hash one;
  w.hash_m_transfer(w.m_transfers[0], one);
  EXPECT_EQ(testref::hex(&one, 32), expected[0]);
  crypto::hash all, counted;
  EXPECT_EQ(w.hash_m_transfers(std::nullopt, all), 5u);
  EXPECT_EQ(testref::hex(&all, 32), expected[1]);
  EXPECT_EQ(w.hash_m_transfers(5, counted), 5u);
  EXPECT_EQ(counted, all);
  EXPECT_EQ(w.hash_m_transfers(0, counted), 0u);
  EXPECT_EQ(counted, empty);
}

// ---------------------------------------------------------------- spent re-check

struct spent_node
{
  // Per call: the statuses to answer (by key image position), or a status text.
  std::function<std::pair<std::string, std::vector<int>>(std::size_t call, std::size_t n)> answer;
  // One entry per request, the number of key images in it; its length doubles as the number of the
  // next call.
  std::vector<std::size_t> sizes;
};

// The handler keeps a reference to node, so node must live as long as the box makes requests, and
// its answer must be set by then.
void serve_spent(wallet_box &box, spent_node &node)
{
  box.client->handler = [&node](const std::string &uri, const std::string &body) -> std::pair<int, std::string> {
    EXPECT_EQ(uri, "/is_key_image_spent");
    // Every key image is one quoted text in the list.
    const std::size_t open = body.find('[', body.find("\"key_images\""));
    const std::size_t close = body.find(']', open);
    const std::size_t n = std::count(body.begin() + open, body.begin() + close, '"') / 2;
    const std::size_t call = node.sizes.size();
    node.sizes.push_back(n);
    const auto [status, statuses] = node.answer(call, n);
    std::string list;
    for (const int s : statuses)
      list += (list.empty() ? "" : ",") + std::to_string(s);
    return {200, "{\"status\":\"" + status + "\",\"credits\":0,\"spent_status\":[" + list + "]}"};
  };
}

TEST(RefreshRescanSpent, ChunksOfAThousandAppliedAfterTheLast)
{
  // 1000 must go out as one request with no empty one after it; 1001 needs a second one for a
  // single key image.
  for (const std::size_t count : {std::size_t(1000), std::size_t(1001)})
  {
    wallet_box box;
    wallet2 &w = box.wallet;
    for (std::size_t i = 0; i < count; ++i)
    {
      wallet2::transfer_details td = transfer(1, 1, static_cast<unsigned char>(i));
      // The cast above wraps after 255 and repeats key images; writing i over the first bytes
      // makes them distinct again. It has to come before add_transfer, which uses the key image as
      // map key.
      std::memcpy(&td.m_key_image, &i, sizeof(i));
      add_transfer(w, td);
    }
    w.set_spent(0, 33);         // node says unspent: marked unspent
    w.m_transfers[2].m_spent_height = 44;  // unspent with a height: keeps it when marked spent
    w.m_transfers[3].m_key_image_known = false;   // never changed
    w.m_transfers[4].m_key_image_partial = true;  // never changed
    spent_node node;
    node.answer = [](std::size_t, std::size_t n) {
      std::vector<int> s(n, 0);
      // The guard keeps these writes off the one-element second reply. The 7 checks that a status
      // other than 0 and 1 counts as spent.
      if (n > 4)
        s[1] = 7, s[2] = 1, s[3] = 1, s[4] = 1;
      return std::make_pair(std::string("OK"), s);
    };
    serve_spent(box, node);
    w.rescan_spent();
    EXPECT_EQ(node.sizes, (count == 1000 ? std::vector<std::size_t>{1000} : std::vector<std::size_t>{1000, 1}));
    EXPECT_FALSE(w.m_transfers[0].m_spent);
    EXPECT_EQ(w.m_transfers[0].m_spent_height, 0u);
    EXPECT_TRUE(w.m_transfers[1].m_spent);
    EXPECT_EQ(w.m_transfers[1].m_spent_height, 0u);
    EXPECT_TRUE(w.m_transfers[2].m_spent);
    EXPECT_EQ(w.m_transfers[2].m_spent_height, 44u);
    EXPECT_FALSE(w.m_transfers[3].m_spent);
    EXPECT_FALSE(w.m_transfers[4].m_spent);
  }
}

TEST(RefreshRescanSpent, FailuresChangeNothing)
{
  struct row
  {
    std::string status;
    int missing;  // statuses left out of the reply
    std::string what;
  };
  const std::vector<row> rows = {
      {"OK", 1, "daemon returned wrong response for is_key_image_spent, wrong amounts count = 999, expected 1000"},
      {"BUSY", 0, "daemon is busy"},
      {"PAYMENT REQUIRED", 0, "payment required"},
      {"", 0, "no connection to daemon"},
      {"Failed", 0, "error from is_key_image_spent call"},
  };
  for (const row &r : rows)
  {
    wallet_box box;
    wallet2 &w = box.wallet;
    for (std::size_t i = 0; i < 1001; ++i)
    {
      wallet2::transfer_details td = transfer(1, 1, 1);
      std::memcpy(&td.m_key_image, &i, sizeof(i));
      add_transfer(w, td);
    }
    spent_node node;
    // The first chunk answers well; the failure comes on the last one.
    node.answer = [&r](std::size_t call, std::size_t n) {
      // The row with a missing status fails on the first request already, 999 statuses for 1000
      // key images. The others get a full first reply of spent statuses and fail on the second
      // request, which has one key image.
      if (call == 0 && r.missing == 0)
        return std::make_pair(std::string("OK"), std::vector<int>(n, 1));
      return std::make_pair(r.status, std::vector<int>(n - r.missing, 1));
    };
    serve_spent(box, node);
    try
    {
      w.rescan_spent();
      ADD_FAILURE() << r.status;
    }
    catch (const std::exception &e)
    {
      EXPECT_EQ(std::string(e.what()), r.what) << r.status;
    }
    // The first reply may have called 1000 outputs spent; not one may be marked, since results are
    // applied only once every request has succeeded.
    for (const auto &td : w.m_transfers)
      ASSERT_FALSE(td.m_spent) << r.status;
  }
}

// ---------------------------------------------------------------- unconfirmed sends

struct send_box : wallet_box
{
  crypto::hash txid = id_of(77);
  cryptonote::transaction tx;

  send_box()
  {
    add_transfer(wallet, transfer(1, 100, 1));
    add_transfer(wallet, transfer(2, 200, 2));
    cryptonote::txin_to_key a, b;
    a.k_image = ki_of(1);
    a.key_offsets = {5, 6};
    b.k_image = ki_of(2);
    b.key_offsets = {7};
    // The stake claim between the two key inputs adds no ring, so the record gets two rings for
    // three inputs, the second being that of b.
    tx.vin = {a, cryptonote::txin_from_stake{}, b};
    tx.unlock_time = 1234;
    cryptonote::tx_destination_entry d;
    d.amount = 250;
    // 300 in, 250 to the destination and 40 change leave a fee of 10.
    wallet.add_unconfirmed_tx(txid, tx, 300, {d}, crypto::null_hash, 40, 0, {0});
    // Height 0 marks both inputs as spent by a send not yet mined, the state the tests below start
    // from.
    wallet.set_spent(0, 0);
    wallet.set_spent(1, 0);
  }
  wallet2::unconfirmed_transfer_details &utd() { return wallet.m_unconfirmed_txs.at(txid); }
  std::chrono::system_clock::time_point sent_at() const
  {
    return std::chrono::system_clock::time_point(std::chrono::seconds(wallet.m_unconfirmed_txs.at(txid).m_sent_time));
  }
};

TEST(RefreshUnconfirmed, RecordAndRepeatedAdd)
{
  send_box box;
  wallet2::unconfirmed_transfer_details &utd = box.utd();
  EXPECT_EQ(utd.m_amount_in, 300u);
  // The amount out counts the change but not the fee: 250 + 40.
  EXPECT_EQ(utd.m_amount_out, 290u);
  EXPECT_EQ(utd.m_change, 40u);
  EXPECT_EQ(utd.m_state, wallet2::unconfirmed_transfer_details::pending);
  ASSERT_EQ(utd.m_rings.size(), 2u);
  EXPECT_EQ(utd.m_rings[1].second, (std::vector<std::uint64_t>{7}));

  utd.m_state = wallet2::unconfirmed_transfer_details::failed;
  box.wallet.add_unconfirmed_tx(box.txid, box.tx, 301, {}, crypto::null_hash, 1, 0, {0});
  EXPECT_EQ(box.utd().m_state, wallet2::unconfirmed_transfer_details::pending);
  EXPECT_EQ(box.utd().m_amount_in, 301u);
  EXPECT_EQ(box.utd().m_rings.size(), 4u);  // the rings are appended again
}

TEST(RefreshUnconfirmed, StateMachine)
{
  using state = wallet2::unconfirmed_transfer_details::state_t;
  const state pending = wallet2::unconfirmed_transfer_details::pending;
  const state in_pool = wallet2::unconfirmed_transfer_details::pending_in_pool;
  const state failed = wallet2::unconfirmed_transfer_details::failed;
  using std::chrono::nanoseconds;
  using std::chrono::seconds;
  struct row
  {
    state from;
    bool incremental, seen, after_refresh;
    nanoseconds age;
    state to;
    bool inputs_spent;
  };
  // Being seen moves a send to in_pool from pending and failed alike. Not being seen takes it from
  // in_pool back to pending only on a full update; an incremental one leaves it, even at 900 s. A
  // pending send fails once it is older than 500 s, not at exactly 500, and only after a refresh.
  // The row at 501 s takes both steps in one call. Failing is what frees the inputs, so the last
  // row, failed from the start, finds them still spent as the box left them.
  const std::vector<row> rows = {
      {pending, false, true, false, seconds(0), in_pool, true},
      {failed, true, true, true, seconds(900), in_pool, true},
      {in_pool, false, false, false, seconds(0), pending, true},
      {in_pool, true, false, true, seconds(900), in_pool, true},
      {pending, false, false, true, seconds(500), pending, true},
      {pending, false, false, true, seconds(500) + nanoseconds(1), failed, false},
      {pending, true, false, true, seconds(500) + nanoseconds(1), failed, false},
      {pending, false, false, false, seconds(900), pending, true},
      {in_pool, false, false, true, seconds(501), failed, false},  // vanished, then too old
      {failed, false, false, true, seconds(900), failed, true},
  };
  for (const row &r : rows)
  {
    send_box box;
    box.utd().m_state = r.from;
    box.wallet.process_unconfirmed_transfer(r.incremental, box.txid, box.utd(), r.seen, box.sent_at() + r.age,
                                            r.after_refresh);
    EXPECT_EQ(box.utd().m_state, r.to) << r.from << " " << r.age.count();
    EXPECT_EQ(box.wallet.m_transfers[0].m_spent, r.inputs_spent) << r.from << " " << r.age.count();
    EXPECT_EQ(box.wallet.m_transfers[1].m_spent, r.inputs_spent) << r.from << " " << r.age.count();
  }

  // Seen again after failing: marked spent again.
  send_box box;
  // In the table the inputs were spent from the start, so a seen row can't show that they get
  // marked. Here they are first freed by the failure and then marked once more.
  box.wallet.process_unconfirmed_transfer(false, box.txid, box.utd(), false, box.sent_at() + seconds(501), true);
  ASSERT_FALSE(box.wallet.m_transfers[0].m_spent);
  box.wallet.process_unconfirmed_transfer(true, box.txid, box.utd(), true, box.sent_at() + seconds(502), true);
  EXPECT_TRUE(box.wallet.m_transfers[0].m_spent);
  EXPECT_EQ(box.wallet.m_transfers[0].m_spent_height, 0u);
}

TEST(RefreshUnconfirmed, MinedSendMovesToConfirmed)
{
  {
    send_box box;
    const std::uint64_t made_at = box.utd().m_timestamp;
    box.wallet.process_unconfirmed(box.txid, box.tx, 55);
    EXPECT_TRUE(box.wallet.m_unconfirmed_txs.empty());
    const wallet2::confirmed_transfer_details &ctd = box.wallet.m_confirmed_txs.at(box.txid);
    EXPECT_EQ(ctd.m_block_height, 55u);
    EXPECT_EQ(ctd.m_unlock_time, 1234u);
    EXPECT_EQ(ctd.m_timestamp, made_at);
    EXPECT_EQ(ctd.m_amount_out, 290u);
    EXPECT_EQ(ctd.m_dests.size(), 1u);
    EXPECT_EQ(ctd.m_rings.size(), 2u);
  }
  {
    send_box box;
    // With the setting off the send still leaves the unconfirmed list, but no confirmed record
    // replaces it.
    access::store_tx_info(box.wallet) = false;
    box.wallet.process_unconfirmed(box.txid, box.tx, 55);
    EXPECT_TRUE(box.wallet.m_unconfirmed_txs.empty());
    EXPECT_TRUE(box.wallet.m_confirmed_txs.empty());
  }
  {
    send_box box;
    // operator[] makes a confirmed record beforehand; the later call must not overwrite its height
    // 9 with 55.
    box.wallet.m_confirmed_txs[box.txid].m_block_height = 9;
    box.wallet.process_unconfirmed(box.txid, box.tx, 55);
    EXPECT_EQ(box.wallet.m_confirmed_txs.at(box.txid).m_block_height, 9u);
    box.wallet.process_unconfirmed(id_of(1), box.tx, 55);  // no record: nothing
    EXPECT_EQ(box.wallet.m_confirmed_txs.size(), 1u);
  }
}

// ---------------------------------------------------------------- forks

TEST(RefreshForks, AcceptedTables)
{
  const auto rows = [](cryptonote::network_type net) {
    std::vector<std::pair<unsigned, std::uint64_t>> out;
    const auto [forks, n] = tools::wallet_validation_forks(net);
    for (std::size_t i = 0; i < n; ++i)
      out.emplace_back(forks[i].version, forks[i].height);
    return out;
  };
  using v = std::vector<std::pair<unsigned, std::uint64_t>>;
  EXPECT_EQ(rows(cryptonote::MAINNET), (v{{1, 0}, {16, 1}, {17, 10000}}));
  EXPECT_EQ(rows(cryptonote::TESTNET), (v{{1, 0}, {16, 1}}));
  EXPECT_EQ(rows(cryptonote::STAGENET), (v{{1, 0}, {16, 1}}));
  EXPECT_EQ(rows(cryptonote::FAKECHAIN), (v{{1, 0}, {16, 1}, {17, 61}}));
  // A network number the function doesn't know gets the mainnet table.
  EXPECT_EQ(rows(static_cast<cryptonote::network_type>(9)), rows(cryptonote::MAINNET));
}

TEST(RefreshForks, PerBlockVersions)
{
  struct row
  {
    std::uint8_t version;
    std::uint64_t height;
    bool wallet_outdated, daemon_outdated;
  };
  // A version above 17, the newest in the mainnet table, blames the wallet. The other mismatches
  // blame the node, also a version that comes too early: 17 at 9999 is one block before its fork,
  // while 16 at 10000 is one too late.
  const std::vector<row> rows = {
      {1, 0, false, false},    {16, 1, false, false},  {16, 9999, false, false}, {17, 10000, false, false},
      {16, 10000, false, true}, {17, 9999, false, true}, {1, 1, false, true},      {18, 10000, true, false},
      {2, 5, false, true},
  };
  for (const row &r : rows)
  {
    // Both start true, so an expected false proves the call wrote the flag.
    bool wallet_outdated = true, daemon_outdated = true;
    tools::check_block_hard_fork_version(cryptonote::MAINNET, r.version, r.height, wallet_outdated, daemon_outdated);
    EXPECT_EQ(wallet_outdated, r.wallet_outdated) << int(r.version) << "@" << r.height;
    EXPECT_EQ(daemon_outdated, r.daemon_outdated) << int(r.version) << "@" << r.height;
  }
}

// A node answering get_info with the height and hard_fork_info with the
// earliest height (empty: no answer).
void serve_forks(wallet_box &box, std::uint64_t height, std::optional<std::uint64_t> earliest)
{
  // Requests are told apart by their body alone, and whatever is not hard_fork_info gets the
  // get_info reply. The values are captured by copy, since the parameters end with this call.
  box.client->handler = [height, earliest](const std::string &, const std::string &body) -> std::pair<int, std::string> {
    if (body.find("hard_fork_info") != std::string::npos)
    {
      if (!earliest)
        return {0, {}};
      return {200, rpc_ok(",\"earliest_height\":" + std::to_string(*earliest))};
    }
    return {200, rpc_ok(",\"height\":" + std::to_string(height) + ",\"adjusted_time\":1")};
  };
}

TEST(RefreshForks, NodeListAgainstOurs)
{
  using list = std::vector<std::pair<std::uint8_t, std::uint64_t>>;
  const list ours{{1, 0}, {16, 1}, {17, 10000}};
  struct row
  {
    list daemon;
    std::uint64_t height;
    bool result;
    int wallet_outdated, daemon_outdated;  // -1: left untouched
  };
  // A difference sets a flag at once but refuses the node only when the fork concerned is in
  // force: without version 17 the node passes at 9999 and fails at 10000. In the last row version
  // 16 is listed at 2 instead of 1, which already matters at height 5.
  const std::vector<row> rows = {
      {ours, 20000, true, 0, 0},
      {{{1, 0}, {16, 1}}, 9999, true, 0, 1},
      {{{1, 0}, {16, 1}}, 10000, false, 0, 1},
      {{{1, 0}, {16, 1}, {17, 10000}, {18, 20000}}, 19999, true, 1, 0},
      {{{1, 0}, {16, 1}, {17, 10000}, {18, 20000}}, 20000, false, 1, 0},
      {{{1, 0}, {16, 2}}, 5, false, 0, 1},
  };
  for (const row &r : rows)
  {
    wallet_box box;
    bool wallet_outdated = true, daemon_outdated = false;
    EXPECT_EQ(box.wallet.check_hard_fork_version(cryptonote::MAINNET, r.daemon, r.height, 0, &wallet_outdated,
                                                 &daemon_outdated),
              r.result)
        << r.daemon.size() << " " << r.height;
    EXPECT_EQ(wallet_outdated, r.wallet_outdated == 1) << r.daemon.size() << " " << r.height;
    EXPECT_EQ(daemon_outdated, r.daemon_outdated == 1) << r.daemon.size() << " " << r.height;
  }

  // A node that sends no list is asked for the last fork's earliest height.
  struct empty_row
  {
    std::optional<std::uint64_t> earliest;
    std::uint64_t target_height;
    bool result;
    int daemon_outdated;
  };
  // UINT64_MAX plays a node that has no height for the fork; it is flagged as outdated, yet passes
  // until our fork height of 10000 is reached.
  const std::vector<empty_row> empty_rows = {
      {UINT64_MAX, 9999, true, 1},
      {UINT64_MAX, 10000, false, 1},
      {10000, 50000, true, 0},
      {std::nullopt, 5, false, -1},  // no answer: refused, flags untouched
  };
  for (const empty_row &r : empty_rows)
  {
    wallet_box box;
    serve_forks(box, 1, r.earliest);
    bool wallet_outdated = true, daemon_outdated = true;
    EXPECT_EQ(box.wallet.check_hard_fork_version(cryptonote::MAINNET, {}, 0, r.target_height, &wallet_outdated,
                                                 &daemon_outdated),
              r.result);
    EXPECT_TRUE(wallet_outdated);
    // The flag starts true, so 1 and -1 look the same here: only the row with 0 shows a write.
    EXPECT_EQ(daemon_outdated, r.daemon_outdated != 0) << r.target_height;
  }
}

TEST(RefreshForks, RulesInForceAroundTheEarliestHeight)
{
  struct row
  {
    std::uint64_t earliest;
    std::int64_t early_blocks;
    bool used;
  };
  // The node is at 100. Rules count as in force from earliest minus early_blocks: 110 - 10 gives
  // 100 and holds, 110 - 9 gives 101 and does not. A negative number delays them: 90 + 10 is 100,
  // 90 + 11 is 101.
  const std::vector<row> rows = {
      {110, 10, true}, {110, 9, false}, {90, -10, true}, {90, -11, false}, {UINT64_MAX, 1000, false},
  };
  for (const row &r : rows)
  {
    wallet_box box;
    serve_forks(box, 100, r.earliest);
    EXPECT_EQ(box.wallet.use_fork_rules(17, r.early_blocks), r.used) << r.earliest << " " << r.early_blocks;
  }
  wallet_box silent;
  try
  {
    silent.wallet.use_fork_rules(17, 0);
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(), "Failed to get height");
  }
  wallet_box no_fork_info;
  // Here the height is answered and only the fork query is not, which gives the second error.
  serve_forks(no_fork_info, 100, std::nullopt);
  try
  {
    no_fork_info.wallet.use_fork_rules(17, 0);
    FAIL();
  }
  catch (const tools::error::wallet_internal_error &e)
  {
    EXPECT_STREQ(e.what(), "Failed to get earliest fork height");
  }
  // The segregation height still comes back, though this node leaves hard_fork_info unanswered.
  EXPECT_EQ(no_fork_info.wallet.get_segregation_fork_height(), 99999999u);
}
} // namespace
