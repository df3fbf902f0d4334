/*
 * Earns credits on a node that charges for RPC by hashing the blob it hands out, and turns failed
 * RPC answers into wallet exceptions. The search asks the node for work, hashes a batch of nonces
 * on the compute pool and submits those that meet the difficulty, then asks again until the credit
 * target is reached or a callback stops it. The balance lives in m_rpc_payment_state: a submission
 * writes it and the next query reads it back, which is how the loop learns that it is done.
 */
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/threadpool.h"
#include "cryptonote_basic/difficulty.h"
#include "logging/log.h"
#include "rpc/core_rpc_invoke.h"
#include "rpc/core_rpc_proxy_commands.h"
#include "rpc/rpc_payment_signature.h"
#include "wallet/node/rpc_payments_mining.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2.rpc_payments";
// The nonce fills four bytes of the hashing blob from this position, 39 to 42.
constexpr std::size_t nonce_offset = 39;

// Null means the code has no text here; the caller then logs the number and supplies a general
// text.
const char *node_error_text(std::int64_t code)
{
  switch (code)
  {
  case -1: return "Invalid parameter";
  case -2: return "Height is too large";
  case -3: return "Reserve size is too large";
  case -4: return "Wrong wallet address";
  case -5: return "Internal error";
  case -6: return "Wrong block blob";
  case -7: return "Block not accepted";
  case -9: return "Core is busy";
  case -10: return "Wrong block blob size";
  case -11: return "Unsupported RPC";
  case -12: return "Mining to subaddress is not supported";
  case -13: return "Regtest mode required";
  case -14: return "Payment required";
  case -15: return "Invalid client";
  case -16: return "Payment too low";
  case -17: return "Duplicate payment";
  case -18: return "Stale payment";
  case -19: return "Parameters beyond restricted allowance";
  case -20: return "Command is unsupported in bootstrap mode";
  case -21: return "Payments not enabled";
  default: return nullptr;
  }
}
} // namespace

std::string wallet2::get_client_signature() const
{
  return cryptonote::make_rpc_payment_signature(m_rpc_client_secret_key);
}

// The call object is built over the RPC mutex and the shared payment state before the client
// signature is made. The caller keeps it for the length of the request and reports the cost to it
// afterwards.
paid_node_call wallet2::paid_call(std::string &client)
{
  paid_node_call call(m_daemon_rpc_mutex, m_rpc_payment_state);
  client = get_client_signature();
  return call;
}

// Goes from the most specific cause to the least. A coded error wins over a failed transport, and
// an empty status counts as no connection. Any other status passes, so callers that need "OK" must
// test for it themselves.
void wallet2::throw_on_rpc_response_error(bool r, const hoxa::json_rpc::error &error, const std::string &status,
                                          const char *method) const
{
  if (error.code)
  {
    const char *text = node_error_text(error.code);
    if (!text)
    {
      MLOG_ERROR("wallet.wallet2", "Unknown error: " << error.code);
      text = "Unknown error";
    }
    THROW_WALLET_EXCEPTION(error::wallet_coded_rpc_error, method, error.code, text);
  }
  THROW_WALLET_EXCEPTION_IF(!r, error::no_connection_to_daemon, method);
  THROW_WALLET_EXCEPTION_IF(status.empty(), error::no_connection_to_daemon, method);
  THROW_WALLET_EXCEPTION_IF(status == "BUSY", error::daemon_busy, method);
  THROW_WALLET_EXCEPTION_IF(status == "PAYMENT REQUIRED", error::payment_required, method);
}

bool wallet2::get_rpc_payment_info(bool mining, bool &payment_required, std::uint64_t &credits, std::uint64_t &diff,
                                   std::uint64_t &credits_per_hash_found, std::string &hashing_blob,
                                   std::uint64_t &height, std::uint64_t &seed_height, crypto::hash &seed_hash,
                                   crypto::hash &next_seed_hash, std::uint32_t &cookie)
{
  const auto failure =
      m_node_rpc_proxy.get_rpc_payment_info(mining, payment_required, credits, diff, credits_per_hash_found,
                                            hashing_blob, height, seed_height, seed_hash, next_seed_hash, cookie);
  // The figure filled in by the proxy is replaced with the shared balance, so callers compare
  // against the same number that make_rpc_payment updates.
  credits = m_rpc_payment_state.credits;
  return !failure || *failure == "OK";
}

