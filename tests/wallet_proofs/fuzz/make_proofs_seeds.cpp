// Writes the seeds of wallet_proofs_fuzz: the proofs Alice's wallet writes in
// its world, behind the check's byte.
//   make_proofs_seeds <corpus folder>
#include "proofs_world.h"

// Builds the fuzz world once, lets Alice's wallet write one proof for each kind of check, and
// stores each behind the byte that makes the fuzz target pick that check.
int main(int argc, char **argv)
{
  const std::string dir = fuzz_support::seed_folder(argc, argv);
  proofs_fuzz::world w;
  using proofs_fuzz::check;
  tools::wallet2 &alice = w.wallet();
  const auto &alice_main = w.alice.get_keys().m_account_address;
  fuzz_support::write_seed(dir, "tx_in_proof", check::tx_in,
                           alice.get_tx_proof(w.in_id(), alice_main, false, proofs_fuzz::message));
  // The payment's transaction keys are handed in from the built transfer, and the proof is
  // addressed to Bob, as the target checks it.
  fuzz_support::write_seed(dir, "tx_out_proof", check::tx_out,
                           alice.get_tx_proof(w.out.tx, w.out.tx_key, w.out.additional_keys,
                                              w.bob.get_keys().m_account_address, false, proofs_fuzz::message));
  fuzz_support::write_seed(dir, "spend_proof", check::spend, alice.get_spend_proof(w.out_id(), proofs_fuzz::message));
  fuzz_support::write_seed(dir, "reserve_proof_all", check::reserve,
                           alice.get_reserve_proof(std::nullopt, proofs_fuzz::message));
  return 0;
}
