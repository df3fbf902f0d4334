/*
 * Feeds hand-built archives to the legacy wallet set loaders and checks either the loaded fields
 * or the error text. Each case chains calls on a portable_builder, turns its bytes into a string
 * with body, and runs the loader inside error_of. The builder calls must follow the order in which
 * the loader reads the fields, so a change to one side needs the same change on the other.
 */
#include <string>

#include <gtest/gtest.h>

#include "legacy_forms/portable_builder.h"
#include "wallet/legacy/wallet2_legacy_sets.h"

namespace
{
using legacy_test::portable_builder;

std::string body(const portable_builder &b) { return std::string(b.out.begin(), b.out.end()); }

// Success shows up as "", so one EXPECT_EQ covers both outcomes. Exceptions not derived from
// std::exception pass through to the test framework.
template <class F> std::string error_of(F &&f)
{
  try
  {
    f();
  }
  catch (const std::exception &e)
  {
    return e.what();
  }
  return "";
}

TEST(LegacySets, UnsignedSetVersions)
{
  {
    portable_builder b;
    b.object("uts", 1).vector("tcd", 0);
    tools::wallet2_records::unsigned_tx_set s;
    EXPECT_EQ(error_of([&] { tools::load_legacy_unsigned_tx_set(body(b), s); }),
              "Boost serialization not supported for newest unsigned_tx_set");
  }
  {
    portable_builder b;
    b.object("uts", 0).vector("tcd", 0).object("pair").integer(4).vector("td", 0);
    tools::wallet2_records::unsigned_tx_set s;
    EXPECT_EQ(error_of([&] { tools::load_legacy_unsigned_tx_set(body(b), s); }), "");
    EXPECT_EQ(std::get<0>(s.transfers), 4u);
    // The archive holds a single integer 4, and version 0 loading puts it into both leading tuple
    // elements.
    EXPECT_EQ(std::get<1>(s.transfers), 4u);
  }
  {
    portable_builder b;
    b.object("uts", 2);
    tools::wallet2_records::unsigned_tx_set s;
    // rfind with position 0 can match at the very start alone, so a result of 0 means the message
    // begins with that prefix; the rest is left open.
    EXPECT_EQ(error_of([&] { tools::load_legacy_unsigned_tx_set(body(b), s); }).rfind("class version ", 0), 0u);
  }
}

TEST(LegacySets, SignedSetVersionZeroHasNoTxKeyImages)
{
  portable_builder b;
  b.object("sts", 0).vector("ptx", 0).vector("ki", 1).object("ki").integer(32);
  // integer(32) announces the length, and the 32 raw bytes have to follow it directly.
  b.out.insert(b.out.end(), 32, 9);
  tools::wallet2_records::signed_tx_set s;
  EXPECT_EQ(error_of([&] { tools::load_legacy_signed_tx_set(body(b), s); }), "");
  EXPECT_EQ(s.key_images.size(), 1u);
  EXPECT_TRUE(s.tx_key_images.empty());
}

TEST(LegacySets, OutputExportAndReserveProof)
{
  {
    portable_builder b;
    b.object("tuple").integer(2).integer(9).vector("td", 0);
    tools::legacy_output_export e;
    EXPECT_EQ(error_of([&] { tools::load_legacy_output_export(body(b), e); }), "");
    EXPECT_EQ(std::get<1>(e), 9u);
  }
  {
    portable_builder b;
    b.vector("entry", 1).object("entry").object("hash").integer(32);
    b.out.insert(b.out.end(), 32, 1);
    b.integer(3).object("pk").integer(32);
    b.out.insert(b.out.end(), 32, 2);
    b.object("ki").integer(32);
    b.out.insert(b.out.end(), 32, 3);
    b.object("sig").integer(64);
    b.out.insert(b.out.end(), 64, 4);
    b.integer(64);
    b.out.insert(b.out.end(), 64, 5);
    // One map entry: the count 1, then a 32-byte key and a 64-byte value. These carry a length but
    // no object call, because "pk" and "sig" were already opened above.
    b.object("map").integer(1).integer(32);
    b.out.insert(b.out.end(), 32, 6);
    b.integer(64);
    b.out.insert(b.out.end(), 64, 7);
    std::vector<tools::wallet2_records::reserve_proof_entry> entries;
    std::unordered_map<crypto::public_key, crypto::signature> sigs;
    EXPECT_EQ(error_of([&] { tools::load_legacy_reserve_proof(body(b), entries, sigs); }), "");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].index_in_tx, 3u);
    EXPECT_EQ(sigs.size(), 1u);
  }
}
} // namespace
