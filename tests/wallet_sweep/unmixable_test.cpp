// Unmixable outputs on a chain below RingCT, whose coinbase outputs carry
// clear amounts: the histogram requests, the selection, the sweep to the
// wallet's own address and an older-form transfer the node verifies.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_set>

#include "cryptonote_basic/amount_digits.h"
#include "cryptonote_basic/money_format.h"
#include "ringct/rctOps.h"
#include "sweep_fixture.h"

namespace
{
using namespace sweep_test;

// Forks 1 and 3 only: no RingCT, rings of at least 3, per-kB fees.
struct old_chain
{
  cryptonote::account_base alice, bob;
  testnode::chain_builder chain{cryptonote::TESTNET};
  // Each pair is a fork version and the height it starts at: version 1 holds for block 0 alone,
  // version 3 from block 1 on. The tests hand the same table to the node, so wallet and chain
  // agree on the rules.
  const std::vector<std::pair<std::uint8_t, std::uint64_t>> forks{{1, 0}, {3, 1}};

  old_chain()
  {
    alice.generate();
    bob.generate();
    chain.set_fork_table(forks);
    // Alice's blocks come first, so block 1, which pay_alice_rare_amounts spends, is hers.
    chain.add_blocks(6, alice.get_keys().m_account_address);
    // Seventy blocks on top carry Alice's coinbases past their 60-block lock before one of them is
    // spent.
    chain.add_blocks(70, testnode::throwaway_address());
    // Alice pays herself 1234567 in seven pieces no other output shares;
    // four of them are below the base fee.
    chain.add_block(testnode::throwaway_address(), {pay_alice_rare_amounts()});
    // Twelve more blocks put the payment beyond the ten-block depth that unlocked_count and the
    // wallet ask for.
    chain.add_blocks(12, testnode::throwaway_address());
  }

  // Spends the coinbase output of block 1 without decoys and pays all but the fee back to Alice in
  // single-digit pieces. It reads alice and chain, so it can run only once the blocks above exist
  // and are deep enough.
  cryptonote::transaction pay_alice_rare_amounts() const
  {
    const cryptonote::account_keys &keys = alice.get_keys();
    const testnode::chain_block &mined = chain.block_at(1);
    const cryptonote::transaction &coinbase = mined.blk.miner_tx;
    cryptonote::tx_source_entry src;
    src.amount = coinbase.vout[0].amount;
    crypto::public_key out_key;
    cryptonote::get_output_public_key(coinbase.vout[0], out_key);
    // The ring has this one member: its index among the chain's outputs, its key and, because the
    // amount is clear, a commitment to that amount with no secret mask. real_output below is a
    // position in this one-entry list, hence 0.
    src.outputs.push_back({mined.output_indices[0][0], rct::ctkey{rct::pk2rct(out_key), rct::zeroCommit(src.amount)}});
    src.real_output = 0;
    src.real_out_tx_key = cryptonote::get_tx_pub_key_from_extra(coinbase);
    src.real_output_in_tx_index = 0;
    src.rct = false;
    std::vector<cryptonote::tx_source_entry> sources{src};
    std::vector<cryptonote::tx_destination_entry> dests;
    const auto pay = [&](std::uint64_t a) { dests.push_back(testnode::to(keys.m_account_address, a)); };
    // No destination carries the fee. It is what the inputs hold beyond the outputs, so it has to
    // be subtracted from the remainder two lines down.
    const std::uint64_t rare = 1234567, fee = 10000000;
    // With a dust threshold of 0 no digits are merged: 1234567 becomes 7, 60, 500, 4000, 30000,
    // 200000 and 1000000. The same callback takes chunks and dust, so no piece can be lost either
    // way.
    cryptonote::decompose_amount_into_digits(rare, 0, pay, pay);
    cryptonote::decompose_amount_into_digits(src.amount - rare - fee, 0, pay, pay);
    // The spent output was paid to the main address, so the main spend key is the one entry needed
    // to recognise it.
    std::unordered_map<crypto::public_key, cryptonote::subaddress_index> subaddresses{
        {keys.m_account_address.m_spend_public_key, {0, 0}}};
    cryptonote::transaction tx;
    crypto::secret_key tx_key;
    std::vector<crypto::secret_key> additional;
    // The first false asks for a transaction without RingCT, which is what this chain's forks
    // accept.
    if (!cryptonote::construct_tx_and_get_tx_key(keys, subaddresses, sources, dests, std::nullopt, {}, tx, tx_key,
                                                 additional, false, {rct::RangeProofType::borromean, 0}, false))
      throw std::runtime_error("the rare amounts could not be paid");
    return tx;
  }

