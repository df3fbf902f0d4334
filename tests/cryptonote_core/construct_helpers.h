// A wallet's worth of received outputs for construction tests: each source
// is an output really sent to the account, inside a ring of random decoys.
#pragma once

#include <string>
#include <vector>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

namespace coretest
{
struct wallet
{
  cryptonote::account_base account;
  cryptonote::subaddress_map subaddresses;

  wallet();
  const cryptonote::account_keys &keys() const { return account.get_keys(); }
  cryptonote::account_public_address address() const { return keys().m_account_address; }
  cryptonote::account_public_address subaddress(std::uint32_t minor);
  // An output of `amount` received at position real of a ring of ring_size.
  cryptonote::tx_source_entry source(std::uint64_t amount, std::size_t ring_size = 16, std::size_t real = 5,
                                     bool rct = true);
};

cryptonote::tx_destination_entry dest(const cryptonote::account_public_address &addr, std::uint64_t amount,
                                      bool is_subaddress = false);
cryptonote::account_public_address stranger();

rct::RCTConfig bpp();

// Serializes, parses back and refills what the wire form leaves out; true
// when both RingCT verifiers accept the result.
bool round_trip_verifies(const cryptonote::transaction &tx, const std::vector<cryptonote::tx_source_entry> &sources,
                         cryptonote::transaction *parsed = nullptr);

std::string hex(const void *data, std::size_t n);
template <class T> std::string hex(const T &v)
{
  return hex(&v, sizeof(v));
}
std::vector<std::string> ref(const std::string &args);
} // namespace coretest
