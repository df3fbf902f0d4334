// The shared ring database: one LMDB environment that every wallet of the
// user may share, holding per network the rings spent key images used
// (enciphered under the wallet's ring key) and the blackballed outputs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <lmdb.h>

#include "crypto/chacha.h"
#include "crypto/crypto.h"
#include "cryptonote_basic/cryptonote_basic.h"

namespace tools
{
// The record format, shared by every program that reads the directory.
namespace ringdb_format
{
// Leads every ring payload as written; records without it are the older form.
constexpr std::uint64_t RING_TAG = 0x2D5FE361F3352ull;

crypto::chacha_iv make_iv(const crypto::key_image &key_image, const crypto::chacha_key &key, std::uint8_t field);
// IV followed by the enciphered text: 8 bytes longer than the plain text.
std::string encrypt(const std::string &plaintext, const crypto::key_image &key_image, const crypto::chacha_key &key,
                    std::uint8_t field);
// The 40-byte table key of a key image.
std::string encrypt(const crypto::key_image &key_image, const crypto::chacha_key &key, std::uint8_t field);
// The stored IV is skipped: the IV is derived again. Throws below 8 bytes.
std::string decrypt(const std::string &ciphertext, const crypto::key_image &key_image, const crypto::chacha_key &key,
                    std::uint8_t field);
// With a non-zero tag the first varint must be it (dropped), else the result
// is empty. Throws on a malformed varint.
std::vector<std::uint64_t> decompress_ring(const std::string &s, std::uint64_t tag);
int compare_hash32(const MDB_val *a, const MDB_val *b);
int compare_uint64(const MDB_val *a, const MDB_val *b);
// Grows the map when less than max(needed, 100 MiB) of it is free: 0, an
// LMDB code, or ENOSPC when the volume lacks the room.
int resize_env(MDB_env *env, const char *db_path, std::size_t needed);
std::string get_rings_filename(const std::string &path);
} // namespace ringdb_format

class ringdb
{
public:
  ringdb(std::string filename, const std::string &genesis);
  ringdb(const ringdb &) = delete;
  ringdb &operator=(const ringdb &) = delete;
  ~ringdb();
  void close();

  bool add_rings(const crypto::chacha_key &chacha_key, const cryptonote::transaction_prefix &tx);
  bool remove_rings(const crypto::chacha_key &chacha_key, const std::vector<crypto::key_image> &key_images);
  bool remove_rings(const crypto::chacha_key &chacha_key, const cryptonote::transaction_prefix &tx);
  bool get_ring(const crypto::chacha_key &chacha_key, const crypto::key_image &key_image,
                std::vector<std::uint64_t> &outs);
  bool get_rings(const crypto::chacha_key &chacha_key, const std::vector<crypto::key_image> &key_images,
                 std::vector<std::vector<std::uint64_t>> &all_outs);
  bool set_ring(const crypto::chacha_key &chacha_key, const crypto::key_image &key_image,
                const std::vector<std::uint64_t> &outs, bool relative);
  bool set_rings(const crypto::chacha_key &chacha_key,
                 const std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>> &rings, bool relative);

  bool blackball(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &outputs);
  bool blackball(const std::pair<std::uint64_t, std::uint64_t> &output);
  bool unblackball(const std::pair<std::uint64_t, std::uint64_t> &output);
  bool blackballed(const std::pair<std::uint64_t, std::uint64_t> &output);
  bool clear_blackballs();
  // Clears the list and writes the given one in one transaction: a failure
  // keeps the old list.
  bool replace_blackballs(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &outputs);

private:
  // Declared only; benchmarks define it to run their anchor on the same handles.
  friend struct ringdb_test_access;

  void open(const std::string &genesis);
  bool blackball_worker(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &outputs, int op);

  std::string db_path;
  MDB_env *env;
  MDB_dbi rings_dbi;
  MDB_dbi blackballs_dbi;
};
} // namespace tools
