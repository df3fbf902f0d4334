// The node's routes beside the refresh path, read with the project's own
// HTTP client and node records.
#include <gtest/gtest.h>

#include <algorithm>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_client.h"
#include "hoxa/span.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_json_commands.h"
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

// Views the object's own memory as bytes, so it suits flat types such as hashes: 32 bytes give 64
// digits. The digits are lower case, which the upper-case fault test below relies on.
template <class T>
std::string hex(const T &pod)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(pod));
}

// Spans the characters held by the string, not the string object itself. The length goes along, so
// zero bytes inside a blob are kept.
std::string hex_text(const std::string &bytes)
{
  return hoxa::to_hex::string(
      hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
}

// Two transfers by one sender: `mined` sits in a block, `pending` is left out so that a test can
// hand it to its own node. With genesis at height 0, blocks 1 and 2 pay alice, 3 to 22 pay
// strangers, 23 holds the transfer and 24 to 26 follow, so the height is 27.
struct routes_chain
{
  cryptonote::account_base alice, bob;
  chain_builder chain{cryptonote::MAINNET};
  built_transfer mined;    // in block `mined_height`
  built_transfer pending;  // not on the chain
  std::uint64_t mined_height = 0;

  routes_chain()
  {
    alice.generate();
    bob.generate();
    chain.add_blocks(2, alice.get_keys().m_account_address);
    chain.add_blocks(20, throwaway_address());
    // Sizes a payment to bob at 98 percent of the first miner output of block h. Integer division
    // rounds the withheld fiftieth down: 1049 sends 1029 and holds back 20.
    const auto pay = [&](std::uint64_t h) {
      const std::uint64_t amount = chain.block_at(h).blk.miner_tx.vout[0].amount;
      std::vector<cryptonote::tx_destination_entry> dests(1);
      dests[0].addr = bob.get_keys().m_account_address;
      dests[0].amount = amount - amount / 50;
      return chain.transfer(alice.get_keys(), h, 0, dests, std::nullopt);
    };
    mined = pay(1);
    // Read before the block is added: the height counts blocks, so it equals the index the next
    // one gets. One line later it would be 24 instead of 23.
    mined_height = chain.height();
    chain.add_block(throwaway_address(), {mined.tx});
    chain.add_blocks(3, throwaway_address());
    // Uses alice's other reward, so it does not conflict with `mined`. Two transfers of one output
    // would share a key image, and this one would count as a double spend.
    pending = pay(2);
  }
};

// Built on the first call and kept until the program ends. Tests put their changes into their own
// node; altering this chain would shift the heights that later tests count on.
routes_chain &shared()
{
  static routes_chain c;
  return c;
}

// GoogleTest constructs a new fixture for each test, so pool, price, fee, mining state and pending
// faults do not carry over, while the chain does.
class Routes : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(node.start());
    client.set_server("127.0.0.1", std::to_string(node.port()), std::nullopt, ssl_options_t{ssl_support_t::disabled});
  }
  // Calls a JSON-RPC method with a five second limit. C fixes only the request and reply types;
  // the method name is a separate string, so the two must be kept in step by hand. If the node
  // answers with an error object, the result is false and `error` holds its code.
  template <class C>
  bool rpc(const char *method, const typename C::request &req, typename C::response &resp,
           hoxa::json_rpc::error &error)
  {
    return hoxa::net_utils::invoke_http_json_rpc("/json_rpc", method, req, resp, error, client, 5s);
  }
  // True means that a reply arrived and could be read, not that the node accepted the request: a
  // refusal shows in resp.status, which the tests check separately.
  template <class C>
  bool json(const char *route, const typename C::request &req, typename C::response &resp)
  {
    return hoxa::net_utils::invoke_http_json(route, req, resp, client, 5s);
  }

  // Declared before `node`, which is built from it. Destruction runs in reverse, so the client
  // goes before the node it talks to.
  routes_chain &c = shared();
  test_node node{c.chain};
  hoxa::net_utils::http::http_simple_client client;
};

