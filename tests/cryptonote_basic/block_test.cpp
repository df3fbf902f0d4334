/*
 * Fixes the byte layout of blocks and the ids computed from it. Small blocks from block_at are
 * serialised, hashed and parsed back, with the results compared to bytes built by hand. Block
 * hashes are cached inside the block object and counted in global counters, so the tests compare
 * counter differences and never absolute values. The last test rebuilds the genesis blocks and
 * matches them to the recorded ids.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cn_test_helpers.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/network_identity.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "hoxa/hex.h"

using namespace cryptonote;

namespace
{
// The height lives only in the miner input, and each extra hash is filled with its index. The
// miner transaction comes on top, so the block holds other_txs + 1 transactions.
block block_at(uint64_t height, size_t other_txs)
{
  block b;
  b.major_version = 16;
  b.minor_version = 16;
  b.timestamp = 1700000000;
  b.miner_tx.version = 2;
  b.miner_tx.vin.push_back(txin_gen{height});
  txout_to_tagged_key out;
  out.key = cntest::make_keys(3).pub;
  b.miner_tx.vout.push_back({100, out});
  for (size_t i = 0; i < other_txs; ++i)
    b.tx_hashes.push_back(archive_test::filled<crypto::hash>(static_cast<unsigned char>(i)));
  return b;
}

}  // namespace

TEST(block, header_bytes)
{
  block b;
  b.major_version = 17;
  b.minor_version = 17;
  b.nonce = 16909060;
  // Versions and timestamp are varints, so 17, 17 and 0 take one byte each. The 32 zero bytes are
  // the previous block id, and the nonce 0x01020304 follows as four little-endian bytes.
  const std::string expect = std::string("\x11\x11\x00", 3) + std::string(32, '\0') + "\x04\x03\x02\x01";
  blobdata header;
  ASSERT_TRUE(t_serializable_object_to_blob(static_cast<const block_header &>(b), header));
  EXPECT_EQ(expect, header);
  b.major_version = 200;
  ASSERT_TRUE(t_serializable_object_to_blob(static_cast<const block_header &>(b), header));
  // 200 does not fit in 7 bits: the low bits 0x48 with the continuation flag give 0xc8, and 0x01
  // carries the rest.
  EXPECT_EQ(std::string("\xc8\x01", 2), header.substr(0, 2));
}

TEST(block, hashing_blob_and_id)
{
  const block alone = block_at(5, 0);
  const blobdata hb = get_block_hashing_blob(alone);
  EXPECT_EQ('\x01', hb.back());
  const crypto::hash miner = get_transaction_hash(alone.miner_tx);
  // The blob ends with the 32-byte tree root and the transaction count. The count 1 takes one
  // byte, so the root starts 33 bytes from the end.
  EXPECT_EQ(0, std::memcmp(hb.data() + hb.size() - 33, miner.data, 32)) << "tree root of one is the hash";

  const blobdata many = get_block_hashing_blob(block_at(5, 127));
  // 127 hashes plus the miner transaction make 128, the first count that needs two varint bytes.
  EXPECT_EQ(std::string("\x80\x01", 2), many.substr(many.size() - 2));

  blobdata framed;
  // The id hashes the blob behind its varint length. The blob is 76 bytes here, below 128, so a
  // single byte is the whole prefix.
  framed.push_back(static_cast<char>(hb.size()));
  framed += hb;
  EXPECT_EQ(crypto::cn_fast_hash(framed.data(), framed.size()), get_block_hash(alone));

  const block odd = block_at(202612, 2);
  crypto::hash id;
  ASSERT_TRUE(get_block_hash(odd, id));
  EXPECT_NE(crypto::hash{}, id);
}

TEST(block, hash_cache_counts_once)
{
  const block b = block_at(9, 3);
  const uint64_t calculated = block_hashes_calculated_count, cached = block_hashes_cached_count;
  const crypto::hash a = get_block_hash(b);
  EXPECT_EQ(a, get_block_hash(b));
  // The first call computes the hash and stores it in the block, even though the block is const;
  // the second one finds it there.
  EXPECT_EQ(calculated + 1, block_hashes_calculated_count);
  EXPECT_EQ(cached + 1, block_hashes_cached_count);
}

TEST(block, height_and_its_refusals)
{
  EXPECT_EQ(77u, get_block_height(block_at(77, 0)));
  block two = block_at(1, 0);
  two.miner_tx.vin.push_back(txin_gen{2});
  {
    cntest::log_capture log;
    // A refusal also returns 0, the same value as the genesis height, so only the log tells them
    // apart.
    EXPECT_EQ(0u, get_block_height(two));
    EXPECT_NE(std::string::npos, log.text().find(", b.miner_tx.vin.size() != 1"));
  }
  block key_input = block_at(1, 0);
  key_input.miner_tx.vin[0] = txin_to_key{};
  cntest::log_capture log;
  EXPECT_EQ(0u, get_block_height(key_input));
  EXPECT_NE(std::string::npos,
            log.text().find("wrong variant type: N10cryptonote11txin_to_keyE, expected N10cryptonote8txin_genE"));
}

TEST(block, parse_round_trip_and_refusals)
{
  const block b = block_at(42, 2);
  const blobdata blob = block_to_blob(b);
  block parsed;
  crypto::hash id;
  const uint64_t cached = block_hashes_cached_count;
  ASSERT_TRUE(parse_and_validate_block_from_blob(blob, parsed, id));
  EXPECT_EQ(get_block_hash(b), id);
  EXPECT_EQ(id, get_block_hash(parsed));
  // Parsing leaves the id cached in the parsed block, so asking it again is the one cache hit; the
  // block b had to be computed.
  EXPECT_EQ(cached + 1, block_hashes_cached_count);
  EXPECT_EQ(42u, get_block_height(parsed));

  blobdata bad_version = blob;
  // 80 00 is zero written in two bytes, a non-minimal varint, and is refused. 80 01 is 128 in its
  // shortest form and is accepted.
  bad_version.replace(0, 1, std::string("\x80\x00", 2));
  EXPECT_FALSE(parse_and_validate_block_from_blob(bad_version, parsed));
  blobdata wide_version = blob;
  wide_version.replace(0, 1, std::string("\x80\x01", 2));
  ASSERT_TRUE(parse_and_validate_block_from_blob(wide_version, parsed));
  EXPECT_EQ(128, parsed.major_version);
  EXPECT_FALSE(parse_and_validate_block_from_blob(blob + "x", parsed));
}

TEST(genesis, every_network_rebuilds_its_recorded_id)
{
  const network_type nets[] = {MAINNET, TESTNET, STAGENET};
  for (size_t i = 0; i < 3; ++i)
  {
    const network_config &c = get_config(nets[i]);
    ASSERT_EQ(162u, c.GENESIS_TX.size());
    block b;
    ASSERT_TRUE(generate_genesis_block(b, c.GENESIS_TX, c.GENESIS_NONCE)) << i;
    EXPECT_EQ(0u, get_block_height(b));
    ASSERT_EQ(1u, b.miner_tx.version);
    EXPECT_LT(b.miner_tx.unlock_time, 128u);
    ASSERT_EQ(1u, b.miner_tx.vout.size());
    EXPECT_EQ(config::GENESIS_AMOUNT, b.miner_tx.vout[0].amount);
    EXPECT_TRUE(std::holds_alternative<txout_to_key>(b.miner_tx.vout[0].target));
    std::vector<tx_extra_field> fields;
    ASSERT_TRUE(parse_tx_extra(b.miner_tx.extra, fields));
    ASSERT_EQ(1u, fields.size());
    EXPECT_TRUE(std::holds_alternative<tx_extra_pub_key>(fields[0]));
    const crypto::hash id = get_block_hash(b);
    // The index i selects both the network and its recorded identity, so the order of nets must
    // match that of the identities.
    EXPECT_EQ(network_identity_of(i).genesis_block_id, cntest::hex(std::string(id.data, 32))) << i;
  }
}
