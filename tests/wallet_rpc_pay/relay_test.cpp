// The pending-transaction text of "tx_metadata" and "relay_tx"'s reading of it.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "legacy_forms/generator/sample.h"
#include "net/http.h"
#include "rpc_call.h"
#include "serialization/serialization.h"
#include "server_access.h"
#include "support/built_store.h"
#include "support/chain_builder.h"
#include "support/core_chain.h"
#include "support/test_node.h"
#include "wallet_rpc_server/wallet_rpc_relay.h"

namespace tools
{
struct wallet2_fees_test_access
{
  static std::uint32_t &default_priority(wallet2 &w) { return w.m_default_priority; }
  static bool &auto_low_priority(wallet2 &w) { return w.m_auto_low_priority; }
};
}  // namespace tools

namespace
{
using pending_tx = tools::wallet2_records::pending_tx;
using rpc_test::call;

// Uses EXPECT_TRUE because gtest's ASSERT macros cannot stand in a function that returns a value:
// on bad hex the test is marked failed but goes on with whatever was decoded.
std::string bytes_of(const std::string &hex)
{
  std::string out;
  EXPECT_TRUE(hoxa::from_hex::to_string(out, hex));
  return out;
}

// A service with a fresh wallet of the node's network, talking to the node.
struct node_served
{
  tools::wallet_rpc_server server;
  tools::wallet2 *wallet = nullptr;
  node_served(cryptonote::network_type nettype, std::uint16_t port)
  {
    auto owned = std::make_unique<tools::wallet2>(nettype, 1, true, std::make_unique<net::http::client_factory>());
    owned->generate("", hoxa::wipeable_string("pw"));
    EXPECT_TRUE(owned->set_daemon("127.0.0.1:" + std::to_string(port), std::nullopt, true,
                                  hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
    // Taken before release(), after which owned would give null. From then on the pointer is
    // borrowed and stays usable while the server keeps the wallet.
    wallet = owned.get();
    server.set_wallet(owned.release());
  }
};

// Wraps a built transaction as a pending one. The transaction, its keys and its sources come from
// the chain builder; the fee, key-image text, destination and change amount are made-up values for
// the round trip to carry. The caller chooses selected_transfers, while the selection inside
// construction_data is left unset.
pending_tx pending_of(const testnode::built_transfer &t, std::vector<std::uint64_t> selected)
{
  pending_tx p;
  p.tx = t.tx;
  p.tx_key = t.tx_key;
  p.additional_tx_keys = t.additional_keys;
  p.fee = 12345;
  p.selected_transfers = std::move(selected);
  p.key_images = "<images>";
  cryptonote::tx_destination_entry d;
  d.address_text = "somebody";
  d.amount = 77;
  p.dests.push_back(d);
  p.change_dts.amount = 5;
  p.construction_data.sources = t.sources;
  return p;
}

// A transfer, a stake deposit and a version-3 claim of it, all signed, on a
// regtest node core: the coinbases wait out its 60-block lock, past the
// staking fork at 61, and the claim comes before the term, so without reward.
struct three_kinds
{
  cryptonote::account_base alice, bob;
  testnode::core_chain chain{testnode::core_chain_options{testnode::core_mode::regtest}};
  std::vector<pending_tx> ptxs;

  three_kinds()
  {
    // The keys are random, so these transactions fit no chain but the one built here; state()
    // therefore has to store both together.
    alice.generate();
    bob.generate();
    const auto &a = alice.get_keys();
    // Alice gets the first three coinbases; the 78 blocks after them outlast the 60-block lock and
    // take the chain past the fork at 61.
    chain.add_blocks(3, a.m_account_address);
    chain.add_blocks(78, testnode::throwaway_address());
    // Amounts are fractions of a real coinbase, so they follow the block reward: the transfer pays
    // out 1/4 + 1/8 = 3/8 of it, and the deposit locks 1/2.
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    const testnode::built_transfer pay =
        chain.transfer(a, 1, 0, {testnode::to(bob.get_keys().m_account_address, mined / 4),
                                 testnode::to(bob.get_keys().m_account_address, mined / 8)},
                       a.m_account_address);
    const testnode::built_transfer deposit = chain.stake(a, {2, 0, 0}, mined / 2, 30, mined / 100);
    // The deposit has to be in a block before the claim can be built, because find_tx must give
    // its place. The transfer and the claim are left unmined, so they can still be relayed.
    chain.add_block(testnode::throwaway_address(), {deposit.tx});
    chain.add_blocks(3, testnode::throwaway_address());
    testnode::output_ref ref = *chain.find_tx(cryptonote::get_transaction_hash(deposit.tx));
    // The stake output is found by its target type rather than by an assumed position, and ref.out
    // is pointed at it for the claim.
    for (std::size_t i = 0; i < deposit.tx.vout.size(); ++i)
      if (std::holds_alternative<cryptonote::txout_to_stake>(deposit.tx.vout[i].target))
        ref.out = i;
    const testnode::built_transfer claim = chain.withdraw(a, ref, 0, mined / 100);
    // The order is relied on: tests take index 0 as the transfer and index 2 as the claim. The
    // selection test puts its own indexes in place of the transfer's {0, 3}.
    ptxs = {pending_of(pay, {0, 3}), pending_of(deposit, {1}), pending_of(claim, {})};
  }

  // The three pending transactions a copy of the store needs.
  std::string state() const
  {
    // The chain goes first and the three records after it; kinds() reads the records back in the
    // same order and number.
    testnode::state_writer w(chain);
    for (const pending_tx &p : ptxs)
    {
      std::string binary;
      if (!serialization::dump_binary(p, binary))
        throw std::runtime_error("a pending transaction does not store");
      w.bytes(binary);
    }
    return w.str();
  }
};

// Built by the first test process. Neither the transfer nor the claim is in
// its pool, so a copy of its store takes either.
const testnode::built_store &built_kinds()
{
  // A static local, so one process sets up the store a single time and the returned reference
  // stays good for later tests.
  static const testnode::built_store b = testnode::built_fixture<three_kinds>("relay");
  return b;
}

std::vector<pending_tx> kinds()
{
  testnode::state_reader r(built_kinds());
  std::vector<pending_tx> out(3);
  for (pending_tx &p : out)
    if (!serialization::parse_binary(r.bytes(), p))
      throw std::runtime_error("a built pending transaction does not read back");
  return out;
}

TEST(WalletRpcPayMetadata, RoundTripsTransfersDepositsAndClaims)
{
  const std::vector<pending_tx> ptxs = kinds();
  ASSERT_EQ(ptxs[2].tx.version, 3u);
  for (const pending_tx &p : ptxs)
  {
    SCOPED_TRACE(p.tx.version);
    const std::string text = tools::ptx_to_string(p);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
    std::string binary;
    ASSERT_TRUE(serialization::dump_binary(p, binary));
    // The text is plain hex of the binary record, with no prefix, length or checksum around it.
    EXPECT_EQ(text, hoxa::to_hex::string(hoxa::to_byte_span(binary)));

    pending_tx back;
    ASSERT_TRUE(tools::ptx_from_bytes(bytes_of(text), back));
    // Writing the record out again and comparing covers the stored fields that are not compared
    // one by one below.
    EXPECT_EQ(tools::ptx_to_string(back), text);
    EXPECT_EQ(cryptonote::get_transaction_hash(back.tx), cryptonote::get_transaction_hash(p.tx));
    EXPECT_EQ(back.selected_transfers, p.selected_transfers);
    EXPECT_EQ(back.fee, p.fee);

    // Bytes left over: the binary reading is not taken, and these bytes are no older form either.
    pending_tx longer;
    EXPECT_FALSE(tools::ptx_from_bytes(bytes_of(text + "00"), longer));
    // Two digits are one byte, so the hex stays well formed and it is the record that is cut
    // short.
    EXPECT_FALSE(tools::ptx_from_bytes(bytes_of(text.substr(0, text.size() - 2)), longer));
  }
}

TEST(WalletRpcPayMetadata, ReadsTheOlderPortableForm)
{
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/legacy_forms/fixtures/portable/pending_tx_v3.bin",
                   std::ios::binary);
  ASSERT_TRUE(in);
  // The extra parentheses keep this from being read as a function declaration.
  const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pending_tx binary_only;
  // Shows that the file is not in the current binary form, so the success below has to come from
  // the reading of the older one.
  EXPECT_FALSE(serialization::parse_binary(old, binary_only));
  pending_tx p;
  ASSERT_TRUE(tools::ptx_from_bytes(old, p));
  const pending_tx sample = fixture_sample::pending();
  EXPECT_EQ(p.fee, sample.fee);
  EXPECT_EQ(p.dust, sample.dust);
  EXPECT_EQ(p.selected_transfers, sample.selected_transfers);
  EXPECT_EQ(p.key_images, sample.key_images);
  EXPECT_EQ(p.tx.vin.size(), sample.tx.vin.size());
}

// The two codes mark two stages: "abc" has an odd digit count and "0g" a non-hex digit, so they
// stop at -26, while "00" and a good record with one byte added decode properly and fail as
// records with -27.
TEST(WalletRpcPayMetadata, HexAndMetadataRefusals)
{
  rpc_test::served w;
  const std::string good = tools::ptx_to_string(kinds()[0]);
  struct
  {
    std::string hex;
    std::int64_t code;
    const char *message;
  } cases[] = {
      {"abc", -26, "Failed to parse hex."},
      {"0g", -26, "Failed to parse hex."},
      {"", -27, "Failed to parse tx metadata."},
      {good + "00", -27, "Failed to parse tx metadata."},
      {"00", -27, "Failed to parse tx metadata."},
  };
  for (const auto &c : cases)
  {
    const auto a = call(w.server, "relay_tx", "{\"hex\":\"" + c.hex + "\"}");
    EXPECT_EQ(a.code, c.code) << c.hex.substr(0, 10);
    EXPECT_EQ(a.message, c.message);
  }
}

// A relayed copy must spend the outputs it marks: the wallet's own list is
// what the indexes point into, not the wallet that built the copy. Each case
// relays to a node over a copy of the chain of its own, whose core takes
// whatever is sent.
TEST(WalletRpcPaySelection, SelectedOutputsMustBeTheTransactionsInputs)
{
  const std::vector<pending_tx> ptxs = kinds();
  const pending_tx &transfer = ptxs[0];
  // With a single input, vin[0] is all that the transaction spends, so the rows can speak of "the
  // input".
  ASSERT_EQ(transfer.tx.vin.size(), 1u);
  const crypto::key_image spent = std::get<cryptonote::txin_to_key>(transfer.tx.vin[0]).k_image;
  crypto::key_image other{};
  other.data[0] = 2;
  // Output 0 holds the spent image, output 1 another known one, and output 2 that same other image
  // without the known flag. It is a function and not a value, so that each case starts from a new
  // list with nothing marked spent by an earlier one.
  const auto outputs = [&] {
    std::vector<tools::wallet2::transfer_details> tds(3);
    tds[0].m_key_image = spent;
    tds[1].m_key_image = other;
    tds[2].m_key_image = other;
    tds[0].m_key_image_known = tds[1].m_key_image_known = true;
    return tds;
  };
  // Changes its own copy of the record. recorded fills the selection kept in the construction
  // data, which is emptied when a row does not name it.
  const auto selecting = [](pending_tx p, std::vector<std::uint64_t> selected,
                            std::vector<std::uint64_t> recorded = {}) {
    p.selected_transfers = std::move(selected);
    p.construction_data.selected_transfers = std::move(recorded);
    return p;
  };
  // How the rows come out: {0, 1} is refused because output 1 has a known image that the
  // transaction does not spend; {0, 2} passes because nothing known contradicts output 2; {2}
  // alone is refused because the wallet knows output 0 as the one with the input's image. A
  // non-empty construction record has to name the same outputs, so {0} against {0, 2} is refused.
  struct
  {
    const char *what;
    pending_tx ptx;
    bool sent;
  } cases[] = {
      {"another output than the input", selecting(transfer, {1}), false},
      {"one of two selected is not spent", selecting(transfer, {0, 1}), false},
      {"the input", selecting(transfer, {0}), true},
      {"besides it an output whose key image is unknown", selecting(transfer, {0, 2}), true},
      {"an index beyond the list", selecting(transfer, {0, 9}), false},
      {"the input named twice", selecting(transfer, {0, 0}), false},
      {"the construction record names the same", selecting(transfer, {0}, {0}), true},
      {"the construction record names another", selecting(transfer, {0}, {1}), false},
      {"the construction record names one more", selecting(transfer, {0}, {0, 2}), false},
      {"only an output of unknown image in place of the one the wallet knows", selecting(transfer, {2}), false},
      {"no output for the input", selecting(transfer, {}), false},
      {"a claim selects none", ptxs[2], true},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    testnode::core_chain chain(testnode::copy_of(built_kinds()));
    testnode::test_node node(chain);
    ASSERT_TRUE(node.start());
    node_served w(cryptonote::FAKECHAIN, node.port());
    tools::wallet2_test_access::transfers(*w.wallet) = outputs();
    // Maps each known image to its index in the list set just above and has to agree with it;
    // output 2 is absent because its image is unknown.
    tools::wallet2_test_access::key_images(*w.wallet) = {{spent, 0}, {other, 1}};
    const unsigned before = node.count("/sendrawtransaction");
    const auto a = call(w.server, "relay_tx", "{\"hex\":\"" + tools::ptx_to_string(c.ptx) + "\"}");
    EXPECT_EQ(node.count("/sendrawtransaction") - before, c.sent ? 1u : 0u) << a.body;
    if (!c.sent)
    {
      EXPECT_EQ(a.code, -4);
      EXPECT_EQ(a.message, "Failed to commit tx.");
      // A refusal must come before any marking: an output left marked as spent would be lost to
      // later transfers although nothing was sent.
      for (const auto &td : tools::wallet2_test_access::transfers(*w.wallet))
        EXPECT_FALSE(td.m_spent);
    }
  }
}

// Forty blocks of a main-network node core, built once.
struct main_chain
{
  testnode::core_chain chain;
  main_chain() { chain.add_blocks(40, testnode::throwaway_address()); }
  std::string state() const { return testnode::state_writer(chain).str(); }
};

// The wallet's own choice only: a configured default, or no automatic choice, answers -1.
TEST(WalletRpcPayEstimates, DefaultPriorityOnlyWhenTheWalletChooses)
{
  testnode::core_chain chain(testnode::copy_of(testnode::built_fixture<main_chain>("main")));
  testnode::test_node node(chain);
  ASSERT_TRUE(node.start());
  // A default of 0 stands for none configured, so the first row alone leaves the choice to the
  // wallet; in the second, 2 is configured and the automatic flag does not override it.
  struct
  {
    std::uint32_t default_priority;
    bool automatic;
    std::int64_t code;
  } cases[] = {{0, true, 0}, {2, true, -1}, {0, false, -1}, {3, false, -1}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.default_priority) + (c.automatic ? " automatic" : ""));
    node_served w(cryptonote::MAINNET, node.port());
    tools::wallet2_fees_test_access::default_priority(*w.wallet) = c.default_priority;
    tools::wallet2_fees_test_access::auto_low_priority(*w.wallet) = c.automatic;
    // The wallet judges from the recent blocks it holds.
    ASSERT_TRUE(call(w.server, "refresh").ok);
    auto a = call(w.server, "get_default_fee_priority");
    EXPECT_EQ(a.code, c.code) << a.body;
    if (c.code == 0)
      EXPECT_EQ(a.get<std::uint32_t>("priority"), 1u);
    else
      EXPECT_EQ(a.message, "Failed to get adjusted fee priority");
  }
}
}  // namespace

