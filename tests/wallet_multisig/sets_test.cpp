// Multisig transaction sets: text form, reading checks, loading, and the
// order in which signing refuses a set.
#include "multisig_fixture.h"
#include "common/free_seam.h"
#include "common/scratch_dir.h"
#include "ringct/rctOps.h"
#include "wallet/wallet_errors.h"

namespace mstest
{
namespace
{
// Takes multisig transaction sets through writing, reading, loading and signing in a 2-of-2 group,
// with wallet 0 as the builder and wallet 1 as the reader or signer. A hand-made spend is sealed
// into text by wallet 0, and wallet 1 parses or loads that text; reseal() alters a payload and
// seals it again. The group has to be paid and the export made before a set is written, because
// spends name transfers by index and the export puts nonces on transfer 0. The tests reach into
// the wallets' private state to stage a case and to see what a refused call left alone.
constexpr std::size_t set_magic_len = 32;

// One pending transaction spending transfer `index` of the wallet.
wallet2::pending_tx pending(std::uint64_t index, std::size_t inputs = 1)
{
  // The transaction is put together by hand, without ring signatures. With inputs at 0 the loop
  // adds nothing, which gives the set without inputs that reading has to refuse.
  wallet2::pending_tx ptx;
  ptx.tx.version = 2;
  ptx.tx.rct_signatures.type = rct::rct_type_null;
  for (std::size_t i = 0; i < inputs; ++i)
  {
    cryptonote::txin_to_key in;
    // A point of the prime-order subgroup, as every spend's image is.
    in.k_image = rct::rct2ki(rct::scalarmultBase(rct::skGen()));
    ptx.tx.vin.push_back(in);
    // The index goes into both lists once per input, so they keep the same length as vin and
    // sources. With more than one input the same index repeats.
    ptx.selected_transfers.push_back(index);
    ptx.construction_data.selected_transfers.push_back(index);
    cryptonote::tx_source_entry source;
    // The ring has a single member, so 0 is the only index real_output can hold.
    source.outputs.push_back({0, rct::ctkey{rct::identity(), rct::identity()}});
    source.real_output = 0;
    // A random nonce, so that a test can tell it was cleared when the set is read back with zero
    // here.
    source.multisig_kLRki.k = rct::skGen();
    ptx.construction_data.sources.push_back(source);
  }
  // One empty signing attempt; signing refuses a transaction that has none.
  ptx.multisig_sigs.emplace_back();
  crypto::secret_key tx_key;
  crypto::public_key unused;
  // A fresh key for each call, so a test can search for it in freed memory or tell it from a key
  // the reader had before.
  crypto::generate_keys(unused, tx_key);
  ptx.tx_key = tx_key;
  return ptx;
}

// Opens the part after the 32-byte head, applies the change and encrypts the result with the same
// view key. The seal is valid again, so a refusal of the new text must come from the payload and
// not from authentication. The head is copied as it was.
std::string reseal(const wallet2 &w, const std::string &text, const std::function<void(std::string &)> &change)
{
  std::string payload =
      w.decrypt<std::string>(text.substr(set_magic_len), w.get_account().get_keys().m_view_secret_key, true);
  change(payload);
  return text.substr(0, set_magic_len) + w.encrypt_with_view_secret_key(payload, true);
}
} // namespace

// The group is already through its key exchange when SetUp runs. gtest builds a new fixture for
// each test, so edits to the wallets' private state do not carry over.
class MultisigSets : public ::testing::Test
{
protected:
  void SetUp() override
  {
    pay_group(g, 0);
    // The export fills transfer 0 with nonces. Without them, the later check that writing a set
    // empties the list would pass for nothing.
    w().export_multisig();
    ASSERT_EQ(access::transfers(w())[0].m_multisig_k.size(), 2u);
  }
  wallet2 &w() { return *g.wallets[0]; }
  std::string text_of(std::vector<wallet2::pending_tx> ptxs) { return w().save_multisig_tx(ptxs); }

