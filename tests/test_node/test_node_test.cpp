/*
 * Runs the test node on a local port and checks, through the project's HTTP client, what it
 * answers about a generated chain, what it records of requests and how it behaves under faults,
 * restarts and chain changes. The fixture starts a new node on a shared chain for each test and
 * points one client at it. The call helpers follow that client, so a test can aim them at another
 * node with set_server. Tests that rewrite a chain build their own and change it between stop and
 * restart. The last tests run the node as a separate program.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "common/scratch_dir.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/net/http_client.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "hoxa_http_client/servers.h"
#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_proxy_commands.h"
#include "rpc/node_replies.h"
#include "rpc/rpc_payment_signature.h"
#include "support/test_node.h"

namespace
{
using namespace std::chrono_literals;
using namespace testnode;
using hoxa::net_utils::ssl_options_t;
using hoxa::net_utils::ssl_support_t;
using hoxa::net_utils::http::http_simple_client;
using blocks_cmd = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;

// One chain per program: building it is the slow part.
chain_builder &shared_chain()
{
  // The lambda runs once, on the first call. Genesis comes on top of the 40 added blocks, so the
  // height is 41 and the tip is block 40. Callers get a mutable reference, and a change made by
  // one test would reach the tests after it.
  static chain_builder chain = [] {
    chain_builder c(cryptonote::MAINNET);
    c.add_blocks(40, throwaway_address());
    return c;
  }();
  return chain;
}

class TestNode : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The port is read only after the start. A fatal failure here keeps the test body from running
    // without a server.
    ASSERT_TRUE(node.start());
    ASSERT_NE(0, node.port());
    connect();
  }
  void connect()
  {
    client.set_server("127.0.0.1", std::to_string(node.port()), std::nullopt, ssl_options_t{ssl_support_t::disabled});
  }
  bool get_blocks(const blocks_cmd::request &req, blocks_cmd::response &resp)
  {
    return hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, resp, client, 5s);
  }
  // Sends a request with nothing filled in, so no client signature goes out. Tests that need one
  // call the invoke function directly.
  template <class C>
  bool rpc(const char *method, typename C::response &resp, hoxa::json_rpc::error &error)
  {
    return hoxa::net_utils::invoke_http_json_rpc("/json_rpc", method, typename C::request{}, resp, error, client, 5s);
  }

  chain_builder &chain = shared_chain();
  test_node node{chain};
  http_simple_client client;
};

TEST_F(TestNode, BlocksFromGenesisCarryIdsAndIndices)
{
  blocks_cmd::request req{};
  // Genesis is the only id offered, so the reply runs from block 0 to the tip, with the matched
  // block included.
  req.block_ids.push_back(chain.block_at(0).id);
  blocks_cmd::response resp;
  ASSERT_TRUE(get_blocks(req, resp));
  EXPECT_EQ("OK", resp.status);
  EXPECT_EQ(chain.height(), resp.current_height);
  EXPECT_EQ(0u, resp.start_height);
  ASSERT_EQ(chain.height(), resp.blocks.size());
  ASSERT_EQ(resp.blocks.size(), resp.output_indices.size());
  // The parent id of genesis is all zeros, which lets the loop check the first link like the
  // others.
  crypto::hash prev{};
  for (std::size_t h = 0; h < resp.blocks.size(); ++h)
  {
    cryptonote::block b;
    crypto::hash id;
    ASSERT_TRUE(cryptonote::parse_and_validate_block_from_blob(resp.blocks[h].block, b, id));
    EXPECT_EQ(chain.block_at(h).id, id);
    EXPECT_EQ(prev, b.prev_id);
    prev = id;
    // The miner transaction has the first index list but is not in tx_hashes, hence the extra one.
    ASSERT_EQ(1u + b.tx_hashes.size(), resp.output_indices[h].indices.size());
    EXPECT_EQ(chain.block_at(h).output_indices[0], resp.output_indices[h].indices[0].indices);
  }
}

TEST_F(TestNode, WalletAtTheTipGetsItsTopBlockBack)
{
  blocks_cmd::request req{};
  // Newest first, as the wallet sends them; an unknown id is passed over.
  req.block_ids = {crypto::hash{}, chain.block_at(chain.height() - 1).id, chain.block_at(0).id};
  req.block_ids[0].data[0] = 1;
  // With miner transactions left out, a block that has no others still gets an index entry, but
  // one without any lists.
  req.no_miner_tx = true;
  blocks_cmd::response resp;
  ASSERT_TRUE(get_blocks(req, resp));
  ASSERT_EQ(1u, resp.blocks.size());
  // The first known id is block 40, and the reply starts with that block rather than the one after
  // it: start 40, height 41, one block.
  EXPECT_EQ(chain.height() - 1, resp.start_height);
  EXPECT_EQ(chain.height(), resp.current_height);
  ASSERT_EQ(1u, resp.output_indices.size());
  EXPECT_TRUE(resp.output_indices[0].indices.empty());
}

TEST_F(TestNode, BudgetSplitsTheChainIntoBatches)
{
  node.set_blocks_budget(2000);
  // Holds the ids in height order, so ids.size() - 1 is the height of the last block fetched.
  std::vector<crypto::hash> ids{chain.block_at(0).id};
  unsigned batches = 0;
  while (ids.size() < chain.height())
  {
    blocks_cmd::request req{};
    req.block_ids = {ids.back()};
    blocks_cmd::response resp;
    ASSERT_TRUE(get_blocks(req, resp));
    ASSERT_FALSE(resp.blocks.empty());
    ASSERT_EQ(ids.size() - 1, resp.start_height);
    // Skips the first block of each reply, which is already held. With 10 ids, the reply starts at
    // height 9 and its second block is height 10.
    for (std::size_t i = 1; i < resp.blocks.size(); ++i)
    {
      cryptonote::block b;
      crypto::hash id;
      ASSERT_TRUE(cryptonote::parse_and_validate_block_from_blob(resp.blocks[i].block, b, id));
      ASSERT_EQ(ids.back(), b.prev_id);
      ids.push_back(id);
    }
    ++batches;
    // Bounds the loop: replies holding just the shared block would add nothing to `ids`, and it
    // would not end.
    ASSERT_LT(batches, 100u);
  }
  EXPECT_GT(batches, 2u);
  EXPECT_EQ(chain.block_at(chain.height() - 1).id, ids.back());
}

TEST_F(TestNode, HashesFollowTheMainChain)
{
  cryptonote::COMMAND_RPC_GET_HASHES_FAST::request req{};
  req.block_ids = {chain.block_at(30).id, chain.block_at(0).id};
  cryptonote::COMMAND_RPC_GET_HASHES_FAST::response resp;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/gethashes.bin", req, resp, client, 5s));
  EXPECT_EQ(30u, resp.start_height);
  EXPECT_EQ(chain.height(), resp.current_height);
  // The matched block is included: 41 - 30 = 11 ids, for heights 30 to 40.
  ASSERT_EQ(chain.height() - 30, resp.m_block_ids.size());
  for (std::size_t i = 0; i < resp.m_block_ids.size(); ++i)
    EXPECT_EQ(chain.block_at(30 + i).id, resp.m_block_ids[i]);
}

TEST_F(TestNode, HeightInfoAndVersion)
{
  cryptonote::COMMAND_RPC_GET_HEIGHT::response height;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/getheight", cryptonote::COMMAND_RPC_GET_HEIGHT::request{}, height,
                                                client, 5s));
  // Height is the number of blocks, 41, not the index of the tip.
  EXPECT_EQ(chain.height(), height.height);
  hoxa::json_rpc::error error;
  cryptonote::COMMAND_RPC_GET_INFO::response info;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_INFO>("get_info", info, error));
  EXPECT_EQ(chain.height(), info.height);
  cryptonote::COMMAND_RPC_GET_VERSION::response version;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_VERSION>("get_version", version, error));
  ASSERT_EQ(chain.fork_table().size(), version.hard_forks.size());
  EXPECT_EQ(16, version.hard_forks[1].hf_version);
  EXPECT_EQ(1u, version.hard_forks[1].height);
}

TEST_F(TestNode, RecordsAndCountsRequests)
{
  hoxa::json_rpc::error error;
  cryptonote::COMMAND_RPC_GET_INFO::response info;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_INFO>("get_info", info, error));
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_INFO>("get_info", info, error));
  cryptonote::COMMAND_RPC_GET_VERSION::response version;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_VERSION>("get_version", version, error));
  // JSON-RPC calls share one path, so they are counted by method under a json_rpc: prefix, and
  // other routes by their path. Faults are injected under the same keys.
  EXPECT_EQ(2u, node.count("json_rpc:get_info"));
  EXPECT_EQ(1u, node.count("json_rpc:get_version"));
  EXPECT_EQ(0u, node.count("/getblocks.bin"));
  const std::vector<recorded_request> seen = node.requests();
  ASSERT_EQ(3u, seen.size());
  EXPECT_NE(std::string::npos, seen[2].body.find("\"get_version\""));
  bool typed = false;
  // The header name must match exactly, while the value only has to begin with application/json,
  // so a charset after it would pass.
  for (const auto &h : seen[0].headers)
    typed = typed || (h.first == "Content-Type" && h.second.find("application/json") == 0);
  EXPECT_TRUE(typed);
}

TEST_F(TestNode, ChecksClientSignaturesOnTheTestsClock)
{
  crypto::public_key pub;
  crypto::secret_key sec;
  crypto::generate_keys(pub, sec);
  // Microseconds: 1.8 billion seconds times a million. Node and signatures share this fixed
  // moment, so the outcome does not depend on the real time.
  const std::uint64_t now = 1800000000ull * 1000000;
  node.set_clock_us(now);
  // The second signature uses the same key but is an hour behind the node's clock, so age alone
  // makes it invalid.
  const struct
  {
    std::string client;
    bool valid;
  } cases[] = {
      {cryptonote::make_rpc_payment_signature(sec, now), true},
      {cryptonote::make_rpc_payment_signature(sec, now - 3600ull * 1000000), false},
      {"not a signature", false},
  };
  for (const auto &c : cases)
  {
    blocks_cmd::request req{};
    req.client = c.client;
    blocks_cmd::response resp;
    // No price is set, so an invalid signature does not stop the call; it shows only in the
    // recorded request.
    ASSERT_TRUE(get_blocks(req, resp));
    cryptonote::COMMAND_RPC_GET_INFO::request info_req{};
    info_req.client = c.client;
    cryptonote::COMMAND_RPC_GET_INFO::response info;
    hoxa::json_rpc::error error;
    ASSERT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_info", info_req, info, error, client, 5s));
    const std::vector<recorded_request> seen = node.requests();
    ASSERT_GE(seen.size(), 2u);
    // Earlier cases stay in the record, so only the last two entries belong to this one: entries 4
    // and 5 in the third case. The size check above keeps the unsigned subtraction from wrapping.
    for (std::size_t i = seen.size() - 2; i < seen.size(); ++i)
    {
      EXPECT_EQ(c.client, seen[i].client);
      EXPECT_EQ(c.valid, seen[i].client_valid) << seen[i].route << " " << c.client;
    }
  }
}

TEST_F(TestNode, EachFaultReachesTheClientAsThatFault)
{
  // What the client should see for one fault: whether the call returns true, the status if it
  // does, and the RPC error code, with 0 for faults that bring none.
  struct fault_case
  {
    const char *name;
    fault f;
    bool call_ok;
    std::string status;
    std::int64_t rpc_code;
  };
  fault busy;
  busy.kind = fault_kind::status;
  busy.status = "BUSY";
  // Copied from `busy` to keep its kind; only the text changes.
  fault paid = busy;
  paid.status = "PAYMENT REQUIRED";
  fault empty = busy;
  empty.status = "";
  fault rpc_err;
  rpc_err.kind = fault_kind::rpc_error;
  rpc_err.rpc_code = -9;
  rpc_err.rpc_message = "Not enough credits";
  fault slow;
  slow.kind = fault_kind::slow;
  // Well under the client's five second limit, so the reply is late but still counts as a success.
  slow.delay = 300ms;
  const fault_case cases[] = {
      {"404", {fault_kind::not_found}, false, "", 0},
      {"500", {fault_kind::server_error}, false, "", 0},
      {"not json", {fault_kind::not_json}, false, "", 0},
      {"truncated", {fault_kind::truncated}, false, "", 0},
      {"busy", busy, true, "BUSY", 0},
      {"payment", paid, true, "PAYMENT REQUIRED", 0},
      {"empty status", empty, true, "", 0},
      {"rpc error", rpc_err, false, "", -9},
      {"slow", slow, true, "OK", 0},
  };
  for (const fault_case &c : cases)
  {
    SCOPED_TRACE(c.name);
    node.inject("json_rpc:get_info", c.f);
    hoxa::json_rpc::error error;
    cryptonote::COMMAND_RPC_GET_INFO::response info;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(c.call_ok, rpc<cryptonote::COMMAND_RPC_GET_INFO>("get_info", info, error));
    if (c.call_ok)
    {
      EXPECT_EQ(c.status, info.status);
    }
    // Tells an RPC error from a broken reply: both make the call false, but only the first sets a
    // code.
    EXPECT_EQ(c.rpc_code, error.code);
    if (c.rpc_code)
    {
      EXPECT_EQ("Not enough credits", error.message);
    }
    if (c.f.kind == fault_kind::slow)
    {
      EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
    }
    // Once only: the next call is served again.
    cryptonote::COMMAND_RPC_GET_INFO::response again;
    ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_INFO>("get_info", again, error));
    EXPECT_EQ("OK", again.status);
  }

  // Binary routes: a truncated reply does not read.
  node.inject("/getblocks.bin", {fault_kind::truncated, 2});
  blocks_cmd::request req{};
  blocks_cmd::response resp;
  EXPECT_FALSE(get_blocks(req, resp));
  EXPECT_FALSE(get_blocks(req, resp));
  EXPECT_TRUE(get_blocks(req, resp));
}

TEST_F(TestNode, DownThenBackOnTheSamePort)
{
  const std::uint16_t port = node.port();
  node.stop();
  cryptonote::COMMAND_RPC_GET_HEIGHT::response height;
  EXPECT_FALSE(hoxa::net_utils::invoke_http_json("/getheight", cryptonote::COMMAND_RPC_GET_HEIGHT::request{},
                                                 height, client, 2s));
  // The client still points at the old port, so the node has to come back on that one for the next
  // call to reach it.
  ASSERT_TRUE(node.start(std::to_string(port)));
  EXPECT_EQ(port, node.port());
  EXPECT_TRUE(hoxa::net_utils::invoke_http_json("/getheight", cryptonote::COMMAND_RPC_GET_HEIGHT::request{},
                                                height, client, 2s));
  EXPECT_EQ(chain.height(), height.height);
}

TEST_F(TestNode, ReorganisationAnswersFromTheForkPoint)
{
  chain_builder c(cryptonote::MAINNET);
  c.add_blocks(8, throwaway_address());
  test_node other(c);
  ASSERT_TRUE(other.start());
  client.set_server("127.0.0.1", std::to_string(other.port()), std::nullopt, ssl_options_t{ssl_support_t::disabled});
  // Taken before pop_to removes blocks 6 to 8. Blocks 0 to 5 stay and four new ones bring the
  // height to 10, so block 5 is the newest that both branches share.
  const crypto::hash old_tip = c.block_at(8).id, kept = c.block_at(5).id;
  other.stop();
  c.pop_to(6);
  c.add_blocks(4, throwaway_address());
  ASSERT_TRUE(other.restart());
  blocks_cmd::request req{};
  req.block_ids = {old_tip, kept, c.block_at(0).id};
  blocks_cmd::response resp;
  ASSERT_TRUE(get_blocks(req, resp));
  EXPECT_EQ(5u, resp.start_height);
  EXPECT_EQ(10u, resp.current_height);
  // Blocks 5 to 9. Entry 0 is the shared block, so entry 1 is the first of the new branch and must
  // name it as parent.
  ASSERT_EQ(5u, resp.blocks.size());
  cryptonote::block b;
  ASSERT_TRUE(cryptonote::parse_and_validate_block_from_blob(resp.blocks[1].block, b));
  EXPECT_EQ(kept, b.prev_id);
}

TEST_F(TestNode, DeepReorganisationShorterRestartAndWrongNetwork)
{
  chain_builder c(cryptonote::MAINNET);
  c.add_blocks(130, throwaway_address());
  test_node other(c);
  ASSERT_TRUE(other.start());
  client.set_server("127.0.0.1", std::to_string(other.port()), std::nullopt, ssl_options_t{ssl_support_t::disabled});
  // Blocks 0, 130 and 9. pop_to(10) keeps 0 to 9, so `deep` is the last block both branches share,
  // and 125 more bring the height to 135.
  const crypto::hash genesis = c.block_at(0).id, old_tip = c.block_at(130).id, deep = c.block_at(9).id;

  // Deeper than 100 blocks: the wallet's ids below the fork point still match.
  other.stop();
  c.pop_to(10);
  c.add_blocks(125, throwaway_address());
  ASSERT_TRUE(other.restart());
  blocks_cmd::request req{};
  req.block_ids = {old_tip, deep, genesis};
  blocks_cmd::response resp;
  ASSERT_TRUE(get_blocks(req, resp));
  EXPECT_EQ(9u, resp.start_height);
  EXPECT_EQ(135u, resp.current_height);

  // Back with fewer blocks than the wallet holds, the client's connection
  // still open while the node binds its port again.
  other.stop();
  c.pop_to(5);
  ASSERT_TRUE(other.restart());
  // This client does not notice a connection the peer closed: it connects
  // afresh for its next request.
  client.disconnect();
  cryptonote::COMMAND_RPC_GET_HEIGHT::response height;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/getheight", cryptonote::COMMAND_RPC_GET_HEIGHT::request{}, height,
                                                client, 5s));
  EXPECT_EQ(5u, height.height);
  // The same three ids again: with only blocks 0 to 4 left, 130 and 9 are unknown and the match
  // falls to genesis.
  ASSERT_TRUE(get_blocks(req, resp));
  EXPECT_EQ(0u, resp.start_height);
  EXPECT_EQ(5u, resp.current_height);

  // Another network: another genesis and fork list.
  chain_builder testnet(cryptonote::TESTNET);
  test_node wrong(testnet);
  ASSERT_TRUE(wrong.start());
  client.set_server("127.0.0.1", std::to_string(wrong.port()), std::nullopt, ssl_options_t{ssl_support_t::disabled});
  // None of the ids exist on this network, yet the node answers with blocks of its own. A client
  // has to compare the genesis hash to notice.
  ASSERT_TRUE(get_blocks(req, resp));
  ASSERT_FALSE(resp.blocks.empty());
  cryptonote::block b;
  ASSERT_TRUE(cryptonote::parse_and_validate_block_from_blob(resp.blocks[0].block, b));
  EXPECT_NE(genesis, cryptonote::get_block_hash(b));
  hoxa::json_rpc::error error;
  cryptonote::COMMAND_RPC_GET_VERSION::response version;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_VERSION>("get_version", version, error));
  ASSERT_EQ(testnet.fork_table().size(), version.hard_forks.size());
}

TEST(TestNodeProgram, PrintsItsPortServesAndStopsWhenInputCloses)
{
  const test::scratch_dir dir;
  const std::string scenario = dir.file("test_node_scenario.txt");
  // The unnamed stream closes at the end of this statement, so the text is written out before the
  // program opens the file.
  std::ofstream(scenario) << "network testnet\nblocks 3\n";
  {
    httptest::child node({TEST_NODE_PROGRAM, scenario}, true);
    // The port is the first line printed; waiting for it also keeps the client from connecting too
    // early.
    const std::string port = node.read_line();
    ASSERT_FALSE(port.empty());
    http_simple_client client;
    client.set_server("127.0.0.1", port, std::nullopt, ssl_options_t{ssl_support_t::disabled});
    cryptonote::COMMAND_RPC_GET_HEIGHT::response height;
    ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/getheight", cryptonote::COMMAND_RPC_GET_HEIGHT::request{},
                                                  height, client, 5s));
    // Three blocks from the scenario plus genesis.
    EXPECT_EQ(4u, height.height);
  }
  // Input is at its end from the start, so the program must exit by itself with code 0. If it
  // hangs, timeout ends it after 20 seconds with a nonzero code, which fails the check.
  const std::string cmd = "timeout 20 " + std::string(TEST_NODE_PROGRAM) + " " + scenario + " < /dev/null > /dev/null";
  EXPECT_EQ(0, std::system(cmd.c_str()));
}
TEST(TestNodeProgram, TakesFaultsAndSettingsOnItsInput)
{
  const test::scratch_dir dir;
  const std::string scenario = dir.file("test_node_driven.txt");
  std::ofstream(scenario) << "network main\nblocks 2\n";
  // The script gets the program and the scenario as arguments, and this test sees only the first
  // line it prints. Anything other than ok fails, including an empty line.
  httptest::child driver({VORN_REF_PYTHON, PROGRAM_DRIVER_SCRIPT, TEST_NODE_PROGRAM, scenario}, true);
  EXPECT_EQ("ok", driver.read_line());
}
TEST(TestNodeProgram, ChainChangesKeepClientsConnected)
{
  // Declared before the child, so the directory object outlives it and the scenario stays in place
  // while the driver runs.
  const test::scratch_dir dir;
  const std::string scenario = dir.file("test_node_chain_change.txt");
  std::ofstream(scenario) << "network main\nblocks 3\n";
  httptest::child driver({VORN_REF_PYTHON, CHAIN_CHANGE_DRIVER_SCRIPT, TEST_NODE_PROGRAM, scenario}, true);
  EXPECT_EQ("ok", driver.read_line());
}
}  // namespace
