// Decoy selection: how many candidate outputs to ask the node for per
// selected transfer, and which ones, drawn from the chain's output statistics.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <sstream>
#include <unordered_set>

#include "cryptonote_basic/money_format.h"
#include "cryptonote_core/tx_construction/tx_sanity_check.h"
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
using cryptonote::config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE;
constexpr double request_factor = 1.5;
constexpr std::size_t rct_extra_requests = 50;
constexpr double recent_output_blocks = 1296.0;
constexpr std::uint64_t recent_output_zone = 155520;
constexpr std::uint64_t fork_vicinity = 1500;
constexpr double recent_outputs_ratio = 0.5;
constexpr float pre_fork_outputs_ratio = 0.167f;
constexpr float post_fork_outputs_ratio = 0.339f;
constexpr int sanity_check_attempts = 3;
// Draws one transfer may spend, inner repeats included: a range holding no
// new index would otherwise hold the only worker for good.
constexpr std::size_t draws_per_requested_output = 100;

std::uint64_t lookup_amount(const wallet2::transfer_details &td) { return td.is_rct() ? 0 : td.amount(); }

std::string joined(const std::set<std::uint64_t> &indices)
{
  std::ostringstream s;
  const char *sep = "";
  for (const std::uint64_t i : indices)
  {
    s << sep << i;
    sep = " ";
  }
  return s.str();
}
} // namespace

void wallet2::get_outs(std::vector<std::vector<ring_member_entry>> &outs,
                       const std::vector<std::size_t> &selected_transfers, std::size_t fake_outputs_count, bool rct,
                       std::unordered_set<crypto::public_key> &checked_keys)
{
  std::vector<std::uint64_t> rct_offsets;
  get_outs(outs, selected_transfers, fake_outputs_count, rct_offsets, checked_keys);
  if (!rct)
    return;
  for (int attempt = 1;; ++attempt)
  {
    const auto unique = outs_unique(outs);
    if (cryptonote::tx_sanity_check(unique.first, unique.second, rct_offsets.empty() ? 0 : rct_offsets.back()))
      return;
    std::vector<crypto::key_image> key_images;
    key_images.reserve(selected_transfers.size());
    for (const std::size_t idx : selected_transfers)
      key_images.push_back(m_transfers[idx].m_key_image);
    unset_ring(key_images);
    if (attempt == sanity_check_attempts)
      THROW_WALLET_EXCEPTION(error::wallet_internal_error, "Transaction sanity check failed");
    get_outs(outs, selected_transfers, fake_outputs_count, rct_offsets, checked_keys);
  }
}

void wallet2::get_outs(std::vector<std::vector<ring_member_entry>> &outs,
                       const std::vector<std::size_t> &selected_transfers, std::size_t fake_outputs_count,
                       std::vector<std::uint64_t> &rct_offsets, std::unordered_set<crypto::public_key> &checked_keys)
{
  MLOG_DEBUG(category, "fake_outputs_count: " << fake_outputs_count);
  outs.clear();
  if (fake_outputs_count == 0)
  {
    for (const std::size_t idx : selected_transfers)
    {
      const transfer_details &td = m_transfers[idx];
      const rct::key commitment = td.is_rct() ? rct::commit(td.amount(), td.m_mask) : rct::zeroCommit(td.amount());
      outs.push_back({ring_member_entry{td.m_global_output_index, td.get_public_key(), commitment}});
    }
    store_rings(outs, selected_transfers);
    return;
  }
  decoy_plan plan;
  plan_decoys(plan, selected_transfers, fake_outputs_count, rct_offsets);
  fetch_and_complete_rings(outs, plan, selected_transfers, fake_outputs_count, checked_keys);
  store_rings(outs, selected_transfers);
}

