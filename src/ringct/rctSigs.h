// RingCT signatures, the message they sign and the decoding of received
// amounts. Operations on the account's secrets go through the key device.
#pragma once

#include <cstdint>
#include <tuple>

#include <vector>

#include "hoxa/span.h"
#include "ringct/rctOps.h"
#include "ringct/rctTypes.h"

namespace hw
{
class device;
}

namespace rct
{
// Test helpers: rings of random decoys around the real keys. The real
// position is drawn from 0 to mixin - 1; mixin must be at least 1.
void getKeyFromBlockchain(ctkey &a, std::size_t reference_index);
std::tuple<ctkeyM, zqv_amount> populateFromBlockchain(ctkeyV inPk, int mixin);
zqv_amount populateFromBlockchainSimple(ctkeyV &mixRing, const ctkey &inPk, int mixin);

// The message every ring signature of rv signs: the stored message, the hash
// of the transmitted base and the hash of the range-proof keys.
key get_pre_mlsag_hash(const rctSig &rv, hw::device &hwdev);

// CLSAG over the ring P with commitments C (already offset by C_offset);
// the signer knows p with P[l] = p G and z with C[l] = z G.
clsag CLSAG_Gen(const key &message, const keyV &P, const key &p, const keyV &C, const key &z, const keyV &C_nonzero,
                const key &C_offset, unsigned int l, hw::device &hwdev);
clsag CLSAG_Gen(const key &message, const keyV &P, const key &p, const keyV &C, const key &z, const keyV &C_nonzero,
                const key &C_offset, unsigned int l);
// One input of a simple RingCT signature: a is the mask of the pseudo-output
// commitment Cout, index the real member's position in pubs.
clsag proveRctCLSAGSimple(const key &message, const ctkeyV &pubs, const ctkey &inSk, const key &a, const key &Cout,
                          unsigned int index, hw::device &hwdev);
// Never throws; sig.I must hold the input's key image.
bool verRctCLSAGSimple(const key &message, const clsag &sig, const ctkeyV &pubs, const key &C_offset);

// Borromean range proofs of the two oldest types: one commitment per amount
// bit, one ring of two per bit. verRange never throws.
boroSig genBorromean(const key64 x, const key64 P1, const key64 P2, const bits64 indices);
bool verifyBorromean(const boroSig &bb, const ge_p3 P1[64], const ge_p3 P2[64]);
bool verifyBorromean(const boroSig &bb, const key64 P1, const key64 P2);
rangeSig proveRange(key &C, key &mask, const zqv_amount &amount);
bool verRange(const key &C, const rangeSig &as);

// MLSAG over the key matrix pk (cols columns of rows keys); rows below dsRows
// carry key images. The full type adds a balance row, the simple types sign
// each input with its commitment row. verRctMGSimple never throws.
mgSig MLSAG_Gen(const key &message, const keyM &pk, const keyV &xx, const unsigned int index, std::size_t dsRows,
                hw::device &hwdev);
bool MLSAG_Ver(const key &message, const keyM &pk, const mgSig &rv, std::size_t dsRows);
mgSig proveRctMG(const key &message, const ctkeyM &pubs, const ctkeyV &inSk, const ctkeyV &outSk,
                 const ctkeyV &outPk, unsigned int index, const key &txnFeeKey, hw::device &hwdev);
mgSig proveRctMGSimple(const key &message, const ctkeyV &pubs, const ctkey &inSk, const key &a, const key &Cout,
                       unsigned int index, hw::device &hwdev);
bool verRctMG(const mgSig &mg, const ctkeyM &pubs, const ctkeyV &outPk, const key &txnFeeKey, const key &message);
bool verRctMGSimple(const key &message, const mgSig &mg, const ctkeyV &pubs, const key &C);

// Decrypt output i with its amount key and check it against the output's
// commitment; mask receives the decrypted mask before the checks.
zqv_amount decodeRct(const rctSig &rv, const key &sk, unsigned int i, key &mask, hw::device &hwdev);
zqv_amount decodeRct(const rctSig &rv, const key &sk, unsigned int i, hw::device &hwdev);
zqv_amount decodeRctSimple(const rctSig &rv, const key &sk, unsigned int i, key &mask, hw::device &hwdev);
zqv_amount decodeRctSimple(const rctSig &rv, const key &sk, unsigned int i, hw::device &hwdev);
// One aggregated range proof over a group of outputs; the masks come from the
// amount keys through the device, C holds the commitments times 1/8.
Bulletproof proveRangeBulletproof(keyV &C, keyV &masks, const std::vector<std::uint64_t> &amounts,
                                  hoxa::span<const key> sk, hw::device &hwdev);
BulletproofPlus proveRangeBulletproofPlus(keyV &C, keyV &masks, const std::vector<std::uint64_t> &amounts,
                                          hoxa::span<const key> sk, hw::device &hwdev);

// A simple RingCT signature (types 2 to 6, chosen by rct_config): one ring
// signature per input, pseudo-output masks summing to the output masks. In
// the device's trial mode range proofs and CLSAGs are size-exact dummies.
rctSig genRctSimple(const key &message, const ctkeyV &inSk, const keyV &destinations,
                    const std::vector<zqv_amount> &inamounts, const std::vector<zqv_amount> &outamounts,
                    zqv_amount txnFee, const ctkeyM &mixRing, const keyV &amount_keys,
                    const std::vector<unsigned int> &index, ctkeyV &outSk, const RCTConfig &rct_config,
                    hw::device &hwdev);
// Flagged outputs are committed with mask 1, so anyone told the amount can
// check them.
rctSig genRctSimpleWithPublicOutputs(const key &message, const ctkeyV &inSk, const keyV &destinations,
                                     const std::vector<zqv_amount> &inamounts,
                                     const std::vector<zqv_amount> &outamounts, zqv_amount txnFee,
                                     const ctkeyM &mixRing, const keyV &amount_keys,
                                     const std::vector<unsigned int> &index, ctkeyV &outSk,
                                     const RCTConfig &rct_config, hw::device &hwdev,
                                     const std::vector<bool> &public_outputs);
// Test form: rings of mixin + 1 random members around each real input.
rctSig genRctSimple(const key &message, const ctkeyV &inSk, const ctkeyV &inPk, const keyV &destinations,
                    const std::vector<zqv_amount> &inamounts, const std::vector<zqv_amount> &outamounts,
                    const keyV &amount_keys, zqv_amount txnFee, unsigned int mixin, const RCTConfig &rct_config,
                    hw::device &hwdev);
// The full type: one MLSAG over a single input and the balance; amounts may
// end with the fee. mixRing is [member][input].
rctSig genRct(const key &message, const ctkeyV &inSk, const keyV &destinations, const std::vector<zqv_amount> &amounts,
              const ctkeyM &mixRing, const keyV &amount_keys, unsigned int index, ctkeyV &outSk,
              const RCTConfig &rct_config, hw::device &hwdev);
rctSig genRct(const key &message, const ctkeyV &inSk, const ctkeyV &inPk, const keyV &destinations,
              const std::vector<zqv_amount> &amounts, const keyV &amount_keys, int mixin, const RCTConfig &rct_config,
              hw::device &hwdev);

// Verification never throws: false, with the reason logged. Callers fill in
// message, mixRing, key images and the proofs' V first.
bool verRct(const rctSig &rv, bool semantics);
// Sizes, balance and range proofs of a batch: one call per range-proof kind,
// Borromean proofs on the compute pool.
bool verRctSemanticsSimple(const std::vector<const rctSig *> &rvv);
bool verRctSemanticsSimple(const rctSig &rv);
// The ring signatures, one pool task per input.
bool verRctNonSemanticsSimple(const rctSig &rv);
// False instead of an exception.
bool verBulletproof(const Bulletproof &proof);
bool verBulletproof(const std::vector<const Bulletproof *> &proofs);
bool verBulletproofPlus(const BulletproofPlus &proof);
bool verBulletproofPlus(const std::vector<const BulletproofPlus *> &proofs);
} // namespace rct
