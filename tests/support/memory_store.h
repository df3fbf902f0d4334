// An in-memory chain store with the calls the hard-fork state, the round
// replay and the staking funding view make, and switches to make them fail.
// It honours the chain store's contracts; the members those callers do not
// make throw.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/hardfork.h"
#include "support/absent_store_members.h"
#include "hoxa/hex.h"
#include "hoxa/span.h"
#include "ringct/rctOps.h"

namespace chaintest
{
// Answers chain-store reads from standard containers instead of a database. Blocks enter through
// add_block and sit at the vector position equal to their height; transactions enter separately
// through store_transaction, which derives the output lists and key-image set that the output and
// spend lookups read. Nothing ties the two together, so a test that needs both makes both calls
// with matching heights. The mutex covers the batch state, its counters and the set of reading
// threads, which together decide whether a read transaction may start; the chain containers are
// outside it.
class memory_store
    : public absent_backend<absent_writers<absent_readers<cryptonote::BlockchainDB>>>
{
public:
  std::vector<cryptonote::block> blocks;
  // Keyed by height but independent of blocks: a height can have a version and no block, or a
  // block and no version, and reading a missing version throws.
  std::map<std::uint64_t, std::uint8_t> versions;
  // While set, get_block_from_height throws for this one height. The test comes before the range
  // check, so it also fires for a height past the top. Hash and timestamp reads ignore it.
  std::optional<std::uint64_t> fail_block_read_at;
  bool batch_active = false;
  unsigned batches_committed = 0;
  unsigned batches_aborted = 0;
  mutable unsigned rtxn_opened = 0;
  // Counts the block reads that succeed; a failed or out-of-range read leaves it unchanged.
  mutable unsigned block_reads = 0;

  // Appends a block and remembers its hash, as a store that writes it would.
  void add_block(const cryptonote::block &b)
  {
    blocks.push_back(b);
    // Hashes the stored element rather than the argument, so the remembered hash belongs to the
    // copy that the readers use.
    cryptonote::get_block_hash(blocks.back());
  }

  // A stored transaction: its pruned form, its block and its outputs' global indices.
  struct stored_tx
  {
    cryptonote::transaction tx;
    std::uint64_t height = 0;
    // One entry per output in output order, with stake_index standing in for stakes, so that
    // position i here matches vout[i].
    std::vector<std::uint64_t> indices;
  };
  // Keyed by amount. The position in the vector is the global index within that amount, so entries
  // must only be appended; each holds the output's data and its transaction id with the position
  // in that transaction.
  std::map<std::uint64_t, std::vector<std::pair<cryptonote::output_data_t, cryptonote::tx_out_index>>> outputs;
  std::unordered_map<crypto::hash, stored_tx> txs;
  std::unordered_set<crypto::key_image> key_images;
  // Counts output, transaction and key-image queries, including the ones that throw; block, hash,
  // timestamp and version reads do not touch it.
  mutable unsigned chain_queries = 0;

  static constexpr std::uint64_t stake_index = UINT64_MAX;

  // Stores a transaction of the block at `height` as the chain store does:
  // stake outputs get no global index; outputs of version-2 miner and of
  // version-3 transactions carry the zero-mask commitment of their amount.
  void store_transaction(const cryptonote::transaction &tx, std::uint64_t height)
  {
    const crypto::hash id = cryptonote::get_transaction_hash(tx);
    // A transaction is to be stored once: a second call finds the same entry and would append its
    // indices and outputs again.
    stored_tx &s = txs[id];
    s.tx = tx;
    s.height = height;
    const bool coinbase = tx.vin.size() == 1 && std::holds_alternative<cryptonote::txin_gen>(tx.vin[0]);
    for (std::size_t i = 0; i < tx.vout.size(); ++i)
    {
      const cryptonote::tx_out &out = tx.vout[i];
      if (std::holds_alternative<cryptonote::txout_to_stake>(out.target))
      {
        s.indices.push_back(stake_index);
        continue;
      }
      cryptonote::output_data_t d;
      cryptonote::get_output_public_key(out, d.pubkey);
      d.unlock_time = tx.unlock_time;
      d.height = height;
      // The mask is used for a version-2 spend that has an outPk entry for this output. The rest,
      // version 1 included, fall to the commitment computed from the clear amount.
      if (tx.version >= 2 && !coinbase && tx.version != 3 && i < tx.rct_signatures.outPk.size())
        d.commitment = tx.rct_signatures.outPk[i].mask;
      else
        d.commitment = rct::zeroCommit(out.amount);
      // Version 1 outputs are listed under their own amount, later versions under 0 whatever their
      // amount. A version-3 output of 700 joins list 0, and gets index 5 if five outputs are there
      // already.
      auto &list = outputs[tx.version == 1 ? out.amount : 0];
      // The size is the new output's index only until the push below, so the two lines must keep
      // this order.
      s.indices.push_back(list.size());
      list.push_back({d, {id, i}});
    }
    for (const auto &in : tx.vin)
      if (const auto *k = std::get_if<cryptonote::txin_to_key>(&in))
        key_images.insert(k->k_image);
  }

  std::uint64_t height() const override { return blocks.size(); }

  crypto::hash top_block_hash(std::uint64_t *block_height) const override
  {
    // On an empty chain the caller's height variable is left as it was.
    if (blocks.empty())
      return crypto::null_hash;
    if (block_height)
      *block_height = blocks.size() - 1;
    return cryptonote::get_block_hash(blocks.back());
  }

  std::uint64_t get_num_outputs(const std::uint64_t &amount) const override
  {
    ++chain_queries;
    const auto it = outputs.find(amount);
    // An amount never seen counts as zero outputs, whereas the two lookups by index throw for it.
    return it == outputs.end() ? 0 : it->second.size();
  }

  cryptonote::output_data_t get_output_key(const std::uint64_t &amount, const std::uint64_t &index,
                                           bool) const override
  {
    ++chain_queries;
    const auto it = outputs.find(amount);
    if (it == outputs.end() || index >= it->second.size())
      throw cryptonote::OUTPUT_DNE("Attempting to get output pubkey by index, but key does not exist: amount " +
                                   std::to_string(amount) + ", index " + std::to_string(index));
    return it->second[index].first;
  }

  cryptonote::tx_out_index get_output_tx_and_index(const std::uint64_t &amount,
                                                   const std::uint64_t &index) const override
  {
    ++chain_queries;
    const auto it = outputs.find(amount);
    if (it == outputs.end() || index >= it->second.size())
      throw cryptonote::OUTPUT_DNE(
          "Attempting to get an output index by amount and amount index, but amount not found");
    return it->second[index].second;
  }

  cryptonote::transaction get_pruned_tx(const crypto::hash &h) const override
  {
    ++chain_queries;
    const auto it = txs.find(h);
    if (it == txs.end())
      throw cryptonote::TX_DNE("pruned tx with hash " + hoxa::to_hex::string(hoxa::as_byte_span(h)) + " not found in db");
    return it->second.tx;
  }

  std::uint64_t get_tx_block_height(const crypto::hash &h) const override
  {
    ++chain_queries;
    const auto it = txs.find(h);
    if (it == txs.end())
      throw cryptonote::TX_DNE("tx_data_t with hash " + hoxa::to_hex::string(hoxa::as_byte_span(h)) + " not found in db");
    return it->second.height;
  }

  bool has_key_image(const crypto::key_image &img) const override
  {
    ++chain_queries;
    return key_images.count(img) != 0;
  }

  cryptonote::block get_block_from_height(const std::uint64_t &height) const override
  {
    if (fail_block_read_at && *fail_block_read_at == height)
      throw std::runtime_error("store read failed");
    if (height >= blocks.size())
      throw std::out_of_range("no block at that height");
    ++block_reads;
    return blocks[height];
  }

  crypto::hash get_block_hash_from_height(const std::uint64_t &height) const override
  {
    if (height >= blocks.size())
      throw std::out_of_range("Attempt to get hash from height " + std::to_string(height) +
                              " failed -- hash not in db");
    return cryptonote::get_block_hash(blocks[height]);
  }

  std::uint64_t get_block_timestamp(const std::uint64_t &height) const override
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
    // A second start is refused on whichever thread it comes, and the first owner stays recorded.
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
    // An abort rolls nothing back: versions written during the batch stay in the map. Apart from
    // the counter it bumps, it ends the batch just as batch_stop does.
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
    // With a batch started by thread A, A gets false here while thread B gets true, once, until B
    // stops reading. Callers stop only what returned true, or they would end an outer reader's
    // transaction.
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
    // Leaves rtxn_opened alone, so that counter tells only of transactions begun through
    // block_rtxn_start.
    std::lock_guard<std::mutex> l(lock);
    if (on)
      readers.insert(std::this_thread::get_id());
    else
      readers.erase(std::this_thread::get_id());
  }

private:
  mutable std::mutex lock;
  // A set, so a thread holds at most one read transaction and a single stop ends it.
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
