// The last check before built transactions go back to the caller: every
// address, the change included, receives what was asked, proven from the
// transactions' own keys.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/money_format.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Adds up what each address should receive, then has proofs made and checked from the built
// transactions and their keys, and throws when an address falls short. Requests and non-zero
// change go into one map keyed by the whole address, so an address that occurs twice is held to a
// single sum. The hash only picks a bucket in that map; colliding addresses are still told apart
// by comparison.
struct address_hash
{
  std::size_t operator()(const cryptonote::account_public_address &a) const
  {
    std::size_t spend, view;
    std::memcpy(&spend, &a.m_spend_public_key, sizeof(spend));
    std::memcpy(&view, &a.m_view_public_key, sizeof(view));
    return spend ^ view;
  }
};
} // namespace

bool wallet2::sanity_check(const std::vector<pending_tx> &ptx_vector,
                           const std::vector<cryptonote::tx_destination_entry> &dsts,
                           const unique_index_container &subtract_fee_from_outputs) const
{
  MLOG_DEBUG(category, "sanity_check: " << ptx_vector.size() << " txes, " << dsts.size()
                                        << " destinations, subtract_fee_from_outputs "
                                        << (subtract_fee_from_outputs.empty() ? "disabled" : "enabled"));
  THROW_WALLET_EXCEPTION_IF(ptx_vector.empty(), error::wallet_internal_error, "No transactions");
  // The fee shares below come from the first transaction alone, so they hold only when there is no
  // second one.
  THROW_WALLET_EXCEPTION_IF(!subtract_fee_from_outputs.empty() && ptx_vector.size() != 1,
                            error::wallet_internal_error,
                            "feature subtractfeefrom not supported for split transactions");

  // address -> (amount required, subaddress flag)
  std::unordered_map<cryptonote::account_public_address, std::pair<std::uint64_t, bool>, address_hash> required;
  for (std::size_t i = 0; i < dsts.size(); ++i)
  {
    const cryptonote::tx_destination_entry &d = dsts[i];
    std::uint64_t fee_share = 0;
    if (subtract_fee_from_outputs.count(static_cast<std::uint32_t>(i)))
    {
      const std::uint64_t n = subtract_fee_from_outputs.size();
      // The extra unit covers the remainder the division drops: a fee of 100 over 3 outputs allows
      // 34 each, enough for an output that bears 34 while the others bear 33.
      fee_share = ptx_vector.front().fee / (n ? n : 1) + 1;
    }
    std::pair<std::uint64_t, bool> &r = required[d.addr];
    // Capping the share at the amount keeps the unsigned subtraction from wrapping: 20 asked with
    // a share of 34 requires 0.
    r.first += d.amount - std::min(fee_share, d.amount);
    r.second = d.is_subaddress;
  }

  if (el::log_site_allowed(el::Level::Debug, category))
  {
    // This has to run before change joins the map, or the change would be deducted too. Inputs of
    // 100 with a fee of 2 and 60 required leave 38.
    std::uint64_t change = 0;
    for (const pending_tx &ptx : ptx_vector)
    {
      for (const std::uint64_t idx : ptx.selected_transfers)
        change += m_transfers[idx].amount();
      change -= ptx.fee;
    }
    for (const auto &r : required)
      change -= r.second.first;
    MLOG_DEBUG(category, "Adding " << cryptonote::print_money(change) << " expected change");
  }

  for (const pending_tx &ptx : ptx_vector)
  {
    if (ptx.change_dts.amount == 0)
      continue;
    THROW_WALLET_EXCEPTION_IF(m_subaddresses.find(ptx.change_dts.addr.m_spend_public_key) == m_subaddresses.end(),
                              error::wallet_internal_error, "Change address is not ours");
    // Change adds to what the same address is already owed: 5 sent to oneself and 3 of change
    // there require 8.
    std::pair<std::uint64_t, bool> &r = required[ptx.change_dts.addr];
    r.first += ptx.change_dts.amount;
    r.second = ptx.change_dts.is_subaddress;
  }

  for (const auto &r : required)
  {
    const cryptonote::account_public_address &address = r.first;
    const bool is_subaddress = r.second.second;
    std::uint64_t total_received = 0;
    for (const pending_tx &ptx : ptx_vector)
    {
      std::uint64_t received = 0;
      try
      {
        const std::string proof =
            get_tx_proof(ptx.tx, ptx.tx_key, ptx.additional_tx_keys, address, is_subaddress, "automatic-sanity-check");
        check_tx_proof(ptx.tx, address, is_subaddress, "automatic-sanity-check", proof, received);
      }
      catch (...)
      {
        // A proof that cannot be made or checked counts as nothing received from this transaction,
        // and a figure already written is dropped; the other transactions may still make up the
        // sum.
        received = 0;
      }
      total_received += received;
    }
    const std::string text = "Total received by " +
                             cryptonote::get_account_address_as_str(m_nettype, is_subaddress, address) + ": " +
                             cryptonote::print_money(total_received) + ", expected " +
                             cryptonote::print_money(r.second.first);
    MLOG_DEBUG(category, text);
    // Receiving more than required passes, which the rounded-up fee shares rely on.
    THROW_WALLET_EXCEPTION_IF(total_received < r.second.first, error::wallet_internal_error, text);
  }
  return true;
}
} // namespace tools
