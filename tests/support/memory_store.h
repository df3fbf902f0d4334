// An in-memory chain store with the calls the hard-fork state and the round
// replay make, and switches to make them fail.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"

namespace chaintest
{
class memory_store : public cryptonote::BlockchainDB
{
public:
  std::vector<cryptonote::block> blocks;
  std::map<std::uint64_t, std::uint8_t> versions;
  std::optional<std::uint64_t> fail_block_read_at;
  bool batch_active = false;
  unsigned batches_committed = 0;
  unsigned batches_aborted = 0;
  mutable unsigned rtxn_opened = 0;
  mutable unsigned block_reads = 0;

  // Appends a block and remembers its hash, as a store that writes it would.
  void add_block(const cryptonote::block &b)
  {
    blocks.push_back(b);
    cryptonote::get_block_hash(blocks.back());
  }

  std::uint64_t height() const override { return blocks.size(); }

  cryptonote::block get_block_from_height(std::uint64_t height) const override
  {
    if (fail_block_read_at && *fail_block_read_at == height)
      throw std::runtime_error("store read failed");
    if (height >= blocks.size())
      throw std::out_of_range("no block at that height");
    ++block_reads;
    return blocks[height];
  }

  crypto::hash get_block_hash_from_height(std::uint64_t height) const override
  {
    if (height >= blocks.size())
      throw std::out_of_range("Attempt to get hash from height " + std::to_string(height) +
                              " failed -- hash not in db");
    return cryptonote::get_block_hash(blocks[height]);
  }

  std::uint64_t get_block_timestamp(std::uint64_t height) const override
  {
    if (height >= blocks.size())
      throw std::out_of_range("Attempt to get timestamp from height " + std::to_string(height) +
                              " failed -- timestamp not in db");
    return blocks[height].timestamp;
  }

  std::uint8_t get_hard_fork_version(std::uint64_t height) const override
  {
    const auto it = versions.find(height);
    if (it == versions.end())
      throw std::out_of_range("no hard-fork version at that height");
    return it->second;
  }

  void set_hard_fork_version(std::uint64_t height, std::uint8_t version) override { versions[height] = version; }

  // The batch is the write transaction of the thread that started it.
  bool batch_start(std::uint64_t, std::uint64_t) override
  {
    std::lock_guard<std::mutex> l(lock);
    if (batch_active)
      return false;
    batch_active = true;
    writer = std::this_thread::get_id();
    return true;
  }
  void batch_stop() override
  {
    std::lock_guard<std::mutex> l(lock);
    if (!batch_active)
      throw std::logic_error("no batch to stop");
    batch_active = false;
    writer.reset();
    ++batches_committed;
  }
  void batch_abort() override
  {
    std::lock_guard<std::mutex> l(lock);
    if (!batch_active)
      throw std::logic_error("no batch to abort");
    batch_active = false;
    writer.reset();
    ++batches_aborted;
  }

  // Nothing is started on a thread that holds the write transaction or
  // already reads.
  bool block_rtxn_start() const override
  {
    std::lock_guard<std::mutex> l(lock);
    const auto self = std::this_thread::get_id();
    if ((batch_active && writer == self) || readers.count(self))
      return false;
    readers.insert(self);
    ++rtxn_opened;
    return true;
  }
  void block_rtxn_stop() const override
  {
    std::lock_guard<std::mutex> l(lock);
    readers.erase(std::this_thread::get_id());
  }

  // Whether the calling thread holds a read transaction; tests set it to
  // stand for one the caller opened.
  bool reading() const
  {
    std::lock_guard<std::mutex> l(lock);
    return readers.count(std::this_thread::get_id()) != 0;
  }
  void set_reading(bool on)
  {
    std::lock_guard<std::mutex> l(lock);
    if (on)
      readers.insert(std::this_thread::get_id());
    else
      readers.erase(std::this_thread::get_id());
  }

private:
  mutable std::mutex lock;
  mutable std::set<std::thread::id> readers;
  std::optional<std::thread::id> writer;
};

inline cryptonote::block make_block(std::uint8_t major, std::uint8_t minor)
{
  cryptonote::block b;
  b.major_version = major;
  b.minor_version = minor;
  return b;
}
}  // namespace chaintest
