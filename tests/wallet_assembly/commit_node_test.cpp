// Committing to the test node: the request as an outside JSON reader sees it,
// the node's reasons, what gets recorded, and a payment from A to B mined.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "assembly_fixture.h"
#include "assembly_ref.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/money_format.h"
#include "log_capture.h"
#include "wallet/wallet_errors.h"

namespace
{
using namespace assembly_test;
using testnode::to;

// Sends transactions built by the fixture's wallet through commit_tx and compares three results:
// the request the test node received, the exception or log text that came back, and the wallet's
// own maps and spent flags. Reply hooks rewrite the node's answer to provoke a refusal or an
// acceptance, and an injected fault or a stopped node stands in for transport trouble. A refused
// commit must leave the wallet as it was, so several tests submit one pending transaction
// repeatedly. The closing test does without the fixture: it runs two wallets on its own copy of
// the chain, so that mining there cannot disturb the shared one.
class Commit : public wallet_on_chain
{
protected:
  Commit() : wallet_on_chain(true) {}

  // Builds a payment to Bob at a fixed fee of 100000000 without committing it, so the chosen
  // transfer stays unspent until a test passes the result to commit_tx. The separate tx output is
  // dropped because the tests read the transaction through ptx.tx.
  wallet2::pending_tx built(std::size_t sel, std::uint64_t amount = 5000000000)
  {
    cryptonote::transaction tx;
    wallet2::pending_tx ptx;
    build({to(c.bob.get_keys().m_account_address, amount)}, {sel}, 100000000, tx, ptx);
    return ptx;
  }
  unsigned sends() const { return node.count("/sendrawtransaction"); }
  // The lookup key is the hash of ptx.tx alone. Two pending transactions that share a tx but
  // differ in other members therefore find the same entry.
  bool recorded(const wallet2::pending_tx &ptx) const
  {
    return a->wallet.m_unconfirmed_txs.count(cryptonote::get_transaction_hash(ptx.tx)) != 0;
  }
};

TEST_F(Commit, RequestBodyAndRecord)
{
  const std::size_t sel = a->transfer_at({0, 0});
  const wallet2::pending_tx ptx = built(sel);
  // The capture has to exist before commit_tx runs, since the success message is logged during
  // that call.
  test::log_capture cap("wallet.wallet2:INFO");
  w().commit_tx(ptx);

  std::string body;
  // A later match overwrites an earlier one, so this keeps the last body sent. The check further
  // down that the node holds exactly one sent transaction makes that the only candidate.
  for (const testnode::recorded_request &r : node.requests())
    if (r.route == "/sendrawtransaction")
      body = r.body;
  std::map<std::string, std::string> fields;
  // Each line is cut at its first space: the name goes before it and the whole rest is the value,
  // so a value containing spaces stays intact.
  for (const std::string &line : run_ref("body", body))
    fields[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
  // The reader prints a string value with its JSON quotes, so the expected hex is wrapped in
  // quotes too.
  EXPECT_EQ("\"" + hoxa::to_hex::string(hoxa::to_byte_span(cryptonote::tx_to_blob(ptx.tx))) + "\"",
            fields["tx_as_hex"]);
  // The record leaves out members at their defaults, which a node reads as
  // do_not_relay false and do_sanity_checks true.
  const auto or_default = [&fields](const std::string &k, const std::string &def) {
    // Testing count first keeps operator[] from inserting an empty entry for a member that was
    // left out.
    return fields.count(k) ? fields[k] : def;
  };
  EXPECT_EQ("false", or_default("do_not_relay", "false"));
  EXPECT_EQ("true", or_default("do_sanity_checks", "true"));
  ASSERT_EQ(1u, node.sent().size());

  const crypto::hash txid = cryptonote::get_transaction_hash(ptx.tx);
  ASSERT_EQ(1u, w().m_unconfirmed_txs.count(txid));
  const auto &utd = w().m_unconfirmed_txs.at(txid);
  EXPECT_EQ(amount_of({sel}), utd.m_amount_in);
  EXPECT_EQ(1u, utd.m_dests.size());
  EXPECT_EQ(ptx.change_dts.amount, utd.m_change);
  EXPECT_TRUE(w().m_transfers[sel].m_spent);
  // The input is marked spent as soon as the node accepts the transaction, but no block holds it
  // yet, so the height stays 0.
  EXPECT_EQ(0u, w().m_transfers[sel].m_spent_height);
  EXPECT_TRUE(w().m_tx_keys.at(txid) == ptx.tx_key);
  EXPECT_EQ(1u, w().m_additional_tx_keys.count(txid));

  std::ostringstream id;
  hoxa::to_hex::formatted(id, hoxa::as_byte_span(txid));
  // The expected text is put together after the commit because both balances in it must already
  // reflect the spent input. Reading them before commit_tx would give the old figures and the
  // match would fail.
  const std::string info = "Transaction successfully sent. <" + id.str() + ">\nCommission: " +
                           cryptonote::print_money(ptx.fee) + " (dust sent to dust addr: " +
                           cryptonote::print_money(std::uint64_t{0}) + ")\nBalance: " +
                           cryptonote::print_money(w().balance(0, false)) + "\nUnlocked: " +
                           cryptonote::print_money(w().unlocked_balance(0, false)) +
                           "\nPlease, wait for confirmation for your balance to be unlocked.";
  EXPECT_EQ(1u, cap.count(el::Level::Info, "wallet.wallet2", info));
}

// The node's refusal flags, in order; the status shown only from a trusted node.
TEST_F(Commit, RejectionReasons)
{
  struct row
  {
    const char *name;
    // Each fragment ends in a comma so that it can be placed directly before the "status" member;
    // an empty string still gives valid JSON.
    std::string flags;  // JSON members set true
    std::string reason;
  };
  // The second row names double_spend before low_mixin yet expects "bad ring size" first, so the
  // order of the reasons is the wallet's own and not that of the reply. The last row sets twelve
  // members and expects ten phrases: tx_extra_too_big and nonzero_unlock_time add no text.
  const row rows[] = {
      {"none", "", ""},
      {"two", "\"double_spend\":true,\"low_mixin\":true,", "bad ring size, double spend"},
      {"one", "\"double_spend\":true,", "double spend"},
      {"all ten",
       "\"low_mixin\":true,\"double_spend\":true,\"invalid_input\":true,\"invalid_output\":true,"
       "\"too_few_outputs\":true,\"too_big\":true,\"overspend\":true,\"fee_too_low\":true,"
       "\"sanity_check_failed\":true,\"not_relayed\":true,\"tx_extra_too_big\":true,\"nonzero_unlock_time\":true,",
       "bad ring size, double spend, invalid input, invalid output, too few outputs, too big, overspend, fee too low, "
       "tx sanity check failed, tx was not relayed"},
  };
  const std::size_t sel = a->transfer_at({0, 0});
  // This one transaction serves all eight attempts, four rows under two trust settings. That works
  // because a refusal neither records it nor spends its input.
  const wallet2::pending_tx ptx = built(sel);
  std::string reply;
  // The hook holds reply by reference, so assigning a new string inside the loop changes the next
  // answer without installing the hook again.
  node.set_reply_hook([&reply](const std::string &route, std::string &body) {
    if (route == "/sendrawtransaction")
      body = reply;
  });
  for (const bool trusted : {true, false})
    for (const row &r : rows)
    {
      SCOPED_TRACE(std::string(r.name) + (trusted ? " trusted" : " untrusted"));
      access::trusted_daemon(w()) = trusted;
      // The reply says "untrusted":false in both passes, which leaves the wallet's own trust flag
      // as the thing that decides whether the status text is shown.
      reply = "{" + r.flags + "\"status\":\"Failed\",\"untrusted\":false,\"credits\":0,\"top_hash\":\"\"}";
      try
      {
        w().commit_tx(ptx);
        // Reached only when commit_tx returns normally, which for these replies is a failure.
        ADD_FAILURE();
      }
      catch (const tools::error::tx_rejected &e)
      {
        EXPECT_EQ(r.reason, e.reason());
        // With an untrusted node the status text "Failed" is replaced by the fixed "<error>",
        // while the reasons drawn from the flags stay the same.
        EXPECT_EQ(trusted ? "Failed" : "<error>", e.status());
      }
      EXPECT_FALSE(recorded(ptx));
      EXPECT_FALSE(w().m_transfers[sel].m_spent);
    }
}

// What is kept with the option off, with a null key, and for a stake claim.
TEST_F(Commit, WhatIsStored)
{
  const std::size_t first = a->transfer_at({0, 0});
  // A second transfer is needed because committing the first marks its input as spent.
  const std::size_t second = a->transfer_at({0, 0}, 1);
  wallet2::pending_tx off = built(first);
  wallet2::pending_tx null_key = built(second);
  // The key is cleared after the build, so the transaction itself stays properly signed and just
  // the key handed over for storing is null.
  null_key.tx_key = crypto::null_skey;

  access::store_tx_info(w()) = false;
  w().commit_tx(off);
  const crypto::hash off_id = cryptonote::get_transaction_hash(off.tx);
  ASSERT_TRUE(recorded(off));
  // With the option off an entry still exists, which lets the wallet follow the transaction, but
  // the amount, destinations and payment id in it are blank. The input is marked spent all the
  // same.
  EXPECT_EQ(0u, w().m_unconfirmed_txs.at(off_id).m_amount_in);
  EXPECT_TRUE(w().m_unconfirmed_txs.at(off_id).m_dests.empty());
  EXPECT_TRUE(w().m_unconfirmed_txs.at(off_id).m_payment_id == crypto::null_hash);
  EXPECT_EQ(0u, w().m_tx_keys.count(off_id));
  EXPECT_EQ(0u, w().m_additional_tx_keys.count(off_id));
  EXPECT_TRUE(w().m_transfers[first].m_spent);

  access::store_tx_info(w()) = true;
  w().commit_tx(null_key);
  const crypto::hash null_id = cryptonote::get_transaction_hash(null_key.tx);
  ASSERT_TRUE(recorded(null_key));
  EXPECT_EQ(1u, w().m_unconfirmed_txs.at(null_id).m_dests.size());
  // A null transaction key suppresses both key maps, although the option is on and the
  // destinations were kept.
  EXPECT_EQ(0u, w().m_tx_keys.count(null_id));
  EXPECT_EQ(0u, w().m_additional_tx_keys.count(null_id));

  // A stake claim: its key only, nothing else recorded or spent.
  node.set_reply_hook([](const std::string &route, std::string &body) {
    // The claim below is made by hand and could not pass as a real transaction, so the node's
    // answer is replaced by a plain OK.
    if (route == "/sendrawtransaction")
      body = "{\"status\":\"OK\",\"untrusted\":false,\"credits\":0,\"top_hash\":\"\"}";
  });
  wallet2::pending_tx claim;
  claim.tx.version = 3;
  // A single txin_from_stake input is what sets this transaction apart from the ordinary payments
  // above.
  claim.tx.vin.push_back(cryptonote::txin_from_stake{});
  crypto::public_key ignored;
  crypto::generate_keys(ignored, claim.tx_key);
  // Naming a real, still unspent transfer gives the last check its meaning: commit_tx must leave
  // the transfer's spent flag alone even though the claim lists it.
  claim.selected_transfers = {a->transfer_at({0, 0})};
  const std::size_t unconfirmed = w().m_unconfirmed_txs.size();
  w().commit_tx(claim);
  const crypto::hash claim_id = cryptonote::get_transaction_hash(claim.tx);
  EXPECT_TRUE(w().m_tx_keys.at(claim_id) == claim.tx_key);
  EXPECT_EQ(unconfirmed, w().m_unconfirmed_txs.size());
  EXPECT_FALSE(w().m_transfers[claim.selected_transfers[0]].m_spent);
}

TEST_F(Commit, EncryptedPaymentId)
{
  // This transaction is not sent. get_payment_id gets just the extra field, the key and, later,
  // the destinations, which is all this test fills in.
  wallet2::pending_tx ptx;
  crypto::public_key pub;
  crypto::generate_keys(pub, ptx.tx_key);
  crypto::hash8 clear{{1, 2, 3, 4, 5, 6, 7, 8}};
  crypto::hash8 sealed = clear;
  const cryptonote::account_public_address bob = c.bob.get_keys().m_account_address;
  // Encryption works in place, so clear keeps the original for comparison. It combines Bob's view
  // public key with the transaction's secret key, and decrypting needs the same pair.
  ASSERT_TRUE(w().get_account().get_keys().get_device().encrypt_payment_id(sealed, bob.m_view_public_key, ptx.tx_key));
  std::string nonce;
  cryptonote::set_encrypted_payment_id_to_tx_extra_nonce(nonce, sealed);
  cryptonote::add_extra_nonce_to_tx_extra(ptx.tx.extra, nonce);

  test::log_capture cap("wallet.wallet2:WARNING");
  // With no destination there is no view key to decrypt with, so the result is the null hash plus
  // one warning, not an exception.
  EXPECT_TRUE(w().get_payment_id(ptx) == crypto::null_hash);
  EXPECT_EQ(1u, cap.count(el::Level::Warning, "wallet.wallet2",
                          "Encrypted payment id found, but no destinations public key, cannot decrypt"));
  // The destination supplies Bob's view key; its amount of 1 plays no part in the decryption.
  ptx.dests = {to(bob, 1)};
  crypto::hash expected{};
  // An 8-byte id comes back in the first 8 bytes of a 32-byte hash with the other 24 zero: 1, 2,
  // up to 8, then zeros.
  std::memcpy(expected.data, clear.data, 8);
  EXPECT_TRUE(w().get_payment_id(ptx) == expected);

  crypto::hash plain{};
  // Marking the last byte shows that all 32 bytes of an unencrypted id are returned, not merely
  // the leading 8.
  plain.data[31] = 9;
  ptx.tx.extra = testnode::extra_with_payment_id(plain);
  EXPECT_TRUE(w().get_payment_id(ptx) == plain);
}

// A list stops at its first refusal; a bad index sends nothing; a node that
// is down or busy leaves everything as it was.
TEST_F(Commit, FailuresRecordNothing)
{
  const wallet2::pending_tx one = built(a->transfer_at({0, 0}));
  const wallet2::pending_tx two = built(a->transfer_at({0, 0}, 1));
  const wallet2::pending_tx three = built(a->transfer_at({0, 0}, 2));
  unsigned calls = 0;
  node.set_reply_hook([&calls](const std::string &route, std::string &body) {
    // The route is tested first, so other requests do not advance the counter and it is the second
    // send that gets refused.
    if (route == "/sendrawtransaction" && ++calls == 2)
      body = "{\"status\":\"Failed\",\"fee_too_low\":true,\"untrusted\":false,\"credits\":0,\"top_hash\":\"\"}";
  });
  EXPECT_THROW(w().commit_tx(std::vector<wallet2::pending_tx>{one, two, three}), tools::error::tx_rejected);
  EXPECT_TRUE(recorded(one));
  EXPECT_FALSE(recorded(two));
  EXPECT_FALSE(recorded(three));
  // Two sends, not three: the first was accepted and stays recorded, the second was refused, and
  // the third was not tried.
  EXPECT_EQ(2u, calls);
  node.set_reply_hook(nullptr);

  wallet2::pending_tx bad = three;
  // Valid indexes run from 0 to size - 1, so the size itself is the smallest bad one.
  bad.selected_transfers.push_back(w().m_transfers.size());
  const unsigned before = sends();
  EXPECT_NE(std::string::npos, failure<tools::error::wallet_internal_error>([&] { w().commit_tx(bad); })
                                   .find("Bad output index in selected transfers: " +
                                         std::to_string(w().m_transfers.size())));
  // An unchanged send count shows that the indexes are checked before the request goes out.
  // Checking afterwards could leave a transaction with the node that the wallet knows nothing
  // about.
  EXPECT_EQ(before, sends());
  EXPECT_FALSE(recorded(bad));

  testnode::fault busy;
  busy.kind = testnode::fault_kind::status;
  // This status raises daemon_busy and not tx_rejected, so a caller can tell a node that should be
  // tried again from a refused transaction.
  busy.status = "BUSY";
  node.inject("/sendrawtransaction", busy);
  EXPECT_THROW(w().commit_tx(three), tools::error::daemon_busy);
  EXPECT_FALSE(recorded(three));
  // Stopping the node comes last because every step above needs it to answer.
  node.stop();
  EXPECT_THROW(w().commit_tx(three), tools::error::no_connection_to_daemon);
  EXPECT_FALSE(recorded(three));
  EXPECT_FALSE(w().m_transfers[three.selected_transfers[0]].m_spent);
}

// A pays B, the node mines it, both refresh; sending it again is a double spend.
TEST(CommitEndToEnd, PaymentMinedAndSeen)
{
  funded_chain &shared = shared_chain();
  // Mining adds a block, so the test works on a copy and leaves the shared chain unchanged for
  // other tests.
  testnode::core_chain chain(testnode::copy_of(shared.chain));
  testnode::test_node node(chain);
  ASSERT_TRUE(node.start());
  node_wallet a(shared.alice, node.port()), b(shared.bob, node.port());
  a.refresh();
  b.refresh();
  // Both of A's accounts are summed, and the same sum is taken after the refresh, so the
  // comparison does not depend on which account holds the change.
  const std::uint64_t a_before = a.wallet.balance(0, false) + a.wallet.balance(1, false);
  const std::uint64_t b_before = b.wallet.balance(0, false);

  const std::size_t sel = a.transfer_at({0, 0});
  // The ring has 16 members, the real output and 15 others, which matches the 15 passed to
  // transfer_selected_rct below.
  std::vector<std::vector<wallet2::ring_member_entry>> outs{
      shared.ring_for(a.wallet.m_transfers[sel].m_global_output_index, 16)};
  std::unordered_set<crypto::public_key> checked;
  cryptonote::transaction tx;
  wallet2::pending_tx ptx;
  const std::uint64_t amount = 4321000000, fee = 100000000;
  a.wallet.transfer_selected_rct({to(shared.bob.get_keys().m_account_address, amount)}, {sel}, 15, outs, checked, fee,
                                 {}, tx, ptx, {rct::RangeProofType::padded_bulletproof, 4}, true);
  EXPECT_TRUE(a.wallet.sanity_check({ptx}, {to(shared.bob.get_keys().m_account_address, amount)}, {}));
  a.wallet.commit_tx(ptx);
  const crypto::hash txid = cryptonote::get_transaction_hash(tx);
  ASSERT_EQ(1u, a.wallet.m_unconfirmed_txs.count(txid));

  {
    // The inner block ends the hold before the wallets refresh through the node.
    const auto hold = node.hold_chain();
    // The result of 1 is the single pooled payment. The block is mined to a throwaway address, so
    // its reward stays out of both balances.
    EXPECT_EQ(1u, node.mine_pool(chain, testnode::throwaway_address()));
  }
  a.refresh();
  b.refresh();
  EXPECT_EQ(b_before + amount, b.wallet.balance(0, false));
  // A loses the amount and the fee, 4321000000 + 100000000 = 4421000000, while B gains exactly
  // 4321000000.
  EXPECT_EQ(a_before - amount - fee, a.wallet.balance(0, false) + a.wallet.balance(1, false));
  // The refresh moves the transaction from the unconfirmed map to the confirmed one; it must not
  // remain in both.
  EXPECT_EQ(0u, a.wallet.m_unconfirmed_txs.count(txid));
  EXPECT_EQ(1u, a.wallet.m_confirmed_txs.count(txid));

  try
  {
    // The input's key image is on the chain by now, so the node refuses the identical transaction.
    a.wallet.commit_tx(ptx);
    ADD_FAILURE();
  }
  catch (const tools::error::tx_rejected &e)
  {
    EXPECT_EQ("double spend", e.reason());
  }
}
} // namespace
