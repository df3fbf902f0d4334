#include "construct_helpers.h"

#include <cstring>
#include <stdexcept>

#include "crypto/pyref.h"
#include "device/device.h"
#include "ringct/rctSigs.h"

namespace coretest
{
wallet::wallet()
{
  account.generate();
  subaddresses[keys().m_account_address.m_spend_public_key] = {0, 0};
}

cryptonote::account_public_address wallet::subaddress(std::uint32_t minor)
{
  const cryptonote::account_public_address a = keys().get_device().get_subaddress(keys(), {0, minor});
  subaddresses[a.m_spend_public_key] = {0, minor};
  return a;
}

cryptonote::tx_source_entry wallet::source(std::uint64_t amount, std::size_t ring_size, std::size_t real, bool rct)
{
  crypto::public_key R;
  crypto::secret_key r;
  crypto::generate_keys(R, r);
  crypto::key_derivation derivation;
  crypto::generate_key_derivation(keys().m_account_address.m_view_public_key, r, derivation);
  const std::size_t index_in_tx = 1;
  crypto::public_key P;
  crypto::derive_public_key(derivation, index_in_tx, keys().m_account_address.m_spend_public_key, P);

  cryptonote::tx_source_entry src;
  src.amount = amount;
  src.rct = rct;
  src.mask = rct ? rct::skGen() : rct::I;
  src.real_output = real;
  src.real_out_tx_key = R;
  src.real_output_in_tx_index = index_in_tx;
  std::uint64_t global = 1000 + static_cast<std::uint64_t>(rct::randZqvAmount(1000));
  for (std::size_t m = 0; m < ring_size; ++m)
  {
    global += 1 + rct::randZqvAmount(50);
    rct::ctkey member{rct::pkGen(), rct::pkGen()};
    if (m == real)
    {
      std::memcpy(member.dest.bytes, &P, 32);
      member.mask = rct ? rct::commit(amount, src.mask) : rct::zeroCommit(amount);
    }
    src.outputs.push_back({global, member});
  }
  return src;
}

cryptonote::tx_destination_entry dest(const cryptonote::account_public_address &addr, std::uint64_t amount,
                                      bool is_subaddress)
{
  cryptonote::tx_destination_entry d;
  d.addr = addr;
  d.amount = amount;
  d.is_subaddress = is_subaddress;
  return d;
}

cryptonote::account_public_address stranger()
{
  cryptonote::account_base a;
  a.generate();
  return a.get_keys().m_account_address;
}

rct::RCTConfig bpp()
{
  rct::RCTConfig c;
  c.range_proof_type = rct::RangeProofType::padded_bulletproof;
  c.bp_version = 4;
  return c;
}

bool round_trip_verifies(const cryptonote::transaction &tx, const std::vector<cryptonote::tx_source_entry> &sources,
                         cryptonote::transaction *out)
{
  const cryptonote::blobdata blob = cryptonote::tx_to_blob(tx);
  cryptonote::transaction parsed;
  if (!cryptonote::parse_and_validate_tx_from_blob(blob, parsed) || !cryptonote::expand_transaction_1(parsed, false))
    return false;
  rct::rctSig &rv = parsed.rct_signatures;
  const crypto::hash prefix = cryptonote::get_transaction_prefix_hash(parsed);
  std::memcpy(rv.message.bytes, &prefix, 32);
  rv.mixRing.clear();
  const bool simple = rct::is_rct_simple(rv.type);
  if (simple)
    for (const cryptonote::tx_source_entry &s : sources)
    {
      rct::ctkeyV ring;
      for (const auto &m : s.outputs)
        ring.push_back(m.second);
      rv.mixRing.push_back(ring);
    }
  else
    for (const auto &m : sources[0].outputs)
      rv.mixRing.push_back({m.second});
  for (std::size_t i = 0; i < parsed.vin.size(); ++i)
  {
    const crypto::key_image &ki = std::get<cryptonote::txin_to_key>(parsed.vin[i]).k_image;
    if (rct::is_rct_clsag(rv.type))
      std::memcpy(rv.p.CLSAGs[i].I.bytes, &ki, 32);
    else
    {
      rv.p.MGs[i].II.resize(1);
      std::memcpy(rv.p.MGs[i].II[0].bytes, &ki, 32);
    }
  }
  if (out)
    *out = parsed;
  if (!simple)
    return rct::verRct(rv, true) && rct::verRct(rv, false);
  return rct::verRctSemanticsSimple(rv) && rct::verRctNonSemanticsSimple(rv);
}

std::string hex(const void *data, std::size_t n)
{
  return testref::hex(data, n);
}

std::vector<std::string> ref(const std::string &args)
{
  return testref::run(args);
}
} // namespace coretest
