// Targets, their compact form, the bytes each algorithm hashes, and the time
// rules of a round.
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include <openssl/evp.h>

#include "common/file_util.h"
#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"
#include "hoxa/hex.h"

namespace cryptonote
{
namespace vorn_htp
{
namespace
{
// 32 bytes of 0xFF when OpenSSL fails: such a hash meets no target below
// 2^256 - 1.
void sha256d(const void *data, std::size_t size, unsigned char *out)
{
  unsigned char once[32], twice[32];
  if (!tools::sha256_digest(data, size, once) || !tools::sha256_digest(once, sizeof(once), twice))
    std::fill(twice, twice + sizeof(twice), 0xff);
  std::memcpy(out, twice, sizeof(twice));
}
}  // namespace

const uint512 &initial_outcomes()
{
  static const uint512 value = uint512(1) << 254;
  return value;
}
const uint512 &lowest_target()
{
  static const uint512 value = uint512(1) << 192;
  return value;
}
// Seven tenths of 2^256, rounded down. The product needs 259 bits before the division, more than a
// 256-bit type holds.
const uint512 &highest_target()
{
  static const uint512 value = (uint512(7) << 256) / 10;
  return value;
}

// The top byte is the length in bytes and the low three bytes are the leading digits. For 2^192
// there are 193 bits, so the size is 25 and the mantissa 0x010000, giving 0x19010000. Lower digits
// are lost, always rounding down.
std::uint32_t compact_target(const uint512 &target)
{
  if (target == 0)
    throw std::domain_error("zero target has no compact form");
  // Every proof header carries one: targets below 2^256 are read from their
  // limbs.
  std::uint64_t t[4];
  if (read_limbs(target, t))
  {
    unsigned top = 3;
    // Ends because zero was refused above. The bit count below also needs a nonzero limb.
    while (t[top] == 0)
      --top;
    const unsigned bits = 64 * top + 64 - static_cast<unsigned>(__builtin_clzll(t[top]));
    std::uint32_t size = (bits + 7) / 8;
    std::uint32_t mantissa = 0;
    if (size <= 3)
      mantissa = static_cast<std::uint32_t>(t[0] << (8 * (3 - size)));
    else
    {
      const unsigned at = 8 * (size - 3), limb = at / 64, shift = at % 64;
      std::uint64_t m = t[limb] >> shift;
      // Past shift 40 fewer than 24 bits remain in this limb, and the next one supplies the rest.
      // For 2^192 the shift is 48 in limb 2, and the mantissa's only set bit comes from limb 3.
      if (shift > 40 && limb < 3)
        m |= t[limb + 1] << (64 - shift);
      mantissa = static_cast<std::uint32_t>(m & 0xffffffu);
    }
    // Bit 23 is the sign in this format, so a mantissa that reaches it moves down a byte. Target
    // 0x80 first gives 0x800000 with size 1, then 0x008000 with size 2.
    if (mantissa & 0x00800000u)
    {
      mantissa >>= 8;
      ++size;
    }
    return (size << 24) + mantissa;
  }
  // The same steps in wide arithmetic for targets that do not fit four limbs. Both branches must
  // agree on the format.
  std::uint32_t size = static_cast<std::uint32_t>((boost::multiprecision::msb(target) + 1 + 7) / 8);
  uint512 m = size <= 3 ? target << (8 * (3 - size)) : target >> (8 * (size - 3));
  std::uint32_t mantissa = static_cast<std::uint32_t>(m & 0xffffffu);
  if (mantissa & 0x00800000u)
  {
    mantissa >>= 8;
    ++size;
  }
  return (size << 24) + mantissa;
}

// Inverse of compact_target up to the digits it dropped: 0x19010000 is 0x010000 shifted left by
// 176 bits, which is 2^192. The sign bit is masked off.
uint512 decode_compact(std::uint32_t compact)
{
  const std::uint32_t mantissa = compact & 0x007fffffu;
  const std::uint32_t exponent = compact >> 24;
  // This bound means an exponent of at most 3, where the mantissa shifts right. It keeps 3 -
  // exponent from wrapping.
  if (compact <= 0x03ffffffu)
    return uint512(mantissa >> (8 * (3 - exponent)));
  return uint512(mantissa) << (8 * (exponent - 3));
}

// The reduction is a percentage and must not exceed 100, as the subtraction is unsigned.
uint512 target_for(const State &state, std::uint32_t algorithm, std::uint32_t reduction)
{
  const uint512 q = scale_target(state.algorithms[algorithm].target, 100, 100u - reduction);
  // meets_target accepts equality, so subtracting one makes q the number of hash values that pass.
  const uint512 t = q - 1;
  if (algorithm == 2)
    return t;
  // The header can state only the compact form, so the target is rounded to what it states: 2^192
  // - 1 becomes 0x1900ffff, or 2^192 - 2^176. The RandomX blob holds no target and keeps the exact
  // value.
  return decode_compact(compact_target(t));
}

// Reads the hash with byte 0 as the least significant. A hash equal to the target passes.
bool meets_target(const crypto::hash &h, const uint512 &target)
{
  uint512 v;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(h.data);
  boost::multiprecision::import_bits(v, p, p + 32, 8, false);
  return v <= target;
}

namespace
{
// These sizes are the exact sums of the fields written below. The writers do no bounds checks, so
// a changed field needs its size changed as well.
constexpr std::size_t tx_size = 117;
constexpr std::size_t header_size = 80;
constexpr std::size_t blob_size = 83;

unsigned char *put(unsigned char *p, std::uint64_t value, unsigned width)
{
  for (unsigned i = 0; i < width; ++i)
    *p++ = static_cast<unsigned char>(value >> (8 * i));
  return p;
}

unsigned char *put_bytes(unsigned char *p, const void *bytes, std::size_t size)
{
  std::memcpy(p, bytes, size);
  return p + size;
}

// Lays out a Bitcoin coinbase transaction with one input and one output of value zero. The
// commitment sits in the input script, which is how the header's hash comes to cover the member.
void fill_transaction(unsigned char *tx, const crypto::hash &commitment, const Proof &proof)
{
  unsigned char *p = put(tx, 1, 4);
  *p++ = 1;
  std::memset(p, 0, 32);
  // Ends the null outpoint. The script length that follows, 0x38 or 56, is the sum of four pushes
  // with their length bytes: 5 + 33 + 9 + 9.
  p = put(p + 32, 0xffffffffu, 4);
  *p++ = 0x38;
  *p++ = 0x04;
  p = put_bytes(p, "VORN", 4);
  *p++ = 0x20;
  p = put_bytes(p, commitment.data, 32);
  *p++ = 0x08;
  // The full 64-bit time is kept here, because the header has room for only its low 32 bits.
  p = put(p, proof.time, 8);
  *p++ = 0x08;
  p = put(p, proof.extra_nonce, 8);
  p = put(p, 0xffffffffu, 4);
  *p++ = 1;
  p = put(p, 0, 8);
  *p++ = 1;
  *p++ = 0x51;
  put(p, 0, 4);
}

// Fills an 80-byte Bitcoin header. The version differs by algorithm. The target must not be zero,
// since compact_target throws on it.
void fill_header(unsigned char *header, std::uint32_t algorithm, const Proof &proof, const uint512 &target,
                 const crypto::hash &previous, const crypto::hash &commitment)
{
  unsigned char tx[tx_size];
  fill_transaction(tx, commitment, proof);
  unsigned char *p = put(header, 0x20000000u + algorithm, 4);
  // The previous hash is written back to front, byte 31 first.
  for (int i = 31; i >= 0; --i)
    *p++ = static_cast<unsigned char>(previous.data[i]);
  // With a single transaction the Merkle root is that transaction's own double SHA-256.
  sha256d(tx, sizeof(tx), p);
  p = put(p + 32, proof.time & 0xffffffffu, 4);
  p = put(p, compact_target(target), 4);
  put(p, proof.nonce, 4);
}

// Has the shape of a Monero hashing blob: two version bytes, a five-byte time and the previous
// hash, which puts the nonce at byte 39. The commitment and the full time follow.
void fill_blob(unsigned char *blob, const Proof &proof, const crypto::hash &previous, const crypto::hash &commitment)
{
  unsigned char *p = blob;
  *p++ = 12;
  *p++ = 12;
  for (unsigned i = 0; i < 5; ++i)
  {
    // The varint is forced to five bytes so that the nonce never moves. Time 300 gives ac 82 80 80
    // 00. Bits above the 35th are missing here but present in the full time at the end.
    const unsigned char group = (proof.time >> (7 * i)) & 0x7f;
    *p++ = i < 4 ? group | 0x80 : group;
  }
  p = put_bytes(p, previous.data, 32);
  p = put(p, proof.nonce, 4);
  p = put_bytes(p, commitment.data, 32);
  put(p, proof.time, 8);
}
}  // namespace

// This and the next two functions return the very bytes that proof_hash works on, because they
// share its fill functions.
std::string bitcoin_transaction(const crypto::hash &commitment, const Proof &proof)
{
  unsigned char tx[tx_size];
  fill_transaction(tx, commitment, proof);
  return std::string(reinterpret_cast<const char *>(tx), sizeof(tx));
}

std::string bitcoin_header(std::uint32_t algorithm, const Proof &proof, const uint512 &target,
                           const crypto::hash &previous, const crypto::hash &commitment)
{
  unsigned char header[header_size];
  fill_header(header, algorithm, proof, target, previous, commitment);
  return std::string(reinterpret_cast<const char *>(header), sizeof(header));
}

std::string randomx_blob(const Proof &proof, const crypto::hash &previous, const crypto::hash &commitment)
{
  unsigned char blob[blob_size];
  fill_blob(blob, proof, previous, commitment);
  return std::string(reinterpret_cast<const char *>(blob), sizeof(blob));
}

namespace
{
// The RandomX hashes computed last, each beside every byte it covers, the
// seed and the blob: nothing else goes into a hash, so an entry answers as
// the hash would on any chain. A proof found here is checked again when its
// round arrives, and a light-mode hash costs tens of milliseconds.
class recent_randomx
{
public:
  // The hash is copied out under the lock, since add may overwrite the entry at any moment.
  bool find(const crypto::hash &seed, const unsigned char *blob, crypto::hash &out) const
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    for (const entry &e : m_entries)
      if (e.filled && e.seed == seed && std::memcmp(e.blob, blob, blob_size) == 0)
      {
        out = e.hash;
        return true;
      }
    return false;
  }

