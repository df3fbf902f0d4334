// RingCT assembly against a node core's chain: every build passes both
// verifiers with the chain's own ring members, and an outside decoder finds
// each payee's amount with the payee's view key.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "assembly_fixture.h"
#include "assembly_ref.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/hex.h"
#include "log_capture.h"
#include "ringct/rctOps.h"
#include "view_decode.h"
#include "wallet/wallet_errors.h"

namespace
{
using namespace assembly_test;
using testnode::to;

// The spend key selects whose outputs are reported, so one view key can be asked about several
// subaddresses in turn.
std::map<std::size_t, std::uint64_t> decode(const cryptonote::transaction &tx, const crypto::secret_key &view,
                                            const crypto::public_key &spend)
{
  return view_decode::decode(ASSEMBLY_REF_SCRIPT, tx, view, spend);
}
// An empty map gives 0, so a party with no output in the transaction can be compared like the
// others.
std::uint64_t sum(const std::map<std::size_t, std::uint64_t> &m)
{
  std::uint64_t s = 0;
  for (const auto &e : m)
    s += e.second;
  return s;
}

class RingctAssembly : public wallet_on_chain
{
};

// Each row: the inputs, the payees, and where the change must land.
TEST_F(RingctAssembly, ChangeCasesVerifyAndDecode)
{
  const std::size_t main0 = a->transfer_at({0, 0});
  const std::size_t main1 = a->transfer_at({0, 0}, 1);
  const std::size_t acct1 = a->transfer_at({1, 0});
  const std::size_t sub01 = a->transfer_at({0, 1});
  const std::uint64_t fee = 100000000;
  const cryptonote::account_public_address bob = c.bob.get_keys().m_account_address;
  const cryptonote::account_public_address carol = c.carol.get_keys().m_account_address;

  struct row
  {
    const char *name;
    std::vector<std::size_t> sel;
    // payee amounts as a share of what the inputs hold less the fee; 0: all of it
    std::vector<std::pair<cryptonote::account_public_address, std::uint64_t>> payees;
    bool change;
    cryptonote::subaddress_index change_at;
  };
  const std::uint64_t some = 1000000000;
  const row rows[] = {
      {"change to the main address", {main0}, {{bob, some}}, true, {0, 0}},
      {"no change, one payee: a dummy output", {main0}, {{bob, 0}}, false, {}},
      {"no change, two payees: no change output", {main0, main1}, {{bob, some}, {carol, 0}}, false, {}},
      {"change of account 1 to its (1, 0)", {acct1}, {{bob, some}}, true, {1, 0}},
      {"change of a subaddress input to (0, 0)", {sub01, main0}, {{bob, some}, {carol, some}}, true, {0, 0}},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    std::vector<cryptonote::tx_destination_entry> dsts;
    std::uint64_t paid = 0;
    for (const auto &p : r.payees)
    {
      // A 0 takes what is left after the fee and the payees before it, so it has to come last in
      // its row. With inputs of 500, a fee of 10 and Bob at 100, Carol's 0 becomes 390 and the
      // change is 0.
      const std::uint64_t amount = p.second ? p.second : amount_of(r.sel) - fee - paid;
      dsts.push_back(to(p.first, amount));
      paid += amount;
    }
    cryptonote::transaction tx;
    wallet2::pending_tx ptx;
    build(dsts, r.sel, fee, tx, ptx);
    EXPECT_TRUE(testnode::verify_signatures(c.chain, tx));
    EXPECT_EQ(fee, tx.rct_signatures.txnFee);

    const std::uint64_t change = amount_of(r.sel) - fee - paid;
    EXPECT_EQ(change, ptx.change_dts.amount);
    // One payee gives two outputs either way, the second being change or the dummy. Two payees
    // give three outputs with change and two without.
    std::size_t expected_outs = dsts.size() + (r.change || dsts.size() == 1 ? 1 : 0);
    EXPECT_EQ(expected_outs, tx.vout.size());

    // Bob finds exactly what he was paid; Carol likewise.
    std::uint64_t to_bob = 0, to_carol = 0;
    // Whatever does not go to Bob is counted as Carol's, which holds because the rows pay nobody
    // else.
    for (const auto &d : dsts)
      (d.addr == bob ? to_bob : to_carol) += d.amount;
    EXPECT_EQ(to_bob, sum(decode(tx, c.bob.get_keys().m_view_secret_key, bob.m_spend_public_key)));
    EXPECT_EQ(to_carol, sum(decode(tx, c.carol.get_keys().m_view_secret_key, carol.m_spend_public_key)));

    // Alice finds the change at the right subaddress and nothing else.
    for (const cryptonote::subaddress_index i :
         {cryptonote::subaddress_index{0, 0}, cryptonote::subaddress_index{1, 0}})
    {
      // Alice's subaddresses share her one view secret key, so the spend public key alone tells
      // (0, 0) from (1, 0).
      const crypto::public_key spend = c.address_of(c.alice, i).m_spend_public_key;
      const std::uint64_t found = sum(decode(tx, c.alice.get_keys().m_view_secret_key, spend));
      const bool here = r.change && i.major == r.change_at.major && i.minor == r.change_at.minor;
      EXPECT_EQ(here ? change : 0, found) << i.major << "/" << i.minor;
    }
    if (r.change)
    {
      EXPECT_TRUE(ptx.change_dts.addr == c.address_of(c.alice, r.change_at));
      // Looking at the major index is enough here, because each row with change expects it at
      // minor 0.
      EXPECT_EQ(r.change_at.major != 0, ptx.change_dts.is_subaddress);
    }
    else if (dsts.size() == 1)
    {
      // The dummy output: an address nobody here holds.
      EXPECT_FALSE(ptx.change_dts.addr == bob);
      EXPECT_FALSE(ptx.change_dts.addr == c.alice.get_keys().m_account_address);
      EXPECT_EQ(0u, ptx.change_dts.amount);
      // The dummy counts in splitted_dsts, while dests, checked below, holds the payees alone.
      EXPECT_EQ(2u, ptx.construction_data.splitted_dsts.size());
    }

    // The record as the later steps read it.
    EXPECT_EQ(fee, ptx.fee);
    EXPECT_EQ(0u, ptx.dust);
    EXPECT_FALSE(ptx.dust_added_to_fee);
    EXPECT_EQ(cryptonote::get_transaction_hash(tx), cryptonote::get_transaction_hash(ptx.tx));
    EXPECT_EQ(dsts.size(), ptx.dests.size());
    EXPECT_TRUE(ptx.construction_data.use_rct);
    EXPECT_EQ(rct::RangeProofType::padded_bulletproof, ptx.construction_data.rct_config.range_proof_type);
    // This and the view-tag check ask the wallet's fork rules instead of fixing a value. Their
    // margins differ, -10 against 0, so near the fork to version 15 one may hold without the
    // other.
    EXPECT_EQ(w().use_fork_rules(15, -10) ? 4 : 3, ptx.construction_data.rct_config.bp_version);
    EXPECT_EQ(w().use_fork_rules(15, 0), ptx.construction_data.use_view_tags);
    EXPECT_EQ(tx.extra, ptx.construction_data.extra);
    EXPECT_EQ(0u, ptx.construction_data.unlock_time);
    // The first input can speak for all of them, since a build that mixes accounts is refused.
    EXPECT_EQ(a->wallet.m_transfers[r.sel[0]].m_subaddr_index.major, ptx.construction_data.subaddr_account);
    // A set, because inputs may share a subaddress: main0 with main1 gives {0}, sub01 with main0
    // gives {0, 1}.
    std::set<std::uint32_t> minors;
    for (const std::size_t i : r.sel)
      minors.insert(a->wallet.m_transfers[i].m_subaddr_index.minor);
    EXPECT_EQ(minors, ptx.construction_data.subaddr_indices);
    EXPECT_FALSE(ptx.tx_key == crypto::null_skey);
    EXPECT_TRUE(ptx.multisig_tx_key_entropy == crypto::null_skey);
    EXPECT_TRUE(ptx.multisig_sigs.empty());
  }
}

// Inputs spending c, a, b give ins_order (2, 0, 1); the sources keep the
// caller's order; the key-image text names each input with one blank after it.
TEST_F(RingctAssembly, InputOrderAndKeyImageText)
{
  std::vector<std::size_t> three{a->transfer_at({0, 0}), a->transfer_at({0, 0}, 1), a->transfer_at({0, 0}, 2)};
  const std::uint64_t fee = 100000000;
  const cryptonote::tx_destination_entry pay = to(c.bob.get_keys().m_account_address, 1000000000);
  cryptonote::transaction tx;
  wallet2::pending_tx first;
  // Inputs are ordered by key image, which depends on randomly generated keys, so this first build
  // serves only to learn the order of these three.
  build({pay}, three, fee, tx, first);
  // The built order of these three; call again so that it reads (c, a, b).
  const std::vector<std::uint64_t> built(first.selected_transfers.begin(), first.selected_transfers.end());
  // A rotation and not a swap, because a swap is its own inverse and would hide an order applied
  // backwards. With 7, 8, 9 as the built order the caller passes 8, 9, 7, and expected takes
  // positions 2, 0, 1 of that, which is 7, 8, 9 again.
  const std::vector<std::size_t> caller{built[1], built[2], built[0]};
  wallet2::pending_tx ptx;
  build({pay}, caller, fee, tx, ptx);
  EXPECT_TRUE(testnode::verify_signatures(c.chain, tx));
  const std::vector<std::uint64_t> expected{caller[2], caller[0], caller[1]};
  EXPECT_EQ(expected, ptx.selected_transfers);
  EXPECT_EQ(expected, ptx.construction_data.selected_transfers);
  std::string text;
  for (std::size_t n = 0; n < tx.vin.size(); ++n)
  {
    const auto &in = std::get<cryptonote::txin_to_key>(tx.vin[n]);
    // Ties selected_transfers to the transaction itself: entry n must name the transfer that input
    // n really spends.
    EXPECT_TRUE(in.k_image == a->wallet.m_transfers[ptx.selected_transfers[n]].m_key_image);
    text += "<" + hex_of(&in.k_image, 32) + "> ";
  }
  EXPECT_EQ(text, ptx.key_images);
  ASSERT_EQ(3u, ptx.construction_data.sources.size());
  for (std::size_t i = 0; i < 3; ++i)
  {
    const auto &src = ptx.construction_data.sources[i];
    // real_output is a position within the ring, not a chain index, so the global index has to be
    // looked up through outputs.
    EXPECT_EQ(a->wallet.m_transfers[caller[i]].m_global_output_index, src.outputs[src.real_output].first);
  }
}

// A ring longer than the ring size gives only its first members; the same
// rings come back unchanged; at the weight limit the build is refused.
TEST_F(RingctAssembly, LongerRingsReuseAndWeightLimit)
{
  const std::size_t sel = a->transfer_at({0, 0});
  const std::uint64_t own = a->wallet.m_transfers[sel].m_global_output_index;
  auto outs = rings({sel}, 22);
  // Keep the own output among the first sixteen.
  const auto own_at = std::find_if(outs[0].begin(), outs[0].end(),
                                   [&](const wallet2::ring_member_entry &e) { return std::get<0>(e) == own; });
  // The ring is sorted and holds the lowest indices, so an own index below 22 is also its
  // position. From 16 on it would be cut off with the six extra members, and the build would lack
  // its real output.
  ASSERT_LT(own_at - outs[0].begin(), 16);
  const auto given = outs;
  std::unordered_set<crypto::public_key> checked;
  cryptonote::transaction tx;
  wallet2::pending_tx ptx;
  const cryptonote::tx_destination_entry pay = to(c.bob.get_keys().m_account_address, 1000000000);
  w().transfer_selected_rct({pay}, {sel}, 15, outs, checked, 100000000, {}, tx, ptx,
                            {rct::RangeProofType::padded_bulletproof, 4}, true);
  EXPECT_TRUE(outs == given);
  const auto &in = std::get<cryptonote::txin_to_key>(tx.vin[0]);
  std::vector<std::uint64_t> first16;
  for (std::size_t i = 0; i < 16; ++i)
    first16.push_back(std::get<0>(given[0][i]));
  // The input holds each index as the distance from the one before: offsets 3, 2, 4 stand for 3,
  // 5, 9. They must be made absolute before they compare with the given indices.
  EXPECT_EQ(first16, cryptonote::relative_output_offsets_to_absolute(in.key_offsets));
  EXPECT_TRUE(testnode::verify_signatures(c.chain, tx));

  const std::uint64_t weight = cryptonote::get_transaction_weight(tx);
  // The limit is exclusive: a weight of 2000 is refused under a limit of 2000 and passes under
  // 2001. This relies on repeated builds of the same payment weighing the same, which the last
  // check confirms.
  access::weight_limit(w()) = weight;
  EXPECT_THROW(w().transfer_selected_rct({pay}, {sel}, 15, outs, checked, 100000000, {}, tx, ptx,
                                         {rct::RangeProofType::padded_bulletproof, 4}, true),
               tools::error::tx_too_big);
  access::weight_limit(w()) = weight + 1;
  w().transfer_selected_rct({pay}, {sel}, 15, outs, checked, 100000000, {}, tx, ptx,
                            {rct::RangeProofType::padded_bulletproof, 4}, true);
  EXPECT_EQ(weight, cryptonote::get_transaction_weight(tx));
}

// Refusals in the order they are met; none touches ptx, and the two-account
// case asks the node nothing.
TEST_F(RingctAssembly, Refusals)
{
  const std::size_t main0 = a->transfer_at({0, 0});
  const std::size_t acct1 = a->transfer_at({1, 0});
  const cryptonote::account_public_address bob = c.bob.get_keys().m_account_address;
  const std::uint64_t held = amount_of({main0});
  const rct::RCTConfig cfg{rct::RangeProofType::padded_bulletproof, 4};
  // A fixed limit with plenty of room keeps tx_too_big from standing in for the refusal that a row
  // expects.
  access::weight_limit(w()) = 1000000;

  struct row
  {
    const char *name;
    std::vector<cryptonote::tx_destination_entry> dsts;
    std::vector<std::size_t> sel;
    std::uint64_t fee;
    std::function<std::vector<std::vector<wallet2::ring_member_entry>>()> outs;
    std::string what;
  };
  // The inner lambda copies sel and size, because both are parameters that are gone once given
  // returns, while the rings are made only when the row runs.
  const auto given = [&](std::vector<std::size_t> sel, std::size_t size) { return [=] { return rings(sel, size); }; };
  const auto none = [] { return std::vector<std::vector<wallet2::ring_member_entry>>{}; };
  // Several rows sit right at their border. In the overflow row the payees alone reach UINT64_MAX
  // without wrapping, and the fee of 1 tips the sum over. In the not-enough row the payee takes
  // all that is held, so the fee leaves it short by 1. With a fake_outputs_count of 15 a ring
  // needs 16 members, so 15 is one too few.
  const std::vector<row> rows{
      {"no payee", {}, {main0}, 1, given({main0}, 16), "transaction has no destination"},
      {"zero amount", {to(bob, 1), to(bob, 0)}, {main0}, 1, given({main0}, 16), "destination amount is zero"},
      {"overflow", {to(bob, UINT64_MAX - 5), to(bob, 5)}, {main0}, 1, given({main0}, 16), "transaction sum + fee exceeds"},
      {"not enough", {to(bob, held)}, {main0}, 1, given({main0}, 16), "not enough unlocked money"},
      {"two accounts", {to(bob, 1)}, {main0, acct1}, 1, none, "the tx uses funds from multiple accounts"},
      {"fewer rings than inputs", {to(bob, 1)}, {main0, a->transfer_at({0, 0}, 1)}, 1, given({main0}, 16),
       "outs.size() < out_index + 1"},
      {"a ring of fake_outputs_count members", {to(bob, 1)}, {main0}, 1, given({main0}, 15),
       "fake_outputs_count > random outputs found"},
      {"a ring without the own output", {to(bob, 1)}, {main0}, 1,
       [&] {
         // The own member swapped for an output no ring of 16 here reaches.
         auto outs = rings({main0}, 16);
         // output() gives null past the end, so far stops at the last amount-0 output. Rings draw
         // on the lowest indices, which keeps that one out of them.
         std::uint64_t far = 0;
         while (c.chain.output(0, far + 1))
           ++far;
         const testnode::chain_output *o = c.chain.output(0, far);
         for (auto &m : outs[0])
           if (std::get<0>(m) == a->wallet.m_transfers[main0].m_global_output_index)
             m = wallet2::ring_member_entry{far, o->key, o->commitment};
         return outs;
       },
       "real output not found"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    // r.outs() reads the chain object directly and not through the node, so the count moves only
    // if the build itself sends a request. It is compared for every row, not just the two-account
    // one.
    const unsigned before = node.requests().size();
    auto outs = r.outs();
    std::unordered_set<crypto::public_key> checked;
    cryptonote::transaction tx;
    wallet2::pending_tx ptx;
    // Any standard exception is accepted here, so the message alone tells the refusals apart. A
    // build that goes through yields "no failure", which contains none of the expected texts.
    const std::string what = failure<std::exception>([&] {
      w().transfer_selected_rct(r.dsts, r.sel, 15, outs, checked, r.fee, {}, tx, ptx, cfg, true);
    });
    EXPECT_NE(std::string::npos, what.find(r.what)) << what;
    EXPECT_TRUE(ptx.selected_transfers.empty() && ptx.key_images.empty() && ptx.tx_key == crypto::null_skey);
    EXPECT_EQ(before, node.requests().size());
  }

  // Found money exactly equal to what is needed is enough.
  auto outs = rings({main0});
  std::unordered_set<crypto::public_key> checked;
  cryptonote::transaction tx;
  wallet2::pending_tx ptx;
  // held - 100 plus the fee of 100 uses the input to the last unit; the not-enough row above asks
  // for one unit more than is held and fails.
  w().transfer_selected_rct({to(bob, held - 100)}, {main0}, 15, outs, checked, 100, {}, tx, ptx, cfg, true);
  EXPECT_EQ(0u, ptx.change_dts.amount);
}

// The real member of each ring is written at Debug only.
TEST_F(RingctAssembly, SourceLineOnlyAtDebug)
{
  const std::size_t sel = a->transfer_at({0, 0});
  const cryptonote::tx_destination_entry pay = to(c.bob.get_keys().m_account_address, 1000000000);
  for (const char *rules : {"*:WARNING", "*:DEBUG"})
  {
    SCOPED_TRACE(rules);
    // A new capture for each pass keeps the lines of one rule set out of the other's count.
    test::log_capture cap(rules);
    cryptonote::transaction tx;
    wallet2::pending_tx ptx;
    build({pay}, {sel}, 100000000, tx, ptx);
    std::size_t lines = 0;
    for (const test::log_record &rec : cap.records())
      if (rec.text.find("real_output=") != std::string::npos)
      {
        ++lines;
        EXPECT_EQ(el::Level::Debug, rec.level);
        EXPECT_EQ("wallet.wallet2", rec.category);
        // Position 0 is required, so the line must begin with the amount and not merely contain
        // it.
        EXPECT_EQ(0u, rec.text.find("amount=" + cryptonote::print_money(a->wallet.m_transfers[sel].amount()) +
                                    ", real_output="));
      }
    // One input gives one line at DEBUG and none at WARNING. The count is needed because the
    // checks inside the loop would also pass if no line were found.
    EXPECT_EQ(std::string(rules) == "*:DEBUG" ? 1u : 0u, lines);
  }
}
} // namespace
