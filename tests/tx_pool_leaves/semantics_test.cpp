// The eleven semantic rows in their order, and the key-image domain against
// libsodium's verdicts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include "common/log_capture.h"
#include "crypto/pyref.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "leaves_fixture.h"
#include "ringct/rctOps.h"

namespace
{
using cryptonote::core;
using cryptonote::transaction;
using cryptonote::tx_verification_context;
using el::Level;

// Copies the 32 bytes as they are, with no check on the point, so the rows below can also make
// invalid key images.
crypto::key_image image_of(const rct::key &k)
{
  crypto::key_image ki;
  std::memcpy(&ki, k.bytes, 32);
  return ki;
}

// The offsets are relative: the first is an output index and each later one is added to the sum so
// far.
cryptonote::txin_to_key key_input(std::uint64_t amount, std::vector<std::uint64_t> offsets)
{
  cryptonote::txin_to_key in;
  in.amount = amount;
  in.key_offsets = std::move(offsets);
  // A random multiple of the base point lies in the prime-order subgroup, so the image passes the
  // domain check and differs from input to input.
  in.k_image = image_of(rct::scalarmultBase(rct::skGen()));
  return in;
}

cryptonote::tx_out key_output(std::uint64_t amount)
{
  cryptonote::txout_to_key target;
  const rct::key k = rct::pkGen();
  std::memcpy(&target.key, k.bytes, 32);
  return {amount, target};
}

// A well-formed version-1 transfer: 20 in, 9 out.
transaction v1_tx()
{
  // The rings resolve to outputs 3, 4, 8 and 7, 9, with no repeats. The inputs exceed the outputs
  // by 11, so a row can break one rule while the others still hold.
  transaction tx;
  tx.version = 1;
  tx.vin = {key_input(10, {3, 1, 4}), key_input(10, {7, 2})};
  tx.vout = {key_output(5), key_output(4)};
  // One (unchecked) signature per ring member, so the transaction hashes.
  tx.signatures = {std::vector<crypto::signature>(3), std::vector<crypto::signature>(2)};
  return tx;
}

// The repeated ring member rows show that 6 is refused where 5 passes, so this version has that
// check switched on.
const std::uint8_t v1_fork = 6;

// One case: how to make the transaction, the version to check it at, and the outcome expected. A
// set flag with an empty message means a refusal that logs nothing.
struct row
{
  const char *name;
  std::function<transaction()> make;
  std::uint8_t hf_version;
  bool tx_verification_context::*flag;  // null: the transaction passes
  // The error line in "verify"; "" for none. "#" stands for the hash.
  std::string message;
};

// Fills in the hash when the row runs, because the random keys change it every time. Messages
// without the mark come back unchanged and no hash is taken.
std::string with_hash(std::string message, const transaction &tx)
{
  const std::size_t at = message.find('#');
  if (at != std::string::npos)
    message.replace(at, 1, cryptonote::key_text(cryptonote::get_transaction_hash(tx)));
  return message;
}

// Runs check_tx_semantic over a table in which most rows break one rule of a transaction that is
// otherwise good. Each row fixes the return value, the one flag raised and the error line, so a
// check that fires too early or under another flag shows up as a mismatch.
TEST(TxSemantics, RowsInOrder)
{
  const std::uint8_t v2_fork = leaves::shared_txs().hf_version;
  const auto v2 = [] { return leaves::copy_tx(0); };
  // Returns a maker that holds its own copy of the edit, since the argument is gone by the time
  // the row runs. Every call starts from a fresh transaction.
  const auto v1_with = [](std::function<void(transaction &)> f) {
    return [f] {
      transaction tx = v1_tx();
      f(tx);
      return tx;
    };
  };
  const auto v2_with = [](std::function<void(transaction &)> f) {
    return [f] {
      transaction tx = leaves::copy_tx(0);
      f(tx);
      return tx;
    };
  };
  // The rows capture this key and the next by reference, so both must stay in scope until the loop
  // has run.
  rct::key torsion8;
  const std::vector<std::uint8_t> t8 = testref::unhex("26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05");
  std::memcpy(torsion8.bytes, t8.data(), 32);
  rct::key no_point{};
  no_point.bytes[0] = 2;  // y = 2 is on no point of the curve

  // Pointers to members let a row name its flag as data and let the loop test all three flags in
  // the same way.
  const auto in_ = &tx_verification_context::m_invalid_input;
  const auto out_ = &tx_verification_context::m_invalid_output;
  const auto over_ = &tx_verification_context::m_overspend;
  const row rows[] = {
      {"version 2 passes", v2, v2_fork, nullptr, ""},
      {"version 1 passes", v1_tx, v1_fork, nullptr, ""},
      {"staking version", v2_with([](transaction &t) { t.version = 3; }), v2_fork, in_, ""},
      {"staking fee", v2_with([](transaction &t) { t.staking_fee = 1; }), v2_fork, in_, ""},
      {"stake claim input", v2_with([](transaction &t) { t.vin.push_back(cryptonote::txin_from_stake{}); }),
       v2_fork, in_, ""},
      {"stake output",
       v2_with([](transaction &t) {
         cryptonote::txout_to_stake s;
         s.principal = 1;
         s.term_days = 30;
         t.vout[0].target = s;
       }),
       v2_fork, in_, ""},
      {"no inputs, bad outputs too", v1_with([](transaction &t) {
         // Two faults at once: the zero output would be refused as well, so the message about
         // empty inputs proves that the input check comes first.
         t.vin.clear();
         t.signatures.clear();
         t.vout[0].amount = 0;
       }),
       v1_fork, in_, "tx with empty inputs, rejected for tx id= #"},
      {"generation input", v1_with([](transaction &t) {
         // A generation input has no ring, so its signature list is emptied to match and the
         // transaction can still be hashed for the message.
         t.vin[0] = cryptonote::txin_gen{};
         t.signatures[0].clear();
       }),
       v1_fork, in_,
       "unsupported input types for tx id= #"},
      {"zero amount output", v1_with([](transaction &t) { t.vout[0].amount = 0; }), v1_fork, out_,
       "tx with invalid outputs, rejected for tx id= #"},
      // No blob carries this shape: the hash is taken while the transaction still serialises.
      {"three outputs, two commitments", v2_with([](transaction &t) {
         cryptonote::get_transaction_hash(t);
         t.vout.push_back(t.vout[0]);
       }),
       v2_fork, out_, "tx with mismatched vout/outPk count, rejected for tx id= #"},
      {"output sum overflows", v1_with([](transaction &t) {
         // The 64-bit sum wraps: the maximum plus 2 gives 1, which is below the 20 coming in. A
         // plain comparison of the totals would let this through, so the overflow has to be caught
         // on its own.
         t.vout[0].amount = std::numeric_limits<std::uint64_t>::max();
         t.vout[1].amount = 2;
       }),
       v1_fork, over_, "tx has money overflow, rejected for tx id= #"},
      {"outputs equal inputs", v1_with([](transaction &t) { t.vout[0].amount = 16; }), v1_fork, over_,
       "tx with wrong amounts: ins 20, outs 20, rejected for tx id= #"},
      {"repeated key image", v1_with([](transaction &t) {
         // Both inputs now carry the first one's image. It is a valid point, so the refusal can
         // come only from the repeat.
         std::get<cryptonote::txin_to_key>(t.vin[1]).k_image = std::get<cryptonote::txin_to_key>(t.vin[0]).k_image;
       }),
       v1_fork, in_, "tx uses a single key image more than once"},
      {"repeated ring member at 6",
       v1_with([](transaction &t) { std::get<cryptonote::txin_to_key>(t.vin[1]).key_offsets = {5, 0}; }), 6, in_,
       "tx uses duplicate ring members"},
      {"repeated ring member at 5",
       v1_with([](transaction &t) { std::get<cryptonote::txin_to_key>(t.vin[1]).key_offsets = {5, 0}; }), 5,
       nullptr, ""},
      {"ring of one at offset 0", v1_with([](transaction &t) {
         // A zero in first place simply names output 0. A zero further on repeats the member
         // before it, as {5, 0} in the rows above resolves to 5 and 5.
         std::get<cryptonote::txin_to_key>(t.vin[1]).key_offsets = {0};
         t.signatures[1].resize(1);
       }),
       6, nullptr, ""},
      {"identity key image",
       v1_with([](transaction &t) { std::get<cryptonote::txin_to_key>(t.vin[1]).k_image = image_of(rct::identity()); }),
       v1_fork, in_, "tx uses key image not in the valid domain"},
      {"key image of order 8",
       v1_with([&](transaction &t) { std::get<cryptonote::txin_to_key>(t.vin[0]).k_image = image_of(torsion8); }),
       v1_fork, in_, "tx uses key image not in the valid domain"},
      {"key image that is no point",
       v1_with([&](transaction &t) { std::get<cryptonote::txin_to_key>(t.vin[0]).k_image = image_of(no_point); }),
       v1_fork, in_, "tx uses key image not in the valid domain"},
      {"untagged outputs at 16", v1_tx, 16, out_, "tx does not use valid output type(s)"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    const transaction tx = r.make();
    tx_verification_context tvc;
    // Silences everything but fatal lines and the errors of the verify category, so a row without
    // a message can demand an empty log.
    test::log_capture log("*:FATAL,verify:ERROR");
    bool ok = true;
    ASSERT_NO_THROW(ok = core::check_tx_semantic(tx, tvc, r.hf_version));
    EXPECT_EQ(r.flag == nullptr, ok);
    EXPECT_EQ(r.flag != nullptr, tvc.m_verification_failed);
    // For a passing row the flag is null and equals none of the three, so all must be false. For a
    // failing row exactly the named one must be true.
    for (auto f : {in_, out_, over_})
      EXPECT_EQ(f == r.flag, tvc.*f);
    const auto records = log.records();
    if (r.message.empty())
      EXPECT_EQ(0u, records.size());
    else
      EXPECT_EQ(1u, log.count(Level::Error, "verify", with_hash(r.message, tx)));
  }
}

// Calls the three input helpers directly, since the full check refuses a generation input before
// they are reached.
TEST(TxSemantics, InputHelpersRefuseOtherInputKinds)
{
  transaction tx = v1_tx();
  // Added last, so the helpers meet two good inputs before the one they must refuse.
  tx.vin.push_back(cryptonote::txin_gen{});
  tx.signatures.emplace_back();
  test::log_capture log("*:FATAL,cn:ERROR");
  EXPECT_FALSE(core::check_tx_inputs_keyimages_diff(tx));
  EXPECT_FALSE(core::check_tx_inputs_ring_members_diff(tx, 6));
  EXPECT_FALSE(core::check_tx_inputs_keyimages_domain(tx));
  const auto records = log.records();
  ASSERT_EQ(3u, records.size());
  for (const auto &r : records)
    EXPECT_EQ(0u, r.text.rfind("wrong variant type: ", 0)) << r.text;
  // Below version 6 the ring check does not look at the inputs.
  EXPECT_TRUE(core::check_tx_inputs_ring_members_diff(tx, 5));
  // With no inputs there is nothing to repeat, so the answer is true. Empty inputs are refused by
  // a separate check.
  EXPECT_TRUE(core::check_tx_inputs_keyimages_diff(transaction{}));
}

// Each line of the reference output gives a key image in hex, the verdict as 1 or another number,
// and a label. The helper must reach the same verdict on every one.
TEST(TxSemantics, KeyImageDomainAgreesWithLibsodium)
{
  const std::vector<std::string> lines = testref::run("domain");
  // An empty or cut-off list would leave the loop with little to compare, so its length is checked
  // first.
  ASSERT_GT(lines.size(), 40u);
  std::size_t passed = 0;
  for (const std::string &line : lines)
  {
    std::istringstream in(line);
    std::string hex, label;
    int valid = -1;
    in >> hex >> valid >> label;
    SCOPED_TRACE(line);
    const std::vector<std::uint8_t> bytes = testref::unhex(hex);
    ASSERT_EQ(32u, bytes.size());
    transaction tx = v1_tx();
    // The tested image goes into the second input while the first keeps a valid one, so a helper
    // that stopped after the first input would be caught.
    std::memcpy(&std::get<cryptonote::txin_to_key>(tx.vin[1]).k_image, bytes.data(), 32);
    bool ok = false;
    ASSERT_NO_THROW(ok = core::check_tx_inputs_keyimages_domain(tx));
    EXPECT_EQ(valid == 1, ok);
    // Counts the accepted images, so the total below also proves that the list held some valid
    // points and not refusals alone.
    passed += ok;
  }
  // The multiples of the base point pass.
  EXPECT_EQ(4u, passed);
}
}  // namespace