  void add(const crypto::hash &seed, const unsigned char *blob, const crypto::hash &hash)
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    entry &e = m_entries[m_next];
    // The slots form a ring, so the seventeenth entry replaces the first. Equal entries are not
    // merged.
    m_next = (m_next + 1) % m_entries.size();
    e.seed = seed;
    std::memcpy(e.blob, blob, blob_size);
    e.hash = hash;
    e.filled = true;
  }

private:
  struct entry
  {
    crypto::hash seed{};
    unsigned char blob[blob_size] = {};
    crypto::hash hash{};
    bool filled = false;
  };

  mutable std::mutex m_lock;
  std::array<entry, 16> m_entries;
  std::size_t m_next = 0;
};

recent_randomx &recent()
{
  static recent_randomx kept;
  return kept;
}

// With recall unset the hash is computed even if it is held, but it is stored either way, so a
// proof found through proof_hash can later be answered to checked_proof_hash.
crypto::hash randomx_proof_hash(const Proof &proof, const crypto::hash &previous, const crypto::hash &commitment,
                                const crypto::hash &seed, bool recall)
{
  unsigned char blob[blob_size];
  fill_blob(blob, proof, previous, commitment);
  crypto::hash out;
  if (recall && recent().find(seed, blob, out))
    return out;
  // Computed outside the lock, so threads do not wait on each other's hashes. Two of them may
  // compute the same one, which does no harm to the result.
  rx_slow_hash(seed.data, blob, sizeof(blob), out.data);
  recent().add(seed, blob, out);
  return out;
}
}  // namespace

