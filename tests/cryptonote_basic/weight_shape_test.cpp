#include <gtest/gtest.h>

#include <stdexcept>

#include "cn_test_helpers.h"
#include "cryptonote_basic/cryptonote_format_utils.h"

using namespace cryptonote;
using archive_test::make_rct_tx;

namespace
{
transaction with_padded(uint8_t type, size_t outputs, size_t padded)
{
  transaction tx = make_rct_tx(type, 1, outputs, 16);
  size_t l = 6;
  while ((size_t(1) << (l - 6)) < padded)
    ++l;
  auto set = [&](auto &proofs) {
    proofs[0].L.resize(l);
    proofs[0].R.resize(l);
  };
  if (type == rct::type_bulletproof_plus)
    set(tx.rct_signatures.p.bulletproofs_plus);
  else
    set(tx.rct_signatures.p.bulletproofs);
  return tx;
}

transaction key_inputs(std::initializer_list<uint64_t> ins, std::initializer_list<uint64_t> outs)
{
  transaction tx;
  for (uint64_t a : ins)
    tx.vin.push_back(txin_to_key{a, {1}, {}});
  for (uint64_t a : outs)
    tx.vout.push_back({a, txout_to_key{cntest::make_keys(static_cast<unsigned>(a % 1000)).pub}});
  return tx;
}
}  // namespace

TEST(weight, clawback_table)
{
  const struct
  {
    size_t n;
    uint64_t bp, bpp;
  } rows[] = {{2, 0, 0}, {3, 243, 204}, {4, 537, 460}, {5, 780, 665}, {8, 1664, 1433}, {16, 3968, 3430}};
  const transaction bp = make_rct_tx(rct::type_clsag, 1, 2, 16);
  const transaction bpp = make_rct_tx(rct::type_bulletproof_plus, 1, 2, 16);
  for (const auto &r : rows)
  {
    EXPECT_EQ(r.bp, get_transaction_weight_clawback(bp, r.n)) << r.n;
    EXPECT_EQ(r.bpp, get_transaction_weight_clawback(bpp, r.n)) << r.n;
  }
}

TEST(weight, by_version_and_type)
{
  transaction v1 = key_inputs({10}, {5});
  v1.signatures = {{crypto::signature{}}};
  EXPECT_EQ(tx_to_blob(v1).size(), get_transaction_weight(v1));
  const transaction simple = make_rct_tx(rct::type_simple, 1, 2, 11);
  EXPECT_EQ(tx_to_blob(simple).size(), get_transaction_weight(simple));

  const transaction two = make_rct_tx(rct::type_bulletproof_plus, 1, 2, 16);
  EXPECT_EQ(tx_to_blob(two).size(), get_transaction_weight(two));
  const transaction three = with_padded(rct::type_bulletproof_plus, 3, 4);
  EXPECT_EQ(tx_to_blob(three).size() + 460, get_transaction_weight(three));
  EXPECT_FALSE(three.blob_size_valid) << "the weight never fills the cache";
  EXPECT_EQ(tx_to_blob(three).size(), get_transaction_blob_size(three));
  EXPECT_TRUE(three.blob_size_valid);

  transaction seventeen = make_rct_tx(rct::type_clsag, 1, 17, 16);
  seventeen.rct_signatures.p.bulletproofs[0].L.resize(10);
  seventeen.rct_signatures.p.bulletproofs[0].R.resize(10);
  seventeen.rct_signatures.p.bulletproofs.push_back(seventeen.rct_signatures.p.bulletproofs[0]);
  try
  {
    get_transaction_weight(seventeen, 1000);
    FAIL();
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ("maximum number of outputs is 16 per transaction", e.what());
  }
  seventeen.rct_signatures.p.bulletproofs.resize(1);
  seventeen.rct_signatures.p.bulletproofs[0].L.resize(7);
  seventeen.rct_signatures.p.bulletproofs[0].R.resize(7);
  EXPECT_EQ(1000u, get_transaction_weight(seventeen, 1000));
}

TEST(weight, pruned_forms)
{
  transaction pruned = make_rct_tx(rct::type_bulletproof_plus, 2, 2, 16);
  pruned.pruned = true;
  const transaction full = make_rct_tx(rct::type_bulletproof_plus, 2, 2, 16);
  const uint64_t estimate = get_pruned_transaction_weight(pruned);
  // With a proof of the padded size the estimate is exact.
  EXPECT_EQ(get_transaction_weight(full), estimate);
  cntest::log_capture log;
  EXPECT_EQ(UINT64_MAX, get_transaction_weight(pruned, 100));

  EXPECT_EQ(UINT64_MAX, get_pruned_transaction_weight(full));
  transaction claim = pruned;
  claim.vin[0] = txin_from_stake{};
  EXPECT_EQ(UINT64_MAX, get_pruned_transaction_weight(claim));
  const std::string text = log.text();
  for (const char *m : {"get_transaction_weight does not support pruned txes",
                        "get_pruned_transaction_weight does not support non pruned txes", "empty vin"})
    EXPECT_NE(std::string::npos, text.find(m)) << m;
}

