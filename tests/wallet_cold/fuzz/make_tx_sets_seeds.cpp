// Writes the seeds of tx_sets_fuzz: what the wallets' own writers make in
// its world, opened, behind the reader's byte.
//   make_tx_sets_seeds <corpus folder>
#include <filesystem>
#include <vector>

#include "serialization/binary_archive.h"
#include "serialization/containers.h"
#include "tx_sets_world.h"

// Makes each seed by running a wallet's own writer, removing the magic and the encryption where
// there are any, and storing the rest under its reader's tag. The steps feed each other: the hot
// wallet's transaction becomes the watch-only wallet's unsigned text, which the cold wallet parses
// and signs, and the parsed set is signed again for the raw side files. A failed step returns 1
// and leaves the seeds already written.
int main(int argc, char **argv)
{
  const std::string dir = fuzz_support::seed_folder(argc, argv);
  cold_fuzz::world w;
  using cold_fuzz::reader;
  tools::wallet2 &watch = w.watch->wallet, &hot = w.hot->wallet, &cold = w.cold->wallet;

  const auto ptx =
      hot.create_transactions_2({testnode::to(w.carol.get_keys().m_account_address, 2 * w.unit)}, 15, 1, {}, 0, {}, {});
  const std::string unsigned_text = watch.dump_tx_to_str(ptx);
  // The number is the length of the magic with its version byte: "Ostrel unsigned tx set" is 22
  // characters, plus one makes 23.
  fuzz_support::write_seed(dir, "unsigned_one_transfer", reader::unsigned_set, w.opened(unsigned_text, 23));

  tools::wallet2::unsigned_tx_set unsigned_set;
  if (!cold.parse_unsigned_tx_from_str(unsigned_text, unsigned_set))
    return 1;
  std::vector<tools::wallet2::pending_tx> signed_ptx;
  tools::wallet2::signed_tx_set signed_set;
  fuzz_support::write_seed(dir, "signed_one_transfer", reader::signed_set,
                           w.opened(cold.sign_tx_dump_to_str(unsigned_set, signed_ptx, signed_set), 21));

  tools::wallet2::multisig_tx_set multisig_set;
  multisig_set.m_ptx = ptx;
  std::string multisig_body;
  serialization::binary_archive<true> ar(multisig_body);
  if (!serialization::do_serialize(ar, multisig_set))
    return 1;
  // This body was serialized directly and never encrypted, so it needs no opening.
  fuzz_support::write_seed(dir, "multisig_one_transfer", reader::multisig_set, multisig_body);

  fuzz_support::write_seed(dir, "outputs_all", reader::outputs, w.opened(watch.export_outputs_to_str(true), 21));
  fuzz_support::write_seed(dir, "outputs_from_one", reader::outputs,
                           w.opened(watch.export_outputs_to_str(true, 1, 1), 21));

  const std::string scratch = dir + "/.key_images";
  if (!cold.export_key_images(scratch, true))
    return 1;
  // Keep this ahead of the loop, which ends with the cold wallet writing armoured files: raw_file
  // leaves armour in place, and cutting 24 characters would then not remove the magic.
  fuzz_support::write_seed(dir, "key_images_all", reader::key_images, w.opened(cold_test::raw_file(scratch), 24));
  std::filesystem::remove(scratch);

  for (const std::uint32_t format : {0u, 1u})
  {
    const std::string signed_file = dir + "/.signed";
    cold.set_export_format(format);
    std::vector<tools::wallet2::pending_tx> out;
    if (!cold.sign_tx(unsigned_set, signed_file, out, true))
      return 1;
    // The side file goes in whole, armour included, because its reader loads it as a file.
    fuzz_support::write_seed(dir, format ? "raw_side_file_ascii" : "raw_side_file", reader::raw_file,
                             cold_test::raw_file(signed_file + "_raw"));
    std::filesystem::remove(signed_file);
    std::filesystem::remove(signed_file + "_raw");
  }
  return 0;
}
