// A handler without a chain and a block-hash callback the tests steer, for
// driving the miner's threads step by step.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cryptonote_basic/miner.h"
#include "cryptonote_basic/verification_context.h"

namespace minertest
{
// Templates of the chosen version and difficulty; found blocks are counted and
// answered by on_found (refused when unset).
class fake_handler : public cryptonote::i_miner_handler
{
public:
  bool handle_block_found(cryptonote::block &b, cryptonote::block_verification_context &bvc) override;
  bool get_block_template(cryptonote::block &b, const cryptonote::account_public_address &adr,
                          cryptonote::difficulty_type &diffic, std::uint64_t &height, std::uint64_t &expected_reward,
                          const cryptonote::blobdata &ex_nonce, std::uint64_t &seed_height,
                          crypto::hash &seed_hash) override;
  bool get_block_template(cryptonote::block &b, const crypto::hash *prev_block,
                          const cryptonote::account_public_address &adr, cryptonote::difficulty_type &diffic,
                          std::uint64_t &height, std::uint64_t &expected_reward, const cryptonote::blobdata &ex_nonce,
                          std::uint64_t &seed_height, crypto::hash &seed_hash) override;

  std::vector<cryptonote::account_public_address> addresses() const;
  std::vector<cryptonote::blobdata> extra_nonces() const;
  std::size_t found() const;

  // Set before mining starts.
  std::uint8_t major_version = 1;
  cryptonote::difficulty_type difficulty = cryptonote::difficulty_type(1) << 64;
  bool refuse_templates = false;
  std::function<bool(cryptonote::block &, cryptonote::block_verification_context &)> on_found;

private:
  mutable std::mutex m_lock;
  std::vector<cryptonote::account_public_address> m_addresses;
  std::vector<cryptonote::blobdata> m_extra_nonces;
  std::size_t m_found = 0;
  std::uint64_t m_templates = 0;
};

// The block-hash callback: records each thread's nonces and RandomX miner
// number, answers a fixed hash, and with a token budget lets only that many
// hashes through (a thread waits for a token, or until mining stops).
class hash_probe
{
public:
  cryptonote::miner::get_block_hash_t fn();
  void watch(const cryptonote::miner &m) { m_miner = &m; }
  // Run by a thread that was waiting for a token when mining stopped, before
  // its call returns.
  void on_stopped_waiting(std::function<void()> hook);

  void set_result(const crypto::hash &h);
  // nullopt: no budget.
  void set_budget(std::optional<std::uint64_t> tokens);
  void add_tokens(std::uint64_t tokens);
  // All tokens spent and this many threads waiting for more.
  bool wait_spent(std::size_t waiting_threads, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::uint64_t calls() const;
  std::map<std::thread::id, std::vector<std::uint32_t>> nonces() const;
  std::map<std::thread::id, std::uint32_t> rx_numbers() const;

private:
  bool hash(const cryptonote::block &b, crypto::hash &out);

  mutable std::mutex m_lock;
  std::condition_variable m_cv;
  const cryptonote::miner *m_miner = nullptr;
  std::optional<std::uint64_t> m_tokens;
  std::size_t m_waiting = 0;
  std::uint64_t m_calls = 0;
  crypto::hash m_result{};
  std::function<void()> m_stopped_hook;
  std::map<std::thread::id, std::vector<std::uint32_t>> m_nonces;
  std::map<std::thread::id, std::uint32_t> m_rx_numbers;
};

bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A temporary folder removed with its contents.
class scratch
{
public:
  scratch();
  ~scratch();
  std::string path(const std::string &name) const { return m_dir + "/" + name; }
  void write(const std::string &name, const std::string &text) const;
  std::string read(const std::string &name) const;
  const std::string &dir() const { return m_dir; }

private:
  std::string m_dir;
};
} // namespace minertest
