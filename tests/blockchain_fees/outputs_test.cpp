/*
 * Runs Blockchain::check_tx_outputs over hand-made transactions to pin which output kinds, amounts
 * and range proof types each fork version accepts. make_tx turns a table row into a transaction
 * that has the right shape but blank keys and proofs, so the verdicts rest on versions, types and
 * counts, not on cryptography. The table test checks verdict, flags and log line for each row. The
 * second test replaces the cached transaction id to reach the exceptions that are granted by id.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "hoxa/hex.h"

namespace
{
using namespace cryptonote;

// In mixed, outputs at even positions are plain keys and those at odd positions tagged, so it
// takes two outputs to mix. In stake only the first output is a stake and the rest are plain keys.
enum class outs
{
  key,
  tagged,
  mixed,
  stake
};

// One table row: the fork version, the shape of the transaction and the expected verdict. The
// number of amounts is also the number of outputs.
struct output_case
{
  unsigned hf;
  std::size_t tx_version;
  unsigned rct_type;
  outs targets;
  std::vector<std::uint64_t> amounts;
  std::size_t bulletproofs;
  std::size_t bulletproofs_plus;
  bool passes;
  // The refusal line on "verify", empty when none is expected.
  std::string message;
};

// The id a parsed transaction would carry, cached as parsing leaves it.
void set_id(transaction &tx, const std::string &hex)
{
  crypto::hash id{};
  // A fatal assertion leaves only this function: on a bad hex string the caller goes on with the
  // transaction's id unset.
  ASSERT_TRUE(hoxa::from_hex::to_buffer(hoxa::as_mut_byte_span(id), hex));
  tx.hash = id;
  // With the flag set the id is taken from the cache instead of being computed from the contents,
  // which lets a blank transaction carry any id a test wants.
  tx.hash_valid = true;
}

// Matches neither of the exempt ids below, so ordinary rows get no exception.
const std::string plain_id = "1111111111111111111111111111111111111111111111111111111111111111";

// Fills in only what a row describes. The row's fork version, verdict and message are not used
// here; the tests read those themselves.
transaction make_tx(const output_case &c)
{
  transaction tx;
  set_id(tx, plain_id);
  tx.version = c.tx_version;
  for (std::size_t i = 0; i < c.amounts.size(); ++i)
  {
    tx_out o;
    o.amount = c.amounts[i];
    // Two outputs of a mixed row become a plain key at 0 and a tagged key at 1.
    const bool tagged = c.targets == outs::tagged || (c.targets == outs::mixed && i % 2 == 1);
    if (c.targets == outs::stake && i == 0)
      o.target = txout_to_stake{};
    else if (tagged)
      o.target = txout_to_tagged_key{};
    else
      o.target = txout_to_key{};
    tx.vout.push_back(o);
  }
  tx.rct_signatures.type = static_cast<std::uint8_t>(c.rct_type);
  // One commitment and one encrypted amount per output, so the RingCT part agrees with vout in
  // length.
  tx.rct_signatures.outPk.resize(c.amounts.size());
  tx.rct_signatures.ecdhInfo.resize(c.amounts.size());
  // The proofs are default-constructed; a row sets how many there are, not what they hold.
  tx.rct_signatures.p.bulletproofs.resize(c.bulletproofs);
  tx.rct_signatures.p.bulletproofs_plus.resize(c.bulletproofs_plus);
  return tx;
}

// One row per rule and side of its version boundary.
TEST(output_rules, table_per_version)
{
  // Neighbouring rows often differ in one field, which shows the field that decides. Proofs count
  // apart from the type: type 2 with a Bulletproof is refused at v7, and type 5 with a stray
  // Bulletproof+ at v14. At v15 all-key and all-tagged outputs both pass, but a mix does not.
  // Where a row breaks two rules, its message fixes which one answers first: type 4 at v16 is
  // refused for its type, not for its Bulletproof.
  const std::vector<output_case> cases = {
      // Clear amounts: decomposed from v2 for version-1 transactions, zero
      // from v3 for RingCT ones.
      {1, 1, 0, outs::key, {123}, 0, 0, true, ""},
      {2, 1, 0, outs::key, {123}, 0, 0, false, ""},
      {2, 1, 0, outs::key, {100, 2000}, 0, 0, true, ""},
      {2, 2, 1, outs::key, {5}, 0, 0, true, ""},
      {3, 2, 1, outs::key, {5}, 0, 0, false, ""},
      {3, 2, 1, outs::key, {0}, 0, 0, true, ""},
      // Bulletproofs from v8, Borromean until v8.
      {7, 2, 3, outs::key, {0}, 1, 0, false, "Bulletproofs are not allowed before v8"},
      {7, 2, 2, outs::key, {0}, 1, 0, false, "Bulletproofs are not allowed before v8"},
      {7, 2, 2, outs::key, {0}, 0, 0, true, ""},
      {8, 2, 1, outs::key, {0}, 0, 0, true, ""},
      {8, 2, 3, outs::key, {0}, 1, 0, true, ""},
      {9, 2, 1, outs::key, {0}, 0, 0, false, "Borromean range proofs are not allowed after v8"},
      {9, 2, 2, outs::key, {0}, 0, 0, false, "Borromean range proofs are not allowed after v8"},
      // Types 3 and 4 around v10.
      {9, 2, 4, outs::key, {0}, 1, 0, false, "Ringct type 4 is not allowed before v10"},
      {10, 2, 4, outs::key, {0}, 1, 0, true, ""},
      {10, 2, 3, outs::key, {0}, 1, 0, true, ""},
      {11, 2, 3, outs::key, {0}, 1, 0, false, "Ringct type 3 is not allowed from v11"},
      // CLSAG from v13, the old types gone from v14.
      {12, 2, 5, outs::key, {0}, 1, 0, false, "Ringct type 5 is not allowed before v13"},
      {13, 2, 5, outs::key, {0}, 1, 0, true, ""},
      {13, 2, 4, outs::key, {0}, 1, 0, true, ""},
      {14, 2, 4, outs::key, {0}, 1, 0, false, "Ringct type 4 is not allowed from v14"},
      {14, 2, 5, outs::key, {0}, 1, 0, true, ""},
      // Bulletproofs+ from v15, Bulletproofs gone after v15.
      {14, 2, 6, outs::key, {0}, 0, 1, false, "Bulletproofs plus are not allowed before v15"},
      {14, 2, 5, outs::key, {0}, 1, 1, false, "Bulletproofs plus are not allowed before v15"},
      {15, 2, 5, outs::key, {0}, 1, 0, true, ""},
      {15, 2, 5, outs::tagged, {0}, 1, 0, true, ""},
      {15, 2, 6, outs::tagged, {0, 0}, 0, 1, true, ""},
      {15, 2, 6, outs::mixed, {0, 0}, 0, 1, false, ""},
      {16, 2, 6, outs::tagged, {0, 0}, 0, 1, true, ""},
      {16, 2, 6, outs::key, {0, 0}, 0, 1, false, ""},
      {16, 2, 5, outs::tagged, {0}, 1, 0, false, "Bulletproof range proofs are not allowed after v15"},
      {16, 2, 4, outs::tagged, {0}, 1, 0, false, "Ringct type 4 is not allowed from v14"},
      {17, 2, 6, outs::tagged, {0}, 0, 1, true, ""},
      // Staking transactions are never ordinary ones, and say nothing.
      {16, 3, 6, outs::tagged, {0}, 0, 1, false, ""},
      {16, 2, 6, outs::stake, {0, 0}, 0, 1, false, ""},
      {5, 2, 1, outs::stake, {0}, 0, 0, false, ""},
      {1, 1, 0, outs::stake, {100}, 0, 0, false, ""},
  };
  for (const output_case &c : cases)
  {
    const transaction tx = make_tx(c);
    // Context and log capture are fresh for each row, so no flag or line carries over from the one
    // before.
    tx_verification_context tvc{};
    test::log_capture log("verify:ERROR");
    EXPECT_EQ(c.passes, Blockchain::check_tx_outputs(tx, tvc, static_cast<std::uint8_t>(c.hf)))
        << "v" << c.hf << " tx v" << c.tx_version << " type " << c.rct_type;
    // A refusal shows only in the output flag; the general failure flag stays clear even when the
    // transaction is turned down.
    EXPECT_EQ(!c.passes, tvc.m_invalid_output);
    EXPECT_FALSE(tvc.m_verification_failed);
    if (!c.message.empty())
    {
      EXPECT_EQ(1u, log.count(el::Level::Error, "verify", c.message)) << c.message;
    }
    // Silence is asserted for staking rows alone. In other rows an empty message just means that
    // the log is not checked.
    if (c.targets == outs::stake || c.tx_version == 3)
    {
      EXPECT_TRUE(log.records().empty());
    }
  }
}

// The two transactions of old types let in after v13, by id; a neighbour
// of either id is not. From v16 the Bulletproof rule still refuses them.
TEST(output_rules, two_exempt_ids)
{
  const std::vector<std::string> exempt = {"6f2f117cde6fbcf8d4a6ef8974fcac744726574ac38cf25d3322c996b21edd4c",
                                           "c5151944f0583097ba0c88cd0f43e7fabb3881278aa2f73b3b0a007c5d34e910"};
  // Each differs from its exempt id in the last hex digit only, so a comparison of a mere prefix
  // would be caught.
  const std::vector<std::string> near = {"6f2f117cde6fbcf8d4a6ef8974fcac744726574ac38cf25d3322c996b21edd4d",
                                         "c5151944f0583097ba0c88cd0f43e7fabb3881278aa2f73b3b0a007c5d34e911"};
  for (std::size_t i = 0; i < exempt.size(); ++i)
    {
      // The same shape that the table expects to be refused at v14; only the id makes it pass
      // here.
      output_case c{14, 2, 4, outs::key, {0}, 1, 0, true, ""};
      transaction tx = make_tx(c);
      set_id(tx, exempt[i]);
      tx_verification_context tvc{};
      test::log_capture log("blockchain:DEBUG");
      EXPECT_TRUE(Blockchain::check_tx_outputs(tx, tvc, 14)) << exempt[i];
      EXPECT_EQ(1u, log.count(el::Level::Debug, "blockchain", "Grandfathering cryptonote::get_transaction_hash(tx) in"));
      // One context serves all three calls, so the order matters: the flag has to be seen clear
      // after both passes, before the v16 call sets it.
      EXPECT_TRUE(Blockchain::check_tx_outputs(tx, tvc, 15));
      EXPECT_FALSE(tvc.m_invalid_output);
      EXPECT_FALSE(Blockchain::check_tx_outputs(tx, tvc, 16));
      EXPECT_TRUE(tvc.m_invalid_output);

      transaction other = make_tx(c);
      set_id(other, near[i]);
      // A context of its own, because tvc already carries the flag from the v16 refusal and would
      // prove nothing here.
      tx_verification_context refused{};
      EXPECT_FALSE(Blockchain::check_tx_outputs(other, refused, 14));
      EXPECT_TRUE(refused.m_invalid_output);
    }
}
} // namespace
