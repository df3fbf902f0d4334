// Output export and import: the selection, the text read by an outside
// script, the cold wallet's key images, refusals, and an import that fails
// part-way leaving the wallet untouched.
#include <sstream>

#include "cold_fixture.h"
#include "serialization/binary_archive.h"
#include "serialization/containers.h"

namespace cold_test
{
namespace
{
// Writes the account's secret keys, the transaction key, the output's place and its public key as
// one space-separated line, and returns the first line the reference answers. A "-" stands in when
// the transaction has no additional key for this output, so the later fields keep their positions.
std::string python_key_image(const cryptonote::account_base &owner, const wallet2::transfer_details &td)
{
  // One extra field can hold several transaction public keys, and m_pk_index picks the one this
  // output was found with. Another key would give a different derivation and so a different key
  // image.
  const crypto::public_key R = cryptonote::get_tx_pub_key_from_extra(td.m_tx, td.m_pk_index);
  const auto additional = cryptonote::get_additional_tx_pub_keys_from_extra(td.m_tx);
  const auto &keys = owner.get_keys();
  std::ostringstream line;
  line << hex_of(keys.m_view_secret_key) << " " << hex_of(keys.m_spend_secret_key) << " " << hex_of(R) << " "
       << (td.m_internal_output_index < additional.size() ? hex_of(additional[td.m_internal_output_index]) : "-")
       << " " << td.m_internal_output_index << " " << td.m_subaddr_index.major << " " << td.m_subaddr_index.minor << " "
       << hex_of(td.get_public_key()) << "\n";
  return cold_ref("key_image", line.str()).at(0);
}
} // namespace

TEST_F(on_chain, selection_by_mode_start_and_count)
{
  const std::size_t n = w().m_transfers.size();
  EXPECT_EQ("Nothing requested", failure<tools::error::wallet_internal_error>([&] { w().export_outputs(false, 3, 0); }));
  EXPECT_EQ("Incremental mode is incompatible with non-zero start",
            failure<tools::error::wallet_internal_error>([&] { w().export_outputs(false, 1, 5); }));

  // Each row gives the arguments, then the offset and record count expected back. With the five
  // outputs of this chain, row two starts at 2 and yields 3 records. Its count of 0xffffffff means
  // no limit, so start plus count must not wrap in 32 bits, where 2 + 0xffffffff would become 1.
  struct
  {
    bool all;
    std::uint32_t start, count;
    std::uint64_t offset;
    std::size_t records;
  } cases[] = {
      {false, 0, 0xffffffff, 0, n},  // a watch-only wallet requests every key image
      {true, 2, 0xffffffff, 2, n - 2},
      {true, 1, 2, 1, 2},
      {true, 7, 1, 7, 0},  // past the end: nothing, and no failure
  };
  for (const auto &k : cases)
  {
    const auto outs = w().export_outputs(k.all, k.start, k.count);
    EXPECT_EQ(k.offset, std::get<0>(outs));
    // The total is the size of the whole list whatever part was selected. The importer needs it to
    // tell a partial export from a shorter wallet.
    EXPECT_EQ(n, std::get<1>(outs));
    EXPECT_EQ(k.records, std::get<2>(outs).size());
  }
  // The hot wallet knows every key image unrequested: nothing to export.
  const auto hot_outs = h().export_outputs();
  // With nothing to send, the offset moves to the end of the list instead of staying at 0.
  EXPECT_EQ(n, std::get<0>(hot_outs));
  EXPECT_TRUE(std::get<2>(hot_outs).empty());
  // Incremental stops at the first requested record though later ones are done.
  h().m_transfers[3].m_key_image_request = true;
  EXPECT_EQ(3u, std::get<0>(h().export_outputs()));
}

TEST_F(on_chain, text_read_outside_and_cold_key_images_match_the_reference)
{
  const std::string text = w().export_outputs_to_str(true);
  ASSERT_EQ("Ostrel output export\x04", text.substr(0, 21));
  const auto &addr = c.alice.get_keys().m_account_address;
  // The 21 is the length of the clear header, 20 characters of name and one version byte, after
  // which the ciphertext starts. The answer's first line is the verdict and its second the
  // plaintext in hex.
  const auto opened = cold_ref("open " + export_key_hex(w()) + " " + hex_of(addr.m_view_public_key) + " 21", hex_str(text));
  ASSERT_EQ("good", opened.at(0));
  const auto parsed = cold_ref("outputs", opened.at(1));
  EXPECT_EQ(hex_of(addr.m_spend_public_key) + " " + hex_of(addr.m_view_public_key), parsed.at(0));
  // Offset 0, a total of 5 and 5 records, in the order of the tuple that export_outputs returns.
  EXPECT_EQ("0 5 5", parsed.at(1));
  for (std::size_t i = 0; i < 5; ++i)
  {
    const auto &td = w().m_transfers[i];
    std::istringstream rec(parsed.at(2 + i));
    std::string pub, txkey;
    unsigned index, flags, extra, major, minor;
    std::uint64_t glob, amount;
    // The fields must be read in the order the script prints them. The transaction key, the extra
    // length and the major index are read only to reach the fields behind them and are not
    // compared.
    rec >> pub >> index >> glob >> txkey >> flags >> amount >> extra >> major >> minor;
    EXPECT_EQ(hex_of(td.get_public_key()), pub);
    EXPECT_EQ(td.m_internal_output_index, index);
    EXPECT_EQ(td.m_global_output_index, glob);
    EXPECT_EQ(0x04u | 0x10u, flags);  // RingCT, key image requested
    EXPECT_EQ(td.amount(), amount);
    EXPECT_EQ(td.m_subaddr_index.minor, minor);
  }

  // The result is the length of the list after the import, not the number of records read. The two
  // agree here because the cold wallet starts empty.
  EXPECT_EQ(5u, f().import_outputs_from_str(text));
  for (std::size_t i = 0; i < 5; ++i)
  {
    const auto &cold_td = f().m_transfers[i];
    EXPECT_TRUE(cold_td.m_key_image_known);
    // Three computations must agree on each image: the hot wallet's, the cold wallet's from the
    // exported record, and the outside script's from the account's secret keys.
    EXPECT_EQ(h().m_transfers[i].m_key_image, cold_td.m_key_image) << i;
    EXPECT_EQ(python_key_image(c.alice, h().m_transfers[i]), hex_of(cold_td.m_key_image)) << i;
    EXPECT_EQ(i, f().m_key_images.at(cold_td.m_key_image));
    EXPECT_EQ(i, f().m_pub_keys.at(cold_td.get_public_key()));
  }
  // A file the outside script wrote from the same plaintext imports alike.
  const std::string sealed = cold_ref("seal " + export_key_hex(w()) + " " + hex_of(c.alice.get_keys().m_view_secret_key) +
                                          " " + hex_str(text.substr(0, 21)),
                                      opened.at(1))
                                 .at(0);
  // A second, empty wallet of the same account has to build every record from the script's text.
  // In f() the records are already present and could simply be kept.
  wallet_of other{c.alice, false};
  const auto bytes = testref::unhex(sealed);
  EXPECT_EQ(5u, other.wallet.import_outputs_from_str(std::string(bytes.begin(), bytes.end())));
  EXPECT_EQ(f().m_transfers[4].m_key_image, other.wallet.m_transfers[4].m_key_image);
}

TEST_F(on_chain, an_import_failing_at_a_record_leaves_the_cache_as_it_was)
{
  outputs_to_cold();
  const auto outs = w().export_outputs(true);
  // Three places to fail: at the first record, in the middle after two records were handled, and
  // at a sixth record appended to a list of five.
  for (const std::size_t bad : {std::size_t(0), std::size_t(2), std::size_t(5)})
  {
    auto block = outs;
    auto &records = std::get<2>(block);
    if (bad == records.size())
    {
      // One record more than the wallet holds: the list would grow.
      records.push_back(records.back());
      std::get<1>(block) += 1;
    }
    records[bad].m_flags = 0;  // rebuilt, not kept
    // The record takes another output's public key, which does not match its own derivation, so no
    // key image can be generated. For bad = 2 the key comes from record 3, and for the appended
    // record (5 + 1) % 5 gives record 1.
    records[bad].m_pubkey = records[(bad + 1) % 5].m_pubkey;
    // Records before it are rewritten first: make them differ too.
    for (std::size_t i = 0; i < bad; ++i)
      records[i].m_flags = 0x01;
    // Comparing the whole serialized cache also catches a leftover change outside the transfer
    // list. As each failure must restore it, every round starts from the same five outputs.
    const std::string before = access::cache_bytes(f());
    EXPECT_EQ("Failed to generate key image",
              failure<tools::error::wallet_internal_error>([&] { f().import_outputs(block); }));
    EXPECT_EQ(before, access::cache_bytes(f())) << "failing at " << bad;
  }
}

TEST_F(on_chain, shrinking_and_replacing_drop_stale_map_entries)
{
  outputs_to_cold();
  const auto outs = w().export_outputs(true);
  const crypto::key_image ki4 = f().m_transfers[4].m_key_image;
  const crypto::public_key pk4 = f().m_transfers[4].get_public_key();

  // A wallet that now holds three outputs, the third being what was the fifth.
  auto block = outs;
  auto &records = std::get<2>(block);
  records.resize(3);
  records[2] = std::get<2>(outs)[4];
  std::get<1>(block) = 3;
  // These have to be read before the import, which overwrites slot 2. The fifth output's values
  // were saved above for the same reason.
  const crypto::key_image old_ki2 = f().m_transfers[2].m_key_image;
  const crypto::public_key old_pk2 = f().m_transfers[2].get_public_key();
  EXPECT_EQ(3u, f().import_outputs(block));
  EXPECT_EQ(ki4, f().m_transfers[2].m_key_image);
  EXPECT_EQ(3u, f().m_key_images.size());
  EXPECT_EQ(3u, f().m_pub_keys.size());
  // The image that pointed at index 4 must now point at 2. An old entry left in the map would name
  // an index beyond the three remaining transfers.
  EXPECT_EQ(2u, f().m_key_images.at(ki4));
  EXPECT_EQ(2u, f().m_pub_keys.at(pk4));
  EXPECT_EQ(0u, f().m_key_images.count(old_ki2));
  EXPECT_EQ(0u, f().m_pub_keys.count(old_pk2));
  for (const auto &e : f().m_key_images)
    EXPECT_LT(e.second, f().m_transfers.size());

  // Growing again from offset 3 brings the records back.
  auto tail = outs;
  // The first three records go and the total stays 5, so offset 3 plus two records fills the list
  // exactly.
  std::get<0>(tail) = 3;
  std::get<2>(tail).erase(std::get<2>(tail).begin(), std::get<2>(tail).begin() + 3);
  EXPECT_EQ(5u, f().import_outputs(tail));
  // Slots 2 and 4 now hold the same output, so one key image belongs to both, and the map gives
  // the later index. That is why the loop below leaves out 2.
  EXPECT_EQ(4u, f().m_key_images.at(ki4));
  for (const std::size_t i : {0, 1, 3, 4})
    EXPECT_EQ(i, f().m_key_images.at(f().m_transfers[i].m_key_image));
}

TEST_F(on_chain, import_refusals)
{
  const auto outs = w().export_outputs(true);
  const auto refused = [&](const std::function<void()> &fn) { return failure<tools::error::wallet_internal_error>(fn); };
  EXPECT_EQ("Hot wallets cannot import outputs", refused([&] { h().import_outputs(outs); }));
  EXPECT_EQ("Failed to import outputs: Hot wallets cannot import outputs",
            refused([&] { h().import_outputs_from_str(w().export_outputs_to_str(true)); }));

  auto beyond = outs;
  // The cold wallet holds nothing yet, so a block starting at 1 would leave a gap at index 0.
  std::get<0>(beyond) = 1;
  EXPECT_EQ("Imported outputs omit more outputs that we know of. Try using export_outputs all.",
            refused([&] { f().import_outputs(beyond); }));
  wallet2::legacy_exported_outputs legacy{1, 5, {w().m_transfers[0]}};
  EXPECT_EQ("Imported outputs omit more outputs that we know of", refused([&] { f().import_outputs(legacy); }));
  auto short_total = outs;
  // Offset 0 with five records does not fit a total of 4.
  std::get<1>(short_total) = 4;
  EXPECT_EQ("Offset is larger than total outputs", refused([&] { f().import_outputs(short_total); }));

  // 65535 passes the index test and fails on the key; 65536 fails on the index.
  for (const std::uint64_t index : {std::uint64_t(65535), std::uint64_t(65536)})
  {
    auto high = outs;
    std::get<2>(high).resize(1);
    // One record with a total of 1 is a consistent block, so the import gets past the size checks
    // and reaches the index test.
    std::get<1>(high) = 1;
    std::get<2>(high)[0].m_flags = 0;
    std::get<2>(high)[0].m_internal_output_index = index;
    const std::string what = refused([&] { f().import_outputs(high); });
    EXPECT_EQ(index == 65535 ? "Failed to generate key image" : "internal output index seems outrageously high, rejecting",
              what);
    EXPECT_TRUE(f().m_transfers.empty());
  }
}

TEST_F(on_chain, text_refusals)
{
  const std::string text = w().export_outputs_to_str(true);
  const auto refused = [&](const std::string &t) {
    return failure<tools::error::wallet_internal_error>([&] { f().import_outputs_from_str(t); });
  };
  std::string v3 = text, v5 = text;
  v3[20] = 3;
  v5[20] = 5;
  // Byte 20 is the version. The first text ends just before it, and the other two carry a
  // different number; this reader gives one message for all three, unlike the transaction set
  // readers.
  for (const std::string &t : {text.substr(0, 20), v3, v5})
    EXPECT_EQ("Bad magic from outputs", refused(t));

  wallet_of stranger{c.carol, false};
  EXPECT_EQ("Failed to decrypt outputs: Failed to authenticate ciphertext",
            refused(stranger.wallet.export_outputs_to_str(true)));
  // Cutting at 60 leaves 39 bytes behind the 21-byte header, too few to pass the size check, so
  // authentication is not reached.
  EXPECT_EQ("Failed to decrypt outputs: Unexpected ciphertext size", refused(text.substr(0, 60)));

  // Sealed with our key but carrying another account's header.
  const std::string opened =
      cold_ref("open " + export_key_hex(w()) + " " +
                   hex_of(c.alice.get_keys().m_account_address.m_view_public_key) + " 21",
               hex_str(text))
          .at(1);
  std::string foreign = opened;
  // 64 hex digits are the 32 bytes of the spend public key at the start of the plaintext. The view
  // public key stays Alice's, so a mismatch in one of the two is enough. Sealing again with
  // Alice's key lets the text authenticate and reach the account check.
  foreign.replace(0, 64, hex_of(c.carol.get_keys().m_account_address.m_spend_public_key));
  const auto sealed = testref::unhex(
      cold_ref("seal " + export_key_hex(w()) + " " + hex_of(c.alice.get_keys().m_view_secret_key) + " " +
                   hex_str(text.substr(0, 21)),
               foreign)
          .at(0));
  EXPECT_EQ("Outputs from are for a different account", refused(std::string(sealed.begin(), sealed.end())));

  // An empty list imports nothing, even where the total would shrink the list.
  outputs_to_cold();
  // The cold wallet is filled first, so that an unchanged cache means five records kept and not
  // merely an empty list left empty.
  const std::string before = access::cache_bytes(f());
  EXPECT_EQ(0u, f().import_outputs_from_str(h().export_outputs_to_str()));
  EXPECT_EQ(before, access::cache_bytes(f()));
}
} // namespace cold_test
