// Every node command against the Python fake node on 127.0.0.1: the fake
// reads the raw bodies with Python's json module or its own reader of the
// binary form and reports what it saw.
#include <gtest/gtest.h>

#include <string>

#include "common/log_capture.h"
#include "hoxa/net/http_client.h"
#include "hoxa_http_client/servers.h"
#include "rpc/core_rpc_invoke.h"
#include "rpc_test_util.h"

namespace
{
using namespace std::chrono_literals;
using namespace cryptonote;
using hoxa::net_utils::ssl_options_t;
using hoxa::net_utils::ssl_support_t;
using hoxa::net_utils::http::http_simple_client;
using rpctest::filled;

// Sends node commands over HTTP to a Python process and checks both directions: what the fake saw,
// and what the reply structs hold after reading its answer. The process starts once, on first use
// of port(), and serves every test, while each test has its own client. After a request, last()
// fetches the fake's account of it, so it must be called before the next command. The commands go
// out as JSON-RPC, plain JSON or the binary form. The last test turns to failing answers: return
// value, error, untouched fields and log lines. This text starts the log line of a failed request.
const std::string failed = "Failed to invoke http request to  ";
// The second line of the fake's account for JSON requests; for the binary ones it reads
// ctype=none.
const std::string json_type = "ctype=application/json; charset=utf-8\n";

class node_commands_on_fake_node : public ::testing::Test
{
protected:
  // The first call starts the script and takes the first line it prints as the port. Both statics
  // are set once, the process before the line read from it.
  static const std::string &port()
  {
    static httptest::child server({VORN_REF_PYTHON, FAKE_NODE_SCRIPT}, true);
    static const std::string p = server.read_line();
    return p;
  }
  void SetUp() override
  {
    // An empty port means the script printed nothing; the assertion ends the setup there, and the
    // test body does not run.
    ASSERT_FALSE(port().empty()) << "the fake node did not start";
    client.set_server("127.0.0.1", port(), std::nullopt, ssl_options_t{ssl_support_t::disabled});
  }
  // What the fake saw of the last request.
  std::string last()
  {
    // Points to the response the client holds, so the body is copied out before another request is
    // made.
    const hoxa::net_utils::http::http_response_info *info = nullptr;
    if (!client.invoke_get("/_last", 5000ms, {}, &info) || !info)
      return "no answer";
    // The text names the path, the content type and the decoded body, with a type before strings
    // and numbers.
    return info->m_body;
  }
  // C appears only inside nested type names, from which it cannot be deduced, so each caller has
  // to spell it out.
  template <class C>
  bool rpc(const char *method, const typename C::request &req, typename C::response &resp,
           hoxa::json_rpc::error &error)
  {
    // The last argument is the request id, seen by the fake as str:'0', a string and not a number.
    return hoxa::net_utils::invoke_http_json_rpc("/json_rpc", method, req, resp, error, client,
                                                 rpc_timeouts::standard, "POST", "0");
  }
  http_simple_client client;
};

TEST_F(node_commands_on_fake_node, VersionCallCarriesAnEmptyParamsObject)
{
  COMMAND_RPC_GET_VERSION::response resp;
  hoxa::json_rpc::error error;
  ASSERT_TRUE(rpc<COMMAND_RPC_GET_VERSION>("get_version", {}, resp, error));
  // An empty request still sends params as an object instead of dropping it.
  EXPECT_EQ(last(), "/json_rpc\n" + json_type +
                        "json={id=str:'0',jsonrpc=str:'2.0',method=str:'get_version',params={}}");
  EXPECT_EQ(resp.status, "OK");
  EXPECT_EQ(resp.version, 196613u);
  EXPECT_TRUE(resp.release);
  ASSERT_EQ(resp.hard_forks.size(), 2u);
  EXPECT_EQ(resp.hard_forks[1].hf_version, 2);
  EXPECT_EQ(resp.hard_forks[1].height, 100u);
  EXPECT_EQ(resp.current_height, 0u);
}

TEST_F(node_commands_on_fake_node, ProxyCalls)
{
  hoxa::json_rpc::error error;
  COMMAND_RPC_GET_BASE_FEE_ESTIMATE::request fee_req;
  fee_req.client = "sig";
  fee_req.grace_blocks = 10;
  COMMAND_RPC_GET_BASE_FEE_ESTIMATE::response fee;
  // The overload without an error argument, leaving method and id to their defaults; the fake sees
  // the same envelope as from rpc().
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_fee_estimate", fee_req, fee, client,
                                                    rpc_timeouts::standard));
  EXPECT_EQ(last(), "/json_rpc\n" + json_type +
                        "json={id=str:'0',jsonrpc=str:'2.0',method=str:'get_fee_estimate',"
                        "params={client=str:'sig',grace_blocks=int:10}}");
  EXPECT_EQ(fee.fee, 1000u);
  EXPECT_EQ(fee.quantization_mask, 1u);
  EXPECT_EQ(fee.credits, 7u);
  EXPECT_EQ(fee.fees, (std::vector<uint64_t>{1, 2, 3}));

  COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::request hdr_req;
  hdr_req.client = "sig";
  hdr_req.height = 42;
  COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::response hdr;
  ASSERT_TRUE(rpc<COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT>("getblockheaderbyheight", hdr_req, hdr, error));
  EXPECT_EQ(last(), "/json_rpc\n" + json_type +
                        "json={id=str:'0',jsonrpc=str:'2.0',method=str:'getblockheaderbyheight',"
                        "params={client=str:'sig',height=int:42}}");
  EXPECT_EQ(hdr.block_header.height, 42u);
  EXPECT_EQ(hdr.block_header.htp_algorithm, "htp-1");
  EXPECT_EQ(hdr.block_header.block_weight, 0u);
  EXPECT_EQ(hdr.block_header.reward, 600u);

  // The version is never set here, yet it goes out as int:0: an untouched field is not always left
  // out of the request.
  COMMAND_RPC_HARD_FORK_INFO::request hf_req;
  hf_req.client = "sig";
  COMMAND_RPC_HARD_FORK_INFO::response hf;
  ASSERT_TRUE(rpc<COMMAND_RPC_HARD_FORK_INFO>("hard_fork_info", hf_req, hf, error));
  EXPECT_EQ(last(), "/json_rpc\n" + json_type +
                        "json={id=str:'0',jsonrpc=str:'2.0',method=str:'hard_fork_info',"
                        "params={client=str:'sig',version=int:0}}");
  EXPECT_EQ(hf.version, 16);
  EXPECT_EQ(hf.earliest_height, 1000u);

  COMMAND_RPC_GET_INFO::response info;
  ASSERT_TRUE(rpc<COMMAND_RPC_GET_INFO>("get_info", {}, info, error));
  EXPECT_EQ(info.height, 500u);
  EXPECT_EQ(info.target_height, 510u);
  EXPECT_EQ(info.block_weight_limit, 0u);
  EXPECT_EQ(info.adjusted_time, 1700000000u);

  COMMAND_RPC_ACCESS_INFO::response access;
  // The fake answers with an error object, so the call gives false and the caller finds code and
  // message in error, the same object the earlier calls used.
  EXPECT_FALSE(rpc<COMMAND_RPC_ACCESS_INFO>("rpc_access_info", {}, access, error));
  EXPECT_EQ(error.code, -32601);
  EXPECT_EQ(error.message, "Method not found");
}

