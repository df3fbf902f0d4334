// What the hard-fork state reads and writes of its chain store. The store
// stands a layer above the chain basics and implements this.
#pragma once

#include <cstdint>

namespace cryptonote
{
struct block;

class hard_fork_store
{
public:
  virtual ~hard_fork_store() = default;

  virtual std::uint64_t height() const = 0;
  virtual block get_block_from_height(const std::uint64_t &height) const = 0;
  virtual void set_hard_fork_version(std::uint64_t height, std::uint8_t version) = 0;
  virtual std::uint8_t get_hard_fork_version(std::uint64_t height) const = 0;
  // A read transaction over a rescan; false when the caller already holds one.
  virtual bool block_rtxn_start() const = 0;
  virtual void block_rtxn_stop() const = 0;
  virtual void block_rtxn_abort() const = 0;
  // Several fork rows are written in one batch.
  virtual bool batch_start(std::uint64_t batch_num_blocks = 0, std::uint64_t batch_bytes = 0) = 0;
  virtual void batch_stop() = 0;
  virtual void batch_abort() = 0;
};
}  // namespace cryptonote
