/*
 * Serves a test chain over loopback HTTP the way a node answers a wallet. The service takes the
 * chain lock shared and passes each request to handle, which names the route, logs the request,
 * takes an injected fault, charges credits, builds the answer and lets data faults and the reply
 * hook alter it. Blocks, outputs and pool contents come from the core when the chain view is a
 * core_chain, otherwise from the view and the node's own pool list. Faults, log, counts, pool,
 * fork table and hook share m_lock, which each step takes for itself, so these helpers must be
 * called without it.
 */
#include "support/test_node.h"

#include "cryptonote_core/node/cryptonote_core.h"
#include "support/core_chain.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/net/http_server_impl_base.h"
#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "hoxa/span.h"
#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_json_commands.h"
#include "rpc/core_rpc_proxy_commands.h"
#include "rpc/node_replies.h"
#include "rpc/rpc_payment_signature.h"

namespace testnode
{
namespace
{
namespace ser = hoxa::serialization;

std::string hex(const crypto::hash &h)
{
  return hoxa::to_hex::string(hoxa::as_byte_span(h));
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

// Reads no parameters at all: it lets a JSON-RPC envelope be parsed for its method name whatever
// the params hold.
struct rpc_call_head
{
  HOXA_KV_MAP_BEGIN
  HOXA_KV_MAP_END
};

// The field is optional, so a request without it still parses and gives an empty text.
struct client_field
{
  std::string client;

  HOXA_KV_MAP_BEGIN
    HOXA_KV_OPT(client, std::string())
  HOXA_KV_MAP_END
};

// The "client" text of a request: top level for binary and plain JSON
// routes, in "params" for JSON-RPC.
std::string client_of(const std::string &path, const std::string &body)
{
  if (path == "/json_rpc")
  {
    hoxa::json_rpc::request<client_field> call;
    // A body that does not parse counts as having no client text; refusing it is left to the
    // route's own handler.
    return ser::load_t_from_json(call, body) ? call.params.client : std::string();
  }
  client_field f;
  // The length test comes first because path.size() - 4 would wrap around for a shorter path.
  const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".bin") == 0;
  if (binary ? ser::load_t_from_binary(f, body) : ser::load_t_from_json(f, body))
    return f.client;
  return {};
}

// Stands in for the server's random source with zero bytes, so whatever the server draws from it
// is the same on each run.
void no_random(std::size_t n, std::uint8_t *out)
{
  std::fill(out, out + n, 0);
}
}  // namespace

// Lives from one start to the next stop and holds a plain reference to its owner, so it must be
// gone before the owner's members are.
class test_node::service : public hoxa::http_server_impl_base<test_node::service>
{
public:
  explicit service(test_node &owner) : m_owner(owner) {}

  bool handle_http_request(const hoxa::net_utils::http::http_request_info &request,
                           hoxa::net_utils::http::http_response_info &response,
                           hoxa::net_utils::connection_context_base &) override
  {
    // Shared, so both workers can answer at once. Whoever holds the lock exclusively to change the
    // chain waits for running replies and keeps new ones out, and each reply sees one state of the
    // chain.
    const std::shared_lock<std::shared_mutex> reading(m_owner.m_chain_lock);
    recorded_request rec;
    rec.route = request.m_uri_content.path;
    rec.body = request.m_body;
    rec.headers = request.m_header_info.m_other_fields;
    // The server parses this header into a field of its own; it is put back so that the record
    // shows it with the others.
    if (!request.m_header_info.m_content_type.empty())
      rec.headers.emplace_back("Content-Type", request.m_header_info.m_content_type);
    reply r = m_owner.handle(request.m_uri_content.path, request.m_body, rec);
    response.m_status_code = r.code;
    response.m_status_text = r.code == 200 ? "OK" : r.code == 404 ? "Not Found" : "Internal Server Error";
    response.m_mime_type = r.mime;
    response.m_body = std::move(r.body);
    return true;
  }

