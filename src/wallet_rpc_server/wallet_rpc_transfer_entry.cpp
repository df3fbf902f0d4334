// History entries of "get_transfers" and "get_transfer_by_txid", one fill per
// kind of wallet record.
#include "wallet_rpc_server/wallet_rpc_transfer_entry.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_test_hooks.h"

namespace tools
{
namespace
{
// Unlock times up to this are heights, above it Unix times.
constexpr std::uint64_t k_max_block_number = 499999999;
// Turns the seconds left on a time lock into a number of blocks.
constexpr std::uint64_t k_seconds_per_block = 60;
// Marks a change amount the wallet does not know.
constexpr std::uint64_t k_unknown_change = UINT64_MAX;

// Change that the wallet does not know counts as none, or "amount" would wrap.
std::uint64_t known_change(std::uint64_t change) { return change == k_unknown_change ? 0 : change; }
}  // namespace

namespace wallet_rpc
{
// The search starts at digit 16, so only the last 48 digits decide. An id of 0123456789abcdef
// followed by 48 zeros is cut to those 16 digits; one nonzero digit further on keeps all 64. An
// all-zero id gives sixteen zeros, not an empty string.
std::string payment_id_text(const crypto::hash &payment_id)
{
  std::string text = hoxa::to_hex::pod(payment_id);
  if (text.find_first_not_of('0', 16) == std::string::npos)
    text.resize(16);
  return text;
}

// Reads the entry's type, height and amount, so those must be set first; the fill methods
// therefore call this last.
void set_confirmations(transfer_entry &entry, std::uint64_t chain_height, std::uint64_t block_reward,
                       std::uint64_t unlock_time, std::uint64_t now)
{
  // A failed send was never mined: counting the chain height would read as
  // confirmed to a client waiting for N blocks.
  const bool unmined = entry.type == "pending" || entry.type == "pool" || entry.type == "failed";
  // The second test also keeps the subtraction from wrapping when the entry is at or above the
  // known height. With a chain height of 100, an entry at 97 has 3 confirmations and one at 100
  // has 0.
  if ((entry.height == 0 && unmined) || entry.height >= chain_height)
    entry.confirmations = 0;
  else
    entry.confirmations = chain_height - entry.height;

  // A zero reward would divide by zero, so it suggests no wait. Otherwise the quotient is rounded
  // up: amount 25 with reward 10 gives 2 + 1 = 3. Testing the remainder avoids the overflow that
  // adding reward - 1 to a large amount could cause.
  if (block_reward == 0)
    entry.suggested_confirmations_threshold = 0;
  else
    entry.suggested_confirmations_threshold =
        entry.amount / block_reward + (entry.amount % block_reward != 0 ? 1 : 0);

  if (unlock_time <= k_max_block_number)
  {
    // A height lock can raise the threshold but not lower it: unlock height 1050 at chain height
    // 1000 asks for at least 50. An unlock time of 0 lands in this branch and changes nothing.
    if (unlock_time > chain_height)
      entry.suggested_confirmations_threshold =
          std::max(entry.suggested_confirmations_threshold, unlock_time - chain_height);
  }
  else if (now < unlock_time)
  {
    // The branch condition keeps this from wrapping. A part of a block counts as a whole one: 61
    // seconds left gives 1 + 1 = 2 blocks. A time lock that has already passed adds nothing.
    const std::uint64_t wait = unlock_time - now;
    const std::uint64_t blocks = wait / k_seconds_per_block + (wait % k_seconds_per_block != 0 ? 1 : 0);
    entry.suggested_confirmations_threshold = std::max(entry.suggested_confirmations_threshold, blocks);
  }
}
}  // namespace wallet_rpc

using namespace wallet_rpc;

#ifdef VORN_TEST_SEAMS
namespace
{
std::function<std::uint64_t()> unix_clock_stand_in;
}  // namespace

namespace test_hooks
{
void set_wallet_rpc_unix_clock(std::function<std::uint64_t()> now) { unix_clock_stand_in = std::move(now); }
}  // namespace test_hooks
#endif

std::uint64_t wallet_rpc_server::unix_now() const
{
#ifdef VORN_TEST_SEAMS
  if (unix_clock_stand_in)
    return unix_clock_stand_in();
#endif
  return static_cast<std::uint64_t>(std::time(nullptr));
}

// Has to run before the first fill_transfer_entry() of a history call. Height, reward and time are
// read once here, so all entries of one answer are measured against the same values. The address
// cache is emptied because its key is just the index pair, which would match another wallet's
// addresses too.
void wallet_rpc_server::begin_history_call()
{
  m_address_texts.clear();
  // A nonzero light wallet height takes precedence; zero means the wallet's own chain size is
  // used.
  const std::uint64_t light = m_wallet->get_light_wallet_blockchain_height();
  m_history_height = light ? light : m_wallet->m_blockchain.size();
  m_history_reward = m_wallet->m_last_block_reward;
  m_history_now = unix_now();
}

// Looks the text up once per index and keeps it, since many entries of a history can share an
// address. The reference points into the cache, so copy it before begin_history_call() clears the
// map.
const std::string &wallet_rpc_server::address_text(const cryptonote::subaddress_index &index)
{
  const auto key = std::make_pair(index.major, index.minor);
  auto found = m_address_texts.find(key);
  if (found == m_address_texts.end())
    found = m_address_texts.emplace(key, m_wallet->get_subaddress_as_str(index)).first;
  return found->second;
}

namespace
{
// Serves both kinds of outgoing record, unconfirmed and confirmed; a record type needs `m_dests`
// and `m_payment_id`.
template <class Record>
void fill_destinations(transfer_entry &entry, const Record &record, cryptonote::network_type nettype)
{
  for (const cryptonote::tx_destination_entry &d : record.m_dests)
  {
    transfer_destination dest;
    dest.amount = d.amount;
    // The text given at sending wins, so the history shows what the client entered, as
    // validate_transfer() stored it. The address is rebuilt from its keys only when no text was
    // kept.
    if (!d.address_text.empty())
    {
      dest.address = d.address_text;
    }
    else if (d.is_integrated)
    {
      // An integrated address carries an 8-byte id, taken from the front of the record's 32-byte
      // one. These are the same bytes that payment_id_text() shows as its first 16 digits.
      crypto::hash8 short_id;
      std::memcpy(short_id.data, record.m_payment_id.data, sizeof(short_id.data));
      dest.address = cryptonote::get_account_integrated_address_as_str(nettype, d.addr, short_id);
    }
    else
    {
      dest.address = cryptonote::get_account_address_as_str(nettype, d.is_subaddress, d.addr);
    }
    entry.destinations.push_back(std::move(dest));
  }
}
}  // namespace

// For received payments already in a block. The first hash is ignored: the transaction id comes
// from the record, while the payment id has to be passed in.
void wallet_rpc_server::fill_transfer_entry(transfer_entry &entry, const crypto::hash &, const crypto::hash &payment_id,
                                            const wallet2_records::payment_details &pd)
{
  entry.txid = hoxa::to_hex::pod(pd.m_tx_hash);
  entry.payment_id = payment_id_text(payment_id);
  entry.height = pd.m_block_height;
  entry.timestamp = pd.m_timestamp;
  entry.amount = pd.m_amount;
  entry.amounts = pd.m_amounts;
  entry.fee = pd.m_fee;
  entry.note = m_wallet->get_tx_note(pd.m_tx_hash);
  entry.type = pd.m_coinbase ? "block" : "in";
  entry.unlock_time = pd.m_unlock_time;
  entry.locked = !m_wallet->is_transfer_unlocked(pd.m_unlock_time, pd.m_block_height);
  entry.subaddr_index = pd.m_subaddr_index;
  entry.subaddr_indices.push_back(pd.m_subaddr_index);
  entry.address = address_text(pd.m_subaddr_index);
  // Last, because it reads the type, height and amount set above.
  set_confirmations(entry, m_history_height, m_history_reward, pd.m_unlock_time, m_history_now);
}

// For incoming payments still in the pool. Height 0 together with type "pool" is what makes
// set_confirmations() report zero confirmations, and `locked` is fixed at true whatever the unlock
// time.
void wallet_rpc_server::fill_transfer_entry(transfer_entry &entry, const crypto::hash &payment_id,
                                            const wallet2_records::pool_payment_details &ppd)
{
  const wallet2_records::payment_details &pd = ppd.m_pd;
  entry.txid = hoxa::to_hex::pod(pd.m_tx_hash);
  entry.payment_id = payment_id_text(payment_id);
  entry.height = 0;
  entry.timestamp = pd.m_timestamp;
  entry.amount = pd.m_amount;
  entry.amounts = pd.m_amounts;
  entry.fee = pd.m_fee;
  entry.note = m_wallet->get_tx_note(pd.m_tx_hash);
  entry.double_spend_seen = ppd.m_double_spend_seen;
  entry.type = "pool";
  entry.unlock_time = pd.m_unlock_time;
  entry.locked = true;
  entry.subaddr_index = pd.m_subaddr_index;
  entry.subaddr_indices.push_back(pd.m_subaddr_index);
  entry.address = address_text(pd.m_subaddr_index);
  set_confirmations(entry, m_history_height, m_history_reward, pd.m_unlock_time, m_history_now);
}

// For sent transactions without a block. Unlike the received kinds, fee and amount have to be
// worked out from the input and output totals.
void wallet_rpc_server::fill_transfer_entry(transfer_entry &entry, const crypto::hash &txid,
                                            const wallet2_records::unconfirmed_transfer_details &utd)
{
  entry.txid = hoxa::to_hex::pod(txid);
  entry.payment_id = payment_id_text(utd.m_payment_id);
  entry.height = 0;
  entry.timestamp = utd.m_timestamp;
  entry.fee = utd.m_amount_in - utd.m_amount_out;
  // Inputs of 100 and outputs of 98 give a fee of 2; with 30 of change the amount is 100 - 30 - 2
  // = 68. If the change is unknown it counts as 0 and the amount becomes 98.
  entry.amount = utd.m_amount_in - known_change(utd.m_change) - entry.fee;
  entry.note = m_wallet->get_tx_note(txid);
  fill_destinations(entry, utd, m_wallet->nettype());
  // Any state other than `failed` is shown as "pending".
  entry.type = utd.m_state == wallet2_records::unconfirmed_transfer_details::failed ? "failed" : "pending";
  entry.unlock_time = utd.m_tx.unlock_time;
  entry.locked = true;
  // The main index is the account's subaddress 0, and `address` follows from it. The subaddresses
  // named in the record go into the list instead.
  entry.subaddr_index = {utd.m_subaddr_account, 0};
  for (const std::uint32_t i : utd.m_subaddr_indices)
    entry.subaddr_indices.push_back({utd.m_subaddr_account, i});
  entry.address = address_text(entry.subaddr_index);
  set_confirmations(entry, m_history_height, m_history_reward, utd.m_tx.unlock_time, m_history_now);
}

// For sent transactions in a block. The arithmetic is that of the unconfirmed kind, but height and
// unlock time come from the record, and `locked` is asked of the wallet rather than fixed.
void wallet_rpc_server::fill_transfer_entry(transfer_entry &entry, const crypto::hash &txid,
                                            const wallet2_records::confirmed_transfer_details &ctd)
{
  entry.txid = hoxa::to_hex::pod(txid);
  entry.payment_id = payment_id_text(ctd.m_payment_id);
  entry.height = ctd.m_block_height;
  entry.timestamp = ctd.m_timestamp;
  entry.fee = ctd.m_amount_in - ctd.m_amount_out;
  entry.amount = ctd.m_amount_in - known_change(ctd.m_change) - entry.fee;
  entry.note = m_wallet->get_tx_note(txid);
  fill_destinations(entry, ctd, m_wallet->nettype());
  entry.type = "out";
  entry.unlock_time = ctd.m_unlock_time;
  entry.locked = !m_wallet->is_transfer_unlocked(ctd.m_unlock_time, ctd.m_block_height);
  entry.subaddr_index = {ctd.m_subaddr_account, 0};
  for (const std::uint32_t i : ctd.m_subaddr_indices)
    entry.subaddr_indices.push_back({ctd.m_subaddr_account, i});
  entry.address = address_text(entry.subaddr_index);
  set_confirmations(entry, m_history_height, m_history_reward, ctd.m_unlock_time, m_history_now);
}
}  // namespace tools
