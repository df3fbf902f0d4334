// Throwing stand-ins for the chain store interface's members that a test
// store does not serve, grouped by who implements them: the LMDB store's own
// members, the writers still to come, and the readers.
#pragma once

#include <stdexcept>

#include "blockchain_db/blockchain_db.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace chaintest
{
namespace absent
{
using namespace cryptonote;

// Gives a test store a body for interface members it does not support, each of which throws as
// soon as it is called. The three class templates derive from their Base parameter, so they can be
// stacked over the interface in one inheritance chain, and a store then overrides the members it
// really serves. A layer can be left out when the store implements that whole group itself. The
// inner namespace keeps the using directive for cryptonote out of chaintest, which receives just
// the three templates. Because this function is marked noreturn, members with a result need no
// return statement.
[[noreturn]] inline void absent_member()
{
  // A logic_error is not a runtime_error, so a test expecting a runtime_error does not mistake a
  // call to an absent member for the failure it is looking for.
  throw std::logic_error("not served by this test store");
}

// Members the LMDB store implements.
template <class Base>
class absent_backend : public Base
{
public:
  using Base::Base;
  using Base::add_block;

  // Declaring add_block here would hide the other overloads of that name in Base; the using
  // declaration above keeps them callable on the derived store. A store that declares its own
  // add_block hides them again and needs the same declaration.
  void add_block(const block &blk, std::size_t block_weight, std::uint64_t long_term_block_weight,
                 const difficulty_type &cumulative_difficulty, const std::uint64_t &coins_generated,
                 std::uint64_t num_rct_outs, const crypto::hash &blk_hash) override
  {
    absent_member();
  }
  // The override keyword ties each signature here to the interface: if a parameter type or a const
  // changes there, this header stops compiling instead of quietly adding an unrelated function.
  std::uint64_t add_output(const crypto::hash &tx_hash, const tx_out &tx_output, const std::uint64_t &local_index,
                           std::uint64_t unlock_time, const rct::key *commitment) override
  {
    absent_member();
  }
  void add_tx_amount_output_indices(std::uint64_t tx_id,
                                    const std::vector<std::uint64_t> &amount_output_indices) override
  {
    absent_member();
  }
  // The matching query, has_key_image, is in absent_readers. A store that tracks spent keys
  // therefore has to override members from two layers.
  void add_spent_key(const crypto::key_image &k_image) override { absent_member(); }
  void remove_spent_key(const crypto::key_image &k_image) override { absent_member(); }
  void open(const std::string &filename, int db_flags) override { absent_member(); }
  void close() override { absent_member(); }
  void sync() override { absent_member(); }
  void safesyncmode(bool onoff) override { absent_member(); }
  void reset() override { absent_member(); }
  std::vector<std::string> get_filenames() const override { absent_member(); }
  bool remove_data_file(const std::string &folder) const override { absent_member(); }
  std::string get_db_name() const override { absent_member(); }
  bool lock() override { absent_member(); }
  void unlock() override { absent_member(); }
  // Throwing rather than returning false matters for the members with a bool result: a caller that
  // tests the result cannot take an absent member for an ordinary refusal.
  bool batch_start(std::uint64_t batch_num_blocks, std::uint64_t batch_bytes) override { absent_member(); }
  void batch_stop() override { absent_member(); }
  void batch_abort() override { absent_member(); }
  void set_batch_transactions(bool batch_transactions) override { absent_member(); }
  void block_wtxn_start() override { absent_member(); }
  void block_wtxn_stop() override { absent_member(); }
  void block_wtxn_abort() override { absent_member(); }
  // Code that brackets its reads with these calls needs them overridden, with empty bodies if need
  // be, even when the store keeps everything in memory. They are const so that they can be called
  // through a const store.
  bool block_rtxn_start() const override { absent_member(); }
  void block_rtxn_stop() const override { absent_member(); }
  void block_rtxn_abort() const override { absent_member(); }
  std::size_t get_block_weight(const std::uint64_t &height) const override { absent_member(); }
  void correct_block_cumulative_difficulties(const std::uint64_t &start_height,
                                             const std::vector<difficulty_type> &new_cumulative_difficulties) override
  {
    absent_member();
  }
  // The height belongs to this group and not to absent_readers, so a store that drops the reader
  // layer and serves its own reads still has to override it.
  std::uint64_t height() const override { absent_member(); }
  bool can_thread_bulk_indices() const override { absent_member(); }
  void add_max_block_size(std::uint64_t sz) override { absent_member(); }
  // absent_readers declares another for_all_outputs with different parameters. When that layer is
  // stacked above this one, its declaration hides this overload for calls on the derived type; a
  // call through a reference to the interface still finds both.
  bool for_all_outputs(std::uint64_t amount, const std::function<bool(std::uint64_t height)> &f) const override
  {
    absent_member();
  }
  // The fill function in view_fixture.h calls this for each block it copies, so a store built on
  // this layer must override it before it can be filled that way. The getter is in absent_readers.
  void set_hard_fork_version(std::uint64_t height, std::uint8_t version) override { absent_member(); }
  void check_hard_fork_info() override { absent_member(); }
  void drop_hard_fork_info() override { absent_member(); }
  bool is_read_only() const override { absent_member(); }
  std::uint64_t get_database_size() const override { absent_member(); }
  void add_txpool_tx(const crypto::hash &txid, const blobdata_ref &blob, const txpool_tx_meta_t &meta) override
  {
    absent_member();
  }
  void update_txpool_tx(const crypto::hash &txid, const txpool_tx_meta_t &meta) override { absent_member(); }
  void remove_txpool_tx(const crypto::hash &txid) override { absent_member(); }
  // The alternative block members are split as well: adding, removing and dropping are here, while
  // lookup, count and iteration are in absent_readers.
  void add_alt_block(const crypto::hash &blkid, const alt_block_data_t &data, const blobdata_ref &blob) override
  {
    absent_member();
  }
  void remove_alt_block(const crypto::hash &blkid) override { absent_member(); }
  void drop_alt_blocks() override { absent_member(); }
  // The transaction arrives paired with a reference to its blob. An override that keeps the blob
  // beyond the call has to copy the bytes, since a reference type does not own them.
  std::uint64_t add_transaction_data(const crypto::hash &blk_hash, const std::pair<transaction, blobdata_ref> &tx,
                                     const crypto::hash &tx_hash, const crypto::hash &tx_prunable_hash) override
  {
    absent_member();
  }
  void prune_outputs(std::uint64_t amount) override { absent_member(); }
  bool prune_blockchain(std::uint32_t pruning_seed) override { absent_member(); }
  bool update_pruning() override { absent_member(); }
  bool check_pruning() override { absent_member(); }
};

// Writers of removal.
template <class Base>
class absent_writers : public Base
{
public:
  using Base::Base;

  // Adding is in absent_backend and removal is here, so a store that can take blocks off again may
  // leave out this layer but must then implement both of these members.
  void remove_block() override { absent_member(); }
  void remove_transaction_data(const crypto::hash &tx_hash, const transaction &tx) override { absent_member(); }
};

// Readers.
template <class Base>
class absent_readers : public Base
{
public:
  using Base::Base;

  // The height pointer is not touched, because the throw comes before any write. The same holds
  // for the reference and pointer results of the other readers in this class.
  bool block_exists(const crypto::hash &h, std::uint64_t *height) const override { absent_member(); }
  blobdata get_block_blob(const crypto::hash &h) const override { absent_member(); }
  std::uint64_t get_block_height(const crypto::hash &h) const override { absent_member(); }
  block_header get_block_header(const crypto::hash &h) const override { absent_member(); }
  blobdata get_block_blob_from_height(const std::uint64_t &height) const override { absent_member(); }
  std::uint64_t get_block_timestamp(const std::uint64_t &height) const override { absent_member(); }
  std::vector<std::uint64_t> get_block_cumulative_rct_outputs(const std::vector<std::uint64_t> &heights) const override
  {
    absent_member();
  }
  // An absent reader throws whether or not the store holds blocks, so a test cannot pass on a
  // made-up zero or an empty default.
  std::uint64_t get_top_block_timestamp() const override { absent_member(); }
  std::vector<std::uint64_t> get_block_weights(std::uint64_t start_height, std::size_t count) const override
  {
    absent_member();
  }
  difficulty_type get_block_cumulative_difficulty(const std::uint64_t &height) const override { absent_member(); }
  difficulty_type get_block_difficulty(const std::uint64_t &height) const override { absent_member(); }
  std::uint64_t get_block_already_generated_coins(const std::uint64_t &height) const override { absent_member(); }
  std::uint64_t get_block_long_term_weight(const std::uint64_t &height) const override { absent_member(); }
  std::vector<std::uint64_t> get_long_term_block_weights(std::uint64_t start_height, std::size_t count) const override
  {
    absent_member();
  }
  crypto::hash get_block_hash_from_height(const std::uint64_t &height) const override { absent_member(); }
  std::vector<block> get_blocks_range(const std::uint64_t &h1, const std::uint64_t &h2) const override
  {
    absent_member();
  }
  std::vector<crypto::hash> get_hashes_range(const std::uint64_t &h1, const std::uint64_t &h2) const override
  {
    absent_member();
  }
  crypto::hash top_block_hash(std::uint64_t *block_height) const override { absent_member(); }
  block get_top_block() const override { absent_member(); }
  // Both overloads are declared together so that neither hides the other. A store that overrides
  // just one of them hides the second for direct calls on its own type, unless it adds a using
  // declaration.
  bool tx_exists(const crypto::hash &h) const override { absent_member(); }
  bool tx_exists(const crypto::hash &h, std::uint64_t &tx_id) const override { absent_member(); }
  std::uint64_t get_tx_unlock_time(const crypto::hash &h) const override { absent_member(); }
  bool get_tx_blob(const crypto::hash &h, blobdata &tx) const override { absent_member(); }
  bool get_pruned_tx_blob(const crypto::hash &h, blobdata &tx) const override { absent_member(); }
  bool get_pruned_tx_blobs_from(const crypto::hash &h, std::size_t count, std::vector<blobdata> &bd) const override
  {
    absent_member();
  }
  // The pairs in the result run in opposite orders: a block entry holds the blob first and then
  // the hash, while its transaction entries hold the hash first and then the blob. An override has
  // to keep to this, as the element types differ.
  bool get_blocks_from(
      std::uint64_t start_height, std::size_t min_block_count, std::size_t max_block_count, std::size_t max_tx_count,
      std::size_t max_size,
      std::vector<std::pair<std::pair<blobdata, crypto::hash>, std::vector<std::pair<crypto::hash, blobdata>>>> &blocks,
      bool pruned, bool skip_coinbase, bool get_miner_tx_hash) const override
  {
    absent_member();
  }
  bool get_prunable_tx_blob(const crypto::hash &h, blobdata &tx) const override { absent_member(); }
  bool get_prunable_tx_hash(const crypto::hash &tx_hash, crypto::hash &prunable_hash) const override
  {
    absent_member();
  }
  std::uint64_t get_tx_count() const override { absent_member(); }
  std::vector<transaction> get_tx_list(const std::vector<crypto::hash> &hlist) const override { absent_member(); }
  std::uint64_t get_tx_block_height(const crypto::hash &h) const override { absent_member(); }
  std::uint64_t get_num_outputs(const std::uint64_t &amount) const override { absent_member(); }
  // This form returns one output, and the span form below fills a vector for many. Overriding one
  // does not serve the other, so a store whose callers use both has to provide both.
  output_data_t get_output_key(const std::uint64_t &amount, const std::uint64_t &index,
                               bool include_commitment) const override
  {
    absent_member();
  }
  tx_out_index get_output_tx_and_index_from_global(const std::uint64_t &index) const override { absent_member(); }
  tx_out_index get_output_tx_and_index(const std::uint64_t &amount, const std::uint64_t &index) const override
  {
    absent_member();
  }
  void get_output_tx_and_index(const std::uint64_t &amount, const std::vector<std::uint64_t> &offsets,
                               std::vector<tx_out_index> &indices) const override
  {
    absent_member();
  }
  // A span only refers to its amounts and does not own them, so an override must not keep it after
  // the call returns.
  void get_output_key(const hoxa::span<const std::uint64_t> &amounts, const std::vector<std::uint64_t> &offsets,
                      std::vector<output_data_t> &outputs, bool allow_partial) const override
  {
    absent_member();
  }
  std::vector<std::vector<std::uint64_t>> get_tx_amount_output_indices(std::uint64_t tx_id,
                                                                       std::size_t n_txes) const override
  {
    absent_member();
  }
  bool has_key_image(const crypto::key_image &img) const override { absent_member(); }
  std::uint64_t get_txpool_tx_count(relay_category tx_category) const override { absent_member(); }
  bool txpool_has_tx(const crypto::hash &txid, relay_category tx_category) const override { absent_member(); }
  bool get_txpool_tx_meta(const crypto::hash &txid, txpool_tx_meta_t &meta) const override { absent_member(); }
  bool get_txpool_tx_blob(const crypto::hash &txid, blobdata &bd, relay_category tx_category) const override
  {
    absent_member();
  }
  blobdata get_txpool_tx_blob(const crypto::hash &txid, relay_category tx_category) const override { absent_member(); }
  std::uint32_t get_blockchain_pruning_seed() const override { absent_member(); }
  // This member and the two alternative block lookups below are not const, unlike the other
  // readers. The missing const must stay, or override would no longer match, and they cannot be
  // called through a const store.
  std::uint64_t get_max_block_size() override { absent_member(); }
  bool get_alt_block(const crypto::hash &blkid, alt_block_data_t *data, blobdata *blob) override { absent_member(); }
  std::uint64_t get_alt_block_count() override { absent_member(); }
  // The callback is not run even once before the throw, so a test sees no partial iteration. An
  // override should allow for a null blob pointer, since the blob is passed by pointer and
  // include_blob controls whether it is wanted.
  bool for_all_txpool_txes(std::function<bool(const crypto::hash &, const txpool_tx_meta_t &, const blobdata_ref *)> f,
                           bool include_blob, relay_category category) const override
  {
    absent_member();
  }
  bool for_all_key_images(std::function<bool(const crypto::key_image &)>) const override { absent_member(); }
  bool for_blocks_range(const std::uint64_t &h1, const std::uint64_t &h2,
                        std::function<bool(std::uint64_t, const crypto::hash &, const block &)>) const override
  {
    absent_member();
  }
  bool for_all_transactions(std::function<bool(const crypto::hash &, const transaction &)>, bool pruned) const override
  {
    absent_member();
  }
  // This overload visits outputs with four values each, while the one in absent_backend takes an
  // amount and passes only a height. They are separate virtual members, and overriding this one
  // leaves the other throwing.
  bool for_all_outputs(
      std::function<bool(std::uint64_t amount, const crypto::hash &tx_hash, std::uint64_t height, std::uint64_t tx_idx)>
          f) const override
  {
    absent_member();
  }
  bool for_all_alt_blocks(std::function<bool(const crypto::hash &, const alt_block_data_t &, const blobdata_ref *)> f,
                          bool include_blob) const override
  {
    absent_member();
  }
  // The partner of set_hard_fork_version in absent_backend. Overriding the setter alone would let
  // a store be filled and still throw when the version is read back.
  std::uint8_t get_hard_fork_version(std::uint64_t height) const override { absent_member(); }
  std::map<std::uint64_t, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> get_output_histogram(
      const std::vector<std::uint64_t> &amounts, bool unlocked, std::uint64_t recent_cutoff,
      std::uint64_t min_count) const override
  {
    absent_member();
  }
  bool get_output_distribution(std::uint64_t amount, std::uint64_t from_height, std::uint64_t to_height,
                               std::vector<std::uint64_t> &distribution, std::uint64_t &base) const override
  {
    absent_member();
  }
};
}  // namespace absent

using absent::absent_backend;
using absent::absent_readers;
using absent::absent_writers;
}  // namespace chaintest
#pragma GCC diagnostic pop
