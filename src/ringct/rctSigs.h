// RingCT signatures, the message they sign and the decoding of received
// amounts. Operations on the account's secrets go through the key device.
#pragma once

#include <cstdint>
#include <tuple>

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
} // namespace rct
