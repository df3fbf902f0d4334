/*
 * Builds complete RingCT signatures from amounts, keys and rings. The simple forms meet in
 * genRctSimpleImpl, which checks sizes, commits to the outputs with their range proofs, encrypts
 * the amounts, picks pseudo-output masks that balance the output masks, and signs each input last,
 * since the signed message covers what was filled in before. genRct follows the same order for the
 * full type but makes one MLSAG that also covers the balance. Output masks travel through outSk,
 * which the caller gets back. In the device's trial mode the bulletproofs and CLSAGs are replaced
 * by dummies, while the rest of the path is shared.
 */
#include <string>
#include <tuple>

#include "device/device.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "ringct/bulletproofs.h"
#include "ringct/bulletproofs_plus.h"
#include "ringct/rct_fail.h"
#include "ringct/rctSigs.h"

namespace rct
{
namespace
{
// Derives the masks first, because the prover commits to amounts[i] with masks[i]. The size check
// on V guarantees one commitment per amount, which prove_group relies on when it indexes C.
template <class Proof>
Proof prove_range(keyV &C, keyV &masks, const std::vector<std::uint64_t> &amounts, hoxa::span<const key> sk,
                  hw::device &hwdev, Proof (*prove)(const std::vector<std::uint64_t> &, const keyV &))
{
  if (amounts.size() != sk.size())
    detail::fail("Invalid amounts/sk sizes");
  masks.resize(amounts.size());
  for (std::size_t i = 0; i < masks.size(); ++i)
    masks[i] = hwdev.genCommitmentMask(sk[i]);
  Proof proof = prove(amounts, masks);
  if (proof.V.size() != amounts.size())
    detail::fail("V does not have the expected size");
  C = proof.V;
  return proof;
}

// The rounds of a real proof over n amounts: 6 plus log2 of n padded up.
std::size_t dummy_rounds(std::size_t n)
{
  std::size_t r = 6;
  // For 3 amounts r goes from 6 to 8, since 1 and 2 are below 3 and 4 is not; 1 amount stays at 6.
  while ((std::size_t{1} << (r - 6)) < n)
    ++r;
  return r;
}

// Commitments with mask 1, stored as one eighth, so trial outputs balance.
void dummy_commitments(const std::vector<std::uint64_t> &outamounts, keyV &C, keyV &masks)
{
  const std::size_t n = outamounts.size();
  C.resize(n);
  masks.resize(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    masks[i] = I;
    const key s = d2h(outamounts[i]);
    key s8;
    sc_mul(s8.bytes, s.bytes, INV_EIGHT.bytes);
    // This is (G + s H) / 8. For an amount of 5, scalarmult8 in prove_group turns it into G + 5 H,
    // the commitment with mask 1.
    addKeys2(C[i], INV_EIGHT, s8, H);
  }
}

Bulletproof make_dummy_bulletproof(const std::vector<std::uint64_t> &outamounts, keyV &C, keyV &masks)
{
  dummy_commitments(outamounts, C, masks);
  const std::size_t r = dummy_rounds(outamounts.size());
  Bulletproof p;
  // V only has to have the right length here; prove_group takes the commitments from C, not from
  // the proof.
  p.V = keyV(outamounts.size(), I);
  p.A = p.S = p.T1 = p.T2 = p.taux = p.mu = I;
  p.L = keyV(r, I);
  p.R = keyV(r, I);
  p.a = p.b = p.t = I;
  return p;
}

BulletproofPlus make_dummy_bulletproof_plus(const std::vector<std::uint64_t> &outamounts, keyV &C, keyV &masks)
{
  dummy_commitments(outamounts, C, masks);
  const std::size_t r = dummy_rounds(outamounts.size());
  BulletproofPlus p;
  p.V = keyV(outamounts.size(), I);
  p.A = p.A1 = p.B = p.r1 = p.s1 = p.d1 = I;
  p.L = keyV(r, I);
  p.R = keyV(r, I);
  return p;
}

clsag dummy_clsag(std::size_t ring_size)
{
  clsag sig;
  // One scalar per ring member, as CLSAG_Gen produces, so the size follows the ring.
  sig.s = keyV(ring_size, I);
  sig.c1 = sig.I = sig.D = I;
  return sig;
}

// A range_proof_type of 0 or less selects Borromean proofs and ignores bp_version. Otherwise 0 and
// 4 both reach the default, as would anything above 4, so genRctSimpleImpl refuses higher versions
// before calling.
std::uint8_t simple_type(std::int32_t range_proof_type, std::uint32_t bp_version)
{
  if (range_proof_type <= 0)
    return rct_type_simple;
  switch (bp_version)
  {
  case 1:
    return rct_type_bulletproof;
  case 2:
    return rct_type_bulletproof2;
  case 3:
    return rct_type_clsag;
  default:
    return rct_type_bulletproof_plus;
  }
}

// Guards the public-output form before any work is done: one flag per destination, at least one of
// them set, and a configuration that leads to public_padded_proof.
void check_public_flags(const std::vector<bool> &flags, std::size_t n_out, const RCTConfig &config,
                        hw::device &hwdev)
{
  if (flags.size() != n_out)
    detail::fail("Public output mask count mismatch");
  bool any = false;
  for (const bool f : flags)
    any = any || f;
  if (!any)
    detail::fail("No public output requested");
  // The version must be exactly 4; 0 selects the same signature type in simple_type but is refused
  // here.
  if (config.range_proof_type != RangeProofType::padded_bulletproof || config.bp_version != 4)
    detail::fail("Public outputs require padded BulletproofPlus");
  if (hwdev.get_type() != hw::device::TYPE_SOFTWARE || hwdev.get_mode() == hw::device::MODE_CREATE_TRIAL)
    detail::fail("Public output construction requires real software signing");
}

// Proves one group of outputs starting at `first` and stores its commitments
// and masks.
void prove_group(rctSig &rv, ctkeyV &outSk, std::size_t first, const std::vector<std::uint64_t> &amounts,
                 hoxa::span<const key> keys, bool plus, bool trial, hw::device &hwdev)
{
  keyV C, masks;
  // The handler holds masks by reference, so it wipes the vector at the size it has on exit, also
  // when the prover throws.
  const auto wipe = hoxa::misc_utils::create_scope_leave_handler(
      [&masks] { memwipe(masks.data(), masks.size() * sizeof(key)); });
  if (plus)
    rv.p.bulletproofs_plus.push_back(trial ? make_dummy_bulletproof_plus(amounts, C, masks)
                                           : proveRangeBulletproofPlus(C, masks, amounts, keys, hwdev));
  else
    rv.p.bulletproofs.push_back(trial ? make_dummy_bulletproof(amounts, C, masks)
                                      : proveRangeBulletproof(C, masks, amounts, keys, hwdev));
  for (std::size_t j = 0; j < amounts.size(); ++j)
  {
    // Both the real and the dummy provers return commitments times 1/8; outPk must hold the full
    // point, as the balance is made with it.
    rv.outPk[first + j].mask = scalarmult8(C[j]);
    outSk[first + j].mask = masks[j];
  }
}

void public_padded_proof(rctSig &rv, ctkeyV &outSk, const std::vector<std::uint64_t> &outamounts,
                         const keyV &amount_keys, const std::vector<bool> &flags, hw::device &hwdev)
{
  keyV masks(outamounts.size());
  const auto wipe = hoxa::misc_utils::create_scope_leave_handler(
      [&masks] { memwipe(masks.data(), masks.size() * sizeof(key)); });
  // A flagged output gets the scalar 1 as its mask, a hidden one the mask derived from its amount
  // key. The receiver's decoding works for both, since the mask is also encrypted or derived per
  // output later and checked against outPk.
  for (std::size_t i = 0; i < masks.size(); ++i)
    masks[i] = flags[i] ? I : hwdev.genCommitmentMask(amount_keys[i]);
  BulletproofPlus proof = bulletproof_plus_PROVE(outamounts, masks);
  if (proof.V.size() != outamounts.size())
    detail::fail("Public BP+ commitment count mismatch");
  for (std::size_t i = 0; i < masks.size(); ++i)
  {
    rv.outPk[i].mask = scalarmult8(proof.V[i]);
    outSk[i].mask = masks[i];
  }
  rv.p.bulletproofs_plus.push_back(std::move(proof));
}

void bulletproof_outputs(rctSig &rv, ctkeyV &outSk, const std::vector<std::uint64_t> &outamounts,
                         const keyV &amount_keys, std::int32_t range_proof_type, const std::vector<bool> *flags,
                         hw::device &hwdev)
{
  const bool plus = rv.type == rct_type_bulletproof_plus;
  const bool trial = hwdev.get_mode() == hw::device::MODE_CREATE_TRIAL;
  const std::size_t n_out = outamounts.size();
  if (range_proof_type == static_cast<std::int32_t>(RangeProofType::padded_bulletproof))
  {
    // One proof covers all outputs in the padded mode. check_public_flags has already refused
    // trial mode when flags are given, so flagged outputs take this branch.
    if (!trial && flags)
      public_padded_proof(rv, outSk, outamounts, amount_keys, *flags, hwdev);
    else
      prove_group(rv, outSk, 0, outamounts, hoxa::span<const key>(amount_keys.data(), amount_keys.size()), plus,
                  trial, hwdev);
    return;
  }
  std::size_t proved = 0;
  // Groups are powers of two, each as large as the outputs left and the cap allow. With 7 outputs
  // and a cap of at least 4 the multi-output mode proves 4, then 2, then 1; other modes prove one
  // output at a time.
  while (proved < n_out)
  {
    std::size_t size = 1;
    if (range_proof_type == static_cast<std::int32_t>(RangeProofType::multi_output_bulletproof))
      while (size < BULLETPROOF_MAX_OUTPUTS && proved + size * 2 <= n_out)
        size *= 2;
    const std::vector<std::uint64_t> amounts(outamounts.begin() + proved, outamounts.begin() + proved + size);
    prove_group(rv, outSk, proved, amounts, hoxa::span<const key>(amount_keys.data() + proved, size), plus, trial,
                hwdev);
    proved += size;
  }
}

// The order of the stages matters: output masks must exist before the pseudo-output masks can
// balance them, and both sets of commitments before the message is hashed. A null public_outputs
// means that no output is flagged.
rctSig genRctSimpleImpl(const key &message, const ctkeyV &inSk, const keyV &destinations,
                        const std::vector<zqv_amount> &inamounts, const std::vector<zqv_amount> &outamounts,
                        zqv_amount txnFee, const ctkeyM &mixRing, const keyV &amount_keys,
                        const std::vector<unsigned int> &index, ctkeyV &outSk, const RCTConfig &rct_config,
                        hw::device &hwdev, const std::vector<bool> *public_outputs)
{
  const std::size_t n_out = destinations.size();
  if (public_outputs)
    check_public_flags(*public_outputs, n_out, rct_config, hwdev);
  if (inamounts.empty())
    detail::fail("Empty inamounts");
  if (inamounts.size() != inSk.size())
    detail::fail("Different number of inamounts/inSk");
  if (outamounts.size() != destinations.size())
    detail::fail("Different number of amounts/destinations");
  if (amount_keys.size() != destinations.size())
    detail::fail("Different number of amount_keys/destinations");
  if (index.size() != inamounts.size())
    detail::fail("Different number of index/inSk");
  if (mixRing.size() != inamounts.size())
    detail::fail("Different number of mixRing/inSk");
  // The ring signers read the real member at index[i], so an index equal to the ring size is
  // already out of range.
  for (std::size_t i = 0; i < mixRing.size(); ++i)
    if (index[i] >= mixRing[i].size())
      detail::fail("Bad index into mixRing");

  const std::int32_t range_proof_type = static_cast<std::int32_t>(rct_config.range_proof_type);
  const std::uint32_t bp_version = static_cast<std::uint32_t>(rct_config.bp_version);
  rctSig rv;
  // The cast to unsigned turns a negative version into a large one, so this test refuses it too.
  if (range_proof_type > 0 && bp_version > 4)
    detail::fail("Unsupported BP version: " + std::to_string(rct_config.bp_version));
  rv.type = simple_type(range_proof_type, bp_version);
  rv.message = message;

  rv.outPk.resize(n_out);
  rv.ecdhInfo.resize(n_out);
  if (rv.type == rct_type_simple)
    rv.p.rangeSigs.resize(n_out);
  outSk.resize(n_out);
  for (std::size_t i = 0; i < n_out; ++i)
  {
    rv.outPk[i].dest = destinations[i];
    // For the Borromean type proveRange sets both the commitment and its mask; the other types get
    // theirs from bulletproof_outputs below. Either way outSk is complete before the masks are
    // summed.
    if (rv.type == rct_type_simple)
      rv.p.rangeSigs[i] = proveRange(rv.outPk[i].mask, outSk[i].mask, outamounts[i]);
  }
  if (range_proof_type > 0)
    bulletproof_outputs(rv, outSk, outamounts, amount_keys, range_proof_type, public_outputs, hwdev);

  key sumout = Z, sumpouts = Z;
  keyV a(inamounts.size());
  // The pseudo-output masks are as secret as the input masks: together they give the z that
  // proveRctCLSAGSimple signs with. The sums are wiped too, since they would reveal the last mask.
  const auto wipe = hoxa::misc_utils::create_scope_leave_handler([&] {
    memwipe(&sumout, sizeof(sumout));
    memwipe(&sumpouts, sizeof(sumpouts));
    memwipe(a.data(), a.size() * sizeof(key));
  });
  const bool compact =
      rv.type == rct_type_bulletproof2 || rv.type == rct_type_clsag || rv.type == rct_type_bulletproof_plus;
  for (std::size_t i = 0; i < n_out; ++i)
  {
    sc_add(sumout.bytes, outSk[i].mask.bytes, sumout.bytes);
    // The plain mask and amount are placed in the tuple and then encoded in place, so the tuple
    // must not be read as plain values after ecdhEncode.
    rv.ecdhInfo[i].mask = outSk[i].mask;
    rv.ecdhInfo[i].amount = d2h(outamounts[i]);
    hwdev.ecdhEncode(rv.ecdhInfo[i], amount_keys[i], compact);
  }
  rv.txnFee = txnFee;
  rv.mixRing = mixRing;

  // The oldest simple type keeps its pseudo-outputs in the base of the signature, the later ones
  // in the part p.
  keyV &pseudoOuts = rv.type == rct_type_simple ? rv.pseudoOuts : rv.p.pseudoOuts;
  pseudoOuts.resize(inamounts.size());
  const bool clsag_type = is_rct_clsag(rv.type);
  if (clsag_type)
    rv.p.CLSAGs.resize(inamounts.size());
  else
    rv.p.MGs.resize(inamounts.size());
  const std::size_t last = inamounts.size() - 1;
  for (std::size_t i = 0; i < last; ++i)
  {
    skGen(a[i]);
    sc_add(sumpouts.bytes, a[i].bytes, sumpouts.bytes);
    genC(pseudoOuts[i], a[i], inamounts[i]);
  }
  // The last mask is whatever makes the sums equal. With output masks adding up to 10 and earlier
  // masks 3 and 4 it is 3, modulo the group order; a single input takes the whole sum. The mask
  // parts then cancel in the balance, leaving only the amounts and the fee.
  sc_sub(a[last].bytes, sumout.bytes, sumpouts.bytes);
  genC(pseudoOuts[last], a[last], inamounts[last]);

  // Hash only after outPk, ecdhInfo, the fee, the pseudo-outputs and the range proofs are final:
  // changing any signed field later would invalidate every ring signature.
  const key full_message = get_pre_mlsag_hash(rv, hwdev);
  const bool trial = hwdev.get_mode() == hw::device::MODE_CREATE_TRIAL;
  for (std::size_t i = 0; i < inamounts.size(); ++i)
  {
    // The dummy still follows the size of each ring. The MLSAG types call their signer in trial
    // mode as well.
    if (clsag_type)
      rv.p.CLSAGs[i] = trial ? dummy_clsag(rv.mixRing[i].size())
                             : proveRctCLSAGSimple(full_message, rv.mixRing[i], inSk[i], a[i], pseudoOuts[i],
                                                   index[i], hwdev);
    else
      rv.p.MGs[i] = proveRctMGSimple(full_message, rv.mixRing[i], inSk[i], a[i], pseudoOuts[i], index[i], hwdev);
  }
  return rv;
}
} // namespace

Bulletproof proveRangeBulletproof(keyV &C, keyV &masks, const std::vector<std::uint64_t> &amounts,
                                  hoxa::span<const key> sk, hw::device &hwdev)
{
  return prove_range<Bulletproof>(C, masks, amounts, sk, hwdev, &bulletproof_PROVE);
}

BulletproofPlus proveRangeBulletproofPlus(keyV &C, keyV &masks, const std::vector<std::uint64_t> &amounts,
                                          hoxa::span<const key> sk, hw::device &hwdev)
{
  return prove_range<BulletproofPlus>(C, masks, amounts, sk, hwdev, &bulletproof_plus_PROVE);
}

rctSig genRctSimple(const key &message, const ctkeyV &inSk, const keyV &destinations,
                    const std::vector<zqv_amount> &inamounts, const std::vector<zqv_amount> &outamounts,
                    zqv_amount txnFee, const ctkeyM &mixRing, const keyV &amount_keys,
                    const std::vector<unsigned int> &index, ctkeyV &outSk, const RCTConfig &rct_config,
                    hw::device &hwdev)
{
  return genRctSimpleImpl(message, inSk, destinations, inamounts, outamounts, txnFee, mixRing, amount_keys, index,
                          outSk, rct_config, hwdev, nullptr);
}

rctSig genRctSimpleWithPublicOutputs(const key &message, const ctkeyV &inSk, const keyV &destinations,
                                     const std::vector<zqv_amount> &inamounts,
                                     const std::vector<zqv_amount> &outamounts, zqv_amount txnFee,
                                     const ctkeyM &mixRing, const keyV &amount_keys,
                                     const std::vector<unsigned int> &index, ctkeyV &outSk,
                                     const RCTConfig &rct_config, hw::device &hwdev,
                                     const std::vector<bool> &public_outputs)
{
  return genRctSimpleImpl(message, inSk, destinations, inamounts, outamounts, txnFee, mixRing, amount_keys, index,
                          outSk, rct_config, hwdev, &public_outputs);
}

rctSig genRctSimple(const key &message, const ctkeyV &inSk, const ctkeyV &inPk, const keyV &destinations,
                    const std::vector<zqv_amount> &inamounts, const std::vector<zqv_amount> &outamounts,
                    const keyV &amount_keys, zqv_amount txnFee, unsigned int mixin, const RCTConfig &rct_config,
                    hw::device &hwdev)
{
  // Each input gets its own ring and its own real position. A count of inPk that differs from
  // inamounts is caught by the size checks in genRctSimpleImpl.
  std::vector<unsigned int> index(inPk.size());
  ctkeyM mixRing(inPk.size());
  for (std::size_t i = 0; i < inPk.size(); ++i)
  {
    mixRing[i].resize(static_cast<std::size_t>(mixin) + 1);
    index[i] =
        static_cast<unsigned int>(populateFromBlockchainSimple(mixRing[i], inPk[i], static_cast<int>(mixin)));
  }
  // The output masks are dropped when this form returns; callers that need them must use the form
  // with outSk.
  ctkeyV outSk;
  return genRctSimple(message, inSk, destinations, inamounts, outamounts, txnFee, mixRing, amount_keys, index, outSk,
                      rct_config, hwdev);
}

// The configuration is ignored: this type uses Borromean proofs and the non-compact amount
// encoding, which decodeRct expects.
rctSig genRct(const key &message, const ctkeyV &inSk, const keyV &destinations, const std::vector<zqv_amount> &amounts,
              const ctkeyM &mixRing, const keyV &amount_keys, unsigned int index, ctkeyV &outSk, const RCTConfig &,
              hw::device &hwdev)
{
  // With 2 destinations, amounts of 5, 3 and 1 mean outputs of 5 and 3 and a fee of 1; with just 5
  // and 3 no fee is set here.
  if (amounts.size() != destinations.size() && amounts.size() != destinations.size() + 1)
    detail::fail("Different number of amounts/destinations");
  if (amount_keys.size() != destinations.size())
    detail::fail("Different number of amount_keys/destinations");
  if (index >= mixRing.size())
    detail::fail("Bad index into mixRing");
  // Rows are ring members and columns are inputs, so each row needs one key pair per input secret,
  // and index picks a row.
  for (const ctkeyV &row : mixRing)
    if (row.size() != inSk.size())
      detail::fail("Bad mixRing size");
  if (inSk.size() >= 2)
    detail::fail("genRct is not suitable for 2+ rings");

  rctSig rv;
  rv.type = rct_type_full;
  rv.message = message;
  const std::size_t n_out = destinations.size();
  rv.outPk.resize(n_out);
  rv.p.rangeSigs.resize(n_out);
  rv.ecdhInfo.resize(n_out);
  outSk.resize(n_out);
  for (std::size_t i = 0; i < n_out; ++i)
  {
    rv.outPk[i].dest = destinations[i];
    rv.p.rangeSigs[i] = proveRange(rv.outPk[i].mask, outSk[i].mask, amounts[i]);
    rv.ecdhInfo[i].mask = outSk[i].mask;
    rv.ecdhInfo[i].amount = d2h(amounts[i]);
    hwdev.ecdhEncode(rv.ecdhInfo[i], amount_keys[i], false);
  }
  if (amounts.size() > n_out)
    rv.txnFee = amounts[n_out];
  // The fee enters the balance as fee times H, a commitment with mask 0, so it adds nothing to the
  // secret of the balance row.
  const key txnFeeKey = scalarmultH(d2h(rv.txnFee));
  rv.mixRing = mixRing;
  // The message is computed while MGs is still empty, after the range proofs, amounts, fee and
  // ring are in place.
  rv.p.MGs.push_back(
      proveRctMG(get_pre_mlsag_hash(rv, hwdev), rv.mixRing, inSk, outSk, rv.outPk, index, txnFeeKey, hwdev));
  return rv;
}

rctSig genRct(const key &message, const ctkeyV &inSk, const ctkeyV &inPk, const keyV &destinations,
              const std::vector<zqv_amount> &amounts, const keyV &amount_keys, int mixin, const RCTConfig &rct_config,
              hw::device &hwdev)
{
  ctkeyM mixRing;
  zqv_amount index;
  // One index serves all inputs, because populateFromBlockchain keeps the real keys together in a
  // single row.
  std::tie(mixRing, index) = populateFromBlockchain(inPk, mixin);
  ctkeyV outSk;
  return genRct(message, inSk, destinations, amounts, mixRing, amount_keys, static_cast<unsigned int>(index), outSk,
                rct_config, hwdev);
}
} // namespace rct
