// Shared helpers of the key-device tests.
#pragma once

#include <string>
#include <vector>

#include "crypto/crypto.h"
#include "cryptonote_basic/account.h"
#include "ringct/rctTypes.h"

namespace devtest
{
struct keypair
{
  crypto::public_key pub;
  crypto::secret_key sec;
};
// A fixed key pair for each seed.
keypair make_keys(unsigned seed);
// Account keys with fixed view and spend keys, served by the given device.
cryptonote::account_keys make_account(unsigned seed, hw::device &dev);
// A scalar below l for each seed.
rct::key make_scalar(unsigned seed);

std::string hex(const void *data, std::size_t len);
template <class T> std::string hex(const T &v) { return hex(&v, sizeof(v)); }
// Fills a record of raw bytes from hexadecimal text of its exact size.
template <class T> T from_hex(const std::string &text);

// The log lines written while an object of this kind lives.
class captured_log
{
public:
  captured_log();
  // Everything written since construction.
  std::string text() const;
  // The messages of the lines of one category, in order.
  std::vector<std::string> messages(const std::string &category) const;

private:
  std::size_t m_start;
};
// The test program's log file and the category levels the tests start from.
const std::string &log_path();
void default_log_levels();
// Splits on single spaces.
std::vector<std::string> words(const std::string &line);
}  // namespace devtest
