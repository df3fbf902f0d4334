// Address book, notes, device data, attributes and the payment queries with
// their filters.
#include <gtest/gtest.h>

#include "data_fixture.h"

namespace
{
using namespace wallet_data_test;
using tools::wallet2;

// Builds a hash that differs in its first byte alone. The tests read that byte back as a number to
// name a transaction, so n should stay within 0 to 127.
crypto::hash id(int n)
{
  crypto::hash h{};
  h.data[0] = static_cast<char>(n);
  return h;
}

// The view key stays zero, so two of these addresses differ just in the first byte of the spend
// key.
cryptonote::account_public_address addr(int n)
{
  cryptonote::account_public_address a{};
  a.m_spend_public_key.data[0] = static_cast<char>(n);
  return a;
}

TEST(AddressBook, RowsArePositions)
{
  wallet_fixture f;
  // An all-zero id that is passed in still counts as present. Rows 0 and 1 hold the same id bytes,
  // and m_has_payment_id is what tells them apart.
  crypto::hash8 zero{};
  ASSERT_TRUE(f.wallet.add_address_book_row(addr(0), std::nullopt, "none", false));
  ASSERT_TRUE(f.wallet.add_address_book_row(addr(1), zero, "zero id", true));
  ASSERT_TRUE(f.wallet.add_address_book_row(addr(2), std::nullopt, "third", false));
  // The checks below rely on this reference showing the live list after each change.
  const auto &book = f.wallet.get_address_book();
  EXPECT_FALSE(book[0].m_has_payment_id);
  EXPECT_EQ(book[0].m_payment_id, crypto::null_hash8);
  EXPECT_TRUE(book[1].m_has_payment_id);
  EXPECT_TRUE(book[1].m_is_subaddress);

  // Three rows give the indices 0 to 2, so 3 is the first one out of range and must change
  // nothing.
  EXPECT_FALSE(f.wallet.delete_address_book_row(3));
  EXPECT_EQ(book.size(), 3u);
  EXPECT_TRUE(f.wallet.delete_address_book_row(1));
  ASSERT_EQ(book.size(), 2u);
  // Deleting row 1 moves "third" from index 2 to 1, so an index kept across a deletion can point
  // to another row.
  EXPECT_EQ(book[1].m_description, "third");
  EXPECT_EQ(book[1].m_address.m_spend_public_key, addr(2).m_spend_public_key);

  // Two rows are left, so index 2 is one past the end: setting a row edits an existing one and
  // does not append.
  EXPECT_FALSE(f.wallet.set_address_book_row(2, addr(9), std::nullopt, "x", false));
  EXPECT_TRUE(f.wallet.set_address_book_row(1, addr(9), zero, "edited", true));
  EXPECT_EQ(book[1].m_description, "edited");
  EXPECT_TRUE(book[1].m_has_payment_id);
  EXPECT_EQ(book[0].m_description, "none");
  // Duplicates are allowed.
  EXPECT_TRUE(f.wallet.add_address_book_row(addr(0), std::nullopt, "none", false));
  EXPECT_EQ(book.size(), 3u);
}

TEST(UserData, NotesDeviceDataAndAttributes)
{
  wallet_fixture f;
  EXPECT_EQ(f.wallet.get_tx_note(id(1)), "");
  f.wallet.set_tx_note(id(1), "first");
  f.wallet.set_tx_note(id(1), "");
  EXPECT_EQ(f.wallet.get_tx_note(id(1)), "");
  // Setting an empty note keeps the entry. The getter returns "" both for this and for a note
  // never set, so the map itself is checked.
  EXPECT_EQ(f.wallet.wallet2_cache_state::m_tx_notes.count(id(1)), 1u);
  f.wallet.set_tx_note(id(2), "second");
  EXPECT_EQ(f.wallet.get_tx_note(id(2)), "second");

  EXPECT_EQ(f.wallet.get_tx_device_aux(id(3)), "");
  f.wallet.set_tx_device_aux(id(3), "aux");
  EXPECT_EQ(f.wallet.get_tx_device_aux(id(3)), "aux");

  // Holds a marker, because a failed lookup must leave the caller's string as it was.
  std::string value = "kept";
  EXPECT_FALSE(f.wallet.get_attribute("absent", value));
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(f.wallet.get_description(), "");
  f.wallet.set_description("my wallet");
  // The description is stored as an ordinary attribute under this key, so a write through either
  // interface shows up in the other.
  EXPECT_TRUE(f.wallet.get_attribute("wallet2.description", value));
  EXPECT_EQ(value, "my wallet");
  f.wallet.set_attribute("wallet2.description", "changed");
  EXPECT_EQ(f.wallet.get_description(), "changed");
}

// Sets just the fields that the filters and checks look at; the rest keep what the constructor
// gives them.
wallet2::payment_details payment(int tx, std::uint64_t height, std::uint32_t major, std::uint32_t minor)
{
  wallet2::payment_details pd;
  pd.m_tx_hash = id(tx);
  pd.m_block_height = height;
  pd.m_subaddr_index = {major, minor};
  return pd;
}

TEST(PaymentQueries, IncomingFilters)
{
  wallet_fixture f;
  auto &payments = f.wallet.wallet2_cache_state::m_payments;
  // Two payments share one payment id but differ in height and account. The third has its own id,
  // so the lookup by id must leave it out.
  payments.emplace(id(50), payment(1, 100, 0, 3));
  payments.emplace(id(50), payment(2, 101, 2, 3));
  payments.emplace(id(51), payment(3, 100, 1, 0));

  // Returns the transaction numbers as a set, so the checks don't depend on the order of the
  // results.
  const auto by_id = [&](std::uint64_t min, std::optional<std::uint32_t> account, std::set<std::uint32_t> minors) {
    std::list<wallet2::payment_details> out;
    f.wallet.get_payments(id(50), out, min, account, minors);
    std::set<int> txs;
    for (const auto &p : out)
      txs.insert(p.m_tx_hash.data[0]);
    return txs;
  };
  // The minimum height is exclusive: 99 lets the payment at height 100 through, and 100 leaves
  // just the one at 101.
  EXPECT_EQ(by_id(99, std::nullopt, {}), (std::set<int>{1, 2}));
  EXPECT_EQ(by_id(100, std::nullopt, {}), (std::set<int>{2}));
  EXPECT_EQ(by_id(0, 1u, {}), (std::set<int>{}));
  EXPECT_EQ(by_id(0, 0u, {}), (std::set<int>{1}));
  // Without an account the minor index is matched across accounts, so 3 finds payments in accounts
  // 0 and 2.
  EXPECT_EQ(by_id(0, std::nullopt, {3}), (std::set<int>{1, 2}));
  EXPECT_EQ(by_id(0, std::nullopt, {0}), (std::set<int>{}));

  const struct
  {
    // The range excludes min and includes max: 99 to 100 takes height 100, 99 to 99 is empty, and
    // 100 to 101 takes just height 101. When account and minors are both given, a payment must
    // match both.
    std::uint64_t min, max;
    std::optional<std::uint32_t> account;
    std::set<std::uint32_t> minors;
    std::set<int> expected;
  } cases[] = {
      {99, 100, std::nullopt, {}, {1, 3}},
      {99, 99, std::nullopt, {}, {}},
      {100, 101, std::nullopt, {}, {2}},
      {0, UINT64_MAX, 1u, {}, {3}},
      {0, UINT64_MAX, std::nullopt, {3}, {1, 2}},
      {0, UINT64_MAX, 2u, {3}, {2}},
  };
  for (const auto &c : cases)
  {
    std::list<std::pair<crypto::hash, wallet2::payment_details>> out;
    f.wallet.get_payments(out, c.min, c.max, c.account, c.minors);
    std::set<int> txs;
    for (const auto &p : out)
    {
      txs.insert(p.second.m_tx_hash.data[0]);
      // The first half of each pair is the payment id the entry is stored under, not its
      // transaction hash.
      EXPECT_EQ(p.first, p.second.m_tx_hash.data[0] == 3 ? id(51) : id(50));
    }
    EXPECT_EQ(txs, c.expected) << c.min << " " << c.max;
  }

  // Appending twice keeps both copies and what the list held.
  std::list<wallet2::payment_details> out{payment(9, 1, 0, 0)};
  f.wallet.get_payments(id(51), out);
  f.wallet.get_payments(id(51), out);
  EXPECT_EQ(out.size(), 3u);

  auto &pool = f.wallet.wallet2_cache_state::m_unconfirmed_payments;
  wallet2::pool_payment_details pp;
  pp.m_pd = payment(4, 0, 1, 7);
  pool.emplace(id(52), pp);
  std::list<std::pair<crypto::hash, wallet2::pool_payment_details>> pool_out;
  // The four calls append to one list. The first and the last match the single entry; account 0
  // and minor index 6 do not, which leaves two.
  f.wallet.get_unconfirmed_payments(pool_out, 1u, {7});
  f.wallet.get_unconfirmed_payments(pool_out, 0u);
  f.wallet.get_unconfirmed_payments(pool_out, std::nullopt, {6});
  f.wallet.get_unconfirmed_payments(pool_out);
  EXPECT_EQ(pool_out.size(), 2u);
}

TEST(PaymentQueries, OutgoingFilters)
{
  wallet_fixture f;
  auto &confirmed = f.wallet.wallet2_cache_state::m_confirmed_txs;
  const auto out_tx = [](std::uint64_t height, std::uint32_t account, std::set<std::uint32_t> indices) {
    wallet2::confirmed_transfer_details d;
    d.m_block_height = height;
    d.m_subaddr_account = account;
    d.m_subaddr_indices = indices;
    return d;
  };
  // The index sets cover several spent indices, one, and none at all.
  confirmed.emplace(id(1), out_tx(100, 0, {2, 5}));
  confirmed.emplace(id(2), out_tx(100, 0, {0}));
  confirmed.emplace(id(3), out_tx(100, 0, {}));
  confirmed.emplace(id(4), out_tx(101, 1, {2}));

  const struct
  {
    // An outgoing transfer passes if it shares at least one index with the filter: {1, 2} meets
    // {2, 5} at 2. Transaction 3 has no indices, so it appears just when the filter is empty. The
    // height range again excludes min and includes max.
    std::uint64_t min, max;
    std::optional<std::uint32_t> account;
    std::set<std::uint32_t> indices;
    std::set<int> expected;
  } cases[] = {
      {0, UINT64_MAX, std::nullopt, {1, 2}, {1, 4}},
      {0, UINT64_MAX, std::nullopt, {}, {1, 2, 3, 4}},
      {99, 100, std::nullopt, {}, {1, 2, 3}},
      {100, 101, std::nullopt, {}, {4}},
      {0, UINT64_MAX, 0u, {1, 2}, {1}},
  };
  for (const auto &c : cases)
  {
    std::list<std::pair<crypto::hash, wallet2::confirmed_transfer_details>> out;
    f.wallet.get_payments_out(out, c.min, c.max, c.account, c.indices);
    std::set<int> txs;
    for (const auto &p : out)
      txs.insert(p.first.data[0]);
    EXPECT_EQ(txs, c.expected);
  }

  auto &unconfirmed = f.wallet.wallet2_cache_state::m_unconfirmed_txs;
  wallet2::unconfirmed_transfer_details u;
  // Failed transfers are listed as well, with their state, so a caller has to look at m_state.
  u.m_state = wallet2::unconfirmed_transfer_details::failed;
  u.m_subaddr_account = 1;
  u.m_subaddr_indices = {4};
  unconfirmed.emplace(id(7), u);
  std::list<std::pair<crypto::hash, wallet2::unconfirmed_transfer_details>> pending;
  f.wallet.get_unconfirmed_payments_out(pending);
  f.wallet.get_unconfirmed_payments_out(pending, 1u, {4});
  f.wallet.get_unconfirmed_payments_out(pending, 0u);
  f.wallet.get_unconfirmed_payments_out(pending, std::nullopt, {3});
  // The unfiltered call and the one for account 1 with index 4 each add the entry; account 0 and
  // index 3 add nothing.
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending.front().second.m_state, wallet2::unconfirmed_transfer_details::failed);
}

