// A node core over a temporary data folder, started from a command line,
// with a protocol double that records what the core hands it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/program_options/variables_map.hpp>

#include "blockchain/chain_env.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "support/core_chain.h"

namespace nodetest
{
// The core's wall clock in microseconds; 0 follows the system clock.
extern std::atomic<std::uint64_t> clock_us;
// What the free-space query answers, and how often it was asked.
void set_free_space(std::optional<std::uint64_t> bytes);
extern std::atomic<int> free_space_queries;
// The update record the program's tools::check_updates finds (none while
// the version is empty) and the base location of tools::get_update_url.
struct update_setting
{
  std::string version;
  std::string hash;
  std::string base_url;   // "http://127.0.0.1:port"
  std::string file_path;  // appended to the base for downloads
};
void set_update(const update_setting &setting);

struct relay_call
{
  std::vector<cryptonote::blobdata> txs;
  std::string padding;
  bool fluff = true;
  bool nil_source = false;
  hoxa::net_utils::zone zone = hoxa::net_utils::zone::invalid;
  cryptonote::relay_method method = cryptonote::relay_method::none;
};

struct block_call
{
  cryptonote::block_complete_entry entry;
  std::uint64_t height = 0;
  bool context_empty = false;
};

class recording_protocol : public cryptonote::i_cryptonote_protocol
{
public:
  bool is_synchronized() override { return synchronized; }
  bool relay_block(cryptonote::NOTIFY_NEW_FLUFFY_BLOCK::request &arg,
                   cryptonote::cryptonote_connection_context &exclude_context) override;
  bool relay_transactions(cryptonote::NOTIFY_NEW_TRANSACTIONS::request &arg, const boost::uuids::uuid &source,
                          hoxa::net_utils::zone zone, cryptonote::relay_method tx_relay) override;

  std::vector<relay_call> relays() const;
  std::vector<block_call> blocks() const;

  std::atomic<bool> synchronized{false};

private:
  mutable std::mutex m_lock;
  std::vector<relay_call> m_relays;
  std::vector<block_call> m_blocks;
};

// A testnet chain where a spend is valid: blocks 1 and 2 pay alice, and 61
// blocks after the spends were built unlock their ring members. The spends
// of block 2's output are in no block.
struct spend_env
{
  static const spend_env &get();

  std::uint64_t next_time = 1600000000;
  testnode::chain_builder builder{cryptonote::TESTNET, [this] { return next_time += 120; }};
  cryptonote::account_base alice;
  // Two spends of the same output, differing in their amounts.
  cryptonote::transaction spend_a, spend_b;
  chaintest::temp_dir dir;

  void copy_to(const std::string &to) const;

private:
  spend_env();
};

// The parsed command line of the core's own options.
inline boost::program_options::variables_map parse(const std::vector<std::string> &args)
{
  return testnode::parse_core_options(args);
}

// A core with a recording protocol over a scratch data folder.
struct node
{
  node();
  ~node();
  // Copies the program's testnet chain (or the spend chain) into the data
  // folder first.
  void copy_chain(bool spends = false);
  // init with "--data-dir <folder>" ahead of the given words.
  bool start(std::vector<std::string> args, bool allow_dns = false);
  // Testnet, fixed difficulty 1, the program's chain, updates off.
  bool start_testnet(std::vector<std::string> extra = {}, bool spends = false);
  std::string store_dir(const std::string &network) const;

  chaintest::temp_dir dir;
  recording_protocol protocol;
  std::unique_ptr<cryptonote::core> core;
  bool started = false;
};

// Runs python3 with a script text; its standard output, or nothing when it failed.
std::optional<std::string> python(const std::string &script);
} // namespace nodetest
