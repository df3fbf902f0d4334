// The text a paid node's client puts in each request's "client" field: its
// public key, a microsecond time stamp and a signature over that stamp.
#pragma once

#include <cstdint>
#include <string>

#include "crypto/crypto.h"

namespace cryptonote
{
// Microseconds since 1970-01-01 00:00:00 UTC from the system clock.
std::uint64_t rpc_payment_clock_us();

// An empty text when the stamp cannot be formatted.
std::string make_rpc_payment_signature(const crypto::secret_key &skey);
std::string make_rpc_payment_signature(const crypto::secret_key &skey, std::uint64_t now_us);

bool verify_rpc_payment_signature(const std::string &message, crypto::public_key &client, std::uint64_t &timestamp);
bool verify_rpc_payment_signature(const std::string &message, crypto::public_key &client, std::uint64_t &timestamp,
                                  std::uint64_t now_us);
}  // namespace cryptonote
