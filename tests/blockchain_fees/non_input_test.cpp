#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/node/tx_verification_utils.h"
#include "tx_pool_leaves/leaves_fixture.h"

namespace
{
using namespace cryptonote;

struct flags
{
  bool failed, too_big, invalid_input, invalid_output;
};

flags flags_of(const tx_verification_context &tvc)
{
  return {bool(tvc.m_verification_failed), bool(tvc.m_too_big), bool(tvc.m_invalid_input),
          bool(tvc.m_invalid_output)};
}

void expect_flags(const flags &want, const tx_verification_context &tvc, const char *what)
{
  const flags got = flags_of(tvc);
  EXPECT_EQ(want.failed, got.failed) << what;
  EXPECT_EQ(want.too_big, got.too_big) << what;
  EXPECT_EQ(want.invalid_input, got.invalid_input) << what;
  EXPECT_EQ(want.invalid_output, got.invalid_output) << what;
}

// A real transfer passes at its chain's version; each rule refuses it with
// its own flags.
TEST(non_input_consensus, one_transaction_per_rule)
{
  const std::uint8_t hf = leaves::shared_txs().hf_version;
  {
    tx_verification_context tvc{};
    EXPECT_TRUE(ver_non_input_consensus(leaves::copy_tx(0), tvc, hf));
    expect_flags({false, false, false, false}, tvc, "real transfer");
  }
  {
    // A version-2 transaction before fork version 4: the version rule alone.
    tx_verification_context tvc{};
    EXPECT_FALSE(ver_non_input_consensus(leaves::copy_tx(0), tvc, 3));
    expect_flags({true, false, false, false}, tvc, "version 2 at fork 3");
  }
  {
    transaction tx = leaves::copy_tx(0);
    tx.version = 3;
    tx_verification_context tvc{};
    EXPECT_FALSE(ver_non_input_consensus(tx, tvc, hf));
    expect_flags({true, false, false, false}, tvc, "version 3");
  }
  {
    // Outputs of the wrong kind for the version: refused by the output rules.
    tx_verification_context tvc{};
    EXPECT_FALSE(ver_non_input_consensus(leaves::copy_tx(0), tvc, 14));
    EXPECT_TRUE(tvc.m_verification_failed || tvc.m_invalid_output);
    EXPECT_FALSE(tvc.m_too_big);
  }
  {
    // A range proof that does not verify fails the RingCT semantics.
    transaction tx = leaves::copy_tx(0);
    tx.rct_signatures.p.bulletproofs_plus[0].r1.bytes[0] ^= 1;
    tx.invalidate_hashes();
    tx_verification_context tvc{};
    EXPECT_FALSE(ver_non_input_consensus(tx, tvc, hf));
    expect_flags({true, false, true, false}, tvc, "flipped proof");
  }
}

// Blob size first (1000000 bytes pass), weight only from version 8.
TEST(non_input_consensus, size_and_weight_limits)
{
  const transaction base = leaves::copy_tx(0);
  const std::uint64_t base_size = get_transaction_blob_size(base);
  const auto padded = [&](std::uint64_t blob_size) {
    transaction tx = leaves::copy_tx(0);
    // Grows the extra field until the blob has the wanted size (its length
    // prefix grows with it).
    std::uint64_t pad = blob_size - base_size;
    for (int i = 0; i < 4; ++i)
    {
      tx.extra.assign(base.extra.begin(), base.extra.end());
      tx.extra.resize(base.extra.size() + pad, 0);
      tx.invalidate_hashes();
      tx.blob_size_valid = false;
      const std::uint64_t size = get_transaction_blob_size(tx);
      if (size == blob_size)
        break;
      pad -= size - blob_size;
    }
    EXPECT_EQ(blob_size, get_transaction_blob_size(tx));
    return tx;
  };
  {
    tx_verification_context tvc{};
    EXPECT_FALSE(ver_non_input_consensus(padded(1000001), tvc, 16));
    expect_flags({true, true, false, false}, tvc, "1000001 bytes");
  }
  {
    // Exactly 1000000 bytes pass the size step and stop at the weight limit.
    tx_verification_context tvc{};
    EXPECT_FALSE(ver_non_input_consensus(padded(1000000), tvc, 16));
    expect_flags({true, true, false, false}, tvc, "1000000 bytes at 16");
  }
  {
    // Heavier than 149400 at fork 8 is too big; at fork 7 the weight is not
    // limited here and the transaction goes on to the later rules.
    const transaction heavy = padded(200000);
    tx_verification_context at8{};
    EXPECT_FALSE(ver_non_input_consensus(heavy, at8, 8));
    expect_flags({true, true, false, false}, at8, "heavy at 8");
    tx_verification_context at7{};
    ver_non_input_consensus(heavy, at7, 7);
    EXPECT_FALSE(at7.m_too_big);
  }
}

pool_supplement supplement_of(std::vector<transaction> txs)
{
  pool_supplement ps;
  for (transaction &tx : txs)
  {
    const crypto::hash id = get_transaction_hash(tx);
    const blobdata blob = tx_to_blob(tx);
    ps.m_txs_by_id.emplace(id, std::make_pair(std::move(tx), blob));
  }
  return ps;
}

// The supplement is checked once per version: a pass records the version and
// later checks for it skip everything; another version checks again; a
// failure records nothing.
TEST(non_input_consensus, supplement_records_its_version)
{
  const std::uint8_t hf = leaves::shared_txs().hf_version;
  std::vector<transaction> txs;
  for (std::size_t i = 0; i < leaves::shared_txs().txs.size(); ++i)
    txs.push_back(leaves::copy_tx(i));
  ASSERT_GE(txs.size(), 2u);
  pool_supplement ps = supplement_of(txs);
  tx_verification_context tvc{};
  EXPECT_TRUE(ver_non_input_consensus(ps, tvc, hf));
  EXPECT_EQ(hf, ps.m_verified_hf_version);
  expect_flags({false, false, false, false}, tvc, "supplement");

  // Recorded: even a transaction that would fail now passes unchecked.
  ps.m_txs_by_id.begin()->second.first.version = 0;
  EXPECT_TRUE(ver_non_input_consensus(ps, tvc, hf));
  expect_flags({false, false, false, false}, tvc, "recorded");
  tx_verification_context other{};
  EXPECT_FALSE(ver_non_input_consensus(ps, other, 3));
  EXPECT_EQ(hf, ps.m_verified_hf_version);

  // One bad range proof among several fails the one batch.
  std::vector<transaction> bad = txs;
  bad.back().rct_signatures.p.bulletproofs_plus[0].r1.bytes[0] ^= 1;
  bad.back().invalidate_hashes();
  pool_supplement bad_ps = supplement_of(bad);
  tx_verification_context batch{};
  EXPECT_FALSE(ver_non_input_consensus(bad_ps, batch, hf));
  expect_flags({true, false, true, false}, batch, "batch");
  EXPECT_EQ(0u, bad_ps.m_verified_hf_version);

  pool_supplement empty;
  tx_verification_context none{};
  EXPECT_TRUE(ver_non_input_consensus(empty, none, hf));
  EXPECT_EQ(hf, empty.m_verified_hf_version);
}
} // namespace
