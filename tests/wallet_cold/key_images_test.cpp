// Key images from the cold wallet to the watch-only one: the export file read
// outside, its refusals, the checks of every pair before any is stored, the
// node's statuses and the states a failing node leaves.
#include <regex>
#include <sstream>

#include "cold_fixture.h"
#include "free_seam.h"
#include "small_order.h"

namespace cold_test
{
namespace
{
using ski_list = std::vector<wallet2::signed_key_image>;

std::string join(const std::vector<int> &v)
{
  std::string s;
  for (const int x : v)
    s += (s.empty() ? "" : ",") + std::to_string(x);
  return s;
}

class key_images : public on_chain
{
protected:
  void SetUp() override
  {
    on_chain::SetUp();
    outputs_to_cold();
    ski = f().export_key_images(true).second;
    ASSERT_EQ(5u, ski.size());
  }
  // The node answers these statuses to the next key-image queries.
  void statuses(const std::vector<int> &s)
  {
    node->set_reply_hook([s](const std::string &route, std::string &body) {
      if (route == "/is_key_image_spent")
        body = std::regex_replace(body, std::regex("\"spent_status\": *\\[[^\\]]*\\]"),
                                  "\"spent_status\":[" + join(s) + "]");
    });
  }
  std::vector<bool> spent_flags()
  {
    std::vector<bool> v;
    for (const auto &td : w().m_transfers)
      v.push_back(td.m_spent);
    return v;
  }
  std::uint64_t amount(std::size_t i) { return w().m_transfers[i].amount(); }
  ski_list ski;
};
} // namespace

TEST_F(key_images, export_file_read_outside_and_imported)
{
  for (const std::uint32_t format : {0u, 1u})
  {
    SCOPED_TRACE(format);
    f().set_export_format(format);
    const std::string file = dir / ("ki" + std::to_string(format));
    ASSERT_TRUE(f().export_key_images(file, true));
    const std::string bytes = read_file(file);
    ASSERT_EQ(164u + 96u * 5u, bytes.size());
    if (format == 1)
    {
      // The armour's body is the same bytes to openssl.
      const std::string raw = raw_file(file);
      ASSERT_TRUE(has(raw, "-----BEGIN OstrelAsciiDataV1-----"));
      const std::string cmd = "sed -e '/-----/d' " + file + " | openssl base64 -d > " + file + ".bin";
      ASSERT_EQ(0, std::system(cmd.c_str()));
      EXPECT_EQ(bytes, raw_file(file + ".bin"));
    }
    std::string pubs;
    for (const auto &td : w().m_transfers)
      pubs += " " + hex_of(td.get_public_key());
    const auto &addr = c.alice.get_keys().m_account_address;
    const auto opened =
        cold_ref("open " + export_key_hex(f()) + " " + hex_of(addr.m_view_public_key) + " 24", hex_str(bytes));
    ASSERT_EQ("good", opened.at(0));
    const auto parsed = cold_ref("key_images" + pubs, opened.at(1));
    EXPECT_EQ("0 " + hex_of(addr.m_spend_public_key) + " " + hex_of(addr.m_view_public_key), parsed.at(0));
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(hex_of(h().m_transfers[i].m_key_image) + " good", parsed.at(1 + i));

    std::uint64_t spent = 9, unspent = 9;
    const unsigned ki_calls = node->count("/is_key_image_spent"), tx_calls = node->count("/gettransactions");
    EXPECT_EQ(w().m_transfers[4].m_block_height, w().import_key_images(file, spent, unspent));
    EXPECT_EQ(0u, spent);
    EXPECT_EQ(w().balance_all(false), unspent);
    EXPECT_EQ(ki_calls + 1, node->count("/is_key_image_spent"));
    EXPECT_EQ(tx_calls + 1, node->count("/gettransactions"));
    for (std::size_t i = 0; i < 5; ++i)
    {
      EXPECT_TRUE(w().m_transfers[i].m_key_image_known);
      EXPECT_FALSE(w().m_transfers[i].m_key_image_request);
      EXPECT_EQ(h().m_transfers[i].m_key_image, w().m_transfers[i].m_key_image);
    }
  }
}

TEST_F(key_images, file_refusals_in_order)
{
  const std::string good = dir / "good";
  ASSERT_TRUE(f().export_key_images(good, true));
  const std::string bytes = read_file(good);
  const auto &addr = c.alice.get_keys().m_account_address;
  const std::string plain =
      cold_ref("open " + export_key_hex(f()) + " " + hex_of(addr.m_view_public_key) + " 24", hex_str(bytes)).at(1);
  const auto sealed = [&](const std::string &plain_hex) {
    const auto b = testref::unhex(cold_ref("seal " + export_key_hex(f()) + " " +
                                               hex_of(c.alice.get_keys().m_view_secret_key) + " " +
                                               hex_str(bytes.substr(0, 24)),
                                           plain_hex)
                                      .at(0));
    return std::string(b.begin(), b.end());
  };
  std::string version4 = bytes, corrupted = bytes;
  version4[23] = 4;
  corrupted[40] ^= 1;
  std::string foreign = plain;
  foreign.replace(8, 64, hex_of(c.carol.get_keys().m_account_address.m_spend_public_key));
  std::string far = plain;
  far.replace(0, 8, "06000000");

  const std::string f_ = dir / "bad";
  struct
  {
    std::string content, message;
  } cases[] = {
      {bytes.substr(0, 23), "Bad key image export file magic in " + f_},
      {version4, "Bad key image export file magic in " + f_},
      {corrupted, "Failed to decrypt " + f_ + ": Failed to authenticate ciphertext"},
      {sealed(plain.substr(0, 2 * 67)), "Bad data size from file " + f_},
      {sealed(foreign.substr(0, 2 * (68 + 95))), "Key images from " + f_ + " are for a different account"},
      {sealed(far), "Offset larger than known outputs"},
      {sealed(plain.substr(0, 2 * (68 + 95))), "Bad data size from file " + f_},
  };
  for (const auto &k : cases)
  {
    write_file(f_, k.content);
    std::uint64_t spent = 7, unspent = 7;
    EXPECT_EQ(k.message, failure<tools::error::wallet_internal_error>([&] { w().import_key_images(f_, spent, unspent); }));
    EXPECT_EQ(7u, spent);
    EXPECT_FALSE(w().m_transfers[0].m_key_image_known);
  }
  EXPECT_EQ(0u, node->count("/is_key_image_spent"));

  // The same plaintext sealed by the outside script imports.
  write_file(f_, sealed(plain));
  std::uint64_t spent = 0, unspent = 0;
  EXPECT_EQ(w().m_transfers[4].m_block_height, w().import_key_images(f_, spent, unspent));
  EXPECT_TRUE(w().m_transfers[4].m_key_image_known);
}

TEST_F(key_images, every_pair_is_checked_before_any_is_stored)
{
  std::uint64_t spent = 0, unspent = 0;
  const auto import = [&](const ski_list &list, std::size_t offset) {
    return [&, list, offset] { w().import_key_images(list, offset, spent, unspent); };
  };
  EXPECT_EQ("Offset larger than known outputs",
            failure<tools::error::wallet_internal_error>(import({}, 6)));
  EXPECT_EQ("The blockchain is out of date compared to the signed key images",
            failure<tools::error::wallet_internal_error>(import({ski[0], ski[1]}, 4)));

  // A key image with a small-order part fails before its signature is looked at.
  ski_list tainted = ski;
  const auto t = testref::unhex(cold_ref("taint " + hex_of(ski[3].first)).at(0));
  std::memcpy(&tainted[3].first, t.data(), 32);
  EXPECT_TRUE(has(failure<tools::error::wallet_internal_error>(import(tainted, 0)),
                  "Key image out of validity domain: input 3/5, key image " + hex_of(tainted[3].first)));

  // A good key image with a bad signature: refused while unknown.
  ski_list forged = ski;
  forged[4].second = forged[3].second;
  EXPECT_TRUE(has(failure<tools::error::signature_check_failed>(import(forged, 0)), "4/5, key image "));
  for (const auto &td : w().m_transfers)
    EXPECT_FALSE(td.m_key_image_known);
  EXPECT_TRUE(w().m_key_images.empty());
  EXPECT_EQ(0u, node->count("/is_key_image_spent"));

  // Known and equal, the same pair passes without its signature.
  w().import_key_images(ski, 0, spent, unspent);
  w().import_key_images(forged, 0, spent, unspent);
  EXPECT_EQ(ski[4].first, w().m_transfers[4].m_key_image);
}

TEST_F(key_images, empty_lists_and_offsets)
{
  std::uint64_t spent = 5, unspent = 5;
  EXPECT_EQ(0u, w().import_key_images(ski_list{}, 0, spent, unspent));
  EXPECT_EQ(0u, spent + unspent);
  EXPECT_EQ(0u, node->count("/is_key_image_spent"));

  // An empty list at 2 still asks the node, with nothing, and totals the first two.
  EXPECT_EQ(w().m_transfers[1].m_block_height, w().import_key_images(ski_list{}, 2, spent, unspent));
  EXPECT_EQ(amount(0) + amount(1), unspent);
  EXPECT_EQ(1u, node->count("/is_key_image_spent"));
  EXPECT_EQ(1u, node->count("/gettransactions"));
  // The end of the list is accepted, one past it is not.
  EXPECT_NO_THROW(w().import_key_images(ski_list{}, 5, spent, unspent));
}

TEST_F(key_images, node_statuses_decide_spent_flags_totals_and_the_swept_record)
{
  w().m_transfers[1].m_frozen = true;
  statuses({0, 1, 2, 1, 1});
  std::uint64_t spent = 0, unspent = 0;
  w().import_key_images(ski, 0, spent, unspent);
  EXPECT_EQ((std::vector<bool>{false, true, true, true, true}), spent_flags());
  // The frozen one counts nowhere; status 2 is spent but not looked up.
  EXPECT_EQ(amount(2) + amount(3) + amount(4), spent);
  EXPECT_EQ(amount(0), unspent);
  // Two outputs swept by transactions the wallet cannot see: one record, the first's amount.
  ASSERT_EQ(1u, w().m_confirmed_txs.count(crypto::null_hash));
  const auto &swept = w().m_confirmed_txs.at(crypto::null_hash);
  EXPECT_EQ(amount(3), swept.m_amount_in);
  EXPECT_EQ(amount(3), swept.m_amount_out);
  EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), swept.m_change);
  EXPECT_EQ(std::numeric_limits<std::uint32_t>::max(), swept.m_subaddr_account);

  // Again, unspent now: flags follow the node, the swept record stays.
  statuses({0, 0, 0, 0, 0});
  w().import_key_images(ski, 0, spent, unspent);
  EXPECT_EQ((std::vector<bool>(5, false)), spent_flags());
  EXPECT_EQ(1u, w().m_confirmed_txs.count(crypto::null_hash));

  // Without the node the flags stay and the totals read them.
  w().m_transfers[2].m_spent = true;
  const unsigned calls = node->count("/is_key_image_spent");
  w().import_key_images(ski, 0, spent, unspent, false);
  EXPECT_EQ(calls, node->count("/is_key_image_spent"));
  EXPECT_EQ(amount(2), spent);
}

