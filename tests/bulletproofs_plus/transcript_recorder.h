// Link-time seam: this program's own transcript hash, which records every
// byte string the Bulletproof+ code hashes while recording is on.
#pragma once

#include <string>
#include <vector>

#include "ringct/rctTypes.h"

namespace transcript_recorder
{
struct record
{
  std::string input;
  rct::key output;
};

void start();
// Stops recording and returns what was hashed since start().
std::vector<record> stop();
}  // namespace transcript_recorder