  server_type &server() { return m_net_server; }

private:
  test_node &m_owner;
};

// m_core stays null when the view is not a core_chain, and that null selects the node's own
// answers in the handlers below.
test_node::test_node(const chain_view &chain) : m_chain(chain), m_core(dynamic_cast<const core_chain *>(&chain)) {}

test_node::~test_node()
{
  // The workers use this object's lock, pool and log, so they have to end before the members are
  // destroyed.
  stop();
}

bool test_node::start(const std::string &port)
{
  // Kept local until it runs: a failed init or run destroys it and leaves m_service and m_port as
  // they were.
  auto s = std::make_unique<service>(*this);
  // A restart binds the same port while connections the node closed still hold it.
  s->server().set_reuse_address(true);
  if (!s->init(no_random, port, "127.0.0.1", "::1", false, true, {}, std::nullopt,
               hoxa::net_utils::ssl_options_t(hoxa::net_utils::ssl_support_t::disabled), 100, 100,
               100, 64 * 1024 * 1024))
    return false;
  if (!s->run(2, false))
    return false;
  // Read after binding, so asking for port 0 records the port the system chose, which restart then
  // asks for again.
  m_port = static_cast<std::uint16_t>(s->get_binded_port());
  m_service = std::move(s);
  return true;
}

void test_node::stop()
{
  // Makes a second stop harmless, as when the destructor follows an explicit one.
  if (!m_service)
    return;
  m_service->send_stop_signal();
  m_service->deinit();
  m_service.reset();
}

bool test_node::restart()
{
  // Needs an earlier successful start, whose port it reuses. Faults, log, counts and pool belong
  // to the node rather than the service, so they survive.
  stop();
  return start(std::to_string(m_port));
}

void test_node::inject(const std::string &route, fault f)
{
  std::lock_guard<std::mutex> lock(m_lock);
  // One fault per route: a new one replaces the old along with its remaining count. The key is the
  // route as handle builds it, such as /getblocks.bin or json_rpc:get_info.
  m_faults[route] = std::move(f);
}

void test_node::clear_faults()
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_faults.clear();
}

std::vector<recorded_request> test_node::requests() const
{
  std::lock_guard<std::mutex> lock(m_lock);
  return m_requests;
}

unsigned test_node::count(const std::string &route) const
{
  std::lock_guard<std::mutex> lock(m_lock);
  const auto it = m_counts.find(route);
  return it == m_counts.end() ? 0 : it->second;
}

const fault *test_node::take_fault(const std::string &route, fault &holder)
{
  std::lock_guard<std::mutex> lock(m_lock);
  const auto it = m_faults.find(route);
  if (it == m_faults.end())
    return nullptr;
  // Copied out because the entry may be erased on the next line, and another thread may replace it
  // once the lock is released.
  holder = it->second;
  // A count of 2 serves two requests and is then erased. A count of 0 steps past zero at once, so
  // in practice it lasts until clear_faults.
  if (--it->second.count == 0)
    m_faults.erase(it);
  return &holder;
}