TEST_F(node_commands_on_fake_node, PackedListsInJsonStrings)
{
  hoxa::json_rpc::error error;
  COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::response backlog;
  ASSERT_TRUE(rpc<COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG>("get_txpool_backlog", {}, backlog, error));
  // Each entry is three 8-byte numbers, weight, fee and pool time, packed as raw bytes into one
  // JSON string.
  ASSERT_EQ(backlog.backlog.size(), 2u);
  EXPECT_EQ(backlog.backlog[0].weight, 0x2141424344454647u);
  // Bytes above 0x7F must pass through the JSON string unchanged. The eight bytes also differ from
  // one another, so a wrong byte order would show.
  EXPECT_EQ(backlog.backlog[0].fee, 0xE0E1E2E3E4E5E6E7u);
  EXPECT_EQ(backlog.backlog[0].pool_time, 0x3030303030303030u);
  EXPECT_EQ(backlog.backlog[1].fee, 0xFFFEFDFCFBFAF9F8u);

  COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::request dist_req;
  dist_req.client = "sig";
  dist_req.amounts = {0};
  COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response dist;
  ASSERT_TRUE(rpc<COMMAND_RPC_GET_OUTPUT_DISTRIBUTION>("get_output_distribution", dist_req, dist, error));
  // compress is not set and does not appear, whereas the binary call in BinaryRoutes sets it and
  // sees it sent.
  EXPECT_EQ(last(), "/json_rpc\n" + json_type +
                        "json={id=str:'0',jsonrpc=str:'2.0',method=str:'get_output_distribution',"
                        "params={amounts=[int:0],client=str:'sig'}}");
  ASSERT_EQ(dist.distributions.size(), 1u);
  EXPECT_EQ(dist.distributions[0].start_height, 3u);
  // Again eight bytes per entry, with values below and above 0x7F.
  EXPECT_EQ(dist.distributions[0].distribution, (std::vector<uint64_t>{0x2122232425262728u, 0x8081828384858687u}));

  COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::request pool_req;
  pool_req.client = "sig";
  COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::response pool;
  // Despite the ending of its path, this route is called with JSON, as the content type below
  // confirms.
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/get_transaction_pool_hashes.bin", pool_req, pool, client,
                                                rpc_timeouts::standard));
  EXPECT_EQ(last(), "/get_transaction_pool_hashes.bin\n" + json_type + "json={client=str:'sig'}");
  ASSERT_EQ(pool.tx_hashes.size(), 2u);
  // The last byte differs from the 31 before it, so a split at the wrong place between the two
  // hashes would be noticed.
  EXPECT_EQ(std::string(pool.tx_hashes[0].data, 32), std::string(31, '\xaa') + "A");
  EXPECT_EQ(std::string(pool.tx_hashes[1].data, 32), std::string(31, '\xbb') + "B");
}