TEST(fee, by_version)
{
  transaction v3 = make_rct_tx(rct::type_bulletproof_plus, 1, 2, 16);
  v3.version = 3;
  v3.staking_fee = 5;
  v3.vin[0] = txin_from_stake{};
  EXPECT_EQ(5u, get_tx_fee(v3));
  EXPECT_EQ(12345u, get_tx_fee(make_rct_tx(rct::type_bulletproof_plus, 1, 2, 16)));

  transaction v1 = key_inputs({100, 50}, {120});
  v1.version = 1;
  EXPECT_EQ(30u, get_tx_fee(v1));
  EXPECT_EQ(150u, get_tx_fee(key_inputs({100, 50}, {})));
  transaction overspend = key_inputs({10}, {20});
  cntest::log_capture log;
  EXPECT_EQ(0u, get_tx_fee(overspend));
  EXPECT_NE(std::string::npos, log.text().find("transaction spend (10) more than it has (20)"));
  transaction claim = key_inputs({10}, {});
  claim.vin.push_back(txin_from_stake{});
  uint64_t fee = 0;
  EXPECT_FALSE(get_tx_fee(claim, fee));
}

TEST(sums, overflow_and_kinds)
{
  const transaction wrap = key_inputs({UINT64_MAX, 1}, {UINT64_MAX, 1});
  uint64_t in = 7;
  EXPECT_TRUE(get_inputs_money_amount(wrap, in));
  EXPECT_EQ(0u, in);
  EXPECT_FALSE(check_inputs_overflow(wrap));
  EXPECT_FALSE(check_outs_overflow(wrap));
  EXPECT_FALSE(check_money_overflow(wrap));
  EXPECT_EQ(0u, get_outs_money_amount(wrap));
  EXPECT_TRUE(check_money_overflow(key_inputs({1, 2}, {3})));

  transaction claim = key_inputs({4}, {});
  claim.vin.push_back(txin_from_stake{});
  claim.vout.push_back({9, txout_to_stake{}});
  EXPECT_EQ(9u, get_outs_money_amount(claim));
  cntest::log_capture log;
  EXPECT_FALSE(get_inputs_money_amount(claim, in));
  EXPECT_EQ(4u, in);
  EXPECT_FALSE(check_inputs_overflow(claim));
  EXPECT_NE(std::string::npos, log.text().find("wrong variant type: N10cryptonote15txin_from_stakeE, expected "
                                               "N10cryptonote11txin_to_keyE"));
}

TEST(shape, input_and_output_checks)
{
  transaction tx = make_rct_tx(rct::type_bulletproof_plus, 1, 2, 16);
  for (auto &o : tx.vout)
    std::get<txout_to_tagged_key>(o.target).key = cntest::make_keys(6).pub;
  EXPECT_TRUE(check_inputs_types_supported(tx));
  EXPECT_TRUE(check_outs_valid(tx));
  tx.vout[0].amount = 0;
  EXPECT_TRUE(check_outs_valid(tx)) << "zero amounts are fine in version 2";

  transaction claim = key_inputs({1}, {1});
  claim.version = 2;
  claim.vin.push_back(txin_from_stake{});
  claim.vin.push_back(txin_gen{});
  {
    cntest::log_capture log;
    EXPECT_FALSE(check_inputs_types_supported(claim));
    EXPECT_NE(std::string::npos, log.text().find("wrong variant type: N10cryptonote15txin_from_stakeE, expected "
                                                 "N10cryptonote11txin_to_keyE, in transaction id=<"));
  }
  transaction v1 = key_inputs({5}, {0});
  v1.signatures = {{crypto::signature{}}};
  {
    cntest::log_capture log;
    EXPECT_FALSE(check_outs_valid(v1));
    EXPECT_NE(std::string::npos, log.text().find("zero amount output in transaction id=<"));
  }
  transaction bad_point = tx;
  std::get<txout_to_tagged_key>(bad_point.vout[1].target).key = crypto::public_key{};
  std::get<txout_to_tagged_key>(bad_point.vout[1].target).key.data[0] = 2;
  EXPECT_FALSE(check_outs_valid(bad_point));

  transaction stake = tx;
  txout_to_stake s;
  s.key = cntest::make_keys(6).pub;
  stake.vout[1].target = s;
  EXPECT_TRUE(check_outs_valid(stake));
  for (uint8_t hf : {14, 15, 16})
    EXPECT_FALSE(check_output_types(stake, hf)) << int(hf);
}

TEST(shape, output_types_by_version)
{
  const transaction tagged = make_rct_tx(rct::type_bulletproof_plus, 1, 2, 16);
  transaction plain = tagged;
  for (auto &o : plain.vout)
    o.target = txout_to_key{};
  transaction mixed = tagged;
  mixed.vout[0].target = txout_to_key{};
  EXPECT_TRUE(check_output_types(tagged, 16));
  EXPECT_FALSE(check_output_types(plain, 16));
  EXPECT_TRUE(check_output_types(plain, 15));
  EXPECT_TRUE(check_output_types(tagged, 15));
  EXPECT_TRUE(check_output_types(plain, 14));
  EXPECT_FALSE(check_output_types(tagged, 14));
  cntest::log_capture log;
  EXPECT_FALSE(check_output_types(mixed, 15));
  EXPECT_NE(std::string::npos, log.text().find("non-matching variant types: N10cryptonote19txout_to_tagged_keyE and "
                                               "N10cryptonote12txout_to_keyE, expected matching variant types"));
}

TEST(ring_offsets, conversions)
{
  const struct
  {
    std::vector<uint64_t> absolute, relative;
  } rows[] = {{{3, 3, 7, 10}, {3, 0, 4, 3}}, {{}, {}}, {{5}, {5}}, {{1, 2, 3}, {1, 1, 1}}};
  for (const auto &r : rows)
  {
    EXPECT_EQ(r.relative, absolute_output_offsets_to_relative(r.absolute));
    EXPECT_EQ(r.absolute, relative_output_offsets_to_absolute(r.relative));
  }
  EXPECT_EQ((std::vector<uint64_t>{3, 0, 4, 3}), absolute_output_offsets_to_relative({7, 3, 3, 10}));
}