  // Outputs of that amount the chain holds unlocked (ten blocks deep).
  std::uint64_t unlocked_count(std::uint64_t amount) const
  {
    std::uint64_t n = 0;
    // Outputs are numbered from 0 within their amount, and a null pointer ends the walk. An output
    // at height 77 counts from chain height 87 on, since 77 + 10 <= 87.
    for (std::uint64_t i = 0; const testnode::chain_output *o = chain.output(amount, i); ++i)
      n += o->height + 10 <= chain.height();
    return n;
  }
};

// Built on the first call and then shared by the tests of this process, so a test that mines has
// to work on its own copy of the chain.
old_chain &shared_old_chain()
{
  static old_chain c;
  return c;
}

// An empty list is left out of the body: it reads back as "[]".
std::map<std::string, std::string> params_of(const std::string &body)
{
  std::map<std::string, std::string> out{{"amounts", "[]"}};
  for (const std::string &line : testref::run_script(SWEEP_REF_SCRIPT, "params", body))
  {
    // Splits at the first space only, so a list keeps its inner spaces: "amounts [5, 7]" gives the
    // key amounts and the value "[5, 7]".
    const std::size_t space = line.find(' ');
    out[line.substr(0, space)] = line.substr(space + 1);
  }
  return out;
}

// Later matches overwrite earlier ones, so the newest request wins. The result is empty if the
// route was not asked, so call it right after the query under test.
std::string last_body(const testnode::test_node &node, const std::string &route)
{
  std::string body;
  for (const testnode::recorded_request &r : node.requests())
    if (r.route == route)
      body = r.body;
  return body;
}

// Gives each test a node and a wallet of its own over the shared chain. Tests may therefore edit
// the wallet's transfers, flags and limits freely, but must leave the chain as it is.
class Unmixable : public ::testing::Test
{
protected:
  void SetUp() override
  {
    node.set_fee(1);
    node.set_fork_table(c.forks);
    ASSERT_TRUE(node.start());
    a = std::make_unique<node_wallet>(c.alice, node.port());
    a->wallet.allow_mismatched_daemon_version(true);
    a->refresh();
    ASSERT_FALSE(a->transfers().empty());
    // Clear amounts are a precondition for the tests below: a RingCT output would be looked up as
    // amount 0 and could not count as unmixable.
    for (const auto &td : a->transfers())
      ASSERT_FALSE(td.is_rct());
  }

  wallet2 &w() { return a->wallet; }

  // What the wallet should find: unlocked, unspent outputs whose amount has
  // fewer than three unlocked instances on the chain.
  std::vector<std::size_t> expected_unmixable()
  {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < a->transfers().size(); ++i)
    {
      const auto &td = a->transfers()[i];
      // Three is the smallest ring here, the real output plus two decoys. The count includes the
      // output itself, so a rare piece with a count of 1 has no decoy at all. Indices come out
      // ascending, which lets the tests compare whole vectors with the wallet's.
      if (!td.m_spent && !td.m_frozen && w().is_transfer_unlocked(td) && c.unlocked_count(td.amount()) < 3)
        out.push_back(i);
    }
    return out;
  }

  // Must stay above node, whose initializer reads c.chain; members are initialized in the order
  // they are declared.
  old_chain &c = shared_old_chain();
  testnode::test_node node{c.chain};
  std::unique_ptr<node_wallet> a;
};

TEST_F(Unmixable, NoOutputsNoRequest)
{
  // Nothing on the chain pays Bob, so both calls have to return before they ask the node anything.
  node_wallet b(c.bob, node.port());
  b.wallet.allow_mismatched_daemon_version(true);
  b.refresh();
  ASSERT_TRUE(b.transfers().empty());
  const unsigned before = node.count("json_rpc:get_output_histogram");
  EXPECT_TRUE(b.wallet.select_available_unmixable_outputs().empty());
  EXPECT_TRUE(b.wallet.create_unmixable_sweep_transactions().empty());
  EXPECT_EQ(before, node.count("json_rpc:get_output_histogram"));
}

