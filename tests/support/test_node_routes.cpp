// The test node's routes beside the refresh path: blocks by height, the
// output distribution, transactions and key images, submission, headers,
// fees, paid access and the mining routes.
#include <algorithm>
#include <cctype>
#include <limits>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/difficulty.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/htp/vorn_htp.h"
#include "hoxa/hex.h"
#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "hoxa/span.h"
#include "hoxa/varint.h"
#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_json_commands.h"
#include "rpc/core_rpc_proxy_commands.h"
#include "rpc/node_replies.h"
#include "rpc/rpc_payment_signature.h"
#include "serialization/cryptonote_types.h"
#include "support/core_chain.h"
#include "support/reply_difficulty.h"
#include "support/test_node.h"
#include "support/test_node_histogram.h"

namespace testnode
{
// One copy per thread, so the handlers below read it into their replies without taking m_lock.
thread_local std::uint64_t test_node::t_credits = 0;

namespace
{
namespace ser = hoxa::serialization;
using cmd_blocks = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;

// Encodes the object's raw bytes, so a 32-byte hash gives 64 characters. T must be a plain type
// without pointers or padding.
template <class T>
std::string hex_of(const T &pod)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(pod));
}

std::string hex_of_text(const std::string &bytes)
{
  return hoxa::to_hex::string(
      hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
}

// The length is checked before decoding, so the text must fill the object exactly: 64 digits for a
// 32-byte hash. On false, out must not be used.
template <class T>
bool pod_from_hex(const std::string &text, T &out)
{
  return text.size() == 2 * sizeof(T) &&
         hoxa::from_hex::to_buffer(hoxa::span<std::uint8_t>(reinterpret_cast<std::uint8_t *>(&out), sizeof(T)), text);
}

template <class T>
std::string to_binary(const T &obj)
{
  std::string out;
  ser::portable_storage stg;
  obj.store(stg);
  stg.store_to_binary(out);
  return out;
}

// Wraps a result in the JSON-RPC success envelope. The id is the constant "0", whatever id the
// request carried.
template <class R>
std::string rpc_result(const R &result)
{
  hoxa::json_rpc::success_response<R> resp;
  resp.jsonrpc = "2.0";
  resp.id = ser::storage_entry(std::string("0"));
  resp.result = result;
  std::string out;
  hoxa::json_rpc::write_json(resp, out);
  return out;
}

// Parses the whole call and moves out its params. When parsing fails, params keeps the value the
// caller gave it.
template <class P>
bool rpc_params(const std::string &body, P &params)
{
  hoxa::json_rpc::request<P> call;
  if (!ser::load_t_from_json(call, body))
    return false;
  params = std::move(call.params);
  return true;
}

std::string rpc_error(std::int64_t code, const std::string &message)
{
  hoxa::json_rpc::error_response err;
  err.jsonrpc = "2.0";
  err.id = ser::storage_entry(std::string("0"));
  err.error.code = code;
  err.error.message = message;
  std::string out;
  hoxa::json_rpc::write_json(err, out);
  return out;
}

// Varints back to back, the node's compressed form of a distribution.
std::string compress(const std::vector<std::uint64_t> &values)
{
  std::string out;
  // Each varint holds seven bits per byte, low bits first, with the high bit marking that more
  // follow: 1 and 300 become the bytes 01 ac 02. No count is written in front.
  for (const std::uint64_t v : values)
    hoxa::write_varint(std::back_inserter(out), v);
  return out;
}

// Inputs of other kinds, such as a miner transaction's, are skipped, so the result can be shorter
// than the input list or empty.
std::vector<crypto::key_image> key_images_of(const cryptonote::transaction &tx)
{
  std::vector<crypto::key_image> out;
  for (const cryptonote::txin_v &in : tx.vin)
    if (const auto *k = std::get_if<cryptonote::txin_to_key>(&in))
      out.push_back(k->k_image);
  return out;
}

// Needs h below the chain's height. The values come from the test chain first; when a core is
// given, its database then replaces the difficulties and weights.
cryptonote::block_header_response header_of(const chain_view &chain, std::uint64_t h, const core_chain *core)
{
  const chain_block &b = chain.block_at(h);
  cryptonote::block_header_response r;
  r.major_version = b.blk.major_version;
  r.minor_version = b.blk.minor_version;
  r.timestamp = b.blk.timestamp;
  r.prev_hash = hex_of(b.blk.prev_id);
  r.nonce = b.blk.nonce;
  r.height = h;
  // The top block has depth 0: on a chain of height 10, block 7 has depth 2.
  r.depth = chain.height() - 1 - h;
  r.hash = hex_of(b.id);
  // Difficulty 1 per block: no proof of work on this chain.
  r.difficulty = 1;
  r.wide_difficulty = "0x1";
  // Blocks 0 to h count 1 each, so the sum at height h is h + 1.
  r.cumulative_difficulty = h + 1;
  // Builds the same number in hex from the lowest digit up, putting each new digit in front: at
  // height 25 the sum 26 gives a, then 1, so "0x1a". The sum is at least 1 here, so the loop
  // yields a digit.
  r.wide_cumulative_difficulty = "0x" + [&] {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::uint64_t v = h + 1; v; v >>= 4)
      s.insert(s.begin(), digits[v & 15]);
    return s;
  }();
  r.reward = cryptonote::get_outs_money_amount(b.blk.miner_tx);
  // The size is the block blob plus its transaction blobs.
  r.block_size = b.blob.size();
  for (const std::string &tx : b.tx_blobs)
    r.block_size += tx.size();
  r.block_weight = b.weight;
  r.long_term_weight = b.weight;
  r.num_txes = b.txs.size();
  r.miner_tx_hash = hex_of(cryptonote::get_transaction_hash(b.blk.miner_tx));
  r.htp_algorithm = cryptonote::vorn_htp::block_algorithm(b.blk);
  // A core has real difficulties and weights, so the constants set above must not reach the reply.
  if (core)
  {
    const cryptonote::BlockchainDB &db = core->core().get_blockchain_storage().get_db();
    const cryptonote::difficulty_type d = db.get_block_difficulty(h);
    const cryptonote::difficulty_type c = db.get_block_cumulative_difficulty(h);
    set_difficulties(r, d, c);
    r.block_weight = db.get_block_weight(h);
    r.long_term_weight = db.get_block_long_term_weight(h);
  }
  return r;
}
}  // namespace

