// An in-memory chain store with the calls the hard-fork state makes, and
// switches to make them fail.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/hardfork.h"

namespace consensustest
{
// The fields are public so that a test can set up the chain and read the counters directly.
// Versions are held apart from the blocks, so changing one leaves the other as it was.
class memory_store : public cryptonote::BlockchainDB
{
public:
  // The index is the height, so the size is the height of the next block.
  std::vector<cryptonote::block> blocks;
  std::map<std::uint64_t, std::uint8_t> versions;
  // Compared ahead of the range check, and stays in force until the test resets it.
  std::optional<std::uint64_t> fail_block_read_at;
  bool batch_active = false;
  unsigned batches_committed = 0;
  unsigned batches_aborted = 0;
  // Mutable because the read transaction calls are const.
  mutable bool rtxn_active = false;
  mutable unsigned rtxn_opened = 0;

  std::uint64_t height() const override { return blocks.size(); }

  cryptonote::block get_block_from_height(std::uint64_t height) const override
  {
    if (fail_block_read_at && *fail_block_read_at == height)
      throw std::runtime_error("store read failed");
    if (height >= blocks.size())
      throw std::out_of_range("no block at that height");
    return blocks[height];
  }

  std::uint8_t get_hard_fork_version(std::uint64_t height) const override
  {
    const auto it = versions.find(height);
    if (it == versions.end())
      throw std::out_of_range("no hard-fork version at that height");
    return it->second;
  }

  void set_hard_fork_version(std::uint64_t height, std::uint8_t version) override { versions[height] = version; }

  bool batch_start(std::uint64_t, std::uint64_t) override
  {
    // False means a batch is already open; it belongs to whoever started it, who must also end it.
    if (batch_active)
      return false;
    batch_active = true;
    return true;
  }
  void batch_stop() override
  {
    if (!batch_active)
      throw std::logic_error("no batch to stop");
    batch_active = false;
    ++batches_committed;
  }
  void batch_abort() override
  {
    // Ending a batch that is not open throws, so an unpaired call shows up in the test. Aborting
    // changes the flag and the counter; blocks and versions stay as they are.
    if (!batch_active)
      throw std::logic_error("no batch to abort");
    batch_active = false;
    ++batches_aborted;
  }

  bool block_rtxn_start() const override
  {
    // A refused start is not counted, and tells the caller not to stop a transaction it did not
    // open.
    if (rtxn_active)
      return false;
    rtxn_active = true;
    ++rtxn_opened;
    return true;
  }
  void block_rtxn_stop() const override { rtxn_active = false; }
};

inline cryptonote::block make_block(std::uint8_t major, std::uint8_t minor)
{
  cryptonote::block b;
  b.major_version = major;
  b.minor_version = minor;
  return b;
}
}  // namespace consensustest