// A query that reports a failure counts as no payment required.
bool wallet2::daemon_requires_payment()
{
  bool payment_required = false;
  std::uint64_t credits, diff, credits_per_hash_found, height, seed_height;
  std::uint32_t cookie;
  std::string hashing_blob;
  crypto::hash seed_hash, next_seed_hash;
  const auto failure =
      m_node_rpc_proxy.get_rpc_payment_info(false, payment_required, credits, diff, credits_per_hash_found,
                                            hashing_blob, height, seed_height, seed_hash, next_seed_hash, cookie);
  if (failure && *failure != "OK")
    return false;
  return payment_required;
}

// Submits one nonce. credits receives what this submission earned and balance the new total; every
// refusal leaves by exception, so the only value returned is true.
bool wallet2::make_rpc_payment(std::uint32_t nonce, std::uint32_t cookie, std::uint64_t &credits,
                               std::uint64_t &balance)
{
  // Held to the end, so that the balance read next and the one stored after the answer belong to
  // the same submission. The mutex is recursive, so a thread that already holds it may call this.
  std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
  const std::uint64_t pre_call_credits = m_rpc_payment_state.credits;
  cryptonote::COMMAND_RPC_ACCESS_SUBMIT_NONCE::request req{};
  cryptonote::COMMAND_RPC_ACCESS_SUBMIT_NONCE::response res{};
  req.client = get_client_signature();
  req.nonce = nonce;
  req.cookie = cookie;
  hoxa::json_rpc::error error;
  const bool r = hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "rpc_access_submit_nonce", req, res, error,
                                                       *m_http_client, cryptonote::rpc_timeouts::standard, "POST",
                                                       "0");
  throw_on_rpc_response_error(r, error, res.status, "rpc_access_submit_nonce");
  THROW_WALLET_EXCEPTION_IF_CAT(category, res.status != "OK", error::wallet_generic_rpc_error,
                                "rpc_access_submit_nonce", res.status);
  // Also keeps the subtraction below from wrapping, as both numbers are unsigned. With 100 before
  // and 150 after, credits becomes 50 and balance 150; an unchanged balance passes and earns 0.
  THROW_WALLET_EXCEPTION_IF_CAT(category, res.credits < pre_call_credits, error::wallet_internal_error,
                                "RPC payment did not increase balance");
  // A new top hash marks the payment state as stale.
  if (m_rpc_payment_state.top_hash != res.top_hash)
  {
    m_rpc_payment_state.top_hash = res.top_hash;
    m_rpc_payment_state.stale = true;
  }
  m_rpc_payment_state.credits = res.credits;
  balance = res.credits;
  credits = res.credits - pre_call_credits;
  return true;
}

