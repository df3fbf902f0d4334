// Multisig key-exchange messages and info blobs from the other signers:
// byte 0 picks the reader (see multisig_fuzz::reader). A message goes to the
// first member's account in place of the second member's, beside the
// third's real one; an info blob, sealed here under the group's view key,
// goes to the first wallet of the group.
#include <cstdint>
#include <cstring>

#include "multisig_world.h"

namespace
{
// Round, private key, then public keys, 32 bytes each, signed by the second
// member.
std::string signed_message(const multisig_fuzz::world &w, const std::string &fields)
{
  if (fields.size() < 1 + sizeof(crypto::secret_key))
    return {};
  crypto::secret_key priv;
  std::memcpy(priv.data, fields.data() + 1, sizeof(priv.data));
  std::vector<crypto::public_key> keys;
  for (std::size_t at = 1 + sizeof(priv.data); at + sizeof(crypto::public_key) <= fields.size();
       at += sizeof(crypto::public_key))
  {
    keys.emplace_back();
    std::memcpy(keys.back().data, fields.data() + at, sizeof(crypto::public_key));
  }
  const std::uint32_t round = static_cast<std::uint8_t>(fields[0]);
  return multisig::multisig_kex_msg(round, w.base_keys[1], keys, round == 1 ? priv : crypto::null_skey).get_msg();
}

void exchange(const multisig_fuzz::world &w, const std::string &msg, bool round1)
{
  std::vector<multisig::multisig_kex_msg> msgs;
  msgs.emplace_back(msg);
  msgs.emplace_back(round1 ? w.round1[2] : w.round2[2]);
  if (round1)
  {
    multisig::multisig_account a = w.fresh[0];
    a.initialize_kex(2, w.signers, msgs);
  }
  else
  {
    multisig::multisig_account a = w.after_round1[0];
    a.kex_update(msgs);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size < 1 || data[0] >= static_cast<std::uint8_t>(multisig_fuzz::reader::count))
    return 0;
  multisig_fuzz::world &w = fuzz_support::world_once<multisig_fuzz::world>();
  const std::string body(reinterpret_cast<const char *>(data) + 1, size - 1);
  try
  {
    switch (static_cast<multisig_fuzz::reader>(data[0]))
    {
    case multisig_fuzz::reader::round1:
      exchange(w, body, true);
      break;
    case multisig_fuzz::reader::round2:
      exchange(w, body, false);
      break;
    case multisig_fuzz::reader::signed_fields:
    {
      const std::string msg = signed_message(w, body);
      if (!msg.empty())
        exchange(w, msg, multisig::multisig_kex_msg(msg).get_round() == 1);
      break;
    }
    case multisig_fuzz::reader::info:
    {
      tools::wallet2 &first = *w.wallets.wallets[0];
      first.import_multisig({mstest::seal_export(first, body)}, false);
      break;
    }
    case multisig_fuzz::reader::count:
      break;
    }
  }
  catch (const std::exception &)
  {
  }
  return 0;
}
