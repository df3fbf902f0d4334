/*
 * Puts a wrapper in front of the library's genesis builder that swaps the transaction when an
 * override is set and forwards the block and nonce unchanged.
 */
#include "genesis_seam.h"

#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

namespace wallet_test
{
std::string genesis_tx_override;
}

// The program links with --wrap; __real_ is the library's.
bool real_generate_genesis(cryptonote::block &bl, const std::string &genesis_tx, std::uint32_t nonce) asm(
    "__real__ZN10cryptonote22generate_genesis_blockERNS_5blockERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEj");
// The label is the mangled signature, so a change of parameter types needs a new one.
bool wrapped_generate_genesis(cryptonote::block &bl, const std::string &genesis_tx, std::uint32_t nonce) asm(
    "__wrap__ZN10cryptonote22generate_genesis_blockERNS_5blockERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEj");

bool wrapped_generate_genesis(cryptonote::block &bl, const std::string &genesis_tx, std::uint32_t nonce)
{
  // Read on each call, so an override affects only builds made while it is set.
  const std::string &tx = wallet_test::genesis_tx_override.empty() ? genesis_tx : wallet_test::genesis_tx_override;
  return real_generate_genesis(bl, tx, nonce);
}
