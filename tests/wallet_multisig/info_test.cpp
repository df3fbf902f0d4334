// Multisig info export and import, nonces, and the signer combinations.
#include <algorithm>
#include <cstring>

#include "multisig_fixture.h"
#include "ringct/rctOps.h"
#include "wallet/spend/combinator.h"
#include "wallet/wallet_errors.h"

namespace mstest
{
namespace
{
// Replays the group's key exchange in the reference model from the same starting secrets, then
// turns the shares it prints into one secret, so the expected key images do not depend on the
// wallets under test.
std::string group_secret(const group &g)
{
  const std::vector<std::string> model = multisig_ref("kex", g.model_input);
  std::string shares;
  // The model's first three lines are not shares; the rest go on one per line.
  for (std::size_t i = 3; i < model.size(); ++i)
    shares += model[i] + "\n";
  return wallet_ref("group_secret", shares).at(0);
}

std::vector<crypto::key_image> key_images(wallet2 &w)
{
  std::vector<crypto::key_image> out;
  for (const auto &td : access::transfers(w))
    out.push_back(td.m_key_image);
  return out;
}

// Gets a changed encoding of the point from the reference script; the import is expected to refuse
// it as outside the main subgroup.
rct::key tainted(const rct::key &k)
{
  return from_hex<rct::key>(multisig_ref("order2", hex(k) + "\n").at(0));
}
} // namespace

// Checks an export piece by piece against the reference scripts, then the composite key images
// that importing it produces. The five outputs sit at indexes 0, 1, 2, 0, 1 of their transactions.
TEST(MultisigInfo, ExportOfFiveOutputsAndCompositeKeyImagesAgreeWithOutside)
{
  group g(2, 3);
  std::vector<owned_output> outs;
  for (std::size_t i = 0; i < 5; ++i)
    outs.push_back(pay_group(g, i % 3));
  std::vector<std::string> exports;
  for (auto &w : g.wallets)
    exports.push_back(w->export_multisig());

  wallet2 &w0 = *g.wallets[0];
  wallet2 &w1 = *g.wallets[1];
  // Wallet 0 can open wallet 1's export because the group shares one view key. The payload starts
  // with three 32-byte keys: the group's spend key at 0, its view key at 32 and the exporting
  // signer's key at 64.
  const std::string payload = open_export(w0, exports[1]);
  const auto &keys0 = w0.get_account().get_keys();
  EXPECT_EQ(hex(payload.data(), 32), hex(keys0.m_account_address.m_spend_public_key));
  EXPECT_EQ(hex(payload.data() + 32, 32), hex(keys0.m_account_address.m_view_public_key));
  EXPECT_EQ(hex(payload.data() + 64, 32), hex(w1.get_multisig_signer_public_key()));

  const std::vector<wallet2::multisig_info> records = export_records(w0, exports[1]);
  ASSERT_EQ(records.size(), 5u);
  std::string ki_lines, r_lines;
  for (std::size_t n = 0; n < 5; ++n)
  {
    const auto &rec = records[n];
    EXPECT_EQ(rec.m_signer, w1.get_multisig_signer_public_key());
    ASSERT_EQ(rec.m_partial_key_images.size(), 2u);
    ASSERT_EQ(rec.m_LR.size(), 4u);
    const auto &td = access::transfers(w1)[n];
    ASSERT_EQ(td.m_multisig_k.size(), 4u);
    for (std::size_t m = 0; m < 2; ++m)
      ki_lines += hex(outs[n].out_key) + " " + hex(w1.get_account().get_keys().m_multisig_keys[m]) + "\n";
    for (std::size_t i = 0; i < 4; ++i)
    {
      // L is the nonce times the base point. R is the same nonce times a point derived from the
      // output key, the shape of a key image, so the key_image command can check both R and the
      // partial key images.
      EXPECT_EQ(rec.m_LR[i].m_L, rct::scalarmultBase(td.m_multisig_k[i]));
      r_lines += hex(outs[n].out_key) + " " + hex(td.m_multisig_k[i]) + "\n";
    }
  }
  const std::vector<std::string> kis = wallet_ref("key_image", ki_lines);
  const std::vector<std::string> rs = wallet_ref("key_image", r_lines);
  ASSERT_EQ(kis.size(), 10u);
  ASSERT_EQ(rs.size(), 20u);
  // The answers are flat, in the order the lines were added: two key images and four R values per
  // output. For output 3, partial image 1 is kis[7] and pair 2 is rs[14].
  for (std::size_t n = 0; n < 5; ++n)
  {
    for (std::size_t m = 0; m < 2; ++m)
      EXPECT_EQ(hex(records[n].m_partial_key_images[m]), kis[2 * n + m]);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(hex(records[n].m_LR[i].m_R), rs[4 * n + i]);
  }

  // Given in reverse signer order; applied in ascending order of signer key.
  EXPECT_EQ(w0.import_multisig({exports[2], exports[1], exports[0]}, false), 5u);
  // The reference takes the whole group secret and derives each one-time key image directly, while
  // the wallet has to combine partial images from its members.
  const std::string b = group_secret(g);
  std::string lines;
  for (const auto &o : outs)
    lines += hex(keys0.m_view_secret_key) + " " + hex(o.tx_pub) + " " + std::to_string(o.index) + " " + b + " " +
             hex(o.out_key) + "\n";
  const std::vector<std::string> expected = wallet_ref("onetime_ki", lines);
  ASSERT_EQ(expected.size(), 5u);
  for (std::size_t n = 0; n < 5; ++n)
  {
    const auto &td = access::transfers(w0)[n];
    EXPECT_EQ(hex(td.m_key_image), expected[n]) << n;
    EXPECT_TRUE(td.m_key_image_known);
    EXPECT_FALSE(td.m_key_image_partial);
    EXPECT_EQ(access::key_image_index(w0, td.m_key_image), n);
    // Three exports went in but two entries remain: the wallet's own export is not stored as a
    // source.
    ASSERT_EQ(td.m_multisig_info.size(), 2u);
    EXPECT_LT(std::memcmp(&td.m_multisig_info[0].m_signer, &td.m_multisig_info[1].m_signer, 32), 0);
  }
  EXPECT_FALSE(w0.has_multisig_partial_key_images());

  // Every member reaches the same key images.
  EXPECT_EQ(g.wallets[2]->import_multisig({exports[0]}, false), 5u);
  for (std::size_t n = 0; n < 5; ++n)
    EXPECT_EQ(hex(access::transfers(*g.wallets[2])[n].m_key_image), expected[n]);
}

// Each row spoils one thing in an otherwise usable import and expects its own error. All rows run
// on the same wallet, so state left by one would show up in the next.
TEST(MultisigInfo, RefusedImportsLeaveNoPendingState)
{
  group g(2, 3);
  group stranger(2, 3);
  for (std::size_t i = 0; i < 2; ++i)
    pay_group(g, i);
  pay_group(stranger, 0);
  std::vector<std::string> exports;
  for (auto &w : g.wallets)
    exports.push_back(w->export_multisig());
  wallet2 &w0 = *g.wallets[0];
  // The stranger's payload is sealed again under this group's view key, so it decrypts here and
  // the import gets as far as comparing the account keys in the header.
  const std::string own_group_foreign_keys =
      seal_export(w0, open_export(*stranger.wallets[1], stranger.wallets[1]->export_multisig()));

  const auto records = export_records(w0, exports[1]);
  auto bad_L = records, bad_R = records, bad_ki = records;
  // The damage to L sits in the second output's third pair, so checking the first record or the
  // first pair alone would miss it.
  bad_L[1].m_LR[2].m_L = tainted(bad_L[1].m_LR[2].m_L);
  bad_R[0].m_LR[0].m_R = tainted(bad_R[0].m_LR[0].m_R);
  bad_ki[1].m_partial_key_images[1] = rct::rct2ki(tainted(rct::ki2rct(bad_ki[1].m_partial_key_images[1])));
  // Member 1's records under member 2's name: one member counted twice.
  std::string renamed = open_export(w0, exports[1]);
  const crypto::public_key signer2 = g.wallets[2]->get_multisig_signer_public_key();
  // Only the signer in the header at offset 64 changes; the records behind it still name member 1.
  std::memcpy(&renamed[64], &signer2, 32);
  std::string changed_magic = exports[1], changed_cipher = exports[1];
  // Byte 5 lies inside the 23-byte magic and byte 40 in the sealed part after it, so the two
  // changes reach different checks.
  changed_magic[5] ^= 1;
  changed_cipher[40] ^= 1;

  struct row
  {
    const char *what;
    std::vector<std::string> texts;
    std::string error;
  } rows[] = {
      {"own export only", {exports[0]}, "Wrong number of multisig sources"},
      {"22 bytes", {exports[1].substr(0, 22)}, "Bad multisig info file magic in "},
      {"magic changed", {changed_magic}, "Bad multisig info file magic in "},
      {"ciphertext changed", {changed_cipher}, "Failed to authenticate ciphertext"},
      {"another group", {own_group_foreign_keys}, "Multisig info is for a different account"},
      {"L tainted", {with_records(w0, exports[1], bad_L)}, "Multisig value is not in the main subgroup"},
      {"R tainted", {with_records(w0, exports[1], bad_R)}, "Multisig value is not in the main subgroup"},
      {"partial key image tainted", {with_records(w0, exports[1], bad_ki)},
       "Multisig partial key image is not in the main subgroup"},
      {"records of another signer than the header", {seal_export(w0, renamed)},
       "Mismatched signers in imported multisig info"},
      {"a good export, then a bad one", {exports[2], with_records(w0, exports[1], bad_L)},
       "Multisig value is not in the main subgroup"},
  };
  // These are the random placeholders set by pay_group, so a key image computed during a refused
  // import would differ from them.
  const auto before = key_images(w0);
  for (const row &r : rows)
  {
    // Looks for a part of the message, since some errors go on after the expected text. If nothing
    // is thrown the string is empty and the search fails, so an accepted import is caught too.
    EXPECT_NE(thrown([&] { w0.import_multisig(r.texts, false); }).find(r.error), std::string::npos) << r.what;
    EXPECT_TRUE(access::rescan_info(w0).empty()) << r.what;
    EXPECT_TRUE(access::rescan_k(w0).empty()) << r.what;
    EXPECT_EQ(key_images(w0), before) << r.what;
  }

  // A repeated member counts once; enough with the other export.
  EXPECT_EQ(w0.import_multisig({exports[1], exports[1]}, false), 2u);
  EXPECT_EQ(access::transfers(w0)[0].m_multisig_info.size(), 1u);
  EXPECT_FALSE(access::rescan_k(w0).empty());
}

// In a 3-of-5 group a wallet needs two exports besides its own share. One is refused, and the same
// wallet must then accept that export together with a second one.
TEST(MultisigInfo, TooFewSourcesLeaveTheNextRefreshFree)
{
  group g(3, 5);
  pay_group(g, 0);
  const std::string e1 = g.wallets[1]->export_multisig();
  wallet2 &w0 = *g.wallets[0];
  EXPECT_EQ(thrown([&] { w0.import_multisig({e1}, false); }), "Wrong number of multisig sources");
  // The refresh refuses to go on when imported lists lack their nonce snapshot.
  EXPECT_FALSE(access::rescan_k(w0).empty() && !access::rescan_info(w0).empty());
  EXPECT_TRUE(access::rescan_info(w0).empty());
  EXPECT_EQ(w0.import_multisig({e1, g.wallets[2]->export_multisig()}, false), 1u);
  ASSERT_EQ(access::rescan_info(w0).size(), 2u);
  EXPECT_EQ(access::rescan_k(w0).size(), 1u);
}

TEST(MultisigInfo, ShortAndEmptyListsLimitTheCount)
{
  group g(2, 3);
  wallet2 &w0 = *g.wallets[0];
  wallet2 &w1 = *g.wallets[1];
  // Exported before any payment, so it holds no records; importing it updates nothing and must
  // leave no lists behind.
  const std::string empty = w1.export_multisig();
  EXPECT_EQ(w0.import_multisig({empty}, false), 0u);
  EXPECT_TRUE(access::rescan_info(w0).empty());

  for (std::size_t i = 0; i < 5; ++i)
    pay_group(g, 0);
  // Makes member 1 look as if it had seen only three of the five outputs. The import then stops at
  // three, and outputs 3 and 4 keep their placeholder key images.
  access::transfers(w1).resize(3);
  const auto before = key_images(w0);
  EXPECT_EQ(w0.import_multisig({w1.export_multisig()}, false), 3u);
  const auto after = key_images(w0);
  EXPECT_NE(after[2], before[2]);
  EXPECT_EQ(after[3], before[3]);
  EXPECT_EQ(after[4], before[4]);
}

// A second export replaces the nonces of the first. Points of the first export find no nonce any
// more, and a nonce handed out once cannot be had again, since signing twice with one nonce would
// reveal the key.
TEST(MultisigInfo, NoncesServeOnceAndOnlyFromTheLastExport)
{
  group g(2, 2);
  pay_group(g, 0);
  wallet2 &w = *g.wallets[0];
  const auto first = export_records(w, w.export_multisig());
  const auto second = export_records(w, w.export_multisig());
  ASSERT_EQ(first[0].m_LR.size(), 2u);
  EXPECT_NE(first[0].m_LR[0].m_L, second[0].m_LR[0].m_L);

  std::unordered_set<rct::key> old_points{first[0].m_LR[0].m_L, first[0].m_LR[1].m_L};
  rct::key k;
  EXPECT_THROW(w.get_multisig_k(0, old_points, k), tools::error::multisig_export_needed);

  // Offers only the second point, so the lookup must return the nonce at index 1 and leave index 0
  // untouched.
  std::unordered_set<rct::key> points{second[0].m_LR[1].m_L};
  w.get_multisig_k(0, points, k);
  EXPECT_EQ(rct::scalarmultBase(k), second[0].m_LR[1].m_L);
  // The list keeps its length with the nonce zeroed in place.
  ASSERT_EQ(access::transfers(w)[0].m_multisig_k.size(), 2u);
  EXPECT_EQ(access::transfers(w)[0].m_multisig_k[1], rct::zero());
  EXPECT_NE(access::transfers(w)[0].m_multisig_k[0], rct::zero());
  EXPECT_THROW(w.get_multisig_k(0, points, k), tools::error::multisig_export_needed);
  EXPECT_EQ(thrown([&] { w.get_multisig_k(1, points, k); }), "idx out of range");
}

// Combinations keep the order of the input: choosing 2 of 4 gives six. The accepted sizes run from
// 1 to the number of elements, so 0 and 5 throw for four letters.
TEST(MultisigCombinations, Combinator)
{
  const std::vector<char> abcd{'A', 'B', 'C', 'D'};
  tools::Combinator<char> c(abcd);
  const auto text = [](const std::vector<std::vector<char>> &v) {
    std::string out;
    for (const auto &comb : v)
      out += std::string(comb.begin(), comb.end()) + " ";
    return out;
  };
  EXPECT_EQ(text(c.combine(2)), "AB AC AD BC BD CD ");
  // Only the last call's combinations.
  EXPECT_EQ(text(c.combine(1)), "A B C D ");
  EXPECT_EQ(text(c.combine(4)), "ABCD ");
  EXPECT_EQ(thrown([&] { c.combine(5); }), "k must be smaller than elements number");
  EXPECT_EQ(thrown([&] { c.combine(0); }), "k must be greater than zero");
}

// Checks that the composite L is the sum of the wallet's own nonce point and one point from each
// member not ignored, and that points already used are passed over.
TEST(MultisigCombinations, CompositeNoncesOfEveryParticipant)
{
  group g(2, 3);
  pay_group(g, 0);
  std::vector<std::string> exports;
  for (auto &w : g.wallets)
    exports.push_back(w->export_multisig());
  wallet2 &w0 = *g.wallets[0];
  ASSERT_EQ(w0.import_multisig({exports[1], exports[2]}, false), 1u);
  const auto &infos = access::transfers(w0)[0].m_multisig_info;
  const crypto::public_key first_signer = infos[0].m_signer, second_signer = infos[1].m_signer;

  struct row
  {
    const char *what;
    std::unordered_set<crypto::public_key> ignore;
    // Expected number of other members' points taken: two when nobody is ignored, one when one
    // member is. Either is enough for a threshold of 2.
    std::size_t added;
  } rows[] = {{"nobody ignored", {}, 2}, {"one ignored", {first_signer}, 1}};
  for (const row &r : rows)
  {
    std::unordered_set<rct::key> used, fresh;
    const rct::multisig_kLRki kLRki = w0.get_multisig_composite_kLRki(0, r.ignore, used, fresh);
    EXPECT_EQ(fresh.size(), r.added) << r.what;
    EXPECT_EQ(used, fresh) << r.what;
    // Starts from the wallet's own part, then adds each counted member's first L; used is empty
    // for every row, so the first pair is the one chosen.
    rct::key L = rct::scalarmultBase(kLRki.k);
    for (const auto &info : infos)
      if (!r.ignore.count(info.m_signer))
        L = rct::addKeys(L, info.m_LR[0].m_L);
    EXPECT_EQ(kLRki.L, L) << r.what;
    EXPECT_EQ(rct::rct2ki(kLRki.ki), access::transfers(w0)[0].m_key_image) << r.what;
  }
  std::unordered_set<rct::key> used, fresh;
  // With both other members ignored the wallet's own share stands alone, below the threshold of 2.
  EXPECT_EQ(thrown([&] { w0.get_multisig_composite_kLRki(0, {first_signer, second_signer}, used, fresh); }),
            "LR not found for enough participants");
  EXPECT_EQ(thrown([&] { w0.get_multisig_composite_kLRki(1, {}, used, fresh); }), "Bad transfer index");

  // The same used set: each call takes a member's next pair; all four used, the member stops counting.
  std::unordered_set<rct::key> shared;
  // Only infos[0] takes part here. Its four pairs last for four calls, and the call after the loop
  // must fail.
  for (std::size_t call = 0; call < 4; ++call)
  {
    std::unordered_set<rct::key> got;
    w0.get_multisig_composite_kLRki(0, {second_signer}, shared, got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(*got.begin(), infos[0].m_LR[call].m_L);
  }
  std::unordered_set<rct::key> none;
  EXPECT_EQ(thrown([&] { w0.get_multisig_composite_kLRki(0, {second_signer}, shared, none); }),
            "LR not found for enough participants");
}
} // namespace mstest
