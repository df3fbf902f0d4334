// Proof strings a stranger hands over, checked by Alice's wallet: byte 0
// picks the check (see proofs_fuzz::check), the rest is the proof. The tx
// proofs are of Carol's payment to Alice and of Alice's to Bob, the spend
// proof of Alice's payment, the reserve proof for Alice's address.
#include <cstdint>

#include "proofs_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size < 1 || data[0] >= static_cast<std::uint8_t>(proofs_fuzz::check::count))
    return 0;
  proofs_fuzz::world &w = fuzz_support::world_once<proofs_fuzz::world>();
  const std::string proof(reinterpret_cast<const char *>(data) + 1, size - 1);
  std::uint64_t received = 0, confirmations = 0, total = 0, spent = 0;
  bool in_pool = false;
  try
  {
    switch (static_cast<proofs_fuzz::check>(data[0]))
    {
    case proofs_fuzz::check::tx_in:
      w.wallet().check_tx_proof(w.in_id(), w.alice.get_keys().m_account_address, false, proofs_fuzz::message, proof,
                                received, in_pool, confirmations);
      break;
    case proofs_fuzz::check::tx_out:
      w.wallet().check_tx_proof(w.out_id(), w.bob.get_keys().m_account_address, false, proofs_fuzz::message, proof,
                                received, in_pool, confirmations);
      break;
    case proofs_fuzz::check::spend:
      w.wallet().check_spend_proof(w.out_id(), proofs_fuzz::message, proof);
      break;
    case proofs_fuzz::check::reserve:
      w.wallet().check_reserve_proof(w.alice.get_keys().m_account_address, proofs_fuzz::message, proof, total, spent);
      break;
    case proofs_fuzz::check::count:
      break;
    }
  }
  catch (const std::exception &)
  {
  }
  return 0;
}
