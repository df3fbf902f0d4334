// Shared pieces of the RingCT tests: keys from hex, caught error texts, a
// ring with a known signer, and a test device that records what it is given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "device/test_device.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"

namespace rcttest
{
rct::key from_hex(const char *hex);
// The text of the std::runtime_error f throws; "" when it throws nothing.
std::string thrown_text(const std::function<void()> &f);

// y = 2 has no matching x.
extern const rct::key no_point;

// A ring of n members for one input: the signer's output at position l, its
// amount equal to the pseudo-output's.
struct ring
{
  rct::ctkeyV pubs;
  rct::ctkey in_sk;  // {one-time secret key, commitment mask}
  rct::key pseudo_mask;
  rct::key pseudo_out;
  unsigned int l = 0;
  rct::key message;
};
ring make_ring(std::size_t n, unsigned int l, rct::zqv_amount amount = 1000);

// The test device, also keeping the arguments of the signing steps.
class recording_device : public hwtest::test_device
{
public:
  std::vector<rct::keyV> hashed;    // every clsag_hash transcript, in order
  std::vector<rct::key> challenges; // what each clsag_hash returned
  rct::key sign_c{}, sign_a{}, sign_p{}, sign_z{}, mu_P{}, mu_C{};
  std::string prehash_blob;
  std::size_t prehash_inputs = 0, prehash_outputs = 0;
  rct::keyV prehash_hashes;
  // Throw from clsag_sign after noting its arguments, and record wipes from then on.
  bool fail_sign = false;

  bool clsag_hash(const rct::keyV &data, rct::key &hash) override;
  bool clsag_sign(const rct::key &c, const rct::key &a, const rct::key &p, const rct::key &z,
                  const rct::key &mu_P, const rct::key &mu_C, rct::key &s) override;
  bool mlsag_prehash(const std::string &blob, std::size_t inputs_size, std::size_t outputs_size,
                     const rct::keyV &hashes, const rct::ctkeyV &outPk, rct::key &prehash) override;
};
} // namespace rcttest
