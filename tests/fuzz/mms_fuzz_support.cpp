#include "mms_fuzz_support.h"

#include <cstdint>
#include <cstring>

#include "crypto/crypto.h"
#include "hoxa/net/http_client.h"
#include "logging/loggers.h"

// The store keys files and messages with one slow hash each; replaced here by
// a copy of the input, so the fuzzer spends its time in the readers.
extern "C" void __wrap_cn_slow_hash(const void *data, size_t length, char *hash, int, int, uint64_t)
{
  std::memset(hash, 0, 32);
  std::memcpy(hash, data, length < 32 ? length : 32);
}

namespace mms_fuzz
{
namespace
{
crypto::secret_key fixed_key(const std::string &text)
{
  crypto::ec_scalar s;
  crypto::hash_to_scalar(text.data(), text.size(), s);
  crypto::secret_key k;
  std::memcpy(k.data, s.data, sizeof(k.data));
  return k;
}
} // namespace

mms::multisig_wallet_state member_state(int i)
{
  mms::multisig_wallet_state s;
  s.nettype = cryptonote::TESTNET;
  s.view_secret_key = fixed_key("mms fuzz view " + std::to_string(i));
  crypto::secret_key_to_public_key(s.view_secret_key, s.address.m_view_public_key);
  crypto::secret_key_to_public_key(fixed_key("mms fuzz spend " + std::to_string(i)), s.address.m_spend_public_key);
  return s;
}

std::unique_ptr<mms::message_store> new_store(std::unique_ptr<hoxa::net_utils::http::abstract_http_client> client)
{
  if (!client)
    client = std::make_unique<hoxa::net_utils::http::http_simple_client>();
  return std::make_unique<mms::message_store>(std::move(client));
}

void quiet_logs()
{
  static const bool done = (el::Loggers::setCategories("*:FATAL"), true);
  (void)done;
}
} // namespace mms_fuzz
