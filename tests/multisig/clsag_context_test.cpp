// The CLSAG signing context: its coefficients against the Python model, and
// signatures completed from its challenges checked by the ordinary verifier.
#include <gtest/gtest.h>

#include "helpers.h"
#include "multisig/multisig_clsag_context.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"

using multisig::signing::CLSAG_context_t;

namespace
{
// Returns the curve point hashed from P in byte form. The ring's key images and the nonces' H
// parts must all be multiples of this same base, or the challenges would not fit the verifier's
// equations.
rct::key hash_point(const rct::key &P)
{
  ge_p3 p3;
  rct::hash_to_p3(p3, P);
  rct::key out;
  ge_p3_tobytes(out.bytes, &p3);
  return out;
}

// A ring of n with a real member at l whose keys are known.
struct ring
{
  rct::keyV P, C;
  rct::key C_offset, message, x, z, I, D;
  std::size_t l;
  rct::keyV s;

  // Each slot starts with a random key, commitment and response, then slot l is overwritten with
  // one whose secrets are known. The real index must be below n, because P[l] and C[l] are written
  // without a check.
  ring(std::size_t n, std::size_t real) : l(real)
  {
    x = rct::skGen();
    z = rct::skGen();
    for (std::size_t i = 0; i < n; ++i)
    {
      P.push_back(rct::pkGen());
      C.push_back(rct::pkGen());
      s.push_back(rct::skGen());
    }
    C_offset = rct::pkGen();
    P[l] = rct::scalarmultBase(x);
    // C[l] = C_offset + z*G, so the commitment minus the offset is z*G, and z becomes the second
    // secret the signature proves.
    rct::addKeys(C[l], C_offset, rct::scalarmultBase(z));
    message = rct::skGen();
    const rct::key H = hash_point(P[l]);
    // I = x*H and D = z*H share the hashed key as base. D is kept in full here; the division by
    // eight is left until a signature is filled in.
    I = rct::scalarmultKey(H, x);
    D = rct::scalarmultKey(H, z);
  }
  bool init(CLSAG_context_t &ctx, std::size_t k) const { return ctx.init(P, C, C_offset, message, I, D, l, s, k); }
};

struct nonces
{
  rct::keyV alpha, G, H;
  nonces(std::size_t k, const rct::key &P_l)
  {
    const rct::key Hp = hash_point(P_l);
    for (std::size_t j = 0; j < k; ++j)
    {
      alpha.push_back(rct::skGen());
      G.push_back(rct::scalarmultBase(alpha.back()));
      H.push_back(rct::scalarmultKey(Hp, alpha.back()));
    }
  }
};

// One signer holding x and z signs alone and the ordinary verifier checks it.
bool signs_and_verifies(const ring &r, std::size_t k)
{
  CLSAG_context_t ctx;
  if (!r.init(ctx, k))
    return false;
  const nonces a(k, r.P[r.l]);
  rct::key combined, c_0, c, mu_P, mu_C;
  if (!ctx.combine_alpha_and_compute_challenge(a.G, a.H, a.alpha, combined, c_0, c) || !ctx.get_mu(mu_P, mu_C))
    return false;
  rct::key w;
  // The two secrets are folded into one: w = mu_P*x + mu_C*z.
  sc_mul(w.bytes, mu_P.bytes, r.x.bytes);
  sc_muladd(w.bytes, mu_C.bytes, r.z.bytes, w.bytes);
  rct::clsag sig;
  sig.s = r.s;
  // Closes the ring with s_l = combined - c*w, replacing the random response in slot l. The
  // verifier then finds s_l*G + c*w*G = combined*G, the very nonce point the walk began from.
  sc_mulsub(sig.s[r.l].bytes, c.bytes, w.bytes, combined.bytes);
  // The verifier starts at member 0 wherever the real one sits, so it needs c_0 and not the
  // challenge at l.
  sig.c1 = c_0;
  sig.I = r.I;
  // A CLSAG carries D divided by eight, and the verifier multiplies it back.
  sig.D = rct::scalarmultKey(r.D, rct::INV_EIGHT);
  rct::ctkeyV pubs;
  for (std::size_t i = 0; i < r.P.size(); ++i)
    pubs.push_back({r.P[i], r.C[i]});
  return rct::verRctCLSAGSimple(r.message, sig, pubs, r.C_offset);
}
} // namespace

TEST(ClsagContext, CompletedSignaturesVerify)
{
  struct row
  {
    std::size_t n, l, k;
  };
  // Covers a ring with no decoys, the real member first, last and in the middle, and one to three
  // nonce components. With n 4 and l 3 the walk wraps to member 0 straight after the real one.
  const row rows[] = {{1, 0, 2}, {4, 0, 2}, {4, 3, 2}, {11, 5, 2}, {5, 2, 1}, {3, 1, 3}};
  for (const row &r : rows)
  {
    SCOPED_TRACE("n " + std::to_string(r.n) + " l " + std::to_string(r.l) + " k " + std::to_string(r.k));
    EXPECT_TRUE(signs_and_verifies(ring(r.n, r.l), r.k));
  }
}