test_node::reply test_node::handle(const std::string &path, const std::string &body, recorded_request &rec)
{
  std::string route = path;
  reply r;
  if (path == "/json_rpc")
  {
    // Adding the method to the route lets faults and counts tell JSON-RPC calls apart. If the body
    // does not parse, the route stays /json_rpc.
    hoxa::json_rpc::request<rpc_call_head> head;
    if (ser::load_t_from_json(head, body))
      route = "json_rpc:" + head.method;
  }
  rec.route = route;
  rec.client = client_of(path, body);
  if (!rec.client.empty())
  {
    crypto::public_key key;
    std::uint64_t stamp = 0;
    // A set clock is handed to the verifier as the present time, in step with the node's pretended
    // time; zero leaves the verifier to its own.
    const std::uint64_t now = m_clock_us;
    rec.client_valid = now ? cryptonote::verify_rpc_payment_signature(rec.client, key, stamp, now)
                           : cryptonote::verify_rpc_payment_signature(rec.client, key, stamp);
  }
  {
    // Logged before any fault acts, so requests that are delayed or refused are counted too.
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.push_back(rec);
    ++m_counts[route];
  }

  fault holder;
  const fault *f = take_fault(route, holder);
  // A slow fault only delays: the normal answer follows. The three kinds after it return here,
  // before credits are charged and without the reply hook.
  if (f && f->kind == fault_kind::slow)
    std::this_thread::sleep_for(f->delay);
  if (f && f->kind == fault_kind::not_found)
    return {404, "", "text/plain"};
  if (f && f->kind == fault_kind::server_error)
    return {500, "", "text/plain"};
  if (f && f->kind == fault_kind::not_json)
    return {200, "<html>not json</html>", "text/html"};

  std::string status = "OK";
  t_credits = charge(rec, status);
  // Set after charge, which may change the status itself, so the injected text wins.
  if (f && f->kind == fault_kind::status)
    status = f->status;
  // On any route but /json_rpc this kind has no effect here and the normal answer is built.
  if (f && f->kind == fault_kind::rpc_error && path == "/json_rpc")
  {
    hoxa::json_rpc::error_response err;
    err.jsonrpc = "2.0";
    err.id = ser::storage_entry(std::string("0"));
    err.error.code = f->rpc_code;
    err.error.message = f->rpc_message;
    hoxa::json_rpc::write_json(err, r.body);
  }
  else if (path == "/getblocks.bin")
    r = get_blocks(body, status);
  else if (path == "/gethashes.bin")
    r = get_hashes(body, status);
  else if (path == "/get_transaction_pool_hashes.bin")
  {
    // A JSON exchange despite the name: the wallet asks in JSON.
    cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_HASHES_BIN::response resp;
    resp.status = status;
    resp.credits = t_credits;
    if (m_core)
      m_core->core().get_pool_transaction_hashes(resp.tx_hashes, false);
    else
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // Removed entries stay in the list for the incremental pool view, so they have to be skipped
      // here.
      for (const pool_entry &e : m_pool)
        if (!e.removed)
          resp.tx_hashes.push_back(e.id);
    }
    ser::store_t_to_json(resp, r.body);
  }
  else if (path == "/get_outs.bin")
    r = get_outs(body, status);
  else if (path == "/getheight")
  {
    cryptonote::COMMAND_RPC_GET_HEIGHT::response resp;
    resp.status = status;
    resp.height = m_chain.height();
    // The height is a count of blocks, so the top block is one below it; the chain must hold at
    // least one block.
    resp.hash = hex(m_chain.block_at(m_chain.height() - 1).id);
    ser::store_t_to_json(resp, r.body);
  }
  else if (path == "/json_rpc")
    r = json_rpc(body, status);
  else if (!more_routes(path, body, status, r))
    r = {404, "", "text/plain"};

  // Cuts the finished body, so 101 bytes become 50 while the status code stays that of a good
  // reply.
  if (f && f->kind == fault_kind::truncated)
    r.body.resize(r.body.size() / 2);
  // Gets the kind of every fault that came this far, including ones already acted on, such as slow
  // or truncated.
  if (f)
    apply_data_fault(f->kind, path, r);
  reply_hook hook;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Copied so that it runs outside the lock and may itself call methods that take m_lock. It
    // runs last and so sees the body with all faults applied.
    hook = m_reply_hook;
  }
  if (hook)
    hook(route, r.body);
  return r;
}

void test_node::set_reply_hook(reply_hook hook)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_reply_hook = std::move(hook);
}