TEST_F(Unmixable, SelectionAgainstTheChainAndTheRequests)
{
  // Ties the literal 3 in expected_unmixable and in the request checks to the wallet's own
  // minimum.
  ASSERT_EQ(3u, w().get_min_ring_size());
  const std::vector<std::size_t> expected = expected_unmixable();
  ASSERT_FALSE(expected.empty());
  // Some outputs must fall outside the selection, or a wallet that simply returned everything
  // would pass.
  ASSERT_LT(expected.size(), a->transfers().size());
  EXPECT_EQ(expected, w().select_available_unmixable_outputs());
  const std::map<std::string, std::string> asked = params_of(last_body(node, "json_rpc:get_output_histogram"));
  std::string own = "[";
  for (const std::uint64_t amount : w().get_unspent_amounts_vector(false))
    own += (own.size() > 1 ? ", " : "") + std::to_string(amount);
  own += "]";
  EXPECT_EQ(own, asked.at("amounts"));
  EXPECT_EQ("3", asked.at("min_count"));
  EXPECT_EQ("0", asked.at("max_count"));
  EXPECT_EQ("true", asked.at("unlocked"));
  EXPECT_EQ("0", asked.at("recent_cutoff"));

  // Mixable: the complement among the unlocked outputs; a trusted node is
  // asked about the wallet's amounts, an untrusted one for everything.
  const std::vector<std::size_t> trusted = w().select_available_mixable_outputs();
  EXPECT_EQ(own, params_of(last_body(node, "json_rpc:get_output_histogram")).at("amounts"));
  // node_wallet starts with a trusted daemon; clearing the flag changes what is asked, while the
  // answer must stay the same.
  access::trusted_daemon(w()) = false;
  const std::vector<std::size_t> untrusted = w().select_available_mixable_outputs();
  EXPECT_EQ("[]", params_of(last_body(node, "json_rpc:get_output_histogram")).at("amounts"));
  EXPECT_EQ(trusted, untrusted);
  // The unmixable query asks about own amounts even of an untrusted node.
  EXPECT_EQ(expected, w().select_available_unmixable_outputs());
  EXPECT_EQ(own, params_of(last_body(node, "json_rpc:get_output_histogram")).at("amounts"));
  // The union is as large as both lists together only if they share no index: 5 mixable and 7
  // unmixable outputs must give 12.
  std::set<std::size_t> all(trusted.begin(), trusted.end());
  all.insert(expected.begin(), expected.end());
  EXPECT_EQ(trusted.size() + expected.size(), all.size());
}

// Spent, frozen, partially key-imaged and locked copies of an unmixable
// output are never selected, whatever the histogram says.
TEST_F(Unmixable, UnusableOutputsNeverSelected)
{
  const std::vector<std::size_t> expected = expected_unmixable();
  ASSERT_FALSE(expected.empty());
  const wallet2::transfer_details base = a->transfers()[expected[0]];
  const std::size_t first_copy = a->transfers().size();
  for (int kind = 0; kind < 4; ++kind)
  {
    wallet2::transfer_details td = base;
    // Flips different bits for each kind, so the copies have key images unlike the original's and
    // one another's. Their amount stays the same, so the histogram still calls them unmixable and
    // only their state can keep them out.
    td.m_key_image.data[1] ^= static_cast<char>(kind + 1);
    if (kind == 0)
      td.m_spent = true;
    if (kind == 1)
      td.m_frozen = true;
    if (kind == 2)
      td.m_key_image_partial = true;
    // A small unlock time is read as a block height, here 100 blocks beyond the chain's.
    if (kind == 3)
      td.m_tx.unlock_time = c.chain.height() + 100;
    a->transfers().push_back(td);
  }
  const std::vector<std::size_t> found = w().select_available_unmixable_outputs();
  EXPECT_EQ(expected, found);
  for (std::size_t i = first_copy; i < a->transfers().size(); ++i)
    EXPECT_EQ(found.end(), std::find(found.begin(), found.end(), i));
}

