/*
 * Registers fixtures for the containers that wrap whole groups of records: the signed, multisig
 * and unsigned transaction sets, the multisig infos, an output export and a reserve proof. The
 * three sets go through add_versions, while the rest hand add a lambda that streams the value
 * itself. The members are built from the same sample records as the single-record fixtures.
 */
#include "legacy_forms/generator/fixtures.h"

namespace fixture_gen
{
void add_sets(fixture_list &out)
{
  using records = tools::wallet2_records;
  records::signed_tx_set signed_set;
  signed_set.ptx = {fixture_sample::pending()};
  signed_set.key_images = {fixture_sample::filled<crypto::key_image>(0x50)};
  signed_set.tx_key_images.emplace(fixture_sample::filled<crypto::public_key>(0x51),
                                   fixture_sample::filled<crypto::key_image>(0x52));
  add_versions<0, 1>(out, "signed_tx_set", signed_set);

  records::multisig_tx_set multisig_set;
  multisig_set.m_ptx = {fixture_sample::pending()};
  // One signer is enough to put an element in the set, and it leaves no iteration order for the
  // bytes to depend on.
  multisig_set.m_signers.insert(fixture_sample::filled<crypto::public_key>(0x53));
  add_versions<0, 1>(out, "multisig_tx_set", multisig_set);

  records::unsigned_tx_set unsigned_set;
  unsigned_set.txes = {fixture_sample::construction()};
  unsigned_set.transfers = std::make_tuple(5, 6, std::vector<records::transfer_details>{fixture_sample::transfer(0x20)});
  add_versions<0, 1>(out, "unsigned_tx_set", unsigned_set);

  const std::vector<records::multisig_info> infos = {fixture_sample::transfer(0x20).m_multisig_info[0]};
  // The capture is a copy because the lambda runs long after this function has returned, when the
  // archives are made.
  add(out, "multisig_infos", [infos](auto &a) { a << infos; });

  const output_export outputs(3, 9, {fixture_sample::transfer(0x20)});
  add(out, "output_export", [outputs](auto &a) { a << outputs; });

  reserve_proof proof;
  records::reserve_proof_entry entry;
  entry.txid = fixture_sample::filled<crypto::hash>(0x54);
  entry.index_in_tx = 1;
  entry.shared_secret = fixture_sample::filled<crypto::public_key>(0x55);
  entry.key_image = fixture_sample::filled<crypto::key_image>(0x56);
  entry.shared_secret_sig = fixture_sample::filled<crypto::signature>(0x57);
  entry.key_image_sig = fixture_sample::filled<crypto::signature>(0x58);
  proof.entries = {entry};
  proof.signatures.emplace(fixture_sample::filled<crypto::public_key>(0x59), fixture_sample::filled<crypto::signature>(0x5A));
  // Entries and signatures are streamed as two separate objects with no enclosing record, so their
  // order here is the file's layout.
  add(out, "reserve_proof", [proof](auto &a) { a << proof.entries << proof.signatures; });
}
} // namespace fixture_gen