// The three values change under one lock, so charge() sees one consistent price. A diff of 0 turns
// payment off: charge() then returns 0 and leaves the status alone.
void test_node::set_price(std::uint64_t diff, std::uint64_t credits_per_hash, std::uint64_t cost_per_call)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_price_diff = diff;
  m_price_credits = credits_per_hash;
  m_price_cost = cost_per_call;
}

void test_node::set_public_nodes(std::vector<std::pair<std::string, std::uint16_t>> nodes)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_public_nodes = std::move(nodes);
}

// An empty list takes the override away, and get_fee_estimate goes back to its own levels.
void test_node::set_fee_levels(std::vector<std::uint64_t> levels)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_fee_levels = std::move(levels);
}

// hard_fork_info walks this table in the given order, so entries belong in rising order of version
// and height. An empty table leaves the answer to the chain's own forks.
void test_node::set_fork_table(std::vector<std::pair<std::uint8_t, std::uint64_t>> forks)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_fork_table = std::move(forks);
}

// Once set, the list replaces the pool's own entries in get_txpool_backlog. An empty list counts
// as set and gives an empty backlog.
void test_node::set_backlog(std::vector<std::pair<std::uint64_t, std::uint64_t>> backlog)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_backlog = std::move(backlog);
}

// Returns a copy made under the lock, so the caller can go through it while more transactions
// arrive.
std::vector<cryptonote::transaction> test_node::sent() const
{
  std::lock_guard<std::mutex> lock(m_lock);
  return m_sent;
}

// Takes the price of one call from the signer's balance and returns what is left. When the call
// can't be paid, status changes and the balance stays. With a cost of 5 and a balance of 7, the
// first call leaves 2, and the second is refused and still returns 2.
std::uint64_t test_node::charge(const recorded_request &rec, std::string &status)
{
  // Free whatever the price: what a wallet needs to learn the price and pay it.
  static const char *const free_routes[] = {"json_rpc:get_version",    "json_rpc:rpc_access_info",
                                            "json_rpc:rpc_access_submit_nonce", "/get_public_nodes",
                                            "/getheight", "/start_mining", "/stop_mining", "/mining_status"};
  std::lock_guard<std::mutex> lock(m_lock);
  // Without a price, or without a valid client signature, there is no balance to name. In the
  // second case the free routes still pass.
  if (!m_price_diff || !rec.client_valid)
  {
    if (m_price_diff && std::find(std::begin(free_routes), std::end(free_routes), rec.route) == std::end(free_routes))
      status = "PAYMENT REQUIRED";
    return 0;
  }
  // Balances are kept per signer: the client text opens with its key.
  std::uint64_t &balance = m_credits[rec.client.substr(0, 64)];
  // Checked before the balance, so a signer with nothing left can still reach the routes that earn
  // credits.
  if (std::find(std::begin(free_routes), std::end(free_routes), rec.route) != std::end(free_routes))
    return balance;
  if (balance < m_price_cost)
  {
    status = "PAYMENT REQUIRED";
    return balance;
  }
  balance -= m_price_cost;
  return balance;
}