TEST_F(Routes, BlocksByHeightAndHeaders)
{
  using by_height = cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT;
  const std::uint64_t top = c.chain.height() - 1;
  by_height::request req{};
  // Genesis, the transfer's block and the tip: 0, 23 and 26. Replies are matched by position, so
  // the node must keep the request's order.
  req.heights = {0, c.mined_height, top};
  by_height::response resp;
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks_by_height.bin", req, resp, client, 5s));
  EXPECT_EQ("OK", resp.status);
  ASSERT_EQ(3u, resp.blocks.size());
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(c.chain.block_at(req.heights[i]).blob, resp.blocks[i].block);
  ASSERT_EQ(1u, resp.blocks[1].txs.size());
  EXPECT_EQ(cryptonote::tx_to_blob(c.mined.tx), resp.blocks[1].txs[0].blob);
  // Height 27 is the first past the tip. The call still succeeds and the refusal comes in the
  // status; the reused reply must also lose the three blocks it held.
  req.heights = {top + 1};
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks_by_height.bin", req, resp, client, 5s));
  EXPECT_NE("OK", resp.status);
  EXPECT_TRUE(resp.blocks.empty());

  hoxa::json_rpc::error error;
  cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::request hreq{};
  hreq.height = c.mined_height;
  cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::response hresp;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT>("getblockheaderbyheight", hreq, hresp, error));
  const chain_block &b = c.chain.block_at(c.mined_height);
  const cryptonote::block_header_response &h = hresp.block_header;
  EXPECT_EQ(hex(b.id), h.hash);
  EXPECT_EQ(hex(b.blk.prev_id), h.prev_hash);
  EXPECT_EQ(c.mined_height, h.height);
  // Distance from the tip: 26 - 23 = 3.
  EXPECT_EQ(top - c.mined_height, h.depth);
  EXPECT_EQ(b.blk.timestamp, h.timestamp);
  EXPECT_EQ(b.blk.major_version, h.major_version);
  EXPECT_EQ(1u, h.num_txes);
  EXPECT_EQ(cryptonote::get_outs_money_amount(b.blk.miner_tx), h.reward);
  EXPECT_EQ(hex(cryptonote::get_transaction_hash(b.blk.miner_tx)), h.miner_tx_hash);
  // Unlike the binary route, the same bad height makes this call fail, with an error code in place
  // of a status.
  hreq.height = top + 1;
  EXPECT_FALSE(rpc<cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT>("getblockheaderbyheight", hreq, hresp, error));
  EXPECT_EQ(-2, error.code);

  cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::request rreq{};
  rreq.start_height = 3;
  rreq.end_height = 7;
  cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::response rresp;
  error = {};
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE>("getblockheadersrange", rreq, rresp, error));
  // Both ends are included, so heights 3 to 7 make five headers. The loop below starts at 1
  // because the first header's parent, block 2, is outside the range.
  ASSERT_EQ(5u, rresp.headers.size());
  for (std::size_t i = 1; i < 5; ++i)
    EXPECT_EQ(rresp.headers[i - 1].hash, rresp.headers[i].prev_hash);
}

TEST_F(Routes, OutputDistributionInEveryForm)
{
  using cmd = cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION;
  // Counted from the chain's own outputs, height by height.
  std::vector<std::uint64_t> expected(c.chain.height(), 0);
  // The lookup returns null past the last output of amount 0, which ends the loop. Each output
  // adds one to the slot of its block.
  for (std::uint64_t i = 0; const chain_output *o = c.chain.output(0, i); ++i)
    ++expected[o->height];
  const std::uint64_t from = 5;
  std::uint64_t base = 0;
  for (std::uint64_t h = 0; h < from; ++h)
    base += expected[h];

  // The first three fields are copied into the request, while `json` only picks the route. The
  // trace label joins those three as digits, so the rows read 100, 110, 111 and 001.
  struct form
  {
    bool binary, compress, cumulative, json;
  };
  for (const form f : {form{true, false, false, false}, form{true, true, false, false}, form{true, true, true, false},
                       form{false, false, true, true}})
  {
    SCOPED_TRACE(std::to_string(f.binary) + std::to_string(f.compress) + std::to_string(f.cumulative));
    cmd::request req{};
    req.amounts = {0};
    req.from_height = from;
    req.binary = f.binary;
    req.compress = f.compress;
    req.cumulative = f.cumulative;
    cmd::response resp;
    hoxa::json_rpc::error error;
    if (f.json)
      ASSERT_TRUE(rpc<cmd>("get_output_distribution", req, resp, error));
    else
      ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/get_output_distribution.bin", req, resp, client, 5s));
    EXPECT_EQ("OK", resp.status);
    ASSERT_EQ(1u, resp.distributions.size());
    const cmd::distribution &d = resp.distributions[0];
    EXPECT_EQ(from, d.start_height);
    EXPECT_EQ(base, d.base);
    ASSERT_EQ(c.chain.height() - from, d.distribution.size());
    // Starting from base makes cumulative entries include the outputs below `from`. With a base of
    // 4 and one output at height 5, the first entry is 5 in cumulative form and 1 otherwise.
    std::uint64_t running = base;
    for (std::uint64_t h = from; h < c.chain.height(); ++h)
    {
      running += expected[h];
      EXPECT_EQ(f.cumulative ? running : expected[h], d.distribution[h - from]) << h;
    }
  }
}

