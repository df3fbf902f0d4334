/*
 * Checks how the transaction pool records which transaction ids hold a key image or a claimed
 * stake output, and when such a holder makes it count as spent. Helpers build bare, unsigned
 * transactions from fill bytes, and the fixture registers them under freely chosen ids. Some
 * answers also depend on the relay method in the stored row of an id, so the tests about that
 * write the row before they register or ask. Refusals are checked by return value and often by the
 * captured log text as well.
 */
#include "cryptonote_core/staking/twem_staking.h"
#include "dns/log_capture.h"
#include "tx_pool/pool_fixture.h"

namespace
{
using namespace cryptonote;
using pooltest::meta_of;

// One repeated byte makes each value easy to find in the log: image(1) shows up as <0101 and so
// on.
crypto::key_image image(std::uint8_t fill)
{
  crypto::key_image k;
  std::memset(&k, fill, sizeof(k));
  return k;
}

crypto::hash id_of(std::uint8_t fill)
{
  crypto::hash h;
  std::memset(&h, fill, sizeof(h));
  return h;
}

// Nothing but the version and the inputs is filled in. Ids are given separately, so two equal
// transactions can stand for two different ones.
transaction spending(std::initializer_list<crypto::key_image> images)
{
  transaction tx;
  tx.version = 2;
  for (const crypto::key_image &k : images)
  {
    txin_to_key in;
    in.amount = 0;
    in.key_offsets = {1};
    in.k_image = k;
    tx.vin.push_back(in);
  }
  return tx;
}

transaction claiming(std::initializer_list<std::pair<std::uint8_t, std::uint64_t>> outpoints)
{
  transaction tx;
  tx.version = 3;
  for (const auto &o : outpoints)
  {
    txin_from_stake in;
    in.transaction_id = id_of(o.first);
    in.output_index = o.second;
    tx.vin.push_back(in);
  }
  return tx;
}

class key_images : public pooltest::pool_test
{
protected:
  void SetUp() override
  {
    pool_test::SetUp();
    ASSERT_TRUE(pool().init(0, false));
  }
  // A stored row for the id, so that its relay method can be asked.
  void stored(const crypto::hash &id, relay_method method) { put_row(id, "row", meta_of(100, 100, method)); }
  bool insert(const transaction &tx, const crypto::hash &id, relay_method method)
  {
    return pool().insert_key_images(tx, id, method);
  }
};

TEST_F(key_images, a_block_newcomer_joins_others_need_the_set_empty)
{
  const crypto::hash a = id_of(0xa1), b = id_of(0xb1);
  stored(a, relay_method::broadcast);
  stored(b, relay_method::broadcast);
  const transaction ta = spending({image(1)}), tb = spending({image(1)});
  ASSERT_TRUE(insert(ta, a, relay_method::broadcast));
  {
    dnstest::log_capture log;
    // The image already has a holder, so another id is refused under broadcast, while the same
    // call under block below is let in beside it.
    EXPECT_FALSE(insert(tb, b, relay_method::broadcast));
    const std::string text = log.text();
    // Each line of the message gets its own log prefix.
    for (const char *line : {"internal error: tx_relay=4, kei_image_set.size()=1", "txin.k_image=<0101", "tx_id=<b1b1"})
      EXPECT_NE(std::string::npos, text.find(line)) << text;
  }
  EXPECT_TRUE(insert(tb, b, relay_method::block));
  EXPECT_TRUE(pool().have_tx_keyimg_as_spent(image(1), a));

  EXPECT_TRUE(pool().remove_transaction_keyimages(ta, a));
  // The image stays spent until its last holder goes: a has left, b still holds it.
  EXPECT_TRUE(pool().have_tx_keyimg_as_spent(image(1), a));
  EXPECT_TRUE(pool().remove_transaction_keyimages(tb, b));
  EXPECT_FALSE(pool().have_tx_keyimg_as_spent(image(1), a));
  dnstest::log_capture log;
  EXPECT_FALSE(pool().remove_transaction_keyimages(tb, b));
  EXPECT_NE(std::string::npos, log.text().find("failed to find transaction input in key images. img=<0101"));
}

// The same id registers its key image again only while its stored copy is
// private; its own key image counts as spent once that copy is public.
TEST_F(key_images, re_registration_follows_the_stored_method)
{
  const crypto::hash a = id_of(0xa2);
  const transaction ta = spending({image(2)});
  stored(a, relay_method::embargo);
  ASSERT_TRUE(insert(ta, a, relay_method::embargo));
  // While the stored copy is private, its image does not count as spent for the id itself but does
  // for another id.
  EXPECT_FALSE(pool().have_tx_keyimg_as_spent(image(2), a));
  EXPECT_TRUE(pool().have_tx_keyimg_as_spent(image(2), id_of(0x01)));
  EXPECT_TRUE(insert(ta, a, relay_method::embargo));

  // Only the stored row changes here, not the registered image, so the new answer shows that the
  // method is read from the row at the time of asking.
  set_method(a, relay_method::broadcast);
  EXPECT_TRUE(pool().have_tx_keyimg_as_spent(image(2), a));
  dnstest::log_capture log;
  EXPECT_FALSE(insert(ta, a, relay_method::broadcast));
  EXPECT_NE(std::string::npos, log.text().find("internal error: try to insert duplicate iterator in key_image set"));
}

TEST_F(key_images, stake_claims_one_per_outpoint)
{
  const crypto::hash c = id_of(0xc3), d = id_of(0xd3);
  EXPECT_TRUE(insert(claiming({{7, 1}}), c, relay_method::broadcast));
  // Unlike a key image, a claimed outpoint keeps one holder even under block. The same id may
  // register it again.
  EXPECT_FALSE(insert(claiming({{7, 1}}), d, relay_method::block));
  EXPECT_TRUE(insert(claiming({{7, 1}}), c, relay_method::broadcast));
  // Refused for a repeat within one transaction, not for a clash with the pool.
  EXPECT_FALSE(insert(claiming({{8, 1}, {8, 1}}), d, relay_method::broadcast));
  // The output index is part of the outpoint.
  EXPECT_TRUE(insert(claiming({{7, 2}}), d, relay_method::broadcast));
  transaction mixed = claiming({{9, 1}});
  mixed.vin.push_back(spending({image(3)}).vin.front());
  {
    dnstest::log_capture log;
    // A claim may not be mixed with a key input, and it is turned down without logging the wrong
    // type error.
    EXPECT_FALSE(insert(mixed, d, relay_method::broadcast));
    EXPECT_EQ(std::string::npos, log.text().find("wrong variant type"));
  }
  EXPECT_FALSE(pool().have_tx_keyimges_as_spent(claiming({{9, 1}}), d));
  EXPECT_TRUE(pool().have_tx_keyimges_as_spent(claiming({{7, 1}}), d));
  EXPECT_FALSE(pool().have_tx_keyimges_as_spent(claiming({{7, 1}}), c));
  // Removing a claim under an id that does not hold it succeeds but leaves the holder's entry
  // alone, as the next check shows.
  EXPECT_TRUE(pool().remove_transaction_keyimages(claiming({{7, 1}}), d));
  EXPECT_TRUE(pool().have_tx_keyimges_as_spent(claiming({{7, 1}}), d));
  EXPECT_TRUE(pool().remove_transaction_keyimages(claiming({{7, 1}}), c));
  EXPECT_FALSE(pool().have_tx_keyimges_as_spent(claiming({{7, 1}}), d));
}

TEST_F(key_images, a_claim_without_inputs)
{
  // No inputs means nothing to record or to clash with: registering succeeds, and the set below
  // keeps its one image.
  const transaction empty = claiming({});
  EXPECT_TRUE(insert(empty, id_of(0xe4), relay_method::broadcast));
  std::unordered_set<crypto::key_image> set{image(4)};
  EXPECT_FALSE(tx_memory_pool::have_key_images(set, empty));
  EXPECT_TRUE(tx_memory_pool::append_key_images(set, empty));
  EXPECT_EQ(1u, set.size());
}

TEST_F(key_images, set_helpers)
{
  std::unordered_set<crypto::key_image> set;
  EXPECT_TRUE(tx_memory_pool::append_key_images(set, spending({image(5), image(6)})));
  // One known image is enough: 6 is in the set, 9 is not.
  EXPECT_TRUE(tx_memory_pool::have_key_images(set, spending({image(9), image(6)})));
  EXPECT_FALSE(tx_memory_pool::have_key_images(set, spending({image(9)})));
  dnstest::log_capture log;
  EXPECT_FALSE(tx_memory_pool::append_key_images(set, spending({image(7), image(7)})));
  EXPECT_NE(std::string::npos,
            log.text().find("internal error: key images pool cache - inserted duplicate image in set: <0707"));
  // The repeat makes the call fail, but the first copy has gone in and is not taken out again.
  EXPECT_EQ(1u, set.count(image(7)));
}

TEST_F(key_images, a_non_key_input_counts_as_spent)
{
  transaction tx;
  tx.version = 2;
  tx.vin.push_back(txin_gen{5});
  dnstest::log_capture log;
  // A miner input has no key image to look up, so the answer falls to spent, while a transaction
  // without inputs counts as unspent.
  EXPECT_TRUE(pool().have_tx_keyimges_as_spent(tx, id_of(0x10)));
  EXPECT_NE(std::string::npos, log.text().find("wrong variant type: "));
  transaction none;
  none.version = 2;
  EXPECT_FALSE(pool().have_tx_keyimges_as_spent(none, id_of(0x10)));
}

// Only public spenders make a key image spent to the outside.
TEST_F(key_images, check_for_key_images_sees_public_spenders)
{
  const crypto::hash stem = id_of(0x31), fluff = id_of(0x32);
  stored(stem, relay_method::embargo);
  stored(fluff, relay_method::broadcast);
  ASSERT_TRUE(insert(spending({image(0x21)}), stem, relay_method::embargo));
  ASSERT_TRUE(insert(spending({image(0x22)}), fluff, relay_method::broadcast));
  // Starts with four true values for three images, so the result shows that old contents are
  // dropped and not appended to.
  std::vector<bool> spent{true, true, true, true};
  ASSERT_TRUE(pool().check_for_key_images({image(0x21), image(0x22), image(0x23)}, spent));
  EXPECT_EQ((std::vector<bool>{false, true, false}), spent);
}

TEST_F(key_images, double_spend_marks_every_holder_once)
{
  const crypto::hash a = id_of(0x41), b = id_of(0x42);
  stored(a, relay_method::broadcast);
  stored(b, relay_method::block);
  {
    txpool_tx_meta_t meta;
    ASSERT_TRUE(chain().get_txpool_tx_meta(b, meta));
    // b is flagged beforehand in a write transaction of its own, which has to be committed for the
    // flag to last. Marking then skips b and logs only a.
    meta.double_spend_seen = 1;
    LockedTXN txn(chain().get_db());
    chain().update_txpool_tx(b, meta);
    ASSERT_TRUE(txn.commit());
  }
  // a goes first: b can join an image that is already held because it comes in under block.
  ASSERT_TRUE(insert(spending({image(0x51)}), a, relay_method::broadcast));
  ASSERT_TRUE(insert(spending({image(0x51)}), b, relay_method::block));
  dnstest::log_capture log;
  pool().mark_double_spend(spending({image(0x51)}));
  const std::string text = log.text();
  EXPECT_NE(std::string::npos, text.find("Marking <4141")) << text;
  EXPECT_EQ(std::string::npos, text.find("Marking <4242")) << text;
  txpool_tx_meta_t meta;
  ASSERT_TRUE(chain().get_txpool_tx_meta(a, meta));
  EXPECT_TRUE(meta.double_spend_seen);
}
} // namespace