// Spoils a finished reply: decodes the body, changes one part and encodes it again, so the reply
// stays well formed on the outside. A body that doesn't decode, or a fault that doesn't belong to
// the path, leaves the reply as it was.
void test_node::apply_data_fault(fault_kind kind, const std::string &path, reply &r)
{
  if (path == "/getblocks.bin" && (kind == fault_kind::unequal_lengths || kind == fault_kind::bad_blob ||
                                   kind == fault_kind::short_indices))
  {
    cmd_blocks::response resp;
    if (!ser::load_t_from_binary(resp, r.body) || resp.blocks.empty())
      return;
    // The three faults differ in place: one drops the last block's index entry, so the lists
    // differ in length; one replaces the first block's blob; one empties the indices of the first
    // block's last transaction while the list lengths still match.
    if (kind == fault_kind::unequal_lengths)
      resp.output_indices.pop_back();
    else if (kind == fault_kind::bad_blob)
      resp.blocks[0].block = "\x01\x02not a block";
    else if (!resp.output_indices.empty() && !resp.output_indices[0].indices.empty())
      resp.output_indices[0].indices.back().indices.clear();
    r.body = to_binary(resp);
  }
  else if (path == "/getblocks.bin" && kind == fault_kind::bad_pool_blob)
  {
    cmd_blocks::response resp;
    if (!ser::load_t_from_binary(resp, r.body) || resp.added_pool_txs.empty())
      return;
    resp.added_pool_txs[0].tx_blob = "\x02\x02not a transaction";
    r.body = to_binary(resp);
  }
  else if (path == "/gettransactions" && (kind == fault_kind::upper_case_hash || kind == fault_kind::bad_blob))
  {
    cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response resp;
    if (!ser::load_t_from_json(resp, r.body))
      return;
    for (auto &e : resp.txs)
    {
      if (kind == fault_kind::upper_case_hash)
        std::transform(e.tx_hash.begin(), e.tx_hash.end(), e.tx_hash.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      else
      {
        // Fills just the fields that already hold something, so the entry stays pruned or whole as
        // it was asked for and only its content is wrong.
        for (std::string *h : {&e.as_hex, &e.pruned_as_hex})
          if (!h->empty())
            *h = "0102";
      }
    }
    // The body still holds the original JSON, so it is emptied before the changed reply is
    // written.
    r.body.clear();
    ser::store_t_to_json(resp, r.body);
  }
}

// Returns false for a path it doesn't know, with r untouched by the routes here. The status was
// settled before the call; the handlers copy it into their replies and may replace it with an
// error of their own.
bool test_node::more_routes(const std::string &path, const std::string &body, const std::string &status, reply &r)
{
  if (path == "/getblocks_by_height.bin")
    r = blocks_by_height(body, status);
  else if (path == "/get_output_distribution.bin")
    r = output_distribution(body, status, false);
  else if (path == "/gettransactions")
    r = get_transactions(body, status);
  else if (path == "/is_key_image_spent")
    r = key_images_spent(body, status);
  else if (path == "/sendrawtransaction")
    r = send_raw_tx(body, status);
  else if (path == "/get_info")
    ser::store_t_to_json(info_reply(status), r.body);
  else if (path == "/get_public_nodes")
  {
    cryptonote::COMMAND_RPC_GET_PUBLIC_NODES::request req;
    // An unreadable body counts as a request with default fields instead of an error.
    if (!ser::load_t_from_json(req, body))
      req = {};
    cryptonote::COMMAND_RPC_GET_PUBLIC_NODES::response resp;
    resp.status = status;
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto &n : m_public_nodes)
    {
      cryptonote::public_node p;
      p.host = n.first;
      p.rpc_port = n.second;
      p.last_seen = m_daemon_time;
      // The nodes are listed as white ones; the gray list stays empty even when it is asked for.
      if (req.white)
        resp.white.push_back(p);
    }
    ser::store_t_to_json(resp, r.body);
  }
  else if (m_core && core_mining_route(path, body, status, r))
    return true;
  else if (path == "/start_mining")
  {
    cryptonote::COMMAND_RPC_START_MINING::request req;
    cryptonote::COMMAND_RPC_START_MINING::response resp;
    resp.status = status;
    if (!ser::load_t_from_json(req, body))
      resp.status = "Failed, wrong address";
    else if (status == "OK")
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_mining = true;
      m_mining_address = req.miner_address;
      m_mining_threads = req.threads_count;
    }
    ser::store_t_to_json(resp, r.body);
  }
  else if (path == "/stop_mining")
  {
    cryptonote::COMMAND_RPC_STOP_MINING::response resp;
    resp.status = status;
    // The address and threads keep their old values; mining_status hides them while m_mining is
    // false.
    if (status == "OK")
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_mining = false;
    }
    ser::store_t_to_json(resp, r.body);
  }
  else if (path == "/mining_status")
  {
    cryptonote::COMMAND_RPC_MINING_STATUS::response resp;
    resp.status = status;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      resp.active = m_mining;
      resp.address = m_mining ? m_mining_address : std::string();
      resp.threads_count = m_mining ? static_cast<std::uint32_t>(m_mining_threads) : 0;
      // An invented speed of 100 per thread, so 3 threads report 300.
      resp.speed = m_mining ? 100 * m_mining_threads : 0;
    }
    resp.pow_algorithm = "RandomX";
    resp.block_target = 120;
    // The reward is what the top block's miner transaction paid out.
    resp.block_reward = cryptonote::get_outs_money_amount(m_chain.block_at(m_chain.height() - 1).blk.miner_tx);
    resp.difficulty = 1;
    resp.wide_difficulty = "0x1";
    ser::store_t_to_json(resp, r.body);
  }
  else
    return false;
  return true;
}

