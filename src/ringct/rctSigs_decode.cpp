/*
 * Recovers the amounts of received outputs and builds rings of random decoys. Both public decoders
 * check the signature type and then share decode, which has the device decrypt the output's mask
 * and amount and compares the commitment they give with the one in outPk. A wrong type is logged
 * and gives 0, while a failed check goes to detail::fail, so a caller must not take 0 alone as
 * proof of an empty output.
 */
#include "device/device.h"
#include "ringct/rct_fail.h"
#include "ringct/rctSigs.h"

namespace rct
{
namespace
{
zqv_amount decode(const rctSig &rv, const key &sk, unsigned int i, key &mask, hw::device &hwdev, bool compact)
{
  if (i >= rv.ecdhInfo.size())
    detail::fail("Bad index");
  if (rv.outPk.size() != rv.ecdhInfo.size())
    detail::fail("Mismatched sizes of rv.outPk and rv.ecdhInfo");
  // Decoding works on a copy, so rv keeps the encrypted tuple and can be decoded again.
  ecdhTuple t = rv.ecdhInfo[i];
  hwdev.ecdhDecode(t, sk, compact);
  mask = t.mask;
  if (sc_check(t.mask.bytes) != 0)
    detail::fail("warning, bad ECDH mask");
  if (sc_check(t.amount.bytes) != 0)
    detail::fail("warning, bad ECDH amount");
  key C;
  addKeys2(C, t.mask, t.amount, H);
  if (!equalKeys(C, rv.outPk[i].mask))
    detail::fail("warning, amount decoded incorrectly, will be unable to spend");
  return h2d(t.amount);
}
} // namespace

zqv_amount decodeRct(const rctSig &rv, const key &sk, unsigned int i, key &mask, hw::device &hwdev)
{
  if (rv.type != rct_type_full)
  {
    MLOG_ERROR("ringct", "decodeRct called on non-full rctSig");
    return 0;
  }
  return decode(rv, sk, i, mask, hwdev, false);
}

zqv_amount decodeRct(const rctSig &rv, const key &sk, unsigned int i, hw::device &hwdev)
{
  key mask;
  return decodeRct(rv, sk, i, mask, hwdev);
}

zqv_amount decodeRctSimple(const rctSig &rv, const key &sk, unsigned int i, key &mask, hw::device &hwdev)
{
  if (!is_rct_simple(rv.type))
  {
    MLOG_ERROR("ringct", "decodeRct called on non simple rctSig");
    return 0;
  }
  // This list must stay the same as the one in genRctSimpleImpl, because an output has to be
  // decoded in the form it was encoded in.
  const bool compact = rv.type == rct_type_bulletproof2 || rv.type == rct_type_clsag ||
                       rv.type == rct_type_bulletproof_plus;
  return decode(rv, sk, i, mask, hwdev, compact);
}

zqv_amount decodeRctSimple(const rctSig &rv, const key &sk, unsigned int i, hw::device &hwdev)
{
  key mask;
  return decodeRctSimple(rv, sk, i, mask, hwdev);
}

void getKeyFromBlockchain(ctkey &a, std::size_t)
{
  a.mask = pkGen();
  a.dest = pkGen();
}

namespace
{
void check_decoys(int mixin)
{
  // The real position is drawn below mixin: no position exists without a decoy.
  if (mixin < 1)
    detail::fail("The decoy count must be at least 1");
}
} // namespace

std::tuple<ctkeyM, zqv_amount> populateFromBlockchain(ctkeyV inPk, int mixin)
{
  check_decoys(mixin);
  const std::size_t rows = static_cast<std::size_t>(mixin) + 1;
  // Each row starts as a copy of inPk and the loop replaces every row but the one at index, so the
  // real keys of all inputs share one row.
  ctkeyM mixRing(rows, inPk);
  const zqv_amount index = randZqvAmount(static_cast<std::uint32_t>(mixin));
  for (std::size_t r = 0; r < rows; ++r)
  {
    if (r == index)
      continue;
    for (ctkey &k : mixRing[r])
      getKeyFromBlockchain(k, r);
  }
  return std::make_tuple(std::move(mixRing), index);
}

zqv_amount populateFromBlockchainSimple(ctkeyV &mixRing, const ctkey &inPk, int mixin)
{
  check_decoys(mixin);
  // Entries 0 to mixin are written: a mixin of 3 needs a ring of at least 4, and entries beyond
  // those keep what they held.
  if (mixRing.size() <= static_cast<std::size_t>(mixin))
    detail::fail("The ring is shorter than the decoy count plus one");
  const zqv_amount index = randZqvAmount(static_cast<zqv_amount>(static_cast<std::int64_t>(mixin)));
  for (std::size_t j = 0; j <= static_cast<std::size_t>(mixin); ++j)
  {
    if (j == index)
      mixRing[j] = inPk;
    else
      getKeyFromBlockchain(mixRing[j], j);
  }
  return index;
}
} // namespace rct