  group g{2, 2};
};

TEST_F(MultisigSets, WrittenSetReadsBackWithoutNonces)
{
  const std::string text = text_of({pending(0)});
  ASSERT_GE(text.size(), set_magic_len);
  // The head is 31 characters of text and then the version byte 1, 32 bytes in all.
  EXPECT_EQ(text.substr(0, set_magic_len), std::string("Ostrel multisig unsigned tx set\001", set_magic_len));
  // The outputs the set spends lose every nonce.
  EXPECT_TRUE(access::transfers(w())[0].m_multisig_k.empty());

  wallet2::multisig_tx_set set;
  ASSERT_TRUE(g.wallets[1]->parse_multisig_tx_from_str(text, set));
  ASSERT_EQ(set.m_ptx.size(), 1u);
  // The source went in with a random nonce, so zero here shows that the writer cleared it.
  EXPECT_EQ(set.m_ptx[0].construction_data.sources[0].multisig_kLRki.k, rct::zero());
  // No signer was passed in; writing the set recorded the builder as one.
  EXPECT_EQ(set.m_signers.size(), 1u);
  EXPECT_TRUE(set.m_signers.count(w().get_multisig_signer_public_key()));
  // The builder's keys count as contributed to every attempt.
  EXPECT_TRUE(set.m_ptx[0].multisig_sigs[0].signing_keys.count(w().get_multisig_signing_public_key(std::size_t(0))));
}

// A set read from its text or its file leaves no copy of its plaintext, its
// transaction key or its sources' masks in freed memory, the parsed set's
// end of life included.
TEST_F(MultisigSets, ReadSetsLeaveNoCopyInFreedMemory)
{
  if (!free_seam::available())
    GTEST_SKIP() << "the allocator belongs to a sanitizer";
  wallet2::pending_tx ptx = pending(0);
  // The mask needs a random value, or the search for its bytes in freed memory would mean nothing.
  ptx.construction_data.sources[0].mask = rct::skGen();
  const std::string text = text_of({ptx});
  test::scratch_dir dir;
  ASSERT_TRUE(w().save_to_file(dir.file("set"), text));
  // Opened here, before the watch starts, so this copy of the plaintext is not counted against the
  // reader.
  const hoxa::wipeable_string payload = w().decrypt<hoxa::wipeable_string>(
      text.substr(set_magic_len), w().get_account().get_keys().m_view_secret_key, true);
  const std::vector<std::string> secrets = {
      std::string(payload.data(), 64), std::string(ptx.tx_key.data, sizeof(ptx.tx_key.data)),
      std::string(reinterpret_cast<const char *>(ptx.construction_data.sources[0].mask.bytes), 32)};

  wallet2 &reader = *g.wallets[1];
  // The same set is read once from a string and once from the file saved above.
  const std::function<bool(wallet2::multisig_tx_set &)> reads[] = {
      [&](wallet2::multisig_tx_set &set) { return reader.parse_multisig_tx_from_str(text, set); },
      [&](wallet2::multisig_tx_set &set) { return reader.load_multisig_tx_from_file(dir.file("set"), set); },
  };
  for (const auto &read : reads)
  {
    // The watch spans the read and the set's destruction: the inner block ends the set's life
    // before stop() gives one count for each secret.
    free_seam::watch(secrets);
    {
      wallet2::multisig_tx_set set;
      EXPECT_TRUE(read(set));
    }
    EXPECT_EQ(free_seam::stop(), std::vector<std::size_t>(secrets.size(), 0));
  }
}

TEST_F(MultisigSets, ReadingRefusesEveryFault)
{
  const std::string text = text_of({pending(0)});
  std::string version2 = text, changed = text;
  // Byte 31 is the version, the last byte of the head.
  version2[31] = 2;
  // Byte 60 lies in the ciphertext, 28 bytes past the head, so this breaks the authentication.
  changed[60] ^= 1;
  const std::string trailing = reseal(w(), text, [](std::string &p) { p.push_back('\0'); });

  wallet2 &reader = *g.wallets[1];
  // The writer holds one output more than the reader.
  access::transfers(w()).push_back(access::transfers(w())[0]);
  // The writer now has two transfers and the reader one. Index 1 is valid for the writer but
  // equals the reader's count, the first value out of range.
  const std::string beyond = text_of({pending(1)});

  // The seal adds 72 bytes to its plaintext, so 71 bytes after the head are one too few to hold
  // even an empty payload. The trailing byte is tried with legacy on as well, to show that
  // admitting older forms does not let it through.
  struct row
  {
    const char *what;
    std::string text;
    bool legacy;
  } rows[] = {
      {"31 bytes", text.substr(0, 31), false},
      {"version 2", version2, false},
      {"short ciphertext", text.substr(0, set_magic_len + 71), false},
      {"a changed byte", changed, false},
      {"a trailing byte", trailing, false},
      {"a trailing byte, older forms admitted", trailing, true},
      {"index equal to the count", beyond, false},
      {"no inputs", text_of({pending(0, 0)}), false},
  };
  for (const row &r : rows)
  {
    access::load_deprecated(reader) = r.legacy;
    wallet2::multisig_tx_set set;
    // Both entry points must refuse the text, as loading may not be laxer than parsing.
    EXPECT_FALSE(reader.parse_multisig_tx_from_str(r.text, set)) << r.what;
    EXPECT_FALSE(reader.load_multisig_tx(r.text, set)) << r.what;
  }
  access::load_deprecated(reader) = false;

  // The same keys under another key-derivation setting open nothing.
  access::kdf_rounds(reader) = 2;
  wallet2::multisig_tx_set set;
  EXPECT_FALSE(reader.parse_multisig_tx_from_str(text, set));
  // With the setting put back the same text opens, so the refusal above came from the key
  // derivation alone.
  access::kdf_rounds(reader) = 1;
  EXPECT_TRUE(reader.parse_multisig_tx_from_str(text, set));
}

TEST_F(MultisigSets, LoadingAsksTheCallbackAndKeepsKeysOfCompleteSets)
{
  const std::string text = text_of({pending(0)});
  wallet2 &reader = *g.wallets[1];
  wallet2::multisig_tx_set set;
  // A callback that answers false makes the load fail although the set itself is valid.
  EXPECT_FALSE(reader.load_multisig_tx(text, set, [](const wallet2::multisig_tx_set &) { return false; }));
  const std::size_t keys_before = access::tx_keys(reader);
  ASSERT_TRUE(reader.load_multisig_tx(text, set, [](const wallet2::multisig_tx_set &) { return true; }));
  // One signer of two: not complete, no key kept.
  EXPECT_EQ(access::tx_keys(reader), keys_before);

  // The second signer brings the count to the threshold of 2, which makes the set complete.
  set.m_signers.insert(reader.get_multisig_signer_public_key());
  const std::string complete = w().save_multisig_tx(set);
  // With this setting off, even a complete set leaves no transaction key behind.
  access::store_tx_info(reader) = false;
  ASSERT_TRUE(reader.load_multisig_tx(complete, set));
  EXPECT_EQ(access::tx_keys(reader), keys_before);
  access::store_tx_info(reader) = true;
  ASSERT_TRUE(reader.load_multisig_tx(complete, set));
  EXPECT_EQ(access::tx_keys(reader), keys_before + 1);
}

// A complete set is about to be committed: each input whose image the reader
// knows must be spent by the record it names, and a transaction the reader
// already has keeps its own key.
TEST_F(MultisigSets, LoadingACompleteSetChecksWhatItSpendsAndKeepsEarlierKeys)
{
  // With the output from SetUp this gives three transfers, indexes 0 to 2.
  pay_group(g, 0);
  pay_group(g, 0);
  wallet2 &reader = *g.wallets[1];
  crypto::key_image images[3];
  for (std::size_t i = 0; i < 3; ++i)
  {
    images[i] = rct::rct2ki(rct::scalarmultBase(rct::skGen()));
    access::transfers(reader)[i].m_key_image = images[i];
  }
  // Records 0 and 1 known to the reader, 2 not yet.
  for (std::size_t i = 0; i < 2; ++i)
  {
    // The known flag and the key image map are set together, since the wallet can look an image up
    // either way.
    access::transfers(reader)[i].m_key_image_known = true;
    access::key_images(reader)[images[i]] = i;
  }
  // Makes a spend that names record `index` while its input carries the given image, so the two
  // can be made to disagree.
  const auto spending = [&](std::uint64_t index, const crypto::key_image &input) {
    wallet2::pending_tx ptx = pending(index);
    std::get<cryptonote::txin_to_key>(ptx.tx.vin[0]).k_image = input;
    // A transaction id of its own.
    cryptonote::add_tx_pub_key_to_extra(ptx.tx, rct::rct2pk(rct::scalarmultBase(rct::skGen())));
    return ptx;
  };
  // The set is only parsed here, not loaded, so the reader stores no key before the load under
  // test.
  const auto complete = [&](const wallet2::pending_tx &ptx) {
    wallet2::multisig_tx_set set;
    EXPECT_TRUE(reader.parse_multisig_tx_from_str(text_of({ptx}), set));
    set.m_signers.insert(reader.get_multisig_signer_public_key());
    return w().save_multisig_tx(set);
  };
  const crypto::key_image stranger = rct::rct2ki(rct::scalarmultBase(rct::skGen()));
  // Images 0 and 1 map to records 0 and 1. An input with image 0 must name record 0, so 1 and 2
  // are refused. An image the reader does not know fits only a record whose own image is unknown,
  // so record 2 loads and record 0 does not.
  const struct
  {
    const char *what;
    wallet2::pending_tx ptx;
    bool loads;
  } rows[] = {
      {"the record of the input", spending(0, images[0]), true},
      {"another known record", spending(1, images[0]), false},
      {"a record of unknown image in place of the known one", spending(2, images[0]), false},
      {"a record of unknown image for an input the reader does not know", spending(2, stranger), true},
      {"a known record for an input the reader does not know", spending(0, stranger), false},
  };
  for (const auto &r : rows)
  {
    SCOPED_TRACE(r.what);
    const crypto::hash txid = cryptonote::get_transaction_hash(r.ptx.tx);
    wallet2::multisig_tx_set set;
    EXPECT_EQ(reader.load_multisig_tx(complete(r.ptx), set), r.loads);
    // The key is kept exactly when the load succeeds; a refused set leaves none.
    EXPECT_EQ(access::tx_key_map(reader).count(txid), r.loads ? 1u : 0u);
  }

  // A transaction of the reader's own, with a key or only a record: the set's key is not taken.
  const wallet2::pending_tx own = spending(0, images[0]);
  const crypto::hash own_id = cryptonote::get_transaction_hash(own.tx);
  const crypto::secret_key earlier = rct::rct2sk(rct::skGen());
  access::tx_key_map(reader)[own_id] = earlier;
  wallet2::multisig_tx_set set;
  ASSERT_TRUE(reader.load_multisig_tx(complete(own), set));
  EXPECT_EQ(access::tx_key_map(reader).at(own_id), earlier);

  const wallet2::pending_tx confirmed = spending(0, images[0]);
  const crypto::hash confirmed_id = cryptonote::get_transaction_hash(confirmed.tx);
  // This transaction has a record but no key, and the load must not fill the gap with the key from
  // the set.
  access::confirmed_txs(reader)[confirmed_id] = wallet2::confirmed_transfer_details{};
  ASSERT_TRUE(reader.load_multisig_tx(complete(confirmed), set));
  EXPECT_EQ(access::tx_key_map(reader).count(confirmed_id), 0u);
}

TEST_F(MultisigSets, SigningRefusesInOrder)
{
  wallet2 &signer = *g.wallets[1];
  const crypto::public_key own = signer.get_multisig_signer_public_key();
  const crypto::public_key builder = w().get_multisig_signer_public_key();
  crypto::public_key stranger;
  crypto::secret_key unused;
  crypto::generate_keys(stranger, unused);

  // Each row changes one copy of this base, which the builder alone has signed and which is one
  // signature short of complete.
  wallet2::multisig_tx_set base;
  base.m_ptx.push_back(pending(0));
  base.m_signers.insert(builder);
  const auto with = [&](const std::function<void(wallet2::multisig_tx_set &)> &change) {
    wallet2::multisig_tx_set s = base;
    change(s);
    return s;
  };
  // Some rows carry more than one fault, and the message shows which check comes first. Builder
  // and own key make 2 signers, which is also fully signed, yet the own signature is reported.
  // Builder, stranger and the null key make 3, above the threshold of 2.
  struct row
  {
    const char *what;
    wallet2::multisig_tx_set set;
    std::string error;
  } rows[] = {
      {"no transaction", with([](auto &s) { s.m_ptx.clear(); }), "No tx found"},
      {"signed by this member",
       with([&](auto &s) { s.m_signers.insert(own); s.m_ptx.clear(); s.m_ptx.push_back(pending(0)); }),
       "Transaction already signed by this private key"},
      {"too many signers", with([&](auto &s) { s.m_signers.insert(stranger); s.m_signers.insert(crypto::public_key{}); }),
       "Transaction was signed by too many signers"},
      {"fully signed", with([&](auto &s) { s.m_signers.insert(stranger); }), "Transaction is already fully signed"},
      {"no attempts", with([](auto &s) { s.m_ptx[0].multisig_sigs.clear(); }), "No signatures found in multisig tx"},
  };
  for (row &r : rows)
  {
    const wallet2::multisig_tx_set before = r.set;
    // One entry goes in, so that a refused call that cleared or extended the list would show.
    std::vector<crypto::hash> txids{crypto::hash{}};
    EXPECT_EQ(thrown([&] { signer.sign_multisig_tx(r.set, txids); }), r.error) << r.what;
    EXPECT_EQ(r.set.m_signers, before.m_signers) << r.what;
    EXPECT_EQ(txids.size(), 1u) << r.what;
  }

  // A frozen output comes before the attempts are looked at.
  auto &td = access::transfers(signer)[0];
  td.m_frozen = true;
  wallet2::multisig_tx_set frozen = with([&](auto &s) {
    // The attempts are removed too, so this set has both faults and the message tells which one is
    // checked first.
    s.m_ptx[0].multisig_sigs.clear();
    // The set's source carries the output's key image, which pending() leaves unset.
    s.m_ptx[0].construction_data.sources[0].multisig_kLRki.ki = rct::ki2rct(td.m_key_image);
  });
  std::vector<crypto::hash> txids;
  EXPECT_EQ(thrown([&] { signer.sign_multisig_tx(frozen, txids); }), "Will not sign multisig tx containing frozen outputs");
  td.m_frozen = false;
}
} // namespace mstest