TEST_F(key_images, a_failing_node_leaves_what_was_done_before_it)
{
  std::uint64_t spent = 3, unspent = 3;
  w().m_transfers[0].m_spent = true;

  // One status fewer: the key images stay stored, the spent flags as they were.
  statuses({1, 1, 1, 1});
  EXPECT_EQ("daemon returned wrong response for is_key_image_spent, wrong amounts count = 4, expected 5",
            failure<tools::error::wallet_internal_error>([&] { w().import_key_images(ski, 0, spent, unspent); }));
  EXPECT_TRUE(w().m_transfers[4].m_key_image_known);
  EXPECT_EQ((std::vector<bool>{true, false, false, false, false}), spent_flags());
  EXPECT_EQ(3u, spent);

  // A malformed transaction reply: the new spent flags stay.
  node->set_reply_hook(nullptr);
  statuses({0, 0, 1, 0, 0});
  testnode::fault bad;
  bad.kind = testnode::fault_kind::not_json;
  node->inject("/gettransactions", bad);
  EXPECT_THROW(w().import_key_images(ski, 0, spent, unspent), tools::error::no_connection_to_daemon);
  EXPECT_EQ((std::vector<bool>{false, false, true, false, false}), spent_flags());

  // Node down: refused as no connection, key images kept.
  wallet_of fresh{c.alice, true};
  fresh.connect(node->port());
  fresh.refresh();
  node->stop();
  EXPECT_THROW(fresh.wallet.import_key_images(ski, 0, spent, unspent), tools::error::no_connection_to_daemon);
  EXPECT_TRUE(fresh.wallet.m_transfers[0].m_key_image_known);
}

