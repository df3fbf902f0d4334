// Keys, key derivations, one-time keys, key images, signatures, transaction
// proofs and ring signatures. Verification functions never throw.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <limits>
#include <optional>
#include <ostream>
#include <type_traits>

#include "crypto/hash.h"
#include "crypto/random.h"
#include "hoxa/memwipe.h"
#include "hoxa/mlocker.h"

namespace crypto
{
#pragma pack(push, 1)
// Bare 32 bytes with alignment 1. The point types derived from it add no field, so the compiler
// tells a key from an image, while each still converts to ec_point and keeps the same layout.
struct ec_point
{
  char data[32];
};
struct ec_scalar
{
  char data[32];
};
struct public_key : ec_point
{
};
struct key_derivation : ec_point
{
};
struct key_image : ec_point
{
};
// Two scalars back to back, c at bytes 0 to 31 and r at 32 to 63. Nothing else is recorded, so a
// checker must get the keys, the hash and any proof version from its caller.
struct signature
{
  ec_scalar c, r;
};
// One byte has only 256 values, so unrelated outputs can share a tag; a match alone proves
// nothing.
struct view_tag
{
  char data;
};
#pragma pack(pop)

using secret_key = hoxa::mlocked<tools::scrubbed<ec_scalar>>;

// The comparisons below run memcmp over sizeof(type), so padding, a virtual function or an extra
// field would change what they compare. The secret_key term also holds the locking and scrubbing
// wrappers to adding no storage of their own.
static_assert(sizeof(ec_point) == 32 && sizeof(ec_scalar) == 32 && sizeof(public_key) == 32 &&
                  sizeof(key_derivation) == 32 && sizeof(key_image) == 32 && sizeof(secret_key) == 32 &&
                  sizeof(signature) == 64 && sizeof(view_tag) == 1,
              "key records are raw bytes");

extern const public_key null_pkey;
extern const secret_key null_skey;

// Hs: the fast hash reduced mod l.
void hash_to_scalar(const void *data, size_t length, ec_scalar &res);
// A uniform non-zero scalar below l.
void random32_unbiased(unsigned char *bytes);

// Holds no state: results go out through reference or pointer parameters, and where a generating
// or deriving call returns bool, test it before using the output.
class crypto_ops
{
public:
  crypto_ops() = delete;

  // Hands back a secret_key by value besides filling pub and sec. recover is a separate flag, so
  // giving a recovery_key while leaving recover at its default of false does not ask for recovery.
  static secret_key generate_keys(public_key &pub, secret_key &sec, const secret_key &recovery_key = secret_key(),
                                  bool recover = false);
  // An exception leaving this function would end the process through std::terminate, so each
  // failure has to come back as false. The same holds for the other check functions here.
  static bool check_key(const public_key &key) noexcept;
  static bool secret_key_to_public_key(const secret_key &sec, public_key &pub);
  static bool generate_key_derivation(const public_key &key1, const secret_key &key2, key_derivation &derivation);
  static void derivation_to_scalar(const key_derivation &derivation, size_t output_index, ec_scalar &res);
  // Can report failure, unlike derive_secret_key: 32 arbitrary bytes in a public key need not
  // encode a curve point.
  static bool derive_public_key(const key_derivation &derivation, size_t output_index, const public_key &base,
                                public_key &derived_key);
  static void derive_secret_key(const key_derivation &derivation, size_t output_index, const secret_key &base,
                                secret_key &derived_key);
  static bool derive_subaddress_public_key(const public_key &out_key, const key_derivation &derivation,
                                           size_t output_index, public_key &derived_key);
  static void derive_view_tag(const key_derivation &derivation, size_t output_index, view_tag &vt);
  static void generate_key_image(const public_key &pub, const secret_key &sec, key_image &image);

