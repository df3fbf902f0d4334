// What the transaction builders take beside the wallet: the dust policy, the
// one split strategy of the old amount classes and the source log line.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "cryptonote_basic/account_address.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

namespace tools
{
// Destination positions that pay the fee out of their amount.
using unique_index_container = std::set<std::uint32_t>;

struct tx_dust_policy
{
  std::uint64_t dust_threshold = 0;
  bool add_to_fee = true;
  cryptonote::account_public_address addr_for_dust{};

  tx_dust_policy() = default;
  tx_dust_policy(std::uint64_t threshold, bool add_to_fee, const cryptonote::account_public_address &addr_for_dust)
      : dust_threshold(threshold), add_to_fee(add_to_fee), addr_for_dust(addr_for_dust)
  {
  }
};

namespace detail
{
// Every payee amount in digit pieces; the change in digit pieces, those up to
// dust_threshold into dust.
void digit_split_strategy(const std::vector<cryptonote::tx_destination_entry> &dsts,
                          const cryptonote::tx_destination_entry &change_dst, std::uint64_t dust_threshold,
                          std::vector<cryptonote::tx_destination_entry> &splitted_dsts,
                          std::vector<cryptonote::tx_destination_entry> &dust_dsts);
// The real member's position is secret: debug level only.
void print_source_entry(const cryptonote::tx_source_entry &src);
} // namespace detail

using split_strategy_fn = decltype(&detail::digit_split_strategy);
} // namespace tools