test_node::reply test_node::get_blocks(const std::string &body, const std::string &status)
{
  using cmd = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
  cmd::request req;
  if (!ser::load_t_from_binary(req, body))
    return {500, "", "text/plain"};
  cmd::response resp;
  resp.status = status;
  resp.credits = t_credits;
  resp.current_height = m_chain.height();
  resp.daemon_time = node_time();
  resp.top_hash = hex(m_chain.block_at(m_chain.height() - 1).id);
  if (m_core)
  {
    // A failure part way may leave some blocks filled in; both lists are emptied so that a failed
    // status never comes with half an answer. The pool part is still added.
    if (req.requested_info != cmd::POOL_ONLY && !core_blocks(&req, &resp))
    {
      resp.status = "Failed";
      resp.blocks.clear();
      resp.output_indices.clear();
    }
    if (req.requested_info != cmd::BLOCKS_ONLY)
      fill_core_pool(req.pool_info_since, &resp);
    return {200, to_binary(resp), "application/octet-stream"};
  }

  // The newest known id on the main chain; none known: the start height.
  std::uint64_t start = std::min<std::uint64_t>(req.start_height, m_chain.height() - 1);
  bool from_known = false;
  // The first id found on the main chain wins, so the result is the newest common block only
  // because the wallet lists its ids newest first. A negative height means the id is not on the
  // main chain.
  for (const crypto::hash &id : req.block_ids)
  {
    const std::int64_t h = m_chain.height_of(id);
    if (h >= 0)
    {
      start = static_cast<std::uint64_t>(h);
      from_known = true;
      break;
    }
  }
  resp.start_height = start;
  // The wallet's own top block comes back first; one new block always follows
  // it, or a wallet behind a big block would never get past it.
  const std::size_t at_least = from_known && start + 1 < m_chain.height() ? 2 : 1;
  if (req.requested_info != cmd::POOL_ONLY)
  {
    std::size_t size = 0;
    const std::size_t budget = m_blocks_budget;
    for (std::uint64_t h = start; h < m_chain.height(); ++h)
    {
      const chain_block &b = m_chain.block_at(h);
      std::size_t this_size = b.blob.size();
      // The budget is compared with an estimate from full blobs, pruned or not. A 200-byte block
      // with one 1000-byte transaction and two index lists counts as 200 + 1064 + 128 + 48 = 1440.
      for (const std::string &tx : b.tx_blobs)
        this_size += tx.size() + 64;
      // Room for the key-value framing of the block and its indices.
      this_size += 128 + 16 * (b.output_indices.size() + 1);
      // With a budget of 1000, blocks of 600 and a known start below the top, the second block is
      // still sent, as fewer than two are in the reply; the third is not.
      if (resp.blocks.size() >= at_least && size + this_size > budget)
        break;
      // Zero means no limit. Unlike the budget, this limit also holds below at_least, so a maximum
      // of 1 gives one block.
      if (req.max_block_count && resp.blocks.size() >= req.max_block_count)
        break;
      size += this_size;
      cryptonote::block_complete_entry e;
      e.block = b.blob;
      e.block_weight = b.weight;
      e.pruned = req.prune;
      for (std::size_t i = 0; i < b.tx_blobs.size(); ++i)
      {
        cryptonote::tx_blob_entry t;
        t.blob = b.tx_blobs[i];
        // Older-form transactions have nothing to prune: they go whole.
        if (req.prune && b.txs[i].version >= 2)
        {
          // The pruned flag goes on a copy, since the chain's transaction must stay whole. The
          // hash of the dropped part comes from that whole one; the wallet needs it to work out
          // the transaction id.
          cryptonote::transaction tx = b.txs[i];
          tx.pruned = true;
          t.blob = cryptonote::tx_to_blob(tx);
          t.prunable_hash = cryptonote::get_transaction_prunable_hash(b.txs[i]);
        }
        e.txs.push_back(std::move(t));
      }
      resp.blocks.push_back(std::move(e));
      cmd::block_output_indices idx;
      for (std::size_t i = 0; i < b.output_indices.size(); ++i)
      {
        // List 0 belongs to the miner transaction, which is not among the entry's txs; without it
        // the lists match those one to one.
        if (i == 0 && req.no_miner_tx)
          continue;
        idx.indices.push_back(cmd::tx_output_indices{b.output_indices[i]});
      }
      resp.output_indices.push_back(std::move(idx));
    }
  }
  if (req.requested_info != cmd::BLOCKS_ONLY)
    fill_pool(req.pool_info_since, &resp);
  return {200, to_binary(resp), "application/octet-stream"};
}

