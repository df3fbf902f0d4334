/*
 * Builds the data the ring signature tests share and keeps a record of the device calls they
 * cause. make_ring fills a ring with random members, then gives one position to a signer whose
 * secrets it keeps. The recording_device overrides store their arguments before passing the call
 * to test_device, so a test can look at them even when signing throws.
 */
#include "helpers.h"

#include <stdexcept>

#include "device/wipe_seam.h"

namespace rcttest
{
// Reads two digits per byte in storage order, so "02" and then zeros is the little-endian number
// 2. The string must hold at least 64 digits.
rct::key from_hex(const char *hex)
{
  rct::key k;
  for (int i = 0; i < 32; ++i)
    k.bytes[i] = static_cast<unsigned char>(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
  return k;
}

std::string thrown_text(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::runtime_error &e)
  {
    return e.what();
  }
  return "";
}

const rct::key no_point = from_hex("0200000000000000000000000000000000000000000000000000000000000000");

ring make_ring(std::size_t n, unsigned int l, rct::zqv_amount amount)
{
  ring r;
  r.l = l;
  r.pubs.resize(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    r.pubs[i].dest = rct::pkGen();
    r.pubs[i].mask = rct::pkGen();
  }
  // Replaces the random key at l with one whose secret is kept, so l must be below n.
  rct::skpkGen(r.in_sk.dest, r.pubs[l].dest);
  r.in_sk.mask = rct::skGen();
  r.pubs[l].mask = rct::commit(amount, r.in_sk.mask);
  r.pseudo_mask = rct::skGen();
  // Both commitments hide the same amount, so their difference is (in_sk.mask - pseudo_mask) G
  // with no H part left.
  r.pseudo_out = rct::commit(amount, r.pseudo_mask);
  r.message = rct::skGen();
  return r;
}

bool recording_device::clsag_hash(const rct::keyV &data, rct::key &hash)
{
  hashed.push_back(data);
  const bool ok = test_device::clsag_hash(data, hash);
  challenges.push_back(hash);
  return ok;
}

bool recording_device::clsag_sign(const rct::key &c, const rct::key &a, const rct::key &p, const rct::key &z,
                                  const rct::key &mu_P_, const rct::key &mu_C_, rct::key &s)
{
  sign_c = c;
  sign_a = a;
  sign_p = p;
  sign_z = z;
  mu_P = mu_P_;
  mu_C = mu_C_;
  if (fail_sign)
  {
    // Started before the throw, so that wipes done while the stack unwinds are recorded too.
    wipe_seam::start();
    throw std::runtime_error("device gone");
  }
  return test_device::clsag_sign(c, a, p, z, mu_P_, mu_C_, s);
}

bool recording_device::mlsag_prehash(const std::string &blob, std::size_t inputs_size, std::size_t outputs_size,
                                     const rct::keyV &hashes, const rct::ctkeyV &outPk, rct::key &prehash)
{
  prehash_blob = blob;
  prehash_inputs = inputs_size;
  prehash_outputs = outputs_size;
  prehash_hashes = hashes;
  return test_device::mlsag_prehash(blob, inputs_size, outputs_size, hashes, outPk, prehash);
}
} // namespace rcttest
