/*
 * Layers test outputs over a real chain_view and rewrites the test node's replies. A lookup takes
 * a planted entry first, then the wrapped chain, then a synthetic output made from a fixed pool of
 * points; the per-height count follows the same precedence without building the synthetic ones.
 * The mutex covers the distribution, the synthetic counts and the planted map, and is let go
 * before the wrapped chain is asked. The reply hook decodes a body, changes it and encodes it
 * again.
 */
#include "support/test_node_decoys.h"

#include <algorithm>
#include <array>

#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "hoxa/varint.h"
#include "ringct/rctOps.h"

namespace testnode
{
namespace
{
namespace ser = hoxa::serialization;
constexpr std::size_t pool_size = 256;
constexpr std::uint64_t synthetic_cap = 10000000;

// Entry i is the base point times i + 2, so the scalars run from 2 to 513. The first 256 entries
// serve as keys, the other 256 as commitments. The static is built once, even when several threads
// arrive together.
const std::array<rct::key, 2 * pool_size> &point_pool()
{
  static const std::array<rct::key, 2 * pool_size> pool = [] {
    std::array<rct::key, 2 * pool_size> p;
    for (std::size_t i = 0; i < p.size(); ++i)
      p[i] = rct::scalarmultBase(rct::d2h(i + 2));
    return p;
  }();
  return pool;
}

// Takes bits 7 to 14 of the product: indices 0, 1 and 2 give slots 0, 243 and 230. With 256 slots,
// many indices share a point.
std::size_t spread(std::uint64_t index) { return static_cast<std::size_t>((index * 2654435761u) >> 7) % pool_size; }

template <class T>
std::string to_binary(const T &obj)
{
  std::string out;
  ser::portable_storage stg;
  obj.store(stg);
  stg.store_to_binary(out);
  return out;
}
} // namespace

void decoy_chain::set_distribution(std::vector<std::uint64_t> per_block)
{
  std::uint64_t total = 0;
  // The total never passes the cap, so the subtraction cannot wrap: after 6000000, a block of
  // 5000000 exceeds the 4000000 left and the total stops at 10000000.
  for (const std::uint64_t n : per_block)
    total = n > synthetic_cap - total ? synthetic_cap : total + n;
  std::lock_guard<std::mutex> lock(m_lock);
  m_per_block = std::move(per_block);
  m_synthetic = total;
}

std::vector<std::uint64_t> decoy_chain::distribution() const
{
  std::lock_guard<std::mutex> lock(m_lock);
  return m_per_block;
}

crypto::public_key decoy_chain::synthetic_key(std::uint64_t index)
{
  return rct::rct2pk(point_pool()[spread(index)]);
}

// The shift by one and the second half keep key and commitment apart: index 0 has its key in entry
// 0 and its commitment in entry 499 (256 + 243).
rct::key decoy_chain::synthetic_commitment(std::uint64_t index) { return point_pool()[pool_size + spread(index + 1)]; }

void decoy_chain::set_clear_outputs(std::uint64_t amount, std::uint64_t count)
{
  std::lock_guard<std::mutex> lock(m_lock);
  m_clear[amount] = count;
}

void decoy_chain::plant(std::uint64_t amount, std::uint64_t index, const crypto::public_key &key,
                        const rct::key &commitment)
{
  std::lock_guard<std::mutex> lock(m_lock);
  // Planting the same pair again replaces key and commitment; the other fields are not set here.
  chain_output &o = m_planted[{amount, index}];
  o.key = key;
  o.commitment = commitment;
}

std::uint64_t decoy_chain::synthetic_count(std::uint64_t amount) const
{
  // Amount 0 follows the distribution alone, so a clear count set for amount 0 has no effect.
  if (amount == 0)
    return m_synthetic;
  const auto clear = m_clear.find(amount);
  return clear == m_clear.end() ? 0 : clear->second;
}

const chain_output *decoy_chain::output(std::uint64_t amount, std::uint64_t index) const
{
  std::uint64_t synthetic = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto planted = m_planted.find({amount, index});
    if (planted != m_planted.end())
      return &planted->second;
    synthetic = synthetic_count(amount);
  }
  if (const chain_output *real = m_real.output(amount, index))
    return real;
  if (index >= synthetic)
    return nullptr;
  // One slot per thread lets a pointer be returned without storing the output; the next synthetic
  // answer on that thread overwrites it.
  thread_local chain_output slot;
  slot.key = synthetic_key(index);
  slot.commitment = synthetic_commitment(index);
  slot.height = 0;
  slot.txid = crypto::hash{};
  return &slot;
}

