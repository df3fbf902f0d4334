// Ring completion: the planned candidates fetched from the node, the own
// output checked, each ring filled in drawing order and stored. Also the test
// every ring member passes, here and in light-wallet mode.
#include <algorithm>
#include <unordered_set>

#include "cryptonote_basic/money_format.h"
#include "hoxa/hex.h"
#include "logging/log.h"
#include "ringct/rctOps.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/spend/wallet2_decoys_plan.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr std::size_t outputs_per_request = 1000;
using outkey = cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::outkey;

std::string formatted(const void *data, std::size_t size)
{
  std::ostringstream s;
  hoxa::to_hex::formatted(s, hoxa::span<const std::uint8_t>(static_cast<const std::uint8_t *>(data), size));
  return s.str();
}
} // namespace

void wallet2::fetch_and_complete_rings(std::vector<std::vector<ring_member_entry>> &outs, const decoy_plan &plan,
                                       const std::vector<std::size_t> &selected_transfers,
                                       std::size_t fake_outputs_count,
                                       std::unordered_set<crypto::public_key> &checked_keys)
{
  const std::vector<cryptonote::get_outputs_out> &request = plan.request;
  std::vector<outkey> daemon_outs;
  daemon_outs.reserve(request.size());
  for (std::size_t offset = 0; offset < request.size(); offset += outputs_per_request)
  {
    cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::request chunk_req{};
    cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::response chunk_daemon_resp{};
    const std::size_t end = std::min(request.size(), offset + outputs_per_request);
    chunk_req.outputs.assign(request.begin() + offset, request.begin() + end);
    chunk_req.get_txid = false;
    paid_node_call paid = paid_call(chunk_req.client);
    const bool r = hoxa::net_utils::invoke_http_bin("/get_outs.bin", chunk_req, chunk_daemon_resp, *m_http_client,
                                                    cryptonote::rpc_timeouts::standard, "POST");
    throw_on_rpc_response_error(r, {}, chunk_daemon_resp.status, "get_outs.bin");
    THROW_WALLET_EXCEPTION_IF(chunk_daemon_resp.status != "OK", error::get_outs_error,
                              get_rpc_status(chunk_daemon_resp.status));
    THROW_WALLET_EXCEPTION_IF(chunk_daemon_resp.outs.size() != chunk_req.outputs.size(), error::wallet_internal_error,
                              "daemon returned wrong response for get_outs.bin, wrong amounts count = " +
                                  std::to_string(chunk_daemon_resp.outs.size()) + ", expected " +
                                  std::to_string(chunk_req.outputs.size()));
    paid.check_cost("/get_outs.bin", chunk_daemon_resp.credits, static_cast<double>(chunk_req.outputs.size()));
    daemon_outs.insert(daemon_outs.end(), chunk_daemon_resp.outs.begin(), chunk_daemon_resp.outs.end());
  }

  std::unordered_map<std::uint64_t, std::uint64_t> scanty_outs;
  std::size_t base = 0;
  for (const std::size_t idx : selected_transfers)
  {
    const transfer_details &td = m_transfers[idx];
    outs.emplace_back();
    outs.back().reserve(fake_outputs_count + 1);
    const rct::key mask = td.is_rct() ? rct::commit(td.amount(), td.m_mask) : rct::zeroCommit(td.amount());
    const std::uint64_t amount = td.is_rct() ? 0 : td.amount();
    const std::uint64_t own_index = td.m_global_output_index;
    const std::size_t requested_outputs_count = plan.base_requested_outputs_count + (td.is_rct() ? 50 : 0);

    std::uint64_t num_outs = 0;
    if (plan.is_after_segregation_fork && m_segregate_pre_fork_outputs &&
        td.m_block_height < plan.segregation_fork_height)
    {
      const auto it = plan.segregation_limit.find(amount);
      num_outs = it == plan.segregation_limit.end() ? 0 : it->second.first;
    }
    else
    {
      for (const auto &he : plan.histogram)
        if (he.amount == amount)
        {
          num_outs = he.unlocked_instances;
          break;
        }
    }
    if (amount == 0 && plan.gamma)
      num_outs = plan.gamma->get_num_rct_outs();

    const crypto::public_key own_key = td.get_public_key();
    bool real_out_found = false;
    for (std::size_t i = base; i < base + requested_outputs_count && !real_out_found; ++i)
    {
      const outkey &o = daemon_outs[i];
      real_out_found = request[i].index == own_index && o.key == own_key && o.mask == mask && o.unlocked;
    }
    THROW_WALLET_EXCEPTION_IF(!real_out_found, error::wallet_internal_error,
                              "Daemon response did not include the requested real output");
    outs.back().emplace_back(own_index, own_key, mask);

    const auto index_line = [&](std::size_t i, const char *suffix) {
      MLOG_DEBUG(category, "Index " << i << "/" << requested_outputs_count << ": idx " << request[i].index
                                    << " (real " << own_index << "), unlocked " << daemon_outs[i].unlocked
                                    << ", key " << formatted(&daemon_outs[i].key, sizeof(daemon_outs[i].key))
                                    << suffix);
    };
    const auto add_candidate = [&](std::size_t i) {
      tx_add_fake_output(outs, request[i].index, daemon_outs[i].key, daemon_outs[i].mask, own_index,
                         daemon_outs[i].unlocked, checked_keys);
    };

    if (td.m_key_image_known && !td.m_key_image_partial)
    {
      const auto it = plan.existing_rings.find(td.m_key_image);
      if (it != plan.existing_rings.end())
      {
        for (const std::uint64_t out : it->second)
        {
          // A stored ring that lost its own output must not make the ring
          // longer than asked.
          if (outs.back().size() >= fake_outputs_count + 1)
            break;
          if (out >= num_outs || out == own_index)
            continue;
          bool found = false;
          std::size_t o = 0;
          for (; o < requested_outputs_count; ++o)
            if (request[base + o].index == out)
            {
              found = true;
              break;
            }
          THROW_WALLET_EXCEPTION_IF(!found, error::wallet_internal_error,
                                    "Falied to find existing ring output in daemon out data");
          index_line(base + o, " (from existing ring)");
          add_candidate(base + o);
        }
      }
    }

    MLOG_DEBUG(category, "Looking for " << (fake_outputs_count + 1) << " outputs of size "
                                        << cryptonote::print_money(amount));
    for (std::size_t o = 0; o < requested_outputs_count && outs.back().size() < fake_outputs_count + 1; ++o)
    {
      const std::uint64_t picked = plan.secret_picking_order[base + o].index;
      std::size_t i = base;
      for (; i < base + requested_outputs_count; ++i)
        if (request[i].index == picked)
          break;
      THROW_WALLET_EXCEPTION_IF(i == base + requested_outputs_count, error::wallet_internal_error,
                                "Could not find index of picked output in requested outputs");
      index_line(i, "");
      add_candidate(i);
    }

    if (outs.back().size() < fake_outputs_count + 1)
      scanty_outs[amount] = outs.back().size();
    else
      std::sort(outs.back().begin(), outs.back().end(),
                [](const ring_member_entry &a, const ring_member_entry &b) { return std::get<0>(a) < std::get<0>(b); });
    base += requested_outputs_count;
  }
  THROW_WALLET_EXCEPTION_IF(!scanty_outs.empty(), error::not_enough_outs_to_mix, scanty_outs, fake_outputs_count);
}