TEST_F(Routes, TransactionsWholePrunedSplitAndPooled)
{
  using cmd = cryptonote::COMMAND_RPC_GET_TRANSACTIONS;
  node.add_pool_tx(c.pending.tx, 77);
  const std::string whole = cryptonote::tx_to_blob(c.mined.tx);
  const crypto::hash mined_id = cryptonote::get_transaction_hash(c.mined.tx);
  // Well formed, at 64 hex digits, but the hash of neither transfer, so it has to land in
  // missed_tx without failing the request.
  const std::string missing(64, '7');
  cmd::request req{};
  req.txs_hashes = {hex(mined_id), hex(cryptonote::get_transaction_hash(c.pending.tx)), missing};

  cmd::response plain, pruned, split;
  ASSERT_TRUE(json<cmd>("/gettransactions", req, plain));
  req.prune = true;
  ASSERT_TRUE(json<cmd>("/gettransactions", req, pruned));
  req.prune = false;
  req.split = true;
  ASSERT_TRUE(json<cmd>("/gettransactions", req, split));
  for (const cmd::response *r : {&plain, &pruned, &split})
  {
    EXPECT_EQ("OK", r->status);
    // Two entries for three hashes: the found ones keep the request's order, mined then pooled,
    // and the missing one takes no slot.
    ASSERT_EQ(2u, r->txs.size());
    EXPECT_EQ(std::vector<std::string>{missing}, r->missed_tx);
    EXPECT_EQ(hex(mined_id), r->txs[0].tx_hash);
    EXPECT_FALSE(r->txs[0].in_pool);
    EXPECT_EQ(c.mined_height, r->txs[0].block_height);
    // Counts the containing block too: 27 - 23 = 4, one more than the depth its header reports.
    EXPECT_EQ(c.chain.height() - c.mined_height, r->txs[0].confirmations);
    // Slot 0 of the block's index lists belongs to the miner transaction, so the transfer has slot
    // 1.
    EXPECT_EQ(c.chain.block_at(c.mined_height).output_indices[1], r->txs[0].output_indices);
    EXPECT_TRUE(r->txs[1].in_pool);
    EXPECT_EQ(77u, r->txs[1].received_timestamp);
  }
  EXPECT_EQ(hex_text(whole), plain.txs[0].as_hex);
  EXPECT_EQ(std::vector<std::string>({hex_text(whole), hex_text(cryptonote::tx_to_blob(c.pending.tx))}),
            plain.txs_as_hex);
  // The pruned part and the prunable part make up the whole; the hash
  // names the prunable part.
  EXPECT_EQ(hex_text(whole), split.txs[0].pruned_as_hex + split.txs[0].prunable_as_hex);
  EXPECT_EQ(split.txs[0].pruned_as_hex, pruned.txs[0].pruned_as_hex);
  EXPECT_TRUE(pruned.txs[0].as_hex.empty());
  EXPECT_EQ(hex(cryptonote::get_transaction_prunable_hash(c.mined.tx)), pruned.txs[0].prunable_hash);
  // The pruned bytes lack the prunable data that a full parse needs, so the base parser reads
  // them. Equal prefix hashes show that the inputs and outputs came through unchanged.
  cryptonote::transaction back;
  std::string pruned_blob;
  ASSERT_TRUE(hoxa::from_hex::to_string(pruned_blob, pruned.txs[0].pruned_as_hex));
  ASSERT_TRUE(cryptonote::parse_and_validate_tx_base_from_blob(pruned_blob, back));
  EXPECT_EQ(cryptonote::get_transaction_prefix_hash(c.mined.tx), cryptonote::get_transaction_prefix_hash(back));
}

