/*
 * Tests CLSAG signing and verification on rings built by make_ring. The sign helper feeds a ring
 * to the prover with a chosen device: test_device keeps a journal of calls, while recording_device
 * exposes the transcripts, challenges and signing inputs. From these the tests rebuild each hash
 * input by hand and compare it with what the device saw. Later tests start from a valid signature
 * or valid signing inputs, spoil one thing at a time, and check the refusal and, where one is
 * given, its message.
 */
#include <gtest/gtest.h>

#include <string>

#include "dns/log_capture.h"
#include "helpers.h"

namespace
{
using dnstest::log_capture;
using rcttest::from_hex;
using rcttest::make_ring;
using rcttest::recording_device;
using rcttest::thrown_text;

rct::clsag sign(const rcttest::ring &r, hw::device &dev)
{
  return rct::proveRctCLSAGSimple(r.message, r.pubs, r.in_sk, r.pseudo_mask, r.pseudo_out, r.l, dev);
}

// Labels fill the first 11 bytes of a key and the rest stays zero. The text must have at least 11
// characters, as "CLSAG_round" does.
rct::key padded(const char *text)
{
  rct::key k{};
  std::memcpy(k.bytes, text, 11);
  return k;
}

// Hashes a public key to a curve point; key images and the second half of each round are built on
// it.
rct::key hp(const rct::key &P)
{
  ge_p3 p3;
  rct::hash_to_p3(p3, P);
  rct::key k;
  ge_p3_tobytes(k.bytes, &p3);
  return k;
}

// Product of two scalars modulo the group order.
rct::key mul(const rct::key &a, const rct::key &b)
{
  rct::key r;
  sc_mul(r.bytes, a.bytes, b.bytes);
  return r;
}

// n is the ring size and l the index of the real member, so l must be below n.
struct shape
{
  std::size_t n;
  unsigned int l;
};
// Covers a ring without decoys and the real member at the first, last and a middle position, which
// moves the point where the rounds wrap.
const shape shapes[] = {{1, 0}, {2, 0}, {2, 1}, {16, 0}, {16, 15}, {16, 6}};

TEST(clsag, signs_and_verifies_with_the_device_calls_in_order)
{
  for (const shape &sh : shapes)
  {
    SCOPED_TRACE("n=" + std::to_string(sh.n) + " l=" + std::to_string(sh.l));
    const rcttest::ring r = make_ring(sh.n, sh.l);
    hwtest::test_device dev;
    const rct::clsag sig = sign(r, dev);
    EXPECT_EQ(1u, dev.calls("clsag_prepare"));
    EXPECT_EQ(sh.n, dev.calls("clsag_hash"));
    EXPECT_EQ(1u, dev.calls("clsag_sign"));
    // One hash starts the rounds and each of the n - 1 decoys adds another, so a ring of 2 gives
    // prepare, hash, hash, sign.
    std::vector<std::string> expected{"clsag_prepare"};
    expected.insert(expected.end(), sh.n, "clsag_hash");
    expected.push_back("clsag_sign");
    EXPECT_EQ(expected, dev.journal());

    ASSERT_EQ(sh.n, sig.s.size());
    for (const rct::key &s : sig.s)
      EXPECT_EQ(0, sc_check(s.bytes));
    // The key image is p Hp(P[l]).
    EXPECT_EQ(rct::scalarmultKey(hp(r.pubs[sh.l].dest), r.in_sk.dest), sig.I);
    EXPECT_TRUE(rct::verRctCLSAGSimple(r.message, sig, r.pubs, r.pseudo_out));
  }
}

TEST(clsag, default_device_overload)
{
  const rcttest::ring r = make_ring(4, 2);
  rct::keyV P, C, C_nonzero;
  for (const rct::ctkey &k : r.pubs)
  {
    P.push_back(k.dest);
    C_nonzero.push_back(k.mask);
    rct::key c;
    // CLSAG_Gen takes the commitments twice: C with the pseudo output subtracted, and C_nonzero as
    // they stand in the ring.
    rct::subKeys(c, k.mask, r.pseudo_out);
    C.push_back(c);
  }
  rct::key z;
  // z is the difference of the two masks. It is the secret behind C[l], because the amounts cancel
  // in the subtraction.
  sc_sub(z.bytes, r.in_sk.mask.bytes, r.pseudo_mask.bytes);
  const rct::clsag sig = rct::CLSAG_Gen(r.message, P, r.in_sk.dest, C, z, C_nonzero, r.pseudo_out, r.l);
  EXPECT_TRUE(rct::verRctCLSAGSimple(r.message, sig, r.pubs, r.pseudo_out));
}

// Both transcripts byte for byte: the device sees the round transcripts, and
// the aggregation coefficients it is handed are the hashes of the hand-built
// aggregation transcripts holding D / 8.
TEST(clsag, transcripts_match_hand_built_layouts)
{
  for (const shape &sh : shapes)
  {
    SCOPED_TRACE("n=" + std::to_string(sh.n) + " l=" + std::to_string(sh.l));
    const std::size_t n = sh.n;
    const rcttest::ring r = make_ring(n, sh.l);
    recording_device dev;
    const rct::clsag sig = sign(r, dev);
    ASSERT_EQ(n, dev.hashed.size());

    rct::keyV agg;
    // Layout: label, n keys, n commitments, I, D / 8, pseudo output. For n = 2 that makes 8
    // entries, with D at index 2n + 2 = 6.
    agg.push_back(padded("CLSAG_agg_0"));
    for (const rct::ctkey &k : r.pubs)
      agg.push_back(k.dest);
    for (const rct::ctkey &k : r.pubs)
      agg.push_back(k.mask);
    agg.push_back(sig.I);
    agg.push_back(sig.D);
    agg.push_back(r.pseudo_out);
    ASSERT_EQ(2 * n + 4, agg.size());
    EXPECT_EQ(rct::hash_to_scalar(agg), dev.mu_P);
    // Only the label differs between the two coefficients, so the rest of the transcript is
    // reused.
    agg[0] = padded("CLSAG_agg_1");
    EXPECT_EQ(rct::hash_to_scalar(agg), dev.mu_C);
    // Hashing the full D instead gives other coefficients.
    const rct::key D_full = rct::scalarmult8(sig.D);
    agg[2 * n + 2] = D_full;
    EXPECT_NE(rct::hash_to_scalar(agg), dev.mu_C);
    EXPECT_EQ(rct::scalarmultKey(sig.D, rct::EIGHT), D_full);
    EXPECT_EQ(0, std::memcmp(padded("CLSAG_agg_1").bytes + 11, rct::zero().bytes, 21));

    rct::keyV round;
    // Layout: label, n keys, n commitments, pseudo output, message, then the two round points at
    // 2n + 3 and 2n + 4. Only those last two change from round to round.
    round.push_back(padded("CLSAG_round"));
    for (const rct::ctkey &k : r.pubs)
      round.push_back(k.dest);
    for (const rct::ctkey &k : r.pubs)
      round.push_back(k.mask);
    round.push_back(r.pseudo_out);
    round.push_back(r.message);
    // The initial round: a G and a Hp(P[l]), with the nonce the signer handed on.
    round.push_back(rct::scalarmultBase(dev.sign_a));
    round.push_back(rct::scalarmultKey(hp(r.pubs[sh.l].dest), dev.sign_a));
    ASSERT_EQ(2 * n + 5, round.size());
    EXPECT_EQ(round, dev.hashed[0]);

    // Decoy rounds walk from l + 1 up, wrapping, and stop at l.
    for (std::size_t k = 1; k < n; ++k)
    {
      // For n = 16 and l = 6 the index runs 7 to 15, wraps to 0 and ends at 5.
      const std::size_t i = (sh.l + k) % n;
      SCOPED_TRACE(i);
      // Each round uses the challenge produced by the hash before it; challenges[0] comes from the
      // initial round.
      const rct::key c = dev.challenges[k - 1];
      const rct::key c_p = mul(dev.mu_P, c), c_c = mul(dev.mu_C, c);
      rct::key Ci;
      rct::subKeys(Ci, r.pubs[i].mask, r.pseudo_out);
      // First point: s G + c mu_P P + c mu_C (C - pseudo output).
      round[2 * n + 3] = rct::addKeys(rct::keyV{rct::scalarmultBase(sig.s[i]),
                                                rct::scalarmultKey(r.pubs[i].dest, c_p), rct::scalarmultKey(Ci, c_c)});
      // Second point: s Hp(P) + c mu_P I + c mu_C D, which needs the full D and not the D / 8
      // stored in the signature.
      round[2 * n + 4] = rct::addKeys(rct::keyV{rct::scalarmultKey(hp(r.pubs[i].dest), sig.s[i]),
                                                rct::scalarmultKey(sig.I, c_p), rct::scalarmultKey(D_full, c_c)});
      EXPECT_EQ(round, dev.hashed[k]);
    }
    // c1 is the challenge entering member 0; the last one enters member l.
    const std::size_t into_zero = (n - sh.l - 1) % n;
    EXPECT_EQ(dev.challenges[into_zero], sig.c1);
    EXPECT_EQ(dev.challenges[n - 1], dev.sign_c);

    // s[l] = a - c (mu_P p + mu_C z).
    rct::key z;
    sc_sub(z.bytes, r.in_sk.mask.bytes, r.pseudo_mask.bytes);
    EXPECT_EQ(r.in_sk.dest, dev.sign_p);
    EXPECT_EQ(z, dev.sign_z);
    rct::key w, s;
    sc_muladd(w.bytes, dev.mu_P.bytes, r.in_sk.dest.bytes, mul(dev.mu_C, z).bytes);
    // sc_mulsub subtracts the product of its two factors from the last argument, here the nonce.
    sc_mulsub(s.bytes, dev.sign_c.bytes, w.bytes, dev.sign_a.bytes);
    EXPECT_EQ(s, sig.s[sh.l]);
  }
}

struct tamper
{
  const char *what;
  // Works on copies of the message, signature, ring and pseudo output, so a case may change any of
  // them without affecting the next.
  std::function<void(rct::key &message, rct::clsag &sig, rct::ctkeyV &pubs, rct::key &C_offset)> change;
  const char *error;  // the logged reason, when the check names one
};

TEST(clsag, every_tampered_field_fails)
{
  const std::size_t n = 5;
  const rcttest::ring r = make_ring(n, 3);
  hwtest::test_device dev;
  const rct::clsag good = sign(r, dev);
  ASSERT_TRUE(rct::verRctCLSAGSimple(r.message, good, r.pubs, r.pseudo_out));

  // Multiplying a point of order 2 by 8 gives the identity, so this D is refused with the same
  // message as the identity itself.
  const rct::key order2 = from_hex("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  // Where the error is null, rejection alone is required; the other cases also pin down which
  // check caught the change.
  std::vector<tamper> cases = {
      {"message", [](rct::key &m, rct::clsag &, rct::ctkeyV &, rct::key &) { m.bytes[0] ^= 1; }, nullptr},
      {"decoy key", [](rct::key &, rct::clsag &, rct::ctkeyV &p, rct::key &) { p[0].dest = rct::pkGen(); }, nullptr},
      {"real key", [](rct::key &, rct::clsag &, rct::ctkeyV &p, rct::key &) { p[3].dest = rct::pkGen(); }, nullptr},
      {"ring commitment",
       [](rct::key &, rct::clsag &, rct::ctkeyV &p, rct::key &) { p[1].mask = rct::pkGen(); }, nullptr},
      {"C_offset", [](rct::key &, rct::clsag &, rct::ctkeyV &, rct::key &c) { c = rct::pkGen(); }, nullptr},
      {"c1", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.c1 = rct::skGen(); }, nullptr},
      {"D", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.D = rct::pkGen(); }, nullptr},
      {"D times 8", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.D = rct::scalarmult8(s.D); },
       nullptr},
      {"I", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.I = rct::pkGen(); }, nullptr},
      {"I identity", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.I = rct::I; }, "Bad key image!"},
      {"D identity", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.D = rct::I; },
       "Bad auxiliary key image!"},
      {"D of order 2", [order2](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.D = order2; },
       "Bad auxiliary key image!"},
      {"s one short", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.s.pop_back(); },
       "Signature scalar vector is the wrong size!"},
      {"s one long",
       [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) {
         s.s.push_back(rct::curveOrder);  // not inspected: the size check comes first
       },
       "Signature scalar vector is the wrong size!"},
      {"s[2] not reduced", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.s[2] = rct::curveOrder; },
       "Bad signature scalar!"},
      {"c1 not reduced", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.c1 = rct::curveOrder; },
       "Bad signature commitment!"},
      {"C_offset no point",
       [](rct::key &, rct::clsag &, rct::ctkeyV &, rct::key &c) { c = rcttest::no_point; }, "point conv failed"},
      {"ring commitment no point",
       [](rct::key &, rct::clsag &, rct::ctkeyV &p, rct::key &) { p[2].mask = rcttest::no_point; },
       "point conv failed"},
      {"ring key no point",
       [](rct::key &, rct::clsag &, rct::ctkeyV &p, rct::key &) { p[2].dest = rcttest::no_point; }, nullptr},
      {"I no point", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.I = rcttest::no_point; }, nullptr},
      {"D no point", [](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.D = rcttest::no_point; }, nullptr},
      {"empty ring", [](rct::key &, rct::clsag &, rct::ctkeyV &p, rct::key &) { p.clear(); }, "Empty pubs"},
  };
  // Flips the lowest bit of each response in turn, the real member's included. The index is
  // captured by value because the lambda runs after the loop has ended.
  for (std::size_t i = 0; i < n; ++i)
    cases.push_back({"s[i]", [i](rct::key &, rct::clsag &s, rct::ctkeyV &, rct::key &) { s.s[i].bytes[0] ^= 1; },
                     nullptr});
  for (const tamper &t : cases)
  {
    SCOPED_TRACE(t.what);
    rct::key message = r.message, C_offset = r.pseudo_out;
    rct::clsag sig = good;
    rct::ctkeyV pubs = r.pubs;
    t.change(message, sig, pubs, C_offset);
    log_capture log;
    // Starts as true so that a call that throws cannot pass for a rejection.
    bool ok = true;
    // Bad input, even bytes that decode to no point, must come back as false and never as an
    // exception.
    EXPECT_NO_THROW(ok = rct::verRctCLSAGSimple(message, sig, pubs, C_offset));
    EXPECT_FALSE(ok);
    const std::string text = log.text();
    if (t.error)
    {
      EXPECT_NE(std::string::npos, text.find(t.error)) << text;
    }
  }
}