// Answers an unreadable request with HTTP 500, while a height the chain doesn't have is an error
// status inside a normal 200 reply.
test_node::reply test_node::blocks_by_height(const std::string &body, const std::string &status)
{
  cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::request req;
  if (!ser::load_t_from_binary(req, body))
    return {500, "", "text/plain"};
  cryptonote::COMMAND_RPC_GET_BLOCKS_BY_HEIGHT::response resp;
  resp.status = status;
  resp.credits = t_credits;
  resp.top_hash = hex_of(m_chain.block_at(m_chain.height() - 1).id);
  for (const std::uint64_t h : req.heights)
  {
    if (h >= m_chain.height())
    {
      resp.status = "Error: requested block at height " + std::to_string(h) + " which is greater than top block height " +
                    std::to_string(m_chain.height() - 1);
      // One bad height spoils the whole request: the blocks gathered so far are dropped, so the
      // caller never gets a partial list under an error status.
      resp.blocks.clear();
      break;
    }
    const chain_block &b = m_chain.block_at(h);
    cryptonote::block_complete_entry e;
    e.block = b.blob;
    e.block_weight = b.weight;
    for (const std::string &tx : b.tx_blobs)
    {
      cryptonote::tx_blob_entry t;
      t.blob = tx;
      e.txs.push_back(std::move(t));
    }
    resp.blocks.push_back(std::move(e));
  }
  return {200, to_binary(resp), "application/octet-stream"};
}

// Serves both the binary route and the JSON-RPC method; json chooses how the request is read and
// the reply written. Bad JSON params give a 200 reply with an error object, a bad binary body
// gives 500.
test_node::reply test_node::output_distribution(const std::string &body, const std::string &status, bool json)
{
  using cmd = cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION;
  cmd::request req;
  if (json ? !rpc_params(body, req) : !ser::load_t_from_binary(req, body))
    return {json ? 200 : 500, json ? rpc_error(-32602, "Invalid params") : "", json ? "application/json" : "text/plain"};
  cmd::response resp;
  resp.status = status;
  resp.credits = t_credits;
  for (const std::uint64_t amount : req.amounts)
  {
    cmd::distribution d;
    // With a core the numbers come from its database, otherwise from the test chain. Both fill d
    // through a pointer.
    if (!(m_core ? core_distribution(amount, req.from_height, req.to_height, req.cumulative, &d)
                 : chain_distribution(amount, req.from_height, req.to_height, req.cumulative, &d)))
    {
      resp.status = "Failed to get output distribution";
      // As with blocks by height, one amount that fails empties the whole answer.
      resp.distributions.clear();
      break;
    }
    d.binary = req.binary;
    d.compress = req.compress;
    // The packed form is made only when both flags are set, since it is raw bytes and needs the
    // binary format.
    if (d.binary && d.compress)
      d.compressed_data = compress(d.distribution);
    resp.distributions.push_back(std::move(d));
  }
  if (json)
    return {200, rpc_result(static_cast<const cmd::response_t &>(resp)), "application/json"};
  return {200, to_binary(resp), "application/octet-stream"};
}

// entry must point to a COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::distribution with an empty list; the
// cast can't check this, and the values are appended. Returns false, with the entry untouched,
// when the range starts beyond its end.
bool test_node::chain_distribution(std::uint64_t amount, std::uint64_t from, std::uint64_t to, bool cumulative,
                                   void *entry) const
{
  auto &d = *static_cast<cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::distribution *>(entry);
  const std::uint64_t top = m_chain.height() - 1;
  // A to of 0 means up to the top, and a height beyond the top is cut to it.
  const std::uint64_t last = to && to < top ? to : top;
  if (from > last)
    return false;
  const std::vector<std::uint64_t> per_height = m_chain.outputs_per_height(amount, last);
  std::uint64_t before = 0;
  for (std::uint64_t h = 0; h < from; ++h)
    before += per_height[h];
  d.amount = amount;
  d.start_height = from;
  d.base = before;
  // The running sum starts at base, so cumulative values count outputs from the chain's start.
  // With 1, 2, 3, 4 outputs per block and the range 2 to 3, base is 3 and the values are 6 and 10,
  // or 3 and 4 when not cumulative.
  std::uint64_t running = before;
  for (std::uint64_t h = from; h <= last; ++h)
  {
    running += per_height[h];
    d.distribution.push_back(cumulative ? running : per_height[h]);
  }
  return true;
}

