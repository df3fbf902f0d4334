// The chain store fixtures, and the Python reader of this program.
#pragma once

#include <stdexcept>
#include <string>

#include "common/scratch_dir.h"
#include "support/lmdb_test_store.h"

namespace storetest
{
inline std::string run_ref(const std::string &args)
{
  int status = 0;
  std::string out = test::run_command(std::string(VORN_PYTHON) + " " + VORN_STORE_REF + " " + args, &status);
  if (status != 0)
    throw std::runtime_error("store_ref.py " + args + " failed: " + out);
  return out;
}
}  // namespace storetest
