// The pool and alternative-block records the readers hand out, until the
// chain-store interface that owns them is in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cryptonote
{
// How a pool transaction reached this node.
enum class relay_method : std::uint8_t
{
  none = 0,
  local = 1,
  forward = 2,
  stem = 3,
  fluff = 4,
  block = 5,
};

// Which pool transactions a query asks for; `all` matches every one.
enum class relay_category : std::uint8_t
{
  broadcasted = 0,
  relayable = 1,
  legacy = 2,
  all = 3,
};

bool matches_category(relay_method method, relay_category category) noexcept;

// The pool's 192-byte record of one transaction. The store interprets only
// the relay method, kept in bytes 112 and 114 and three bits of byte 115.
struct txpool_tx_meta_t
{
  std::uint8_t bytes[192];

  relay_method get_relay_method() const noexcept;
  void set_relay_method(relay_method method) noexcept;
};
static_assert(sizeof(txpool_tx_meta_t) == 192, "txpool_tx_meta_t is stored whole");

// The fixed head of an alternative block's row.
struct alt_block_data_t
{
  std::uint64_t height;
  std::uint64_t block_weight;
  std::uint64_t cumulative_difficulty_low;
  std::uint64_t cumulative_difficulty_high;
  std::uint64_t already_generated_coins;
};
static_assert(sizeof(alt_block_data_t) == 40, "alt_block_data_t is stored whole");
}  // namespace cryptonote
