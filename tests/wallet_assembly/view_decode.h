// What the outside decoder (assembly_ref.py) finds in a transaction for a
// view key and spend key: output index -> amount. Shared by the programs
// that check built transactions from outside.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "crypto/pyref.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"

namespace view_decode
{
inline std::string hex(const void *p, std::size_t n)
{
  return hoxa::to_hex::string(hoxa::span<const std::uint8_t>(static_cast<const std::uint8_t *>(p), n));
}

inline std::map<std::size_t, std::uint64_t> decode(const std::string &script, const cryptonote::transaction &tx,
                                                   const crypto::secret_key &view, const crypto::public_key &spend)
{
  std::ostringstream in;
  in << "view " << hex(&view, 32) << " " << hex(&spend, 32) << "\n";
  const crypto::public_key main_key = cryptonote::get_tx_pub_key_from_extra(tx);
  in << "tx " << hex(&main_key, 32);
  for (const crypto::public_key &k : cryptonote::get_additional_tx_pub_keys_from_extra(tx))
    in << " " << hex(&k, 32);
  in << "\n";
  for (std::size_t i = 0; i < tx.vout.size(); ++i)
  {
    crypto::public_key key;
    EXPECT_TRUE(cryptonote::get_output_public_key(tx.vout[i], key));
    in << "out " << i << " " << hex(&key, 32) << " " << hex(tx.rct_signatures.ecdhInfo[i].amount.bytes, 8) << "\n";
  }
  std::map<std::size_t, std::uint64_t> out;
  for (const std::string &line : testref::run_script(script, "decode", in.str()))
  {
    std::istringstream l(line);
    std::string word;
    std::size_t i;
    std::uint64_t amount;
    l >> word >> i >> amount;
    out[i] = amount;
  }
  return out;
}
} // namespace view_decode