// Looks for each id on the chain from the top down, then in the pool, and lists it as missed when
// neither has it. An id that isn't valid hex ends the request with an error status and no entries.
test_node::reply test_node::get_transactions(const std::string &body, const std::string &status)
{
  using cmd = cryptonote::COMMAND_RPC_GET_TRANSACTIONS;
  cmd::request req;
  reply r;
  if (!ser::load_t_from_json(req, body))
    return {500, "", "text/plain"};
  cmd::response resp;
  resp.status = status;
  resp.credits = t_credits;
  resp.top_hash = hex_of(m_chain.block_at(m_chain.height() - 1).id);
  // Sets the blob fields by what was asked: version 2 and later can be cut into a pruned part and
  // the rest, while version 1 always comes whole in as_hex.
  const auto fill = [&](cmd::entry &e, const cryptonote::transaction &tx, const std::string &blob) {
    if ((req.prune || req.split) && tx.version >= 2)
    {
      cryptonote::transaction pruned = tx;
      pruned.pruned = true;
      const std::string base = cryptonote::tx_to_blob(pruned);
      e.pruned_as_hex = hex_of_text(base);
      // The prunable part is what follows the pruned bytes in the full blob: a 2000-byte blob with
      // a 600-byte base leaves 1400 bytes. The min keeps substr from throwing if the base is the
      // longer one.
      if (req.split)
        e.prunable_as_hex = hex_of_text(blob.substr(std::min(base.size(), blob.size())));
      e.prunable_hash = hex_of(cryptonote::get_transaction_prunable_hash(tx));
    }
    else
      e.as_hex = hex_of_text(blob);
    if (req.decode_as_json)
      e.as_json = cryptonote::obj_to_json_str(tx);
  };
  for (const std::string &text : req.txs_hashes)
  {
    crypto::hash id;
    if (!pod_from_hex(text, id))
    {
      resp.status = "Failed to parse hex representation of transaction hash";
      resp.txs.clear();
      break;
    }
    cmd::entry e;
    // Encoded again from the parsed id, so the reply has one spelling even if the request used
    // capitals.
    e.tx_hash = hex_of(id);
    bool found = false;
    // Counts an unsigned height down without wrapping: a height of 3 visits blocks 2, 1, 0.
    // Starting at the top finds recent transactions first.
    for (std::uint64_t h = m_chain.height(); h-- > 0 && !found;)
    {
      const chain_block &b = m_chain.block_at(h);
      for (std::size_t i = 0; i < b.blk.tx_hashes.size(); ++i)
        if (b.blk.tx_hashes[i] == id)
        {
          fill(e, b.txs[i], b.tx_blobs[i]);
          e.block_height = h;
          // The block itself counts, so a transaction in the top block has 1 confirmation.
          e.confirmations = m_chain.height() - h;
          e.block_timestamp = b.blk.timestamp;
          // Entry 0 of output_indices belongs to the miner transaction, so transaction i has entry
          // i + 1.
          e.output_indices = b.output_indices.at(i + 1);
          found = true;
          break;
        }
      // A node gives a block's miner transaction by its id too.
      if (!found && cryptonote::get_transaction_hash(b.blk.miner_tx) == id)
      {
        fill(e, b.blk.miner_tx, cryptonote::tx_to_blob(b.blk.miner_tx));
        e.block_height = h;
        e.confirmations = m_chain.height() - h;
        e.block_timestamp = b.blk.timestamp;
        e.output_indices = b.output_indices.at(0);
        found = true;
      }
    }
    std::string pool_blob;
    bool pool_double_spend = false;
    std::uint64_t received = 0;
    // With a core the pool is the core's; m_pool is searched only without one, further down.
    if (!found && m_core && core_pool_tx(id, pool_blob, pool_double_spend, received))
    {
      cryptonote::transaction tx;
      if (cryptonote::parse_and_validate_tx_from_blob(pool_blob, tx))
      {
        fill(e, tx, pool_blob);
        e.in_pool = true;
        e.double_spend_seen = pool_double_spend;
        e.relayed = true;
        e.received_timestamp = received;
        found = true;
      }
    }
    if (!found && !m_core)
    {
      std::lock_guard<std::mutex> lock(m_lock);
      for (const pool_entry &p : m_pool)
        if (p.id == id && !p.removed)
        {
          cryptonote::transaction tx;
          // An entry that doesn't parse is passed over, and the id ends up as missed unless
          // another entry matches.
          if (!cryptonote::parse_and_validate_tx_from_blob(p.blob, tx))
            continue;
          fill(e, tx, p.blob);
          e.in_pool = true;
          e.double_spend_seen = p.double_spend_seen;
          e.relayed = true;
          e.received_timestamp = p.added;
          found = true;
          break;
        }
    }
    if (!found)
    {
      resp.missed_tx.push_back(text);
      continue;
    }
    // A pruned entry has no as_hex and adds nothing here, so txs_as_hex can be shorter than txs
    // and must not be matched to it by position.
    if (!e.as_hex.empty())
      resp.txs_as_hex.push_back(e.as_hex);
    resp.txs.push_back(std::move(e));
  }
  ser::store_t_to_json(resp, r.body);
  return r;
}

