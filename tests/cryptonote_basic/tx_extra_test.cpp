/*
 * Pins the byte format of the transaction extra, a run of fields that each open with a tag byte.
 * Small helpers assemble valid and broken extras from literal bytes, which then pass through
 * parsing, key lookup, sorting, removal and appending. Results are mostly compared byte for byte,
 * because a different encoding would change the transaction. Refused calls are also checked for
 * what they leave behind in their arguments.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "cn_test_helpers.h"
#include "cryptonote_basic/tx_extra.h"

using namespace cryptonote;
using bytes = std::vector<uint8_t>;

namespace
{
crypto::public_key key_of(uint8_t fill)
{
  crypto::public_key k;
  std::memset(&k, fill, sizeof(k));
  return k;
}

// A public key field has no length: the tag 01 is followed directly by 32 bytes, 33 in total.
bytes pub_key_field(uint8_t fill)
{
  bytes b{0x01};
  b.insert(b.end(), 32, fill);
  return b;
}

bytes cat(std::initializer_list<bytes> parts)
{
  bytes out;
  for (const bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Tag 02, length 2, then two bytes of content.
const bytes nonce_field = {0x02, 0x02, 0xaa, 0xbb};
}  // namespace

TEST(tx_extra, parse_table)
{
  // Lengths are varints with the low seven bits first: ff 01 is 127 + 128 = 255, the longest nonce
  // accepted, and 80 02 is 256, one too many. A length cut off by the end of the extra, as in 02
  // 80, still counts as a field.
  const struct
  {
    bytes extra;
    bool ok;
    // Counts what is left in the vector even on failure: a good public key followed by a lone 05
    // is refused, but the key remains as one field.
    size_t fields;
  } cases[] = {
      {{}, true, 0},
      {{0x00}, true, 1},
      {bytes(255, 0), true, 1},
      {bytes(256, 0), false, 0},
      {{0x00, 0x01}, false, 0},
      {cat({{0x02, 0xff, 0x01}, bytes(255, 7)}), true, 1},
      {cat({{0x02, 0x80, 0x02}, bytes(256, 7)}), false, 0},
      {{0x02, 0x80}, true, 1},
      {{0x04, 0x80}, true, 1},
      {{0x02, 0x81, 0x00}, false, 0},
      {cat({{0x03, 0x21, 0x28}, bytes(32, 9)}), true, 1},
      {cat({{0x03, 0x22, 0x28}, bytes(33, 9)}), false, 0},
      {cat({{0x04, 0x02}, bytes(64, 3)}), true, 1},
      {cat({{0x04, 0x03}, bytes(64, 3)}), false, 0},
      {cat({{0x04, 0x41}, bytes(64, 3)}), false, 0},
      {{0xde, 0x03, 1, 2, 3}, true, 1},
      {cat({pub_key_field(5), {0x05}}), false, 1},
      {bytes(32, 1), false, 0},
  };
  for (const auto &c : cases)
  {
    std::vector<tx_extra_field> fields;
    EXPECT_EQ(c.ok, parse_tx_extra(c.extra, fields)) << cntest::hex(std::string(c.extra.begin(), c.extra.end()));
    EXPECT_EQ(c.fields, fields.size());
  }
  std::vector<tx_extra_field> fields;
  ASSERT_TRUE(parse_tx_extra(bytes(255, 0), fields));
  // The padding size includes the tag byte, so 255 zero bytes give 255 and a single one gives 1.
  EXPECT_EQ(255u, std::get<tx_extra_padding>(fields[0]).size);
  ASSERT_TRUE(parse_tx_extra({0x00}, fields));
  EXPECT_EQ(1u, std::get<tx_extra_padding>(fields[0]).size);
  ASSERT_TRUE(parse_tx_extra(cat({{0x03, 0x21, 0x28}, bytes(32, 9)}), fields));
  // The length 0x21 is 33: one byte of depth, 0x28 = 40, and 32 bytes of root.
  EXPECT_EQ(40u, std::get<tx_extra_merge_mining_tag>(fields[0]).depth);
}

TEST(tx_extra, malformed_extra_is_logged_in_hex)
{
  cntest::log_capture log;
  std::vector<tx_extra_field> fields;
  EXPECT_FALSE(parse_tx_extra({0x05, 0xab}, fields));
  EXPECT_NE(std::string::npos, log.text().find("failed to deserialize extra field. extra = 05ab"));
}

TEST(tx_extra, pub_key_lookups)
{
  const bytes extra = cat({pub_key_field(5), {0x05}});
  // The lookup finds the key although the extra as a whole does not parse, since fields read
  // before the bad byte are still used.
  EXPECT_EQ(key_of(5), get_tx_pub_key_from_extra(extra));
  EXPECT_EQ(crypto::null_pkey, get_tx_pub_key_from_extra(extra, 1));
  const bytes two = cat({pub_key_field(5), pub_key_field(6)});
  EXPECT_EQ(key_of(6), get_tx_pub_key_from_extra(two, 1));
  transaction tx;
  tx.extra = two;
  EXPECT_EQ(key_of(5), get_tx_pub_key_from_extra(tx));

  bytes with_additional;
  ASSERT_TRUE(add_additional_tx_pub_keys_to_extra(with_additional, {key_of(7), key_of(8)}));
  // Tag and count take one byte each, then two keys of 32 bytes follow.
  EXPECT_EQ(66u, with_additional.size());
  const auto keys = get_additional_tx_pub_keys_from_extra(with_additional);
  ASSERT_EQ(2u, keys.size());
  EXPECT_EQ(key_of(8), keys[1]);
  EXPECT_TRUE(get_additional_tx_pub_keys_from_extra(two).empty());
  bytes empty_keys;
  ASSERT_TRUE(add_additional_tx_pub_keys_to_extra(empty_keys, {}));
  EXPECT_EQ(bytes({0x04, 0x00}), empty_keys);
}

TEST(tx_extra, sort_orders_fields)
{
  // The leftover byte shows that the output is replaced, not appended to.
  bytes sorted{0xee};
  ASSERT_TRUE(sort_tx_extra({}, sorted));
  EXPECT_TRUE(sorted.empty());

  const bytes mm = cat({{0x03, 0x21, 0x01}, bytes(32, 9)});
  // Fields of the same kind must keep their relative order, as keys 1 and 2 do. Padding has to
  // come last, because it runs to the end of the extra and a nonzero byte after it is refused.
  const bytes extra = cat({nonce_field, mm, {0xde, 0x01, 0x77}, pub_key_field(1), pub_key_field(2),
                           {0x04, 0x00}, {0x00, 0x00}});
  ASSERT_TRUE(sort_tx_extra(extra, sorted));
  EXPECT_EQ(cat({pub_key_field(1), pub_key_field(2), {0x04, 0x00}, nonce_field, mm, {0xde, 0x01, 0x77},
                 {0x00, 0x00}}),
            sorted);

  bytes in_place = cat({nonce_field, pub_key_field(3)});
  // Source and destination are the same vector, so the input must not be cleared before it has
  // been read.
  ASSERT_TRUE(sort_tx_extra(in_place, in_place));
  EXPECT_EQ(cat({pub_key_field(3), nonce_field}), in_place);
}

TEST(tx_extra, sort_partial)
{
  const bytes extra = cat({pub_key_field(4), {0x05, 0x01}});
  bytes out{0x42};
  EXPECT_FALSE(sort_tx_extra(extra, out));
  EXPECT_EQ(bytes{0x42}, out);
  // With partial sorting allowed, the fields that parse are sorted and the unreadable rest is kept
  // behind them, so no byte is lost.
  ASSERT_TRUE(sort_tx_extra(extra, out, true));
  EXPECT_EQ(extra, out);
  const bytes unknown_first = {0x09, 0x01, 0x02};
  ASSERT_TRUE(sort_tx_extra(unknown_first, out, true));
  EXPECT_EQ(unknown_first, out);
}

TEST(tx_extra, remove_fields)
{
  bytes extra = cat({pub_key_field(1), nonce_field, pub_key_field(2)});
  ASSERT_TRUE(remove_field_from_tx_extra(extra, typeid(tx_extra_pub_key)));
  EXPECT_EQ(nonce_field, extra);
  bytes empty;
  EXPECT_TRUE(remove_field_from_tx_extra(empty, typeid(tx_extra_nonce)));
  bytes bad = cat({nonce_field, {0x05}});
  const bytes before = bad;
  // Removal needs an extra that parses completely; otherwise the bytes stay as they were, even
  // though the nonce itself was readable.
  EXPECT_FALSE(remove_field_from_tx_extra(bad, typeid(tx_extra_nonce)));
  EXPECT_EQ(before, bad);
}

TEST(tx_extra, appenders)
{
  bytes extra;
  ASSERT_TRUE(add_extra_nonce_to_tx_extra(extra, std::string(128, 'x')));
  // The length 128 no longer fits seven bits and is written as 80 01, which makes 1 + 2 + 128 =
  // 131 bytes.
  EXPECT_EQ(bytes({0x02, 0x80, 0x01}), bytes(extra.begin(), extra.begin() + 3));
  EXPECT_EQ(131u, extra.size());
  EXPECT_FALSE(add_extra_nonce_to_tx_extra(extra, std::string(256, 'x')));
  EXPECT_EQ(131u, extra.size());

  bytes mm;
  crypto::hash root;
  std::memset(root.data, 0x5a, 32);
  ASSERT_TRUE(add_mm_merkle_root_to_tx_extra(mm, root, 31));
  EXPECT_EQ(cat({{0x03, 0x21, 0x1f}, bytes(32, 0x5a)}), mm);
  // Depth 31 is the largest accepted here; the refused 32 adds nothing to the 35 bytes already
  // written.
  EXPECT_FALSE(add_mm_merkle_root_to_tx_extra(mm, root, 32));
  EXPECT_EQ(35u, mm.size());

  transaction_prefix prefix;
  ASSERT_TRUE(add_tx_pub_key_to_extra(prefix, key_of(9)));
  EXPECT_EQ(pub_key_field(9), prefix.extra);

  std::vector<tx_extra_field> fields;
  // These fields already stand in sorted order, so writing them back must reproduce the input
  // exactly.
  const bytes written = cat({pub_key_field(1), {0x04, 0x01}, bytes(32, 2), {0x02, 0x00}, mm, {0xde, 0x00}, {0x00}});
  ASSERT_TRUE(parse_tx_extra(written, fields));
  bytes rewritten;
  ASSERT_TRUE(sort_tx_extra(written, rewritten));
  EXPECT_EQ(written, rewritten);
}

TEST(tx_extra, payment_ids)
{
  crypto::hash id;
  std::memset(id.data, 0x11, 32);
  blobdata nonce;
  set_payment_id_to_tx_extra_nonce(nonce, id);
  // One marker byte and the 32-byte id; the encrypted form below has a marker and 8 bytes, 9 in
  // total.
  ASSERT_EQ(33u, nonce.size());
  EXPECT_EQ(0, nonce[0]);
  crypto::hash back{};
  ASSERT_TRUE(get_payment_id_from_tx_extra_nonce(nonce, back));
  EXPECT_EQ(id, back);

  crypto::hash8 id8;
  std::memset(id8.data, 0x22, 8);
  set_encrypted_payment_id_to_tx_extra_nonce(nonce, id8);
  ASSERT_EQ(9u, nonce.size());
  crypto::hash8 back8{};
  ASSERT_TRUE(get_encrypted_payment_id_from_tx_extra_nonce(nonce, back8));
  EXPECT_EQ(id8, back8);
  EXPECT_FALSE(get_payment_id_from_tx_extra_nonce(nonce, back));

  // Changing the marker alone is enough for the encrypted reader to refuse the nonce.
  nonce[0] = 0;
  EXPECT_FALSE(get_encrypted_payment_id_from_tx_extra_nonce(nonce, back8));
}
