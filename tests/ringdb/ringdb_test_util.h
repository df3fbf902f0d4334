// Shared pieces of the ring database tests: a fixed ring key, key images, the
// outside reference script and a database in a fresh directory.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "crypto/chacha.h"
#include "crypto/crypto.h"
#include "scratch_dir.h"
#include "wallet/node/ringdb.h"

namespace ringdb_test
{
// A main-network-like genesis text and another network's.
const std::string GENESIS_A(64, 'a');
const std::string GENESIS_B = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

inline crypto::chacha_key ring_key(unsigned char seed)
{
  crypto::chacha_key k;
  for (std::size_t i = 0; i < k.size(); ++i)
    k.data()[i] = static_cast<unsigned char>(seed + 7 * i);
  return k;
}

inline crypto::key_image key_image(unsigned n)
{
  crypto::key_image ki;
  for (std::size_t i = 0; i < sizeof(ki.data); ++i)
    ki.data[i] = static_cast<char>(n * 31 + i * 3 + 1);
  for (std::size_t i = 0; i < 4; ++i)
    ki.data[i] = static_cast<char>(n >> (8 * i));
  return ki;
}

inline std::string hex(const void *p, std::size_t n)
{
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
  {
    const unsigned char c = static_cast<const unsigned char *>(p)[i];
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
inline std::string hex(const std::string &s) { return hex(s.data(), s.size()); }

// Runs the reference script; its standard output, trailing newline removed.
inline std::string py(const std::string &args, int *status = nullptr)
{
  std::string out = test::run_command(std::string(VORN_REF_PYTHON) + " " + RINGDB_REF_SCRIPT + " " + args, status);
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

struct db_dir
{
  test::scratch_dir dir;
  std::unique_ptr<tools::ringdb> db;
  explicit db_dir(const std::string &genesis = GENESIS_A) { open(genesis); }
  void open(const std::string &genesis = GENESIS_A)
  {
    db.reset();
    db.reset(new tools::ringdb(dir.path(), genesis));
  }
};

using output = std::pair<std::uint64_t, std::uint64_t>;
using ring_list = std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>>;
} // namespace ringdb_test
