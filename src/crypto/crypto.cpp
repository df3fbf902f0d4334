/*
 * Derives shared secrets, one-time keys and key images, and makes and checks plain signatures,
 * transaction proofs and ring signatures. The signers share one path: draw a secret nonce k,
 * commit to k times one or two base points, hash the commitments with the message into a scalar c,
 * and answer with k - c·secret. The checkers rebuild the commitments from c and r, which works
 * because the secret cancels out, and compare the hash. Transcripts are hashed as raw struct
 * memory, so field order is part of the signature format and must be the same for signer and
 * checker.
 */
#include "crypto/crypto.h"

#include <stdlib.h>

#include <memory>
#include <stdexcept>

#include "crypto/crypto-ops.h"
#include "crypto/fatal.h"
#include "hoxa/hex.h"
#include "hoxa/varint.h"

namespace crypto
{
const public_key null_pkey{};
const secret_key null_skey;

namespace
{
// Both strings are hashed without their terminating zero, hence the sizeof minus 1 where they are
// used.
const char kTxProofDomain[] = "TXPROOF_V2";
const char kViewTagDomain[] = "view_tag";

inline const unsigned char *u8(const void *p) { return static_cast<const unsigned char *>(p); }
inline unsigned char *u8(void *p) { return static_cast<unsigned char *>(p); }

// The index as a shortest-form varint; returns the byte count.
size_t write_varint(unsigned char *out, uint64_t v)
{
  return static_cast<size_t>(hoxa::write_varint(out, v) - out);
}

bool decode(ge_p3 &p, const ec_point &key)
{
  return ge_frombytes_vartime(&p, u8(key.data)) == 0;
}

// Hp(P): the hashed key mapped to the curve and multiplied by 8.
void hash_to_ec(const public_key &key, ge_p3 &res)
{
  hash h;
  ge_p2 point;
  ge_p1p1 point2;
  cn_fast_hash(key.data, sizeof(key.data), h);
  ge_fromfe_frombytes_vartime(&point, u8(h.data));
  // The curve has 8·l points, so multiplying by 8 moves the mapped point into the subgroup of
  // order l.
  ge_mul8(&point2, &point);
  ge_p1p1_to_p3(&res, &point2);
}

// Transcript of a plain signature: message hash, signer's key, then the commitment k·G. It is
// hashed as it lies in memory, so padding or reordering would invalidate existing signatures.
struct s_comm
{
  hash h;
  ec_point key;
  ec_point comm;
};

// Message, D, X, Y, then (version 2) the domain hash, R, A and B.
struct s_comm_2
{
  hash msg;
  ec_point D;
  ec_point X;
  ec_point Y;
  // Version 1 hashes just the first 128 bytes, four fields of 32, and stops before this one.
  // Moving a field across this border changes what both versions sign.
  hash sep;
  ec_point R;
  ec_point A;
  ec_point B;
};
static_assert(sizeof(s_comm) == 96 && sizeof(s_comm_2) == 256, "hashed buffers are packed");

// Everything of the proof transcript but X and Y; B is the zero key when absent.
s_comm_2 proof_transcript(const hash &prefix_hash, const public_key &R, const public_key &A,
                          const std::optional<public_key> &B, const public_key &D)
{
  // X and Y are left for the caller to fill in before hashing.
  s_comm_2 buf;
  buf.msg = prefix_hash;
  buf.D = D;
  buf.R = R;
  buf.A = A;
  // The casts give both branches one type; the zero key keeps the layout at 256 bytes with or
  // without B.
  buf.B = B ? static_cast<const ec_point &>(*B) : static_cast<const ec_point &>(null_pkey);
  cn_fast_hash(kTxProofDomain, sizeof(kTxProofDomain) - 1, buf.sep);
  return buf;
}

// The two commitments of one ring member, stored in ring order after the message hash.
struct ring_pair
{
  ec_point a, b;
};

struct free_deleter
{
  void operator()(void *p) const { free(p); }
};

// Message hash followed by n pairs; null when n is absurd or memory is short.
std::unique_ptr<unsigned char, free_deleter> alloc_ring_buffer(size_t n, size_t &size)
{
  // Without this bound the size could wrap around and malloc would return a buffer too small for
  // the pairs. Three members need 32 + 3·64 = 224 bytes.
  if (n > (std::numeric_limits<size_t>::max() - sizeof(hash)) / sizeof(ring_pair))
    return nullptr;
  size = sizeof(hash) + n * sizeof(ring_pair);
  return std::unique_ptr<unsigned char, free_deleter>(static_cast<unsigned char *>(malloc(size)));
}

ring_pair *ring_pairs(unsigned char *buf) { return reinterpret_cast<ring_pair *>(buf + sizeof(hash)); }

// a = c·P + r·G and b = r·Hp(P) + c·I of a member other than the signer;
// adds c to the running sum.
void commit_member(ring_pair &pair, const public_key &pub, const ge_p3 &pub_p3, const signature &sig,
                   const ge_dsmp image_pre, ec_scalar &sum)
{
  // Signer and checker both call this, so they hash identical bytes for the same c and r.
  ge_p2 tmp2;
  ge_p3 hp;
  ge_double_scalarmult_base_vartime(&tmp2, u8(sig.c.data), &pub_p3, u8(sig.r.data));
  ge_tobytes(u8(pair.a.data), &tmp2);
  hash_to_ec(pub, hp);
  // Here r goes with the point and c with the table, the other way round than in the call above.
  ge_double_scalarmult_precomp_vartime(&tmp2, u8(sig.r.data), &hp, u8(sig.c.data), image_pre);
  ge_tobytes(u8(pair.b.data), &tmp2);
  sc_add(u8(sum.data), u8(sum.data), u8(sig.c.data));
}

void tx_proof(const hash &prefix_hash, const public_key &R, const public_key &A, const std::optional<public_key> &B,
              const public_key &D, const secret_key &r, signature &sig, int version)
{
  // R_p3 and D_p3 just prove that the keys decode; the arithmetic uses A_p3 and, if B is given,
  // B_p3.
  ge_p3 R_p3, A_p3, B_p3, D_p3;
  if (!decode(R_p3, R))
    throw std::runtime_error("tx pubkey is invalid");
  if (!decode(A_p3, A))
    throw std::runtime_error("recipient view pubkey is invalid");
  if (B && !decode(B_p3, *B))
    throw std::runtime_error("recipient spend pubkey is invalid");
  if (!decode(D_p3, D))
    throw std::runtime_error("key derivation is invalid");

  // A nonce must serve one proof only: two answers with the same k and different c reveal the
  // secret r.
  secret_key k;
  random32_unbiased(u8(k.data));

  s_comm_2 buf = proof_transcript(prefix_hash, R, A, B, D);

  // X uses the same base as R, which is r·B if B is given and r·G otherwise. Y uses A, the base of
  // D = r·A. One k in both ties the two relations to the same r.
  if (B)
  {
    ge_p2 X_p2;
    ge_scalarmult(&X_p2, u8(k.data), &B_p3);
    ge_tobytes(u8(buf.X.data), &X_p2);
  }
  else
  {
    ge_p3 X_p3;
    ge_scalarmult_base(&X_p3, u8(k.data));
    ge_p3_tobytes(u8(buf.X.data), &X_p3);
  }
  ge_p2 Y_p2;
  ge_scalarmult(&Y_p2, u8(k.data), &A_p3);
  ge_tobytes(u8(buf.Y.data), &Y_p2);

  hash_to_scalar(&buf, version == 1 ? 128 : sizeof(buf), sig.c);
  // Gives sig.r = k - c·r mod l, where r is the secret key and not the signature field.
  sc_mulsub(u8(sig.r.data), u8(sig.c.data), u8(r.data), u8(k.data));
}

// s * P through the constant-time multiplication, encoded and decoded back.
bool mult_roundtrip(ge_p3 &out, const ec_scalar &s, const ge_p3 &P)
{
  // ge_scalarmult yields a ge_p2, while add_encode needs ge_p3 operands; encoding and decoding
  // bridges the two forms.
  ge_p2 t;
  unsigned char enc[32];
  ge_scalarmult(&t, u8(s.data), &P);
  ge_tobytes(enc, &t);
  return ge_frombytes_vartime(&out, enc) == 0;
}

void add_encode(ec_point &out, const ge_p3 &a, const ge_p3 &b)
{
  ge_cached cb;
  ge_p1p1 sum;
  ge_p2 p2;
  ge_p3_to_cached(&cb, &b);
  ge_add(&sum, &a, &cb);
  ge_p1p1_to_p2(&p2, &sum);
  ge_tobytes(u8(out.data), &p2);
}

// key ± Hs(derivation || varint(index))·G; false when the key does not decode.
bool offset_by_derivation(const public_key &key, const key_derivation &derivation, size_t output_index, bool subtract,
                          public_key &out)
{
  ge_p3 point1, point2;
  ge_cached point3;
  ge_p1p1 point4;
  ge_p2 point5;
  // A failed decode returns before out is written.
  if (!decode(point1, key))
    return false;
  tools::scrubbed<ec_scalar> scalar;
  crypto_ops::derivation_to_scalar(derivation, output_index, scalar);
  ge_scalarmult_base(&point2, u8(scalar.data));
  ge_p3_to_cached(&point3, &point2);
  if (subtract)
    ge_sub(&point4, &point1, &point3);
  else
    ge_add(&point4, &point1, &point3);
  ge_p1p1_to_p2(&point5, &point4);
  ge_tobytes(u8(out.data), &point5);
  return true;
}

std::ostream &write_hex(std::ostream &o, const void *data, size_t len)
{
  hoxa::to_hex::formatted(o, hoxa::span<const uint8_t>(static_cast<const uint8_t *>(data), len));
  return o;
}
} // namespace

void hash_to_scalar(const void *data, size_t length, ec_scalar &res)
{
  ::cn_fast_hash(data, length, res.data);
  // A hash can be any value below 2^256, and a challenge left at or above l would fail sc_check in
  // the checkers.
  sc_reduce32(u8(res.data));
}

// Yields a uniform scalar from 1 to l - 1. Below 15 l each residue occurs exactly 15 times, so
// reducing an accepted draw favours none; about 1 draw in 16 is rejected.
void random32_unbiased(unsigned char *bytes)
{
  for (;;)
  {
    generate_random_bytes_thread_safe(32, bytes);
    bool below = false;
    // The bytes are little-endian, so the comparison starts at the top and the first difference
    // decides. Equality leaves below false, which rejects 15 l itself.
    for (int i = 31; i >= 0; --i)
    {
      if (bytes[i] != sc_15l[i])
      {
        below = bytes[i] < sc_15l[i];
        break;
      }
    }
    if (!below)
      continue;
    sc_reduce32(bytes);
    // Multiples of l reduce to zero and are drawn again, as a zero key or nonce would be
    // worthless.
    if (sc_isnonzero(bytes))
      return;
  }
}

// Returns the seed as it was before reduction, while sec gets it modulo l: a recovery key of l + 5
// is returned unchanged and yields the secret key 5.
secret_key crypto_ops::generate_keys(public_key &pub, secret_key &sec, const secret_key &recovery_key, bool recover)
{
  secret_key seed;
  if (recover)
    seed = recovery_key;
  else
    random32_unbiased(u8(seed.data));
  sec = seed;
  sc_reduce32(u8(sec.data));
  ge_p3 point;
  ge_scalarmult_base(&point, u8(sec.data));
  ge_p3_tobytes(u8(pub.data), &point);
  return seed;
}

bool crypto_ops::check_key(const public_key &key) noexcept
{
  ge_p3 point;
  return decode(point, key);
}

bool crypto_ops::secret_key_to_public_key(const secret_key &sec, public_key &pub)
{
  // Refuses a scalar of l or more instead of reducing it; pub then stays untouched.
  if (sc_check(u8(sec.data)) != 0)
    return false;
  ge_p3 point;
  ge_scalarmult_base(&point, u8(sec.data));
  ge_p3_tobytes(u8(pub.data), &point);
  return true;
}

// Computes 8·key2·key1. Both parties reach the same value, since 8·r·(a·G) equals 8·a·(r·G).
bool crypto_ops::generate_key_derivation(const public_key &key1, const secret_key &key2, key_derivation &derivation)
{
  ge_p3 point;
  ge_p2 point2;
  ge_p1p1 point3;
  if (!decode(point, key1))
    return false;
  ge_scalarmult(&point2, u8(key2.data), &point);
  // The factor 8 removes any small-order part of key1, so the result lies in the prime subgroup.
  ge_mul8(&point3, &point2);
  ge_p1p1_to_p2(&point2, &point3);
  ge_tobytes(u8(derivation.data), &point2);
  return true;
}

void crypto_ops::derivation_to_scalar(const key_derivation &derivation, size_t output_index, ec_scalar &res)
{
  // A 64-bit index takes at most ten varint bytes at 7 bits each. Index 300 takes two, so 34 bytes
  // are hashed.
  unsigned char buf[sizeof(key_derivation) + 10];
  memcpy(buf, derivation.data, sizeof(derivation.data));
  const size_t len = sizeof(derivation.data) + write_varint(buf + sizeof(derivation.data), output_index);
  hash_to_scalar(buf, len, res);
  // The derivation is a shared secret that links outputs to their recipient, so no copy stays on
  // the stack.
  memwipe(buf, sizeof(buf));
}

bool crypto_ops::derive_public_key(const key_derivation &derivation, size_t output_index, const public_key &base,
                                   public_key &derived_key)
{
  return offset_by_derivation(base, derivation, output_index, false, derived_key);
}

// Adds the scalar that derive_public_key multiplies by G, so the result is the secret key of that
// derived key if base belongs to the base given there.
void crypto_ops::derive_secret_key(const key_derivation &derivation, size_t output_index, const secret_key &base,
                                   secret_key &derived_key)
{
  secret_key scalar;
  derivation_to_scalar(derivation, output_index, scalar);
  sc_add(u8(derived_key.data), u8(base.data), u8(scalar.data));
}

// Inverts derive_public_key: with the same derivation and index, an output key gives back the base
// key it was built from. A foreign output gives an unrelated key, not false.
bool crypto_ops::derive_subaddress_public_key(const public_key &out_key, const key_derivation &derivation,
                                              size_t output_index, public_key &derived_key)
{
  return offset_by_derivation(out_key, derivation, output_index, true, derived_key);
}

// The tag is one hash byte, so an unrelated output matches in about 1 of 256 cases. A match calls
// for the full key check; a mismatch rules the output out.
void crypto_ops::derive_view_tag(const key_derivation &derivation, size_t output_index, view_tag &vt)
{
  // The 8-byte prefix keeps this hash input apart from that of derivation_to_scalar, so publishing
  // the tag shows no byte of that hash.
  constexpr size_t prefix = sizeof(kViewTagDomain) - 1;
  unsigned char buf[prefix + sizeof(key_derivation) + 10];
  memcpy(buf, kViewTagDomain, prefix);
  memcpy(buf + prefix, derivation.data, sizeof(derivation.data));
  const size_t len = prefix + sizeof(derivation.data) + write_varint(buf + prefix + sizeof(derivation.data), output_index);
  hash h;
  cn_fast_hash(buf, len, h);
  vt.data = h.data[0];
  memwipe(buf, sizeof(buf));
  memwipe(&h, sizeof(h));
}

// Computes sec·Hp(pub). No randomness enters, so a key pair has one image, and spending twice
// shows the same image twice.
void crypto_ops::generate_key_image(const public_key &pub, const secret_key &sec, key_image &image)
{
  ge_p3 point;
  ge_p2 point2;
  hash_to_ec(pub, point);
  ge_scalarmult(&point2, u8(sec.data), &point);
  ge_tobytes(u8(image.data), &point2);
}

void crypto_ops::generate_signature(const hash &prefix_hash, const public_key &pub, const secret_key &sec,
                                    signature &sig)
{
  // The pair is not compared here; a pub that does not belong to sec gives a signature that
  // check_signature rejects.
  s_comm buf;
  buf.h = prefix_hash;
  buf.key = pub;
  secret_key k;
  for (;;)
  {
    ge_p3 tmp3;
    // Each attempt draws a new nonce, since the same k would lead to the same zero again.
    random32_unbiased(u8(k.data));
    ge_scalarmult_base(&tmp3, u8(k.data));
    ge_p3_tobytes(u8(buf.comm.data), &tmp3);
    hash_to_scalar(&buf, sizeof(buf), sig.c);
    // check_signature refuses c = 0, because the answer would then not depend on the secret key.
    if (!sc_isnonzero(u8(sig.c.data)))
      continue;
    // With k = 10, sec = 3 and c = 2, r is 4; the checker gets 2·3 + 4 = 10, the multiple of G
    // that was committed.
    sc_mulsub(u8(sig.r.data), u8(sig.c.data), u8(sec.data), u8(k.data));
    if (sc_isnonzero(u8(sig.r.data)))
      return;
  }
}

bool crypto_ops::check_signature(const hash &prefix_hash, const public_key &pub, const signature &sig) noexcept
{
  ge_p2 tmp2;
  ge_p3 tmp3;
  ec_scalar c;
  s_comm buf;
  if (!decode(tmp3, pub))
    return false;
  // Scalars of l or more are refused, so r + l cannot pass as a second encoding of the same
  // signature.
  if (sc_check(u8(sig.c.data)) != 0 || sc_check(u8(sig.r.data)) != 0 || !sc_isnonzero(u8(sig.c.data)))
    return false;
  buf.h = prefix_hash;
  buf.key = pub;
  ge_double_scalarmult_base_vartime(&tmp2, u8(sig.c.data), &tmp3, u8(sig.r.data));
  ge_tobytes(u8(buf.comm.data), &tmp2);
  // Encoding of the neutral point, x = 0 and y = 1. A nonce from 1 to l - 1 cannot produce it, so
  // no signature made above is lost.
  static const ec_point infinity = {{1}};
  if (buf.comm == infinity)
    return false;
  hash_to_scalar(&buf, sizeof(buf), c);
  // Both values are below l, so their difference is zero exactly when the hash equals sig.c.
  sc_sub(u8(c.data), u8(c.data), u8(sig.c.data));
  return sc_isnonzero(u8(c.data)) == 0;
}

void crypto_ops::generate_tx_proof(const hash &prefix_hash, const public_key &R, const public_key &A,
                                   const std::optional<public_key> &B, const public_key &D, const secret_key &r,
                                   signature &sig)
{
  tx_proof(prefix_hash, R, A, B, D, r, sig, 2);
}

void crypto_ops::generate_tx_proof_v1(const hash &prefix_hash, const public_key &R, const public_key &A,
                                      const std::optional<public_key> &B, const public_key &D, const secret_key &r,
                                      signature &sig)
{
  tx_proof(prefix_hash, R, A, B, D, r, sig, 1);
}

bool crypto_ops::check_tx_proof(const hash &prefix_hash, const public_key &R, const public_key &A,
                                const std::optional<public_key> &B, const public_key &D, const signature &sig,
                                int version) noexcept
{
  ge_p3 R_p3, A_p3, B_p3, D_p3;
  if (!decode(R_p3, R) || !decode(A_p3, A) || (B && !decode(B_p3, *B)) || !decode(D_p3, D))
    return false;
  if (sc_check(u8(sig.c.data)) != 0 || sc_check(u8(sig.r.data)) != 0)
    return false;

  // As r is k - c·secret, c·R + r·B returns k·B, or k·G without B, and c·D + r·A returns k·A, the
  // X and Y of the signer.
  ge_p3 cR, rB, cD, rA;
  if (!mult_roundtrip(cR, sig.c, R_p3))
    return false;
  if (B)
  {
    if (!mult_roundtrip(rB, sig.r, B_p3))
      return false;
  }
  else
  {
    ge_p3 rG;
    unsigned char enc[32];
    ge_scalarmult_base(&rG, u8(sig.r.data));
    ge_p3_tobytes(enc, &rG);
    if (ge_frombytes_vartime(&rB, enc) != 0)
      return false;
  }
  if (!mult_roundtrip(cD, sig.c, D_p3) || !mult_roundtrip(rA, sig.r, A_p3))
    return false;

  s_comm_2 buf = proof_transcript(prefix_hash, R, A, B, D);
  add_encode(buf.X, cR, rB);
  add_encode(buf.Y, cD, rA);

  ec_scalar c2;
  // The version picks the hashed length as in tx_proof, so a proof of one version fails under the
  // other; unknown versions are refused.
  if (version == 1)
    hash_to_scalar(&buf, 128, c2);
  else if (version == 2)
    hash_to_scalar(&buf, sizeof(buf), c2);
  else
    return false;
  sc_sub(u8(c2.data), u8(c2.data), u8(sig.c.data));
  return sc_isnonzero(u8(c2.data)) == 0;
}

void crypto_ops::generate_ring_signature(const hash &prefix_hash, const key_image &image,
                                         const public_key *const *pubs, size_t pubs_count, const secret_key &sec,
                                         size_t sec_index, signature *sig)
{
  // sig must have room for pubs_count entries, and sec must belong to pubs[sec_index], or the
  // result will not verify.
  if (sec_index >= pubs_count)
    crypto_fatal("invalid ring index");
  size_t size = 0;
  auto buf = alloc_ring_buffer(pubs_count, size);
  if (!buf)
    crypto_fatal("malloc failure");
  ge_p3 image_unp;
  if (!decode(image_unp, image))
    crypto_fatal("invalid key image");
  ge_dsmp image_pre;
  ge_dsm_precomp(image_pre, &image_unp);

  // sum collects the challenges of all members but the signer.
  ec_scalar sum, h;
  sc_0(u8(sum.data));
  memcpy(buf.get(), &prefix_hash, sizeof(hash));
  ring_pair *pairs = ring_pairs(buf.get());
  secret_key k;
  for (size_t i = 0; i < pubs_count; ++i)
  {
    ge_p2 tmp2;
    ge_p3 tmp3;
    // The signer commits to k·G and k·Hp(P) with one nonce; c and r of this entry have to wait for
    // the hash over the whole ring.
    if (i == sec_index)
    {
      random32_unbiased(u8(k.data));
      ge_scalarmult_base(&tmp3, u8(k.data));
      ge_p3_tobytes(u8(pairs[i].a.data), &tmp3);
      hash_to_ec(*pubs[i], tmp3);
      ge_scalarmult(&tmp2, u8(k.data), &tmp3);
      ge_tobytes(u8(pairs[i].b.data), &tmp2);
    }
    else
    {
      // For the others c and r are chosen first and the commitments computed from them, which
      // takes no secret key.
      random32_unbiased(u8(sig[i].c.data));
      random32_unbiased(u8(sig[i].r.data));
      if (!decode(tmp3, *pubs[i]))
      {
        // If the signer's entry came earlier in the ring, k already holds the nonce.
        memwipe(&k, sizeof(k));
        crypto_fatal("invalid pubkey");
      }
      commit_member(pairs[i], *pubs[i], tmp3, sig[i], image_pre, sum);
    }
  }
  hash_to_scalar(buf.get(), size, h);
  // Makes all challenges add up to the hash modulo l: with h = 20 and others of 7 and 5, the
  // signer gets 8. A ring of one gets h itself.
  sc_sub(u8(sig[sec_index].c.data), u8(h.data), u8(sum.data));
  // Closes the signer's entry, so that commit_member rebuilds k·G and k·Hp(P) from it like any
  // other.
  sc_mulsub(u8(sig[sec_index].r.data), u8(sig[sec_index].c.data), u8(sec.data), u8(k.data));
}

bool crypto_ops::check_ring_signature(const hash &prefix_hash, const key_image &image, const public_key *const *pubs,
                                      size_t pubs_count, const signature *sig) noexcept
{
  size_t size = 0;
  auto buf = alloc_ring_buffer(pubs_count, size);
  if (!buf)
    return false;
  ge_p3 image_unp;
  if (!decode(image_unp, image))
    return false;
  ge_dsmp image_pre;
  ge_dsm_precomp(image_pre, &image_unp);

  ec_scalar sum, h;
  sc_0(u8(sum.data));
  memcpy(buf.get(), &prefix_hash, sizeof(hash));
  ring_pair *pairs = ring_pairs(buf.get());
  for (size_t i = 0; i < pubs_count; ++i)
  {
    ge_p3 tmp3;
    // Runs before commit_member, which does not test the scalars itself.
    if (sc_check(u8(sig[i].c.data)) != 0 || sc_check(u8(sig[i].r.data)) != 0)
      return false;
    if (!decode(tmp3, *pubs[i]))
      return false;
    commit_member(pairs[i], *pubs[i], tmp3, sig[i], image_pre, sum);
  }
  hash_to_scalar(buf.get(), size, h);
  // Zero means the challenges add up to the hash. That total does not show which member closed the
  // ring.
  sc_sub(u8(h.data), u8(h.data), u8(sum.data));
  return sc_isnonzero(u8(h.data)) == 0;
}

// Prints the object's raw bytes as hex, so it suits just packed types without pointers. secret_key
// is left off the list and gets no printer here.
#define CRYPTO_RECORD_PRINT(type)                                                                                \
  std::ostream &operator<<(std::ostream &o, const type &v) { return write_hex(o, &v, sizeof(v)); }
CRYPTO_RECORD_PRINT(ec_point)
CRYPTO_RECORD_PRINT(public_key)
CRYPTO_RECORD_PRINT(key_derivation)
CRYPTO_RECORD_PRINT(key_image)
CRYPTO_RECORD_PRINT(signature)
CRYPTO_RECORD_PRINT(view_tag)
#undef CRYPTO_RECORD_PRINT
} // namespace crypto