void test_node::add_pool_tx(const cryptonote::transaction &tx, std::uint64_t time, bool double_spend_seen)
{
  std::lock_guard<std::mutex> lock(m_lock);
  pool_entry e;
  e.id = cryptonote::get_transaction_hash(tx);
  e.blob = cryptonote::tx_to_blob(tx);
  e.double_spend_seen = double_spend_seen;
  // Must be on the same time scale as the pool time wallets send back, because fill_pool compares
  // the two.
  e.added = time;
  m_pool.push_back(std::move(e));
}

void test_node::remove_pool_tx(const crypto::hash &id, std::uint64_t time)
{
  std::lock_guard<std::mutex> lock(m_lock);
  // Only stamps the entry, so that fill_pool can still report the removal. A zero time would read
  // as not removed, and an earlier stamp is kept.
  for (pool_entry &e : m_pool)
    if (e.id == id && !e.removed)
      e.removed = time;
}

// An incremental view when the wallet's last pool time is one this node
// knows of (not before its oldest change), the whole pool otherwise.
void test_node::fill_pool(std::uint64_t since, void *response)
{
  using cmd = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
  // The caller must pass a get-blocks response; the untyped pointer is cast without a check.
  auto &resp = *static_cast<cmd::response *>(response);
  std::lock_guard<std::mutex> lock(m_lock);
  // With no entries this stays at the maximum, so an empty pool is answered as a full view.
  std::uint64_t oldest = std::numeric_limits<std::uint64_t>::max();
  for (const pool_entry &e : m_pool)
    oldest = std::min(oldest, e.added);
  // With entries added at 100 and 200, a wallet at 150 gets an incremental view holding just the
  // second; one at 50, or at 0 for no earlier view, gets both.
  const bool incremental = since != 0 && since >= oldest;
  resp.pool_info_extent = incremental ? cmd::INCREMENTAL : cmd::FULL;
  for (const pool_entry &e : m_pool)
  {
    if (e.removed)
    {
      // Reported only if the wallet can have seen the entry. For a wallet at 150, one added at 100
      // and removed at 180 is listed; one added at 160 and removed at 180 is not mentioned.
      if (incremental && e.added <= since && e.removed > since)
        resp.removed_pool_txids.push_back(e.id);
      continue;
    }
    if (incremental && e.added <= since)
      continue;
    // Past the limit only ids go out, for the wallet to fetch by itself; a limit of 0 sends every
    // entry that way.
    if (resp.added_pool_txs.size() >= m_pool_blob_limit)
      resp.remaining_added_pool_txids.push_back(e.id);
    else
      resp.added_pool_txs.push_back(cmd::pool_tx_info{e.id, e.blob, e.double_spend_seen});
  }
}

test_node::reply test_node::get_hashes(const std::string &body, const std::string &status)
{
  using cmd = cryptonote::COMMAND_RPC_GET_HASHES_FAST;
  cmd::request req;
  if (!ser::load_t_from_binary(req, body))
    return {500, "", "text/plain"};
  cmd::response resp;
  resp.status = status;
  resp.credits = t_credits;
  resp.current_height = m_chain.height();
  // Used when none of the wallet's ids is on the main chain; a start height past the top is
  // brought down to the top block.
  std::uint64_t start = std::min<std::uint64_t>(req.start_height, m_chain.height() - 1);
  for (const crypto::hash &id : req.block_ids)
  {
    const std::int64_t h = m_chain.height_of(id);
    if (h >= 0)
    {
      start = static_cast<std::uint64_t>(h);
      break;
    }
  }
  resp.start_height = start;
  // Starts with the common block itself and runs to the top with no cap, so the reply is never
  // empty on a chain that has blocks.
  for (std::uint64_t h = start; h < m_chain.height(); ++h)
    resp.m_block_ids.push_back(m_chain.block_at(h).id);
  return {200, to_binary(resp), "application/octet-stream"};
}

