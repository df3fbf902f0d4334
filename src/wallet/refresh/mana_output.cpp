/*
 * Recognises outputs that pay a mana claim by testing the output's position, then the coinbase
 * form, and only then parsing extra for the receipt nonce.
 */
#include "wallet/refresh/mana_output.h"

#include <cstring>
#include <variant>
#include <vector>

#include "cryptonote_basic/tx_extra.h"

namespace tools
{
namespace
{
constexpr std::size_t k_receipt_size = 164;
constexpr char k_receipt_magic[] = "VMR2";
}  // namespace

bool is_vorn_mana_output(const cryptonote::transaction_prefix &tx, std::size_t output_index)
{
  // Output 0 is the miner's own reward.
  if (output_index == 0 || output_index >= tx.vout.size())
    return false;
  if (tx.vin.size() != 1 || !std::holds_alternative<cryptonote::txin_gen>(tx.vin[0]))
    return false;
  std::vector<cryptonote::tx_extra_field> fields;
  if (!cryptonote::parse_tx_extra(tx.extra, fields))
    return false;
  // The size test runs first, so memcmp has enough bytes to read; subtracting 1 leaves the
  // literal's terminating zero out of the comparison.
  for (const cryptonote::tx_extra_field &field : fields)
    if (const auto *nonce = std::get_if<cryptonote::tx_extra_nonce>(&field))
      if (nonce->nonce.size() == k_receipt_size &&
          std::memcmp(nonce->nonce.data(), k_receipt_magic, sizeof(k_receipt_magic) - 1) == 0)
        return true;
  return false;
}
}  // namespace tools
