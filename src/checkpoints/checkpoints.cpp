// Holds expected block hashes, and optionally difficulties, in maps ordered by height, and judges
// blocks and alternative chains against them. Built-in points, a JSON file and DNS records all
// enter through add_checkpoint, which refuses a second, different hash for a height. Built-in
// points should be loaded before the file, since the file loader skips heights up to the current
// maximum. The DNS domain lists are process-wide and guarded by a mutex, while the maps belong to
// one object and have no lock.
#define HOXA_KV_LOG_CATEGORY "checkpoints"

#include "checkpoints/checkpoints.h"

#include <mutex>
#include <sstream>

#include "common/dns_utils.h"
#include "cryptonote_basic/network_identity.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/hex.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
constexpr const char *category = "checkpoints";
constexpr const char *conflict_message =
    "Checkpoint at given height already exists, and hash for new checkpoint was different!";

struct t_hashline
{
  std::uint64_t height = 0;
  std::string hash;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(height)
    HOXA_KV(hash)
  HOXA_KV_MAP_END
};

struct t_hash_json
{
  std::vector<t_hashline> hashlines;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(hashlines)
  HOXA_KV_MAP_END
};

struct builtin_point
{
  std::uint64_t height;
  const char *hash;
  const char *difficulty;
};

// The test and stage networks get their genesis block at height 0 with difficulty 1. Others get an
// empty list, so init_default_checkpoints succeeds for them without adding a point.
std::vector<builtin_point> builtin_points(network_type nettype)
{
  switch (nettype)
  {
  case TESTNET:
  case STAGENET:
    return {{0, network_identity_of(nettype).genesis_block_id, "0x1"}};
  default:
    return {};
  }
}

#ifdef VORN_TEST_SEAMS
checkpoint_txt_loader txt_loader = nullptr;
#endif

bool parse_hash(const std::string &text, crypto::hash &out)
{
  return hoxa::from_hex::to_buffer({reinterpret_cast<std::uint8_t *>(out.data), sizeof(out.data)}, text);
}

// Lets the DNS loader skip a malformed record, where add_checkpoint would report an error and end
// the load.
bool is_hash_text(const std::string &text)
{
  crypto::hash unused;
  return parse_hash(text, unused);
}

}  // namespace

namespace
{
// The domain lists are settings that any thread may change while another
// loads checkpoints, so they are only handed out as copies under this lock.
std::mutex dns_domains_lock;

// Returns a reference to shared state, so callers must hold dns_domains_lock for as long as they
// use it.
std::vector<std::string> &dns_domains_of(network_type nettype)
{
  static std::vector<std::string> mainnet, testnet, stagenet;
  switch (nettype)
  {
  case TESTNET:
    return testnet;
  case STAGENET:
    return stagenet;
  default:
    return mainnet;
  }
}
}  // namespace

std::vector<std::string> checkpoint_dns_domains(network_type nettype)
{
  std::lock_guard<std::mutex> lock(dns_domains_lock);
  // The returned copy is made before the lock is released.
  return dns_domains_of(nettype);
}

void set_checkpoint_dns_domains(network_type nettype, std::vector<std::string> domains)
{
  std::lock_guard<std::mutex> lock(dns_domains_lock);
  // The old list ends up in the parameter, which is destroyed after the lock guard, so its strings
  // are freed outside the lock.
  dns_domains_of(nettype).swap(domains);
}

#ifdef VORN_TEST_SEAMS
void set_checkpoint_txt_loader(checkpoint_txt_loader loader) { txt_loader = loader; }
#endif

