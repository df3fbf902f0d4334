/*
 * Checks that the records used to build a transaction are read correctly at the class versions
 * they were stored with. source() and construction_data() write a record as a given version lays
 * it out, and tables of rows pair each version with the values expected after reading. Members
 * that a version lacks must come out at their defaults, and inconsistent lengths or indices must
 * be refused. The order of the builder calls is the stored order, so moving one changes the format
 * under test.
 */
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "legacy_forms/portable_builder.h"
#include "serialization/legacy_iarchive.h"
#include "wallet/legacy/legacy_construction.h"

namespace
{
using legacy_test::portable_builder;
using serialization::legacy::portable_iarchive;

template <class T> std::string read(const portable_builder &b, T &out, std::size_t *left = nullptr)
{
  try
  {
    portable_iarchive a(b.out.data(), b.out.size());
    a >> out;
    if (left)
      *left = a.bytes_left();
  }
  catch (const boost::archive::archive_exception &e)
  {
    return e.what();
  }
  return "";
}

// Ring members are numbered from 10, while real_output is a position in the ring and must be below
// members. The caller can break that rule on purpose.
portable_builder source(unsigned version, std::uint64_t members, std::uint64_t real_output)
{
  portable_builder b;
  b.object("source", version).vector("pair", members);
  for (std::uint64_t i = 0; i < members; ++i)
  {
    b.object("pair").integer(i + 10).object("ctkey").key(1).key(2);
  }
  b.integer(real_output).object("pk").integer(32);
  b.out.insert(b.out.end(), 32, 3);
  b.integer(1).integer(500).integer(1).key(4);
  // Version 0 ends at the key above; from version 1 on, four multisig keys and a list of public
  // keys follow.
  if (version >= 1)
  {
    b.object("kLRki").key(5).key(6).key(7).key(8);
    b.vector("pk", 0);
  }
  return b;
}

TEST(LegacyConstruction, SourceEntryRealOutputBound)
{
  struct row
  {
    unsigned version;
    std::uint64_t members, real_output;
    bool ok;
  };
  // Two members allow real_output 0 or 1, so 2 is refused. With no members even 0 is out of range.
  const row rows[] = {{1, 2, 1, true}, {1, 2, 2, false}, {0, 2, 0, true}, {0, 0, 0, false}};
  for (const row &r : rows)
  {
    cryptonote::tx_source_entry x;
    std::size_t left = 1;
    const std::string e = read(source(r.version, r.members, r.real_output), x, &left);
    EXPECT_EQ(e, r.ok ? "" : "unknown derived exception") << r.version << " " << r.real_output;
    if (!r.ok)
      continue;
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(x.outputs.size(), r.members);
    EXPECT_EQ(x.amount, 500u);
    // x is new for each row, so ki stays zero exactly when the version stores no multisig keys.
    EXPECT_EQ(x.multisig_kLRki.ki == rct::key{}, r.version == 0);
  }
}

TEST(LegacyConstruction, MultisigOutLengths)
{
  struct row
  {
    unsigned version;
    std::uint64_t c, mu_p;
    bool ok;
  };
  // From version 1 on, mu_p must be empty or as long as c: with one entry in c, lengths 1 and 0
  // pass and 2 fails. Version 0 stores no mu_p, so two entries in c are fine alone.
  const row rows[] = {{1, 1, 1, true}, {1, 1, 0, true}, {1, 1, 2, false}, {0, 2, 0, true}};
  for (const row &r : rows)
  {
    portable_builder b;
    b.object("msout", r.version).keys(r.c, 1);
    if (r.version >= 1)
      b.keys(r.mu_p, 2);
    rct::multisig_out x;
    EXPECT_EQ(read(b, x), r.ok ? "" : "unknown derived exception");
  }
}
} // namespace