TEST_F(Routes, SubmissionKeyImagesAndThePool)
{
  using spent = cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT;
  using send = cryptonote::COMMAND_RPC_SEND_RAW_TX;
  // Identifies a transfer by its first input. std::get would throw for a miner transaction, whose
  // input is of another type.
  const auto image = [](const cryptonote::transaction &tx) {
    return hex(std::get<cryptonote::txin_to_key>(tx.vin[0]).k_image);
  };
  spent::request sreq{};
  sreq.key_images = {image(c.mined.tx), image(c.pending.tx), std::string(64, '0')};
  spent::response sresp;
  ASSERT_TRUE(json<spent>("/is_key_image_spent", sreq, sresp));
  // In request order, 1 means spent on the chain and 0 unspent. The pending transfer is still 0
  // because this node has not been given it.
  EXPECT_EQ(std::vector<std::int32_t>({1, 0, 0}), sresp.spent_status);

  send::request req{};
  req.tx_as_hex = hex_text(cryptonote::tx_to_blob(c.pending.tx));
  send::response resp;
  ASSERT_TRUE(json<send>("/sendrawtransaction", req, resp));
  EXPECT_EQ("OK", resp.status);
  ASSERT_EQ(1u, node.sent().size());
  EXPECT_EQ(cryptonote::get_transaction_hash(c.pending.tx), cryptonote::get_transaction_hash(node.sent()[0]));
  ASSERT_TRUE(json<spent>("/is_key_image_spent", sreq, sresp));
  // 2 marks an image spent in the pool, so sending the transfer moves the middle entry from 0 to
  // 2.
  EXPECT_EQ(std::vector<std::int32_t>({1, 2, 0}), sresp.spent_status);

  // Despite the .bin in its path, this route is read through the JSON helper.
  cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::response hashes;
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN>("/get_transaction_pool_hashes.bin", {},
                                                                           hashes));
  EXPECT_EQ(std::vector<crypto::hash>{cryptonote::get_transaction_hash(c.pending.tx)}, hashes.tx_hashes);

  // Again, and a transaction already mined: both double spends.
  for (const cryptonote::transaction *tx : {&c.pending.tx, &c.mined.tx})
  {
    // The pending transfer now clashes with its copy in the pool, the mined one with its block.
    // The call succeeds both times; the refusal is in the reply.
    req.tx_as_hex = hex_text(cryptonote::tx_to_blob(*tx));
    ASSERT_TRUE(json<send>("/sendrawtransaction", req, resp));
    EXPECT_EQ("Failed", resp.status);
    EXPECT_TRUE(resp.double_spend);
  }
  req.tx_as_hex = "00zz";
  ASSERT_TRUE(json<send>("/sendrawtransaction", req, resp));
  EXPECT_EQ("Failed", resp.status);
  // None of the three refused submissions may be recorded as sent.
  EXPECT_EQ(1u, node.sent().size());

  hoxa::json_rpc::error error;
  cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::response backlog;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG>("get_txpool_backlog", {}, backlog, error));
  ASSERT_EQ(1u, backlog.backlog.size());
  EXPECT_EQ(cryptonote::get_tx_fee(c.pending.tx), backlog.backlog[0].fee);
  EXPECT_EQ(cryptonote::get_transaction_weight(c.pending.tx), backlog.backlog[0].weight);
}

