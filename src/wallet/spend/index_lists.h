// Unordered index lists the transaction builders consume as they pay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_basic.h"
#include "logging/log.h"

namespace tools
{
// Moves the last entry into the freed place: the list does not keep order,
// and taking from the middle costs no shift.
template <typename T>
T pop_index(std::vector<T> &list, std::size_t i)
{
  if (list.empty())
  {
    MLOG_ERROR("wallet.wallet2", "Vector must be non-empty");
    return T();
  }
  if (i >= list.size())
  {
    MLOG_ERROR("wallet.wallet2", "idx out of bounds");
    return T();
  }
  T taken = std::move(list[i]);
  if (i + 1 != list.size())
    list[i] = std::move(list.back());
  list.pop_back();
  return taken;
}

template <typename T>
void pop_if_present(std::vector<T> &list, const T &value)
{
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == value)
    {
      pop_index(list, i);
      return;
    }
}

std::string get_weight_string(std::uint64_t weight);
std::string get_weight_string(const cryptonote::transaction &tx, std::size_t blob_size);
} // namespace tools
