// Unsigned and signed transaction sets: a transfer signed offline end to end
// against the test node, the texts read outside, the readers' refusals, the
// check of a signed set before anything is sent, and the side files.
#include <algorithm>

#include "cold_fixture.h"
#include "free_seam.h"
#include "log_capture.h"
#include "small_order.h"
#include "serialization/binary_archive.h"
#include "serialization/containers.h"

namespace cold_test
{
namespace
{
// Builds a signed text from a set the test may have edited, without going through the signer.
// Whatever is in extra is encrypted along with the set, so the text still authenticates and only
// the parser can object to the surplus bytes. The set comes by value, which lets callers pass a
// const one.
std::string seal_signed(wallet2 &w, tools::wallet2::signed_tx_set set, const std::string &extra = "")
{
  std::string payload;
  serialization::binary_archive<true> ar(payload);
  if (!serialization::do_serialize(ar, set))
    throw std::runtime_error("signed set not written");
  return std::string("Ostrel signed tx set\x05") + w.encrypt_with_view_secret_key(payload + extra);
}

// The unsigned counterpart. Its name is two characters longer, so the version byte sits at index
// 22 and the ciphertext starts at 23, against 20 and 21 for a signed text.
std::string seal_unsigned(wallet2 &w, tools::wallet2::unsigned_tx_set set, const std::string &extra = "")
{
  std::string payload;
  serialization::binary_archive<true> ar(payload);
  if (!serialization::do_serialize(ar, set))
    throw std::runtime_error("unsigned set not written");
  return std::string("Ostrel unsigned tx set\x05") + w.encrypt_with_view_secret_key(payload + extra);
}

// The transfers of a set, built by the hot copy of the account.
class tx_sets : public on_chain
{
protected:
  void SetUp() override
  {
    // The base must run first, since it sets up the chain and the wallets that the next statement
    // uses.
    on_chain::SetUp();
    ptx = h().create_transactions_2({testnode::to(c.carol.get_keys().m_account_address, 2 * c.unit)}, 15, 1, {}, 0,
                                    {}, {});
    // The tests index ptx[0] and take it as the only transaction. A fatal failure in SetUp keeps
    // the test body from running.
    ASSERT_EQ(1u, ptx.size());
  }
  // The unsigned text the watch-only wallet writes, signed by the cold one.
  tools::wallet2::signed_tx_set signed_set(std::vector<tools::wallet2::pending_tx> &cold_ptx)
  {
    tools::wallet2::unsigned_tx_set unsigned_set;
    // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(f().parse_unsigned_tx_from_str(w().dump_tx_to_str(ptx), unsigned_set));
    tools::wallet2::signed_tx_set set;
    // Signing also brings the transfers carried by the unsigned set into the cold wallet, so f()
    // holds the five outputs afterwards. cold_ptx gets the signer's own copy of the transactions,
    // and set the one meant to leave.
    f().sign_tx(unsigned_set, cold_ptx, set);
    return set;
  }
  std::vector<tools::wallet2::pending_tx> ptx;
};
} // namespace

TEST(tx_sets_end_to_end, a_watch_only_transfer_is_signed_offline_committed_and_reconciled)
{
  cold_chain c(built_cold_store());
  testnode::test_node node{c.chain};
  ASSERT_TRUE(node.start());
  // Three wallets of one account: the first can only watch, the second builds the transaction, and
  // the third signs. The last is not connected or refreshed, so what it knows of the chain comes
  // from the texts passed to it.
  wallet_of watch{c.alice, true}, hot{c.alice, false}, cold{c.alice, false};
  watch.connect(node.port());
  watch.refresh();
  hot.connect(node.port());
  hot.refresh();
  cold.wallet.set_offline(true);
  wallet2 &w = watch.wallet, &f = cold.wallet;

  const auto built = hot.wallet.create_transactions_2(
      {testnode::to(c.carol.get_keys().m_account_address, 2 * c.unit)}, 15, 1, {}, 0, {}, {});
  ASSERT_EQ(1u, built.size());
  const std::string unsigned_text = w.dump_tx_to_str(built);
  ASSERT_EQ("Ostrel unsigned tx set\x05", unsigned_text.substr(0, 23));
  const auto opened = cold_ref(
      "open " + export_key_hex(w) + " " + hex_of(c.alice.get_keys().m_account_address.m_view_public_key) + " 23",
      hex_str(unsigned_text));
  EXPECT_EQ("good", opened.at(0));

  tools::wallet2::unsigned_tx_set unsigned_set;
  ASSERT_TRUE(f.parse_unsigned_tx_from_str(unsigned_text, unsigned_set));
  std::vector<tools::wallet2::pending_tx> cold_ptx;
  tools::wallet2::signed_tx_set set;
  const std::string signed_text = f.sign_tx_dump_to_str(unsigned_set, cold_ptx, set);
  // The cold wallet had no transfers before this. All five came inside the unsigned text.
  ASSERT_EQ(5u, f.m_transfers.size());
  ASSERT_EQ(1u, set.ptx.size());
  // The copy that leaves carries the identity scalar; the signer keeps the real key.
  EXPECT_EQ(hex_of(rct::rct2sk(rct::identity())), hex_of(set.ptx[0].tx_key));
  EXPECT_NE(hex_of(set.ptx[0].tx_key), hex_of(cold_ptx[0].tx_key));
  // The real transaction key is filed under the transaction's hash in the signing wallet, which
  // matters because the outgoing copy no longer has it.
  EXPECT_EQ(1u, f.m_tx_keys.count(cryptonote::get_transaction_hash(set.ptx[0].tx)));
  // The change back to Alice has its key image in the set.
  EXPECT_EQ(1u, set.tx_key_images.size());
  // One image for each of the five known transfers, indexed like the transfer list. The change
  // output has no index there yet, so its image travels separately, keyed by the output's public
  // key.
  EXPECT_EQ(5u, set.key_images.size());

  std::vector<tools::wallet2::pending_tx> to_send;
  ASSERT_TRUE(w.parse_tx_from_str(signed_text, to_send));
  ASSERT_EQ(1u, to_send.size());
  // Reading the signed text stores the change output's image in the watch-only wallet. It has to
  // be there before the refresh below finds that output, since this wallet cannot compute the
  // image itself.
  EXPECT_EQ(set.tx_key_images.begin()->second, w.m_cold_key_images.at(set.tx_key_images.begin()->first));
  w.commit_tx(to_send[0]);
  ASSERT_EQ(1u, node.sent().size());
  EXPECT_TRUE(testnode::verify_signatures(c.chain, node.sent()[0]));

  // The blocks pay a throwaway address, so Alice gains no mining rewards and the refresh adds just
  // the change: 5 + 1 = 6 transfers.
  ASSERT_EQ(1u, node.mine_pool(c.chain, testnode::throwaway_address()));
  c.chain.add_blocks(10, testnode::throwaway_address());
  watch.refresh();
  ASSERT_EQ(6u, w.m_transfers.size());
  // The change output arrived with its key image from the signed set.
  EXPECT_TRUE(w.m_transfers[5].m_key_image_known);

  // The new output goes to the cold wallet; its key images come back.
  EXPECT_EQ(6u, f.import_outputs_from_str(w.export_outputs_to_str()));
  std::uint64_t spent = 0, unspent = 0;
  // The pair holds the offset first and the signed images second, while the import takes them the
  // other way round.
  const auto ski = f.export_key_images(true);
  w.import_key_images(ski.second, ski.first, spent, unspent);
  std::uint64_t spent_amount = 0, unspent_amount = 0;
  for (std::size_t i = 0; i < 6; ++i)
  {
    // The hot wallet chose the inputs, but its indices are valid in the watch-only wallet too,
    // because both scanned the same chain into lists of the same order.
    const bool used = std::count(built[0].selected_transfers.begin(), built[0].selected_transfers.end(), i) > 0;
    EXPECT_EQ(used, w.m_transfers[i].m_spent) << i;
    (used ? spent_amount : unspent_amount) += w.m_transfers[i].amount();
  }
  EXPECT_EQ(spent_amount, spent);
  EXPECT_EQ(unspent_amount, unspent);
  const crypto::hash txid = cryptonote::get_transaction_hash(node.sent()[0]);
  ASSERT_EQ(1u, w.m_confirmed_txs.count(txid));
  // The amount going in is the full value of the spent transfers, change included, and not just
  // the two units sent to Carol.
  EXPECT_EQ(spent_amount, w.m_confirmed_txs.at(txid).m_amount_in);
  EXPECT_EQ(0u, w.m_confirmed_txs.count(crypto::null_hash));
}

TEST_F(tx_sets, a_signed_set_naming_the_wrong_transfers_is_refused_before_anything_is_sent)
{
  std::vector<tools::wallet2::pending_tx> cold_ptx;
  const auto set = signed_set(cold_ptx);
  ASSERT_EQ(1u, set.ptx[0].selected_transfers.size());
  const std::uint64_t used = set.ptx[0].selected_transfers[0];
  // Any transfer but the spent one will do: 1 if the transaction spends 0, otherwise 0.
  const std::uint64_t other = used == 0 ? 1 : 0;

  // Edits a fresh copy and seals it properly, so each text decrypts and parses, and the refusal
  // can come only from the check of its contents.
  const auto with = [&](const std::function<void(tools::wallet2::signed_tx_set &)> &edit) {
    auto s = set;
    edit(s);
    return seal_signed(f(), s);
  };
  // An image with a part of order 8 added: no output's spend carries one.
  const rct::key torsion = testops::small_order_points()[2];
  // Adds the low-order point in place. Applied to equal images it gives equal results, which lets
  // a row change two places alike and lets the expected log text be worked out beforehand.
  const auto off_subgroup = [&](crypto::key_image &ki) { ki = rct::rct2ki(rct::addKeys(rct::ki2rct(ki), torsion)); };
  // The explicit reference return type is needed. With a deduced type the lambda would return a
  // copy, and the edit would not reach the set.
  const auto input_image = [](tools::wallet2::signed_tx_set &s) -> crypto::key_image & {
    return std::get<cryptonote::txin_to_key>(s.ptx[0].tx.vin[0]).k_image;
  };
  // Each refusal is logged with what it refused.
  const std::string bad_index = "Bad output index in selected transfers: ";
  auto spent_image = std::get<cryptonote::txin_to_key>(set.ptx[0].tx.vin[0]).k_image;
  off_subgroup(spent_image);
  const std::string off_image = "Key image not in the prime-order subgroup: " + hoxa::to_hex::pod(spent_image);
  // The rows with bad_index each break one link between the set and the wallet: an index one past
  // the end, two indices for a single input, another transfer's index in the transaction or in its
  // construction data, images swapped between two transfers, and an output index of 65536, one
  // more than 16 bits can hold.
  const struct
  {
    std::string text, warning;
  } cases[] = {
      {with([&](auto &s) { s.ptx[0].selected_transfers[0] = w().m_transfers.size(); }), bad_index},
      {with([&](auto &s) { s.ptx[0].selected_transfers.push_back(used); }), bad_index},
      {with([&](auto &s) { s.ptx[0].selected_transfers[0] = other; }), bad_index},
      {with([&](auto &s) { s.ptx[0].construction_data.selected_transfers[0] = other; }), bad_index},
      {with([&](auto &s) { std::swap(s.key_images[used], s.key_images[other]); }), bad_index},
      {with([&](auto &s) { s.ptx[0].construction_data.sources[0].real_output_in_tx_index = 65536; }), bad_index},
      {with([&](auto &s) {
         off_subgroup(s.key_images[used]);
         // The listed image and the input's image change by the same point and still equal each
         // other. Comparing the two finds nothing, so the subgroup test has to refuse the set.
         off_subgroup(input_image(s));
       }),
       off_image},
      {with([&](auto &s) {
         // A zero image means the signer did not know it, which leaves nothing to compare the
         // input with. The input's own image must still be tested.
         s.key_images[used] = crypto::key_image{};
         off_subgroup(input_image(s));
       }),
       off_image},
  };
  for (const auto &c : cases)
  {
    // A new capture for each row keeps the count of one below from including warnings of earlier
    // rows. Inside this loop c is the row and hides the fixture's member of that name.
    test::log_capture log("wallet.wallet2:WARNING");
    std::vector<tools::wallet2::pending_tx> out;
    EXPECT_FALSE(w().parse_tx_from_str(c.text, out));
    EXPECT_TRUE(out.empty());
    // The watch-only wallet had no images before, so an entry here could only come from the
    // refused set.
    EXPECT_TRUE(w().m_key_images.empty());
    EXPECT_TRUE(w().m_cold_key_images.empty());
    const auto records = log.records();
    // rfind with position 0 is a prefix test. The bad index message goes on with details that
    // differ from row to row.
    EXPECT_EQ(1, std::count_if(records.begin(), records.end(), [&](const test::log_record &r) {
                return r.level == el::Level::Warning && r.text.rfind(c.warning, 0) == 0;
              })) << c.warning;
  }
  // The same set without an edit is accepted, which shows that the edits caused the refusals above
  // and not the sealing. Even then nothing is sent, as parsing alone does not submit a
  // transaction.
  std::vector<tools::wallet2::pending_tx> out;
  EXPECT_TRUE(w().parse_tx_from_str(seal_signed(f(), set), out));
  EXPECT_EQ(0u, node->count("/sendrawtransaction"));
}

TEST_F(tx_sets, readers_refuse_bad_texts)
{
  test::log_capture log("wallet.wallet2:WARNING");
  std::vector<tools::wallet2::pending_tx> cold_ptx;
  const auto set = signed_set(cold_ptx);
  tools::wallet2::unsigned_tx_set unsigned_set;
  ASSERT_TRUE(f().parse_unsigned_tx_from_str(w().dump_tx_to_str(ptx), unsigned_set));
  const std::string u = seal_unsigned(w(), unsigned_set), s = seal_signed(w(), set);

  const auto version = [](std::string t, std::size_t at, char v) {
    t[at] = v;
    return t;
  };
  // The first text lacks the last letter of the name, and the second has the whole name but no
  // version byte, which gives a different message. Cutting at 60 leaves 37 bytes of ciphertext.
  // Flipping a bit of byte 40, well behind the 23-byte header, breaks authentication, and the last
  // row decrypts but has one byte left over after the set.
  struct
  {
    std::string text, message;
  } unsigned_cases[] = {
      {"Ostrel unsigned tx se", "Bad magic from unsigned tx"},
      {"Ostrel unsigned tx set", "Unsupported version in unsigned tx"},
      {version(u, 22, 3), "Not loading deprecated format"},
      {version(u, 22, 4), "Not loading deprecated format"},
      {version(u, 22, 6), "Unsupported version in unsigned tx"},
      {u.substr(0, 60), "Failed to decrypt unsigned tx: Unexpected ciphertext size"},
      {version(u, 40, u[40] ^ 1), "Failed to decrypt unsigned tx: Failed to authenticate ciphertext"},
      {seal_unsigned(w(), unsigned_set, std::string(1, '\0')), "Failed to parse data from unsigned tx"},
  };
  for (const auto &k : unsigned_cases)
  {
    tools::wallet2::unsigned_tx_set out;
    // The capture spans the whole test and two rows share the deprecated format message, so each
    // row checks that the count rises by one instead of comparing with a fixed number.
    const std::size_t before = log.count(el::Level::Warning, "wallet.wallet2", k.message);
    EXPECT_FALSE(f().parse_unsigned_tx_from_str(k.text, out));
    EXPECT_EQ(before + 1, log.count(el::Level::Warning, "wallet.wallet2", k.message)) << k.message;
  }
  // Here the version byte is at index 20. The first text stops two characters short of the name's
  // end.
  struct
  {
    std::string text, message;
  } signed_cases[] = {
      {"Ostrel signed tx s", "Bad magic from signed transaction"},
      {"Ostrel signed tx set", "Unsupported version in signed transaction"},
      {version(s, 20, 3), "Not loading deprecated format"},
      {version(s, 20, 6), "Unsupported version in signed transaction"},
      {version(s, 40, s[40] ^ 1), "Failed to decrypt signed transaction: Failed to authenticate ciphertext"},
      {seal_signed(w(), set, std::string(1, '\0')), "Failed to deserialize signed transaction"},
  };
  for (const auto &k : signed_cases)
  {
    std::vector<tools::wallet2::pending_tx> out;
    const std::size_t before = log.count(el::Level::Warning, "wallet.wallet2", k.message);
    EXPECT_FALSE(w().parse_tx_from_str(k.text, out));
    EXPECT_EQ(before + 1, log.count(el::Level::Warning, "wallet.wallet2", k.message)) << k.message;
  }
  // A callback that refuses leaves the caller's list and the wallet alone.
  std::vector<tools::wallet2::pending_tx> out(1);
  // The callback sees the parsed set before anything is stored. The list starts with one element,
  // so clearing it or appending to it would show in its size.
  EXPECT_FALSE(w().parse_tx_from_str(s, out, [](const tools::wallet2::signed_tx_set &) { return false; }));
  EXPECT_EQ(1u, out.size());
  EXPECT_TRUE(w().m_cold_key_images.empty());
  EXPECT_TRUE(w().m_key_images.empty());
}

TEST_F(tx_sets, key_images_the_signer_lacks_go_out_as_zero_and_stay_unknown)
{
  tools::wallet2::unsigned_tx_set unsigned_set;
  ASSERT_TRUE(f().parse_unsigned_tx_from_str(w().dump_tx_to_str(ptx), unsigned_set));
  // Index 3, unless the transaction spends it, and then 2. The spent transfer's image has to stay
  // known for the signed set to be accepted.
  const std::size_t unused = ptx[0].selected_transfers[0] == 3 ? 2 : 3;
  // The signer's record holds a partial key image at the time it signs.
  f().import_outputs(unsigned_set.new_transfers);
  f().m_transfers[unused].m_key_image_partial = true;
  // Signing imports the records the set carries. Emptying the list turns that import into a no-op,
  // so the partial mark set above survives until the images are collected.
  std::get<2>(unsigned_set.new_transfers).clear();
  std::vector<tools::wallet2::pending_tx> cold_ptx;
  tools::wallet2::signed_tx_set set;
  test::log_capture log("wallet.wallet2:WARNING");
  f().sign_tx(unsigned_set, cold_ptx, set);
  EXPECT_EQ(1u, log.count(el::Level::Warning, "wallet.wallet2",
                          "WARNING: key image not known in signing wallet at index " + std::to_string(unused)));
  // The entry stays in the list as zero. Leaving it out would shift the images behind it to the
  // wrong transfers.
  EXPECT_EQ(crypto::key_image{}, set.key_images[unused]);

  std::vector<tools::wallet2::pending_tx> out;
  ASSERT_TRUE(w().parse_tx_from_str(seal_signed(f(), set), out));
  EXPECT_FALSE(w().m_transfers[unused].m_key_image_known);
  // The reader takes zero as unknown and asks for the image again. The incremental export below
  // therefore starts at this index, and the cold wallet gets another chance to supply it.
  EXPECT_TRUE(w().m_transfers[unused].m_key_image_request);
  // Index 0 differs from the unused one, which is 2 or 3, so its image arrives as usual.
  EXPECT_EQ(h().m_transfers[0].m_key_image, w().m_transfers[0].m_key_image);
  EXPECT_EQ(unused, std::get<0>(w().export_outputs()));
}

TEST_F(tx_sets, construction_data_carries_the_short_payment_id_in_clear)
{
  crypto::hash8 id;
  std::memcpy(id.data, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  const auto with_id = h().create_transactions_2({testnode::to(c.carol.get_keys().m_account_address, c.unit)}, 15,
                                                 1, testnode::extra_with_payment_id(id), 0, {}, {});
  ASSERT_EQ(1u, with_id.size());
  // Reads the eight bytes from the short payment id's place in the extra field, whether or not
  // they are encrypted. It throws if there is no id, since returning zeros would satisfy the
  // inequality check below.
  const auto id_of = [](const std::vector<std::uint8_t> &extra) {
    std::vector<cryptonote::tx_extra_field> fields;
    cryptonote::parse_tx_extra(extra, fields);
    cryptonote::tx_extra_nonce nonce;
    crypto::hash8 found{};
    if (!cryptonote::find_tx_extra_field_by_type(fields, nonce) ||
        !cryptonote::get_encrypted_payment_id_from_tx_extra_nonce(nonce.nonce, found))
      throw std::runtime_error("no short payment id");
    return found;
  };
  // The transaction carries it encrypted; the copy in clear.
  EXPECT_NE(id, id_of(with_id[0].tx.extra));
  hw::device &dev = hw::get_device("default");
  EXPECT_EQ(id, id_of(tools::get_construction_data_with_decrypted_short_payment_id(with_id[0], dev).extra));
  // Without destinations, or without an id, the copy is the construction data as it was.
  auto no_dests = with_id[0];
  no_dests.dests.clear();
  EXPECT_EQ(no_dests.construction_data.extra,
            tools::get_construction_data_with_decrypted_short_payment_id(no_dests, dev).extra);
  auto no_id = with_id[0];
  // Only the transaction's extra loses the nonce. The construction data keeps its own, so the
  // comparison shows that the function returns it untouched.
  cryptonote::remove_field_from_tx_extra(no_id.tx.extra, typeid(cryptonote::tx_extra_nonce));
  EXPECT_EQ(no_id.construction_data.extra,
            tools::get_construction_data_with_decrypted_short_payment_id(no_id, dev).extra);
}

TEST_F(tx_sets, a_bad_construction_record_stops_signing_after_the_ones_before_it)
{
  tools::wallet2::unsigned_tx_set base;
  ASSERT_TRUE(f().parse_unsigned_tx_from_str(w().dump_tx_to_str(ptx), base));
  struct
  {
    std::function<void(tools::wallet2::tx_construction_data &)> spoil;
    std::string message;
  } cases[] = {
      {[](auto &sd) { sd.unlock_time = 1; }, "transaction cannot have non-zero unlock time"},
      {[](auto &sd) { sd.sources.clear(); }, "Empty sources"},
  };
  for (const auto &k : cases)
  {
    auto set3 = base;
    // Three copies of one good record with only the middle one spoiled. The first gets signed, the
    // second throws and the third is not reached, hence exactly one entry in both results.
    set3.txes.assign(3, base.txes[0]);
    k.spoil(set3.txes[1]);
    std::vector<tools::wallet2::pending_tx> cold_ptx;
    tools::wallet2::signed_tx_set set;
    EXPECT_TRUE(has(what_of([&] { f().sign_tx(set3, cold_ptx, set); }), k.message));
    EXPECT_EQ(1u, cold_ptx.size());
    EXPECT_EQ(1u, set.ptx.size());
    // The transfers are imported before the signing loop starts, and a failure in the loop does
    // not take them back.
    EXPECT_EQ(5u, f().m_transfers.size());
  }
}

TEST_F(tx_sets, payloads_are_not_logged)
{
  // Capturing from TRACE upwards includes the most detailed records, where a dump of a payload
  // would be expected.
  test::log_capture log("wallet.wallet2:TRACE");
  std::vector<tools::wallet2::pending_tx> cold_ptx;
  signed_set(cold_ptx);
  for (const auto &r : log.records())
  {
    EXPECT_FALSE(has(r.text, "Decrypted payment ID: "));
    if (has(r.text, "Saving unsigned tx data: ") || has(r.text, "Saving signed tx data (with encryption): "))
    {
      // These two messages may appear, but only short. A serialized set with its ring members and
      // keys would go far beyond 200 characters.
      EXPECT_LT(r.text.size(), 200u) << r.text;
    }
  }
}

TEST_F(tx_sets, signed_files_and_raw_side_files)
{
  tools::wallet2::unsigned_tx_set one, two;
  ASSERT_TRUE(f().parse_unsigned_tx_from_str(w().dump_tx_to_str(ptx), one));
  const auto more = h().create_transactions_2({testnode::to(c.carol.get_keys().m_account_address, c.unit)}, 15, 1,
                                              {}, 0, {}, {});
  auto both = ptx;
  both.push_back(more.at(0));
  ASSERT_TRUE(f().parse_unsigned_tx_from_str(w().dump_tx_to_str(both), two));

  std::vector<tools::wallet2::pending_tx> out;
  ASSERT_TRUE(f().sign_tx(one, dir / "one", out, true));
  // A single transaction gets the plain "_raw" name. With two, each file gets its index and the
  // plain name is not used.
  EXPECT_TRUE(std::filesystem::exists(dir / "one_raw"));
  EXPECT_FALSE(std::filesystem::exists(dir / "one_raw_0"));
  // The list is emptied so that out[0] and out[1] below are the two transactions of the second
  // set.
  out.clear();
  f().set_export_format(1);
  ASSERT_TRUE(f().sign_tx(two, dir / "two", out, true));
  EXPECT_FALSE(std::filesystem::exists(dir / "two_raw"));
  for (const std::size_t i : {0, 1})
  {
    const std::string name = dir / ("two_raw_" + std::to_string(i));
    // raw_file shows the file as stored, with the text armour that format 1 adds. read_file
    // returns the content without it, which is the transaction blob in hex.
    EXPECT_TRUE(has(raw_file(name), "-----BEGIN OstrelAsciiDataV1-----"));
    EXPECT_EQ(hex_str(cryptonote::tx_to_blob(out[i].tx)), read_file(name));
  }
  // The signed file reads back in the watch-only wallet.
  std::vector<tools::wallet2::pending_tx> loaded;
  f().set_export_format(0);
  // The file was written while the signer used format 1, and the reading wallet's own format was
  // not changed, so loading must cope without being told the format.
  EXPECT_TRUE(w().load_tx(dir / "two", loaded));
  EXPECT_EQ(2u, loaded.size());

  // A file that cannot be written.
  out.clear();
  // On Linux /dev/full can be opened, but writes to it fail for lack of space, so the failure
  // shows up only when the data is written.
  EXPECT_FALSE(f().sign_tx(one, "/dev/full", out, false));
  EXPECT_FALSE(w().load_tx(dir / "none", loaded));
}
} // namespace cold_test

namespace cold_test
{
namespace
{
// The length is passed explicitly because a key may contain zero bytes, which would end a string
// built from the pointer alone.
std::string bytes_of(const crypto::secret_key &key) { return std::string(key.data, sizeof(key.data)); }
std::string bytes_of(const rct::key &key) { return std::string(reinterpret_cast<const char *>(key.bytes), 32); }

// The first bytes of a set's deciphered body: only a copy of the plaintext
// holds them.
std::string plaintext_head(wallet2 &w, const std::string &text, std::size_t magic_len)
{
  // The whole body stays in a wipeable string and only its first 64 bytes, or fewer if the body is
  // shorter, are returned as the pattern to search for.
  const hoxa::wipeable_string body =
      w.decrypt<hoxa::wipeable_string>(text.substr(magic_len), w.get_account().get_keys().m_view_secret_key);
  return std::string(body.data(), std::min<std::size_t>(64, body.size()));
}
} // namespace

// A set read from its text or its file leaves no copy of its plaintext or its
// secrets (the sources' masks, the transaction keys) in freed memory, neither
// while it is read nor when the parsed set is destroyed.
TEST_F(tx_sets, deciphered_sets_leave_no_copy_in_freed_memory)
{
  // The test has to see each block as it is freed, which it cannot do when a sanitizer owns the
  // allocator.
  if (!free_seam::available())
    GTEST_SKIP() << "the allocator belongs to a sanitizer";
  const std::string unsigned_text = w().dump_tx_to_str(ptx);
  std::vector<tools::wallet2::pending_tx> cold_ptx;
  tools::wallet2::signed_tx_set set = signed_set(cold_ptx);
  // A signer may send the real keys along.
  set.ptx[0].tx_key = cold_ptx[0].tx_key;
  crypto::public_key unused;
  // Signing puts the identity scalar in the outgoing key, a one followed by zeros that would match
  // unrelated memory. Real random keys give patterns that only a copy of the secret can match.
  set.ptx[0].additional_tx_keys.resize(1);
  crypto::generate_keys(unused, set.ptx[0].additional_tx_keys[0]);
  const std::string signed_text = seal_signed(f(), set);
  write_file(dir / "unsigned", unsigned_text);
  write_file(dir / "signed", signed_text);

  tools::wallet2::unsigned_tx_set parsed;
  ASSERT_TRUE(f().parse_unsigned_tx_from_str(unsigned_text, parsed));
  // The patterns are taken before watching starts and stay alive in these vectors throughout, so
  // the test's own copies are not freed while blocks are being searched.
  const std::vector<std::string> unsigned_secrets = {plaintext_head(w(), unsigned_text, 23),
                                                     bytes_of(parsed.txes[0].sources[0].mask)};
  const std::vector<std::string> signed_secrets = {
      plaintext_head(w(), signed_text, 21), bytes_of(set.ptx[0].tx_key), bytes_of(set.ptx[0].additional_tx_keys[0]),
      bytes_of(set.ptx[0].construction_data.sources[0].mask)};

  // Wraps a reader so that its result is created and destroyed inside one call, which puts the
  // destructor under watch as well. The inner lambda captures read by value, because the parameter
  // refers to a temporary that is gone by the time the row runs.
  const auto read_unsigned = [&](const std::function<bool(tools::wallet2::unsigned_tx_set &)> &read) {
    return [read] {
      tools::wallet2::unsigned_tx_set read_set;
      return read(read_set);
    };
  };
  const auto read_signed = [&](const std::function<bool(std::vector<tools::wallet2::pending_tx> &)> &read) {
    return [read] {
      std::vector<tools::wallet2::pending_tx> read_ptx;
      return read(read_ptx);
    };
  };
  const struct
  {
    const char *what;
    const std::vector<std::string> &secrets;
    std::function<bool()> read;
  } rows[] = {
      {"unsigned text", unsigned_secrets,
       read_unsigned([&](auto &out) { return f().parse_unsigned_tx_from_str(unsigned_text, out); })},
      {"unsigned file", unsigned_secrets,
       read_unsigned([&](auto &out) { return f().load_unsigned_tx(dir / "unsigned", out); })},
      {"signed text", signed_secrets, read_signed([&](auto &out) { return w().parse_tx_from_str(signed_text, out); })},
      {"signed file", signed_secrets, read_signed([&](auto &out) { return w().load_tx(dir / "signed", out); })},
  };
  // The order is watch, read, stop. stop returns one count per secret, and each must be zero. The
  // read has to succeed too, since a reader that gave up early would have produced no secrets to
  // leave behind.
  for (const auto &r : rows)
  {
    SCOPED_TRACE(r.what);
    free_seam::watch(r.secrets);
    EXPECT_TRUE(r.read());
    EXPECT_EQ(free_seam::stop(), std::vector<std::size_t>(r.secrets.size(), 0));
  }
}
} // namespace cold_test