TEST_F(Routes, ForkFeeHistogramNodesAndMining)
{
  hoxa::json_rpc::error error;
  cryptonote::COMMAND_RPC_HARD_FORK_INFO::response fork;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_HARD_FORK_INFO>("hard_fork_info", {}, fork, error));
  EXPECT_EQ(c.chain.version_at(c.chain.height() - 1), fork.version);
  EXPECT_TRUE(fork.enabled);
  // A node claiming a version its fork table does not have.
  node.set_reported_version(99);
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_HARD_FORK_INFO>("hard_fork_info", {}, fork, error));
  EXPECT_EQ(99u, fork.version);
  cryptonote::COMMAND_RPC_GET_VERSION::response version;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_VERSION>("get_version", {}, version, error));
  // The claimed version must also appear in the last entry of the fork list, so that both routes
  // agree.
  EXPECT_EQ(99u, version.hard_forks.back().hf_version);

  node.set_fee(12345);
  cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::response fee;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE>("get_fee_estimate", {}, fee, error));
  EXPECT_EQ(12345u, fee.fee);
  ASSERT_EQ(4u, fee.fees.size());
  EXPECT_TRUE(std::is_sorted(fee.fees.begin(), fee.fees.end()));
  EXPECT_NE(0u, fee.quantization_mask);

  cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::request hreq{};
  hreq.amounts = {0};
  cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::response histogram;
  ASSERT_TRUE(rpc<cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM>("get_output_histogram", hreq, histogram, error));
  ASSERT_EQ(1u, histogram.histogram.size());
  // Counts up until the lookup returns null: outputs 0 to n - 1 stop the loop at n.
  std::uint64_t total = 0;
  while (c.chain.output(0, total))
    ++total;
  EXPECT_EQ(total, histogram.histogram[0].total_instances);
  // Strictly less, so this needs a chain that still has locked outputs.
  EXPECT_LT(histogram.histogram[0].unlocked_instances, total);

  node.set_public_nodes({{"127.0.0.1", 18081}});
  cryptonote::COMMAND_RPC_GET_PUBLIC_NODES::response nodes;
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_GET_PUBLIC_NODES>("/get_public_nodes", {}, nodes));
  ASSERT_EQ(1u, nodes.white.size());
  EXPECT_EQ("127.0.0.1", nodes.white[0].host);
  EXPECT_EQ(18081, nodes.white[0].rpc_port);

  cryptonote::COMMAND_RPC_MINING_STATUS::response status;
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_MINING_STATUS>("/mining_status", {}, status));
  EXPECT_FALSE(status.active);
  cryptonote::COMMAND_RPC_START_MINING::request start{};
  // Not a real address: the node is expected to echo the text in its mining status without parsing
  // it.
  start.miner_address = "some address";
  start.threads_count = 2;
  cryptonote::COMMAND_RPC_START_MINING::response started;
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_START_MINING>("/start_mining", start, started));
  EXPECT_EQ("OK", started.status);
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_MINING_STATUS>("/mining_status", {}, status));
  EXPECT_TRUE(status.active);
  EXPECT_EQ("some address", status.address);
  EXPECT_EQ(2u, status.threads_count);
  cryptonote::COMMAND_RPC_STOP_MINING::response stopped;
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_STOP_MINING>("/stop_mining", {}, stopped));
  ASSERT_TRUE(json<cryptonote::COMMAND_RPC_MINING_STATUS>("/mining_status", {}, status));
  EXPECT_FALSE(status.active);
}

TEST_F(Routes, FreeUntilATestSetsAPrice)
{
  using info = cryptonote::COMMAND_RPC_GET_INFO;
  using access = cryptonote::COMMAND_RPC_ACCESS_INFO;
  using nonce = cryptonote::COMMAND_RPC_ACCESS_SUBMIT_NONCE;
  // This key pair is the payer: credits earned under its signature are spent by later requests
  // signed with the same key.
  crypto::public_key pub;
  crypto::secret_key sec;
  crypto::generate_keys(pub, sec);
  hoxa::json_rpc::error error;
  access::request areq{};
  areq.client = cryptonote::make_rpc_payment_signature(sec);
  access::response aresp;
  ASSERT_TRUE(rpc<access>("rpc_access_info", areq, aresp, error));
  EXPECT_EQ(0u, aresp.diff);
  EXPECT_TRUE(aresp.hashing_blob.empty());

  // Difficulty 1000, 30 credits for an accepted nonce and 10 charged for a get_info call, as the
  // checks below show.
  node.set_price(1000, 30, 10);
  ASSERT_TRUE(rpc<access>("rpc_access_info", areq, aresp, error));
  EXPECT_EQ(1000u, aresp.diff);
  EXPECT_EQ(30u, aresp.credits_per_hash_found);
  EXPECT_GT(aresp.hashing_blob.size(), 84u);
  EXPECT_EQ(64u, aresp.seed_hash.size());

  info::request ireq{};
  ireq.client = cryptonote::make_rpc_payment_signature(sec);
  info::response iresp;
  ASSERT_TRUE(rpc<info>("get_info", ireq, iresp, error));
  EXPECT_EQ("PAYMENT REQUIRED", iresp.status);

  nonce::request nreq{};
  nreq.client = cryptonote::make_rpc_payment_signature(sec);
  // The cookie comes from the access reply made after the price was set. Only client and cookie
  // are filled in, so the 30 credits are expected without any hashing by the test.
  nreq.cookie = aresp.cookie;
  nonce::response nresp;
  ASSERT_TRUE(rpc<nonce>("rpc_access_submit_nonce", nreq, nresp, error));
  EXPECT_EQ(30u, nresp.credits);
  ireq.client = cryptonote::make_rpc_payment_signature(sec);
  ASSERT_TRUE(rpc<info>("get_info", ireq, iresp, error));
  EXPECT_EQ("OK", iresp.status);
  // 30 earned less 10 for this call; the refused call before it cost nothing.
  EXPECT_EQ(20u, iresp.credits);

  // A request without a signature cannot pay.
  ASSERT_TRUE(rpc<info>("get_info", {}, iresp, error));
  EXPECT_EQ("PAYMENT REQUIRED", iresp.status);
  // Here a bad signature gives an RPC error and not a status, so the call itself returns false.
  nreq.client = "not a signature";
  EXPECT_FALSE(rpc<nonce>("rpc_access_submit_nonce", nreq, nresp, error));
  EXPECT_EQ(-15, error.code);
}

