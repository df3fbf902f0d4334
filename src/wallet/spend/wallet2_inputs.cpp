// Input selection: which owned outputs a transaction spends, avoiding inputs
// that look related on the chain.
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "cryptonote_basic/money_format.h"
#include "logging/log.h"
#include "wallet/spend/index_lists.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"

namespace tools
{
namespace
{
bool same_subaddress(const cryptonote::subaddress_index &a, const cryptonote::subaddress_index &b)
{
  return a.major == b.major && a.minor == b.minor;
}
} // namespace

float wallet2::get_output_relatedness(const transfer_details &td0, const transfer_details &td1) const
{
  if (std::memcmp(&td0.m_txid, &td1.m_txid, sizeof(td0.m_txid)) == 0)
    return 1.0f;
  const std::int32_t dh =
      std::abs(static_cast<std::int32_t>(td0.m_block_height) - static_cast<std::int32_t>(td1.m_block_height));
  if (dh == 0)
    return 0.9f;
  if (dh == 1)
    return 0.8f;
  if (dh < 10)
    return 0.2f;
  return 0.0f;
}

std::vector<std::size_t> wallet2::pick_preferred_rct_inputs(std::uint64_t needed_money, std::uint32_t subaddr_account,
                                                            const std::set<std::uint32_t> &subaddr_indices)
{
  MLOG_DEBUG(category, "pick_preferred_rct_inputs: needed_money " << cryptonote::print_money(needed_money));
  const auto in_range = [&](std::size_t i) {
    const std::uint64_t amount = m_transfers[i].amount();
    if (amount >= m_ignore_outputs_below && amount <= m_ignore_outputs_above)
      return true;
    MLOG_DEBUG(category, "Ignoring output " << i << " of amount " << cryptonote::print_money(amount)
                                            << " which is outside prescribed range ["
                                            << cryptonote::print_money(m_ignore_outputs_below) << ", "
                                            << cryptonote::print_money(m_ignore_outputs_above) << "]");
    return false;
  };
  const auto ours = [&](const transfer_details &td) {
    return td.m_subaddr_index.major == subaddr_account && subaddr_indices.count(td.m_subaddr_index.minor) == 1;
  };

  for (std::size_t i = 0; i < m_transfers.size(); ++i)
  {
    const transfer_details &td = m_transfers[i];
    if (!td.m_spent && !td.m_frozen && td.is_rct() && td.amount() >= needed_money && is_transfer_unlocked(td) &&
        ours(td))
    {
      if (!in_range(i))
        continue;
      MLOG_DEBUG(category, "We can use " << i << " alone: " << cryptonote::print_money(td.amount()));
      return {i};
    }
  }

  // Each record's pair eligibility once, and per record the largest amount
  // of an eligible later record of its subaddress: a record that cannot
  // reach the amount with it has no partner, and its scan is skipped unless
  // the scan would write lines.
  const std::size_t n = m_transfers.size();
  std::vector<char> eligible(n, 0);
  bool any_out_of_range = false;
  for (std::size_t i = 0; i < n; ++i)
  {
    const transfer_details &td = m_transfers[i];
    const bool inside = td.amount() >= m_ignore_outputs_below && td.amount() <= m_ignore_outputs_above;
    any_out_of_range |= !inside;
    eligible[i] = inside && !td.m_spent && !td.m_frozen && !td.m_key_image_partial && td.is_rct() &&
                  is_transfer_unlocked(td);
  }
  std::vector<std::uint64_t> best_later(n, 0);
  {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint64_t> largest;
    for (std::size_t i = n; i-- > 0;)
    {
      const auto sub = std::make_pair(m_transfers[i].m_subaddr_index.major, m_transfers[i].m_subaddr_index.minor);
      const auto it = largest.find(sub);
      best_later[i] = it == largest.end() ? 0 : it->second;
      if (eligible[i])
        largest[sub] = std::max(best_later[i], m_transfers[i].amount());
    }
  }
  const bool scans_write = any_out_of_range && el::log_site_allowed(el::Level::Debug, category);

  std::vector<std::size_t> picks;
  float best = 1.0f;
  for (std::size_t i = 0; i < n; ++i)
  {
    const transfer_details &td = m_transfers[i];
    if (td.m_spent || td.m_frozen || td.m_key_image_partial || !td.is_rct() || !is_transfer_unlocked(td) ||
        !ours(td))
      continue;
    if (!in_range(i))
      continue;
    MLOG_DEBUG(category, "Considering input " << i << ", " << cryptonote::print_money(td.amount()));
    if (!scans_write && td.amount() < needed_money && best_later[i] < needed_money - td.amount())
      continue;
    for (std::size_t j = i + 1; j < n; ++j)
    {
      if (!in_range(j))
        continue;
      const transfer_details &td2 = m_transfers[j];
      if (!eligible[j] || td.amount() + td2.amount() < needed_money ||
          !same_subaddress(td2.m_subaddr_index, td.m_subaddr_index))
        continue;
      const float relatedness = get_output_relatedness(td, td2);
      MLOG_DEBUG(category, "  with input " << j << ", " << cryptonote::print_money(td2.amount())
                                           << ", relatedness " << relatedness);
      if (relatedness < best)
      {
        picks = {i, j};
        MLOG_WARNING(category, "we could use " << i << " and " << j);
        if (relatedness == 0.0f)
          return picks;
        best = relatedness;
      }
    }
  }
  return picks;
}

std::size_t wallet2::pop_best_value_from(const std::vector<transfer_details> &transfers,
                                         std::vector<std::size_t> &unused_indices,
                                         const std::vector<std::size_t> &selected_transfers, bool smallest) const
{
  std::vector<std::size_t> candidates;
  float best_relatedness = 1.0f;
  for (std::size_t n = 0; n < unused_indices.size(); ++n)
  {
    const transfer_details &candidate = transfers[unused_indices[n]];
    float relatedness = 0.0f;
    for (const std::size_t s : selected_transfers)
    {
      const float r = get_output_relatedness(candidate, transfers[s]);
      if (r > relatedness)
      {
        relatedness = r;
        if (relatedness == 1.0f)
          break;
      }
    }
    if (relatedness < best_relatedness)
    {
      best_relatedness = relatedness;
      candidates.clear();
    }
    if (relatedness == best_relatedness)
      candidates.push_back(n);
  }

  std::size_t chosen = 0;
  if (smallest)
  {
    for (std::size_t n = 1; n < candidates.size(); ++n)
      if (transfers[unused_indices[candidates[n]]].amount() < transfers[unused_indices[candidates[chosen]]].amount())
        chosen = n;
  }
  else
  {
    crypto::random_device engine;
    chosen = std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(engine);
  }
  return pop_index(unused_indices, candidates[chosen]);
}

std::size_t wallet2::pop_best_value(std::vector<std::size_t> &unused_indices,
                                    const std::vector<std::size_t> &selected_transfers, bool smallest) const
{
  return pop_best_value_from(m_transfers, unused_indices, selected_transfers, smallest);
}

std::uint64_t wallet2::select_transfers(std::uint64_t needed_money, std::vector<std::size_t> unused_transfers_indices,
                                        std::vector<std::size_t> &selected_transfers) const
{
  std::uint64_t found_money = 0;
  selected_transfers.reserve(unused_transfers_indices.size());
  while (found_money < needed_money && !unused_transfers_indices.empty())
  {
    const std::size_t idx = pop_best_value(unused_transfers_indices, selected_transfers);
    selected_transfers.push_back(idx);
    found_money += m_transfers[idx].amount();
  }
  return found_money;
}
} // namespace tools
