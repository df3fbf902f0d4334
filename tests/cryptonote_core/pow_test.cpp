/*
 * Checks the proof-of-work hash chosen for a block, the search for a nonce and the building of
 * genesis blocks. Expected hashes come from calling cn_slow_hash or the RandomX library directly,
 * so get_block_longhash is judged on its choice of algorithm, variant and seed. The RandomX test
 * writes a short chain to a temporary store and starts a node on it, because the seed can depend
 * on stored blocks. The nonce tests replace the hash function with lambdas that decide which nonce
 * succeeds.
 */
#include <gtest/gtest.h>
#include <randomx.h>

#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "crypto/pow/slow_hash.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/miner.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_core/blockchain/blockchain.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "dns/log_capture.h"
#include "blockchain/chain_fixture.h"

namespace
{
using namespace cryptonote;

// A repeatable pattern, 1, 8, 15 and so on, wrapping at 256; no value recurs within 256 bytes.
std::string bytes(std::size_t n)
{
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>(i * 7 + 1);
  return s;
}

crypto::hash cn(const std::string &blob, int variant, std::uint64_t height)
{
  crypto::hash h;
  cn_slow_hash(blob.data(), blob.size(), reinterpret_cast<char *>(&h), variant, 0, height);
  return h;
}

std::string hex(const crypto::hash &h)
{
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < 32; ++i)
  {
    const unsigned char c = reinterpret_cast<const unsigned char *>(&h)[i];
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

// Hashes through the code under test. Leaving out chain and seed gives the case in which RandomX
// falls back to a zero seed.
crypto::hash longhash(const std::string &blob, int version, std::uint64_t height, const Blockchain *chain = nullptr,
                      const crypto::hash *seed = nullptr)
{
  crypto::hash h{};
  EXPECT_TRUE(get_block_longhash(chain, blob, h, height, version, seed, 0));
  return h;
}

// At this height the result depends on neither blob nor version. Five bytes would be too short for
// version 7 elsewhere, so the fixed value has to be chosen before the algorithm is.
TEST(longhash, fixed_value_at_202612)
{
  for (const int version : {1, 7, 12})
    EXPECT_EQ("84f64766475d51837ac9efbef1926486e58563c95a19fef4aec3254f03000000",
              hex(longhash(bytes(5), version, 202612)));
}

TEST(longhash, cryptonight_variants_by_version)
{
  const std::string blob = bytes(76);
  struct row
  {
    int version, variant;
  };
  // Versions 1 and 6 use variant 0; in the later rows the variant is the version minus 6, for
  // example 10 gives 4.
  for (const row r : {row{1, 0}, row{6, 0}, row{7, 1}, row{8, 2}, row{10, 4}, row{11, 5}})
  {
    SCOPED_TRACE(r.version);
    EXPECT_EQ(hex(cn(blob, r.variant, 1000)), hex(longhash(blob, r.version, 1000)));
  }
  // Guards against a variant argument that has no effect, which would let the rows above pass with
  // a wrong mapping.
  EXPECT_NE(hex(longhash(blob, 6, 1000)), hex(longhash(blob, 7, 1000)));
}

// Variant 1 reads eight bytes at offset 35, so 43 bytes is the shortest input it can take. One
// byte less must throw instead of returning false.
TEST(longhash, version_7_needs_43_bytes)
{
  crypto::hash h;
  try
  {
    get_block_longhash(nullptr, bytes(42), h, 5, 7, nullptr, 0);
    ADD_FAILURE() << "no throw";
  }
  catch (const std::logic_error &e)
  {
    EXPECT_STREQ("Cryptonight variant 1 is undefined for inputs of less than 43 bytes", e.what());
  }
  EXPECT_EQ(hex(cn(bytes(43), 1, 5)), hex(longhash(bytes(43), 7, 5)));
}

// Computes the hash with a cache and no dataset, the slow mode that needs less memory. The cache
// must outlive the virtual machine that uses it, so the machine is destroyed first.
crypto::hash randomx_reference(const crypto::hash &seed, const std::string &blob)
{
  const randomx_flags flags = randomx_get_flags();
  randomx_cache *cache = randomx_alloc_cache(flags);
  randomx_init_cache(cache, &seed, sizeof(seed));
  randomx_vm *vm = randomx_create_vm(flags, cache, nullptr);
  crypto::hash h;
  randomx_calculate_hash(vm, blob.data(), blob.size(), &h);
  randomx_destroy_vm(vm);
  randomx_release_cache(cache);
  return h;
}

// Covers where the seed comes from: zero without a chain, the caller's seed if a chain is present,
// otherwise the chain's own seed block. Height 3000 is past 2113, so its seed block is not the
// genesis block and a chain of three blocks cannot supply it.
TEST(longhash, randomx_seeds)
{
  const std::string blob = bytes(76);
  crypto::hash given;
  std::memset(&given, 0x5a, sizeof(given));
  const crypto::hash zero_seed = randomx_reference(crypto::hash{}, blob);
  EXPECT_EQ(hex(zero_seed), hex(longhash(blob, 12, 3000)));
  // Without a chain a given seed is ignored.
  EXPECT_EQ(hex(zero_seed), hex(longhash(blob, 16, 3000, nullptr, &given)));

  // A chain of a genesis and two blocks: every height below 2113 takes its
  // seed from the genesis block.
  chaintest::temp_dir dir;
  testnode::chain_builder builder(TESTNET);
  builder.add_blocks(2, testnode::throwaway_address());
  {
    // The inner scope drops this handle to the store before the node opens the same folder.
    const auto store = chaintest::open_store(dir.path());
    chaintest::write_blocks(*store, builder, 0, builder.height(), chaintest::unit_difficulties(builder.height()));
  }
  chaintest::node node(dir.path());
  ASSERT_TRUE(node.start(TESTNET));
  const crypto::hash genesis = builder.block_at(0).id;
  // The same chain and height twice: a given seed wins over the chain's, and without one the
  // genesis id is used.
  EXPECT_EQ(hex(randomx_reference(given, blob)), hex(longhash(blob, 12, 100, &node.chain, &given)));
  EXPECT_EQ(hex(randomx_reference(genesis, blob)), hex(longhash(blob, 12, 100, &node.chain)));
  // A seed height above the chain has no block: the zero seed.
  EXPECT_EQ(hex(zero_seed), hex(longhash(blob, 12, 3000, &node.chain)));

  block b;
  b.major_version = 12;
  crypto::hash alt;
  // Takes its seed from the caller and consults no chain; the input is the block's hashing blob,
  // not its full serialisation.
  get_altblock_longhash(b, alt, given);
  EXPECT_EQ(hex(randomx_reference(given, get_block_hashing_blob(b))), hex(alt));
}

TEST(nonce_search, ends_before_the_largest_nonce)
{
  block b;
  // One below the 32-bit maximum. This nonce is tried once, then the search stops at 4294967295
  // without hashing it, so a second search from there makes no call.
  b.nonce = 4294967294u;
  std::size_t calls = 0;
  // Returns true with a hash that fails any difficulty above 1, while the later lambda returns
  // false with a hash that passes. Together they show that the search goes by the hash, not by the
  // return value.
  const auto never = [&](const block &, std::uint64_t, const crypto::hash *, unsigned, crypto::hash &h) {
    ++calls;
    std::memset(&h, 0xff, sizeof(h));
    return true;
  };
  EXPECT_FALSE(miner::find_nonce_for_given_block(never, b, 1000000, 0));
  EXPECT_EQ(1u, calls);
  EXPECT_EQ(4294967295u, b.nonce);
  EXPECT_FALSE(miner::find_nonce_for_given_block(never, b, 1000000, 0));
  EXPECT_EQ(1u, calls);

  // The first nonce whose hash meets the difficulty stays in the block.
  b.nonce = 10;
  std::vector<unsigned> threads;
  // Nonces 10 and 11 fail and 12 gets the zero hash, which meets any difficulty. That makes three
  // calls, each recording the thread argument it was handed.
  const auto third = [&](const block &bl, std::uint64_t, const crypto::hash *, unsigned t, crypto::hash &h) {
    threads.push_back(t);
    std::memset(&h, bl.nonce == 12 ? 0 : 0xff, sizeof(h));
    return false;
  };
  EXPECT_TRUE(miner::find_nonce_for_given_block(third, b, 100, 0));
  EXPECT_EQ(12u, b.nonce);
  EXPECT_EQ((std::vector<unsigned>{0, 0, 0}), threads);
}

TEST(genesis, builds_and_refuses_bad_text)
{
  const network_config &c = get_config(MAINNET);
  block a, b;
  ASSERT_TRUE(generate_genesis_block(a, c.GENESIS_TX, c.GENESIS_NONCE));
  ASSERT_TRUE(generate_genesis_block(b, c.GENESIS_TX, c.GENESIS_NONCE));
  EXPECT_EQ(block_to_blob(a), block_to_blob(b));
  EXPECT_EQ(c.GENESIS_NONCE, a.nonce);
  EXPECT_EQ(1, a.major_version);
  EXPECT_EQ(0u, a.timestamp);
  EXPECT_TRUE(a.prev_id == crypto::hash{});
  EXPECT_TRUE(a.tx_hashes.empty());

  // The largest 32-bit nonce is accepted here, although the nonce search never tries it.
  block n;
  EXPECT_TRUE(generate_genesis_block(n, c.GENESIS_TX, 4294967295u));
  EXPECT_EQ(4294967295u, n.nonce);

  // Three ways to be unreadable: an odd number of hex digits, two characters that are not hex in a
  // text of the right length, and valid hex too short to hold a transaction.
  const std::string texts[] = {c.GENESIS_TX.substr(1), c.GENESIS_TX.substr(0, 10) + "zz" + c.GENESIS_TX.substr(12),
                               "00"};
  for (const std::string &t : texts)
  {
    dnstest::log_capture cap;
    EXPECT_FALSE(generate_genesis_block(n, t, 1));
    EXPECT_NE(std::string::npos, cap.text().find("failed to parse coinbase tx from hard coded blob"));
  }
}

// Built again, in any order, each network's genesis is its own, nonce included.
TEST(genesis, rebuilt_in_turn_each_network_keeps_its_own)
{
  const network_type nets[] = {MAINNET, TESTNET, STAGENET};
  std::vector<std::string> first;
  // The first pass records each network's block as the reference for the rebuilds.
  for (network_type net : nets)
  {
    block b;
    ASSERT_TRUE(generate_genesis_block(b, get_config(net).GENESIS_TX, get_config(net).GENESIS_NONCE));
    first.push_back(block_to_blob(b));
  }
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[1], first[2]);
  // Rebuilds in reverse order, twice, so that state carried over from the network built before
  // would show. The index is unsigned, so it is tested before it is decremented and runs 2, 1, 0.
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = std::size(nets); i-- > 0;)
    {
      block b;
      ASSERT_TRUE(generate_genesis_block(b, get_config(nets[i]).GENESIS_TX, get_config(nets[i]).GENESIS_NONCE));
      EXPECT_EQ(first[i], block_to_blob(b));
      EXPECT_EQ(get_config(nets[i]).GENESIS_NONCE, b.nonce);
    }
  block other;
  // The same transaction with another nonce must give another block; a result remembered by
  // transaction text alone would fail here.
  ASSERT_TRUE(generate_genesis_block(other, get_config(MAINNET).GENESIS_TX, get_config(MAINNET).GENESIS_NONCE + 1));
  EXPECT_EQ(get_config(MAINNET).GENESIS_NONCE + 1, other.nonce);
  EXPECT_NE(first[0], block_to_blob(other));
}
} // namespace