// Below the base fee of priority 1 an unmixable output goes to the dust list.
TEST_F(Unmixable, DustSplitAtTheBaseFee)
{
  const std::uint64_t base_fee = w().get_base_fee(1);
  ASSERT_EQ(200000u, base_fee);
  const std::vector<std::size_t> expected = expected_unmixable();
  ASSERT_FALSE(expected.empty());
  // One amount on each side of the limit: 199999 must count as dust, while 200000, equal to the
  // fee, must not.
  for (const std::uint64_t amount : {base_fee - 1, base_fee})
  {
    wallet2::transfer_details td = a->transfers()[expected[0]];
    td.m_amount = amount;
    // The low seven bits are 63 for 199999 and 64 for 200000: not zero and not equal, so both
    // copies get key images of their own.
    td.m_key_image.data[2] ^= static_cast<char>(amount & 0x7f);
    a->transfers().push_back(td);
  }
  mode_device dev;
  // Raises on the first mode switch, which comes after the outputs are sorted into the two lists,
  // so the log line is written but no transaction is built.
  dev.script("set_mode", hwtest::test_device::action::raise, 0, 1);
  access::account(w()).get_keys_mutable().set_device(dev);
  test::log_capture log("wallet.wallet2:DEBUG");
  EXPECT_NE("no failure", failure<std::runtime_error>([&] { w().create_unmixable_sweep_transactions(); }));
  // dev is a local that dies before the fixture's wallet, so the account must be moved off it
  // here.
  access::account(w()).get_keys_mutable().set_device(hw::get_device("default"));
  // Starts at 1 for the added 199999. If expected held just 7 and 1000000, dust would end at 2 and
  // the line would name 2 + 2 - 2 = 2 non-dust outputs.
  std::size_t dust = 1;
  for (const std::size_t i : expected)
    dust += a->transfers()[i].amount() < base_fee;
  const std::string line = "Starting with " + std::to_string(expected.size() + 2 - dust) + " non-dust outputs and " +
                           std::to_string(dust) + " dust outputs";
  EXPECT_EQ(1u, log.count(el::Level::Debug, "wallet.wallet2", line)) << line;
}

// Without per-byte fees the dust threshold follows the weight limit: a limit
// just short of 2^64 gives a threshold no sum of outputs reaches, so the picks
// alternate between the normal and the dust list while both hold outputs.
TEST_F(Unmixable, DustThresholdOfAHugeLimit)
{
  const std::uint64_t base_fee = w().get_base_fee(1);
  const std::vector<std::size_t> expected = expected_unmixable();
  ASSERT_FALSE(expected.empty());
  // Two amounts below the fee and two not below it, so each list holds at least two and the
  // alternation shows more than once.
  for (const std::uint64_t amount : {base_fee - 2, base_fee - 1, base_fee, base_fee + 1})
  {
    wallet2::transfer_details td = a->transfers()[expected[0]];
    td.m_amount = amount;
    td.m_key_image.data[3] ^= static_cast<char>(amount & 0x7f);
    a->transfers().push_back(td);
  }
  std::size_t dust = 0, normal = 0;
  for (const std::size_t i : w().select_available_unmixable_outputs())
    ++(a->transfers()[i].amount() < base_fee ? dust : normal);
  ASSERT_GE(dust, 2u);
  ASSERT_GE(normal, 2u);

  // This is 2^64 - 1023, the smallest value to which 1023 cannot be added in 64 bits. Rounding it
  // up to a multiple of 1024 by plain addition would wrap to 0 and give a tiny threshold instead
  // of a huge one.
  access::weight_limit(w()) = std::numeric_limits<std::uint64_t>::max() - 1022;
  test::log_capture log("wallet.wallet2:DEBUG");
  EXPECT_NO_THROW(w().create_unmixable_sweep_transactions());
  access::weight_limit(w()) = 0;

  const std::vector<std::string> picks = lines_starting(log, "Picking output ");
  ASSERT_EQ(dust + normal, picks.size());
  // Alternation can be expected only until the shorter list runs out. With 7 dust and 4 normal
  // outputs the first 8 picks are checked, even positions normal and odd ones dust; the last 3 are
  // all dust.
  for (std::size_t k = 0; k < 2 * std::min(dust, normal); ++k)
  {
    // stoul stops at the first character that is not a digit, so the rest of the log line does not
    // matter.
    const std::size_t index = std::stoul(picks[k].substr(std::string("Picking output ").size()));
    EXPECT_EQ(k % 2 == 1, a->transfers()[index].amount() < base_fee) << picks[k];
  }
}

