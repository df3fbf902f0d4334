/*
 * Answers the wallet's questions about its daemon from stored replies, and goes to the network
 * when an answer has aged out. A getter tests a time stamp, a zero value or the chain height,
 * fetches through guarded_call if the test fails, stores the reply and copies the stored value to
 * the caller. An engaged optional means failure and carries its text; nullopt means there was
 * none. The fee getters first obtain the current height, because it is part of the key of the fee
 * cache. Block headers and transactions bypass the cache, and the outcome of each transaction
 * batch reaches the caller through a callback.
 */
#include "wallet/node/node_rpc_proxy.h"

#include <algorithm>
#include <type_traits>

#include "hoxa/hex.h"
#include "logging/log.h"
#include "rpc/core_rpc_invoke.h"
#include "rpc/core_rpc_proxy_commands.h"
#include "rpc/rpc_payment_signature.h"

namespace tools
{
namespace
{
constexpr const char *category = "net.http";
// The proxy's cost lines go with the node bodies it reads.
constexpr const char *cost_category = "serialization";
// Ages are tested as now against stamp + 30 - 1, so an answer stamped at second 1000 is still
// served at 1029 and fetched again at 1030.
constexpr std::int64_t info_seconds = 30;
constexpr std::int64_t payment_seconds = 300;
// Shorter limit for a caller that is mining: a reply stamped at 1000 serves it up to 1009, while
// other callers get the same reply up to 1299.
constexpr std::int64_t mining_payment_seconds = 10;
constexpr std::size_t transactions_per_request = 100;
// A hashing blob that decodes to fewer bytes than this is refused by get_rpc_payment_info.
constexpr std::size_t least_blob_size = 43;

// A hash field: empty means all zero, anything else must be 64 hex digits.
bool decode_hash(const std::string &text, crypto::hash &out)
{
  // Decoding goes into a local first, so a malformed string leaves the caller's hash as it was.
  crypto::hash h{};
  if (!text.empty() && !hoxa::from_hex::pod(text, h))
    return false;
  out = h;
  return true;
}
} // namespace

// Uses rpc_payment_clock_us as the time source; the other constructor lets the caller supply one,
// for instance to step past an expiry without waiting.
NodeRPCProxy::NodeRPCProxy(hoxa::net_utils::http::abstract_http_client &http_client,
                           rpc_payment_state_t &rpc_payment_state, std::recursive_mutex &mutex)
    : NodeRPCProxy(http_client, rpc_payment_state, mutex, &cryptonote::rpc_payment_clock_us)
{
}

NodeRPCProxy::NodeRPCProxy(hoxa::net_utils::http::abstract_http_client &http_client,
                           rpc_payment_state_t &rpc_payment_state, std::recursive_mutex &mutex, clock_t clock)
    : m_http_client(http_client), m_payment_state(rpc_payment_state), m_node_lock(mutex),
      m_client_secret_key(crypto::null_skey), m_clock(std::move(clock))
{
  invalidate();
}

// Zero doubles as the mark for "not known": a zero stamp looks expired against an epoch clock, and
// a zero version or earliest height forces a query. The offline flag, the secret key and the
// shared payment state stay as they are, since they are not cached answers.
void NodeRPCProxy::invalidate()
{
  m_height = 0;
  m_earliest_heights.fill(0);
  m_fee_cache_height = 0;
  m_fee_cache_grace_blocks = 0;
  m_fee_levels.clear();
  // One rather than zero, in line with the lowest mask that get_fee_quantization_mask hands out.
  m_fee_quantization_mask = 1;
  m_adjusted_time = 0;
  m_rpc_version = 0;
  m_target_height = 0;
  m_block_weight_limit = 0;
  m_info_time = 0;
  m_payment_info_time = 0;
  m_payment_difficulty = 0;
  m_payment_credits_per_hash = 0;
  m_payment_height = 0;
  m_payment_seed_height = 0;
  m_payment_seed_hash = crypto::hash{};
  m_payment_next_seed_hash = crypto::hash{};
  m_payment_cookie = 0;
  m_height_time = 0;
  m_target_height_time = 0;
  m_node_hard_forks.clear();
}

void NodeRPCProxy::set_client_secret_key(const crypto::secret_key &key) { m_client_secret_key = key; }

// Integer division drops the fraction, so 1999999 microseconds is second 1.
std::int64_t NodeRPCProxy::now_seconds() const { return static_cast<std::int64_t>(m_clock() / 1000000); }

// The common path of the JSON-RPC getters. The checks go from a failed transport to an empty
// status to any status other than "OK", and the caller may rely on res only after nullopt. The
// template is defined in this source file, so it can be used from here alone, which suffices for a
// private member.
template <typename C>
std::optional<std::string> NodeRPCProxy::guarded_call(const char *method, typename C::request &req,
                                                      typename C::response &res, bool sign,
                                                      std::optional<double> cost)
{
  // Built before the request is signed and destroyed on return, so it spans the whole exchange,
  // the cost check included.
  paid_node_call paid(m_node_lock, m_payment_state, cost_category);
  // Decided at compile time: a request type without the paid base need not have a client field, so
  // the assignment must not be compiled for it.
  if constexpr (std::is_base_of_v<cryptonote::node_paid_request_base, typename C::request>)
  {
    // The signature takes the clock's value at this moment, so it is made anew for each call.
    if (sign)
      req.client = cryptonote::make_rpc_payment_signature(m_client_secret_key, m_clock());
  }
  if (!hoxa::net_utils::invoke_http_json_rpc("/json_rpc", method, req, res, m_http_client,
                                             cryptonote::rpc_timeouts::standard, "POST", "0"))
  {
    MLOG_ERROR(category, "Failed to connect to daemon");
    return std::string("Failed to connect to daemon");
  }
  // The result is an engaged optional that holds an empty string. Callers have to test the
  // optional itself; testing its text for emptiness would take this failure for a success.
  if (res.status.empty())
  {
    MLOG_ERROR(category, "No connection to daemon");
    return res.status;
  }
  if (res.status == "BUSY")
  {
    MLOG_ERROR(category, "Daemon busy");
    return res.status;
  }
  if (res.status == "PAYMENT REQUIRED")
  {
    MLOG_ERROR(category, "Payment required");
    return res.status;
  }
  if (res.status != "OK")
  {
    MLOG_ERROR(category, "Error calling " << method << " daemon RPC");
    return res.status;
  }
  // Reached only with status "OK". A caller that passes nullopt as the cost skips the check, as
  // the version and access info queries do.
  if constexpr (std::is_base_of_v<cryptonote::node_paid_reply_base, typename C::response>)
  {
    if (cost)
      paid.check_cost(method, res.credits, *cost);
  }
  return std::nullopt;
}

// Accepts a height learned elsewhere and restarts its age, so get_height can serve it for 30
// seconds without a request. The target height keeps its own stamp, and a later get_info reply
// overwrites the height set here.
void NodeRPCProxy::set_height(std::uint64_t h)
{
  m_height = h;
  m_height_time = now_seconds();
}

// Fills a group of fields from one reply, so asking for the height, target height, weight limit
// and adjusted time within 30 seconds costs one request. The offline flag is tested before the
// age, so this method refuses even a fresh reply while offline.
std::optional<std::string> NodeRPCProxy::get_info()
{
  if (m_offline)
    return std::string("offline");
  // Read before the request goes out: a slow reply is dated from its start and expires sooner
  // rather than later.
  const std::int64_t now = now_seconds();
  if (now <= m_info_time + info_seconds - 1)
    return std::nullopt;

  cryptonote::COMMAND_RPC_GET_INFO::request req{};
  cryptonote::COMMAND_RPC_GET_INFO::response res{};
  if (auto failure = guarded_call<cryptonote::COMMAND_RPC_GET_INFO>("get_info", req, res, true, 1.0))
    return failure;
  m_height = res.height;
  m_target_height = res.target_height;
  // A zero weight limit falls back to the size limit: 0 and 600000 give 600000.
  m_block_weight_limit = res.block_weight_limit ? res.block_weight_limit : res.block_size_limit;
  m_adjusted_time = res.adjusted_time;
  // Stamped after success only. A failed call leaves the old stamp, so the next query tries the
  // node again.
  m_info_time = now;
  m_height_time = now;
  m_target_height_time = now;
  return std::nullopt;
}

std::optional<std::string> NodeRPCProxy::get_height(std::uint64_t &height)
{
  // The height's stamp can be newer than m_info_time, through set_height or get_rpc_version, but
  // not older as long as the clock does not run backwards. An expired height therefore implies
  // expired info, and get_info really asks the node instead of returning early. A fresh height is
  // given out even while offline.
  if (now_seconds() > m_height_time + info_seconds - 1)
    if (auto failure = get_info())
      return failure;
  height = m_height;
  return std::nullopt;
}

std::optional<std::string> NodeRPCProxy::get_target_height(std::uint64_t &height)
{
  // Tested against a stamp of its own, because set_height renews the chain height alone.
  if (now_seconds() > m_target_height_time + info_seconds - 1)
    if (auto failure = get_info())
      return failure;
  height = m_target_height;
  return std::nullopt;
}

std::optional<std::string> NodeRPCProxy::get_block_weight_limit(std::uint64_t &block_weight_limit)
{
  // This value has no stamp of its own: it arrives with the info reply and shares its age.
  if (auto failure = get_info())
    return failure;
  block_weight_limit = m_block_weight_limit;
  return std::nullopt;
}

std::optional<std::string> NodeRPCProxy::get_adjusted_time(std::uint64_t &adjusted_time)
{
  if (auto failure = get_info())
    return failure;
  adjusted_time = m_adjusted_time;
  return std::nullopt;
}

// The version and the hard fork list are kept until invalidate(), while both heights go through
// their own expiry on every call. The first two outputs are already written when a height query
// fails, so use the outputs only after nullopt.
std::optional<std::string>
NodeRPCProxy::get_rpc_version(std::uint32_t &rpc_version,
                              std::vector<std::pair<std::uint8_t, std::uint64_t>> &daemon_hard_forks,
                              std::uint64_t &height, std::uint64_t &target_height)
{
  if (m_offline)
    return std::string("offline");
  // Zero means not yet known, so a node that reports version 0 is asked again next time.
  if (m_rpc_version == 0)
  {
    const std::int64_t now = now_seconds();
    cryptonote::COMMAND_RPC_GET_VERSION::request req{};
    cryptonote::COMMAND_RPC_GET_VERSION::response res{};
    if (auto failure =
            guarded_call<cryptonote::COMMAND_RPC_GET_VERSION>("get_version", req, res, false, std::nullopt))
      return failure;
    m_rpc_version = res.version;
    m_node_hard_forks.clear();
    for (const auto &hf : res.hard_forks)
      m_node_hard_forks.emplace_back(hf.hf_version, hf.height);
    // Two zeros are taken as a reply without heights: the stamps stay as they are, and get_height
    // below fetches through get_info if it must. Otherwise this reply saves that second request.
    if (res.current_height != 0 || res.target_height != 0)
    {
      m_height = res.current_height;
      m_target_height = res.target_height;
      m_height_time = now;
      m_target_height_time = now;
    }
  }
  rpc_version = m_rpc_version;
  daemon_hard_forks = m_node_hard_forks;
  if (auto failure = get_height(height))
    return failure;
  if (auto failure = get_target_height(target_height))
    return failure;
  return std::nullopt;
}

std::optional<std::string> NodeRPCProxy::get_earliest_height(std::uint8_t version, std::uint64_t &earliest_height)
{
  if (m_offline)
    return std::string("offline");
  // The array has 256 entries, one for each value of the 8-bit version, so the index needs no
  // range check. An earliest height of 0 looks like an empty slot and is asked for again on each
  // call.
  if (m_earliest_heights[version] != 0)
  {
    earliest_height = m_earliest_heights[version];
    return std::nullopt;
  }
  cryptonote::COMMAND_RPC_HARD_FORK_INFO::request req{};
  cryptonote::COMMAND_RPC_HARD_FORK_INFO::response res{};
  req.version = version;
  if (auto failure = guarded_call<cryptonote::COMMAND_RPC_HARD_FORK_INFO>("hard_fork_info", req, res, true, 1.0))
    return failure;
  m_earliest_heights[version] = res.earliest_height;
  earliest_height = res.earliest_height;
  return std::nullopt;
}

// Fees are cached by chain height and grace_blocks, not by age of their own. With height 100 and
// 10 grace blocks cached, asking for 10 again is free, while asking for 20, or reaching height
// 101, goes to the node.
std::optional<std::string> NodeRPCProxy::get_dynamic_base_fee_estimate_2021_scaling(std::uint64_t grace_blocks,
                                                                                    std::vector<std::uint64_t> &fees)
{
  std::uint64_t height;
  if (auto failure = get_height(height))
    return failure;
  // Needed even though get_height succeeded, because a fresh height is returned without a look at
  // the offline flag.
  if (m_offline)
    return std::string("offline");
  if (height != m_fee_cache_height || grace_blocks != m_fee_cache_grace_blocks)
  {
    cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::request req{};
    cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::response res{};
    req.grace_blocks = grace_blocks;
    if (auto failure =
            guarded_call<cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE>("get_fee_estimate", req, res, true, 1.0))
      return failure;
    m_fee_cache_grace_blocks = grace_blocks;
    m_fee_cache_height = height;
    // A reply without a list becomes a list of one, made from its single fee. A fetch thus leaves
    // at least one level, which fees.front() in get_dynamic_base_fee_estimate depends on.
    m_fee_levels = res.fees.empty() ? std::vector<std::uint64_t>{res.fee} : std::move(res.fees);
    m_fee_quantization_mask = res.quantization_mask;
  }
  fees = m_fee_levels;
  return std::nullopt;
}

std::optional<std::string> NodeRPCProxy::get_dynamic_base_fee_estimate(std::uint64_t grace_blocks, std::uint64_t &fee)
{
  std::vector<std::uint64_t> fees;
  if (auto failure = get_dynamic_base_fee_estimate_2021_scaling(grace_blocks, fees))
    return failure;
  fee = fees.front();
  return std::nullopt;
}

std::optional<std::string> NodeRPCProxy::get_fee_quantization_mask(std::uint64_t &fee_quantization_mask)
{
  std::uint64_t height;
  if (auto failure = get_height(height))
    return failure;
  if (m_offline)
    return std::string("offline");
  // The height alone decides here, since the caller names no grace_blocks.
  if (height != m_fee_cache_height)
  {
    cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::request req{};
    cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE::response res{};
    // Repeats the last grace_blocks because this reply also replaces the fee levels. With another
    // value the cache key would no longer describe the levels stored under it.
    req.grace_blocks = m_fee_cache_grace_blocks;
    if (auto failure =
            guarded_call<cryptonote::COMMAND_RPC_GET_BASE_FEE_ESTIMATE>("get_fee_estimate", req, res, true, 1.0))
      return failure;
    m_fee_cache_height = height;
    m_fee_levels = res.fees.empty() ? std::vector<std::uint64_t>{res.fee} : std::move(res.fees);
    m_fee_quantization_mask = res.quantization_mask;
  }
  fee_quantization_mask = m_fee_quantization_mask;
  // The correction applies to the copy handed out. The cached mask keeps what the node sent, so
  // the error is logged on each call.
  if (fee_quantization_mask == 0)
  {
    MLOG_ERROR(category, "Fee quantization mask is 0, forcing to 1");
    fee_quantization_mask = 1;
  }
  return std::nullopt;
}

std::optional<std::string>
NodeRPCProxy::get_rpc_payment_info(bool mining, bool &payment_required, std::uint64_t &credits, std::uint64_t &diff,
                                   std::uint64_t &credits_per_hash_found, std::string &blob, std::uint64_t &height,
                                   std::uint64_t &seed_height, crypto::hash &seed_hash, crypto::hash &next_seed_hash,
                                   std::uint32_t &cookie)
{
  const std::int64_t now = now_seconds();
  // With a stamp of 1000, at second 1050 a mining caller fetches while others read the cache; a
  // set stale flag makes both fetch.
  const bool due = m_payment_state.stale || now > m_payment_info_time + payment_seconds - 1 ||
                   (mining && now > m_payment_info_time + mining_payment_seconds - 1);
  if (due)
  {
    cryptonote::COMMAND_RPC_ACCESS_INFO::request req{};
    cryptonote::COMMAND_RPC_ACCESS_INFO::response res{};
    {
      // Held across the call and the clearing of stale, so no other holder of this lock gets in
      // between the two. guarded_call is given the same mutex, which is recursive and so may be
      // locked again by this thread.
      std::lock_guard<std::recursive_mutex> lock(m_node_lock);
      if (auto failure =
              guarded_call<cryptonote::COMMAND_RPC_ACCESS_INFO>("rpc_access_info", req, res, true, std::nullopt))
        return failure;
      m_payment_state.stale = false;
    }
    // The difficulty decides how the reply is read: 0 means that no payment is required, and the
    // hashing blob is then dropped without being decoded.
    m_payment_difficulty = res.diff;
    m_payment_credits_per_hash = res.credits_per_hash_found;
    m_payment_height = res.height;
    m_payment_seed_height = res.seed_height;
    m_payment_cookie = res.cookie;

    // Decoded aside: a refused blob must never be served as the last good one.
    if (m_payment_difficulty == 0)
      m_payment_hashing_blob.clear();
    else
    {
      std::string decoded;
      if (!hoxa::from_hex::to_string(decoded, res.hashing_blob) || decoded.size() < least_blob_size)
      {
        m_payment_hashing_blob.clear();
        MLOG_ERROR(category, "Invalid hashing blob: " << res.hashing_blob);
        return std::string("Invalid hashing blob");
      }
      m_payment_hashing_blob.swap(decoded);
    }
    if (!decode_hash(res.seed_hash, m_payment_seed_hash))
    {
      MLOG_ERROR(category, "Invalid seed_hash: " << res.seed_hash);
      return std::string("Invalid seed hash");
    }
    if (!decode_hash(res.next_seed_hash, m_payment_next_seed_hash))
    {
      MLOG_ERROR(category, "Invalid next_seed_hash: " << res.next_seed_hash);
      return std::string("Invalid next seed hash");
    }
    // Comes after the last decode, so a reply with a malformed field does not renew the stamp.
    m_payment_info_time = now;
  }
  payment_required = m_payment_difficulty != 0;
  // Taken from the shared payment state rather than from this reply, so the credits can change
  // between two fetches while the other outputs stay the same.
  credits = m_payment_state.credits;
  diff = m_payment_difficulty;
  credits_per_hash_found = m_payment_credits_per_hash;
  blob = m_payment_hashing_blob;
  height = m_payment_height;
  seed_height = m_payment_seed_height;
  seed_hash = m_payment_seed_hash;
  next_seed_hash = m_payment_next_seed_hash;
  cookie = m_payment_cookie;
  return std::nullopt;
}

// Each call sends a request, with 0.1 as the cost to check against; block_header is written on
// success only.
std::optional<std::string> NodeRPCProxy::get_block_header_by_height(std::uint64_t height,
                                                                    cryptonote::block_header_response &block_header)
{
  if (m_offline)
    return std::string("offline");
  cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::request req{};
  cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT::response res{};
  req.height = height;
  if (auto failure = guarded_call<cryptonote::COMMAND_RPC_GET_BLOCK_HEADER_BY_HEIGHT>("getblockheaderbyheight", req,
                                                                                      res, true, 0.1))
    return failure;
  block_header = std::move(res.block_header);
  return std::nullopt;
}

// Sends the ids in slices: 250 ids make requests of 100, 100 and 50. A failed batch is reported
// through f, not through the return value, and the batches after it are still sent. An empty list
// makes no request and no callback.
std::optional<std::string> NodeRPCProxy::get_transactions(const std::vector<crypto::hash> &txids,
                                                          const get_transactions_callback_t &f)
{
  for (std::size_t offset = 0; offset < txids.size(); offset += transactions_per_request)
  {
    const std::size_t n = std::min(transactions_per_request, txids.size() - offset);
    cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request req{};
    cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response res{};
    req.txs_hashes.reserve(n);
    for (std::size_t i = offset; i < offset + n; ++i)
      req.txs_hashes.push_back(hoxa::to_hex::pod(txids[i]));
    req.decode_as_json = false;
    req.prune = true;
    req.split = false;
    MLOG_DEBUG(category, "asking for " << n << " transactions");
    bool r;
    {
      // The inner scope ends this guard before f runs, so the callback is not executed inside the
      // paid call.
      paid_node_call paid(m_node_lock, m_payment_state, cost_category);
      req.client = cryptonote::make_rpc_payment_signature(m_client_secret_key, m_clock());
      r = hoxa::net_utils::invoke_http_json("/gettransactions", req, res, m_http_client,
                                            cryptonote::rpc_timeouts::standard, "POST");
      // Half a credit for each transaction returned, not for each one asked for: 40 returned out
      // of 100 asked give 20.
      if (r && res.status == "OK")
        paid.check_cost("/gettransactions", res.credits, 0.5 * res.txs.size());
    }
    // r tells whether the exchange itself worked. The status in res may still be a refusal, which
    // the callback has to check.
    f(req, res, r);
  }
  return std::nullopt;
}
} // namespace tools
