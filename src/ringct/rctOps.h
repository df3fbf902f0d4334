// Point and scalar arithmetic over rct::key: random scalars, multiplication by
// G, H and arbitrary points, sums, commitments, the subgroup check, hashing to
// scalars and points, and the encryption of output amounts.
//
// Operations that decode a point throw std::runtime_error
// ("ge_frombytes_vartime failed at <line>") on a bad encoding and write their
// result only once every point decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "crypto/crypto-ops.h"
#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "ringct/rctCryptoOps.h"
#include "ringct/rctTypes.h"

extern "C" {
// H decoded.
extern const ge_p3 ge_p3_H;
}

namespace rct
{
extern const key Z;
extern const key G;
extern const key H;
extern const key curveOrder;
extern const key EIGHT;
extern const key INV_EIGHT;
// 2^i H for i = 0 ... 63.
extern const key64 H2;

struct zero_commitment
{
  std::uint64_t amount;
  key commitment;
};
// G + amount H for 0, every d 10^k (d = 1 ... 9, k = 0 ... 18) and 10^19.
extern const zero_commitment zero_commitments[173];

inline key zero() { return Z; }
inline void zero(key &k) { k = Z; }
inline key identity() { return I; }
inline void identity(key &k) { k = I; }
inline void copy(key &out, const key &in) { out = in; }

// Views between the chain's key records and rct::key (same 32 bytes).
inline key pk2rct(const crypto::public_key &pk)
{
  key k;
  std::memcpy(k.bytes, pk.data, 32);
  return k;
}
inline key sk2rct(const crypto::secret_key &sk)
{
  key k;
  std::memcpy(k.bytes, sk.data, 32);
  return k;
}
inline key ki2rct(const crypto::key_image &ki)
{
  key k;
  std::memcpy(k.bytes, ki.data, 32);
  return k;
}
inline key hash2rct(const crypto::hash &h)
{
  key k;
  std::memcpy(k.bytes, h.data, 32);
  return k;
}
inline crypto::public_key rct2pk(const key &k)
{
  crypto::public_key pk;
  std::memcpy(pk.data, k.bytes, 32);
  return pk;
}
inline crypto::secret_key rct2sk(const key &k)
{
  crypto::secret_key sk;
  std::memcpy(sk.data, k.bytes, 32);
  return sk;
}
inline crypto::key_image rct2ki(const key &k)
{
  crypto::key_image ki;
  std::memcpy(ki.data, k.bytes, 32);
  return ki;
}
inline crypto::hash rct2hash(const key &k)
{
  crypto::hash h;
  std::memcpy(h.data, k.bytes, 32);
  return h;
}

// cols columns of rows zero keys each.
keyM keyMInit(std::size_t rows, std::size_t cols);

// Random scalars, uniform in [1, l - 1].
void skGen(key &out);
key skGen();
keyV skvGen(std::size_t count);
key pkGen();
void skpkGen(key &sk, key &pk);
std::pair<key, key> skpkGen();
// (secret, public): public dest = dest G, public mask = mask G + amount H.
std::pair<ctkey, ctkey> ctskpkGen(zqv_amount amount);
// As above with public mask = mask G + B.
std::pair<ctkey, ctkey> ctskpkGen(const key &B);
// Uniform-ish in [0, limit); limit must be at least 1.
zqv_amount randZqvAmount(zqv_amount limit);

// Constant-time single multiplications.
void scalarmultBase(key &out, const key &a);
key scalarmultBase(const key &a);
key scalarmultH(const key &a);
void scalarmultKey(key &out, const key &P, const key &a);
key scalarmultKey(const key &P, const key &a);
key scalarmult8(const key &P);
void scalarmult8(ge_p3 &out, const key &P);

void addKeys(key &out, const key &A, const key &B);
key addKeys(const key &A, const key &B);
key addKeys(const keyV &points);
void sumKeys(key &out, const keyV &points);
void subKeys(key &out, const key &A, const key &B);
// a G + B, a reduced first.
void addKeys1(key &out, const key &a, const key &B);
// Variable-time sums of two or three products.
void addKeys2(key &out, const key &a, const key &b, const key &B);
void precomp(ge_dsmp out, const key &B);
void addKeys3(key &out, const key &a, const key &A, const key &b, const ge_dsmp B);
void addKeys3(key &out, const key &a, const ge_dsmp A, const key &b, const ge_dsmp B);
void addKeys_aGbBcC(key &out, const key &a, const key &b, const ge_dsmp B, const key &c, const ge_dsmp C);
void addKeys_aAbBcC(key &out, const key &a, const ge_dsmp A, const key &b, const ge_dsmp B, const key &c,
                    const ge_dsmp C);

// Pedersen commitments a G + amount H.
void genC(key &out, const key &a, zqv_amount amount);
key commit(zqv_amount amount, const key &mask);
// G + amount H, from the table for the common amounts.
key zeroCommit(zqv_amount amount);

// False when data does not decode; otherwise whether l P is the identity. P
// holds the decoded point either way.
bool toPointCheckOrder(ge_p3 *P, const unsigned char *data);
bool isInMainSubgroup(const key &A);
// All 32 bytes, no early exit.
bool equalKeys(const key &a, const key &b);

void cn_fast_hash(key &out, const void *data, std::size_t len);
void hash_to_scalar(key &out, const void *data, std::size_t len);
void cn_fast_hash(key &out, const key &in);
void hash_to_scalar(key &out, const key &in);
key cn_fast_hash(const key &in);
key hash_to_scalar(const key &in);
key cn_fast_hash128(const void *in);
key hash_to_scalar128(const void *in);
key cn_fast_hash(const ctkeyV &PC);
key hash_to_scalar(const ctkeyV &PC);
key cn_fast_hash(const keyV &keys);
key hash_to_scalar(const keyV &keys);
// 64 consecutive keys.
key cn_fast_hash(const key *in);
key hash_to_scalar(const key *in);
// 8 times the map of the key's hash onto the curve.
void hash_to_p3(ge_p3 &out, const key &k);

// The mask of an output whose amount is encrypted in the compact form.
key genCommitmentMask(const key &sk);
void ecdhEncode(ecdhTuple &unmasked, const key &sharedSec, bool v2);
void ecdhDecode(ecdhTuple &masked, const key &sharedSec, bool v2);
} // namespace rct