// Returns true when no payment is needed, the target is met, or startfunc or contfunc declines.
// Returns false when a query throws or a nonce earns an unexpected amount. errorfunc may be empty;
// the other callbacks are called without a test.
bool wallet2::search_for_rpc_payment(std::uint64_t credits_target, std::uint32_t threads,
                                     const std::function<bool(std::uint64_t, std::uint64_t)> &startfunc,
                                     const std::function<bool(unsigned)> &contfunc,
                                     const std::function<bool(std::uint64_t)> &foundfunc,
                                     const std::function<void(const std::string &)> &errorfunc)
{
  bool need_payment = false;
  bool payment_required;
  std::uint64_t credits, diff, credits_per_hash_found, height, seed_height;
  std::uint32_t cookie;
  std::string hashing_blob;
  crypto::hash seed_hash, next_seed_hash;
  try
  {
    // The order of the conditions matters: payment_required and credits are filled by the call and
    // may be read only after it.
    need_payment = get_rpc_payment_info(false, payment_required, credits, diff, credits_per_hash_found,
                                        hashing_blob, height, seed_height, seed_hash, next_seed_hash, cookie) &&
                   payment_required && credits < credits_target;
    if (!need_payment)
      return true;
    if (!startfunc(diff, credits_per_hash_found))
      return true;
  }
  catch (const std::exception &)
  {
    return false;
  }

  // An unknown thread count still hashes, one nonce per batch.
  if (threads == 0)
    threads = std::max(1u, rpc_mining::hardware_threads());

  // Running total handed to contfunc; dropped batches are not counted.
  std::uint32_t n_hashes = 0;
  while (need_payment)
  {
    if (!contfunc(n_hashes))
      return true;
    try
    {
      // Asked anew for every batch with mining set, which refreshes the blob, difficulty and seed
      // and also picks up credits earned by the batch before.
      need_payment = get_rpc_payment_info(true, payment_required, credits, diff, credits_per_hash_found,
                                          hashing_blob, height, seed_height, seed_hash, next_seed_hash, cookie) &&
                     payment_required && credits < credits_target;
      if (!need_payment)
        return true;
    }
    catch (const std::exception &)
    {
      return false;
    }
    if (hashing_blob.empty())
    {
      MLOG_ERROR(category, "Bad hashing blob from daemon");
      if (errorfunc)
        errorfunc("Bad hashing blob from daemon, trying again");
      // The pause keeps the retry from flooding the node. The loop then passes contfunc again, so
      // the caller can still stop the search.
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      continue;
    }

    // Claims a run of nonces from a shared counter, so that searches drawing on it do not repeat
    // each other's work. If the counter was at 10 and threads is 4, top is 14 and the jobs take
    // 14, 13, 12 and 11.
    const std::uint32_t top = rpc_mining::nonce_counter().fetch_add(threads) + threads;
    std::vector<crypto::hash> slots(threads);
    threadpool &pool = threadpool::getInstanceForCompute();
    threadpool::waiter waiter(pool);
    for (std::uint32_t i = 0; i < threads; ++i)
      pool.submit(&waiter, [&, i] {
        // Each job needs its own copy because it writes its nonce into it. Everything but the
        // index is captured by reference, which holds because the batch is waited for before those
        // variables change or go away.
        std::string blob = hashing_blob;
        const std::uint32_t nonce = top - i;
        // Lowest byte first: nonce 0x01020304 is stored as 04 03 02 01.
        for (int b = 0; b < 4; ++b)
          blob[nonce_offset + b] = static_cast<char>((nonce >> (8 * b)) & 0xff);
        rpc_mining::hash_blob(blob, seed_hash, height, slots[i]);
      });
    // A failed job leaves a zero slot, which meets any difficulty: such a
    // batch proves nothing and is not examined.
    if (!waiter.wait())
    {
      MLOG_ERROR(category, "A hashing job failed, dropping the batch");
      continue;
    }
    n_hashes += threads;

    for (std::uint32_t i = 0; i < threads; ++i)
    {
      if (!cryptonote::check_hash(slots[i], diff))
        continue;
      // Must mirror the formula in the job, or the nonce sent would not be the one that was hashed
      // into this slot.
      const std::uint32_t nonce = top - i;
      try
      {
        std::uint64_t earned = 0, balance = 0;
        make_rpc_payment(nonce, cookie, earned, balance);
        if (earned != credits_per_hash_found)
        {
          MLOG_ERROR(category, "Found nonce, but daemon did not credit us with the expected amount");
          if (errorfunc)
            errorfunc("Found nonce, but daemon did not credit us with the expected amount");
          return false;
        }
        MLOG_DEBUG(category, "Found nonce " << nonce << " at diff " << diff << ", gets us " << credits_per_hash_found
                                            << ", now " << balance << " credits");
        // Leaves the rest of this batch unsubmitted; the outer loop goes on to contfunc.
        if (!foundfunc(earned))
          break;
      }
      catch (const error::wallet_coded_rpc_error &e)
      {
        // A refused nonce does not end the search: the remaining slots are still tried. This
        // handler comes ahead of the general one because it needs the code and status of the
        // specific type.
        MLOG_WARNING(category, "Found a local_nonce at diff " << diff << ", but failed to send it to the daemon");
        if (errorfunc)
          errorfunc("Found nonce, but daemon errored out with error " + std::to_string(e.code()) + ": " +
                    e.status() + ", continuing");
      }
      catch (const std::exception &e)
      {
        MLOG_WARNING(category, "Found a local_nonce at diff " << diff << ", but failed to send it to the daemon");
        if (errorfunc)
          errorfunc(std::string("Found nonce, but daemon errored out with: '") + e.what() + "', continuing");
      }
    }
  }
  return true;
}
} // namespace tools
