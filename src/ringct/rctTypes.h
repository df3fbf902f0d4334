// RingCT records: the values a RingCT signature carries, the type predicates,
// the capacity of range proofs and the amount/bit conversions. The arithmetic
// lives in rctOps.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace rct
{
struct key
{
  unsigned char bytes[32];

  unsigned char &operator[](int i) { return bytes[i]; }
  const unsigned char &operator[](int i) const { return bytes[i]; }
  bool operator==(const key &o) const { return std::memcmp(bytes, o.bytes, sizeof(bytes)) == 0; }
  bool operator!=(const key &o) const { return !(*this == o); }
};
static_assert(sizeof(key) == 32, "a key is 32 raw bytes");

using keyV = std::vector<key>;
using keyM = std::vector<keyV>;
using key64 = key[64];
using bits64 = std::uint32_t[64];

struct ctkey
{
  key dest{};
  key mask{};
};
using ctkeyV = std::vector<ctkey>;
using ctkeyM = std::vector<ctkeyV>;

struct ecdhTuple
{
  key mask{};
  key amount{};
};

using zqv_amount = std::uint64_t;

// The RingCT type byte of a signature's base.
enum : std::uint8_t
{
  rct_type_null = 0,
  rct_type_full = 1,
  rct_type_simple = 2,
  rct_type_bulletproof = 3,
  rct_type_bulletproof2 = 4,
  rct_type_clsag = 5,
  rct_type_bulletproof_plus = 6,
  // Shorter spellings the chain basics and archives use.
  type_none = rct_type_null,
  type_full = rct_type_full,
  type_simple = rct_type_simple,
  type_bulletproof = rct_type_bulletproof,
  type_bulletproof_compact = rct_type_bulletproof2,
  type_clsag = rct_type_clsag,
  type_bulletproof_plus = rct_type_bulletproof_plus,
};

// The largest number of amounts one Bulletproof or Bulletproof+ covers.
constexpr std::size_t BULLETPROOF_MAX_OUTPUTS = 16;

struct boroSig
{
  key64 s0{};
  key64 s1{};
  key ee{};
};

struct rangeSig
{
  boroSig asig;
  key64 Ci{};
};

struct mgSig
{
  keyM ss;
  key cc{};
  keyV II;
};

struct clsag
{
  keyV s;
  key c1{};
  key I{};
  key D{};
};

struct Bulletproof
{
  keyV V;
  key A{}, S{}, T1{}, T2{};
  key taux{}, mu{};
  keyV L, R;
  key a{}, b{}, t{};

  template <class Archive> bool do_serialize_object(Archive &ar);
};

struct BulletproofPlus
{
  keyV V;
  key A{}, A1{}, B{};
  key r1{}, s1{}, d1{};
  keyV L, R;

  template <class Archive> bool do_serialize_object(Archive &ar);
};

// The part of a signature a pruned transaction keeps. Its transaction form
// stores no counts: the caller passes the input and output counts.
struct rctSigBase
{
  std::uint8_t type = type_none;
  key message{};
  ctkeyM mixRing;
  keyV pseudoOuts;
  std::vector<ecdhTuple> ecdhInfo;
  ctkeyV outPk;
  zqv_amount txnFee = 0;

  template <class Archive> bool serialize_rctsig_base(Archive &ar, std::uint64_t inputs, std::uint64_t outputs);
  template <class Archive> bool do_serialize_object(Archive &ar);
};

struct rctSigPrunable
{
  std::vector<rangeSig> rangeSigs;
  std::vector<Bulletproof> bulletproofs;
  std::vector<BulletproofPlus> bulletproofs_plus;
  std::vector<mgSig> MGs;
  std::vector<clsag> CLSAGs;
  keyV pseudoOuts;

  template <class Archive>
  bool serialize_rctsig_prunable(Archive &ar, std::uint8_t type, std::uint64_t inputs, std::uint64_t outputs,
                                 std::uint64_t mixin);
  template <class Archive> bool do_serialize_object(Archive &ar);
};

struct rctSig : rctSigBase
{
  rctSigPrunable p;

  template <class Archive> bool do_serialize_object(Archive &ar);
};

// 32 bits wide: stored construction data carries any kind number unread.
enum class RangeProofType : std::uint32_t
{
  borromean = 0,
  bulletproof = 1,
  multi_output_bulletproof = 2,
  padded_bulletproof = 3,
};

struct RCTConfig
{
  RangeProofType range_proof_type = RangeProofType::borromean;
  std::int32_t bp_version = 0;
};

struct multisig_kLRki
{
  key k{}, L{}, R{}, ki{};
};

struct multisig_out
{
  std::vector<key> c;
  std::vector<key> mu_p;
  // The signers' partial commitments; only multisig signing reads them and no
  // stored form carries them.
  std::vector<key> c0;
};

// The identity point: 0x01 then 31 zero bytes.
extern const key I;

bool is_rct_simple(int type);
bool is_rct_bulletproof(int type);
bool is_rct_bulletproof_plus(int type);
bool is_rct_borromean(int type);
bool is_rct_clsag(int type);

// Padded number of amounts a proof of these L and R sizes covers; 0 (after an
// error line) when the sizes are malformed.
std::size_t n_bulletproof_max_amounts_base(std::size_t L_size, std::size_t R_size);
// Real number of amounts (the size of V) after checking it against L and R;
// 0 (after an error line) when malformed.
std::size_t n_bulletproof_amounts_base(std::size_t L_size, std::size_t R_size, std::size_t V_size);

std::size_t n_bulletproof_max_amounts(const Bulletproof &proof);
std::size_t n_bulletproof_amounts(const Bulletproof &proof);
std::size_t n_bulletproof_plus_max_amounts(const BulletproofPlus &proof);
std::size_t n_bulletproof_plus_amounts(const BulletproofPlus &proof);
// Sums over several proofs; 0 when any proof is malformed, the list is empty
// or the sum would reach 2^32 - 1.
std::size_t n_bulletproof_max_amounts(const std::vector<Bulletproof> &proofs);
std::size_t n_bulletproof_amounts(const std::vector<Bulletproof> &proofs);
std::size_t n_bulletproof_plus_max_amounts(const std::vector<BulletproofPlus> &proofs);
std::size_t n_bulletproof_plus_amounts(const std::vector<BulletproofPlus> &proofs);

// Little-endian conversions between an amount, a key and its 64 bits.
void d2h(key &out, std::uint64_t v);
key d2h(std::uint64_t v);
std::uint64_t h2d(const key &k);
void d2b(bits64 out, std::uint64_t v);
std::uint64_t b2d(const bits64 bits);
void h2b(bits64 out, const key &k);
void b2h(key &out, const bits64 bits);

// Debug printers to standard output.
void dp(const key &k);
void dp(const void *data, std::size_t len);
void dp(const keyV &v);
void dp(const keyM &m);
void dp(bool b);
void dp(std::uint64_t v);
void dp(int v);
void dp(const bits64 bits);
void dp(const char *text);
} // namespace rct

namespace std
{
template <> struct hash<rct::key>
{
  size_t operator()(const rct::key &k) const noexcept
  {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
      v = (v << 8) | k.bytes[i];
    return static_cast<size_t>(v);
  }
};
} // namespace std