TEST_F(Unmixable, DiscardFreezesThem)
{
  // Has to be taken before the discard, because expected_unmixable skips frozen outputs and would
  // come back empty afterwards.
  const std::vector<std::size_t> expected = expected_unmixable();
  w().discard_unmixable_outputs();
  for (std::size_t i = 0; i < a->transfers().size(); ++i)
    EXPECT_EQ(std::find(expected.begin(), expected.end(), i) != expected.end(), a->transfers()[i].m_frozen) << i;
  EXPECT_TRUE(w().select_available_unmixable_outputs().empty());
}

TEST_F(Unmixable, RctOutputCountRefusals)
{
  EXPECT_EQ(0u, w().get_num_rct_outputs());
  const auto reply = [](const std::string &histogram) {
    return std::string(R"({"jsonrpc":"2.0","id":"0","result":{"status":"OK","credits":0,"top_hash":"","untrusted":false,"histogram":)") +
           histogram + "}}";
  };
  struct row
  {
    const char *name;
    std::string histogram;
    const char *text;
  };
  const row rows[] = {
      {"no entry", "[]", "Expected exactly one response"},
      {"two entries",
       R"([{"amount":0,"total_instances":1,"unlocked_instances":1,"recent_instances":0},{"amount":0,"total_instances":1,"unlocked_instances":1,"recent_instances":0}])",
       "Expected exactly one response"},
      {"another amount", R"([{"amount":5,"total_instances":1,"unlocked_instances":1,"recent_instances":0}])",
       "Expected 0 amount"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    const std::string body = reply(r.histogram);
    // The hook keeps its own copy of body and replaces one route's reply, so whatever else the
    // wallet asks is answered as usual.
    node.set_reply_hook([body](const std::string &route, std::string &b) {
      if (route == "json_rpc:get_output_histogram")
        b = body;
    });
    // Caught by hand rather than through failure, because the text to compare is in request(), not
    // in what().
    try
    {
      w().get_num_rct_outputs();
      ADD_FAILURE() << "no failure";
    }
    catch (const tools::error::get_histogram_error &e)
    {
      EXPECT_EQ(r.text, e.request());
    }
  }
  node.set_reply_hook(nullptr);
}

// The unmixable outputs go to the main address in older-form transactions
// without decoys, one output each; the node checks them and mines them.
TEST(UnmixableEndToEnd, SweptToTheMainAddress)
{
  old_chain &shared = shared_old_chain();
  // This test mines, so it takes a copy; the shared chain keeps its height and outputs for the
  // other tests.
  testnode::chain_builder chain = shared.chain;
  testnode::test_node node(chain);
  node.set_fee(1);
  node.set_fork_table(shared.forks);
  ASSERT_TRUE(node.start());
  node_wallet a(shared.alice, node.port());
  a.wallet.allow_mismatched_daemon_version(true);
  a.refresh();
  const std::uint64_t before = a.wallet.balance(0, false);
  const std::vector<std::size_t> unmixable = a.wallet.select_available_unmixable_outputs();
  ASSERT_FALSE(unmixable.empty());
  std::uint64_t swept = 0;
  std::unordered_set<crypto::key_image> spent;
  for (const std::size_t i : unmixable)
  {
    swept += a.transfers()[i].amount();
    spent.insert(a.transfers()[i].m_key_image);
  }

  const std::vector<wallet2::pending_tx> ptxs = a.wallet.create_unmixable_sweep_transactions();
  ASSERT_FALSE(ptxs.empty());
  std::uint64_t fees = 0, inputs = 0;
  for (const wallet2::pending_tx &ptx : ptxs)
  {
    EXPECT_EQ(1u, ptx.tx.version);
    EXPECT_TRUE(testnode::verify_signatures(chain, ptx.tx));
    ASSERT_EQ(1u, ptx.dests.size());
    EXPECT_EQ(shared.alice.get_keys().m_account_address, ptx.dests[0].addr);
    EXPECT_FALSE(ptx.dests[0].is_subaddress);
    for (const cryptonote::txin_v &in : ptx.tx.vin)
    {
      const auto &key_in = std::get<cryptonote::txin_to_key>(in);
      // A single offset means a ring of one: the real output without decoys.
      EXPECT_EQ(1u, key_in.key_offsets.size());
      EXPECT_EQ(1u, spent.count(key_in.k_image));
    }
    inputs += ptx.tx.vin.size();
    fees += ptx.fee;
  }
  // Together with the key image check above, this shows that as many inputs were spent as outputs
  // were selected, all of them from the selection.
  EXPECT_EQ(unmixable.size(), inputs);
  a.wallet.commit_tx(ptxs);
  EXPECT_EQ(ptxs.size(), node.sent().size());
  EXPECT_EQ(ptxs.size(), node.mine_pool(chain, testnode::throwaway_address()));
  chain.add_blocks(10, testnode::throwaway_address());
  a.refresh();
  // The wallet pays itself, so the fees are all it may lose.
  EXPECT_EQ(before - fees, a.wallet.balance(0, false));
  for (const auto &td : a.transfers())
    if (spent.count(td.m_key_image))
    {
      EXPECT_TRUE(td.m_spent);
    }
  // What came back sits at the main address.
  std::uint64_t back = 0;
  // If the pool is mined at height 90, the chain's height is then 91 and, ten blocks later, 101;
  // 101 - 11 leads back to block 90, where the swept outputs arrived.
  for (const auto &td : a.transfers())
    if (td.m_block_height == chain.height() - 11)
    {
      EXPECT_EQ(0u, td.m_subaddr_index.minor);
      back += td.amount();
    }
  EXPECT_EQ(swept - fees, back);
}

// An older-form transfer with decoys of its amount, fetched from the node,
// passes the node's ring-signature check on a chain below RingCT.
TEST(UnmixableEndToEnd, OlderFormTransferWithDecoysVerifies)
{
  old_chain &shared = shared_old_chain();
  testnode::test_node node(shared.chain);
  node.set_fee(1);
  node.set_fork_table(shared.forks);
  ASSERT_TRUE(node.start());
  node_wallet a(shared.alice, node.port());
  a.wallet.allow_mismatched_daemon_version(true);
  a.refresh();
  const std::vector<std::size_t> mixable = a.wallet.select_available_mixable_outputs();
  ASSERT_FALSE(mixable.empty());
  const std::size_t sel = mixable[0];
  const std::uint64_t amount = a.transfers()[sel].amount();
  std::vector<std::vector<wallet2::ring_member_entry>> outs;
  std::unordered_set<crypto::public_key> checked;
  cryptonote::transaction tx;
  wallet2::pending_tx ptx;
  const std::uint64_t fee = 1000000;
  // The 2 is the number of decoys, so the ring checked below has 3 members. outs goes in empty and
  // is filled from the node. The amount picked has to exceed the fee, or amount - fee would wrap.
  a.wallet.transfer_selected({testnode::to(shared.bob.get_keys().m_account_address, amount - fee)}, {sel}, 2, outs,
                             checked, fee, {}, &tools::detail::digit_split_strategy,
                             tools::tx_dust_policy(200000, true, {}), tx, ptx, false);
  EXPECT_EQ(1u, tx.version);
  ASSERT_EQ(1u, tx.vin.size());
  EXPECT_EQ(3u, std::get<cryptonote::txin_to_key>(tx.vin[0]).key_offsets.size());
  EXPECT_EQ(amount, std::get<cryptonote::txin_to_key>(tx.vin[0]).amount);
  EXPECT_TRUE(testnode::verify_signatures(shared.chain, tx));
  a.wallet.commit_tx(ptx);
  ASSERT_EQ(1u, node.sent().size());
  // Equal hashes show that the node received the very transaction handed back in tx, not one
  // rebuilt on commit.
  EXPECT_EQ(cryptonote::get_transaction_hash(tx), cryptonote::get_transaction_hash(node.sent()[0]));
}
} // namespace
