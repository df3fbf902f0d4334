// Small text helpers shared by the chain-basics log lines.
#pragma once

#include <string>
#include <typeinfo>
#include <variant>

#include "hoxa/hex.h"

namespace cryptonote
{
// "<" + lower-case hex + ">", as keys and hashes appear in messages.
template <typename T> std::string key_text(const T &value)
{
  return "<" + hoxa::to_hex::string({reinterpret_cast<const uint8_t *>(&value), sizeof(value)}) + ">";
}

// The run-time type name of the alternative a variant holds.
template <typename... Ts> const char *alternative_name(const std::variant<Ts...> &v)
{
  return std::visit([](const auto &x) { return typeid(x).name(); }, v);
}
}  // namespace cryptonote
