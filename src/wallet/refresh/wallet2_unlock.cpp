// Refresh core: the spent and frozen state of owned outputs, when they may be
// spent, the transfer-list hash and the spent re-check against the node.
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <unordered_set>

#include "crypto/keccak.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "ringct/rctOps.h"
#include "rpc/core_rpc_invoke.h"
#include "rpc/core_rpc_json_commands.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// An unlock time below this bound is read as a block height, anything from it upwards as a time in
// seconds.
constexpr std::uint64_t max_block_number = 500000000;
constexpr std::uint64_t locked_tx_allowed_delta_seconds = 60;
using cryptonote::config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE;
// Splits the node query into bounded requests: 2500 outputs go out as 1000, 1000 and 500.
constexpr std::size_t key_images_per_call = 1000;

// Being noreturn, it may stand at the end of a function that has to return a value, as in
// get_transfer_details.
[[noreturn]] void fail(const char *text)
{
  MLOG_ERROR(category, text);
  throw std::runtime_error(text);
}

// Writes the lowest byte first whatever the machine's own byte order, so the transfer hashes agree
// between platforms: 0x0102 is fed as 02 01 and six zero bytes.
void feed_u64(keccak_context &ctx, std::uint64_t v)
{
  std::uint8_t le[8];
  for (int n = 0; n < 8; ++n)
    le[n] = static_cast<std::uint8_t>(v >> (8 * n));
  keccak_update(&ctx, le, sizeof(le));
}
} // namespace

// A nonzero light wallet height takes precedence over the size of the local chain.
std::uint64_t wallet2::current_chain_height() const
{
  return m_light_wallet_blockchain_height ? m_light_wallet_blockchain_height : m_blockchain.size();
}

// The strict form also asks for a recorded height, so a spend set with height 0, as for a send
// still in the pool, does not count.
bool wallet2::is_spent(const transfer_details &td, bool strict) const
{
  return strict ? td.m_spent && td.m_spent_height > 0 : td.m_spent;
}

bool wallet2::is_spent(std::size_t idx, bool strict) const
{
  if (idx >= m_transfers.size())
    fail("Invalid index");
  return is_spent(m_transfers[idx], strict);
}

void wallet2::freeze(std::size_t idx)
{
  if (idx >= m_transfers.size())
    fail("Invalid transfer_details index");
  m_transfers[idx].m_frozen = true;
}

void wallet2::thaw(std::size_t idx)
{
  if (idx >= m_transfers.size())
    fail("Invalid transfer_details index");
  m_transfers[idx].m_frozen = false;
}

bool wallet2::frozen(std::size_t idx) const
{
  if (idx >= m_transfers.size())
    fail("Invalid transfer_details index");
  return m_transfers[idx].m_frozen;
}

// The key image forms go through get_transfer_details, so an unknown or partial key image throws
// instead of answering false.
void wallet2::freeze(const crypto::key_image &ki) { freeze(get_transfer_details(ki)); }
void wallet2::thaw(const crypto::key_image &ki) { thaw(get_transfer_details(ki)); }
bool wallet2::frozen(const crypto::key_image &ki) const { return frozen(get_transfer_details(ki)); }

// Collects the key images of all the set's transactions first and then walks the transfers once,
// answering true at the first frozen output among them.
bool wallet2::frozen(const multisig_tx_set &txs) const
{
  std::unordered_set<crypto::key_image> kis;
  for (const pending_tx &ptx : txs.m_ptx)
  {
    const std::vector<cryptonote::tx_source_entry> &sources = ptx.construction_data.sources;
    // Sources and inputs are walked with one index below, so the counts have to agree.
    if (sources.size() != ptx.tx.vin.size())
      fail("mismatched multisg tx set source sizes");
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
      const auto *in = std::get_if<cryptonote::txin_to_key>(&ptx.tx.vin[i]);
      if (!in)
        fail("multisig tx cannot be miner");
      // The image from the construction data and the one in the built input both go in, and a
      // match on either is enough. As they land in a set, the two lists need not be in the same
      // order.
      kis.insert(rct::rct2ki(sources[i].multisig_kLRki.ki));
      kis.insert(in->k_image);
    }
  }
  for (const transfer_details &td : m_transfers)
    if (td.m_frozen && kis.count(td.m_key_image))
      return true;
  return false;
}

// A linear search for the position of the transfer with this key image. A match whose image is
// neither known nor partial is passed over and the search goes on; without a usable match it
// throws.
std::size_t wallet2::get_transfer_details(const crypto::key_image &ki) const
{
  for (std::size_t idx = 0; idx < m_transfers.size(); ++idx)
  {
    const transfer_details &td = m_transfers[idx];
    if (td.m_key_image != ki)
      continue;
    if (td.m_key_image_known)
      return idx;
    if (td.m_key_image_partial)
      fail("Transfer detail lookups are not allowed for multisig partial key images");
  }
  fail("Key image not found");
}

