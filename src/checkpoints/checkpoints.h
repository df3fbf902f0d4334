// Known-good block hashes by height, with the cumulative difficulty at some of
// them: built in per network, or loaded from a JSON hash file and DNS records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "crypto/hash.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_basic/difficulty.h"

namespace cryptonote
{
// Asks DNS for the TXT records that a majority of the domains agree on.
using checkpoint_txt_loader = bool (*)(std::vector<std::string> &records, const std::vector<std::string> &domains);

// Checkpoint domains of a network (the test chain uses the main network's);
// a setting, empty unless the operator fills it in. Safe from any thread: a
// reader gets a copy of the old or of the new list, never a torn one.
std::vector<std::string> checkpoint_dns_domains(network_type nettype);
void set_checkpoint_dns_domains(network_type nettype, std::vector<std::string> domains);
// Test builds only (VORN_TEST_SEAMS objects): replaces the DNS lookup; null
// restores the resolver's majority vote.
void set_checkpoint_txt_loader(checkpoint_txt_loader loader);

class checkpoints
{
public:
  bool add_checkpoint(std::uint64_t height, const std::string &hash_str, const std::string &difficulty_str = "");
  bool is_in_checkpoint_zone(std::uint64_t height) const;
  bool check_block(std::uint64_t height, const crypto::hash &h, bool &is_a_checkpoint) const;
  bool check_block(std::uint64_t height, const crypto::hash &h) const;
  bool is_alternative_block_allowed(std::uint64_t blockchain_height, std::uint64_t block_height) const;
  std::uint64_t get_max_height() const;
  const std::map<std::uint64_t, crypto::hash> &get_points() const { return points; }
  const std::map<std::uint64_t, difficulty_type> &get_difficulty_points() const { return difficulty_points; }
  bool check_for_conflicts(const checkpoints &other) const;

  bool init_default_checkpoints(network_type nettype);
  bool load_checkpoints_from_json(const std::string &json_hashfile_fullpath);
  bool load_checkpoints_from_dns(network_type nettype);
  bool load_new_checkpoints(const std::string &json_hashfile_fullpath, network_type nettype, bool dns = true);

private:
  std::map<std::uint64_t, crypto::hash> points;
  std::map<std::uint64_t, difficulty_type> difficulty_points;
};

// Reads a difficulty as text: hexadecimal after "0x", octal after a leading
// "0", decimal otherwise; a leading "-" negates modulo 2^128.
bool parse_difficulty(const std::string &text, difficulty_type &out);
}  // namespace cryptonote