// Appends to both lists without clearing them. Removed pool entries are left out, so their key
// images count as unspent again unless a block holds them. The chain is read before the lock is
// taken; m_lock guards just the pool here.
void test_node::spent_key_images(std::vector<crypto::key_image> &chain, std::vector<crypto::key_image> &pool)
{
  for (std::uint64_t h = 0; h < m_chain.height(); ++h)
    for (const cryptonote::transaction &tx : m_chain.block_at(h).txs)
      for (const crypto::key_image &k : key_images_of(tx))
        chain.push_back(k);
  std::lock_guard<std::mutex> lock(m_lock);
  for (const pool_entry &p : m_pool)
  {
    cryptonote::transaction tx;
    if (!p.removed && cryptonote::parse_and_validate_tx_from_blob(p.blob, tx))
      for (const crypto::key_image &k : key_images_of(tx))
        pool.push_back(k);
  }
}

// Answers in the order of the request. Without a core, both lists of spent images are gathered
// once up front; with one, the images are collected first and handed over in a single call.
test_node::reply test_node::key_images_spent(const std::string &body, const std::string &status)
{
  using cmd = cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT;
  cmd::request req;
  if (!ser::load_t_from_json(req, body))
    return {500, "", "text/plain"};
  cmd::response resp;
  resp.status = status;
  resp.credits = t_credits;
  std::vector<crypto::key_image> chain_images, pool_images;
  if (!m_core)
    spent_key_images(chain_images, pool_images);
  std::vector<crypto::key_image> asked;
  for (const std::string &text : req.key_images)
  {
    crypto::key_image k;
    if (!pod_from_hex(text, k))
    {
      resp.status = "Failed to parse hex representation of key image";
      resp.spent_status.clear();
      // Emptying asked as well keeps the core from being queried below, so the error reply has no
      // states.
      asked.clear();
      break;
    }
    if (m_core)
    {
      asked.push_back(k);
      continue;
    }
    // 0 unspent, 1 spent on the chain, 2 spent in the pool.
    const auto has = [&k](const std::vector<crypto::key_image> &v) { return std::find(v.begin(), v.end(), k) != v.end(); };
    // The chain is looked at first, so an image found in both places reports 1.
    resp.spent_status.push_back(has(chain_images) ? 1 : has(pool_images) ? 2 : 0);
  }
  if (m_core && !asked.empty())
    core_key_images(asked, resp.spent_status);
  reply r;
  ser::store_t_to_json(resp, r.body);
  return r;
}

// Checks in a fixed order: parsing, the status, double spend, staking, then signatures and fee.
// The first failure decides the reply, and nothing is stored for it. Only a transaction that
// passes reaches m_sent and the pool. With a core, the checks after the status are left to
// core_send.
test_node::reply test_node::send_raw_tx(const std::string &body, const std::string &status)
{
  using cmd = cryptonote::COMMAND_RPC_SEND_RAW_TX;
  cmd::request req;
  if (!ser::load_t_from_json(req, body))
    return {500, "", "text/plain"};
  cmd::response resp;
  resp.status = status;
  resp.credits = t_credits;
  reply r;
  std::string blob;
  cryptonote::transaction tx;
  if (!hoxa::from_hex::to_string(blob, req.tx_as_hex) || !cryptonote::parse_and_validate_tx_from_blob(blob, tx))
  {
    resp.status = "Failed";
    resp.reason = "Failed to parse transaction";
    ser::store_t_to_json(resp, r.body);
    return r;
  }
  // The call was refused before it got here, for example unpaid, so the transaction is neither
  // checked nor kept.
  if (status != "OK")
  {
    ser::store_t_to_json(resp, r.body);
    return r;
  }
  if (m_core)
  {
    // core_send writes its verdict into resp through the pointer, and just an accepted transaction
    // is noted as sent.
    if (core_send(blob, req.do_not_relay, &resp))
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_sent.push_back(tx);
    }
    ser::store_t_to_json(resp, r.body);
    return r;
  }
  // A key image already on the chain or in the pool is a double spend.
  std::vector<crypto::key_image> chain_images, pool_images;
  spent_key_images(chain_images, pool_images);
  bool double_spend = false;
  for (const crypto::key_image &k : key_images_of(tx))
    double_spend = double_spend || std::find(chain_images.begin(), chain_images.end(), k) != chain_images.end() ||
                   std::find(pool_images.begin(), pool_images.end(), k) != pool_images.end();
  if (double_spend)
  {
    resp.status = "Failed";
    resp.double_spend = true;
    resp.reason = "double spend";
    ser::store_t_to_json(resp, r.body);
    return r;
  }
  // Comes before verify_sent, which skips the signature check for version 3 and relies on this one
  // having passed.
  if (!verify_staking_sent(tx, resp.reason))
  {
    resp.status = "Failed";
    resp.invalid_input = true;
    ser::store_t_to_json(resp, r.body);
    return r;
  }
  // The two flags go straight into the reply, so the caller learns which check failed.
  if (!verify_sent(tx, resp.invalid_input, resp.fee_too_low))
  {
    resp.status = "Failed";
    ser::store_t_to_json(resp, r.body);
    return r;
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_sent.push_back(tx);
  }
  // With do_not_relay the transaction still enters this node's pool; only the reply says that it
  // was not relayed.
  resp.not_relayed = req.do_not_relay;
  add_pool_tx(tx, m_daemon_time);
  ser::store_t_to_json(resp, r.body);
  return r;
}

