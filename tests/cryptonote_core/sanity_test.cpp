/*
 * Checks the decoy rules of tx_sanity_check through both of its forms: one takes the set of
 * distinct output indices with a count, the other a serialized transaction. A table drives the
 * first form to either side of its thresholds, while spend and blob build the input of the second.
 * The log is captured around the calls, because the bool result alone would not show which rule
 * refused the transaction.
 */
#include <gtest/gtest.h>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_construction/tx_sanity_check.h"
#include "dns/log_capture.h"

namespace
{
using cryptonote::tx_sanity_check;

// Consecutive values starting at from: range(90000, 12) holds 90000 to 90011.
std::set<std::uint64_t> range(std::uint64_t from, std::uint64_t count)
{
  std::set<std::uint64_t> s;
  for (std::uint64_t i = 0; i < count; ++i)
    s.insert(from + i);
  return s;
}

struct row
{
  const char *name;
  std::set<std::uint64_t> unique;
  // Passed apart from the set, so a row can state duplicates: 16 indices with 12 unique.
  std::size_t n_indices;
  std::uint64_t available;
  bool pass;
  const char *log;  // "" : no error line
};

TEST(decoy_check, thresholds)
{
  // Thresholds come as neighbouring rows, so a shift by one fails a row: 10 and 11 indices, 9999
  // and 10000 outputs, 12 and 11 unique of 16.
  const row rows[] = {
      {"10 indices not checked", {1}, 10, 100000, true, ""},
      {"11 indices checked", {1}, 11, 100000, false,
       "amount of unique indices is too low (amount of rct indices is 1, out of total 11indices."},
      {"young chain", {1}, 16, 9999, true, ""},
      {"10000 outputs checked", {1}, 16, 10000, false,
       "amount of unique indices is too low (amount of rct indices is 1, out of total 16indices."},
      {"12 of 16 unique", range(90000, 12), 16, 100000, true, ""},
      {"11 of 16 unique", range(90000, 11), 16, 100000, false,
       "amount of unique indices is too low (amount of rct indices is 11, out of total 16indices."},
      // 16 values whose middle two are 59999 and 60000: the median rounds down.
      {"median 59999", range(59992, 16), 16, 100000, false,
       "median offset index is too low (median is 59999 out of total 100000offsets). Transactions should contain a "
       "higher fraction of recent outputs."},
      {"median 60000", range(59993, 16), 16, 100000, true, ""},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    dnstest::log_capture cap;
    EXPECT_EQ(r.pass, tx_sanity_check(r.unique, r.n_indices, r.available));
    const std::string text = cap.text();
    // A passing row may still log at debug level, so the search is for the error marker and not
    // for empty text.
    if (*r.log)
      EXPECT_NE(std::string::npos, text.find(r.log)) << text;
    else
      EXPECT_EQ(std::string::npos, text.find("\tE ")) << text;
  }
}

TEST(decoy_check, small_ring_debug_line)
{
  dnstest::log_capture cap;
  EXPECT_TRUE(tx_sanity_check(std::set<std::uint64_t>{}, 0, 100000));
  EXPECT_NE(std::string::npos, cap.text().find("n_indices is only 0, not checking"));
}

cryptonote::transaction spend(std::uint64_t amount, const std::vector<std::uint64_t> &absolute)
{
  cryptonote::transaction tx;
  tx.version = 2;
  cryptonote::txin_to_key in;
  in.amount = amount;
  in.key_offsets = cryptonote::absolute_output_offsets_to_relative(absolute);
  tx.vin.push_back(in);
  cryptonote::txout_to_key out;
  tx.vout.push_back({amount, out});
  tx.rct_signatures.type = rct::type_none;
  return tx;
}

std::string blob(const cryptonote::transaction &tx)
{
  return cryptonote::tx_to_blob(tx);
}

TEST(decoy_check, transaction_blobs)
{
  {
    dnstest::log_capture cap;
    // The explicit length keeps the zero byte, where a plain literal would end after one.
    EXPECT_FALSE(tx_sanity_check(std::string("\x02\x00", 2), 100000));
    EXPECT_NE(std::string::npos, cap.text().find("Failed to parse transaction"));
  }
  cryptonote::transaction coinbase;
  coinbase.version = 2;
  coinbase.vin.push_back(cryptonote::txin_gen{5});
  coinbase.vout.push_back({10, cryptonote::txout_to_key{}});
  {
    dnstest::log_capture cap;
    EXPECT_FALSE(tx_sanity_check(blob(coinbase), 100000));
    EXPECT_NE(std::string::npos, cap.text().find("Transaction is coinbase"));
  }
  // Both rings have 16 distinct members, so position decides: 10 to 25 is far too old among 100000
  // outputs, 90000 to 90015 is recent.
  std::vector<std::uint64_t> old, recent;
  for (std::uint64_t i = 0; i < 16; ++i)
  {
    old.push_back(10 + i);
    recent.push_back(90000 + i);
  }
  EXPECT_FALSE(tx_sanity_check(blob(spend(0, old)), 100000));
  EXPECT_TRUE(tx_sanity_check(blob(spend(0, recent)), 100000));
  // Inputs with a visible amount do not count.
  dnstest::log_capture cap;
  // The same old ring was refused above with amount 0.
  EXPECT_TRUE(tx_sanity_check(blob(spend(7, old)), 100000));
  EXPECT_NE(std::string::npos, cap.text().find("n_indices is only 0, not checking"));
}
} // namespace
