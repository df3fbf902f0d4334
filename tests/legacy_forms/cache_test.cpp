/*
 * Checks the loaders that turn a stored wallet cache, in portable or binary archive form, into a
 * wallet2_cache_state. Most portable cases build their bytes with portable_builder, some through
 * head(), and pass them to load(), which turns an exception into its text. The last case takes its
 * input from two stored files instead and watches the size of allocations while both loaders
 * refuse them.
 */
#include <cstring>
#include <fstream>
#include <iterator>

#include <boost/archive/archive_exception.hpp>
#include <string>

#include <gtest/gtest.h>

#include "legacy_forms/alloc_probe.h"
#include "legacy_forms/portable_builder.h"
#include "wallet/legacy/wallet2_legacy.h"

namespace
{
using legacy_test::portable_builder;

// A fixed-size value is a class header, its byte count and then the bytes. They all equal fill, so
// a test can recognise a value by its first byte.
void fixed(portable_builder &b, const std::string &type, std::size_t size, unsigned char fill)
{
  b.object(type).integer(size);
  b.out.insert(b.out.end(), size, fill);
}

// Block hashes, owned outputs (one per key byte), address, key images.
void head(portable_builder &b, unsigned version, const std::vector<unsigned char> &output_keys)
{
  // These members, in this order, are the whole body at version 5. Version 14 needs more after
  // them, which its test appends.
  b.object("wallet", version);
  b.vector("hash", 2);
  fixed(b, "hash", 32, 0xA1);
  fixed(b, "hash", 32, 0xA2);
  b.vector("td", output_keys.size());
  for (unsigned char k : output_keys)
  {
    b.object("td", 12).integer(1).integer(2).integer(0);
    b.object("prefix").integer(2).integer(0).vector("txin_v", 0).vector("tx_out", 1).object("tx_out").integer(0);
    b.object("target").integer(2).object("txout_to_key");
    fixed(b, "public_key", 32, k);
    b.vector("u8", 0).integer(0);
    fixed(b, "key_image", 32, k);
    b.key(1).integer(5).integer(0);
    fixed(b, "hash", 32, 0);
    b.integer(1).integer(1).integer(0).object("subaddress").integer(0).integer(0);
    b.vector("msinfo", 0).keys(0, 0).integer(0).integer(0).object("uses").integer(0).integer(0).integer(0);
  }
  b.object("address");
  fixed(b, "public_key", 32, 0x0A);
  fixed(b, "public_key", 32, 0x0B);
  b.object("ki_map").integer(0);
}

// An empty result means the load ended without an exception, so check it before looking at s.
std::string load(const portable_builder &b, tools::wallet2_cache_state &s)
{
  try
  {
    tools::load_legacy_portable_cache(reinterpret_cast<const char *>(b.out.data()), b.out.size(), s);
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "";
}

TEST(LegacyCache, VersionFourReadsNothing)
{
  portable_builder b;
  // Only the class header is stored, so a loader that went on to read a member at this version
  // would run out of input and report an error.
  b.object("wallet", 4);
  tools::wallet2_cache_state s;
  EXPECT_EQ(load(b, s), "");
  EXPECT_EQ(s.m_blockchain.size(), 0u);
}

TEST(LegacyCache, VersionFiveBlockHashesBecomeTheChain)
{
  portable_builder b;
  head(b, 5, {0x33});
  tools::wallet2_cache_state s;
  ASSERT_EQ(load(b, s), "");
  EXPECT_EQ(s.m_blockchain.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(s.m_blockchain.genesis().data[0]), 0xA1);
  ASSERT_EQ(s.m_transfers.size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(s.m_account_public_address.m_view_public_key.data[0]), 0x0B);
}

TEST(LegacyCache, VersionFourteenRebuildsOutputKeys)
{
  portable_builder b;
  // The first and third outputs share key 0x33, so three transfers give two map entries, and the
  // repeated key must keep index 0 rather than move to 2.
  head(b, 14, {0x33, 0x44, 0x33});
  b.object("umap").integer(0).object("pmm").integer(0).object("txkeys").integer(0).object("cmap").integer(0);
  b.integer(0).object("notes").integer(0).object("upay").integer(0);
  tools::wallet2_cache_state s;
  // A payment already in the state must be gone after the load, since the stored data holds none.
  s.m_unconfirmed_payments.emplace(crypto::hash{}, tools::wallet2_records::pool_payment_details{});
  ASSERT_EQ(load(b, s), "");
  EXPECT_TRUE(s.m_unconfirmed_payments.empty());
  ASSERT_EQ(s.m_pub_keys.size(), 2u);
  crypto::public_key k;
  std::memset(k.data, 0x33, 32);
  EXPECT_EQ(s.m_pub_keys.at(k), 0u);
}

TEST(LegacyCache, VersionAboveDeclaredRefused)
{
  portable_builder b;
  b.object("wallet", 33);
  tools::wallet2_cache_state s;
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of
  // the message.
  EXPECT_EQ(load(b, s).rfind("class version ", 0), 0u);
}

TEST(LegacyCache, NotAnArchive)
{
  tools::wallet2_cache_state s;
  const char junk[] = "ostrel wallet cache and more";
  EXPECT_THROW(tools::load_legacy_portable_cache(junk, sizeof(junk), s), std::exception);
  EXPECT_THROW(tools::load_legacy_binary_cache(junk, sizeof(junk), s), std::exception);
}
} // namespace

namespace
{
std::string read_file(const std::string &name)
{
  // A file that cannot be opened gives an empty string, not an error, so callers must test for
  // that before parsing.
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/legacy_forms/fuzz/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LegacyCache, HugeCountsFailAtOnce)
{
  const std::string portable = read_file("portable/portable_huge_count");
  const std::string binary = read_file("binary/binary_huge_count");
  ASSERT_FALSE(portable.empty());
  ASSERT_FALSE(binary.empty());
  tools::wallet2_cache_state s;
  // Both claim 2^40 elements; nothing near that size may be asked for.
  legacy_test::largest_allocation probe;
  try
  {
    tools::load_legacy_portable_cache(portable.data(), portable.size(), s);
    FAIL();
  }
  catch (const boost::archive::archive_exception &e)
  {
    EXPECT_STREQ(e.what(), "input stream error");
  }
  try
  {
    tools::load_legacy_binary_cache(binary.data(), binary.size(), s);
    FAIL();
  }
  catch (const boost::archive::archive_exception &e)
  {
    EXPECT_STREQ(e.what(), "input stream error");
  }
  // The probe started after both files were read, so their buffers do not count. The figure is the
  // largest single request over both loads, not their sum.
  EXPECT_LT(probe.bytes(), 4096u);
}
} // namespace