TEST_F(node_commands_on_fake_node, PlainJsonRoutes)
{
  COMMAND_RPC_GET_TRANSACTIONS::request tx_req;
  tx_req.client = "sig";
  COMMAND_RPC_GET_TRANSACTIONS::response txs;
  // Uses the proofs timeout, where the other calls in this test use the standard one.
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/gettransactions", tx_req, txs, client, rpc_timeouts::proofs));
  EXPECT_EQ(last(), "/gettransactions\n" + json_type + "json={client=str:'sig',decode_as_json=false}");
  ASSERT_EQ(txs.txs.size(), 2u);
  // The two entries mirror each other: the first has a received time and block height 0, the
  // second a block height and received time 0.
  EXPECT_EQ(txs.txs[0].block_height, 0u);
  EXPECT_EQ(txs.txs[0].received_timestamp, 9u);
  EXPECT_TRUE(txs.txs[0].relayed);
  EXPECT_EQ(txs.txs[1].block_height, 5u);
  EXPECT_EQ(txs.txs[1].received_timestamp, 0u);
  EXPECT_EQ(txs.txs[1].output_indices, (std::vector<uint64_t>{1, 2}));

  COMMAND_RPC_SEND_RAW_TX::request send_req;
  send_req.client = "sig";
  send_req.tx_as_hex = "00ff";
  COMMAND_RPC_SEND_RAW_TX::response send;
  // True only means that an answer came back and was read. The node's refusal is in status, reason
  // and double_spend, so callers have to look there too.
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/sendrawtransaction", send_req, send, client,
                                                rpc_timeouts::standard));
  EXPECT_EQ(last(), "/sendrawtransaction\n" + json_type + "json={client=str:'sig',tx_as_hex=str:'00ff'}");
  EXPECT_EQ(send.status, "Failed");
  EXPECT_EQ(send.reason, "double spend");
  EXPECT_TRUE(send.double_spend);

  COMMAND_RPC_GET_PUBLIC_NODES::response nodes;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/get_public_nodes", COMMAND_RPC_GET_PUBLIC_NODES::request{}, nodes,
                                                client, rpc_timeouts::standard));
  // A request without fields is still sent as an empty object.
  EXPECT_EQ(last(), "/get_public_nodes\n" + json_type + "json={}");
  ASSERT_EQ(nodes.white.size(), 1u);
  EXPECT_EQ(nodes.white[0].rpc_port, 18081);
  EXPECT_TRUE(nodes.gray.empty());

  COMMAND_RPC_IS_KEY_IMAGE_SPENT::request ki_req;
  ki_req.client = "sig";
  ki_req.key_images = {"aa", "bb", "cc"};
  COMMAND_RPC_IS_KEY_IMAGE_SPENT::response ki;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_json("/is_key_image_spent", ki_req, ki, client, rpc_timeouts::standard));
  EXPECT_EQ(last(), "/is_key_image_spent\n" + json_type +
                        "json={client=str:'sig',key_images=[str:'aa',str:'bb',str:'cc']}");
  // One status per key image, in the order sent: aa gives 0, bb 1 and cc 2.
  EXPECT_EQ(ki.spent_status, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(node_commands_on_fake_node, BinaryRoutes)
{
  COMMAND_RPC_GET_BLOCKS_FAST::request req;
  req.client = "sig";
  req.block_ids = {filled(0x41)};
  req.prune = true;
  req.requested_info = COMMAND_RPC_GET_BLOCKS_FAST::BLOCKS_AND_POOL;
  COMMAND_RPC_GET_BLOCKS_FAST::response resp;
  {
    // Holds the serialization log at FATAL for this one call, whose answer includes a list of the
    // wrong length.
    test::log_capture quiet("serialization:FATAL");
    ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, resp, client, rpc_timeouts::standard, "POST"));
  }
  // The block id is sent as its raw 32 bytes, all 0x41 and so printed as A. The requested
  // information is one byte wide, and start_height goes out although it was never set.
  EXPECT_EQ(last(), "/getblocks.bin\nctype=none\nbin={block_ids='" + std::string(32, 'A') +
                        "',client='sig',prune=true,requested_info=u8:1,start_height=u64:0}");
  EXPECT_EQ(resp.status, "OK");
  ASSERT_EQ(resp.blocks.size(), 2u);
  // Two literals on purpose: written as one, the B would be taken as a further hex digit of the
  // escape.
  EXPECT_EQ(resp.blocks[0].block, "\x01" "B");
  ASSERT_EQ(resp.blocks[0].txs.size(), 2u);
  EXPECT_EQ(resp.blocks[0].txs[1].blob, "t2");
  // A transaction without a prunable hash keeps the initial value; the pruned block below has one
  // that is set.
  EXPECT_EQ(resp.blocks[0].txs[1].prunable_hash, crypto::hash{});
  EXPECT_TRUE(resp.blocks[1].pruned);
  EXPECT_EQ(resp.blocks[1].block_weight, 77u);
  ASSERT_EQ(resp.blocks[1].txs.size(), 1u);
  EXPECT_EQ(resp.blocks[1].txs[0].prunable_hash, filled(5));
  ASSERT_EQ(resp.output_indices.size(), 1u);
  // at() throws if the list is empty, so the test fails instead of reading past the end.
  EXPECT_EQ(resp.output_indices[0].indices.at(0).indices, (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(resp.daemon_time, 1234u);
  EXPECT_EQ(resp.pool_info_extent, 1);
  ASSERT_EQ(resp.added_pool_txs.size(), 1u);
  EXPECT_EQ(resp.added_pool_txs[0].tx_hash, filled(7));
  // 33 bytes do not divide into 32-byte hashes. Only this list is lost: the call succeeds, and the
  // removed ids are read as usual.
  EXPECT_TRUE(resp.remaining_added_pool_txids.empty()) << "33 bytes are dropped";
  EXPECT_EQ(resp.removed_pool_txids, std::vector<crypto::hash>{filled(9)});

  COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::request dist_req;
  dist_req.client = "sig";
  dist_req.amounts = {0};
  dist_req.compress = true;
  COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response dist;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/get_output_distribution.bin", dist_req, dist, client,
                                               rpc_timeouts::standard, "POST"));
  EXPECT_EQ(last(), "/get_output_distribution.bin\nctype=none\nbin={amounts=[u64:0],client='sig',compress=true}");
  ASSERT_EQ(dist.distributions.size(), 1u);
  // The caller gets plain numbers although compression was asked for, because reading the reply
  // unpacks them. 128 is the first value that needs two bytes as a varint.
  EXPECT_EQ(dist.distributions[0].distribution, (std::vector<uint64_t>{1, 2, 3, 128}));
}

