/*
 * Checks the in-memory behaviour of transactions and blocks, without any serialization: default
 * values, set_null, coinbase detection, signature counts and copying. The cached hashes and sizes
 * each have a valid flag, and copying or assigning must carry the flag's state along with the
 * value. A target that was valid before must therefore lose its flag when the source has none.
 */
#include <gtest/gtest.h>

#include "cryptonote_basic/cryptonote_basic.h"

using namespace cryptonote;

namespace
{
crypto::hash filled_hash(char c)
{
  crypto::hash h;
  std::memset(h.data, c, sizeof(h.data));
  return h;
}

// Only the number of offsets matters to these tests, so each one is simply 1.
txin_to_key key_input(std::size_t ring)
{
  txin_to_key in;
  in.key_offsets.assign(ring, 1);
  return in;
}
} // namespace

TEST(ChainTypes, DefaultsAndSetNull)
{
  transaction tx;
  EXPECT_EQ(tx.version, 1u);
  EXPECT_EQ(tx.unlock_time, 0u);
  EXPECT_EQ(tx.staking_fee, 0u);
  EXPECT_EQ(tx.rct_signatures.type, 0);
  EXPECT_EQ(tx.rct_signatures.txnFee, 0u);
  EXPECT_FALSE(tx.hash_valid || tx.prunable_hash_valid || tx.blob_size_valid || tx.pruned);
  EXPECT_EQ(tx.prefix_size, 0u);
  EXPECT_EQ(tx.unprunable_size, 0u);

  tx.version = 3;
  tx.staking_fee = 9;
  tx.vin.push_back(txin_gen{4});
  tx.extra = {1, 2};
  tx.signatures.resize(1);
  tx.rct_signatures.type = rct::type_clsag;
  tx.rct_signatures.txnFee = 77;
  tx.hash_valid = true;
  tx.pruned = true;
  tx.prefix_size = 10;
  tx.unprunable_size = 20;
  // The fields were dirtied first so that a reset can be told from an untouched default. The fee
  // of 77 outlives the call, so set_null does not give a fully fresh rct_signatures.
  tx.set_null();
  EXPECT_EQ(tx.version, 1u);
  EXPECT_EQ(tx.staking_fee, 0u);
  EXPECT_TRUE(tx.vin.empty() && tx.extra.empty() && tx.signatures.empty());
  EXPECT_EQ(tx.rct_signatures.type, 0);
  EXPECT_EQ(tx.rct_signatures.txnFee, 77u) << "only the type is reset";
  EXPECT_FALSE(tx.hash_valid || tx.pruned);
  EXPECT_EQ(tx.prefix_size, 0u);
  EXPECT_EQ(tx.unprunable_size, 0u);

  block b;
  EXPECT_EQ(b.major_version, 0);
  EXPECT_EQ(b.nonce, 0u);
  EXPECT_FALSE(b.hash_valid);
  EXPECT_TRUE(b.tx_hashes.empty());
}

TEST(ChainTypes, Coinbase)
{
  struct Case
  {
    std::vector<txin_v> vin;
    bool coinbase;
  };
  // A coinbase has exactly one input and that input is a txin_gen. No inputs, two txin_gen inputs
  // or a single input of another type do not qualify, whichever of the versions 1 to 3 is set.
  const Case cases[] = {
      {{}, false},
      {{txin_gen{1}}, true},
      {{txin_from_stake{}}, false},
      {{txin_gen{1}, txin_gen{2}}, false},
      {{key_input(2)}, false},
  };
  for (const Case &c : cases)
  {
    for (std::uint64_t version : {1, 2, 3})
    {
      transaction tx;
      tx.version = version;
      tx.vin = c.vin;
      EXPECT_EQ(is_coinbase(tx), c.coinbase);
    }
  }
}

TEST(ChainTypes, SignatureSize)
{
  // A key input needs one signature per ring member, so 11 offsets give 11; the other input types
  // below need none.
  EXPECT_EQ(transaction::get_signature_size(key_input(11)), 11u);
  EXPECT_EQ(transaction::get_signature_size(txin_from_stake{}), 0u);
  EXPECT_EQ(transaction::get_signature_size(txin_gen{}), 0u);
  EXPECT_EQ(transaction::get_signature_size(txin_to_script{}), 0u);
  EXPECT_EQ(transaction::get_signature_size(txin_to_scripthash{}), 0u);
}

TEST(ChainTypes, CopyTakesOnlyValidCaches)
{
  transaction src;
  src.hash = filled_hash(1);
  src.hash_valid = true;
  // blob_size and prunable_hash are filled without their valid flags. The copy therefore has
  // blob_size 0 instead of 123, while pruned and the two part sizes have no such flag and are
  // copied as they are.
  src.blob_size = 123;
  src.prunable_hash = filled_hash(2);
  src.pruned = true;
  src.prefix_size = 5;
  src.unprunable_size = 9;
  src.extra = {7};

  transaction copy(src);
  EXPECT_TRUE(copy.hash_valid);
  EXPECT_EQ(copy.hash, filled_hash(1));
  EXPECT_FALSE(copy.blob_size_valid);
  EXPECT_EQ(copy.blob_size, 0u);
  EXPECT_FALSE(copy.prunable_hash_valid);
  EXPECT_TRUE(copy.pruned);
  EXPECT_EQ(copy.prefix_size, 5u);
  EXPECT_EQ(copy.unprunable_size, 9u);
  EXPECT_EQ(copy.extra, src.extra);

  // Copying flags only when the source has them set would leave these three standing and pair them
  // with the wrong transaction, so assignment has to clear them.
  transaction target;
  target.hash_valid = true;
  target.prunable_hash_valid = true;
  target.blob_size_valid = true;
  transaction blank;
  target = blank;
  EXPECT_FALSE(target.hash_valid || target.prunable_hash_valid || target.blob_size_valid);

  target = src;
  EXPECT_TRUE(target.hash_valid);
  EXPECT_FALSE(target.blob_size_valid);
  EXPECT_EQ(target.hash, filled_hash(1));
}

TEST(ChainTypes, BlockCopyTakesValidHashOnly)
{
  block b;
  b.major_version = 16;
  b.tx_hashes.push_back(filled_hash(3));
  b.miner_tx.hash = filled_hash(4);
  b.miner_tx.hash_valid = true;
  // The block and its miner_tx keep separate caches: the block hash is not valid yet, but the
  // miner_tx hash is and goes along.
  block plain(b);
  EXPECT_FALSE(plain.hash_valid);
  EXPECT_TRUE(plain.miner_tx.hash_valid);
  EXPECT_EQ(plain.major_version, 16);

  b.hash = filled_hash(5);
  b.hash_valid = true;
  block cached;
  cached = b;
  EXPECT_TRUE(cached.hash_valid);
  EXPECT_EQ(cached.hash, filled_hash(5));
  EXPECT_EQ(cached.tx_hashes, b.tx_hashes);
  // Assigning a fresh block must clear the flag left by the previous assignment.
  cached = block();
  EXPECT_FALSE(cached.hash_valid);
}

TEST(ChainTypes, RingctIdentity)
{
  // The identity is the number 1 in little-endian form: first byte 1, the other 31 zero.
  EXPECT_EQ(rct::I.bytes[0], 1);
  for (int i = 1; i < 32; ++i)
    EXPECT_EQ(rct::I.bytes[i], 0);
  rct::rctSig sig;
  EXPECT_EQ(sig.type, 0);
  EXPECT_EQ(sig.message, rct::key{});
  EXPECT_TRUE(sig.outPk.empty() && sig.p.bulletproofs.empty());
}
