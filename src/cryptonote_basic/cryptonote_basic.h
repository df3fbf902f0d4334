// The chain's in-memory types: transactions with their inputs and output
// targets, block headers and blocks, and the caches they carry.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "ringct/rctTypes.h"

namespace cryptonote
{
using blobdata = std::string;
using blobdata_ref = std::string_view;

struct txout_to_script
{
  std::vector<crypto::public_key> keys;
  std::vector<std::uint8_t> script;
};

struct txout_to_scripthash
{
  crypto::hash hash{};
};

struct txout_to_key
{
  crypto::public_key key{};
};

// The view tag lets a scanning wallet discard most foreign outputs before it derives the full
// output key.
struct txout_to_tagged_key
{
  crypto::public_key key{};
  crypto::view_tag view_tag{};
};

// A stake deposit: locked for term_days, then claimable by its owner.
struct txout_to_stake
{
  crypto::public_key key{};
  crypto::view_tag view_tag{};
  std::uint64_t principal = 0;
  std::uint16_t term_days = 0;
};

// As the sole input of a transaction, this marks it as a coinbase; see is_coinbase.
struct txin_gen
{
  std::uint64_t height = 0;
};

struct txin_to_script
{
  crypto::hash prev{};
  std::uint64_t prevout = 0;
  std::vector<std::uint8_t> sigset;
};

// Spending supplies the full script here, while the matching output type holds only a hash.
struct txin_to_scripthash
{
  crypto::hash prev{};
  std::uint64_t prevout = 0;
  txout_to_script script;
  std::vector<std::uint8_t> sigset;
};

struct txin_to_key
{
  std::uint64_t amount = 0;
  // The number of entries is the ring size that get_signature_size reports.
  std::vector<std::uint64_t> key_offsets;
  crypto::key_image k_image{};
};

// Claims the stake deposit at output_index of transaction_id.
struct txin_from_stake
{
  crypto::hash transaction_id{};
  std::uint64_t output_index = 0;
  crypto::signature authorization{};
};

using txin_v = std::variant<txin_gen, txin_to_script, txin_to_scripthash, txin_to_key, txin_from_stake>;
using tx_input_variant = txin_v;

using txout_target_v =
    std::variant<txout_to_script, txout_to_scripthash, txout_to_key, txout_to_tagged_key, txout_to_stake>;
using tx_output_target_variant = txout_target_v;

struct tx_out
{
  std::uint64_t amount = 0;
  txout_target_v target;
};

class transaction_prefix
{
public:
  std::uint64_t version = 1;
  std::uint64_t unlock_time = 0;
  // Carried only by version 3.
  std::uint64_t staking_fee = 0;
  std::vector<txin_v> vin;
  std::vector<tx_out> vout;
  std::vector<std::uint8_t> extra;

  // Not virtual: called through a transaction_prefix reference on a transaction, it clears these
  // fields but leaves the derived class's signatures and cached hashes in place.
  void set_null()
  {
    version = 1;
    unlock_time = 0;
    staking_fee = 0;
    vin.clear();
    vout.clear();
    extra.clear();
  }
};

// The fields are public and nothing notices a change, so code that edits a transaction must call
// invalidate_hashes itself. The atomic members rule out default copying, so a new field has to be
// added by hand to both constructors, both assignments and set_null.
class transaction : public transaction_prefix
{
public:
  // A cached value is stored before its flag is set and read after it.
  mutable std::atomic<bool> hash_valid{false};
  mutable std::atomic<bool> prunable_hash_valid{false};
  mutable std::atomic<bool> blob_size_valid{false};

  std::vector<std::vector<crypto::signature>> signatures;
  rct::rctSig rct_signatures;

  // The three cached values mean something only while their matching flags are set.
  mutable crypto::hash hash{};
  mutable crypto::hash prunable_hash{};
  mutable std::size_t blob_size = 0;

  bool pruned = false;

  // No flag guards these two sizes. They are copied as they stand, set_null zeroes them, and
  // invalidate_hashes leaves them alone.
  mutable std::atomic<std::uint32_t> unprunable_size{0};
  mutable std::atomic<std::uint32_t> prefix_size{0};