TEST(clsag, signer_refusals)
{
  const rcttest::ring r = make_ring(3, 1);
  rct::keyV P, C;
  for (const rct::ctkey &k : r.pubs)
  {
    P.push_back(k.dest);
    C.push_back(k.mask);
  }
  hwtest::test_device dev;
  // A random z is enough, as these calls have to be refused before anything is signed.
  const rct::key z = rct::skGen();
  struct row
  {
    const char *what;
    std::function<void()> call;
    const char *error;
  };
  const rct::keyV short_C(C.begin(), C.end() - 1);
  // The lambdas hold references to the locals above, so they must be called within this test. In
  // "sizes before index" both the size and the index 9 are wrong, and the size message must win.
  const row rows[] = {
      {"l = n", [&] { rct::CLSAG_Gen(r.message, P, r.in_sk.dest, C, z, C, r.pseudo_out, 3, dev); },
       "Signing index out of range!"},
      {"C short", [&] { rct::CLSAG_Gen(r.message, P, r.in_sk.dest, short_C, z, C, r.pseudo_out, 1, dev); },
       "Signing and commitment key vector sizes must match!"},
      {"C_nonzero short", [&] { rct::CLSAG_Gen(r.message, P, r.in_sk.dest, C, z, short_C, r.pseudo_out, 1, dev); },
       "Signing and commitment key vector sizes must match!"},
      {"sizes before index", [&] { rct::CLSAG_Gen(r.message, P, r.in_sk.dest, short_C, z, C, r.pseudo_out, 9, dev); },
       "Signing and commitment key vector sizes must match!"},
      {"empty pubs",
       [&] { rct::proveRctCLSAGSimple(r.message, {}, r.in_sk, r.pseudo_mask, r.pseudo_out, 0, dev); }, "Empty pubs"},
  };
  for (const row &w : rows)
  {
    SCOPED_TRACE(w.what);
    log_capture log;
    EXPECT_EQ(w.error, thrown_text(w.call));
    // A refusal has to reach the log as well as the caller, with the same text.
    EXPECT_NE(std::string::npos, log.text().find(w.error));
  }
  // None of the refused calls may get as far as the device.
  EXPECT_EQ(0u, dev.calls("clsag_prepare"));

  // An undecodable ring commitment fails in the key arithmetic, unchanged.
  rcttest::ring bad = r;
  bad.pubs[0].mask = rcttest::no_point;
  // rfind with position 0 returns 0 only when the text starts with the prefix, so whatever follows
  // it is left open.
  EXPECT_EQ(0u, thrown_text([&] { sign(bad, dev); }).rfind("ge_frombytes_vartime failed at ", 0));
}
} // namespace