// For example "10" gives 10, "0x10" gives 16, "010" gives 8 and "-1" gives 2^128 - 1. On failure
// out is left unchanged.
bool parse_difficulty(const std::string &text, difficulty_type &out)
{
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative)
    ++i;
  unsigned base = 10;
  // A prefix needs a character after the zero, so a plain "0" stays decimal and parses as zero.
  if (text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
  {
    base = 16;
    i += 2;
  }
  else if (text.size() > i + 1 && text[i] == '0')
  {
    base = 8;
    ++i;
  }
  // Refuses text without digits: an empty string, "-" or "0x".
  if (i >= text.size())
    return false;
  difficulty_type value = 0;
  for (; i < text.size(); ++i)
  {
    const int d = hoxa::hex_digit_value(text[i]);
    // Digits are read as hexadecimal, so the base check is what refuses "08" in octal and "1a" in
    // decimal.
    if (d < 0 || d >= int(base))
      return false;
    value = value * base + unsigned(d);
  }
  out = negative ? difficulty_type(0) - value : value;
  return true;
}

bool checkpoints::add_checkpoint(std::uint64_t height, const std::string &hash_str, const std::string &difficulty_str)
{
  crypto::hash h;
  if (!parse_hash(hash_str, h))
  {
    MLOG_ERROR(category, "Failed to parse checkpoint hash string into binary representation!");
    return false;
  }
  const auto it = points.find(height);
  // Adding the same hash again is harmless, so overlapping sources can be loaded one after
  // another.
  if (it != points.end() && !(it->second == h))
  {
    MLOG_ERROR(category, conflict_message);
    return false;
  }
  // The hash is stored before the difficulty is examined, so a false return from the checks below
  // still leaves the hash point in the map.
  points[height] = h;
  if (difficulty_str.empty())
    return true;

  difficulty_type difficulty;
  if (!parse_difficulty(difficulty_str, difficulty))
  {
    MLOG_ERROR(category, "Failed to parse difficulty checkpoint: " << difficulty_str);
    return false;
  }
  const auto dit = difficulty_points.find(height);
  if (dit != difficulty_points.end() && dit->second != difficulty)
  {
    MLOG_ERROR(category,
               "Difficulty checkpoint at given height already exists, and difficulty for new checkpoint was different!");
    return false;
  }
  difficulty_points[height] = difficulty;
  return true;
}

// The zone runs up to the highest checkpoint and includes heights without one. With points at 0
// and 1000, height 500 is inside and 1001 is outside.
bool checkpoints::is_in_checkpoint_zone(std::uint64_t height) const
{
  return !points.empty() && height <= points.rbegin()->first;
}

// Returns true when no checkpoint contradicts the block, which includes heights without a
// checkpoint. Callers that need a positive match must also read is_a_checkpoint.
bool checkpoints::check_block(std::uint64_t height, const crypto::hash &h, bool &is_a_checkpoint) const
{
  const auto it = points.find(height);
  is_a_checkpoint = it != points.end();
  if (!is_a_checkpoint)
    return true;
  if (it->second == h)
  {
    MLOG_INFO(category, "CHECKPOINT PASSED FOR HEIGHT " << height << " " << h);
    return true;
  }
  MLOG_WARNING(category, "CHECKPOINT FAILED FOR HEIGHT " << height << ". EXPECTED HASH: " << it->second
                                                         << ", FETCHED HASH: " << h);
  return false;
}

bool checkpoints::check_block(std::uint64_t height, const crypto::hash &h) const
{
  bool ignored;
  return check_block(height, h, ignored);
}

// An alternative block must lie above the last checkpoint the chain has reached, and height 0 is
// always refused. With checkpoints at 100 and 200 and the chain at 150, upper_bound finds 200 and
// the step back gives 100, so block 101 is allowed and block 100 is not.
bool checkpoints::is_alternative_block_allowed(std::uint64_t blockchain_height, std::uint64_t block_height) const
{
  if (block_height == 0)
    return false;
  auto it = points.upper_bound(blockchain_height);
  // The chain has not reached a checkpoint yet, so there is none to protect. This also covers an
  // empty map and keeps the decrement below valid.
  if (it == points.begin())
    return true;
  --it;
  return it->first < block_height;
}

// Zero can mean either no checkpoints or a single one at height 0.
std::uint64_t checkpoints::get_max_height() const { return points.empty() ? 0 : points.rbegin()->first; }

