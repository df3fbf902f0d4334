/*
 * Builds balanced inputs for whole RingCT signatures and wraps the calls the generation tests
 * repeat. make_inputs yields amounts, keys and rings that fit together, config picks the proof
 * kind, and generate passes both to genRctSimple. The rest turns results into comparable text:
 * serialized bytes, caught error messages, hex keys and the lines of the outside reference.
 */
#include "gen_helpers.h"

#include <functional>
#include <stdexcept>

#include "crypto/pyref.h"
#include "serialization/binary_archive.h"

namespace gentest
{
simple_inputs make_inputs(std::size_t n_in, std::size_t n_out, std::size_t ring_size)
{
  simple_inputs in;
  in.message = rct::skGen();
  in.fee = 30;
  rct::zqv_amount total = in.fee;
  for (std::size_t i = 0; i < n_out; ++i)
  {
    in.outamounts.push_back(1000 + 7 * i);
    total += in.outamounts.back();
    in.destinations.push_back(rct::pkGen());
    in.amount_keys.push_back(rct::skGen());
  }
  for (std::size_t i = 0; i < n_in; ++i)
  {
    // The last input takes whatever is left, so division never loses a unit. With 2 inputs and 2
    // outputs the total is 1000 + 1007 + 30 = 2037, split into 1018 and 1019. n_in must not be 0
    // if the amounts are to balance.
    const rct::zqv_amount share = i + 1 == n_in ? total : total / n_in;
    total -= share;
    in.inamounts.push_back(share);
    rct::ctkeyV ring(ring_size);
    for (rct::ctkey &m : ring)
    {
      m.dest = rct::pkGen();
      m.mask = rct::pkGen();
    }
    // Varies the real position between inputs: a ring of 4 gives 1, then 0. ring_size must be at
    // least 1.
    const unsigned int l = static_cast<unsigned int>((3 * i + 1) % ring_size);
    rct::ctkey sk;
    rct::skpkGen(sk.dest, ring[l].dest);
    sk.mask = rct::skGen();
    // Replaces the random mask of the real member with a commitment that sk.mask and the share
    // open; without it the input could not be signed for this amount.
    ring[l].mask = rct::commit(share, sk.mask);
    in.inSk.push_back(sk);
    in.mixRing.push_back(ring);
    in.index.push_back(l);
  }
  return in;
}

rct::RCTConfig config(std::int32_t range_proof_type, std::int32_t bp_version)
{
  rct::RCTConfig c;
  // The cast lets a test pass numbers outside the named values, such as -1.
  c.range_proof_type = static_cast<rct::RangeProofType>(static_cast<std::uint32_t>(range_proof_type));
  c.bp_version = bp_version;
  return c;
}

rct::rctSig generate(const simple_inputs &in, const rct::RCTConfig &cfg, hw::device &dev, rct::ctkeyV *outSk)
{
  rct::ctkeyV local;
  return rct::genRctSimple(in.message, in.inSk, in.destinations, in.inamounts, in.outamounts, in.fee, in.mixRing,
                           in.amount_keys, in.index, outSk ? *outSk : local, cfg, dev);
}

std::string serialized(const rct::rctSig &rv)
{
  rct::rctSig copy = rv;
  std::string blob;
  serialization::binary_archive<true> ar(blob);
  const std::size_t inputs = copy.mixRing.size();
  const std::size_t outputs = copy.outPk.size();
  // Takes mixRing as [input][member] with non-empty rings, the layout of the simple types; a ring
  // of 16 gives a mixin of 15.
  const std::size_t mixin = inputs ? copy.mixRing[0].size() - 1 : 0;
  if (!copy.serialize_rctsig_base(ar, inputs, outputs) ||
      !copy.p.serialize_rctsig_prunable(ar, copy.type, inputs, outputs, mixin))
    throw std::runtime_error("serialization failed");
  return blob;
}

std::string thrown(const std::function<void()> &f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "";
}

std::string hex(const rct::key &k)
{
  return testref::hex(k.bytes, 32);
}

rct::key unhex(const std::string &text)
{
  const std::vector<std::uint8_t> b = testref::unhex(text);
  // Checked before copying, since k.bytes has room for exactly 32 bytes.
  if (b.size() != 32)
    throw std::runtime_error("not a key: " + text);
  rct::key k;
  std::copy(b.begin(), b.end(), k.bytes);
  return k;
}

std::vector<std::string> ref(const std::string &args, const std::string &input)
{
  return testref::run(args, input);
}
} // namespace gentest
