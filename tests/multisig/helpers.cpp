/*
 * Supplies random keys, text access to the Python model and a whole multisig group whose key
 * exchange can be stepped. In a group, entry i of each vector belongs to the same signer. A round
 * collects every message first and then feeds the full set to each account; completion repeats
 * rounds until the first account is ready.
 */
#include "helpers.h"

#include <sstream>
#include <stdexcept>

#include "crypto/pyref.h"
#include "ringct/rctOps.h"

namespace mstest
{
crypto::secret_key random_secret()
{
  crypto::secret_key k;
  const rct::key r = rct::skGen();
  std::memcpy(k.data, r.bytes, 32);
  return k;
}

crypto::public_key public_of(const crypto::secret_key &k)
{
  crypto::public_key p;
  crypto::secret_key_to_public_key(k, p);
  return p;
}

std::string thrown(const std::function<void()> &f)
{
  // Only std::runtime_error and its subclasses become text; other exceptions pass through and fail
  // the calling test.
  try
  {
    f();
  }
  catch (const std::runtime_error &e)
  {
    return e.what();
  }
  return "";
}

std::string hex(const void *data, std::size_t n) { return testref::hex(data, n); }

rct::key key_from_hex(const std::string &text)
{
  rct::key k{};
  const std::vector<std::uint8_t> bytes = testref::unhex(text);
  // Checked before the copy, which would otherwise read past a shorter vector.
  if (bytes.size() != 32)
    throw std::runtime_error("not a 32-byte key: " + text);
  std::memcpy(k.bytes, bytes.data(), 32);
  return k;
}

std::vector<std::string> ref(const std::string &command, const std::string &input)
{
  return testref::run(command, input);
}

std::vector<std::string> split(const std::string &line)
{
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;)
    out.push_back(word);
  return out;
}

group::group(std::uint32_t num_signers, std::uint32_t m) : threshold{m}
{
  for (std::uint32_t i = 0; i < num_signers; ++i)
  {
    base_privkeys.push_back(random_secret());
    common_privkeys.push_back(random_secret());
    accounts.emplace_back(base_privkeys.back(), common_privkeys.back());
    signers.push_back(accounts.back().get_base_pubkey());
  }
}

std::vector<multisig::multisig_kex_msg> group::messages() const
{
  std::vector<multisig::multisig_kex_msg> out;
  for (const multisig::multisig_account &a : accounts)
    out.emplace_back(a.get_next_kex_round_msg());
  return out;
}

void group::round()
{
  // Taken before the loop, since updating an account changes its next message and later accounts
  // would see mixed rounds.
  const std::vector<multisig::multisig_kex_msg> msgs = messages();
  for (multisig::multisig_account &a : accounts)
  {
    if (a.account_is_active())
      a.kex_update(msgs);
    else
      a.initialize_kex(threshold, signers, msgs);
  }
}

void group::complete()
{
  // Asking one account is enough because round() moves them all together.
  while (!accounts[0].multisig_is_ready())
    round();
}
} // namespace mstest
