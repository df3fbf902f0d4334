// The decoy-age picker over the chain's RingCT output distribution, and a
// count of the distinct ring members of a transaction.
#pragma once

#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "crypto/crypto.h"
#include "ringct/rctTypes.h"

namespace tools
{
// Draws RingCT global indices whose ages follow real spends: a gamma
// distribution over the logarithm of the age in seconds.
class gamma_picker
{
public:
  static constexpr double default_shape = 19.28;
  static constexpr double default_scale = 1 / 1.61;
  // What pick() answers when a draw leads nowhere.
  static constexpr std::uint64_t bad_pick = std::numeric_limits<std::uint64_t>::max();

  // rct_offsets: cumulative outputs per block; it must outlive the picker
  // and stay unchanged.
  gamma_picker(const std::vector<std::uint64_t> &rct_offsets, double shape, double scale);
  explicit gamma_picker(const std::vector<std::uint64_t> &rct_offsets);

  std::uint64_t pick();
  // The natural logarithm of an age in seconds, one gamma draw.
  double draw_log_age();
  // The index an age in seconds leads to; ages inside the unlock window are
  // replaced by a uniform one.
  std::uint64_t pick_for_age(double age);
  std::uint64_t get_num_rct_outs() const { return m_num_rct_outputs; }
  double get_average_output_time() const { return m_average_output_time; }

private:
  std::gamma_distribution<double> m_gamma;
  const std::vector<std::uint64_t> &m_rct_offsets;
  std::vector<std::uint64_t>::const_iterator m_begin, m_end;
  std::uint64_t m_num_rct_outputs = 0;
  double m_average_output_time = 0;
};

// sqrt of a uniform 53-bit fraction, in [0, 1) with a density rising
// linearly towards 1: draws crowd towards the newest outputs.
double triangular_fraction();

// The distinct global indices over all members of all rings, and the count
// of members.
std::pair<std::set<std::uint64_t>, std::size_t>
outs_unique(const std::vector<std::vector<std::tuple<std::uint64_t, crypto::public_key, rct::key>>> &outs);
} // namespace tools