TEST(PaymentQueries, ExportAndImport)
{
  wallet_fixture f;
  wallet2::payment_container in;
  in.emplace(id(1), payment(1, 5, 0, 0));
  in.emplace(id(1), payment(2, 6, 0, 0));
  // Planted before the import to show that importing replaces the container and does not merge
  // into it.
  f.wallet.wallet2_cache_state::m_payments.emplace(id(9), payment(9, 1, 0, 0));
  f.wallet.import_payments(in);
  const auto exported = f.wallet.export_payments();
  EXPECT_EQ(exported.size(), 2u);
  EXPECT_EQ(exported.count(id(1)), 2u);
  EXPECT_EQ(exported.count(id(9)), 0u);

  wallet2::confirmed_transfer_details first, second;
  first.m_block_height = 1;
  second.m_block_height = 2;
  f.wallet.wallet2_cache_state::m_confirmed_txs.emplace(id(8), first);
  // Confirmed transfers are keyed by transaction, so the second entry for id(3) is dropped and
  // height 1 stays. The earlier id(8) goes, which leaves two.
  f.wallet.import_payments_out({{id(3), first}, {id(3), second}, {id(4), second}});
  const auto &confirmed = f.wallet.wallet2_cache_state::m_confirmed_txs;
  EXPECT_EQ(confirmed.size(), 2u);
  EXPECT_EQ(confirmed.at(id(3)).m_block_height, 1u);
  EXPECT_EQ(confirmed.count(id(8)), 0u);
}
} // namespace