std::vector<std::uint64_t> decoy_chain::outputs_per_height(std::uint64_t amount, std::uint64_t last) const
{
  std::uint64_t synthetic = 0;
  std::map<std::uint64_t, std::uint64_t> planted;  // index -> height
  {
    std::lock_guard<std::mutex> lock(m_lock);
    synthetic = synthetic_count(amount);
    for (const auto &p : m_planted)
      if (p.first.first == amount)
        planted.emplace(p.first.second, p.second.height);
  }
  std::vector<std::uint64_t> per_height(last + 1, 0);
  const auto count = [&](std::uint64_t height) {
    if (height <= last)
      ++per_height[height];
  };
  // Real outputs run from index 0 without a gap; synthetic ones (height 0)
  // fill the indices up to their count; a planted one stands in for either.
  std::uint64_t real = 0;
  for (; const chain_output *o = m_real.output(amount, real); ++real)
  {
    const auto p = planted.find(real);
    count(p == planted.end() ? o->height : p->second);
  }
  // A planted output extends the run only when it touches its end. With 3 real outputs, a
  // synthetic count of 5 and plants at 4, 5 and 8, end becomes 6 and index 8 is not counted.
  std::uint64_t end = std::max(real, synthetic);
  while (planted.count(end))
    ++end;
  // Everything past the real outputs is first booked at height 0, then each planted one moves to
  // its own height, so the decrement cannot go below zero.
  per_height[0] += end - real;
  for (auto p = planted.lower_bound(real); p != planted.end() && p->first < end; ++p)
  {
    --per_height[0];
    count(p->second);
  }
  return per_height;
}

void serve_decoys(test_node &node, const decoy_chain &chain, decoy_lies lies)
{
  // The hook keeps a reference to the chain, which must outlive it, and its own copy of the lies.
  // A body that does not decode is left as it was.
  node.set_reply_hook([&chain, lies](const std::string &route, std::string &body) {
    if (route == "/get_output_distribution.bin")
    {
      cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::response resp;
      if (!ser::load_t_from_binary(resp, body))
        return;
      cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION::distribution d;
      d.amount = 0;
      d.binary = true;
      d.compress = true;
      d.distribution = chain.distribution();
      for (const std::uint64_t v : d.distribution)
        hoxa::write_varint(std::back_inserter(d.compressed_data), v);
      resp.distributions = {d};
      if (lies.distribution)
        lies.distribution(resp);
      body = to_binary(resp);
    }
    else if (route == "/get_outs.bin" && lies.outs)
    {
      cryptonote::COMMAND_RPC_GET_OUTPUTS_BIN::response resp;
      if (!ser::load_t_from_binary(resp, body))
        return;
      lies.outs(resp);
      body = to_binary(resp);
    }
    else if (route == "json_rpc:get_output_histogram" && lies.histogram)
      lies.histogram(body);
    else if (lies.other)
      lies.other(route, body);
  });
}

std::string distribution_reply(const std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> &lists,
                               std::uint64_t start_height)
{
  using cmd = cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION;
  hoxa::json_rpc::success_response<cmd::response_t> resp;
  resp.jsonrpc = "2.0";
  resp.id = ser::storage_entry(std::string("0"));
  resp.result.status = "OK";
  for (const auto &l : lists)
  {
    cmd::distribution d;
    d.amount = l.first;
    d.start_height = start_height;
    d.binary = false;
    d.distribution = l.second;
    resp.result.distributions.push_back(std::move(d));
  }
  std::string out;
  hoxa::json_rpc::write_json(resp, out);
  return out;
}
} // namespace testnode