  static void generate_signature(const hash &prefix_hash, const public_key &pub, const secret_key &sec,
                                 signature &sig);
  static bool check_signature(const hash &prefix_hash, const public_key &pub, const signature &sig) noexcept;
  // An empty B is a different input from a B of zero bytes. The signature does not record which
  // was used, so check_tx_proof has to be given the same B, present or absent.
  static void generate_tx_proof(const hash &prefix_hash, const public_key &R, const public_key &A,
                                const std::optional<public_key> &B, const public_key &D, const secret_key &r,
                                signature &sig);
  static void generate_tx_proof_v1(const hash &prefix_hash, const public_key &R, const public_key &A,
                                   const std::optional<public_key> &B, const public_key &D, const secret_key &r,
                                   signature &sig);
  static bool check_tx_proof(const hash &prefix_hash, const public_key &R, const public_key &A,
                             const std::optional<public_key> &B, const public_key &D, const signature &sig,
                             int version) noexcept;
  // pubs is an array of pubs_count pointers, so the keys need not lie next to each other. sig is a
  // bare pointer with no length of its own; the caller supplies the storage before the call.
  static void generate_ring_signature(const hash &prefix_hash, const key_image &image, const public_key *const *pubs,
                                      size_t pubs_count, const secret_key &sec, size_t sec_index, signature *sig);
  static bool check_ring_signature(const hash &prefix_hash, const key_image &image, const public_key *const *pubs,
                                   size_t pubs_count, const signature *sig) noexcept;
};

// Free forms of the operations above.
inline secret_key generate_keys(public_key &pub, secret_key &sec, const secret_key &recovery_key = secret_key(),
                                bool recover = false)
{
  // These wrappers repeat the signatures and defaults of crypto_ops, so a change to either has to
  // be made in both places.
  return crypto_ops::generate_keys(pub, sec, recovery_key, recover);
}
inline bool check_key(const public_key &key) { return crypto_ops::check_key(key); }
inline bool secret_key_to_public_key(const secret_key &sec, public_key &pub)
{
  return crypto_ops::secret_key_to_public_key(sec, pub);
}
inline bool generate_key_derivation(const public_key &key1, const secret_key &key2, key_derivation &derivation)
{
  return crypto_ops::generate_key_derivation(key1, key2, derivation);
}
inline void derivation_to_scalar(const key_derivation &derivation, size_t output_index, ec_scalar &res)
{
  crypto_ops::derivation_to_scalar(derivation, output_index, res);
}
inline bool derive_public_key(const key_derivation &derivation, size_t output_index, const public_key &base,
                              public_key &derived_key)
{
  return crypto_ops::derive_public_key(derivation, output_index, base, derived_key);
}
inline void derive_secret_key(const key_derivation &derivation, size_t output_index, const secret_key &base,
                              secret_key &derived_key)
{
  crypto_ops::derive_secret_key(derivation, output_index, base, derived_key);
}
inline bool derive_subaddress_public_key(const public_key &out_key, const key_derivation &derivation,
                                         size_t output_index, public_key &derived_key)
{
  return crypto_ops::derive_subaddress_public_key(out_key, derivation, output_index, derived_key);
}
inline void derive_view_tag(const key_derivation &derivation, size_t output_index, view_tag &vt)
{
  crypto_ops::derive_view_tag(derivation, output_index, vt);
}
inline void generate_key_image(const public_key &pub, const secret_key &sec, key_image &image)
{
  crypto_ops::generate_key_image(pub, sec, image);
}
inline void generate_signature(const hash &prefix_hash, const public_key &pub, const secret_key &sec, signature &sig)
{
  crypto_ops::generate_signature(prefix_hash, pub, sec, sig);
}
inline bool check_signature(const hash &prefix_hash, const public_key &pub, const signature &sig)
{
  return crypto_ops::check_signature(prefix_hash, pub, sig);
}
inline void generate_tx_proof(const hash &prefix_hash, const public_key &R, const public_key &A,
                              const std::optional<public_key> &B, const public_key &D, const secret_key &r,
                              signature &sig)
{
  crypto_ops::generate_tx_proof(prefix_hash, R, A, B, D, r, sig);
}
inline void generate_tx_proof_v1(const hash &prefix_hash, const public_key &R, const public_key &A,
                                 const std::optional<public_key> &B, const public_key &D, const secret_key &r,
                                 signature &sig)
{
  crypto_ops::generate_tx_proof_v1(prefix_hash, R, A, B, D, r, sig);
}
inline bool check_tx_proof(const hash &prefix_hash, const public_key &R, const public_key &A,
                           const std::optional<public_key> &B, const public_key &D, const signature &sig, int version)
{
  return crypto_ops::check_tx_proof(prefix_hash, R, A, B, D, sig, version);
}
inline void generate_ring_signature(const hash &prefix_hash, const key_image &image, const public_key *const *pubs,
                                    size_t pubs_count, const secret_key &sec, size_t sec_index, signature *sig)
{
  crypto_ops::generate_ring_signature(prefix_hash, image, pubs, pubs_count, sec, sec_index, sig);
}
inline bool check_ring_signature(const hash &prefix_hash, const key_image &image, const public_key *const *pubs,
                                 size_t pubs_count, const signature *sig)
{
  return crypto_ops::check_ring_signature(prefix_hash, image, pubs, pubs_count, sig);
}

// A standard random-number engine drawing from the generator.
struct random_device
{
  using result_type = uint64_t;
  // The standard distributions and std::shuffle need min and max as constant expressions. They
  // span 0 to 2^64 - 1 because operator() fills all 64 bits of the result.
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
  // Const because the object holds no state: each call asks the generator for 8 new bytes, so a
  // copied engine does not replay the original's sequence.
  result_type operator()() const
  {
    result_type r;
    generate_random_bytes_thread_safe(sizeof(r), reinterpret_cast<uint8_t *>(&r));
    return r;
  }
};

// A random value of a plain type.
template <typename T> T rand()
{
  // The bytes are written straight over the object, bypassing any constructor. For ec_scalar this
  // gives 256 random bits that may be l or more; random32_unbiased is the one that stays below l.
  static_assert(std::is_trivially_copyable<T>::value, "only plain values");
  T res;
  generate_random_bytes_thread_safe(sizeof(T), reinterpret_cast<uint8_t *>(&res));
  return res;
}

// Each type gets an exact overload. With a public_key on one side and a key_image on the other,
// only the ec_point overload fits, and it compares their bytes.
#define CRYPTO_RECORD_EQ(type)                                                                                  \
  inline bool operator==(const type &a, const type &b) { return memcmp(&a, &b, sizeof(type)) == 0; }           \
  inline bool operator!=(const type &a, const type &b) { return !(a == b); }
// Only declares the stream operator, so each type listed with it needs a definition in a source
// file.
#define CRYPTO_RECORD_OPS(type)                                                                                  \
  CRYPTO_RECORD_EQ(type)                                                                                       \
  std::ostream &operator<<(std::ostream &o, const type &v);
// Scalars have no stream output, so a secret key is never printed by accident.
CRYPTO_RECORD_EQ(ec_scalar)
CRYPTO_RECORD_OPS(ec_point)
CRYPTO_RECORD_OPS(public_key)
CRYPTO_RECORD_OPS(key_derivation)
CRYPTO_RECORD_OPS(key_image)
CRYPTO_RECORD_OPS(signature)
CRYPTO_RECORD_OPS(view_tag)
#undef CRYPTO_RECORD_OPS
#undef CRYPTO_RECORD_EQ
} // namespace crypto

namespace std
{
// Lets the type key std::unordered_map and std::unordered_set. Keys that compare equal have equal
// bytes and so hash alike. A specialisation does not carry over to derived types, hence one for
// each.
template <> struct hash<crypto::public_key>
{
  size_t operator()(const crypto::public_key &k) const noexcept { return crypto::hash_code_of(k.data); }
};
template <> struct hash<crypto::key_image>
{
  size_t operator()(const crypto::key_image &k) const noexcept { return crypto::hash_code_of(k.data); }
};
template <> struct hash<crypto::key_derivation>
{
  size_t operator()(const crypto::key_derivation &k) const noexcept { return crypto::hash_code_of(k.data); }
};
} // namespace std