TEST_F(node_commands_on_fake_node, OtherBinaryCommands)
{
  COMMAND_RPC_GET_HASHES_FAST::request hashes_req;
  hashes_req.client = "sig";
  hashes_req.start_height = 7;
  COMMAND_RPC_GET_HASHES_FAST::response hashes;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/gethashes.bin", hashes_req, hashes, client, rpc_timeouts::standard,
                                               "POST"));
  EXPECT_EQ(last(), "/gethashes.bin\nctype=none\nbin={client='sig',start_height=u64:7}");
  // Two hashes from one packed string, in the order sent.
  EXPECT_EQ(hashes.m_block_ids, (std::vector<crypto::hash>{filled(3), filled(4)}));
  EXPECT_EQ(hashes.start_height, 5u);
  EXPECT_EQ(hashes.current_height, 9u);

  COMMAND_RPC_GET_OUTPUTS_BIN::request outs_req;
  outs_req.client = "sig";
  // Pairs of amount and index, as the fake's account of the request shows: {7, 8} is amount 7,
  // index 8.
  outs_req.outputs = {{0, 5}, {7, 8}};
  outs_req.get_txid = false;
  COMMAND_RPC_GET_OUTPUTS_BIN::response outs;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/get_outs.bin", outs_req, outs, client, rpc_timeouts::standard,
                                               "POST"));
  EXPECT_EQ(last(), "/get_outs.bin\nctype=none\nbin={client='sig',get_txid=false,"
                    "outputs=[{amount=u64:0,index=u64:5},{amount=u64:7,index=u64:8}]}");
  ASSERT_EQ(outs.outs.size(), 1u);
  EXPECT_EQ(outs.credits, 3u);
  EXPECT_EQ(outs.outs[0].height, 44u);
  // The answer carries a txid although the request said false, so reading that field is covered as
  // well.
  EXPECT_EQ(outs.outs[0].txid, filled(3));
  // The last of the 32 bytes, which is right only if the mask was copied to its end.
  EXPECT_EQ(outs.outs[0].mask.bytes[31], 2);

  COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::request by_req;
  by_req.client = "sig";
  by_req.heights = {1, 2};
  COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::response by;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks_by_height.bin", by_req, by, client, rpc_timeouts::standard,
                                               "POST"));
  EXPECT_EQ(last(), "/getblocks_by_height.bin\nctype=none\nbin={client='sig',heights=[u64:1,u64:2]}");
  ASSERT_EQ(by.blocks.size(), 2u);
  // Checks the second block, so the order of the list counts as well as its length.
  EXPECT_EQ(by.blocks[1].block, "H2");
}

