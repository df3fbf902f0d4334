/*
 * Builds sample transactions whose member counts fit the RingCT type, input count, output count
 * and ring size asked for. The contents are byte patterns, not valid cryptography, so they suit
 * serialization and nothing that verifies signatures. make_rct_tx fills the prefix first, then the
 * signature base, then the proofs and ring signatures, choosing each by comparing the type number.
 */
#include "sample_tx.h"

namespace archive_test
{
// Key i starts at seed + 7 * i, wrapped to a byte, so neighbours differ: seed 3 gives first bytes
// 3, 10, 17.
rct::keyV keys(std::size_t n, unsigned char seed)
{
  rct::keyV v;
  for (std::size_t i = 0; i < n; ++i)
    v.push_back(filled<rct::key>(static_cast<unsigned char>(seed + 7 * i)));
  return v;
}

cryptonote::transaction make_rct_tx(std::uint8_t type, std::size_t n, std::size_t m, std::size_t ring)
{
  cryptonote::transaction tx;
  tx.version = 2;
  tx.unlock_time = 0;
  for (std::size_t i = 0; i < n; ++i)
  {
    cryptonote::txin_to_key in;
    in.amount = 0;
    for (std::size_t r = 0; r < ring; ++r)
      in.key_offsets.push_back(r + 1);
    in.k_image = filled<crypto::key_image>(static_cast<unsigned char>(10 + i));
    tx.vin.push_back(in);
  }
  for (std::size_t j = 0; j < m; ++j)
  {
    cryptonote::txout_to_tagged_key t;
    t.key = filled<crypto::public_key>(static_cast<unsigned char>(40 + j));
    t.view_tag = filled<crypto::view_tag>(static_cast<unsigned char>(0xa0 + j));
    add_output(tx, 0, t);
  }
  tx.extra = {1, 0x20, 3};

  rct::rctSig &rv = tx.rct_signatures;
  rv.type = type;
  if (type == rct::type_none)
    return tx;
  rv.txnFee = 12345;
  const bool compact = type >= rct::type_bulletproof_compact;
  for (std::size_t j = 0; j < m; ++j)
  {
    rct::ecdhTuple e;
    if (!compact)
      e.mask = filled<rct::key>(static_cast<unsigned char>(60 + j));
    e.amount = filled<rct::key>(static_cast<unsigned char>(70 + j));
    // The compact form stores 8 bytes per amount and the reader zeroes the rest, so the sample
    // does the same to compare equal after a round trip.
    if (compact)
      std::memset(e.amount.bytes + 8, 0, 24);
    rv.ecdhInfo.push_back(e);
    rv.outPk.push_back({rct::key{}, filled<rct::key>(static_cast<unsigned char>(80 + j))});
  }
  rct::keyV pseudo = keys(n, 90);
  // Type 2 keeps pseudo-outputs in the base, type 3 and later in the prunable part, and type 1 in
  // neither.
  if (type == rct::type_simple)
    rv.pseudoOuts = pseudo;
  if (type >= rct::type_bulletproof)
    rv.p.pseudoOuts = pseudo;

  // Finds the smallest length whose capacity 2^(l-6) covers m outputs: 1 output gives 6, 2 give 7,
  // 3 give 8.
  std::size_t l = 6;
  while ((std::size_t(1) << (l - 6)) < m)
    ++l;
  if (type == rct::type_bulletproof_plus)
  {
    rct::BulletproofPlus bp;
    bp.A = filled<rct::key>(1);
    bp.d1 = filled<rct::key>(2);
    bp.L = keys(l, 3);
    bp.R = keys(l, 4);
    rv.p.bulletproofs_plus.push_back(bp);
  }
  else if (type >= rct::type_bulletproof)
  {
    rct::Bulletproof bp;
    bp.A = filled<rct::key>(1);
    bp.t = filled<rct::key>(2);
    bp.L = keys(l, 3);
    bp.R = keys(l, 4);
    rv.p.bulletproofs.push_back(bp);
  }
  else
  {
    for (std::size_t j = 0; j < m; ++j)
      rv.p.rangeSigs.push_back(filled<rct::rangeSig>(static_cast<unsigned char>(j)));
  }

  if (type >= rct::type_clsag)
  {
    for (std::size_t i = 0; i < n; ++i)
    {
      rct::clsag c;
      c.s = keys(ring, static_cast<unsigned char>(i));
      c.c1 = filled<rct::key>(5);
      c.D = filled<rct::key>(6);
      rv.p.CLSAGs.push_back(c);
    }
  }
  else
  {
    // Type 1 signs all inputs with one MLSAG of n + 1 columns; the other MLSAG types have one per
    // input with 2 columns. Rows equal the ring size either way.
    const std::size_t count = type == rct::type_full ? 1 : n;
    const std::size_t cols = type == rct::type_full ? n + 1 : 2;
    for (std::size_t i = 0; i < count; ++i)
    {
      rct::mgSig mg;
      for (std::size_t r = 0; r < ring; ++r)
        mg.ss.push_back(keys(cols, static_cast<unsigned char>(r)));
      mg.cc = filled<rct::key>(7);
      rv.p.MGs.push_back(mg);
    }
  }
  return tx;
}
} // namespace archive_test
