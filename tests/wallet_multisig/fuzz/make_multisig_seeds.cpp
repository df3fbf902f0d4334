// Writes the seeds of wallet_multisig_fuzz: the second member's messages of
// both rounds, their fields, and the second wallet's info blob opened, behind
// the reader's byte.
//   make_multisig_seeds <corpus folder>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "logging/loggers.h"
#include "multisig_world.h"

namespace
{
void seed(const std::string &dir, const std::string &name, multisig_fuzz::reader r, const std::string &body)
{
  std::ofstream(dir + "/" + name, std::ios::binary) << static_cast<char>(r) << body;
}

template <class T> std::string bytes_of(const T &v)
{
  return std::string(reinterpret_cast<const char *>(&v), sizeof(v));
}
} // namespace

int main(int argc, char **argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  el::Loggers::setCategories("*:FATAL");
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  multisig_fuzz::world w;
  using multisig_fuzz::reader;
  seed(dir, "round1_message", reader::round1, w.round1[1]);
  seed(dir, "round2_message", reader::round2, w.round2[1]);
  const multisig::multisig_kex_msg one(w.round1[1]), two(w.round2[1]);
  seed(dir, "round1_fields", reader::signed_fields, std::string(1, '\1') + bytes_of(one.get_msg_privkey().data));
  std::string fields(1, '\2');
  fields += std::string(sizeof(crypto::secret_key), '\0');
  for (const crypto::public_key &k : two.get_msg_pubkeys())
    fields += bytes_of(k);
  seed(dir, "round2_fields", reader::signed_fields, fields);
  tools::wallet2 &second = *w.wallets.wallets[1];
  seed(dir, "info_three_outputs", reader::info, mstest::open_export(second, second.export_multisig()));
  return 0;
}
