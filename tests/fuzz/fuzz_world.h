// Shared by the fuzz worlds whose seeds a tool writes in another process:
// accounts from fixed texts, the world built once per process with quiet
// logs, and the seed tools' folder and files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "crypto/crypto.h"
#include "cryptonote_basic/account.h"
#include "logging/loggers.h"

namespace fuzz_support
{
inline cryptonote::account_base fixed_account(const std::string &text)
{
  crypto::ec_scalar s;
  crypto::hash_to_scalar(text.data(), text.size(), s);
  crypto::secret_key k;
  std::memcpy(k.data, s.data, sizeof(s.data));
  cryptonote::account_base a;
  a.generate(k, true);
  a.set_createtime(0);
  return a;
}

// Only fatal records: a rejected input logs on every run.
inline void quiet_logs() { el::Loggers::setCategories("*:FATAL"); }

// Built at the first input, torn down at exit before what it used first
// (its servers stop before the statics their threads read go).
template <class World> World &world_once()
{
  static const bool quiet = (quiet_logs(), true);
  (void)quiet;
  static World w;
  return w;
}

// A seed tool's only argument, the corpus folder, made if missing; exits
// with the usage otherwise.
inline std::string seed_folder(int argc, char **argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    std::exit(2);
  }
  quiet_logs();
  std::filesystem::create_directories(argv[1]);
  return argv[1];
}

// A seed: the reader's byte, then the body.
template <class Reader>
void write_seed(const std::string &dir, const std::string &name, Reader reader, const std::string &body)
{
  std::ofstream(dir + "/" + name, std::ios::binary) << static_cast<char>(reader) << body;
}
} // namespace fuzz_support
