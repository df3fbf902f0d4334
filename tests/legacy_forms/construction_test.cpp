#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "legacy_forms/portable_builder.h"
#include "serialization/legacy_iarchive.h"
#include "wallet/legacy_construction.h"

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