const wallet2::transfer_details &wallet2::get_transfer_details(std::size_t idx) const
{
  THROW_WALLET_EXCEPTION_IF(idx >= m_transfers.size(), error::wallet_internal_error, "Bad transfer index");
  return m_transfers[idx];
}

// Overwrites the height even if the output is already spent, so callers that want to keep an
// earlier one must check first. Pass 0 while no block holds the spend.
void wallet2::set_spent(std::size_t idx, std::uint64_t height)
{
  if (idx >= m_transfers.size())
    fail("Invalid index");
  transfer_details &td = m_transfers[idx];
  MLOG_DEBUG(category, "Setting SPENT at " << height << ": ki " << td.m_key_image << ", amount "
                                           << cryptonote::print_money(td.m_amount));
  td.m_spent_height = height;
  td.m_spent = true;
}

void wallet2::set_unspent(std::size_t idx)
{
  if (idx >= m_transfers.size())
    fail("Invalid index");
  transfer_details &td = m_transfers[idx];
  MLOG_DEBUG(category, "Setting UNSPENT: ki " << td.m_key_image << ", amount " << cryptonote::print_money(td.m_amount));
  td.m_spent = false;
  // The height is cleared with the flag, so a later unconfirmed spend cannot inherit an old one.
  td.m_spent_height = 0;
}

// Tests the inputs against the key image map alone and does not look at the spent flags, so it
// also answers true for outputs already marked spent.
bool wallet2::spends_one_of_ours(const cryptonote::transaction &tx) const
{
  for (const cryptonote::txin_v &in : tx.vin)
  {
    const auto *key_in = std::get_if<cryptonote::txin_to_key>(&in);
    if (key_in && m_key_images.count(key_in->k_image))
      return true;
  }
  return false;
}

// Covers what identifies an output: its transaction, both indices and the amount. Spent and frozen
// flags stay out, so spending or freezing does not change the hash. The field order is part of the
// result.
void wallet2::hash_m_transfer(const transfer_details &td, crypto::hash &hash) const
{
  keccak_context ctx;
  keccak_init(&ctx);
  keccak_update(&ctx, reinterpret_cast<const std::uint8_t *>(&td.m_txid), sizeof(td.m_txid));
  feed_u64(ctx, td.m_internal_output_index);
  feed_u64(ctx, td.m_global_output_index);
  feed_u64(ctx, td.m_amount);
  keccak_finish(&ctx, reinterpret_cast<std::uint8_t *>(&hash));
}

// Hashes the first transfer_height transfers, or the whole list without one, and returns how many
// were covered. Two lists with an equal beginning thus give the same hash for that length. A
// length equal to the list size is allowed, and 0 hashes no transfers.
std::uint64_t wallet2::hash_m_transfers(std::optional<std::uint64_t> transfer_height, crypto::hash &hash) const
{
  if (transfer_height && *transfer_height > m_transfers.size())
    fail("Hash height is greater than number of transfers");
  const std::uint64_t count = transfer_height ? *transfer_height : m_transfers.size();
  keccak_context ctx;
  keccak_init(&ctx);
  for (std::uint64_t n = 0; n < count; ++n)
  {
    const transfer_details &td = m_transfers[n];
    // The block height goes into the outer hash, so an output that moved to another block changes
    // the result although hash_m_transfer gives the same value for it.
    feed_u64(ctx, td.m_block_height);
    crypto::hash one;
    hash_m_transfer(td, one);
    keccak_update(&ctx, reinterpret_cast<const std::uint8_t *>(&one), sizeof(one));
  }
  keccak_finish(&ctx, reinterpret_cast<std::uint8_t *>(&hash));
  return count;
}

// Maps amount and global index to the position in m_transfers. It is a snapshot: transfers added
// or moved afterwards are not reflected.
std::shared_ptr<wallet2::output_tracker_cache_t> wallet2::create_output_tracker_cache() const
{
  auto cache = std::make_shared<output_tracker_cache_t>();
  for (std::size_t i = 0; i < m_transfers.size(); ++i)
  {
    // RingCT outputs are filed under amount 0, because they share one global index sequence
    // whatever they are worth. If a key repeats, the last position stays.
    const transfer_details &td = m_transfers[i];
    (*cache)[{td.is_rct() ? 0 : td.amount(), td.m_global_output_index}] = i;
  }
  return cache;
}

bool wallet2::is_tx_spendtime_unlocked(std::uint64_t unlock_time, std::uint64_t block_height)
{
  (void)block_height;
  // An unlock time of 0, the usual case, passes here without asking the node for its time.
  if (unlock_time < max_block_number)
    return current_chain_height() >= unlock_time;

  std::uint64_t adjusted_time;
  try
  {
    adjusted_time = get_daemon_adjusted_time();
  }
  catch (...)
  {
    // Without the node's time the local clock decides, so the check still gives an answer when the
    // node cannot be reached.
    adjusted_time = static_cast<std::uint64_t>(std::time(nullptr));
  }
  // Accepts a lock up to 60 seconds before its time: one set for 1700000060 passes when the
  // adjusted time is 1700000000.
  return adjusted_time + locked_tx_allowed_delta_seconds >= unlock_time;
}

