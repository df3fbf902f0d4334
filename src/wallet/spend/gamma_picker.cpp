/*
 * Turns a random age into the global index of a RingCT output, and offers two smaller helpers for
 * ring selection. The constructor derives from the cumulative per-block counts how many seconds
 * pass per output on average; pick draws an age, divides it by that average to count back from the
 * newest eligible output, and then chooses uniformly within the block reached. Draws that lead
 * nowhere give bad_pick, so callers have to be ready to draw again. The picker holds iterators
 * into the caller's offsets.
 */
#include "wallet/spend/gamma_picker.h"

#include <algorithm>
#include <cmath>

#include "cryptonote_basic/cryptonote_config.h"
#include "logging/log.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
using cryptonote::config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE;
// The newest entries of the distribution are cut off by this many, so their outputs are not
// picked.
constexpr std::size_t left_out_entries = 9;
constexpr std::uint64_t block_time = 60;
constexpr std::uint64_t blocks_in_a_year = 86400 * 365 / block_time;
constexpr double unlock_window = 600;
constexpr std::uint64_t window_ages = 900;

// A uniform integer in [0, n), n > 0.
std::uint64_t uniform_below(std::uint64_t n)
{
  crypto::random_device engine;
  return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(engine);
}
} // namespace

gamma_picker::gamma_picker(const std::vector<std::uint64_t> &rct_offsets, double shape, double scale)
    : m_gamma(shape, scale), m_rct_offsets(rct_offsets)
{
  THROW_WALLET_EXCEPTION_IF(m_rct_offsets.size() <= CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE, error::wallet_internal_error,
                            "Bad offset calculation");
  const std::size_t size = m_rct_offsets.size();
  const std::size_t blocks_to_consider = std::min<std::size_t>(size, blocks_in_a_year);
  // The counts are cumulative, so the year's outputs are a difference of two entries; a chain of
  // up to a year counts from 0.
  const std::uint64_t outputs_to_consider =
      m_rct_offsets.back() - (blocks_to_consider < size ? m_rct_offsets[size - blocks_to_consider - 1] : 0);
  m_begin = m_rct_offsets.begin();
  m_end = m_rct_offsets.end() - left_out_entries;
  m_num_rct_outputs = *(m_end - 1);
  THROW_WALLET_EXCEPTION_IF(m_num_rct_outputs == 0, error::wallet_internal_error, "No rct outputs");
  // Without an output in the last year every age would map to the newest
  // output.
  THROW_WALLET_EXCEPTION_IF(outputs_to_consider == 0, error::wallet_internal_error,
                            "No rct outputs in the last year");
  // Seconds per output: 1000 blocks with 30000 outputs give 60000 / 30000 = 2.
  m_average_output_time = static_cast<double>(block_time * blocks_to_consider) / outputs_to_consider;
}

gamma_picker::gamma_picker(const std::vector<std::uint64_t> &rct_offsets)
    : gamma_picker(rct_offsets, default_shape, default_scale)
{
}

double gamma_picker::draw_log_age()
{
  crypto::random_device engine;
  return m_gamma(engine);
}

std::uint64_t gamma_picker::pick() { return pick_for_age(std::exp(draw_log_age())); }

std::uint64_t gamma_picker::pick_for_age(double x)
{
  if (x > unlock_window)
    x -= unlock_window;
  else
    x = static_cast<double>(uniform_below(window_ages));

  const double scaled = x / m_average_output_time;
  // Written as a negation so that NaN is refused too, and done before the conversion, which is
  // undefined for values too large for the integer.
  if (!(scaled < static_cast<double>(m_num_rct_outputs)))
    return bad_pick;
  const std::uint64_t output_index = static_cast<std::uint64_t>(scaled);
  if (output_index >= m_num_rct_outputs)
    return bad_pick;

  // With offsets 3, 3, 8 and output_index 2 the target is 5; the first count to reach it is 8, so
  // the answer is drawn from 3 to 7.
  const std::uint64_t target = m_num_rct_outputs - 1 - output_index;
  const auto it = std::lower_bound(m_begin, m_end, target);
  THROW_WALLET_EXCEPTION_IF(it == m_end, error::wallet_internal_error, "output_index not found");
  const std::uint64_t index = static_cast<std::uint64_t>(std::distance(m_begin, it));
  const std::uint64_t first = index == 0 ? 0 : *(it - 1);
  const std::uint64_t n_rct = *it - first;
  // Happens for target 0 when the first block has no outputs.
  if (n_rct == 0)
    return bad_pick;
  MLOG_TRACE(category, "Picking 1/" << n_rct << " in block " << index);
  // A block of one output needs no second draw.
  return first + (n_rct == 1 ? 0 : uniform_below(n_rct));
}

double triangular_fraction()
{
  std::uint8_t bytes[8];
  crypto::generate_random_bytes_thread_safe(sizeof(bytes), bytes);
  std::uint64_t r = 0;
  for (int b = 7; b >= 0; --b)
    r = (r << 8) | bytes[b];
  // Keeps 53 bits, which a double holds exactly, so the scaled fraction stays below 1.
  return std::sqrt(static_cast<double>(r & ((std::uint64_t{1} << 53) - 1)) * 0x1p-53);
}

std::pair<std::set<std::uint64_t>, std::size_t>
outs_unique(const std::vector<std::vector<std::tuple<std::uint64_t, crypto::public_key, rct::key>>> &outs)
{
  std::set<std::uint64_t> unique;
  std::size_t total = 0;
  for (const auto &ring : outs)
  {
    for (const auto &member : ring)
      unique.insert(std::get<0>(member));
    total += ring.size();
  }
  return {std::move(unique), total};
}
} // namespace tools