// The target enters only the headers of algorithms 0 and 1, and the seed only RandomX.
crypto::hash proof_hash(std::uint32_t algorithm, const Proof &proof, const uint512 &target,
                        const crypto::hash &previous, const crypto::hash &commitment, const crypto::hash &seed)
{
  crypto::hash out;
  unsigned char *o = reinterpret_cast<unsigned char *>(out.data);
  if (algorithm == 2)
    return randomx_proof_hash(proof, previous, commitment, seed, false);
  unsigned char header[header_size];
  fill_header(header, algorithm, proof, target, previous, commitment);
  if (algorithm == 0)
  {
    sha256d(header, sizeof(header), o);
    return out;
  }
  // The header serves as both password and salt, with N = 1024, r = 1 and p = 1. On failure the
  // hash becomes all 0xff, as in sha256d, and so fails its target instead of passing with leftover
  // bytes.
  if (EVP_PBE_scrypt(reinterpret_cast<const char *>(header), sizeof(header), header, sizeof(header), 1024, 1, 1,
                     1048576, o, 32) != 1)
    std::fill(o, o + 32, 0xff);
  return out;
}

// Only RandomX is looked up. The other algorithms are hashed anew.
crypto::hash checked_proof_hash(std::uint32_t algorithm, const Proof &proof, const uint512 &target,
                                const crypto::hash &previous, const crypto::hash &commitment, const crypto::hash &seed)
{
  if (algorithm == 2)
    return randomx_proof_hash(proof, previous, commitment, seed, true);
  return proof_hash(algorithm, proof, target, previous, commitment, seed);
}