TEST_F(key_images, plain_import_skips_zero_entries_and_unselected_records)
{
  std::vector<crypto::key_image> list;
  for (const auto &p : ski)
    list.push_back(p.first);
  list[2] = crypto::key_image{};
  // One too many: refused, nothing changed.
  auto longer = list;
  longer.push_back(list[0]);
  EXPECT_FALSE(w().import_key_images(longer, 0));
  EXPECT_TRUE(w().m_key_images.empty());
  // A selection naming none of them changes nothing.
  EXPECT_TRUE(w().import_key_images(list, 0, std::unordered_set<std::size_t>{7}));
  EXPECT_TRUE(w().m_key_images.empty());

  EXPECT_TRUE(w().import_key_images(list, 0));
  for (const std::size_t i : {0, 1, 3, 4})
  {
    EXPECT_TRUE(w().m_transfers[i].m_key_image_known);
    EXPECT_EQ(i, w().m_key_images.at(list[i]));
  }
  // The signer did not know it: the record stays unknown and is exported again.
  EXPECT_FALSE(w().m_transfers[2].m_key_image_known);
  EXPECT_TRUE(w().m_transfers[2].m_key_image_request);
  EXPECT_EQ(0u, w().m_key_images.count(crypto::key_image{}));
  EXPECT_EQ(2u, std::get<0>(w().export_outputs()));

  // A replaced key image leaves no entry behind.
  std::vector<crypto::key_image> other{list[1]};
  EXPECT_TRUE(w().import_key_images(other, 0));
  EXPECT_EQ(0u, w().m_key_images.count(list[0]));
  EXPECT_EQ(0u, w().m_key_images.at(list[1]));
}

