// The builder behind every construction entry, and the staking rules it
// applies when given a term list.
#pragma once

#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

namespace hw
{
class device;
}

namespace cryptonote
{
namespace detail
{
bool construct_tx_with_tx_key_impl(const account_keys &sender_account_keys,
                                   const std::unordered_map<crypto::public_key, subaddress_index> &subaddresses,
                                   std::vector<tx_source_entry> &sources,
                                   std::vector<tx_destination_entry> &destinations,
                                   const std::optional<account_public_address> &change_addr,
                                   const std::vector<std::uint8_t> &extra, transaction &tx,
                                   const crypto::secret_key &tx_key,
                                   const std::vector<crypto::secret_key> &additional_tx_keys, bool rct,
                                   const rct::RCTConfig &rct_config, bool shuffle_outs, bool use_view_tags,
                                   const std::vector<std::uint16_t> *stake_terms);

// Everything a deposit must satisfy, before anything is touched.
bool staking_checks(const std::vector<tx_source_entry> &sources, const std::vector<tx_destination_entry> &destinations,
                    const std::vector<std::uint8_t> &extra, bool rct, const rct::RCTConfig &rct_config,
                    bool use_view_tags, const std::vector<std::uint16_t> &terms, hw::device &hwdev);
} // namespace detail
} // namespace cryptonote
