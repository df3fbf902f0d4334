// Reaches the wallet's private members for the data, signing and account
// tests; the cache-state members are public already.
#pragma once

#include <memory>
#include <vector>

#include "wallet/wallet2.h"

namespace wallet_test
{
struct fake_http_client;
}

namespace tools
{
struct wallet2_data_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static std::uint32_t &ask_password(wallet2 &w) { return w.m_ask_password; }
  static std::size_t &lookahead_major(wallet2 &w) { return w.m_subaddress_lookahead_major; }
  static std::size_t &lookahead_minor(wallet2 &w) { return w.m_subaddress_lookahead_minor; }
};
} // namespace tools