namespace
{
// Every subaddress of an account the wallet lacks is none: the sweep finds
// no balance there instead of reading past the label table.
TEST(WalletRpcPaySweep, EveryAddressOfAMissingAccountHasNoBalance)
{
  // Uses the same "main" store as the priority test, but through a copy of its own, so the two do
  // not disturb each other.
  testnode::core_chain chain(testnode::copy_of(testnode::built_fixture<main_chain>("main")));
  testnode::test_node node(chain);
  ASSERT_TRUE(node.start());
  node_served w(cryptonote::MAINNET, node.port());
  const std::string own = w.wallet->get_account().get_public_address_str(cryptonote::MAINNET);
  // 1 is the first index past a new wallet's single account, and 4294967295 is 2^32 - 1, the
  // largest 32-bit index, where adding one would wrap to 0. They are strings because they are
  // pasted into the JSON as bare numbers.
  for (const char *account : {"1", "5", "4294967295"})
  {
    SCOPED_TRACE(account);
    const auto a = call(w.server, "sweep_all",
                        "{\"address\":\"" + own + "\",\"account_index\":" + account + ",\"subaddr_indices_all\":true}");
    EXPECT_EQ(a.code, -4) << a.body;
    EXPECT_EQ(a.message, "No unlocked balance in the specified account");
  }
}
}  // namespace
