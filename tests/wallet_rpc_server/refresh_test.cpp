// Refreshing and rescanning through the service's entry, against a node on
// the loopback.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <boost/program_options.hpp>

#include <gtest/gtest.h>

#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "hoxa/wipeable_string.h"
#include "log_capture.h"
#include "rpc_call.h"
#include "scratch_dir.h"
#include "server_access.h"
#include "support/chain_builder.h"
#include "support/test_node.h"
#include "net/http.h"

namespace
{
using rpc_test::call;
using testnode::chain_builder;
using testnode::test_node;
using tools::wallet2;
using tools::wallet2_test_access;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;

// Drives the refresh and rescan methods of the wallet service as a client would, with a node on
// the loopback serving a generated chain. A fixture builds a wallet, a chain that pays it three
// times and the node, and gives the wallet to the server while keeping a plain pointer for looking
// inside. The tests compare the replies with the wallet's own state and with the node's request
// counters, which show whether a refusal came before anything was fetched. The last test builds
// its own multisig wallets and opens one from disk.
std::string hex_id(const crypto::hash &h) { return hoxa::to_hex::string(hoxa::as_byte_span(h)); }

// A testnet wallet served by the service, and a chain where it mines a few
// blocks and is paid once.
struct refreshed_wallet
{
  wallet_rpc_server server;
  // Borrowed: the server is given the wallet in the constructor, and this pointer is for
  // inspection and for changing the daemon.
  wallet2 *wallet = nullptr;
  cryptonote::account_base alice;
  chain_builder chain{cryptonote::TESTNET};
  crypto::hash payment{};
  // Declared last and so destroyed first, before the chain it was made from and the server whose
  // wallet talks to it.
  std::unique_ptr<test_node> node;

