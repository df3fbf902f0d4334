/*
 * Surrounds each test with a fresh fake application and a newly connected Ledger device, and
 * supplies repeatable keys and hex conversion.
 */
#include "fixture.h"

#include <cstring>

namespace ledgertest
{
crypto::secret_key fixed_secret(unsigned seed)
{
  crypto::secret_key recovery;
  for (int i = 0; i < 32; ++i)
    recovery.data[i] = static_cast<char>(seed * 31 + i * 17 + 1);
  crypto::public_key pub;
  crypto::secret_key sec;
  // With the recover flag set, the key is made from the seeded bytes instead of randomness, so a
  // seed gives the same key on every run.
  crypto::generate_keys(pub, sec, recovery, true);
  return sec;
}

std::string hex(const void *data, std::size_t len)
{
  static const char digits[] = "0123456789abcdef";
  std::string out;
  const auto *b = static_cast<const unsigned char *>(data);
  for (std::size_t i = 0; i < len; ++i)
  {
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  return out;
}

standin::bytes unhex(const std::string &text)
{
  standin::bytes out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

void connected_ledger::SetUp()
{
  standin::reset();
  app = std::make_unique<fake::ledger_app>(fixed_secret(1), fixed_secret(2));
  app->plug();
  dev = std::make_unique<inspectable_ledger>();
  dev->set_name("Ledger");
  ASSERT_TRUE(dev->init());
  ASSERT_TRUE(dev->connect());
  std::memset(placeholder_keys.m_view_secret_key.data, 0x00, 32);
  std::memset(placeholder_keys.m_spend_secret_key.data, 0xFF, 32);
  placeholder_keys.m_account_address = app->keys.m_account_address;
  // Discards the APDUs that init and connect sent, so a test sees just its own.
  take_commands();
}

void connected_ledger::TearDown()
{
  // The device goes first, while the state it was connected under still exists.
  dev.reset();
  standin::reset();
}

std::vector<standin::bytes> connected_ledger::take_commands()
{
  auto commands = standin::state().commands;
  standin::state().commands.clear();
  return commands;
}
}  // namespace ledgertest
