// RingCT records: the values a RingCT signature carries and the capacity of
// its range proofs. The arithmetic lives elsewhere.
#pragma once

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
  type_none = 0,
  type_full = 1,
  type_simple = 2,
  type_bulletproof = 3,
  type_bulletproof_compact = 4,
  type_clsag = 5,
  type_bulletproof_plus = 6,
};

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
};

// The identity point: 0x01 then 31 zero bytes.
extern const key I;

// How many output amounts the proofs can cover together; 0 (after an error
// record) when a proof is malformed or the sum would not fit.
std::uint64_t n_bulletproof_max_amounts(const std::vector<Bulletproof> &proofs);
std::uint64_t n_bulletproof_plus_max_amounts(const std::vector<BulletproofPlus> &proofs);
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
