// What decoy planning hands to the fetch and ring completion.
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_json_commands.h"
#include "wallet/spend/gamma_picker.h"
#include "wallet/wallet2.h"

namespace tools
{
struct wallet2::decoy_plan
{
  // One section per selected transfer, each sorted by index.
  std::vector<cryptonote::get_outputs_out> request;
  // The same entries in the order they were drawn; never leaves the wallet.
  std::vector<cryptonote::get_outputs_out> secret_picking_order;
  std::unordered_map<crypto::key_image, std::vector<std::uint64_t>> existing_rings;
  // Per amount: outputs up to the segregation height, and the recent ones before it.
  std::unordered_map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> segregation_limit;
  std::vector<cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::entry> histogram;
  std::optional<gamma_picker> gamma;
  std::uint64_t segregation_fork_height = 0;
  bool is_after_segregation_fork = false;
  std::size_t base_requested_outputs_count = 0;
};
} // namespace tools