TEST_F(node_commands_on_fake_node, FailingAnswers)
{
  // ok is the return value expected from the call.
  struct row
  {
    const char *path;
    bool ok;
    std::string info_line;  // empty: no "Failed to invoke" line at all
  };
  // Only the wrong response code leaves an info line. An empty body and the many strings fail
  // without one, and a busy node counts as a successful call.
  const std::vector<row> bin_rows = {
      {"/fixture/404", false, failed + "/fixture/404, wrong response code: 404"},
      {"/fixture/empty", false, ""},
      {"/fixture/manystrings.bin", false, ""},
      {"/fixture/busy.bin", true, ""},
  };
  for (const row &r : bin_rows)
  {
    // A new capture for each row, so the counts below cover one request.
    test::log_capture log("net.http:INFO");
    COMMAND_RPC_GET_HASHES_FAST::response resp;
    // Set beforehand to show that a binary read leaves alone what the answer lacks; it must still
    // be 4 after failure and success alike.
    resp.start_height = 4;
    EXPECT_EQ(hoxa::net_utils::invoke_http_bin(r.path, COMMAND_RPC_GET_HASHES_FAST::request{}, resp, client,
                                               rpc_timeouts::standard, "POST"),
              r.ok)
        << r.path;
    // The busy answer returns true, so the status is the only sign that the node did not serve the
    // request.
    EXPECT_EQ(resp.status, r.ok ? "BUSY" : "") << r.path;
    EXPECT_EQ(resp.start_height, 4u) << "absent or not read: " << r.path;
    if (r.info_line.empty())
      EXPECT_EQ(log.count(el::Level::Info, "net.http", failed + r.path), 0u) << r.path;
    else
      EXPECT_EQ(log.count(el::Level::Info, "net.http", r.info_line), 1u) << r.path;
  }

  // code and message are what error must hold after a failure; rows that succeed do not check
  // them.
  struct rpc_row
  {
    const char *path;
    bool ok;
    int64_t code;
    std::string message;
    std::string info_line;
  };
  // A failure cannot be told from the code alone: each failing row ends with code 0, and code0
  // differs only by its message. The closed connection has an info line without a response code,
  // as none arrived.
  const std::vector<rpc_row> rpc_rows = {
      {"/fixture/404", false, 0, "", failed + "/fixture/404, wrong response code: 404"},
      {"/fixture/500rpc", false, 0, "", failed + "/fixture/500rpc, wrong response code: 500"},
      {"/fixture/notjson", false, 0, "", ""},
      // An empty JSON text is an empty tree: the caller sees an empty status.
      {"/fixture/empty", true, 0, "", ""},
      {"/fixture/close", false, 0, "", failed + "/fixture/close"},
      {"/fixture/emptyobj", true, 0, "", ""},
      {"/fixture/code0", false, 0, "x", ""},
  };
  for (const rpc_row &r : rpc_rows)
  {
    test::log_capture log("net.http:INFO");
    COMMAND_RPC_HARD_FORK_INFO::response resp;
    // Not the initial value, so it shows whether the response was replaced: still 3 after a
    // failure, 0 after an empty envelope.
    resp.version = 3;
    // Old contents that must not survive a failed call: the 404 row, for one, expects code 0 and
    // no message.
    hoxa::json_rpc::error error{-7, "before"};
    EXPECT_EQ(hoxa::net_utils::invoke_http_json_rpc(r.path, "hard_fork_info", COMMAND_RPC_HARD_FORK_INFO::request{},
                                                    resp, error, client, 5000ms),
              r.ok)
        << r.path;
    if (!r.ok)
    {
      EXPECT_EQ(error.code, r.code) << r.path;
      EXPECT_EQ(error.message, r.message) << r.path;
      EXPECT_EQ(resp.version, 3) << r.path;
    }
    else
      EXPECT_EQ(resp.version, 0) << "an empty envelope gives the initial record";
    // Rows without an expected line must log no failure for their path; the others log theirs
    // exactly once.
    if (r.info_line.empty())
      EXPECT_EQ(log.count(el::Level::Info, "net.http", failed + r.path), 0u) << r.path;
    else
      EXPECT_EQ(log.count(el::Level::Info, "net.http", r.info_line), 1u) << r.path;
  }
}
}  // namespace