// Each fault is injected just before the request it should spoil. The client call must still
// return true, since these replies read well as messages and are wrong only in content; finding
// the flaw is left to the reply's user.
TEST_F(Routes, FlawedRepliesReachTheClientAsFlawed)
{
  using blocks = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
  blocks::request req{};
  // Starts at the transfer's block so that blocks[0] has a transaction besides the miner's, which
  // the short_indices case needs.
  req.start_height = c.mined_height;
  blocks::response resp;
  node.inject("/getblocks.bin", {fault_kind::unequal_lengths});
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, resp, client, 5s));
  EXPECT_EQ(resp.blocks.size(), resp.output_indices.size() + 1);

  node.inject("/getblocks.bin", {fault_kind::short_indices});
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, resp, client, 5s));
  ASSERT_FALSE(resp.output_indices.empty());
  // The last transaction of the block loses its indices while the transaction itself stays, as the
  // next check confirms.
  EXPECT_TRUE(resp.output_indices[0].indices.back().indices.empty());
  EXPECT_EQ(1u, resp.blocks[0].txs.size());

  node.inject("/getblocks.bin", {fault_kind::bad_blob});
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, resp, client, 5s));
  cryptonote::block blk;
  EXPECT_FALSE(cryptonote::parse_and_validate_block_from_blob(resp.blocks[0].block, blk));

  using txs = cryptonote::COMMAND_RPC_GET_TRANSACTIONS;
  txs::request treq{};
  treq.txs_hashes = {hex(cryptonote::get_transaction_hash(c.mined.tx))};
  txs::response tresp;
  node.inject("/gettransactions", {fault_kind::upper_case_hash});
  ASSERT_TRUE(json<txs>("/gettransactions", treq, tresp));
  ASSERT_EQ(1u, tresp.txs.size());
  std::string upper = treq.txs_hashes[0];
  // The parameter is unsigned char because std::toupper is undefined for negative char values.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
  EXPECT_EQ(upper, tresp.txs[0].tx_hash);
  node.inject("/gettransactions", {fault_kind::bad_blob});
  ASSERT_TRUE(json<txs>("/gettransactions", treq, tresp));
  std::string blob;
  // The text is still valid hex; the damage shows only when the decoded bytes are parsed.
  ASSERT_TRUE(hoxa::from_hex::to_string(blob, tresp.txs[0].as_hex));
  cryptonote::transaction tx;
  EXPECT_FALSE(cryptonote::parse_and_validate_tx_from_blob(blob, tx));

  // Faults are once only: the next replies are whole again.
  ASSERT_TRUE(hoxa::net_utils::invoke_http_bin("/getblocks.bin", req, resp, client, 5s));
  EXPECT_EQ(resp.blocks.size(), resp.output_indices.size());
  EXPECT_TRUE(cryptonote::parse_and_validate_block_from_blob(resp.blocks[0].block, blk));
}
}  // namespace
