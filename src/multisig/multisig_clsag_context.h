// One input's shared CLSAG state for threshold signing: the transcripts, the
// aggregation coefficients and the per-member tables, set up once; each
// signer then merges its nonce components and walks the ring.
#pragma once

#include <cstdint>
#include <vector>

#include "crypto/crypto-ops.h"
#include "ringct/rctTypes.h"

namespace multisig
{
namespace signing
{
class CLSAG_context_t
{
public:
  bool init(const rct::keyV &P, const rct::keyV &C_nonzero, const rct::key &C_offset, const rct::key &message,
            const rct::key &I, const rct::key &D, std::uint32_t l, const rct::keyV &s, std::size_t num_alpha_components);
  bool combine_alpha_and_compute_challenge(const rct::keyV &total_alpha_G, const rct::keyV &total_alpha_H,
                                           const rct::keyV &alpha, rct::key &alpha_combined, rct::key &c_0,
                                           rct::key &c);
  bool get_mu(rct::key &mu_P, rct::key &mu_C) const;

private:
  struct table
  {
    ge_dsmp k;
  };

  bool initialized = false;
  rct::keyV c_params;
  std::size_t c_params_L_offset = 0;
  std::size_t c_params_R_offset = 0;
  rct::keyV b_params;
  std::size_t b_params_L_offset = 0;
  std::size_t b_params_R_offset = 0;
  rct::key mu_P{};
  rct::key mu_C{};
  std::size_t n = 0;
  table W_I_precomp;
  std::vector<table> W_precomp;
  std::vector<table> H_precomp;
  table G_precomp;
  std::size_t l = 0;
  rct::keyV s;
  std::size_t num_alpha_components = 0;
};
} // namespace signing
} // namespace multisig
