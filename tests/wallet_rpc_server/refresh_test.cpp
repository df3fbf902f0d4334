// Refreshing and rescanning through the service's entry, against a node on
// the loopback.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "hoxa/wipeable_string.h"
#include "log_capture.h"
#include "rpc_call.h"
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
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;

std::string hex_id(const crypto::hash &h) { return hoxa::to_hex::string(hoxa::as_byte_span(h)); }

// A testnet wallet served by the service, and a chain where it mines a few
// blocks and is paid once.
struct refreshed_wallet
{
  wallet_rpc_server server;
  wallet2 *wallet = nullptr;
  cryptonote::account_base alice;
  chain_builder chain{cryptonote::TESTNET};
  crypto::hash payment{};
  std::unique_ptr<test_node> node;

  explicit refreshed_wallet(bool trusted)
  {
    auto owned = std::make_unique<wallet2>(cryptonote::TESTNET, 1, true, std::make_unique<net::http::client_factory>());
    owned->generate("", hoxa::wipeable_string("pw"));
    owned->set_refresh_from_block_height(0);
    owned->get_account().set_createtime(0);
    wallet = owned.get();
    server.set_wallet(owned.release());

    alice.generate();
    const auto &mine = wallet->get_account().get_keys().m_account_address;
    chain.add_blocks(2, alice.get_keys().m_account_address);
    chain.add_blocks(20, testnode::throwaway_address());
    const std::uint64_t mined = chain.block_at(1).blk.miner_tx.vout[0].amount;
    cryptonote::tx_destination_entry to_me, back;
    to_me.addr = mine;
    to_me.amount = mined / 4;
    back.addr = alice.get_keys().m_account_address;
    back.amount = mined - mined / 4 - mined / 100;
    const auto t = chain.transfer(alice.get_keys(), 1, 0, {to_me, back}, alice.get_keys().m_account_address);
    payment = cryptonote::get_transaction_hash(t.tx);
    chain.add_block(testnode::throwaway_address(), {t.tx});
    chain.add_blocks(2, mine);
    chain.add_blocks(3, testnode::throwaway_address());

    node = std::make_unique<test_node>(chain);
    EXPECT_TRUE(node->start());
    EXPECT_TRUE(wallet->set_daemon("127.0.0.1:" + std::to_string(node->port()), std::nullopt, trusted,
                                   hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  }
};

TEST(WalletRpcRefresh, RefreshReportsBlocksAndMoney)
{
  refreshed_wallet s(true);
  auto first = call(s.server, "refresh");
  ASSERT_TRUE(first.ok) << first.body;
  EXPECT_EQ(first.get<std::uint64_t>("blocks_fetched"), s.chain.height() - 1);
  EXPECT_TRUE(first.get<bool>("received_money"));
  EXPECT_EQ(s.wallet->get_num_transfer_details(), 3u);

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

TEST(WalletRpcRefresh, RescanBlockchainSoftAndHard)
{
  refreshed_wallet s(true);
  ASSERT_TRUE(call(s.server, "refresh").ok);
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

TEST(WalletRpcRefresh, ScanTxIdsAndTheUntrustedRefusal)
{
  refreshed_wallet s(false);
  ASSERT_TRUE(call(s.server, "refresh").ok);

  // One good id and one of 62 digits: nothing is scanned.
  const unsigned fetches = s.node->count("/gettransactions");
  const std::string good = hex_id(s.payment);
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
  ASSERT_TRUE(s.wallet->set_daemon("127.0.0.1:" + std::to_string(s.node->port()), std::nullopt, true,
                                   hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
  const auto ok = call(s.server, "scan_tx", "{\"txids\":[\"" + upper + "\",\"" + good + "\"]}");
  EXPECT_TRUE(ok.ok) << ok.body;
  EXPECT_EQ(s.wallet->get_num_transfer_details(), 3u);
}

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
  EXPECT_GT(s.node->count("/is_key_image_spent"), asked);
}

TEST(WalletRpcRefresh, AutoRefreshPeriods)
{
  wallet_rpc_server server;
  server.set_auto_refresh_seconds(7);
  const std::int64_t last = server.last_auto_refresh();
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
    server.set_auto_refresh_seconds(7);
    test::log_capture logs("wallet.rpc:INFO");
    hoxa::net_utils::http::http_request_info request;
    request.m_URI = "/json_rpc";
    request.m_http_method_str = "POST";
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

TEST(WalletRpcRefresh, OpeningChecks)
{
  wallet_rpc_server server;
  for (const char *method : {"refresh", "scan_tx", "rescan_blockchain", "rescan_spent"})
    EXPECT_EQ(call(server, method, R"({"txids":[]})").code, -13) << method;

  server.set_wallet(wallet_rpc_server_test_access::new_wallet().release());
  wallet_rpc_server_test_access::background_wallet(server) = true;
  for (const char *method : {"scan_tx", "rescan_blockchain", "rescan_spent"})
    EXPECT_EQ(call(server, method, R"({"txids":[]})").code, -51) << method;
  wallet_rpc_server_test_access::background_wallet(server) = false;
  wallet_rpc_server_test_access::background_syncing(server) = true;
  for (const char *method : {"scan_tx", "rescan_blockchain", "rescan_spent"})
    EXPECT_EQ(call(server, method, R"({"txids":[]})").code, -52) << method;
  wallet_rpc_server_test_access::background_syncing(server) = false;

  wallet_rpc_server_test_access::restricted(server) = true;
  for (const char *method : {"refresh", "auto_refresh", "scan_tx", "rescan_blockchain", "rescan_spent"})
    EXPECT_EQ(call(server, method, R"({"txids":[]})").code, -7) << method;
}
} // namespace
