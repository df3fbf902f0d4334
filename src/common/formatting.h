// Times, spans, sizes and versions for display and comparison; text width
// and wrapping; wildcards; block download weights; k-combinations.
#pragma once

#include <boost/optional.hpp>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools
{
std::string get_human_readable_timestamp(std::uint64_t ts);
std::string get_human_readable_timespan(std::uint64_t seconds);
std::string get_human_readable_bytes(std::uint64_t bytes);

// The longest prefix of at most `columns` characters, with its width; every
// character counts one column. Invalid UTF-8 gives the whole text and its byte length.
std::pair<std::string, std::uint64_t> get_string_prefix_by_width(const std::string &s, std::uint64_t columns);
std::uint64_t get_string_width(const std::string &s);

// Lines of at most `columns` columns (at least one character each); blanks are kept.
std::vector<std::pair<std::string, std::uint64_t>> split_line_by_width(const std::string &s, std::uint64_t columns);
std::vector<std::pair<std::string, std::uint64_t>> split_string_by_width(const std::string &s,
                                                                         std::uint64_t columns);

std::string glob_to_regex(const std::string &val);

// Negative when the first version is older, 0 when equal, positive when newer.
int vercmp(const char *v0, const char *v1);

boost::optional<std::pair<std::uint32_t, std::uint32_t>> parse_subaddress_lookahead(const std::string &str);

std::uint64_t cumulative_block_sync_weight_of(bool mainnet, std::uint64_t start_block, std::uint64_t num_blocks);

// Any network selector whose main network is 0.
template <typename Network>
std::uint64_t cumulative_block_sync_weight(Network nettype, std::uint64_t start_block, std::uint64_t num_blocks)
{
  return cumulative_block_sync_weight_of(static_cast<int>(nettype) == 0, start_block, num_blocks);
}

// n choose k; throws when k > n or when the count does not fit 64 bits.
std::uint64_t combinations_count(std::uint32_t k, std::uint32_t n);
}  // namespace tools
