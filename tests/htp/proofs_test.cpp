// Targets, compact forms, proof bytes and hashes, checked against the Python
// reference and the libraries as linked.
#include <random>

#include <openssl/evp.h>

#include <randomx.h>
#include "htp_fixture.h"

using namespace htptest;

namespace
{
// The one is widened to 512 bits before the shift, so the result is exact for exponents up to 511.
// A shift on a plain int would lose the high bits.
uint512 pow2(unsigned n) { return uint512(1) << n; }

// All three algorithms get the same target, so a test can vary the algorithm alone and know that a
// different result comes from target_for and not from the input.
State with_target(const uint512 &t)
{
  State s;
  for (AlgorithmState &a : s.algorithms)
    a.target = t;
  return s;
}
}  // namespace

TEST(HtpTargets, CompactForms)
{
  // A compact form has the length in bytes on top and the three leading bytes below it: 0x123456
  // is three bytes long, which gives 03 and then 123456.
  EXPECT_EQ(compact_target(0x123456), 0x03123456u);
  // The top bit of the mantissa is a sign in this format. 0x800000 would set it, so the mantissa
  // moves down one byte to 0x008000 and the length grows to 4: 0x8000 * 256 = 0x800000.
  EXPECT_EQ(compact_target(0x800000), 0x04008000u);
  // 2^254 fills 32 bytes, 0x20. The mantissa 0x400000 is 2^22, and 29 more bytes add 232 bits: 22
  // + 232 = 254.
  EXPECT_EQ(compact_target(pow2(254)), 0x20400000u);
  // Values shorter than three bytes are padded on the right, so 0x12 becomes 0x120000 with length
  // 1, and decoding shifts it back down by two bytes.
  EXPECT_EQ(compact_target(0x12), 0x01120000u);
  EXPECT_EQ(decode_compact(0x03123456), uint512(0x123456));
  EXPECT_EQ(decode_compact(0x04008000), uint512(0x800000));
  EXPECT_EQ(decode_compact(0x01120000), uint512(0x12));
  // Zero has no leading byte to build a mantissa from, so it is refused with an exception. Callers
  // have to keep zero away from this function.
  EXPECT_THROW(compact_target(0), std::domain_error);
}