// Compares hashes at heights present in both sets; difficulties are not compared.
bool checkpoints::check_for_conflicts(const checkpoints &other) const
{
  for (const auto &[height, h] : other.points)
  {
    const auto it = points.find(height);
    if (it != points.end() && !(it->second == h))
    {
      MLOG_ERROR(category, conflict_message);
      return false;
    }
  }
  return true;
}

bool checkpoints::init_default_checkpoints(network_type nettype)
{
  for (const builtin_point &p : builtin_points(nettype))
    if (!add_checkpoint(p.height, p.hash, p.difficulty))
      return false;
  return true;
}

bool checkpoints::load_checkpoints_from_json(const std::string &json_hashfile_fullpath)
{
  if (!hoxa::file_io_utils::is_file_exist(json_hashfile_fullpath))
  {
    MLOG_INFO(category, "Blockchain checkpoints file not found");
    // The file is optional, so its absence counts as success, unlike a file that cannot be read or
    // parsed.
    return true;
  }
  MLOG_INFO(category, "Adding checkpoints from blockchain hashfile");
  // Taken once before the loop, so lines added from the file do not raise the limit. With a
  // maximum of 0, lines for 20 and then 10 are both added, while a line for height 0 is ignored.
  const std::uint64_t prev_max_height = get_max_height();
  MLOG_INFO(category, "Hard-coded max checkpoint height is " << prev_max_height);

  std::string text;
  t_hash_json hashes;
  if (!hoxa::file_io_utils::load_file_to_string(json_hashfile_fullpath, text) ||
      !hoxa::serialization::load_t_from_json(hashes, text))
  {
    MLOG_ERROR(category, "Error loading checkpoints from " << json_hashfile_fullpath);
    return false;
  }
  for (const t_hashline &line : hashes.hashlines)
  {
    if (line.height <= prev_max_height)
    {
      MLOG_INFO(category, "ignoring checkpoint height " << line.height);
      continue;
    }
    MLOG_INFO(category, "Adding checkpoint height " << line.height << ", hash=" << line.hash);
    if (!add_checkpoint(line.height, line.hash))
      return false;
  }
  return true;
}

bool checkpoints::load_checkpoints_from_dns(network_type nettype)
{
  std::vector<std::string> records;
#ifdef VORN_TEST_SEAMS
  const checkpoint_txt_loader loader = txt_loader ? txt_loader : &tools::dns_utils::load_txt_records_from_dns;
#else
  const checkpoint_txt_loader loader = &tools::dns_utils::load_txt_records_from_dns;
#endif
  // A failed lookup or one without a majority counts as success and adds nothing. False is kept
  // for a record that conflicts with a known checkpoint.
  if (!loader(records, checkpoint_dns_domains(nettype)))
    return true;

  for (const std::string &record : records)
  {
    // A record has the form height, colon, hash. Those that do not parse are skipped, and the rest
    // are still used.
    const std::size_t colon = record.find(':');
    if (colon == std::string::npos)
      continue;
    std::istringstream height_text(record.substr(0, colon));
    std::uint64_t height;
    if (!(height_text >> height))
      continue;
    const std::string hash_text = record.substr(colon + 1);
    if (!is_hash_text(hash_text))
      continue;
    if (!add_checkpoint(height, hash_text))
      return false;
  }
  return true;
}

bool checkpoints::load_new_checkpoints(const std::string &json_hashfile_fullpath, network_type nettype, bool dns)
{
  // The file goes first because DNS points could raise the maximum height and make its loader skip
  // more lines.
  bool result = load_checkpoints_from_json(json_hashfile_fullpath);
  if (dns)
  {
    // Kept in its own variable so that DNS is still consulted after the file load has failed.
    const bool dns_result = load_checkpoints_from_dns(nettype);
    result = result && dns_result;
  }
  return result;
}
}  // namespace cryptonote