// Images off the prime-order subgroup: the real ones with a part of order 2,
// 4 or 8 added, and one of order 8 alone. Each record stays as if never
// imported; the one true image is taken.
TEST_F(key_images, plain_import_leaves_images_off_the_subgroup_unknown)
{
  std::vector<crypto::key_image> list;
  for (const auto &p : ski)
    list.push_back(p.first);
  const std::vector<rct::key> torsion = testops::small_order_points();
  const std::size_t off[] = {0, 1, 3};
  for (std::size_t k = 0; k < 3; ++k)
    list[off[k]] = rct::rct2ki(rct::addKeys(rct::ki2rct(list[off[k]]), torsion[k]));
  list[4] = rct::rct2ki(torsion[2]);

  EXPECT_TRUE(w().import_key_images(list, 0));
  for (const std::size_t i : {0, 1, 3, 4})
  {
    SCOPED_TRACE(i);
    EXPECT_FALSE(w().m_transfers[i].m_key_image_known);
    EXPECT_TRUE(w().m_transfers[i].m_key_image_request);
    EXPECT_EQ(0u, w().m_key_images.count(list[i]));
  }
  EXPECT_TRUE(w().m_transfers[2].m_key_image_known);
  EXPECT_EQ(1u, w().m_key_images.size());
  EXPECT_EQ(2u, w().m_key_images.at(list[2]));
  EXPECT_EQ(0u, std::get<0>(w().export_outputs()));
}

// The text of an output export or a key-image file is wiped once enciphered
// and once deciphered: no freed block holds it. It opens with the account's
// two public keys. A copy the exports left would also turn up later, in a
// freed block the import had reused without overwriting all of it.
TEST_F(key_images, deciphered_exports_leave_no_copy_in_freed_memory)
{
  if (!free_seam::available())
    GTEST_SKIP() << "the allocator belongs to a sanitizer";
  const auto &addr = c.alice.get_keys().m_account_address;
  const std::vector<std::string> header = {
      std::string(reinterpret_cast<const char *>(&addr.m_spend_public_key), sizeof(crypto::public_key)) +
      std::string(reinterpret_cast<const char *>(&addr.m_view_public_key), sizeof(crypto::public_key))};
  free_seam::watch(header);
  const std::string outputs = w().export_outputs_to_str(true);
  const std::string file = dir / "ki";
  ASSERT_TRUE(f().export_key_images(file, true));
  EXPECT_EQ(free_seam::stop(), std::vector<std::size_t>{0}) << "exports";

  free_seam::watch(header);
  EXPECT_EQ(5u, f().import_outputs_from_str(outputs));
  EXPECT_EQ(free_seam::stop(), std::vector<std::size_t>{0}) << "outputs";

  std::uint64_t spent = 0, unspent = 0;
  free_seam::watch(header);
  w().import_key_images(file, spent, unspent);
  EXPECT_EQ(free_seam::stop(), std::vector<std::size_t>{0}) << "key images";
}
} // namespace cold_test