// The JSON-RPC counterpart of more_routes: writes the reply body and returns true for a method it
// knows, even when the answer is an error, and false for one it doesn't.
bool test_node::more_rpc(const std::string &method, const std::string &body, const std::string &status, reply &r)
{
  // The staking methods get the first try, so a name they take never reaches the branches below.
  if (staking_rpc(method, body, status, r))
    return true;
  const std::uint64_t height = m_chain.height();
  const std::string top = hex_of(m_chain.block_at(height - 1).id);
  // The branches use it as "return bad_params(), true": the error is written, and the method still
  // counts as handled.
  const auto bad_params = [&r] { r.body = rpc_error(-32602, "Invalid params"); };
  if (method == "getblockheaderbyheight")
  {
    cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::request req;
    if (!rpc_params(body, req))
      return bad_params(), true;
    // header_of needs a height on the chain, so this must come before it.
    if (req.height >= height)
    {
      r.body = rpc_error(-2, "Requested block height: " + std::to_string(req.height) +
                                 " greater than current top block height: " + std::to_string(height - 1));
      return true;
    }
    cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::response resp;
    resp.status = status;
    resp.credits = t_credits;
    resp.top_hash = top;
    resp.block_header = header_of(m_chain, req.height, m_core);
    r.body = rpc_result(static_cast<const cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::response_t &>(resp));
  }
  else if (method == "getblockheadersrange")
  {
    cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::request req;
    if (!rpc_params(body, req))
      return bad_params(), true;
    // Both ends are included, so start and end may be equal. The end must lie below the height,
    // which bounds the loop and keeps header_of on the chain.
    if (req.start_height > req.end_height || req.end_height >= height)
    {
      r.body = rpc_error(-2, "Invalid start/end heights.");
      return true;
    }
    cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::response resp;
    resp.status = status;
    resp.credits = t_credits;
    resp.top_hash = top;
    for (std::uint64_t h = req.start_height; h <= req.end_height; ++h)
      resp.headers.push_back(header_of(m_chain, h, m_core));
    r.body = rpc_result(static_cast<const cryptonote::COMMAND_RPC_GET_BLOCK_HEADERS_RANGE::response_t &>(resp));
  }
  else if (method == "hard_fork_info")
  {
    cryptonote::COMMAND_RPC_HARD_FORK_INFO::request req;
    if (!rpc_params(body, req))
      return bad_params(), true;
    cryptonote::COMMAND_RPC_HARD_FORK_INFO::response resp;
    resp.status = status;
    resp.credits = t_credits;
    resp.top_hash = top;
    if (m_core)
    {
      if (!core_hard_fork_info(req.version, &resp))
        resp.status = "Failed";
      r.body = rpc_result(static_cast<const cryptonote::COMMAND_RPC_HARD_FORK_INFO::response_t &>(resp));
      return true;
    }
    std::vector<std::pair<std::uint8_t, std::uint64_t>> forks;
    {
      // Copied under the lock, so the rest of the branch works on one table even if a test changes
      // it meanwhile.
      std::lock_guard<std::mutex> lock(m_lock);
      forks = m_fork_table;
    }
    // Three sources, each overriding the one before: the chain's version at its top, the version a
    // test made the node report, and the last table entry whose height the top has reached. With
    // forks 15 at 100 and 16 at 200 and the top at 150, current is 15.
    std::uint8_t current = m_reported_version ? m_reported_version.load() : m_chain.version_at(height - 1);
    if (!forks.empty())
      for (const auto &f : forks)
        if (f.second <= height - 1)
          current = f.first;
    // A request for version 0 asks about the current one.
    const std::uint8_t asked = req.version ? req.version : current;
    resp.version = current;
    resp.enabled = asked <= current;
    resp.state = 2;  // ready
    resp.voting = asked;
    for (const auto &f : m_chain.fork_table())
      if (f.first == asked)
        resp.earliest_height = f.second;
    // The chain's own table may not know a reported version, so the top height stands in for its
    // start.
    if (m_reported_version && asked == m_reported_version)
      resp.earliest_height = height - 1;
    if (!forks.empty())
    {
      // Overrides both answers above. The table is walked backwards and the last match wins, so in
      // a rising table this is the first fork at or above the asked version: with 15 at 100 and 16
      // at 200, asking for 15 gives 100. The maximum stays when no entry reaches that version.
      resp.earliest_height = std::numeric_limits<std::uint64_t>::max();
      for (auto f = forks.rbegin(); f != forks.rend(); ++f)
        if (f->first >= asked)
          resp.earliest_height = f->second;
    }
    r.body = rpc_result(static_cast<const cryptonote::COMMAND_RPC_HARD_FORK_INFO::response_t &>(resp));
  }
  else if (method == "get_fee_estimate")
  {
    cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::response resp;
    resp.status = status;
    resp.credits = t_credits;
    resp.top_hash = top;
    // Read once, so the four levels below come from the same value even if the fee is changed
    // meanwhile.
    const std::uint64_t fee = m_fee;
    resp.fee = fee;
    resp.quantization_mask = m_fee_mask;
    // One per priority, from the lowest.
    resp.fees = {fee, fee * 4, fee * 20, fee * 166};
    bool levels_set = false;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      levels_set = !m_fee_levels.empty();
      if (levels_set)
        resp.fees = m_fee_levels;
    }
    // A core's pool takes only what its own chain asks; levels a test set
    // make the node misquote it.
    if (m_core && !levels_set)
    {
      m_core->core().get_blockchain_storage().get_dynamic_base_fee_estimate_2021_scaling(10, resp.fees);
      // The single fee has to match the lowest level, since it was set from m_fee above.
      resp.fee = resp.fees.at(0);
    }
    r.body = rpc_result(static_cast<const cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::response_t &>(resp));
  }
  else if (method == "get_output_histogram")
  {
    cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::request req;
    if (!rpc_params(body, req))
      return bad_params(), true;
    cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::response resp;
    resp.status = status;
    resp.credits = t_credits;
    resp.top_hash = top;
    if (!m_core)
      output_histogram(m_chain, req, resp);
    else if (!core_histogram(&req, &resp))
      resp.status = "Failed to get output histogram";
    r.body = rpc_result(static_cast<const cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::response_t &>(resp));
  }
  else if (method == "get_output_distribution")
    r = output_distribution(body, status, true);
  else if (method == "get_txpool_backlog")
  {
    cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::response resp;
    resp.status = status;
    resp.credits = t_credits;
    resp.top_hash = top;
    if (m_core)
      core_backlog(&resp);
    {
      std::lock_guard<std::mutex> lock(m_lock);
      for (const pool_entry &p : m_pool)
      {
        cryptonote::transaction tx;
        // Entries taken out of the pool are left out, as are blobs that don't parse, because
        // weight and fee need the whole transaction.
        if (!p.removed && cryptonote::parse_and_validate_tx_from_blob(p.blob, tx))
          resp.backlog.push_back({cryptonote::get_transaction_weight(tx), cryptonote::get_tx_fee(tx), p.added});
      }
      if (m_backlog)
      {
        // A backlog set by a test stands alone, so whatever the core or the pool added is dropped
        // first. Its entries carry a time of 0.
        resp.backlog.clear();
        for (const auto &[weight, fee] : *m_backlog)
          resp.backlog.push_back({weight, fee, 0});
      }
    }
    r.body = rpc_result(static_cast<const cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::response_t &>(resp));
  }
  else if (method == "rpc_access_info")
  {
    cryptonote::COMMAND_RPC_ACCESS_INFO::response resp;
    resp.status = status;
    resp.credits = t_credits;
    resp.top_hash = top;
    resp.height = height;
    // Held to the end of the branch, so the price fields belong together and match the test of
    // m_price_diff below.
    std::lock_guard<std::mutex> lock(m_lock);
    resp.diff = m_price_diff;
    resp.credits_per_hash_found = m_price_credits;
    if (m_price_diff)
    {
      // Mining for credits hashes the top block's hashing blob.
      resp.hashing_blob = hex_of_text(cryptonote::get_block_hashing_blob(m_chain.block_at(height - 1).blk));
      // The first block's id serves as the seed for the whole chain, so the next seed is the same.
      resp.seed_hash = hex_of(m_chain.block_at(0).id);
      resp.next_seed_hash = resp.seed_hash;
      // The cookie follows the height, so it changes when a block is added.
      resp.cookie = static_cast<std::uint32_t>(height);
    }
    r.body = rpc_result(static_cast<const cryptonote::COMMAND_RPC_ACCESS_INFO::response_t &>(resp));
  }
  else if (method == "rpc_access_submit_nonce")
  {
    cryptonote::COMMAND_RPC_ACCESS_SUBMIT_NONCE::request req;
    if (!rpc_params(body, req))
      return bad_params(), true;
    cryptonote::COMMAND_RPC_ACCESS_SUBMIT_NONCE::response resp;
    resp.status = status;
    resp.top_hash = top;
    crypto::public_key key;
    std::uint64_t stamp = 0;
    // A nonzero test clock sets the time the signature's stamp is judged by; 0 leaves that to the
    // verifier's own clock.
    const std::uint64_t now = m_clock_us;
    const bool valid = now ? cryptonote::verify_rpc_payment_signature(req.client, key, stamp, now)
                           : cryptonote::verify_rpc_payment_signature(req.client, key, stamp);
    if (!valid)
    {
      r.body = rpc_error(-15, "Invalid client");
      return true;
    }
    // Every submitted nonce counts: the node checks no proof of work.
    std::lock_guard<std::mutex> lock(m_lock);
    // The same key as in charge(), so credits earned here are what later calls spend. With 100
    // credits per hash, two submissions give a new signer 200.
    std::uint64_t &balance = m_credits[req.client.substr(0, 64)];
    balance += m_price_credits;
    resp.credits = balance;
    r.body = rpc_result(static_cast<const cryptonote::COMMAND_RPC_ACCESS_SUBMIT_NONCE::response_t &>(resp));
  }
  else
    return false;
  return true;
}
}  // namespace testnode
