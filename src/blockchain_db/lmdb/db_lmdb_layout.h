// The chain store's record layouts: where each field of a table's fixed-size
// rows sits, in bytes, and the rows' sizes. Integers are stored in the
// machine's own (little-endian) order. Writers, readers, removal, pruning and
// the schema conversions all place and find fields through these names.
#pragma once

#include <lmdb.h>

#include <cstddef>
#include <cstdint>

namespace cryptonote
{
// The one key of the tables whose rows are duplicates ordered by their
// leading height or id.
inline MDB_val zerokval()
{
  static const std::uint64_t zerokey = 0;
  return MDB_val{sizeof(zerokey), const_cast<std::uint64_t *>(&zerokey)};
}

// A view of a height or id key; the value must outlive it, so temporaries
// are refused.
inline MDB_val u64_val(const std::uint64_t &v) { return MDB_val{sizeof(v), const_cast<std::uint64_t *>(&v)}; }
MDB_val u64_val(const std::uint64_t &&) = delete;

namespace layout
{
// block_info: one row per block under the zero key, in height order.
namespace block_info
{
constexpr std::size_t height = 0;
constexpr std::size_t timestamp = 8;
constexpr std::size_t coins_generated = 16;
constexpr std::size_t weight = 24;
// The cumulative difficulty as two 64-bit halves.
constexpr std::size_t difficulty_low = 32;
constexpr std::size_t difficulty_high = 40;
constexpr std::size_t hash = 48;
constexpr std::size_t cumulative_rct_outputs = 80;
constexpr std::size_t long_term_weight = 88;
constexpr std::size_t size = 96;
}  // namespace block_info

// The older block_info rows the schema conversions read and build. Versions
// 1 and 2 hold a 64-bit difficulty with the hash right behind it; version 3
// appends the cumulative RingCT output count, version 4 the long-term weight.
namespace block_info_v1
{
constexpr std::size_t height = 0;
constexpr std::size_t timestamp = 8;
constexpr std::size_t coins_generated = 16;
constexpr std::size_t weight = 24;
constexpr std::size_t difficulty = 32;
constexpr std::size_t hash = 40;
constexpr std::size_t size = 72;
}  // namespace block_info_v1

namespace block_info_v3
{
constexpr std::size_t cumulative_rct_outputs = block_info_v1::size;
constexpr std::size_t size = cumulative_rct_outputs + 8;
}  // namespace block_info_v3

namespace block_info_v4
{
constexpr std::size_t long_term_weight = block_info_v3::size;
constexpr std::size_t size = long_term_weight + 8;
}  // namespace block_info_v4

// block_heights: one row per block under the zero key, ordered by hash.
namespace block_heights
{
constexpr std::size_t hash = 0;
constexpr std::size_t height = 32;
constexpr std::size_t size = 40;
}  // namespace block_heights

// tx_indices: one row per transaction under the zero key, ordered by hash.
namespace tx_indices
{
constexpr std::size_t hash = 0;
constexpr std::size_t tx_id = 32;
constexpr std::size_t unlock_time = 40;
constexpr std::size_t block_height = 48;
constexpr std::size_t size = 56;
}  // namespace tx_indices

// output_txs: one row per output under the zero key, in output id order.
namespace output_txs
{
constexpr std::size_t output_id = 0;
constexpr std::size_t tx_hash = 8;
constexpr std::size_t local_index = 40;
constexpr std::size_t size = 48;
}  // namespace output_txs

// output_amounts: one row per output under its amount, in amount index
// order; a RingCT output's row carries its commitment.
namespace output_amounts
{
constexpr std::size_t amount_index = 0;
constexpr std::size_t output_id = 8;
constexpr std::size_t pubkey = 16;
constexpr std::size_t unlock_time = 48;
constexpr std::size_t height = 56;
constexpr std::size_t commitment = 64;
constexpr std::size_t plain_size = 64;
constexpr std::size_t rct_size = 96;
}  // namespace output_amounts

// alt_blocks: the block's data, then its blob.
constexpr std::size_t alt_data_size = 40;
// txpool_meta: the pool entry's fixed record.
constexpr std::size_t txpool_meta_size = 192;
}  // namespace layout
}  // namespace cryptonote