  transaction() = default;
  transaction(const transaction &t)
      : transaction_prefix(t), signatures(t.signatures), rct_signatures(t.rct_signatures), pruned(t.pruned),
        unprunable_size(t.unprunable_size.load()), prefix_size(t.prefix_size.load())
  {
    copy_caches(t);
  }
  transaction &operator=(const transaction &t)
  {
    // Without this test, self-assignment would drop the object's own caches before copy_caches
    // reads them.
    if (this == &t)
      return *this;
    transaction_prefix::operator=(t);
    // copy_caches sets flags but never clears them, so without this step a target would keep its
    // old hash whenever the source has none cached.
    invalidate_hashes();
    signatures = t.signatures;
    rct_signatures = t.rct_signatures;
    copy_caches(t);
    pruned = t.pruned;
    unprunable_size = t.unprunable_size.load();
    prefix_size = t.prefix_size.load();
    return *this;
  }
  // Moves keep the caches: the contents they describe move with them.
  transaction(transaction &&t) noexcept
      : transaction_prefix(std::move(t)), signatures(std::move(t.signatures)),
        rct_signatures(std::move(t.rct_signatures)), pruned(t.pruned), unprunable_size(t.unprunable_size.load()),
        prefix_size(t.prefix_size.load())
  {
    // Reading the source after the move works because its flags and cached values are copied, not
    // moved out. The source keeps them too, so reset it with set_null or assign to it before using
    // it again.
    copy_caches(t);
  }
  transaction &operator=(transaction &&t) noexcept
  {
    if (this == &t)
      return *this;
    transaction_prefix::operator=(std::move(t));
    invalidate_hashes();
    signatures = std::move(t.signatures);
    rct_signatures = std::move(t.rct_signatures);
    copy_caches(t);
    pruned = t.pruned;
    unprunable_size = t.unprunable_size.load();
    prefix_size = t.prefix_size.load();
    return *this;
  }
  virtual ~transaction() = default;

  void set_null()
  {
    transaction_prefix::set_null();
    signatures.clear();
    // Only the type is reset; the other RingCT members keep their contents.
    rct_signatures.type = rct::type_none;
    invalidate_hashes();
    pruned = false;
    unprunable_size = 0;
    prefix_size = 0;
  }

  void invalidate_hashes()
  {
    hash_valid = false;
    prunable_hash_valid = false;
    blob_size_valid = false;
  }

  // Length of the version-1 ring an input carries.
  static std::size_t get_signature_size(const txin_v &in)
  {
    // An input with 11 key offsets gives 11; the other input kinds carry no ring and give 0.
    if (const txin_to_key *k = std::get_if<txin_to_key>(&in))
      return k->key_offsets.size();
    return 0;
  }

private:
  // Each value is written before its flag. With the default atomic ordering, a thread that sees
  // the flag set also sees the complete value.
  void copy_caches(const transaction &t)
  {
    if (t.hash_valid)
    {
      hash = t.hash;
      hash_valid = true;
    }
    if (t.prunable_hash_valid)
    {
      prunable_hash = t.prunable_hash;
      prunable_hash_valid = true;
    }
    if (t.blob_size_valid)
    {
      blob_size = t.blob_size;
      blob_size_valid = true;
    }
  }
};

inline bool is_coinbase(const transaction &tx)
{
  // The size test comes first, so an empty input list never reaches vin[0].
  return tx.vin.size() == 1 && std::holds_alternative<txin_gen>(tx.vin[0]);
}

struct block_header
{
  std::uint8_t major_version = 0;
  std::uint8_t minor_version = 0;
  std::uint64_t timestamp = 0;
  crypto::hash prev_id{};
  std::uint32_t nonce = 0;
};

// More transaction hashes than this make a block unreadable and unwritable.
constexpr std::uint64_t max_block_tx_hashes = std::uint64_t(1) << 28;

// The cached hash must be invalidated after any change to the header, miner_tx or tx_hashes. The
// miner transaction has separate caches that this block's invalidate_hashes does not touch.
struct block : block_header
{
  mutable std::atomic<bool> hash_valid{false};
  transaction miner_tx;
  std::vector<crypto::hash> tx_hashes;
  mutable crypto::hash hash{};

  block() = default;
  block(const block &b) : block_header(b), miner_tx(b.miner_tx), tx_hashes(b.tx_hashes) { copy_hash(b); }
  block &operator=(const block &b)
  {
    if (this == &b)
      return *this;
    block_header::operator=(b);
    hash_valid = false;
    miner_tx = b.miner_tx;
    tx_hashes = b.tx_hashes;
    copy_hash(b);
    return *this;
  }

  // The header holds only plain values, so copying it costs the same as moving it.
  block(block &&b) noexcept
      : block_header(b), miner_tx(std::move(b.miner_tx)), tx_hashes(std::move(b.tx_hashes))
  {
    copy_hash(b);
  }
  block &operator=(block &&b) noexcept
  {
    if (this == &b)
      return *this;
    block_header::operator=(b);
    // Cleared before the contents change, because copy_hash can only set the flag.
    hash_valid = false;
    miner_tx = std::move(b.miner_tx);
    tx_hashes = std::move(b.tx_hashes);
    copy_hash(b);
    return *this;
  }

  void invalidate_hashes() { hash_valid = false; }

private:
  void copy_hash(const block &b)
  {
    if (b.hash_valid)
    {
      hash = b.hash;
      hash_valid = true;
    }
  }
};
} // namespace cryptonote
