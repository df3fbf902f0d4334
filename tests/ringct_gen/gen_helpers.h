// Inputs for whole RingCT signatures: rings around known real outputs,
// destinations and amount keys, plus the outside reference and a serializer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ringct/rctSigs.h"

namespace gentest
{
struct simple_inputs
{
  rct::key message{};
  rct::ctkeyV inSk;
  rct::keyV destinations;
  std::vector<rct::zqv_amount> inamounts, outamounts;
  rct::zqv_amount fee = 0;
  rct::ctkeyM mixRing;
  rct::keyV amount_keys;
  std::vector<unsigned int> index;
};

// Balanced amounts: outputs 1000 + 7 i, the fee 30, the inputs share the rest.
simple_inputs make_inputs(std::size_t n_in, std::size_t n_out, std::size_t ring_size);

rct::RCTConfig config(std::int32_t range_proof_type, std::int32_t bp_version);

rct::rctSig generate(const simple_inputs &in, const rct::RCTConfig &cfg, hw::device &dev, rct::ctkeyV *outSk = nullptr);

// The transaction form of the signature: base then prunable part.
std::string serialized(const rct::rctSig &rv);

// The error text the call throws, "" when it throws nothing.
std::string thrown(const std::function<void()> &f);

std::string hex(const rct::key &k);
rct::key unhex(const std::string &text);

// Lines of tests/ringct_gen/ref.py's output for one command.
std::vector<std::string> ref(const std::string &args, const std::string &input = "");
} // namespace gentest
