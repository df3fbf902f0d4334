#include "cryptonote_basic/difficulty.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "hoxa/hex.h"

namespace cryptonote
{
namespace
{
using u128 = unsigned __int128;
constexpr u128 u128_max = ~u128(0);

// Word i of the hash read as a little-endian 256-bit number.
std::uint64_t hash_word(const crypto::hash &hash, std::size_t i)
{
  std::uint64_t w = 0;
  for (std::size_t b = 8; b-- > 0;)
    w = (w << 8) | static_cast<unsigned char>(hash.data[i * 8 + b]);
  return w;
}

std::array<std::uint64_t, 4> hash_words(const crypto::hash &hash)
{
  return {hash_word(hash, 0), hash_word(hash, 1), hash_word(hash, 2), hash_word(hash, 3)};
}

// (work * target + span - 1) / span with 256-bit intermediates; 0 when the
// quotient does not fit in 128 bits. span is never 0.
u128 scaled_rounded_up(u128 work, std::uint64_t target, std::uint64_t span)
{
  std::array<std::uint64_t, 4> n{};
  const u128 lo = u128(std::uint64_t(work)) * target;
  const u128 hi = u128(std::uint64_t(work >> 64)) * target;
  n[0] = std::uint64_t(lo);
  u128 mid = (lo >> 64) + std::uint64_t(hi);
  n[1] = std::uint64_t(mid);
  n[2] = std::uint64_t((mid >> 64) + (hi >> 64));
  u128 carry = span - 1;
  for (auto &limb : n)
  {
    carry += limb;
    limb = std::uint64_t(carry);
    carry >>= 64;
  }
  std::array<std::uint64_t, 4> q{};
  u128 rem = 0;
  for (std::size_t i = 4; i-- > 0;)
  {
    rem = (rem << 64) | n[i];
    q[i] = std::uint64_t(rem / span);
    rem %= span;
  }
  if (q[2] != 0 || q[3] != 0)
    return 0;
  return (u128(q[1]) << 64) | q[0];
}

std::uint64_t time_span(const std::vector<std::uint64_t> &ts, std::size_t begin, std::size_t end)
{
  const std::uint64_t span = ts[end - 1] - ts[begin];
  return span == 0 ? 1 : span;
}

// Window bounds after cutting outliers: keep `kept` entries in the middle.
void cut_window(std::size_t n, std::size_t kept, std::size_t &begin, std::size_t &end)
{
  if (n <= kept)
  {
    begin = 0;
    end = n;
    return;
  }
  begin = (n - (kept - 1)) / 2;
  end = begin + kept;
}

constexpr std::size_t classic_window = 720;
constexpr std::size_t classic_kept = 600;
constexpr std::size_t fast_window = 60;
constexpr std::size_t fast_kept = 50;

// The classic window: the first 720 blocks, timestamps sorted, outliers cut.
// Nothing when the window is ready; otherwise the answer itself.
template <class T>
std::optional<T> classic_window_of(std::vector<std::uint64_t> &timestamps, std::vector<T> &cumulative,
                                std::size_t &begin, std::size_t &end)
{
  if (timestamps.size() > classic_window)
  {
    timestamps.resize(classic_window);
    cumulative.resize(classic_window);
  }
  if (timestamps.size() <= 1)
    return T(1);
  std::sort(timestamps.begin(), timestamps.end());
  cut_window(timestamps.size(), classic_kept, begin, end);
  // Never read past the end of a list shorter than the timestamps.
  if (cumulative.size() < end)
    return T(0);
  return std::nullopt;
}
}  // namespace

bool check_hash_64(const crypto::hash &hash, std::uint64_t difficulty)
{
  // Most random hashes fail on the top word alone.
  const u128 top = u128(hash_word(hash, 3)) * difficulty;
  if ((top >> 64) != 0)
    return false;
  u128 carry = 0;
  for (std::size_t i = 0; i < 3; ++i)
  {
    const u128 p = u128(hash_word(hash, i)) * difficulty;
    carry += std::uint64_t(p);
    carry = (carry >> 64) + (p >> 64);
  }
  carry += std::uint64_t(top);
  return (carry >> 64) == 0;
}

bool check_hash_128(const crypto::hash &hash, difficulty_type difficulty)
{
  const auto w = hash_words(hash);
  const std::uint64_t d[2] = {std::uint64_t(difficulty), std::uint64_t(difficulty >> 64)};
  std::array<std::uint64_t, 6> product{};
  for (std::size_t j = 0; j < 2; ++j)
  {
    u128 carry = 0;
    for (std::size_t i = 0; i < 4; ++i)
    {
      carry += u128(w[i]) * d[j] + product[i + j];
      product[i + j] = std::uint64_t(carry);
      carry >>= 64;
    }
    product[4 + j] = std::uint64_t(carry);
  }
  return product[4] == 0 && product[5] == 0;
}

bool check_hash(const crypto::hash &hash, difficulty_type difficulty)
{
  if ((difficulty >> 64) == 0)
    return check_hash_64(hash, std::uint64_t(difficulty));
  return check_hash_128(hash, difficulty);
}

difficulty_type next_difficulty(std::vector<std::uint64_t> timestamps,
                                std::vector<difficulty_type> cumulative_difficulties, std::size_t target_seconds)
{
  std::size_t begin = 0, end = 0;
  if (const auto early = classic_window_of(timestamps, cumulative_difficulties, begin, end))
    return *early;
  const difficulty_type work = cumulative_difficulties[end - 1] - cumulative_difficulties[begin];
  return scaled_rounded_up(work, target_seconds, time_span(timestamps, begin, end));
}

std::uint64_t next_difficulty_64(std::vector<std::uint64_t> timestamps,
                                 std::vector<std::uint64_t> cumulative_difficulties, std::size_t target_seconds)
{
  std::size_t begin = 0, end = 0;
  if (const auto early = classic_window_of(timestamps, cumulative_difficulties, begin, end))
    return *early;
  const std::uint64_t span = time_span(timestamps, begin, end);
  const std::uint64_t work = cumulative_difficulties[end - 1] - cumulative_difficulties[begin];
  const u128 product = u128(work) * target_seconds;
  if ((product >> 64) != 0)
    return 0;
  const std::uint64_t low = std::uint64_t(product);
  if (low + (span - 1) < low)
    return 0;
  return (low + span - 1) / span;
}

difficulty_type next_difficulty_fast_experimental(std::vector<std::uint64_t> timestamps,
                                                  std::vector<difficulty_type> cumulative_difficulties,
                                                  std::size_t target_seconds)
{
  if (timestamps.size() != cumulative_difficulties.size())
    return 0;
  if (timestamps.size() > fast_window)
  {
    const std::size_t drop = timestamps.size() - fast_window;
    timestamps.erase(timestamps.begin(), timestamps.begin() + drop);
    cumulative_difficulties.erase(cumulative_difficulties.begin(), cumulative_difficulties.begin() + drop);
  }
  if (target_seconds == 0)
    return 0;
  const std::size_t n = timestamps.size();
  if (n <= 1)
    return 1;
  for (std::size_t i = 1; i < n; ++i)
    if (cumulative_difficulties[i] <= cumulative_difficulties[i - 1])
      return 0;
  std::sort(timestamps.begin(), timestamps.end());
  std::size_t begin, end;
  cut_window(n, fast_kept, begin, end);
  const difficulty_type work = cumulative_difficulties[end - 1] - cumulative_difficulties[begin];
  return scaled_rounded_up(work, target_seconds, time_span(timestamps, begin, end));
}

std::string hex(difficulty_type d)
{
  std::string s;
  do
  {
    s.push_back(hoxa::hex_digit(unsigned(d & 0xf)));
    d >>= 4;
  } while (d != 0);
  s += "x0";
  std::reverse(s.begin(), s.end());
  return s;
}
}  // namespace cryptonote