void wallet2::store_rings(const std::vector<std::vector<ring_member_entry>> &outs,
                          const std::vector<std::size_t> &selected_transfers)
{
  std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> rings;
  rings.reserve(selected_transfers.size());
  for (std::size_t i = 0; i < selected_transfers.size(); ++i)
  {
    const std::size_t idx = selected_transfers[i];
    THROW_WALLET_EXCEPTION_IF(idx >= m_transfers.size(), error::wallet_internal_error,
                              "selected_transfers entry out of range");
    std::vector<std::uint64_t> ring;
    ring.reserve(outs[i].size());
    for (const ring_member_entry &member : outs[i])
      ring.push_back(std::get<0>(member));
    rings.emplace_back(m_transfers[idx].m_key_image, std::move(ring));
  }
  if (!set_rings(rings, false))
    MLOG_ERROR(category, "Failed to set rings");
}

bool wallet2::tx_add_fake_output(std::vector<std::vector<get_outs_entry>> &outs, std::uint64_t global_index,
                                 const crypto::public_key &output_public_key, const rct::key &mask,
                                 std::uint64_t real_index, bool unlocked,
                                 std::unordered_set<crypto::public_key> &valid_public_keys_cache) const
{
  if (!unlocked || global_index == real_index)
    return false;
  if (outs.empty())
  {
    MLOG_ERROR(category, "internal error: outs is empty");
    return false;
  }
  std::vector<get_outs_entry> &ring = outs.back();
  const get_outs_entry item{global_index, output_public_key, mask};
  if (std::find(ring.begin(), ring.end(), item) != ring.end())
    return false;

  // A point outside the main subgroup would make the ring unverifiable.
  if (valid_public_keys_cache.count(output_public_key) == 0)
  {
    if (!rct::isInMainSubgroup(rct::pk2rct(output_public_key)))
    {
      MLOG_WARNING(category, "Key " << output_public_key << " at index " << global_index
                                    << " is not in the main subgroup");
      return false;
    }
    valid_public_keys_cache.insert(output_public_key);
  }
  const crypto::public_key commitment = rct::rct2pk(mask);
  if (valid_public_keys_cache.count(commitment) == 0)
  {
    if (!rct::isInMainSubgroup(mask))
    {
      MLOG_WARNING(category, "Commitment " << commitment << " at index " << global_index
                                           << " is not in the main subgroup");
      return false;
    }
    valid_public_keys_cache.insert(commitment);
  }
  ring.push_back(item);
  return true;
}
} // namespace tools
