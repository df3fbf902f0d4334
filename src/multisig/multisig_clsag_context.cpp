/*
 * Prepares and walks one CLSAG ring for signers who each add only a share of the real response. A
 * successful init must come first: it fills two hash transcripts, the aggregation scalars and the
 * point tables, and leaves slots open for the nonce points. combine_alpha_and_compute_challenge
 * then writes the nonces into those slots, folds them into one with a hashed factor and walks the
 * ring to the challenge at l, where the caller closes it. Both transcripts are overwritten by that
 * call, so two threads must not share one object.
 */
#include "multisig/multisig_clsag_context.h"

#include <cstring>

#include "ringct/rctOps.h"

namespace multisig
{
namespace signing
{
namespace
{
// The ASCII text, then zero bytes up to 32.
template <std::size_t N> rct::key domain_key(const char (&text)[N])
{
  // N counts the terminating zero, so N - 1 is the text length; "CLSAG_agg_0" gives 11 characters
  // and 21 zero bytes.
  static_assert(N - 1 <= 32, "a domain key is at most 32 characters");
  rct::key k{};
  std::memcpy(k.bytes, text, N - 1);
  return k;
}

// The low 32 bits of v as a little-endian 64-bit number.
rct::key integer_key(std::uint64_t v)
{
  rct::key k{};
  // v = 258 gives the bytes 2 and 1, then zeros.
  const std::uint64_t low = v & 0xffffffffu;
  for (int i = 0; i < 8; ++i)
    k.bytes[i] = static_cast<unsigned char>(low >> (8 * i));
  return k;
}

// Expands an encoded point into the table form that addKeys3 takes in the ring walk.
void point_table(ge_dsmp out, const rct::key &point) { rct::precomp(out, point); }
} // namespace

bool CLSAG_context_t::init(const rct::keyV &P, const rct::keyV &C_nonzero, const rct::key &C_offset,
                           const rct::key &message, const rct::key &I, const rct::key &D, std::uint32_t l_in,
                           const rct::keyV &s_in, std::size_t num_alpha_components_in)
{
  // Cleared first, so that a refusal below also disables a context that an earlier init had made
  // ready.
  initialized = false;
  const std::size_t ring = P.size();
  // An empty ring would later mean a modulo by zero, and the walk ends only on reaching l, so l
  // must name a member.
  if (ring == 0 || C_nonzero.size() != ring || s_in.size() != ring || l_in >= ring)
    return false;
  const std::size_t k = num_alpha_components_in;

  static const rct::key round_domain = domain_key("CLSAG_round");
  static const rct::key merge_domain = domain_key("CLSAG_round_ms_merge_factor");
  static const rct::key agg_0 = domain_key("CLSAG_agg_0");
  static const rct::key agg_1 = domain_key("CLSAG_agg_1");

  c_params.clear();
  c_params.reserve(2 * ring + 5);
  b_params.clear();
  b_params.reserve(3 * ring + 2 * k + 7);
  c_params.push_back(round_domain);
  b_params.push_back(merge_domain);
  c_params.insert(c_params.end(), P.begin(), P.end());
  b_params.insert(b_params.end(), P.begin(), P.end());
  c_params.insert(c_params.end(), C_nonzero.begin(), C_nonzero.end());
  b_params.insert(b_params.end(), C_nonzero.begin(), C_nonzero.end());
  c_params.push_back(C_offset);
  b_params.push_back(C_offset);
  c_params.push_back(message);
  b_params.push_back(message);

  // With ring = 2 and k = 2 both prefixes hold 7 keys: L starts at 7 in each, while R is at 8 in
  // c_params and at 9 in b_params.
  c_params_L_offset = c_params.size();
  b_params_L_offset = b_params.size();
  c_params.push_back(rct::Z);
  b_params.insert(b_params.end(), k, rct::Z);
  c_params_R_offset = c_params.size();
  b_params_R_offset = b_params.size();
  c_params.push_back(rct::Z);
  b_params.insert(b_params.end(), k, rct::Z);

  b_params.push_back(I);
  b_params.push_back(D);
  // The response at l_in stays out, so the merge factor does not depend on what stands in that
  // place.
  for (std::size_t i = 0; i < ring; ++i)
    if (i != l_in)
      b_params.push_back(s_in[i]);
  b_params.push_back(integer_key(l_in));
  b_params.push_back(integer_key(k));
  b_params.push_back(integer_key(ring));

  rct::keyV mu_params;
  mu_params.reserve(2 * ring + 4);
  mu_params.push_back(agg_0);
  mu_params.insert(mu_params.end(), P.begin(), P.end());
  mu_params.insert(mu_params.end(), C_nonzero.begin(), C_nonzero.end());
  mu_params.push_back(I);
  // The hash takes D divided by 8, while W_I below uses the full D.
  mu_params.push_back(rct::scalarmultKey(D, rct::INV_EIGHT));
  mu_params.push_back(C_offset);
  mu_P = rct::hash_to_scalar(mu_params);
  // Only the domain differs between the two hashes, so the first slot is swapped and the rest is
  // reused.
  mu_params[0] = agg_1;
  mu_C = rct::hash_to_scalar(mu_params);

  // W_I = mu_P I + mu_C D; W_i = mu_P P_i + mu_C (C_i - C').
  rct::key W_I;
  rct::addKeys(W_I, rct::scalarmultKey(I, mu_P), rct::scalarmultKey(D, mu_C));
  point_table(W_I_precomp.k, W_I);
  W_precomp.resize(ring);
  H_precomp.resize(ring);
  for (std::size_t i = 0; i < ring; ++i)
  {
    rct::key C_diff, W;
    rct::subKeys(C_diff, C_nonzero[i], C_offset);
    rct::addKeys(W, rct::scalarmultKey(P[i], mu_P), rct::scalarmultKey(C_diff, mu_C));
    point_table(W_precomp[i].k, W);
    ge_p3 H_p3;
    rct::hash_to_p3(H_p3, P[i]);
    ge_dsm_precomp(H_precomp[i].k, &H_p3);
  }
  point_table(G_precomp.k, rct::G);

  l = l_in;
  s = s_in;
  n = ring;
  num_alpha_components = k;
  initialized = true;
  return true;
}

bool CLSAG_context_t::combine_alpha_and_compute_challenge(const rct::keyV &total_alpha_G,
                                                          const rct::keyV &total_alpha_H, const rct::keyV &alpha,
                                                          rct::key &alpha_combined, rct::key &c_0, rct::key &c)
{
  if (!initialized || total_alpha_G.size() != num_alpha_components ||
      total_alpha_H.size() != num_alpha_components || alpha.size() != num_alpha_components)
    return false;

  for (std::size_t j = 0; j < num_alpha_components; ++j)
  {
    b_params[b_params_L_offset + j] = total_alpha_G[j];
    b_params[b_params_R_offset + j] = total_alpha_H[j];
  }
  const rct::key merge_factor = rct::hash_to_scalar(b_params);

  // References into the transcript: each update of L or R changes what the next hash of c_params
  // reads.
  rct::key &L = c_params[c_params_L_offset];
  rct::key &R = c_params[c_params_R_offset];
  L = rct::identity();
  R = rct::identity();
  rct::key combined = rct::zero();
  // The identity point is encoded as the number 1, so it serves here as the first weight. With two
  // components and merge factor b the loop gives alpha[0] + b * alpha[1], and the same weights
  // apply to the points in L and R.
  rct::key weight = rct::identity();
  for (std::size_t j = 0; j < num_alpha_components; ++j)
  {
    rct::addKeys(L, L, rct::scalarmultKey(total_alpha_G[j], weight));
    rct::addKeys(R, R, rct::scalarmultKey(total_alpha_H[j], weight));
    sc_muladd(combined.bytes, alpha[j].bytes, weight.bytes, combined.bytes);
    sc_mul(weight.bytes, weight.bytes, merge_factor.bytes);
  }

  rct::key challenge = rct::hash_to_scalar(c_params);
  rct::key first = challenge;
  // With n = 4 and l = 2 the walk visits 3, 0 and 1, keeps the challenge it holds on arriving at 0
  // as c_0, and ends with the challenge for 2.
  std::size_t i = (l + 1) % n;
  while (i != l)
  {
    if (i == 0)
      first = challenge;
    rct::addKeys3(L, s[i], G_precomp.k, challenge, W_precomp[i].k);
    rct::addKeys3(R, s[i], H_precomp[i].k, challenge, W_I_precomp.k);
    challenge = rct::hash_to_scalar(c_params);
    i = (i + 1) % n;
  }
  // With l = 0 the loop stops before it can visit index 0, so the final challenge is also c_0. A
  // ring of one member skips the loop and ends here too.
  if (l == 0)
    first = challenge;

  // The outputs are written only on success. The local sum is wiped here; the caller must wipe
  // alpha_combined.
  alpha_combined = combined;
  memwipe(combined.bytes, sizeof(combined.bytes));
  c_0 = first;
  c = challenge;
  return true;
}

// Lets a signer weight its secret by the same scalars that went into the W tables.
bool CLSAG_context_t::get_mu(rct::key &mu_P_out, rct::key &mu_C_out) const
{
  if (!initialized)
    return false;
  mu_P_out = mu_P;
  mu_C_out = mu_C;
  return true;
}
} // namespace signing
} // namespace multisig