// Needs at least one held time. For an even count it takes the upper of the middle two: 10, 20,
// 30, 40 gives 30. Unsorted times are ordered in a copy, as the state is const.
std::uint64_t median_time(const State &state)
{
  // A replay appends each round's time above the one before: the window is
  // already in order. A state built by hand may not be.
  const std::vector<std::uint64_t> &held = state.round_times;
  if (std::is_sorted(held.begin(), held.end()))
    return held[held.size() / 2];
  std::vector<std::uint64_t> times = held;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// Each member's time must lie strictly above the median. A round without all three members must
// also keep a minimum distance from the last round. round_time has to equal the latest member
// time.
bool check_times(const State &state, const Round &round, std::uint64_t round_time)
{
  const std::uint64_t median = median_time(state);
  std::uint64_t latest = 0;
  bool ok = true;
  for (std::uint32_t a = 0; a < 3; ++a)
  {
    if (!(round.mask & (1u << a)))
      continue;
    const std::uint64_t t = round.proofs[a].time;
    if (t <= median)
      ok = false;
    if (round.mask != 7 && t < state.last_round_time + min_partial_spacing)
      ok = false;
    latest = std::max(latest, t);
  }
  return ok && round_time == latest;
}

// Writes the target in hex, most significant byte first. The export drops leading zero bytes, so
// the front is padded: 2^192 exports as 25 bytes and gets 7 zeros, for 64 digits.
std::string target_text(const uint512 &target)
{
  std::vector<std::uint8_t> bytes;
  boost::multiprecision::export_bits(target, std::back_inserter(bytes), 8, true);
  if (bytes.size() < 32)
    bytes.insert(bytes.begin(), 32 - bytes.size(), 0);
  return hoxa::to_hex::string({bytes.data(), bytes.size()});
}
}  // namespace vorn_htp
}  // namespace cryptonote
