/*
 * Checks single-key signatures, transaction proofs and ring signatures in two directions. Values
 * made by testref::run from seeded random inputs, exchanged as lines of hex, must pass the check
 * functions, and so must values from the generate functions. Accepted values are then altered in
 * one respect, such as a flipped bit, another key or a scalar raised by l, and must be refused.
 * The tests share no state: each seeds its own generator, and the order of draws fixes the inputs,
 * so an added draw changes those after it.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "key_helpers.h"

using namespace testkeys;

namespace
{
// The group order l, lowest byte first, which is the order in which plus_l carries.
const char kL[] = "edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010";

// Runs of whitespace collapse, so an empty field would vanish and shift those after it. An absent
// value therefore needs a visible mark, as "-" is for B in the proofs.
std::vector<std::string> split(const std::string &line)
{
  std::istringstream is(line);
  std::vector<std::string> out;
  std::string w;
  while (is >> w)
    out.push_back(w);
  return out;
}

// c + l keeps the value mod l but is not canonical.
crypto::ec_scalar plus_l(const crypto::ec_scalar &c)
{
  crypto::ec_scalar out;
  const auto l = testref::unhex(kL);
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i)
  {
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise be added as a
    // negative number. With c.data[0] = 0x20 the sum is 0x20 + 0xed = 0x10d, which stores 0x0d and
    // carries 1.
    const unsigned v = static_cast<unsigned char>(c.data[i]) + l[i] + carry;
    out.data[i] = static_cast<char>(v);
    carry = v >> 8;
  }
  // A carry out of byte 31 would be dropped. For a reduced c there is none, since c + l stays
  // below 2l and so below 2^254.
  return out;
}
} // namespace

TEST(Signatures, IndependentlyMadeSignaturesVerifyAndMutationsFail)
{
  std::mt19937_64 rng(31);
  std::string input;
  std::vector<crypto::hash> msgs;
  for (int i = 0; i < 6; ++i)
  {
    msgs.push_back(random_hash(rng));
    // The message is kept in msgs because the reply does not repeat it; reply line i is matched to
    // msgs[i] by position only.
    input += hex(msgs.back()) + " " + hex(random_secret(rng)) + " " + hex(random_secret(rng)) + "\n";
  }
  const auto lines = testref::run("sign", input);
  ASSERT_EQ(lines.size(), msgs.size());
  for (size_t i = 0; i < lines.size(); ++i)
  {
    // Reply fields are the public key, c and r.
    const auto f = split(lines[i]);
    const auto P = from_hex<crypto::public_key>(f[0]);
    crypto::signature sig;
    sig.c = from_hex<crypto::ec_scalar>(f[1]);
    sig.r = from_hex<crypto::ec_scalar>(f[2]);
    EXPECT_TRUE(crypto::check_signature(msgs[i], P, sig));

    // Each case owns full copies of the message, key and signature, so altering one part leaves
    // the others as they were accepted.
    struct mutation
    {
      const char *what;
      crypto::hash msg;
      crypto::public_key key;
      crypto::signature sig;
    };
    std::vector<mutation> bad;
    // The reference points into bad and lasts only until the next push_back, so every use below is
    // finished within its own statement.
    auto add = [&](const char *what) -> mutation & {
      bad.push_back({what, msgs[i], P, sig});
      return bad.back();
    };
    add("message").msg.data[0] ^= 1;
    add("key").key = public_of(random_secret(rng));
    add("invalid key").key.data[31] = static_cast<char>(0xff);
    add("c bit").sig.c.data[3] ^= 4;
    add("r bit").sig.r.data[30] ^= 1;
    add("c zero").sig.c = crypto::ec_scalar{};
    // Adding l does not change the value mod l, so the refusal of this case and the next has to
    // come from the encoding, not from the arithmetic.
    add("c plus l").sig.c = plus_l(sig.c);
    add("r plus l").sig.r = plus_l(sig.r);
    add("swapped").sig = crypto::signature{sig.r, sig.c};
    for (const auto &m : bad)
      EXPECT_FALSE(crypto::check_signature(m.msg, m.key, m.sig)) << m.what;
  }
}

TEST(Signatures, OwnSignaturesVerifyAndIdentityCommitmentIsRefused)
{
  std::mt19937_64 rng(32);
  const crypto::secret_key x = random_secret(rng);
  const crypto::public_key P = public_of(x);
  const crypto::hash msg = random_hash(rng);
  crypto::signature sig;
  crypto::generate_signature(msg, P, x, sig);
  EXPECT_TRUE(crypto::check_signature(msg, P, sig));

  // r = -c·x makes c·P + r·G the identity.
  crypto::signature forged;
  forged.c = sig.c;
  // sc_mulsub gives its last argument minus the product of the two before it, so a zero there
  // leaves -c·x mod l.
  const crypto::ec_scalar zero{};
  sc_mulsub(reinterpret_cast<unsigned char *>(forged.r.data), reinterpret_cast<const unsigned char *>(forged.c.data),
            reinterpret_cast<const unsigned char *>(x.data), reinterpret_cast<const unsigned char *>(zero.data));
  EXPECT_FALSE(crypto::check_signature(msg, P, forged));
}

TEST(TxProofs, IndependentlyMadeProofsVerifyOnlyAsTheirVersionAndKeys)
{
  std::mt19937_64 rng(33);
  std::string input;
  std::vector<crypto::hash> msgs;
  std::vector<int> versions;
  // Four cases in a fixed order: index 0 is version 1 without B, 1 is version 1 with B, 2 and 3
  // are the same for version 2. The index printed on failure can be read back this way.
  for (int version : {1, 2})
    for (bool with_b : {false, true})
    {
      msgs.push_back(random_hash(rng));
      versions.push_back(version);
      // Six fields on every line; "-" holds the place of the third secret when there is no B.
      input += std::to_string(version) + " " + hex(msgs.back()) + " " + hex(random_secret(rng)) + " " +
               hex(random_secret(rng)) + " " + (with_b ? hex(random_secret(rng)) : std::string("-")) + " " +
               hex(random_secret(rng)) + "\n";
    }
  const auto lines = testref::run("txproof", input);
  ASSERT_EQ(lines.size(), msgs.size());
  for (size_t i = 0; i < lines.size(); ++i)
  {
    // Reply fields are R, A, B or "-", D, c and r.
    const auto f = split(lines[i]);
    const auto R = from_hex<crypto::public_key>(f[0]), A = from_hex<crypto::public_key>(f[1]),
               D = from_hex<crypto::public_key>(f[3]);
    std::optional<crypto::public_key> B;
    if (f[2] != "-")
      B = from_hex<crypto::public_key>(f[2]);
    crypto::signature sig;
    sig.c = from_hex<crypto::ec_scalar>(f[4]);
    sig.r = from_hex<crypto::ec_scalar>(f[5]);
    const int v = versions[i];
    EXPECT_TRUE(crypto::check_tx_proof(msgs[i], R, A, B, D, sig, v)) << i;
    // 3 - v turns version 1 into 2 and 2 into 1, so each proof is tried as the other version.
    EXPECT_FALSE(crypto::check_tx_proof(msgs[i], R, A, B, D, sig, 3 - v)) << i;
    EXPECT_FALSE(crypto::check_tx_proof(msgs[i], R, A, B, D, sig, 0));
    EXPECT_FALSE(crypto::check_tx_proof(msgs[i], R, A, B, D, sig, 3));
    EXPECT_FALSE(crypto::check_tx_proof(msgs[i], A, R, B, D, sig, v));
    // Whether B is present is part of what is proved: a proof made with B fails without it or with
    // another key, and one made without B fails when a key is supplied.
    if (B)
    {
      EXPECT_FALSE(crypto::check_tx_proof(msgs[i], R, A, std::nullopt, D, sig, v));
      EXPECT_FALSE(crypto::check_tx_proof(msgs[i], R, A, public_of(random_secret(rng)), D, sig, v));
    }
    else
      EXPECT_FALSE(crypto::check_tx_proof(msgs[i], R, A, public_of(random_secret(rng)), D, sig, v));
    crypto::signature bad = sig;
    bad.r = plus_l(sig.r);
    EXPECT_FALSE(crypto::check_tx_proof(msgs[i], R, A, B, D, bad, v));
    crypto::public_key invalid = D;
    invalid.data[31] = static_cast<char>(0xff);
    invalid.data[0] = static_cast<char>(0xff);
    EXPECT_FALSE(crypto::check_tx_proof(msgs[i], R, A, B, invalid, sig, v));
  }
}

TEST(TxProofs, OwnProofsRoundTripAndInvalidPointsThrowTheirText)
{
  std::mt19937_64 rng(34);
  const crypto::secret_key r = random_secret(rng), a = random_secret(rng), b = random_secret(rng);
  const crypto::public_key A = public_of(a), B = public_of(b);
  const crypto::public_key R = public_of(r);
  // The proof is over r·A itself, not the cofactor-multiplied derivation.
  crypto::public_key D;
  {
    ge_p3 Ap;
    // ge_scalarmult needs the decoded point, so A is unpacked first; 0 means the bytes were a
    // valid point.
    ASSERT_EQ(ge_frombytes_vartime(&Ap, reinterpret_cast<const unsigned char *>(A.data)), 0);
    ge_p2 rA;
    ge_scalarmult(&rA, reinterpret_cast<const unsigned char *>(r.data), &Ap);
    ge_tobytes(reinterpret_cast<unsigned char *>(D.data), &rA);
  }
  const crypto::hash msg = random_hash(rng);
  crypto::signature sig;
  crypto::generate_tx_proof(msg, R, A, std::nullopt, D, r, sig);
  EXPECT_TRUE(crypto::check_tx_proof(msg, R, A, std::nullopt, D, sig, 2));
  // This overwrites sig, so the two checks that follow concern the version 1 proof.
  crypto::generate_tx_proof_v1(msg, R, A, std::nullopt, D, r, sig);
  EXPECT_TRUE(crypto::check_tx_proof(msg, R, A, std::nullopt, D, sig, 1));
  EXPECT_FALSE(crypto::check_tx_proof(msg, R, A, std::nullopt, D, sig, 2));

  crypto::public_key invalid;
  memset(invalid.data, 0xff, 32);
  // The field which is an index into the keys array below, in the order R, A, B, D.
  const struct
  {
    int which;
    const char *text;
  } cases[] = {{0, "tx pubkey is invalid"},
               {1, "recipient view pubkey is invalid"},
               {2, "recipient spend pubkey is invalid"},
               {3, "key derivation is invalid"}};
  for (const auto &c : cases)
  {
    // The array is rebuilt for each case, so exactly one key is bad and the text shows which
    // argument was refused. B is passed as a real key here, otherwise case 2 would have nothing to
    // refuse.
    crypto::public_key keys[4] = {R, A, B, D};
    keys[c.which] = invalid;
    try
    {
      crypto::generate_tx_proof(msg, keys[0], keys[1], keys[2], keys[3], r, sig);
      // Reached only if nothing was thrown.
      ADD_FAILURE() << c.text;
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
}

TEST(RingSignatures, IndependentlyMadeRingVerifies)
{
  std::mt19937_64 rng(35);
  for (size_t n : {1u, 2u, 5u})
  {
    // Sizes 1, 2 and 5 put the signer at index 0, 1 and 2: alone, last and in the middle.
    const size_t s = n / 2;
    const crypto::hash msg = random_hash(rng);
    const crypto::secret_key x = random_secret(rng);
    std::vector<crypto::public_key> pubs;
    for (size_t i = 0; i < n; ++i)
      pubs.push_back(i == s ? public_of(x) : public_of(random_secret(rng)));
    std::string line = hex(msg) + " " + hex(x) + " " + std::to_string(s);
    for (const auto &p : pubs)
      line += " " + hex(p);
    const auto out = testref::run("ring", line + "\n");
    // The first reply line is the key image, followed by one line with c and r for each member.
    ASSERT_EQ(out.size(), n + 1);
    const auto image = from_hex<crypto::key_image>(out[0]);
    crypto::key_image own;
    crypto::generate_key_image(pubs[s], x, own);
    // The image depends only on the key pair, with no random part, so both sides must agree byte
    // for byte.
    EXPECT_EQ(own, image);
    std::vector<crypto::signature> sigs(n);
    for (size_t i = 0; i < n; ++i)
    {
      const auto f = split(out[i + 1]);
      sigs[i].c = from_hex<crypto::ec_scalar>(f[0]);
      sigs[i].r = from_hex<crypto::ec_scalar>(f[1]);
    }
    // The check takes pointers to the keys; they point into pubs, which must not grow while they
    // are used.
    std::vector<const crypto::public_key *> ptrs;
    for (const auto &p : pubs)
      ptrs.push_back(&p);
    EXPECT_TRUE(crypto::check_ring_signature(msg, image, ptrs.data(), n, sigs.data())) << n;
  }
}

TEST(RingSignatures, OwnRingsVerifyAndMutationsFail)
{
  std::mt19937_64 rng(36);
  const size_t n = 4, s = 2;
  const crypto::hash msg = random_hash(rng);
  const crypto::secret_key x = random_secret(rng);
  std::vector<crypto::public_key> pubs;
  for (size_t i = 0; i < n; ++i)
    pubs.push_back(i == s ? public_of(x) : public_of(random_secret(rng)));
  std::vector<const crypto::public_key *> ptrs;
  for (const auto &p : pubs)
    ptrs.push_back(&p);
  crypto::key_image image;
  crypto::generate_key_image(pubs[s], x, image);
  std::vector<crypto::signature> sigs(n);
  crypto::generate_ring_signature(msg, image, ptrs.data(), n, x, s, sigs.data());
  EXPECT_TRUE(crypto::check_ring_signature(msg, image, ptrs.data(), n, sigs.data()));

  crypto::hash other_msg = msg;
  other_msg.data[31] ^= 1;
  EXPECT_FALSE(crypto::check_ring_signature(other_msg, image, ptrs.data(), n, sigs.data()));
  crypto::key_image other_image;
  // A well-formed image, but made with a secret that does not belong to pubs[s].
  crypto::generate_key_image(pubs[s], random_secret(rng), other_image);
  EXPECT_FALSE(crypto::check_ring_signature(msg, other_image, ptrs.data(), n, sigs.data()));
  crypto::key_image bad_image;
  memset(bad_image.data, 0xff, 32);
  EXPECT_FALSE(crypto::check_ring_signature(msg, bad_image, ptrs.data(), n, sigs.data()));
  for (size_t i = 0; i < n; ++i)
  {
    auto mutated = sigs;
    mutated[i].c = plus_l(sigs[i].c);
    EXPECT_FALSE(crypto::check_ring_signature(msg, image, ptrs.data(), n, mutated.data()));
    // Start again from the good signatures, so that only r differs in the second case.
    mutated = sigs;
    mutated[i].r.data[0] ^= 1;
    EXPECT_FALSE(crypto::check_ring_signature(msg, image, ptrs.data(), n, mutated.data()));
  }
  auto swapped = ptrs;
  // Only the pointers move, so members 0 and 1 are checked against each other's c and r, while the
  // signer at index 2 stays in place.
  std::swap(swapped[0], swapped[1]);
  EXPECT_FALSE(crypto::check_ring_signature(msg, image, swapped.data(), n, sigs.data()));
  crypto::public_key invalid;
  memset(invalid.data, 0xff, 32);
  auto with_invalid = ptrs;
  with_invalid[0] = &invalid;
  EXPECT_FALSE(crypto::check_ring_signature(msg, image, with_invalid.data(), n, sigs.data()));
  // An empty ring hashes the message alone.
  EXPECT_FALSE(crypto::check_ring_signature(msg, image, ptrs.data(), 0, sigs.data()));
}

TEST(RingSignaturesDeath, InvalidInputEndsGeneration)
{
  std::mt19937_64 rng(37);
  const crypto::secret_key x = random_secret(rng);
  const crypto::public_key P = public_of(x);
  crypto::public_key invalid;
  memset(invalid.data, 0xff, 32);
  crypto::key_image image;
  crypto::generate_key_image(P, x, image);
  crypto::key_image bad_image;
  memcpy(bad_image.data, invalid.data, 32);
  const crypto::hash msg{};
  crypto::signature sigs[2];
  const crypto::public_key *good[2] = {&P, &P};
  const crypto::public_key *with_invalid[2] = {&invalid, &P};
  // EXPECT_EXIT runs the call in a child process and matches its stderr, so the exit does not end
  // this test. The same key twice in the ring is no obstacle to generation.
  EXPECT_EXIT(crypto::generate_ring_signature(msg, bad_image, good, 2, x, 0, sigs), ::testing::ExitedWithCode(1),
              "^invalid key image\n$");
  // The real index is 1, which makes the invalid key at 0 another member's key, one that has to be
  // decoded.
  EXPECT_EXIT(crypto::generate_ring_signature(msg, image, with_invalid, 2, x, 1, sigs), ::testing::ExitedWithCode(1),
              "^invalid pubkey\n$");
  // A real index outside the ring is refused rather than signed with garbage.
  EXPECT_EXIT(crypto::generate_ring_signature(msg, image, good, 2, x, 2, sigs), ::testing::ExitedWithCode(1),
              "^invalid ring index\n$");
  // The real member's own key is only hashed, never decoded.
  const crypto::public_key *real_invalid[2] = {&invalid, &P};
  // This runs in the test process itself, so an exit here would end the whole run.
  crypto::generate_ring_signature(msg, image, real_invalid, 2, x, 0, sigs);
  EXPECT_FALSE(crypto::check_ring_signature(msg, image, real_invalid, 2, sigs));
}