TEST(HtpTargets, TargetForMatchesTheReference)
{
  const std::vector<uint512> targets = {pow2(254), pow2(192), highest_target(), uint512(0x123456789abcdefull) << 180,
                                        uint512(1)};
  std::string commands;
  struct row
  {
    uint512 t;
    std::uint32_t a, r;
  };
  std::vector<row> rows;
  for (const uint512 &t : targets)
    for (std::uint32_t a : {0u, 1u, 2u})
      for (std::uint32_t r : {0u, 18u, 25u, 30u})
      {
        // A target of 1 stays 1 at each reduction used here, since even 100 / 70 rounds down to 1,
        // and subtracting one leaves zero. Algorithm 2 does not go through the compact form, so it
        // can keep this row.
        if (t == 1 && a != 2)
          continue;  // q - 1 = 0 has no compact form
        rows.push_back({t, a, r});
        commands += "target_for " + hex(t) + " " + std::to_string(a) + " " + std::to_string(r) + "\n";
        commands += "compact " + hex(t) + "\n";
      }
  const std::vector<std::string> out = oracle(commands);
  // Two commands went out for each row, so the answers for row i are at 2i and 2i + 1. The count
  // is asserted first because the loop indexes without a check.
  ASSERT_EQ(out.size(), 2 * rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
  {
    EXPECT_EQ(hex(target_for(with_target(rows[i].t), rows[i].a, rows[i].r)), out[2 * i])
        << hex(rows[i].t) << " " << rows[i].a << " " << rows[i].r;
    // Eight hex digits and the terminator. The zero padding matters, as a compact form with a
    // short length byte such as 0x03123456 would otherwise lose its leading digit.
    char compact[9];
    std::snprintf(compact, sizeof(compact), "%08x", compact_target(rows[i].t));
    EXPECT_EQ(compact, out[2 * i + 1]);
  }
}

TEST(HtpTargets, TargetForEdges)
{
  const State initial;
  // The target is t * 100 / (100 - r), rounded down, less one. With no reduction, algorithm 2 gets
  // 2^254 - 1 in full precision.
  EXPECT_EQ(target_for(initial, 2, 0), pow2(254) - 1);
  // Algorithms 0 and 1 get the same value cut to its compact form: 2^254 - 1 opens with the bytes
  // 3f ff ff, 29 bytes follow, and these become zero, hence the shift by 232.
  EXPECT_EQ(target_for(initial, 0, 0), uint512(0x3fffff) << 232);
  EXPECT_EQ(target_for(initial, 1, 0), uint512(0x3fffff) << 232);
  // A reduction of 30 divides by 70 and so raises the target by about 43 percent. The product is
  // taken before the division, since dividing first would round away more.
  EXPECT_EQ(target_for(initial, 2, 30), pow2(254) * 100 / 70 - 1);
  EXPECT_EQ(target_text(target_for(initial, 2, 0)), "3" + std::string(63, 'f'));
  // q = 0 wraps to 2^512 - 1.
  EXPECT_EQ(target_for(with_target(0), 2, 0), uint512(0) - 1);
}

// The limb arithmetic of the replay and the proofs against Python's integers,
// over values of every size around the limb edges and the target clamps.
TEST(HtpTargets, WideArithmeticMatchesTheReference)
{
  // The fixed seed makes each run test the same values, so a mismatch can be reproduced.
  std::mt19937_64 random(58);
  std::vector<uint512> values = {1, 2, pow2(64) - 1, pow2(192) - 1, pow2(192), pow2(192) + 1, pow2(193) - 1,
                                 pow2(254), pow2(255), pow2(255) + 1, pow2(256) - 2, pow2(256) - 1, pow2(256),
                                 highest_target(), (pow2(64) - 1) << 192, pow2(511)};
  for (unsigned bits : {1u, 63u, 64u, 65u, 128u, 191u, 192u, 193u, 200u, 222u, 223u, 224u, 240u, 254u, 255u, 256u,
                        257u, 320u, 511u})
    for (int i = 0; i < 4; ++i)
    {
      // Eight random limbs fill 512 bits, the mask keeps the low part, and setting the top bit
      // gives the value exactly the wanted length. It also keeps the value from being zero, which
      // compact_target would refuse.
      uint512 v = 0;
      for (unsigned limb = 0; limb < 8; ++limb)
        v |= uint512(random()) << (64 * limb);
      v &= pow2(bits) - 1;
      values.push_back(v | pow2(bits - 1));
    }
  // 154980 is 180 seconds at 861 clock units each, and f is six of them. The first three factors
  // are then 15/16, 9/8 and 1, the slowest, fastest and neutral moves of a target. The pairs
  // 100/70 and 100/82 are reductions of 30 and 18, and the others push numerator and denominator
  // to the edges of 32 and 64 bits.
  const std::uint64_t f = 6 * 154980;
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> factors = {
      {7 * f + f / 2, 8 * f}, {9 * f, 8 * f}, {8 * f, 8 * f}, {100, 70}, {100, 82}, {1, 3},
      {~std::uint64_t(0), 1}, {1, ~std::uint64_t(0)}, {(1ull << 63) + 1, 1ull << 63}, {5, (1ull << 32) + 1}};
  std::string commands;
  for (const uint512 &v : values)
  {
    for (const auto &[n, d] : factors)
      commands += "scale " + hex(v) + " " + std::to_string(n) + " " + std::to_string(d) + "\n";
    // Difficulty is checked as 2^256 over the value, and work as 2^286 over the value plus one. So
    // a target of 2^254 - 1 has a work of 2^286 / 2^254 = 2^32.
    commands += "power_over 256 " + hex(v) + "\n";
    commands += "power_over 286 " + hex(v + 1) + "\n";
    commands += "compact " + hex(v) + "\n";
  }
  const std::vector<std::string> out = oracle(commands);
  ASSERT_EQ(out.size(), values.size() * (factors.size() + 3));
  // One running index walks the answers, so the checks below must follow the order of the commands
  // above: all factors, then difficulty, work and compact form. Adding a command to one loop means
  // adding a check to the other and changing the count.
  std::size_t at = 0;
  for (const uint512 &v : values)
  {
    for (const auto &[n, d] : factors)
      EXPECT_EQ(hex(scale_target(v, n, d)), out[at++]) << hex(v) << " * " << n << " / " << d;
    EXPECT_EQ(hex(difficulty_of(v)), out[at++]) << hex(v);
    EXPECT_EQ(hex(work_of(v)), out[at++]) << hex(v);
    char compact[9];
    std::snprintf(compact, sizeof(compact), "%08x", compact_target(v));
    EXPECT_EQ(compact, out[at++]) << hex(v);
  }
}

TEST(HtpTargets, HashAgainstTarget)
{
  crypto::hash zero{};
  EXPECT_TRUE(meets_target(zero, 0));
  crypto::hash h{};
  // The hash is read as a little-endian number: bytes 0 and 1 give 0x1234, and byte 31 gives
  // 2^248.
  h.data[0] = 0x34;
  h.data[1] = 0x12;
  h.data[31] = 0x01;
  const uint512 value = (uint512(1) << 248) + 0x1234;
  EXPECT_TRUE(meets_target(h, value));
  // The comparison includes equality: a hash equal to the target meets it, and a target one lower
  // fails.
  EXPECT_TRUE(meets_target(h, value + 1));
  EXPECT_FALSE(meets_target(h, value - 1));
}

TEST(HtpProofs, BytesAndHashesMatchTheReference)
{
  struct row
  {
    std::uint32_t algorithm;
    Proof proof;
    uint512 target;
  };
  // The rows put distinct bytes in the fields so that swapped or reversed ones show up. Times go
  // past 32 bits, and the last one, 2^35 + 5, is more than a five-byte varint can hold, yet the
  // blob must still be 83 bytes long.
  const std::vector<row> rows = {
      {0, {1700000000, 0, 0}, pow2(254) - 1},
      {0, {0x1122334455667788ull, 0xdeadbeef, 0x0102030405060708ull}, uint512(0x3fffff) << 232},
      {1, {1700000000, 7, 9}, pow2(254) - 1},
      {1, {253402300799ull, 0xffffffffu, ~0ull}, uint512(0x123456) << 100},
      {2, {1700000000, 0, 0}, pow2(254) - 1},
      {2, {(1ull << 35) + 5, 0x01020304, 0}, pow2(254) - 1},
  };
  const crypto::hash previous = hash_of("previous");
  const crypto::hash commitment = hash_of("commitment");
  const crypto::hash seed = hash_of("seed");
  std::string commands;
  for (const row &r : rows)
    commands += "proof " + std::to_string(r.algorithm) + " " + std::to_string(r.proof.time) + " " +
                std::to_string(r.proof.nonce) + " " + std::to_string(r.proof.extra_nonce) + " " + hex(r.target) + " " +
                hex(previous) + " " + hex(commitment) + " " + hex(seed) + "\n";
  const std::vector<std::string> out = oracle(commands);
  ASSERT_EQ(out.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
  {
    // An answer is three words: the transaction, the hashed bytes and the hash. The transaction
    // word is read for algorithm 2 as well, to keep the other two in place, but is not compared
    // there.
    std::istringstream words(out[i]);
    std::string tx, bytes, hash;
    words >> tx >> bytes >> hash;
    const row &r = rows[i];
    // The intermediate bytes are compared before the final hash, so a failure tells whether the
    // layout or the hashing is at fault.
    if (r.algorithm == 2)
    {
      const std::string blob = randomx_blob(r.proof, previous, commitment);
      EXPECT_EQ(blob.size(), 83u);
      EXPECT_EQ(hex(blob), bytes) << i;
    }
    else
    {
      EXPECT_EQ(bitcoin_transaction(commitment, r.proof).size(), 117u);
      EXPECT_EQ(hex(bitcoin_transaction(commitment, r.proof)), tx) << i;
      EXPECT_EQ(bitcoin_header(r.algorithm, r.proof, r.target, previous, commitment).size(), 80u);
      EXPECT_EQ(hex(bitcoin_header(r.algorithm, r.proof, r.target, previous, commitment)), bytes) << i;
    }
    EXPECT_EQ(hex(proof_hash(r.algorithm, r.proof, r.target, previous, commitment, seed)), hash) << i;
  }
}

// A check answers a RandomX proof from the hashes computed lately only when
// the seed and the blob both match: every answer is the reference's,
// whatever was hashed before it.
TEST(HtpProofs, CheckedHashesMatchTheReferenceWhateverCameBefore)
{
  struct row
  {
    std::uint32_t algorithm;
    Proof proof;
    crypto::hash previous, seed;
  };
  const uint512 target = pow2(254) - 1;
  const crypto::hash previous = hash_of("previous"), other_previous = hash_of("other previous");
  const crypto::hash commitment = hash_of("commitment");
  const crypto::hash seed = hash_of("seed"), other_seed = hash_of("other seed");
  // Rows 1 to 3 each differ from row 0 in one thing: the nonce, the previous hash, or the seed.
  // The last two repeat its proof under other algorithms, so an answer kept for RandomX must not
  // be given for them.
  const std::vector<row> rows = {
      {2, {1700000000, 3, 0}, previous, seed},  // hashed before the checks
      {2, {1700000000, 4, 0}, previous, seed},
      {2, {1700000000, 3, 0}, other_previous, seed},
      {2, {1700000000, 3, 0}, previous, other_seed},
      {1, {1700000000, 3, 0}, previous, seed},
      {0, {1700000000, 3, 0}, previous, seed},
  };
  std::string commands;
  for (const row &r : rows)
    commands += "proof " + std::to_string(r.algorithm) + " " + std::to_string(r.proof.time) + " " +
                std::to_string(r.proof.nonce) + " 0 " + hex(target) + " " + hex(r.previous) + " " + hex(commitment) +
                " " + hex(r.seed) + "\n";
  const std::vector<std::string> out = oracle(commands);
  ASSERT_EQ(out.size(), rows.size());
  std::vector<std::string> expected;
  for (const std::string &line : out)
  {
    std::istringstream words(line);
    std::string tx, bytes, hash;
    words >> tx >> bytes >> hash;
    expected.push_back(hash);
  }
  EXPECT_EQ(hex(proof_hash(2, rows[0].proof, target, previous, commitment, seed)), expected[0]);
  // The second pass finds every RandomX row among the hashes computed lately.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
      const row &r = rows[i];
      EXPECT_EQ(hex(checked_proof_hash(r.algorithm, r.proof, target, r.previous, commitment, r.seed)), expected[i])
          << pass << " " << i;
    }
}

TEST(HtpProofs, RandomxBlobOpening)
{
  // Two bytes 0c come first, then the time as a varint of seven bits a byte, lowest first:
  // 1700000000 becomes 80 e2 cf aa 06. That makes the seven bytes compared.
  const std::string blob = randomx_blob({1700000000, 0, 0}, {}, {});
  EXPECT_EQ(hex(blob.substr(0, 7)), "0c0c80e2cfaa06");
}

// The libraries as linked, against their published vectors.
TEST(HtpProofs, LinkedLibrariesMeetTheirVectors)
{
  const std::vector<std::string> out = oracle("scrypt_rfc\nrandomx_vector\n");
  ASSERT_EQ(out.size(), 2u);
  const std::string rfc7914 =
      "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
      "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906";
  EXPECT_EQ(out[0], rfc7914);
  unsigned char key[64];
  // The parameters are N = 16, r = 1 and p = 1 with 64 bytes of output. A memory limit of 0
  // selects OpenSSL's default, and a return of 1 means success.
  ASSERT_EQ(EVP_PBE_scrypt("", 0, reinterpret_cast<const unsigned char *>(""), 0, 16, 1, 1, 0, key, 64), 1);
  EXPECT_EQ(hoxa::to_hex::string({key, 64}), rfc7914);

  const std::string randomx = "639183aae1bf4c9a35884cb46b09cad9175f04efd7684e7262a0ac1c2f0b4e3f";
  EXPECT_EQ(out[1], randomx);
  // The recommended flags do not ask for the full dataset, so the machine runs from the cache
  // alone and the dataset pointer below can be null. Cache and machine are given the same flags,
  // since both depend on the choice of compiled or interpreted code.
  randomx_flags flags = randomx_get_flags();
  randomx_cache *cache = randomx_alloc_cache(flags);
  ASSERT_NE(cache, nullptr);
  // The lengths 12 and 14 leave out the terminators, which are not part of the published inputs.
  randomx_init_cache(cache, "test key 000", 12);
  randomx_vm *vm = randomx_create_vm(flags, cache, nullptr);
  ASSERT_NE(vm, nullptr);
  unsigned char hash[32];
  randomx_calculate_hash(vm, "This is a test", 14, hash);
  // The machine reads the cache, so it is destroyed first.
  randomx_destroy_vm(vm);
  randomx_release_cache(cache);
  EXPECT_EQ(hoxa::to_hex::string({hash, 32}), randomx);
}

TEST(HtpTimes, MedianAndRules)
{
  State s;
  // The times are deliberately out of order: sorted they are 10, 20, 40, 50, and index 4 / 2 picks
  // 40.
  s.round_times = {50, 10, 40, 20};
  EXPECT_EQ(median_time(s), 40u);  // the upper middle
  s.round_times = {30, 10, 20};
  EXPECT_EQ(median_time(s), 20u);

  State t;
  t.last_round_time = 1000;
  t.round_times = {1000};
  // Mask 6 leaves out algorithm 0, which makes the round partial. Such a round must come at least
  // 180 seconds after the latest one, so 1180 passes and 1179 fails below, while a full round may
  // come after 100.
  Round partial = round_at(6, 1100);
  EXPECT_FALSE(check_times(t, partial, 1100));  // 100 s after the latest round
  Round full = round_at(7, 1100);
  EXPECT_TRUE(check_times(t, full, 1100));
  // Proofs dated 1100 fail against a time of 1099. The mixed round shows that the other direction
  // is allowed, with one proof at 1050 under a time of 1100.
  EXPECT_FALSE(check_times(t, full, 1099));
  EXPECT_TRUE(check_times(t, round_at(6, 1180), 1180));
  EXPECT_FALSE(check_times(t, round_at(6, 1179), 1179));
  Round mixed = round_at(7, 1100);
  mixed.proofs[0].time = 1000;  // not above the median
  EXPECT_FALSE(check_times(t, mixed, 1100));
  mixed.proofs[0].time = 1050;
  EXPECT_TRUE(check_times(t, mixed, 1100));
}
