// Balances: recomputed from the records on every call, nothing cached.
#include <algorithm>
#include <ctime>

#include "wallet/wallet2.h"

namespace tools
{
namespace
{
// Unlock times up to this are heights, above it Unix times.
constexpr std::uint64_t max_block_number = 499999999;
using cryptonote::config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE;

// In the strict view an output spent by a transaction still in the pool
// is not spent yet.
bool counts(const wallet2::transfer_details &td, std::uint32_t index_major, bool strict)
{
  if (td.m_subaddr_index.major != index_major || td.m_frozen)
    return false;
  // Height 0 marks a spend not yet in a block: such an output counts when strict is true and is
  // left out when it is false.
  const bool spent = strict ? td.m_spent && td.m_spent_height != 0 : td.m_spent;
  return !spent;
}
} // namespace

std::map<std::uint32_t, std::uint64_t> wallet2::balance_per_subaddress(std::uint32_t index_major,
                                                                       bool strict) const
{
  std::map<std::uint32_t, std::uint64_t> amount_per_subaddr;
  for (const transfer_details &td : m_transfers)
    if (counts(td, index_major, strict))
      amount_per_subaddr[td.m_subaddr_index.minor] += td.amount();
  if (strict)
    return amount_per_subaddr;

  // Outputs used by a pending send were left out above, so what comes back must be added. Spending
  // an output of 10 to pay 6 with a fee of 1 leaves 3 as m_change: the balance shows 3, where the
  // strict view still shows 10.
  for (const auto &utx : m_unconfirmed_txs)
  {
    if (utx.second.m_subaddr_account != index_major ||
        utx.second.m_state == unconfirmed_transfer_details::failed)
      continue;
    // All change of a send goes to the account's subaddress 0.
    amount_per_subaddr[0] += utx.second.m_change;
    for (const cryptonote::tx_destination_entry &dest : utx.second.m_dests)
    {
      // Money sent back into the same account is added to the subaddress it pays; keys not in
      // m_subaddresses, or in another account, add nothing here.
      const auto found = m_subaddresses.find(dest.addr.m_spend_public_key);
      if (found != m_subaddresses.end() && found->second.major == index_major)
        amount_per_subaddr[found->second.minor] += dest.amount;
    }
  }
  for (const auto &payment : m_unconfirmed_payments)
  {
    const payment_details &pd = payment.second.m_pd;
    if (pd.m_subaddr_index.major == index_major)
      amount_per_subaddr[pd.m_subaddr_index.minor] += pd.m_amount;
  }
  return amount_per_subaddr;
}

std::uint64_t wallet2::balance(std::uint32_t index_major, bool strict) const
{
  std::uint64_t amount = 0;
  for (const auto &entry : balance_per_subaddress(index_major, strict))
    amount += entry.second;
  return amount;
}

std::uint64_t wallet2::balance_all(bool strict) const
{
  std::uint64_t amount = 0;
  for (std::uint32_t i = 0; i < get_num_subaddress_accounts(); ++i)
    amount += balance(i, strict);
  return amount;
}

// Each tuple holds the spendable amount, then the blocks and the seconds still to wait. Pending
// change and pool payments are left out in both views, so the sum can be below balance().
std::map<std::uint32_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>>
wallet2::unlocked_balance_per_subaddress(std::uint32_t index_major, bool strict)
{
  std::map<std::uint32_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> amount_per_subaddr;
  // The chain size is the height of the next block: blocks 0 to 99 give 100.
  const std::uint64_t height = m_blockchain.size();
  const std::uint64_t now = static_cast<std::uint64_t>(std::time(nullptr));
  for (const transfer_details &td : m_transfers)
  {
    if (!counts(td, index_major, strict))
      continue;
    std::uint64_t amount = 0, blocks_to_unlock = 0, time_to_unlock = 0;
    if (is_transfer_unlocked(td))
    {
      amount = td.amount();
    }
    else
    {
      const std::uint64_t unlock_time = td.m_tx.unlock_time;
      const std::uint64_t age_height = td.m_block_height + CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE;
      if (unlock_time > max_block_number)
      {
        // A time lock does not lift the minimum age, so both waits are reported. The comparisons
        // keep the unsigned subtractions from wrapping once a wait is over.
        blocks_to_unlock = age_height > height ? age_height - height : 0;
        time_to_unlock = unlock_time > now ? unlock_time - now : 0;
      }
      else
      {
        // The later height decides. With an age of 10, say, an output from block 100 with unlock
        // time 120 waits 15 blocks at height 105: max(120, 110) - 105.
        const std::uint64_t unlock_height = std::max(unlock_time, age_height);
        blocks_to_unlock = unlock_height > height ? unlock_height - height : 0;
      }
    }
    auto found = amount_per_subaddr.find(td.m_subaddr_index.minor);
    if (found == amount_per_subaddr.end())
    {
      amount_per_subaddr[td.m_subaddr_index.minor] = {amount, blocks_to_unlock, time_to_unlock};
    }
    else
    {
      // Amounts add up but waits take the maximum, the time until the last output is free. An
      // unlocked 5 and a 7 locked for 4 more blocks give {5, 4, 0}.
      std::get<0>(found->second) += amount;
      std::get<1>(found->second) = std::max(std::get<1>(found->second), blocks_to_unlock);
      std::get<2>(found->second) = std::max(std::get<2>(found->second), time_to_unlock);
    }
  }
  return amount_per_subaddr;
}

std::uint64_t wallet2::unlocked_balance(std::uint32_t index_major, bool strict, std::uint64_t *blocks_to_unlock,
                                        std::uint64_t *time_to_unlock)
{
  // Either pointer may be null. Zeroing first means an account without outputs reports no wait.
  if (blocks_to_unlock)
    *blocks_to_unlock = 0;
  if (time_to_unlock)
    *time_to_unlock = 0;
  std::uint64_t amount = 0;
  for (const auto &entry : unlocked_balance_per_subaddress(index_major, strict))
  {
    amount += std::get<0>(entry.second);
    if (blocks_to_unlock)
      *blocks_to_unlock = std::max(*blocks_to_unlock, std::get<1>(entry.second));
    if (time_to_unlock)
      *time_to_unlock = std::max(*time_to_unlock, std::get<2>(entry.second));
  }
  return amount;
}

std::uint64_t wallet2::unlocked_balance_all(bool strict, std::uint64_t *blocks_to_unlock,
                                            std::uint64_t *time_to_unlock)
{
  if (blocks_to_unlock)
    *blocks_to_unlock = 0;
  if (time_to_unlock)
    *time_to_unlock = 0;
  std::uint64_t amount = 0;
  for (std::uint32_t i = 0; i < get_num_subaddress_accounts(); ++i)
  {
    // unlocked_balance clears what its pointers refer to, so each account gets fresh locals;
    // passing the caller's pointers on would leave just the last account's waits.
    std::uint64_t blocks = 0, seconds = 0;
    amount += unlocked_balance(i, strict, &blocks, &seconds);
    if (blocks_to_unlock)
      *blocks_to_unlock = std::max(*blocks_to_unlock, blocks);
    if (time_to_unlock)
      *time_to_unlock = std::max(*time_to_unlock, seconds);
  }
  return amount;
}
} // namespace tools