TEST(ClsagContext, CoefficientsMatchTheModel)
{
  const ring r(3, 1);
  CLSAG_context_t ctx;
  ASSERT_TRUE(r.init(ctx, 2));
  rct::key mu_P, mu_C;
  ASSERT_TRUE(ctx.get_mu(mu_P, mu_C));
  // The model reads I, D, C_offset and then the P and C pairs. Message, responses and real index
  // are not sent, so a match shows that the coefficients depend on none of them.
  std::string line = mstest::hex(r.I) + " " + mstest::hex(r.D) + " " + mstest::hex(r.C_offset);
  for (std::size_t i = 0; i < 3; ++i)
    line += " " + mstest::hex(r.P[i]) + " " + mstest::hex(r.C[i]);
  const auto out = mstest::split(mstest::ref("mu", line + "\n")[0]);
  EXPECT_EQ(out[0], mstest::hex(mu_P));
  EXPECT_EQ(out[1], mstest::hex(mu_C));
}

TEST(ClsagContext, ChallengeWalkAndResponses)
{
  const ring r(4, 2);
  const nonces a(2, r.P[2]);
  CLSAG_context_t ctx;
  ASSERT_TRUE(r.init(ctx, 2));
  rct::key combined, c_0, c, combined2, c_02, c2;
  ASSERT_TRUE(ctx.combine_alpha_and_compute_challenge(a.G, a.H, a.alpha, combined, c_0, c));
  // A second call on the same context must repeat the first result, so computing a challenge may
  // not use up or alter the state that init prepared.
  ASSERT_TRUE(ctx.combine_alpha_and_compute_challenge(a.G, a.H, a.alpha, combined2, c_02, c2));
  EXPECT_EQ(combined, combined2);
  EXPECT_EQ(c_0, c_02);
  EXPECT_EQ(c, c2);

  // The real member's response has no influence; any other one changes everything.
  ring changed_real = r;
  changed_real.s[2] = rct::skGen();
  CLSAG_context_t ctx_real;
  ASSERT_TRUE(changed_real.init(ctx_real, 2));
  ASSERT_TRUE(ctx_real.combine_alpha_and_compute_challenge(a.G, a.H, a.alpha, combined2, c_02, c2));
  EXPECT_EQ(combined, combined2);
  EXPECT_EQ(c_0, c_02);
  EXPECT_EQ(c, c2);
  ring changed_other = r;
  // From l = 2 the walk runs 3, 0, 1, 2, so s[0] on its own would only reach challenges after c_0.
  // That combined and c_0 change as well, with the same alphas, shows that the factor merging the
  // nonces depends on the decoy responses too.
  changed_other.s[0] = rct::skGen();
  CLSAG_context_t ctx_other;
  ASSERT_TRUE(changed_other.init(ctx_other, 2));
  ASSERT_TRUE(ctx_other.combine_alpha_and_compute_challenge(a.G, a.H, a.alpha, combined2, c_02, c2));
  EXPECT_NE(combined, combined2);
  EXPECT_NE(c_0, c_02);
  EXPECT_NE(c, c2);

  // With one component the merge factor weighs nothing: the nonce is alpha itself.
  CLSAG_context_t ctx1;
  const nonces one(1, r.P[2]);
  ASSERT_TRUE(r.init(ctx1, 1));
  ASSERT_TRUE(ctx1.combine_alpha_and_compute_challenge(one.G, one.H, one.alpha, combined2, c_02, c2));
  EXPECT_EQ(one.alpha[0], combined2);

  // Wrong nonce counts: false and the outputs untouched.
  const nonces three(3, r.P[2]);
  const rct::key before_combined = combined, before_c0 = c_0, before_c = c;
  EXPECT_FALSE(ctx.combine_alpha_and_compute_challenge(three.G, three.H, three.alpha, combined, c_0, c));
  EXPECT_FALSE(ctx.combine_alpha_and_compute_challenge(one.G, one.H, one.alpha, combined, c_0, c));
  // Here G and H have the right two entries and only alpha is short, so the length of alpha has to
  // be checked apart from the others.
  EXPECT_FALSE(ctx.combine_alpha_and_compute_challenge(a.G, a.H, one.alpha, combined, c_0, c));
  EXPECT_EQ(before_combined, combined);
  EXPECT_EQ(before_c0, c_0);
  EXPECT_EQ(before_c, c);
}

TEST(ClsagContext, SetUpRefusals)
{
  const ring r(3, 1);
  rct::key mu_P, mu_C, combined, c_0, c;
  CLSAG_context_t fresh;
  EXPECT_FALSE(fresh.get_mu(mu_P, mu_C));
  const nonces a(2, r.P[1]);
  EXPECT_FALSE(fresh.combine_alpha_and_compute_challenge(a.G, a.H, a.alpha, combined, c_0, c));

  struct row
  {
    const char *name;
    rct::keyV P, C, s;
    std::uint32_t l;
  };
  const rct::keyV short_list(r.P.begin(), r.P.begin() + 2);
  // Each row breaks one length or index rule. The last has l = 3 in a ring of three, one past the
  // highest valid index 2.
  const row rows[] = {
      {"empty ring", {}, {}, {}, 0},
      {"commitments short", r.P, short_list, r.s, 1},
      {"responses short", r.P, r.C, short_list, 1},
      {"real index at n", r.P, r.C, r.s, 3},
  };
  for (const row &w : rows)
  {
    SCOPED_TRACE(w.name);
    CLSAG_context_t ctx;
    // A good init comes first on purpose: the failed one after it must also withdraw the earlier
    // state, or the context would go on answering for the old ring.
    ASSERT_TRUE(r.init(ctx, 2));
    EXPECT_FALSE(ctx.init(w.P, w.C, r.C_offset, r.message, r.I, r.D, w.l, w.s, 2));
    EXPECT_FALSE(ctx.get_mu(mu_P, mu_C));
    EXPECT_FALSE(ctx.combine_alpha_and_compute_challenge(a.G, a.H, a.alpha, combined, c_0, c));
  }
}