namespace
{
// Sources, change, split destinations and what follows, by stored version.
portable_builder construction_data(unsigned version)
{
  portable_builder b;
  b.object("tcd", version).vector("source", 0).object("dest", 2).integer(7).object("address").key(1).key(2);
  b.integer(0).integer(0).integer(0);
  b.vector("dest", 0);
  // Versions 0 and 1 keep the selected transfers here as a list: count 2, an item version of 0,
  // then 11 and 12. Later versions move them to a vector further down.
  if (version < 2)
    b.integer(2).integer(0).integer(11).integer(12);
  b.vector("u8", 1).raw(0x01).integer(99).integer(1).vector("dest", 0);
  // Account 3, then the set of subaddress indices: count 1, item version 0 and the single index 4.
  if (version >= 1)
    b.integer(3).integer(1).integer(0).integer(4);
  if (version >= 2)
    b.vector("u64", 1).integer(13);
  // The proof setting is not cumulative: version 3 stores one flag, and version 4 replaces it with
  // a whole rct_config.
  if (version == 3)
    b.integer(1);
  if (version == 4)
    b.object("rct_config").integer(2).integer(5);
  return b;
}

TEST(LegacyConstruction, ConstructionDataVersions)
{
  struct row
  {
    unsigned version;
    std::vector<std::uint64_t> selected;
    std::uint32_t account;
    rct::RangeProofType proof;
    std::int32_t bp_version;
  };
  // The selected transfers show which place they were read from: 11 and 12 come from the early
  // list, 13 from the later vector. The proof type is borromean until version 3, whose flag of 1
  // gives padded_bulletproof; version 4 takes type 2 and bp_version 5 from its config.
  const row rows[] = {
      {0, {11, 12}, 0, rct::RangeProofType::borromean, 0},
      {1, {11, 12}, 3, rct::RangeProofType::borromean, 0},
      {2, {13}, 3, rct::RangeProofType::borromean, 0},
      {3, {13}, 3, rct::RangeProofType::padded_bulletproof, 0},
      {4, {13}, 3, rct::RangeProofType::multi_output_bulletproof, 5},
  };
  for (const row &r : rows)
  {
    tools::wallet2_records::tx_construction_data x;
    // Stale values are planted so that the read has to replace them. Version 0 stores no account,
    // yet 8 must become 0.
    x.subaddr_account = 8;
    x.selected_transfers = {1, 2, 3};
    std::size_t left = 1;
    ASSERT_EQ(read(construction_data(r.version), x, &left), "") << r.version;
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(x.selected_transfers, r.selected);
    EXPECT_EQ(x.subaddr_account, r.account);
    EXPECT_EQ(x.rct_config.range_proof_type, r.proof);
    EXPECT_EQ(x.rct_config.bp_version, r.bp_version);
    EXPECT_EQ(x.unlock_time, 99u);
    EXPECT_TRUE(x.use_rct);
    EXPECT_FALSE(x.use_view_tags);
    EXPECT_EQ(x.subaddr_indices.size(), r.version >= 1 ? 1u : 0u);
  }
}

TEST(LegacyConstruction, PendingTxVersionsAndRefusal)
{
  for (unsigned version : {0u, 3u})
  {
    portable_builder b;
    b.object("ptx", version).object("tx").integer(2).integer(0).vector("txin_v", 0).vector("tx_out", 0);
    b.vector("u8", 0).object("base").raw(0);
    b.integer(1).integer(2).integer(1).object("dest", 2).integer(7).object("address").key(1).key(2);
    b.integer(0).integer(0).integer(0);
    // Version 0 holds its selected transfers here, as count 1, item version 0 and the value 21.
    // Version 3 stores 22 at the end instead.
    if (version < 2)
      b.integer(1).integer(0).integer(21);
    b.integer(1).raw('k').object("secret").integer(32);
    b.out.insert(b.out.end(), 32, 0x6B);
    b.vector("dest", 0);
    // The nested construction data has its own version, 4, whatever the outer one is. Its
    // destination takes no version argument because that type already appeared above with version
    // 2.
    b.object("tcd", 4).vector("source", 0).object("dest").integer(7).object("address").key(1).key(2);
    b.integer(0).integer(0).integer(0).vector("dest", 0).vector("u8", 1).raw(1).integer(99).integer(1);
    b.vector("dest", 0).integer(3).integer(1).integer(0).integer(4).vector("u64", 1).integer(13);
    b.object("rct_config").integer(2).integer(5);
    if (version > 0)
    {
      b.vector("secret", 1).object("secret").integer(32);
      b.out.insert(b.out.end(), 32, 0x6C);
      b.vector("u64", 1).integer(22).vector("msig", 0);
    }
    tools::wallet2_records::pending_tx x;
    std::size_t left = 1;
    ASSERT_EQ(read(b, x, &left), "") << version;
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(x.fee, 2u);
    EXPECT_EQ(x.key_images, "k");
    EXPECT_EQ(x.selected_transfers, (std::vector<std::uint64_t>{version == 0 ? 21u : 22u}));
    EXPECT_EQ(x.additional_tx_keys.size(), version == 0 ? 0u : 1u);
    EXPECT_EQ(x.construction_data.unlock_time, 99u);
  }
  portable_builder b;
  // The header alone is enough, since version 4 must be refused before any member is read.
  b.object("ptx", 4);
  tools::wallet2_records::pending_tx x;
  EXPECT_EQ(read(b, x).rfind("class version ", 0), 0u);
}
} // namespace