void wallet2::plan_decoys(decoy_plan &plan, const std::vector<std::size_t> &selected_transfers,
                          std::size_t fake_outputs_count, std::vector<std::uint64_t> &rct_offsets)
{
  plan.segregation_fork_height = get_segregation_fork_height();
  std::uint64_t height = 0;
  const auto failure = m_node_rpc_proxy.get_height(height);
  const bool result = static_cast<bool>(failure);
  THROW_WALLET_EXCEPTION_IF(result, error::wallet_internal_error, "Failed to get height");
  plan.is_after_segregation_fork = height >= plan.segregation_fork_height;
  const bool is_shortly_after_segregation_fork =
      plan.is_after_segregation_fork && height < plan.segregation_fork_height + fork_vicinity;

  bool has_rct = false;
  std::uint64_t max_rct_index = 0;
  for (const std::size_t idx : selected_transfers)
    if (m_transfers[idx].is_rct())
    {
      has_rct = true;
      max_rct_index = std::max(max_rct_index, m_transfers[idx].m_global_output_index);
    }

  if (has_rct)
  {
    if (rct_offsets.empty())
    {
      std::uint64_t rct_start_height = 0;
      THROW_WALLET_EXCEPTION_IF(!get_rct_distribution(rct_start_height, rct_offsets),
                                error::get_output_distribution, "Could not obtain output distribution.");
    }
    THROW_WALLET_EXCEPTION_IF(rct_offsets.size() <= CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE, error::get_output_distribution,
                              "Not enough rct outputs");
    THROW_WALLET_EXCEPTION_IF(!std::is_sorted(rct_offsets.begin(), rct_offsets.end()), error::get_output_distribution,
                              "Daemon reports non-monotonic rct output distribution");
    THROW_WALLET_EXCEPTION_IF(rct_offsets.back() <= max_rct_index, error::get_output_distribution,
                              "Daemon reports suspicious number of rct outputs");
  }

  // The histogram of the pre-RingCT amounts.
  std::vector<std::uint64_t> amounts;
  for (const std::size_t idx : selected_transfers)
    if (!m_transfers[idx].is_rct())
      amounts.push_back(m_transfers[idx].amount());
  if (!amounts.empty())
  {
    std::sort(amounts.begin(), amounts.end());
    amounts.erase(std::unique(amounts.begin(), amounts.end()), amounts.end());
    cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::request req_t{};
    cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM::response resp_t{};
    req_t.amounts = amounts;
    req_t.unlocked = true;
    req_t.recent_cutoff = static_cast<std::uint64_t>(time(nullptr)) - recent_output_zone;
    req_t.min_count = 0;
    req_t.max_count = 0;
    paid_node_call paid = paid_call(req_t.client);
    const bool r = hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_output_histogram", req_t, resp_t,
                                                         *m_http_client, cryptonote::rpc_timeouts::standard, "POST",
                                                         "0");
    throw_on_rpc_response_error(r, {}, resp_t.status, "get_output_histogram");
    THROW_WALLET_EXCEPTION_IF(resp_t.status != "OK", error::get_histogram_error, get_rpc_status(resp_t.status));
    paid.check_cost("get_output_histogram", resp_t.credits, 25000.0 * amounts.size());
    plan.histogram = std::move(resp_t.histogram);
  }

  // Outputs from before the segregation fork and from shortly before it.
  if (plan.is_after_segregation_fork && (m_segregate_pre_fork_outputs || m_key_reuse_mitigation2))
  {
    const std::uint64_t segregation_fork_height = plan.segregation_fork_height;
    std::vector<std::uint64_t> lookups;
    for (const std::size_t idx : selected_transfers)
      lookups.push_back(lookup_amount(m_transfers[idx]));
    std::sort(lookups.begin(), lookups.end());
    lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());
    cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::request req_t{};
    cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response resp_t{};
    req_t.amounts = lookups;
    req_t.from_height = static_cast<std::uint64_t>(
        std::max<double>(static_cast<double>(segregation_fork_height), recent_output_blocks) - recent_output_blocks);
    req_t.to_height = segregation_fork_height + 1;
    req_t.cumulative = true;
    req_t.binary = true;
    req_t.compress = false;
    {
      paid_node_call paid = paid_call(req_t.client);
      const bool r = hoxa::net_utils::invoke_http_json_rpc("/json_rpc", "get_output_distribution", req_t, resp_t,
                                                           *m_http_client,
                                                           cryptonote::rpc_timeouts::output_distribution, "POST",
                                                           "0");
      throw_on_rpc_response_error(r, {}, resp_t.status, "get_output_distribution");
      THROW_WALLET_EXCEPTION_IF(resp_t.status != "OK", error::get_output_distribution,
                                get_rpc_status(resp_t.status));
      double expected_cost = 0;
      for (const std::uint64_t a : lookups)
        expected_cost += a ? 50000 : 20;
      paid.check_cost("get_output_distribution", resp_t.credits, expected_cost);
    }

    for (const std::size_t idx : selected_transfers)
    {
      const std::uint64_t amount = lookup_amount(m_transfers[idx]);
      const cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::distribution *found_d = nullptr;
      for (const auto &d : resp_t.distributions)
        if (d.amount == amount)
        {
          found_d = &d;
          break;
        }
      const bool found = found_d != nullptr;
      THROW_WALLET_EXCEPTION_IF(!found, error::get_output_distribution, "Requested amount not found in response");
      const auto &d = *found_d;
      const std::uint64_t start_height = d.start_height;
      const std::size_t size = d.distribution.size();
      THROW_WALLET_EXCEPTION_IF(start_height > segregation_fork_height, error::get_output_distribution,
                                "Distribution start_height too high");
      THROW_WALLET_EXCEPTION_IF(segregation_fork_height - start_height >= size, error::get_output_distribution,
                                "Distribution size too small");
      THROW_WALLET_EXCEPTION_IF(segregation_fork_height - recent_output_blocks - start_height >= size,
                                error::get_output_distribution, "Distribution size too small");
      THROW_WALLET_EXCEPTION_IF(segregation_fork_height <= recent_output_blocks, error::wallet_internal_error,
                                "Fork height too low");
      THROW_WALLET_EXCEPTION_IF(segregation_fork_height - recent_output_blocks < start_height,
                                error::get_output_distribution, "Bad start height");
      const std::uint64_t at_fork = d.distribution[segregation_fork_height - start_height];
      const std::uint64_t before_recent = d.distribution[static_cast<std::uint64_t>(
          segregation_fork_height - recent_output_blocks - start_height)];
      plan.segregation_limit[amount] = {at_fork, at_fork - before_recent};
    }
  }

  // Rings stored for earlier spends of these outputs.
  std::vector<crypto::key_image> key_images;
  for (const std::size_t idx : selected_transfers)
  {
    const transfer_details &td = m_transfers[idx];
    if (td.m_key_image_known && !td.m_key_image_partial)
      key_images.push_back(td.m_key_image);
  }
  if (!key_images.empty())
  {
    // The spend goes on without stored rings when the key device cannot
    // give the key that opens them.
    std::vector<std::vector<std::uint64_t>> rings;
    try
    {
      if (get_rings(get_ringdb_key(), key_images, rings) && rings.size() == key_images.size())
        for (std::size_t i = 0; i < key_images.size(); ++i)
          plan.existing_rings[key_images[i]] = std::move(rings[i]);
    }
    catch (const std::exception &e)
    {
      MLOG_WARNING(category, "Stored rings not read: " << e.what());
    }
  }

  plan.base_requested_outputs_count =
      static_cast<std::size_t>(std::floor((fake_outputs_count + 1) * request_factor + 1));
  MLOG_DEBUG(category, "base_requested_outputs_count: " << plan.base_requested_outputs_count);
  if (has_rct)
    plan.gamma.emplace(rct_offsets, gamma_picker::default_shape, gamma_picker::default_scale);

  std::vector<cryptonote::get_outputs_out> &request = plan.request;
  std::vector<cryptonote::get_outputs_out> &order = plan.secret_picking_order;
  for (const std::size_t idx : selected_transfers)
  {
    const std::size_t section_start = request.size();
    const transfer_details &td = m_transfers[idx];
    const std::uint64_t amount = lookup_amount(td);
    const std::uint64_t own_index = td.m_global_output_index;
    const std::size_t requested_outputs_count =
        plan.base_requested_outputs_count + (td.is_rct() ? rct_extra_requests : 0);
    const bool output_is_pre_fork = td.m_block_height < plan.segregation_fork_height;
    const auto add = [&](std::uint64_t i) {
      request.push_back({amount, i});
      order.push_back({amount, i});
    };

    std::uint64_t num_outs = 0, num_recent_outs = 0, num_post_fork_outs = 0;
    float pre_fork_ratio = 0.0f, post_fork_ratio = 0.0f;
    const auto segregation = [&]() -> const std::pair<std::uint64_t, std::uint64_t> & {
      return plan.segregation_limit[amount];
    };
    if (plan.is_after_segregation_fork && m_segregate_pre_fork_outputs && output_is_pre_fork)
    {
      num_outs = segregation().first;
      num_recent_outs = segregation().second;
    }
    else
    {
      for (const auto &he : plan.histogram)
        if (he.amount == amount)
        {
          MLOG_DEBUG(category, "Found " << cryptonote::print_money(amount) << ": " << he.total_instances
                                        << " total, " << he.unlocked_instances << " unlocked, "
                                        << he.recent_instances << " recent");
          num_outs = he.unlocked_instances;
          num_recent_outs = he.recent_instances;
          break;
        }
      if (plan.is_after_segregation_fork && m_key_reuse_mitigation2)
      {
        if (output_is_pre_fork)
        {
          pre_fork_ratio = pre_fork_outputs_ratio;
          post_fork_ratio = is_shortly_after_segregation_fork ? 0.0f : pre_fork_outputs_ratio;
        }
        else if (!is_shortly_after_segregation_fork)
          post_fork_ratio = post_fork_outputs_ratio;
      }
      num_post_fork_outs = num_outs - segregation().first;
    }

    std::size_t recent_outputs_count = 0;
    std::size_t pre_fork_outputs_count = static_cast<std::size_t>(requested_outputs_count * pre_fork_ratio);
    std::size_t post_fork_outputs_count = static_cast<std::size_t>(requested_outputs_count * post_fork_ratio);
    if (amount != 0)
    {
      MLOG_INFO(category, num_outs << " unlocked outputs of size " << cryptonote::print_money(amount));
      THROW_WALLET_EXCEPTION_IF(num_outs == 0, error::wallet_internal_error,
                                "histogram reports no unlocked outputs for " + std::to_string(amount) +
                                    ", not even ours");
      THROW_WALLET_EXCEPTION_IF(num_recent_outs > num_outs, error::wallet_internal_error,
                                "histogram reports more recent outs than outs for " + std::to_string(amount));
      recent_outputs_count = static_cast<std::size_t>(
          (requested_outputs_count - pre_fork_outputs_count - post_fork_outputs_count) * recent_outputs_ratio);
      if (recent_outputs_count == 0)
        recent_outputs_count = 1;
      if (recent_outputs_count > num_recent_outs)
        recent_outputs_count = num_recent_outs;
      if (own_index >= num_outs - num_recent_outs && recent_outputs_count > 0)
        --recent_outputs_count;
    }
    else
    {
      num_outs = plan.gamma->get_num_rct_outs();
      MLOG_INFO(category, num_outs << " unlocked rct outputs");
      THROW_WALLET_EXCEPTION_IF(num_outs == 0, error::wallet_internal_error,
                                "histogram reports no unlocked rct outputs, not even ours");
    }
    MLOG_INFO(category, "Fake output makeup: " << requested_outputs_count << " requested: " << recent_outputs_count
                                               << " recent, " << pre_fork_outputs_count << " pre-fork, "
                                               << post_fork_outputs_count << " post-fork, "
                                               << (requested_outputs_count - recent_outputs_count -
                                                   pre_fork_outputs_count - post_fork_outputs_count)
                                               << " full-chain");

    std::unordered_set<std::uint64_t> seen_indices;
    std::size_t num_found = 0;
    bool own_found = false;
    if (td.m_key_image_known && !td.m_key_image_partial)
    {
      const auto it = plan.existing_rings.find(td.m_key_image);
      if (it != plan.existing_rings.end())
      {
        const std::vector<std::uint64_t> &ring = it->second;
        MLOG_INFO(category, "This output has a known ring, reusing (size " << ring.size() << ")");
        THROW_WALLET_EXCEPTION_IF(ring.size() > fake_outputs_count + 1, error::wallet_internal_error,
                                  "An output in this transaction was previously spent on another chain with ring "
                                  "size " +
                                      std::to_string(ring.size()) + ", it cannot be spent now with ring size " +
                                      std::to_string(fake_outputs_count + 1) +
                                      " as it is smaller: use a higher ring size");
        for (const std::uint64_t out : ring)
        {
          MLOG_INFO(category, "Ring has output " << out);
          if (out < num_outs)
          {
            MLOG_INFO(category, "Using it");
            add(out);
            seen_indices.emplace(out);
            ++num_found;
            if (out == own_index)
            {
              MLOG_DEBUG(category, "This is the real output");
              own_found = true;
            }
          }
          else
            MLOG_INFO(category, "Ignoring output " << out << ", too recent");
        }
        if (!own_found)
        {
          MLOG_DEBUG(category, "Known ring does not include the spent output: "
                                   << own_index
                                   << ", there may have been a reorg that moved the spent output's position in "
                                      "the chain");
          // Without its own output the ring could never be completed, and
          // every later spend of this output would fail.
          if (num_found > 0)
          {
            add(own_index);
            seen_indices.emplace(own_index);
            ++num_found;
          }
        }
      }
    }

    if (num_outs <= requested_outputs_count)
    {
      for (std::uint64_t i = 0; i < num_outs; ++i)
        if (seen_indices.count(i) == 0)
        {
          add(i);
          seen_indices.emplace(i);
        }
      while (request.size() - section_start < requested_outputs_count)
        add(num_outs - 1);
    }
    else
    {
      if (num_found == 0)
      {
        num_found = 1;
        seen_indices.emplace(own_index);
        add(own_index);
        MLOG_DEBUG(category, "Selecting real output: " << own_index << " for " << cryptonote::print_money(amount));
      }

      std::map<const char *, std::set<std::uint64_t>> picks;
      std::uint64_t num_usable_outs = num_outs;
      bool allow_blackballed = false;
      std::size_t draws_left = draws_per_requested_output * requested_outputs_count;
      MLOG_DEBUG(category, "Starting gamma picking with " << num_outs << ", num_usable_outs " << num_usable_outs
                                                          << ", requested_outputs_count "
                                                          << requested_outputs_count);
      const std::uint64_t segregation_first = segregation().first;
      // One draw by the kind the count picked so far selects; false when
      // the transfer's draws are spent.
      const auto draw = [&](std::uint64_t &i, const char *&type) {
        const std::size_t k = num_found - 1;
        const auto spend = [&]() { return draws_left > 0 ? (--draws_left, true) : false; };
        if (amount == 0)
        {
          THROW_WALLET_EXCEPTION_IF(!plan.gamma, error::wallet_internal_error, "No gamma picker");
          gamma_picker &gamma = *plan.gamma;
          if (k < recent_outputs_count + pre_fork_outputs_count)
          {
            type = "pre-fork gamma";
            do
            {
              if (!spend())
                return false;
              i = gamma.pick();
            } while (i >= segregation_first);
          }
          else if (k < recent_outputs_count + pre_fork_outputs_count + post_fork_outputs_count)
          {
            type = "post-fork gamma";
            do
            {
              if (!spend())
                return false;
              i = gamma.pick();
            } while (i < segregation_first || i >= num_outs);
          }
          else
          {
            type = "gamma";
            do
            {
              if (!spend())
                return false;
              i = gamma.pick();
            } while (i >= num_outs);
          }
          return true;
        }
        if (!spend())
          return false;
        const double frac = triangular_fraction();
        if (k < recent_outputs_count)
        {
          type = "recent";
          i = static_cast<std::uint64_t>(frac * num_recent_outs) + num_outs - num_recent_outs;
          if (i == num_outs)
            --i;
        }
        else if (k < recent_outputs_count + pre_fork_outputs_count)
        {
          type = " pre-fork";
          i = static_cast<std::uint64_t>(frac * segregation_first);
          if (i == num_outs)
            --i;
        }
        else if (k < recent_outputs_count + pre_fork_outputs_count + post_fork_outputs_count)
        {
          type = "post-fork";
          i = static_cast<std::uint64_t>(frac * num_post_fork_outs) + segregation_first;
          if (i == num_post_fork_outs + segregation_first)
            --i;
        }
        else
        {
          type = "triangular";
          i = static_cast<std::uint64_t>(frac * num_outs);
          if (i == num_outs)
            --i;
        }
        return true;
      };

      while (num_found < requested_outputs_count)
      {
        if (seen_indices.size() >= num_usable_outs)
        {
          if (allow_blackballed)
            break;
          MLOG_INFO(category, "Not enough output not marked as spent, we'll allow outputs marked as spent");
          allow_blackballed = true;
          num_usable_outs = num_outs;
        }
        std::uint64_t i = 0;
        const char *type = "";
        if (!draw(i, type))
        {
          MLOG_WARNING(category, "Gave up drawing decoys for " << cryptonote::print_money(amount) << " after "
                                                               << draws_per_requested_output *
                                                                      requested_outputs_count
                                                               << " draws");
          break;
        }
        if (seen_indices.count(i))
          continue;
        if (!allow_blackballed && is_output_blackballed(std::make_pair(amount, i)))
        {
          --num_usable_outs;
          continue;
        }
        seen_indices.emplace(i);
        picks[type].insert(i);
        add(i);
        ++num_found;
        MLOG_DEBUG(category, "picked " << i << ", " << num_found << " now picked");
      }
      for (const auto &pick : picks)
        MLOG_DEBUG(category, "picking " << pick.first << " outputs: " << joined(pick.second));
      while (num_found < requested_outputs_count)
      {
        add(0);
        ++num_found;
      }
    }
    std::sort(request.begin() + section_start, request.end(),
              [](const cryptonote::get_outputs_out &a, const cryptonote::get_outputs_out &b) {
                return a.index < b.index;
              });
  }

  THROW_WALLET_EXCEPTION_IF(request.size() != order.size(), error::wallet_internal_error,
                            "bug: we did not update req.outputs/secret_picking_order in tandem");
  if (el::log_site_allowed(el::Level::Debug, category))
  {
    std::map<std::uint64_t, std::set<std::uint64_t>> by_amount;
    for (const auto &o : request)
      by_amount[o.amount].insert(o.index);
    for (const auto &a : by_amount)
      MLOG_DEBUG(category, "asking for outputs with amount " << cryptonote::print_money(a.first) << ": "
                                                             << joined(a.second));
  }
}
} // namespace tools