test_node::reply test_node::get_outs(const std::string &body, const std::string &status)
{
  using cmd = cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN;
  cmd::request req;
  if (!ser::load_t_from_binary(req, body))
    return {500, "", "text/plain"};
  cmd::response resp;
  // The core's own answer: its unlock rule is the one its intake applies.
  if (m_core)
  {
    const bool found = m_core->core().get_outs(req, resp);
    // Drops outputs gathered before the failure, as the branch without a core does too.
    if (!found)
      resp.outs.clear();
    resp.status = found ? status : "Failed to get outputs";
    resp.credits = t_credits;
    return {200, to_binary(resp), "application/octet-stream"};
  }
  resp.status = status;
  resp.credits = t_credits;
  const std::uint64_t height = m_chain.height();
  for (const cryptonote::get_outputs_out &o : req.outputs)
  {
    const chain_output *out = m_chain.output(o.amount, o.index);
    // All or nothing: one unknown output empties the reply, since the wallet matches answers to
    // its request by position.
    if (!out)
    {
      resp.status = "Failed to get outputs";
      resp.outs.clear();
      break;
    }
    cmd::outkey k;
    k.key = out->key;
    k.mask = out->commitment;
    // Age alone decides here; the output's unlock time is not consulted. With an age of 10, an
    // output at height 90 is unlocked once the chain height reaches 100.
    k.unlocked = out->height + cryptonote::config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE <= height;
    k.height = out->height;
    if (req.get_txid)
      k.txid = out->txid;
    resp.outs.push_back(k);
  }
  return {200, to_binary(resp), "application/octet-stream"};
}

namespace
{
// Wraps a result in a JSON-RPC success envelope. The id is a fixed "0", not the id of the request.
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
}  // namespace

test_node::reply test_node::json_rpc(const std::string &body, const std::string &status)
{
  hoxa::json_rpc::request<rpc_call_head> head;
  if (!ser::load_t_from_json(head, body))
  {
    hoxa::json_rpc::error_response err;
    err.jsonrpc = "2.0";
    // The JSON-RPC code for unreadable input. No id is set, as none could be read.
    err.error.code = -32700;
    err.error.message = "Parse error";
    reply r;
    hoxa::json_rpc::write_json(err, r.body);
    return r;
  }
  reply r;
  const std::uint64_t height = m_chain.height();
  const std::string top = hex(m_chain.block_at(height - 1).id);
  if (head.method == "get_info")
    r.body = rpc_result(info_reply(status));
  else if (head.method == "get_version")
  {
    cryptonote::COMMAND_RPC_GET_VERSION::response resp;
    resp.status = status;
    resp.version = m_rpc_version;
    resp.release = true;
    resp.current_height = height;
    resp.target_height = height;
    for (const auto &f : m_chain.fork_table())
      resp.hard_forks.push_back({f.first, f.second});
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // A table set by the test replaces the chain's own entirely instead of adding to it.
      if (!m_fork_table.empty())
      {
        resp.hard_forks.clear();
        for (const auto &f : m_fork_table)
          resp.hard_forks.push_back({f.first, f.second});
      }
    }
    // Zero adds nothing. Otherwise the version goes last as a fork at the top block: 9 on a chain
    // of height 50 adds version 9 at height 49.
    if (const std::uint8_t v = m_reported_version)
      resp.hard_forks.push_back({v, height - 1});
    r.body = rpc_result(static_cast<const cryptonote::COMMAND_RPC_GET_VERSION::response_t &>(resp));
  }
  else if (!more_rpc(head.method, body, status, r))
  {
    hoxa::json_rpc::error_response err;
    err.jsonrpc = "2.0";
    err.id = ser::storage_entry(std::string("0"));
    // The JSON-RPC code for an unknown method, reached when more_rpc does not take the method
    // either.
    err.error.code = -32601;
    err.error.message = "Method not found";
    hoxa::json_rpc::write_json(err, r.body);
  }
  return r;
}
}  // namespace testnode
