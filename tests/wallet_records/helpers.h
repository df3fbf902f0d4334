// Builders and byte helpers shared by the record tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "../serialization/sample_tx.h"
#include "serialization/cryptonote_types.h"
#include "wallet/files/wallet2_cache.h"

namespace records_test
{
using tools::wallet2_records;

std::string hex(const std::string &bytes);
std::string unhex(const std::string &text);

using archive_test::filled;

inline std::string key_bytes(const crypto::secret_key &k)
{
  return std::string(reinterpret_cast<const char *>(&k), sizeof(k));
}

template <class T> std::string dump(const T &v)
{
  std::string out;
  EXPECT_TRUE(serialization::dump_binary(v, out));
  return out;
}

template <class T> bool parse(const std::string &blob, T &v) { return serialization::parse_binary(blob, v); }

// A prefix with one key input (ring of two), a key output, a tagged-key
// output, a stake deposit and a short extra.
cryptonote::transaction_prefix make_prefix(unsigned char seed, std::uint64_t version = 2);
// A coinbase transaction of version 2 and RingCT type 0.
cryptonote::transaction make_coinbase_tx(unsigned char seed);

wallet2_records::transfer_details make_transfer(unsigned char seed);
cryptonote::tx_destination_entry make_dest(unsigned char seed);
cryptonote::tx_source_entry make_source(unsigned char seed);
wallet2_records::tx_construction_data make_construction(unsigned char seed);
wallet2_records::pending_tx make_pending(unsigned char seed);
wallet2_records::exported_transfer_details make_exported(unsigned char seed);

} // namespace records_test
