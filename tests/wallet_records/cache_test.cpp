// The wallet cache body: every row, the version gates and the refusals.
#include "helpers.h"

#include <algorithm>
#include <memory>

#include "hoxa/mlocker.h"
#include "hoxa/wiping_allocator.h"

namespace hoxa::test_hooks
{
void set_mlocker_page_size(std::size_t page_size);
}

using namespace records_test;
using cache_t = tools::wallet2_cache_state;

namespace
{
const std::string magic = "ostrel wallet cache";

// A body with several entries in every map, list and set.
cache_t make_cache()
{
  cache_t c;
  for (unsigned char i = 0; i < 4; ++i)
    c.m_blockchain.push_back(filled<crypto::hash>(i));
  c.m_blockchain.trim(2);
  c.m_transfers = {make_transfer(1), make_transfer(2)};
  c.m_account_public_address.m_spend_public_key = filled<crypto::public_key>(1);
  c.m_account_public_address.m_view_public_key = filled<crypto::public_key>(2);
  c.m_key_images[filled<crypto::key_image>(1)] = 0;
  c.m_key_images[filled<crypto::key_image>(2)] = 1;
  wallet2_records::unconfirmed_transfer_details u;
  u.m_tx = make_prefix(3);
  u.m_state = wallet2_records::unconfirmed_transfer_details::pending_in_pool;
  u.m_dests = {make_dest(3)};
  c.m_unconfirmed_txs[filled<crypto::hash>(3)] = u;
  wallet2_records::payment_details p;
  p.m_amount = 10;
  c.m_payments.insert({filled<crypto::hash>(4), p});
  p.m_amount = 20;
  c.m_payments.insert({filled<crypto::hash>(4), p});
  c.m_tx_keys[filled<crypto::hash>(5)] = filled<crypto::secret_key>(5);
  c.m_tx_keys[filled<crypto::hash>(6)] = filled<crypto::secret_key>(6);
  wallet2_records::confirmed_transfer_details ct;
  ct.m_tx = make_prefix(7, 1);
  ct.m_block_height = 99;
  c.m_confirmed_txs[filled<crypto::hash>(7)] = ct;
  c.m_tx_notes[filled<crypto::hash>(7)] = "rent";
  c.m_unconfirmed_payments.insert({filled<crypto::hash>(8), {p, true}});
  c.m_pub_keys[filled<crypto::public_key>(9)] = 0;
  c.m_pub_keys[filled<crypto::public_key>(10)] = 1;
  wallet2_records::address_book_row row;
  row.m_description = "friend";
  row.m_has_payment_id = true;
  row.m_payment_id = filled<crypto::hash8>(1);
  c.m_address_book = {row};
  c.m_scanned_pool_txs[0] = {filled<crypto::hash>(11), filled<crypto::hash>(12)};
  c.m_scanned_pool_txs[1] = {filled<crypto::hash>(13)};
  c.m_subaddresses[filled<crypto::public_key>(14)] = {0, 0};
  c.m_subaddresses[filled<crypto::public_key>(15)] = {1, 7};
  c.m_subaddress_labels = {{"Primary account", "b"}, {"savings"}};
  c.m_additional_tx_keys[filled<crypto::hash>(16)] = {filled<crypto::secret_key>(16), filled<crypto::secret_key>(17)};
  c.m_attributes["description"] = "mine";
  c.m_attributes["x"] = "";
  c.m_account_tags.first["t"] = "tag t";
  c.m_account_tags.second = {"t", ""};
  c.m_ring_history_saved = true;
  c.m_last_block_reward = 600000000000ull;
  c.m_tx_device[filled<crypto::hash>(18)] = "aux";
  c.m_device_last_key_image_sync = 1700000000;
  c.m_cold_key_images[filled<crypto::public_key>(19)] = filled<crypto::key_image>(19);
  c.m_has_ever_refreshed_from_node = true;
  c.m_background_sync_data.initial_refresh_done = true;
  c.m_background_sync_data.sync_start_height = 12;
  c.m_background_sync_data.saved_refresh_type = wallet2_records::RefreshOptimizeCoinbase;
  wallet2_records::background_synced_tx_t st;
  st.tx = make_coinbase_tx(20);
  st.height = 13;
  c.m_background_sync_data.synced_txs[filled<crypto::hash>(20)] = st;
  wallet2_records::twem_stake_position pos;
  pos.deposit_txid = filled<crypto::hash>(21);
  pos.output_index = 2;
  pos.term_days = 90;
  pos.principal = 5000;
  c.m_stake_positions[wallet2_records::twem_stake_position::key_of(pos.deposit_txid, 2)] = pos;
  return c;
}

void expect_same_rows_1_to_31(const cache_t &a, const cache_t &b)
{
  EXPECT_EQ(dump(a.m_blockchain), dump(b.m_blockchain));
  EXPECT_EQ(dump(a.m_transfers), dump(b.m_transfers));
  EXPECT_EQ(a.m_account_public_address, b.m_account_public_address);
  EXPECT_EQ(a.m_key_images, b.m_key_images);
  ASSERT_EQ(a.m_unconfirmed_txs.size(), b.m_unconfirmed_txs.size());
  for (const auto &[id, u] : a.m_unconfirmed_txs)
    EXPECT_EQ(dump(b.m_unconfirmed_txs.at(id)), dump(u));
  EXPECT_EQ(a.m_payments.size(), b.m_payments.size());
  std::multiset<std::uint64_t> amounts_a, amounts_b;
  for (const auto &e : a.m_payments)
    amounts_a.insert(e.second.m_amount);
  for (const auto &e : b.m_payments)
    amounts_b.insert(e.second.m_amount);
  EXPECT_EQ(amounts_a, amounts_b);
  ASSERT_EQ(a.m_tx_keys.size(), b.m_tx_keys.size());
  for (const auto &[id, k] : a.m_tx_keys)
    EXPECT_EQ(key_bytes(b.m_tx_keys.at(id)), key_bytes(k));
  for (const auto &[id, t] : a.m_confirmed_txs)
    EXPECT_EQ(dump(b.m_confirmed_txs.at(id)), dump(t));
  EXPECT_EQ(a.m_tx_notes, b.m_tx_notes);
  ASSERT_EQ(b.m_unconfirmed_payments.size(), 1u);
  EXPECT_TRUE(b.m_unconfirmed_payments.begin()->second.m_double_spend_seen);
  EXPECT_EQ(a.m_pub_keys, b.m_pub_keys);
  EXPECT_EQ(dump(a.m_address_book), dump(b.m_address_book));
  EXPECT_EQ(a.m_scanned_pool_txs[0], b.m_scanned_pool_txs[0]);
  EXPECT_EQ(a.m_scanned_pool_txs[1], b.m_scanned_pool_txs[1]);
  EXPECT_EQ(a.m_subaddresses, b.m_subaddresses);
  EXPECT_EQ(a.m_subaddress_labels, b.m_subaddress_labels);
  ASSERT_EQ(a.m_additional_tx_keys.size(), b.m_additional_tx_keys.size());
  for (const auto &[id, keys] : a.m_additional_tx_keys)
  {
    const auto &got = b.m_additional_tx_keys.at(id);
    ASSERT_EQ(got.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(key_bytes(got[i]), key_bytes(keys[i]));
  }
  EXPECT_EQ(a.m_attributes, b.m_attributes);
  EXPECT_EQ(a.m_account_tags, b.m_account_tags);
  EXPECT_EQ(a.m_ring_history_saved, b.m_ring_history_saved);
  EXPECT_EQ(a.m_last_block_reward, b.m_last_block_reward);
  EXPECT_EQ(a.m_tx_device, b.m_tx_device);
  EXPECT_EQ(a.m_device_last_key_image_sync, b.m_device_last_key_image_sync);
  EXPECT_EQ(a.m_cold_key_images, b.m_cold_key_images);
  EXPECT_EQ(key_bytes(a.m_rpc_client_secret_key), key_bytes(b.m_rpc_client_secret_key));
}

// The byte lengths of the rows a version cut drops.
std::size_t stakes_size(const cache_t &c) { return dump(c.m_stake_positions).size(); }
std::size_t sync_size(const cache_t &c) { return dump(c.m_background_sync_data).size(); }
} // namespace

TEST(cache_body, full_round_trip)
{
  const cache_t c = make_cache();
  const std::string body = dump(c);
  EXPECT_EQ(body.substr(0, 21), magic + unhex("0300"));

  cache_t back;
  ASSERT_TRUE(parse(body, back));
  expect_same_rows_1_to_31(c, back);
  EXPECT_TRUE(back.m_has_ever_refreshed_from_node);
  EXPECT_EQ(back.m_background_sync_data.sync_start_height, 12u);
  EXPECT_EQ(back.m_background_sync_data.synced_txs.size(), 1u);
  EXPECT_TRUE(back.m_background_sync_data.synced_txs.begin()->second.tx.pruned);
  ASSERT_EQ(back.m_stake_positions.size(), 1u);
  EXPECT_EQ(back.m_stake_positions.begin()->first.substr(64), ":2");
  EXPECT_EQ(back.m_stake_positions.begin()->second.term_days, 90);
  EXPECT_EQ(dump(back).size(), body.size());

  EXPECT_FALSE(parse(body + "x", back)) << "trailing bytes";
  // Any later version is read like version 3.
  std::string v7 = body;
  v7[19] = 7;
  EXPECT_TRUE(parse(v7, back));
}

TEST(cache_body, empty_wallet_layout)
{
  cache_t c;
  const std::string body = dump(c);
  // Account tags of an empty wallet: the pair count, an empty map, an empty list.
  // After them: flag, reward, device map, sync time, cold map, client key,
  // refreshed flag, the 22-byte sync data and the stake map.
  const std::size_t tags_at = body.size() - 3 - (1 + 8 + 1 + 8 + 1 + 32 + 1 + 22 + 1);
  EXPECT_EQ(body.substr(tags_at - 1, 4), unhex("00020000"));
  EXPECT_EQ(body.substr(tags_at, 3), unhex("020000"));

  // Every empty list and map is the single byte 0.
  const std::string want = magic + unhex("03" "0000") + std::string(32, '\0') + unhex("00" "00") +
                           std::string(64, '\0') + std::string(9 + 2 + 2 + 2, '\0') + unhex("020000" "00") +
                           std::string(8, '\0') + unhex("00") + std::string(8, '\0') + unhex("00") +
                           key_bytes(c.m_rpc_client_secret_key) + unhex("00") + std::string(22 + 1, '\0');
  EXPECT_EQ(hex(body), hex(want));

  std::string three = body;
  three[tags_at] = 3;
  cache_t back;
  serialization::binary_archive<false> ar(hoxa::to_byte_span(three));
  EXPECT_FALSE(serialization::serialize(ar, back));
  EXPECT_TRUE(ar.good());
}

TEST(cache_body, older_versions_and_their_defaults)
{
  const cache_t c = make_cache();
  const std::string body = dump(c);
  const std::size_t v2_end = body.size() - stakes_size(c), v1_end = v2_end - sync_size(c), v0_end = v1_end - 1;

  struct version_case
  {
    char version;
    std::size_t end;
    bool refreshed;
    bool sync_kept;
  };
  const version_case cases[] = {{0, v0_end, false, false}, {1, v1_end, true, false}, {2, v2_end, true, true}};
  for (const version_case &vc : cases)
  {
    std::string old = body.substr(0, vc.end);
    old[19] = vc.version;
    cache_t back;
    ASSERT_TRUE(parse(old, back)) << int(vc.version);
    expect_same_rows_1_to_31(c, back);
    EXPECT_EQ(back.m_has_ever_refreshed_from_node, vc.refreshed);
    EXPECT_EQ(back.m_background_sync_data.initial_refresh_done, vc.sync_kept);
    EXPECT_EQ(back.m_background_sync_data.synced_txs.size(), vc.sync_kept ? 1u : 0u);
    EXPECT_TRUE(back.m_stake_positions.empty());

    // The same bytes labelled as the next version are short; labelled as
    // the one before, they leave bytes over.
    std::string next = old;
    next[19] = vc.version + 1;
    EXPECT_FALSE(parse(next, back)) << int(vc.version);
    if (vc.version > 0)
    {
      std::string before = old;
      before[19] = vc.version - 1;
      EXPECT_FALSE(parse(before, back)) << int(vc.version);
    }
  }

  // A version-1 body resets sync data the wallet held; version 0 leaves it.
  std::string v1 = body.substr(0, v1_end);
  v1[19] = 1;
  cache_t held = make_cache();
  ASSERT_TRUE(parse(v1, held));
  EXPECT_FALSE(held.m_background_sync_data.initial_refresh_done);
  EXPECT_TRUE(held.m_background_sync_data.synced_txs.empty());
  EXPECT_EQ(held.m_stake_positions.size(), 1u);
}

TEST(cache_body, refusals)
{
  const std::string body = dump(make_cache());
  cache_t back;
  for (std::size_t i : {std::size_t(0), std::size_t(7), std::size_t(18)})
  {
    std::string wrong = body;
    wrong[i] ^= 0x20;
    serialization::binary_archive<false> ar(hoxa::to_byte_span(wrong));
    EXPECT_FALSE(serialization::serialize(ar, back)) << i;
    EXPECT_TRUE(ar.good()) << "a wrong magic leaves the archive good";
  }
  EXPECT_FALSE(parse(magic.substr(0, 18), back));
  for (std::size_t cut : {std::size_t(19), std::size_t(20), std::size_t(60), body.size() / 2, body.size() - 1})
    EXPECT_FALSE(parse(body.substr(0, cut), back)) << cut;
}

TEST(cache_body, duplicate_keys_in_stored_maps)
{
  cache_t c;
  c.m_key_images[filled<crypto::key_image>(1)] = 5;
  const std::string body = dump(c);
  // The key-image map follows the empty transfer list and the address.
  const std::size_t at = 19 + 1 + 1 + 1 + 32 + 1 + 1 + 64;
  ASSERT_EQ(body.substr(at, 2), unhex("0102"));
  const std::string entry = body.substr(at + 1, 1 + 32 + 1);
  std::string second = entry;
  second.back() = 9;
  const std::string doubled = body.substr(0, at) + unhex("02") + entry + second + body.substr(at + 1 + entry.size());
  cache_t back;
  ASSERT_TRUE(parse(doubled, back));
  ASSERT_EQ(back.m_key_images.size(), 1u);
  EXPECT_EQ(back.m_key_images.begin()->second, 5u);
}

namespace
{
// What the heap got back from the buffers under test: how many blocks, and
// how many of them still held a nonzero byte.
struct release_log
{
  std::size_t released = 0;
  std::size_t dirty = 0;
};
release_log releases;

template <class T> struct checking_allocator : std::allocator<T>
{
  template <class U> struct rebind
  {
    using other = checking_allocator<U>;
  };
  checking_allocator() = default;
  template <class U> checking_allocator(const checking_allocator<U> &) {}

  void deallocate(T *p, std::size_t n)
  {
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    ++releases.released;
    if (std::any_of(b, b + n * sizeof(T), [](unsigned char c) { return c != 0; }))
      ++releases.dirty;
    std::allocator<T>::deallocate(p, n);
  }
};

template <class Out> release_log write_body_into(const cache_t &c, const std::string &expected)
{
  releases = {};
  {
    Out out;
    serialization::binary_archive<true> ar(out);
    EXPECT_TRUE(serialization::serialize(ar, const_cast<cache_t &>(c)));
    EXPECT_EQ(std::string(out.data(), out.size()), expected);
  }
  return releases;
}
} // namespace

TEST(cache_body, plaintext_buffer_is_wiped_on_every_release)
{
  cache_t c = make_cache();
  for (unsigned char i = 3; i < 40; ++i)
    c.m_transfers.push_back(make_transfer(i));
  const std::string body = dump(c);

  using traits = std::char_traits<char>;
  const release_log wiped =
      write_body_into<std::basic_string<char, traits, hoxa::wiping_allocator<char, checking_allocator<char>>>>(c, body);
  EXPECT_GT(wiped.released, 1u) << "the buffer grew";
  EXPECT_EQ(wiped.dirty, 0u);

  // The hook does see plaintext that an ordinary buffer leaves behind.
  const release_log plain = write_body_into<std::basic_string<char, traits, checking_allocator<char>>>(c, body);
  EXPECT_GT(plain.dirty, 0u);
}

TEST(cache_body, store_and_load_through_wiped_buffers)
{
  const cache_t c = make_cache();
  hoxa::wiped_string body;
  ASSERT_TRUE(tools::store_cache_body(c, body));
  EXPECT_EQ(std::string(body.data(), body.size()), dump(c));

  cache_t back;
  ASSERT_TRUE(tools::load_cache_body(body, back));
  expect_same_rows_1_to_31(c, back);

  body.push_back('x');
  EXPECT_FALSE(tools::load_cache_body(body, back)) << "trailing bytes";
  body.resize(body.size() - 2);
  EXPECT_FALSE(tools::load_cache_body(body, back)) << "cut short";
}

TEST(cache_body, read_secret_keys_stay_locked_and_temporaries_go)
{
  const std::string body = dump(make_cache());
  hoxa::test_hooks::set_mlocker_page_size(4096);
  const std::size_t before = hoxa::mlocker::get_num_locked_objects();
  {
    cache_t back;
    const std::size_t empty = hoxa::mlocker::get_num_locked_objects();
    ASSERT_TRUE(parse(body, back));
    // Two transaction keys and two additional keys held; no temporary left.
    EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), empty + 4);
  }
  EXPECT_EQ(hoxa::mlocker::get_num_locked_objects(), before);
  hoxa::test_hooks::set_mlocker_page_size(0);
}