// Both conditions must hold: the transaction's own lock and the minimum age counted from its
// block. The age applies even when unlock_time is 0.
bool wallet2::is_transfer_unlocked(std::uint64_t unlock_time, std::uint64_t block_height)
{
  if (!is_tx_spendtime_unlocked(unlock_time, block_height))
    return false;
  return current_chain_height() >= block_height + CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE;
}

bool wallet2::is_transfer_unlocked(const transfer_details &td)
{
  return is_transfer_unlocked(td.m_tx.unlock_time, td.m_block_height);
}

// Throws when the node gives no time; is_tx_spendtime_unlocked catches that and uses the local
// clock.
std::uint64_t wallet2::get_daemon_adjusted_time()
{
  std::uint64_t adjusted_time = 0;
  const auto failure = m_node_rpc_proxy.get_adjusted_time(adjusted_time);
  THROW_WALLET_EXCEPTION_IF(failure, error::wallet_internal_error, "Invalid adjusted time from daemon");
  return adjusted_time;
}

// Asks the node about the key images of all transfers and corrects the local flags in both
// directions. The answers are gathered in full first, so an error in a later chunk throws with the
// flags untouched.
void wallet2::rescan_spent()
{
  if (m_transfers.empty())
    return;
  std::vector<std::int32_t> spent_status;
  spent_status.reserve(m_transfers.size());

  // Every chunk is answered before any flag changes.
  for (std::size_t start = 0; start < m_transfers.size(); start += key_images_per_call)
  {
    const std::size_t n_outputs = std::min(key_images_per_call, m_transfers.size() - start);
    MLOG_DEBUG(category, "Calling is_key_image_spent on " << start << " - " << (start + n_outputs - 1) << ", out of "
                                                          << m_transfers.size());
    cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT::request req{};
    cryptonote::COMMAND_RPC_IS_KEY_IMAGE_SPENT::response daemon_resp{};
    req.key_images.reserve(n_outputs);
    // Outputs with an unknown or partial key image are sent too, so that answer n belongs to
    // transfer n; they are filtered out when the answers are applied.
    for (std::size_t n = start; n < start + n_outputs; ++n)
      req.key_images.push_back(hoxa::to_hex::string(hoxa::as_byte_span(m_transfers[n].m_key_image)));
    {
      paid_node_call paid = paid_call(req.client);
      const bool r = hoxa::net_utils::invoke_http_json("/is_key_image_spent", req, daemon_resp, *m_http_client,
                                                       cryptonote::rpc_timeouts::standard, "POST");
      throw_on_rpc_response_error(r, {}, daemon_resp.status, "is_key_image_spent");
      THROW_WALLET_EXCEPTION_IF(daemon_resp.status != "OK", error::is_key_image_spent_error,
                                get_rpc_status(daemon_resp.status));
      // A short or long answer would shift the results of the outputs behind it onto the wrong
      // transfers.
      THROW_WALLET_EXCEPTION_IF(daemon_resp.spent_status.size() != n_outputs, error::wallet_internal_error,
                                "daemon returned wrong response for is_key_image_spent, wrong amounts count = " +
                                    std::to_string(daemon_resp.spent_status.size()) + ", expected " +
                                    std::to_string(n_outputs));
      // The expected price grows with the chunk, 0.01 per key image, so a full chunk of 1000 comes
      // to 10.
      paid.check_cost("/is_key_image_spent", daemon_resp.credits, n_outputs * 0.01);
    }
    spent_status.insert(spent_status.end(), daemon_resp.spent_status.begin(), daemon_resp.spent_status.end());
  }

  for (std::size_t i = 0; i < m_transfers.size(); ++i)
  {
    transfer_details &td = m_transfers[i];
    // The answer for such an output says nothing reliable about it, so its flag stays as it is.
    if (!td.m_key_image_known || td.m_key_image_partial)
      continue;
    const bool spent = spent_status[i] != 0;
    if (td.m_spent == spent)
      continue;
    if (td.m_spent)
    {
      MLOG_WARNING(category, "Marking output " << i << "(" << td.m_key_image << ") as unspent, it was marked as spent");
      set_unspent(i);
      td.m_spent_height = 0;
    }
    else
    {
      MLOG_WARNING(category, "Marking output " << i << "(" << td.m_key_image << ") as spent, it was marked as unspent");
      // The node's answer holds no block height, so the one already stored is passed back in.
      set_spent(i, td.m_spent_height);
    }
  }
}
} // namespace tools