  explicit refreshed_wallet(bool trusted)
  {
    auto owned = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    owned->generate("", hoxa::wipeable_string("pw"));
    // A new wallet may otherwise skip blocks older than its own creation. Both the start height
    // and the creation time go back to zero, so the scan covers the whole chain.
    owned->set_refresh_from_block_height(0);
    owned->get_account().set_createtime(0);
    // The pointer has to be saved before release() empties the owner on the next line.
    wallet = owned.get();
    server.set_wallet(owned.release());

    alice.generate();
    const auto &mine = wallet->get_account().get_keys().m_account_address;
    chain.add_blocks(2, alice.get_keys().m_account_address);
    // Mined coins need blocks on top before they can be spent. These pay a throwaway address, so
    // they add nothing to the wallet's expected transfers.
    chain.add_blocks(20, testnode::throwaway_address());
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    cryptonote::tx_destination_entry to_me, back;
    to_me.addr = mine;
    to_me.amount = mined / 4;
    back.addr = alice.get_keys().m_account_address;
    // What the two outputs leave over is the fee, one hundredth of the mined amount. With 1000
    // mined, 250 goes to the wallet, 740 back to alice and 10 to the fee.
    back.amount = mined - mined / 4 - mined / 100;
    const auto t = chain.transfer(alice.get_keys(), 1, 0, {to_me, back}, alice.get_keys().m_account_address);
    payment = cryptonote::get_transaction_hash(t.tx);
    chain.add_block(testnode::throwaway_address(), {t.tx});
    // These two rewards and the payment make the three transfers the tests count. They also lie
    // above the payment, which the scan_tx refusal depends on.
    chain.add_blocks(2, mine);
    chain.add_blocks(3, testnode::throwaway_address());

    node = std::make_unique<test_node>(chain);
    // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and cannot
    // be used in a constructor.
    EXPECT_TRUE(node->start());
    EXPECT_TRUE(wallet->set_daemon("127.0.0.1:" + std::to_string(node->port()), std::nullopt, trusted,
                                   hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  }
};

// Three refreshes in a row: one that finds everything, one with nothing new, and one with the node
// stopped.
TEST(WalletRpcRefresh, RefreshReportsBlocksAndMoney)
{
  refreshed_wallet s(true);
  auto first = call(s.server, "refresh");
  ASSERT_TRUE(first.ok) << first.body;
  // One less than the height, as a new wallet already starts with the genesis block.
  EXPECT_EQ(first.get<std::uint64_t>("blocks_fetched"), s.chain.height() - 1);
  EXPECT_TRUE(first.get<bool>("received_money"));
  EXPECT_EQ(s.wallet->get_num_transfer_details(), 3u);

  // A start height of 0 must not make the wallet go back over blocks it already has, so nothing is
  // fetched and no money is reported a second time.
  auto again = call(s.server, "refresh", R"({"start_height":0})");
  ASSERT_TRUE(again.ok) << again.body;
  EXPECT_EQ(again.get<std::uint64_t>("blocks_fetched"), 0u);
  EXPECT_FALSE(again.get<bool>("received_money"));

  // The node gone: the failure reaches the client with its code, never as 0.
  s.node->stop();
  const auto down = call(s.server, "refresh");
  EXPECT_FALSE(down.ok);
  EXPECT_EQ(down.code, -38) << down.body;
  EXPECT_EQ(down.message, "no connection to daemon");
}

// Both kinds must end with the same three transfers, neither lost nor doubled. The hard rescan
// runs last because it discards the added account that the closing checks look for.
TEST(WalletRpcRefresh, RescanBlockchainSoftAndHard)
{
  refreshed_wallet s(true);
  ASSERT_TRUE(call(s.server, "refresh").ok);
  // Gives the wallet a second account, so the count of 1 at the end can only come from a reset.
  s.wallet->add_subaddress_account("savings");
  for (const char *params : {"{}", R"({"hard":true})"})
  {
    SCOPED_TRACE(params);
    const auto a = call(s.server, "rescan_blockchain", params);
    ASSERT_TRUE(a.ok) << a.body;
    EXPECT_EQ(s.wallet->get_num_transfer_details(), 3u);
  }
  // The hard one started the account table again.
  EXPECT_EQ(s.wallet->get_num_subaddress_accounts(), 1u);
  EXPECT_EQ(s.wallet->get_subaddress_label({0, 0}), "Primary account");
}

// Goes from malformed ids to a refusal by the wallet and then to success, on one wallet whose
// daemon is first untrusted and later trusted.
TEST(WalletRpcRefresh, ScanTxIdsAndTheUntrustedRefusal)
{
  refreshed_wallet s(false);
  ASSERT_TRUE(call(s.server, "refresh").ok);

  // One good id and one of 62 digits: nothing is scanned.
  const unsigned fetches = s.node->count("/gettransactions");
  const std::string good = hex_id(s.payment);
  // Dropping two characters of the 64 leaves whole bytes, so it is the length that is wrong and
  // not the digits. The valid id comes first, which would expose a scan that starts before all ids
  // are checked.
  const auto bad = call(s.server, "scan_tx", "{\"txids\":[\"" + good + "\",\"" + good.substr(2) + "\"]}");
  EXPECT_EQ(bad.code, -8);
  EXPECT_EQ(bad.message, "TX ID has invalid format");
  EXPECT_EQ(call(s.server, "scan_tx", R"({"txids":["zz"]})").code, -8);
  EXPECT_EQ(s.node->count("/gettransactions"), fetches);

  // The wallet mined blocks above the payment that were not named.
  const auto refused = call(s.server, "scan_tx", "{\"txids\":[\"" + good + "\"]}");
  EXPECT_EQ(refused.code, -1);
  EXPECT_EQ(refused.message, "The wallet has already seen 1 or more recent transactions than the scanned tx. "
                             "Either connect to a trusted daemon or rescan the chain.");

  // Upper-case digits name the same transaction; with a trusted node it passes.
  std::string upper = good;
  for (char &c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The same node is set again with the trusted flag on, so trust is the one thing that differs
  // from the refused call.
  ASSERT_TRUE(s.wallet->set_daemon("127.0.0.1:" + std::to_string(s.node->port()), std::nullopt, true,
                                   hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  const auto ok = call(s.server, "scan_tx", "{\"txids\":[\"" + upper + "\",\"" + good + "\"]}");
  EXPECT_TRUE(ok.ok) << ok.body;
  // The payment was found by the refresh and is now named twice, in two spellings, yet no fourth
  // transfer may appear.
  EXPECT_EQ(s.wallet->get_num_transfer_details(), 3u);
}

// The refusal must come before the node is asked about key images, so the counter is compared
// around the call and not just the error.
TEST(WalletRpcRefresh, RescanSpentNeedsATrustedNode)
{
  refreshed_wallet s(false);
  ASSERT_TRUE(call(s.server, "refresh").ok);
  const unsigned asked = s.node->count("/is_key_image_spent");
  const auto refused = call(s.server, "rescan_spent");
  EXPECT_EQ(refused.code, -1);
  EXPECT_EQ(refused.message, "This command requires a trusted daemon.");
  EXPECT_EQ(s.node->count("/is_key_image_spent"), asked);

  ASSERT_TRUE(s.wallet->set_daemon("127.0.0.1:" + std::to_string(s.node->port()), std::nullopt, true,
                                   hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  const auto ok = call(s.server, "rescan_spent");
  EXPECT_TRUE(ok.ok) << ok.body;
  // Checks that the node was asked at all, leaving open how many requests the wallet splits its
  // key images into.
  EXPECT_GT(s.node->count("/is_key_image_spent"), asked);
}

// No wallet is set, since changing the period must work without one. The time of the last refresh
// is noted first and must be the same after all rows.
TEST(WalletRpcRefresh, AutoRefreshPeriods)
{
  wallet_rpc_server server;
  server.set_auto_refresh_seconds(7);
  const std::int64_t last = server.last_auto_refresh();
  // A missing enable counts as true and a missing period as 20, while enable false gives 0
  // whatever the period says. 4294967295 is the largest 32-bit value and must survive unchanged.
  // An array as params does not count as missing: it disables the refresh, where no params at all
  // gives 20.
  struct
  {
    const char *body;  // the whole "params" member, or none
    std::uint32_t period;
    const char *logged;
  } rows[] = {
      {R"(,"params":{"enable":true})", 20, "Auto refresh now 20 seconds"},
      {R"(,"params":{"enable":true,"period":5})", 5, "Auto refresh now 5 seconds"},
      {R"(,"params":{"enable":false,"period":5})", 0, "Auto refresh now disabled"},
      {R"(,"params":{})", 20, "Auto refresh now 20 seconds"},
      {R"(,"params":{"period":4294967295})", 4294967295u, "Auto refresh now 4294967295 seconds"},
      {"", 20, "Auto refresh now 20 seconds"},
      {R"(,"params":[1,2])", 0, "Auto refresh now disabled"},
  };
  for (const auto &r : rows)
  {
    SCOPED_TRACE(r.body);
    // None of the rows expects 7, so a request that changes nothing is noticed, and no row depends
    // on the one before.
    server.set_auto_refresh_seconds(7);
    test::log_capture logs("wallet.rpc:INFO");
    hoxa::net_utils::http::http_request_info request;
    request.m_URI = "/json_rpc";
    request.m_http_method_str = "POST";
    // The body is put together by hand because some rows leave params out or make it an array. The
    // row text starts with its own comma, so an empty one still gives valid JSON.
    request.m_body = std::string(R"({"jsonrpc":"2.0","id":1,"method":"auto_refresh")") + r.body + "}";
    hoxa::net_utils::http::http_response_info response;
    hoxa::net_utils::connection_context_base context;
    server.handle_http_request(request, response, context);
    EXPECT_NE(response.m_body.find("\"result\""), std::string::npos) << response.m_body;
    EXPECT_EQ(server.auto_refresh_seconds(), r.period);
    EXPECT_EQ(logs.count(el::Level::Info, "wallet.rpc", r.logged), 1u);
  }
  EXPECT_EQ(server.last_auto_refresh(), last);

  wallet_rpc_server_test_access::restricted(server) = true;
  EXPECT_EQ(call(server, "auto_refresh", R"({"enable":false})").code, -7);
  EXPECT_EQ(server.auto_refresh_seconds(), 0u);
}

// Takes the states in turn through the full request path. The empty txids list is sent to every
// method, so scan_tx has its parameter, and the refusal must come from the opening checks.
TEST(WalletRpcRefresh, OpeningChecks)
{
  wallet_rpc_server server;
  for (const char *method : {"refresh", "scan_tx", "rescan_blockchain", "rescan_spent"})
    EXPECT_EQ(call(server, method, R"({"txids":[]})").code, -13) << method;

  server.set_wallet(wallet_rpc_server_test_access::new_wallet().release());
  wallet_rpc_server_test_access::background_wallet(server) = true;
  // refresh is left out of this list and the next, which cover the methods that are refused in the
  // background states.
  for (const char *method : {"scan_tx", "rescan_blockchain", "rescan_spent"})
    EXPECT_EQ(call(server, method, R"({"txids":[]})").code, -51) << method;
  // Has to be cleared first: the background wallet is checked before the syncing and would answer
  // -51 in its place.
  wallet_rpc_server_test_access::background_wallet(server) = false;
  wallet_rpc_server_test_access::background_syncing(server) = true;
  for (const char *method : {"scan_tx", "rescan_blockchain", "rescan_spent"})
    EXPECT_EQ(call(server, method, R"({"txids":[]})").code, -52) << method;
  wallet_rpc_server_test_access::background_syncing(server) = false;

  // A wallet is open and both background flags are off again, so -7 can only come from the
  // restriction.
  wallet_rpc_server_test_access::restricted(server) = true;
  for (const char *method : {"refresh", "auto_refresh", "scan_tx", "rescan_blockchain", "rescan_spent"})
    EXPECT_EQ(call(server, method, R"({"txids":[]})").code, -7) << method;
}

// A ready member of a 2-of-3 group whose subaddress table is still the one
// made from its spend key of before the rounds (as wallets of before stored
// it) saw nothing of what was paid to the group. Opened by the service, its
// table is made again and the blocks are scanned again, and the log says why.
TEST(WalletRpcRefresh, AMultisigTableMadeAgainAtOpenScansAgain)
{
  std::vector<std::unique_ptr<wallet2>> members;
  std::vector<std::string> messages;
  for (int i = 0; i < 3; ++i)
  {
    members.push_back(
        std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>()));
    // No node exists yet, and the key rounds need only the messages passed between the members.
    members.back()->set_offline(true);
    members.back()->generate("", hoxa::wipeable_string("pw"));
    members.back()->set_subaddress_lookahead(2, 2);
    messages.push_back(members.back()->get_multisig_first_kex_msg());
  }
  // Runs one key round for all members. The answers go into a separate list and replace the
  // messages at the end, so each member works from the previous round's messages and not from a
  // mixture. The first round makes the wallets multisig with threshold 2; later ones exchange
  // keys.
  const auto round = [&](bool first) {
    std::vector<std::string> next;
    for (std::size_t i = 0; i < members.size(); ++i)
    {
      std::vector<std::string> others = messages;
      // A member must not get its own message back: member 1 receives those of 0 and 2.
      others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
      next.push_back(first ? members[i]->make_multisig(hoxa::wipeable_string("pw"), others, 2)
                           : members[i]->exchange_multisig_keys(hoxa::wipeable_string("pw"), others));
    }
    messages = next;
  };
  round(true);
  wallet2 &w = *members[0];
  // A copy, so the rounds that follow cannot change it; it is put back further down.
  const auto table_of_before = wallet2_test_access::subaddresses(w);
  bool ready = false;
  // Asks the first member alone, though each round advances all three. The loop also ends if the
  // wallet is not multisig, a case the assertion after it catches.
  while (w.multisig(&ready) && !ready)
    round(false);
  ASSERT_TRUE(ready);

  cryptonote::account_base alice;
  alice.generate();
  chain_builder chain{cryptonote::TESTNET};
  chain.add_blocks(2, alice.get_keys().m_account_address);
  chain.add_blocks(20, testnode::throwaway_address());
  const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
  cryptonote::tx_destination_entry to_group, back;
  // Read after the last round, when the group's address is final. An earlier one would send the
  // payment elsewhere.
  to_group.addr = w.get_account().get_keys().m_account_address;
  to_group.amount = mined / 4;
  back.addr = alice.get_keys().m_account_address;
  back.amount = mined - mined / 4 - mined / 100;
  const auto t = chain.transfer(alice.get_keys(), 1, 0, {to_group, back}, alice.get_keys().m_account_address);
  chain.add_block(testnode::throwaway_address(), {t.tx});
  chain.add_blocks(3, testnode::throwaway_address());
  test_node node(chain);
  ASSERT_TRUE(node.start());
  const std::string daemon = "127.0.0.1:" + std::to_string(node.port());

  // The fixture: the old table, and a scan that missed the payment.
  test::scratch_dir folder;
  w.set_refresh_from_block_height(0);
  w.get_account().set_createtime(0);
  // Must happen before the refresh, which matches outputs against this table.
  wallet2_test_access::subaddresses(w) = table_of_before;
  w.set_offline(false);
  ASSERT_TRUE(w.set_daemon(daemon, std::nullopt, true,
                           hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  std::uint64_t fetched = 0;
  bool received = false;
  w.refresh(true, 0, fetched, received);
  // Proves the fixture: all blocks were fetched and yet nothing was found. Otherwise the balance
  // at the end could come from this scan and not from the repeated one.
  ASSERT_EQ(w.get_num_transfer_details(), 0u);
  ASSERT_EQ(fetched, chain.height() - 1);
  w.store_to(folder.path() + "/group", hoxa::wipeable_string("pw"));

  wallet_rpc_server server;
  // The folder the wallet was stored in, so open_wallet finds it by the bare name "group".
  wallet_rpc_server_test_access::wallet_dir(server) = folder.path();
  boost::program_options::options_description desc;
  wallet2::init_options(desc);
  boost::program_options::variables_map vm;
  // The opened wallet takes its network, daemon and trust from these options. The argument count
  // passed to the parser below must match this array.
  const char *argv[] = {"test", "--testnet", "--daemon-address", daemon.c_str(), "--trusted-daemon"};
  boost::program_options::store(boost::program_options::parse_command_line(5, argv, desc), vm);
  boost::program_options::notify(vm);
  wallet_rpc_server_test_access::options(server, &vm);
  {
    // Captures the log around the opening alone, so the single expected warning cannot come from
    // the earlier scan.
    test::log_capture logs("wallet.wallet2:WARNING");
    const auto opened = call(server, "open_wallet", R"({"filename":"group","password":"pw"})");
    ASSERT_TRUE(opened.ok) << opened.body;
    const auto records = logs.records();
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const test::log_record &r) {
                              return r.text.find("lacks the wallet's own address: made again, and the blocks "
                                                 "scanned with it are scanned again from height 0") !=
                                     std::string::npos;
                            }),
              1);
  }
  ASSERT_TRUE(call(server, "refresh").ok);
  auto balance = call(server, "get_balance");
  ASSERT_TRUE(balance.ok) << balance.body;
  // The payment is the group's one income, so the exact amount shows that it was found once by the
  // new scan.
  EXPECT_EQ(balance.get<std::uint64_t>("balance"), mined / 4);
}
} // namespace
