// Targets, their compact form, the bytes each algorithm hashes, and the time
// rules of a round.
#include <algorithm>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_core/vorn_htp_internal.h"
#include "hoxa/hex.h"

namespace cryptonote
{
namespace vorn_htp
{
namespace
{
void sha256d(const void *data, std::size_t size, unsigned char *out)
{
  unsigned char once[SHA256_DIGEST_LENGTH];
  SHA256(static_cast<const unsigned char *>(data), size, once);
  SHA256(once, sizeof(once), out);
}
}  // namespace

uint512 initial_outcomes() { return uint512(1) << 254; }
uint512 lowest_target() { return uint512(1) << 192; }
// Seven tenths of 2^256, rounded down; the shifted value needs more than 256 bits, which the wide
// type provides.
uint512 highest_target() { return (uint512(7) << 256) / 10; }

// Packs a target as its byte length in the top byte and its three leading bytes below, dropping
// the rest. 0x123456789a has length 5 and mantissa 0x123456, giving 0x05123456.
std::uint32_t compact_target(const uint512 &target)
{
  if (target == 0)
    throw std::domain_error("zero target has no compact form");
  std::uint32_t size = static_cast<std::uint32_t>((boost::multiprecision::msb(target) + 1 + 7) / 8);
  uint512 m = size <= 3 ? target << (8 * (3 - size)) : target >> (8 * (size - 3));
  std::uint32_t mantissa = static_cast<std::uint32_t>(m & 0xffffffu);
  // Bit 23 is the sign bit of Bitcoin's compact form, so a mantissa that reaches it moves down one
  // byte: 0x800000 becomes 0x04008000, not 0x03800000.
  if (mantissa & 0x00800000u)
  {
    mantissa >>= 8;
    ++size;
  }
  return (size << 24) + mantissa;
}

uint512 decode_compact(std::uint32_t compact)
{
  const std::uint32_t mantissa = compact & 0x007fffffu;
  const std::uint32_t exponent = compact >> 24;
  // Exponents up to 3 shift right, because exponent - 3 would wrap below zero in the other branch.
  // 0x05123456 takes the other one and gives 0x1234560000.
  if (compact <= 0x03ffffffu)
    return uint512(mantissa >> (8 * (3 - exponent)));
  return uint512(mantissa) << (8 * (exponent - 3));
}

// Raises the stored target by the reduction, which must be below 100: a target of 1000 with a
// reduction of 20 gives 100000 / 80 - 1 = 1249.
uint512 target_for(const State &state, std::uint32_t algorithm, std::uint32_t reduction)
{
  const uint512 x = state.algorithms[algorithm].target * 100;
  const uint512 q = x / (100 - reduction);
  const uint512 t = q - 1;
  // Algorithm 2 hashes no target, so it keeps full precision. The others carry the compact form in
  // their header, and rounding here makes the hash face exactly the target the header states.
  if (algorithm == 2)
    return t;
  return decode_compact(compact_target(t));
}

// Reads the hash as a little-endian number, so its last byte weighs most; a hash equal to the
// target passes.
bool meets_target(const crypto::hash &h, const uint512 &target)
{
  uint512 v;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(h.data);
  boost::multiprecision::import_bits(v, p, p + 32, 8, false);
  return v <= target;
}

// Builds a 117-byte coinbase transaction whose input script carries the commitment, the full
// 64-bit time and the extra nonce, so changing one of them changes the txid.
std::string bitcoin_transaction(const crypto::hash &commitment, const Proof &proof)
{
  std::string tx;
  tx.reserve(117);
  put_le(tx, 1, 4);
  tx.push_back(1);
  tx.append(32, '\0');
  put_le(tx, 0xffffffffu, 4);
  // The script length, 56 bytes: 5 for the tag, 33 for the commitment and 9 each for time and
  // extra nonce, length bytes included.
  tx.push_back(0x38);
  tx.push_back(0x04);
  tx += "VORN";
  tx.push_back(0x20);
  tx += hash_bytes(commitment);
  tx.push_back(0x08);
  put_le(tx, proof.time, 8);
  tx.push_back(0x08);
  put_le(tx, proof.extra_nonce, 8);
  put_le(tx, 0xffffffffu, 4);
  tx.push_back(1);
  put_le(tx, 0, 8);
  tx.push_back(1);
  tx.push_back(0x51);
  put_le(tx, 0, 4);
  return tx;
}

std::string bitcoin_header(std::uint32_t algorithm, const Proof &proof, const uint512 &target,
                           const crypto::hash &previous, const crypto::hash &commitment)
{
  const std::string tx = bitcoin_transaction(commitment, proof);
  unsigned char txid[SHA256_DIGEST_LENGTH];
  sha256d(tx.data(), tx.size(), txid);
  std::string header;
  header.reserve(80);
  put_le(header, 0x20000000u + algorithm, 4);
  std::string prev = hash_bytes(previous);
  std::reverse(prev.begin(), prev.end());
  header += prev;
  // With a single transaction in the block, its txid is the merkle root.
  header.append(reinterpret_cast<const char *>(txid), sizeof(txid));
  // Only the low 32 bits fit here; the whole time is bound through the coinbase transaction.
  put_le(header, proof.time & 0xffffffffu, 4);
  put_le(header, compact_target(target), 4);
  put_le(header, proof.nonce, 4);
  return header;
}

std::string randomx_blob(const Proof &proof, const crypto::hash &previous, const crypto::hash &commitment)
{
  std::string blob;
  blob.reserve(83);
  blob.push_back(12);
  blob.push_back(12);
  // The time is a varint padded to five bytes, with the continuation bit on the first four, so the
  // nonce stays at offset 39. A time of 1 becomes 81 80 80 80 00.
  for (unsigned i = 0; i < 5; ++i)
  {
    const unsigned char group = (proof.time >> (7 * i)) & 0x7f;
    blob.push_back(static_cast<char>(i < 4 ? group | 0x80 : group));
  }
  blob += hash_bytes(previous);
  put_le(blob, proof.nonce, 4);
  blob += hash_bytes(commitment);
  put_le(blob, proof.time, 8);
  return blob;
}

crypto::hash proof_hash(std::uint32_t algorithm, const Proof &proof, const uint512 &target,
                        const crypto::hash &previous, const crypto::hash &commitment, const crypto::hash &seed)
{
  crypto::hash out;
  if (algorithm == 2)
  {
    const std::string blob = randomx_blob(proof, previous, commitment);
    rx_slow_hash(seed.data, blob.data(), blob.size(), out.data);
    return out;
  }
  const std::string header = bitcoin_header(algorithm, proof, target, previous, commitment);
  unsigned char *o = reinterpret_cast<unsigned char *>(out.data);
  if (algorithm == 0)
  {
    sha256d(header.data(), header.size(), o);
    return out;
  }
  // The header serves as both password and salt. If scrypt fails, the hash becomes the largest
  // 256-bit value, which exceeds a target below 2^256 - 1.
  if (EVP_PBE_scrypt(header.data(), header.size(), reinterpret_cast<const unsigned char *>(header.data()),
                     header.size(), 1024, 1, 1, 1048576, o, 32) != 1)
    std::fill(o, o + 32, 0xff);
  return out;
}

// Sorts a copy, because the window itself must stay in round order. An even count yields the upper
// middle value, and the window must not be empty.
std::uint64_t median_time(const State &state)
{
  std::vector<std::uint64_t> times = state.round_times;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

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
    // A partial round must also keep a minimum distance from the previous round; a full one only
    // has to pass the median.
    if (round.mask != 7 && t < state.last_round_time + min_partial_spacing)
      ok = false;
    latest = std::max(latest, t);
  }
  return ok && round_time == latest;
}

std::string target_text(const uint512 &target)
{
  std::vector<std::uint8_t> bytes;
  boost::multiprecision::export_bits(target, std::back_inserter(bytes), 8, true);
  // Leading zero bytes are lost in the export, so they are put back to make at least 32 bytes.
  if (bytes.size() < 32)
    bytes.insert(bytes.begin(), 32 - bytes.size(), 0);
  return hoxa::to_hex::string({bytes.data(), bytes.size()});
}
}  // namespace vorn_htp
}  // namespace cryptonote
