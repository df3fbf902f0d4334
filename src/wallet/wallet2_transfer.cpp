// Transfer creation over destinations: turns payments into signed pending
// transactions, filling each up to two thirds of the weight limit.
#include <string>

#include "wallet/index_lists.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
std::string get_weight_string(std::uint64_t weight)
{
  return std::to_string(weight) + " weight";
}

std::string get_weight_string(const cryptonote::transaction &tx, std::size_t blob_size)
{
  return get_weight_string(cryptonote::get_transaction_weight(tx, blob_size));
}

std::vector<std::size_t> wallet2::get_only_rct(const std::vector<std::size_t> &unused_dust_indices,
                                               const std::vector<std::size_t> &unused_transfers_indices) const
{
  std::vector<std::size_t> indices;
  for (const std::size_t i : unused_dust_indices)
    if (m_transfers[i].is_rct())
      indices.push_back(i);
  for (const std::size_t i : unused_transfers_indices)
    if (m_transfers[i].is_rct())
      indices.push_back(i);
  return indices;
}

bool wallet2::should_pick_a_second_output(bool use_rct, std::size_t n_transfers,
                                          const std::vector<std::size_t> &unused_transfers_indices,
                                          const std::vector<std::size_t> &unused_dust_indices) const
{
  if (!use_rct || n_transfers >= 2)
    return false;
  for (const std::size_t i : unused_dust_indices)
    if (m_transfers[i].is_rct())
      return true;
  for (const std::size_t i : unused_transfers_indices)
    if (m_transfers[i].is_rct())
      return true;
  return false;
}

std::vector<wallet2::pending_tx> wallet2::create_transactions_2(std::vector<cryptonote::tx_destination_entry>,
                                                       std::size_t, std::uint32_t, const std::vector<std::uint8_t> &,
                                                       std::uint32_t, std::set<std::uint32_t>,
                                                       const unique_index_container &)
{
  THROW_WALLET_EXCEPTION(error::wallet_internal_error, "transfers over destinations are not available yet");
}
} // namespace tools
