// Writes the seeds of wallet_multisig_fuzz: the second member's messages of
// both rounds, their fields, and the second wallet's info blob opened, behind
// the reader's byte.
//   make_multisig_seeds <corpus folder>
#include "multisig_world.h"

namespace
{
template <class T> std::string bytes_of(const T &v)
{
  return std::string(reinterpret_cast<const char *>(&v), sizeof(v));
}
} // namespace

int main(int argc, char **argv)
{
  const std::string dir = fuzz_support::seed_folder(argc, argv);
  multisig_fuzz::world w;
  using multisig_fuzz::reader;
  fuzz_support::write_seed(dir, "round1_message", reader::round1, w.round1[1]);
  fuzz_support::write_seed(dir, "round2_message", reader::round2, w.round2[1]);
  const multisig::multisig_kex_msg one(w.round1[1]), two(w.round2[1]);
  fuzz_support::write_seed(dir, "round1_fields", reader::signed_fields,
                           std::string(1, '\1') + bytes_of(one.get_msg_privkey().data));
  std::string fields(1, '\2');
  fields += std::string(sizeof(crypto::secret_key), '\0');
  for (const crypto::public_key &k : two.get_msg_pubkeys())
    fields += bytes_of(k);
  fuzz_support::write_seed(dir, "round2_fields", reader::signed_fields, fields);
  tools::wallet2 &second = *w.wallets.wallets[1];
  fuzz_support::write_seed(dir, "info_three_outputs", reader::info,
                           mstest::open_export(second, second.export_multisig()));
  return 0;
}
