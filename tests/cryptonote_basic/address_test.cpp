/*
 * Checks the text forms of account addresses: Base58 with a network prefix, the integrated form
 * with a payment id, and the older hexadecimal form. Addresses built from fixed seeds are written
 * as text, parsed back and compared field by field, while deliberately damaged texts are matched
 * against the log line that explains their refusal. Checksums, the DNS fallback and hash parsing
 * are covered on their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "cn_test_helpers.h"
#include "cryptonote_basic/base58.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/hex.h"

using namespace cryptonote;

namespace
{
// The view key's seed is offset by 1000, so small seeds never share a key: seed 1 uses 1 and 1001,
// seed 2 uses 2 and 1002.
account_public_address make_address(unsigned seed)
{
  return {cntest::make_keys(seed).pub, cntest::make_keys(seed + 1000).pub};
}

std::string keys_of(const account_public_address &a)
{
  return std::string(reinterpret_cast<const char *>(&a), sizeof(a));
}

// Writes the raw struct as hex. A delta of 0 gives a valid checksum and 1 a wrong one; the cast
// wraps the sum to one byte. The version and keys must be set before the checksum is computed.
std::string legacy_hex(uint8_t version, const account_public_address &a, int checksum_delta)
{
  public_address_outer_blob b;
  b.m_ver = version;
  b.m_address = a;
  b.check_sum = static_cast<uint8_t>(get_account_address_checksum(b) + checksum_delta);
  return hoxa::to_hex::string({reinterpret_cast<const uint8_t *>(&b), sizeof(b)});
}

const network_type networks[] = {MAINNET, TESTNET, STAGENET};
}  // namespace

TEST(address, round_trips_on_every_network)
{
  const account_public_address a = make_address(1);
  crypto::hash8 pid;
  std::memcpy(pid.data, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  for (network_type net : networks)
  {
    const char *starts = net == MAINNET ? "C" : net == TESTNET ? "M" : "MN";
    for (bool sub : {false, true})
    {
      const std::string text = get_account_address_as_str(net, sub, a);
      // One prefix byte, 64 key bytes and 4 checksum bytes make 69. That is eight full blocks of
      // 11 characters plus 5 bytes in 7 characters, so 88 + 7 = 95.
      EXPECT_EQ(95u, text.size());
      EXPECT_NE(nullptr, std::strchr(starts, text[0])) << text;
      address_parse_info info{};
      ASSERT_TRUE(get_account_address_from_str(info, net, text)) << text;
      EXPECT_EQ(a, info.address);
      EXPECT_EQ(sub, info.is_subaddress);
      EXPECT_FALSE(info.has_payment_id);
    }
    const std::string text = get_account_integrated_address_as_str(net, a, pid);
    // The payment id adds 8 bytes, which is one more full block: 95 + 11 = 106.
    EXPECT_EQ(106u, text.size());
    EXPECT_NE(nullptr, std::strchr(starts, text[0])) << text;
    address_parse_info info{};
    ASSERT_TRUE(get_account_address_from_str(info, net, text));
    EXPECT_EQ(a, info.address);
    EXPECT_FALSE(info.is_subaddress);
    EXPECT_TRUE(info.has_payment_id);
    EXPECT_EQ(pid, info.payment_id);
  }
  address_parse_info info{};
  // FAKECHAIN reads mainnet addresses.
  ASSERT_TRUE(get_account_address_from_str(info, FAKECHAIN, get_account_address_as_str(MAINNET, false, a)));
}

TEST(address, refusal_texts)
{
  const account_public_address a = make_address(2);
  account_public_address bad_view = a;
  // y = 2 has no x on the curve.
  std::memset(&bad_view.m_view_public_key, 0, 32);
  reinterpret_cast<unsigned char *>(&bad_view.m_view_public_key)[0] = 2;
  // Guards the premise of the bad_view case: if this key were valid, the refusal below would prove
  // nothing.
  ASSERT_FALSE(crypto::check_key(bad_view.m_view_public_key));

  std::string not_hex = legacy_hex(0, a, 0);
  // The length stays that of the legacy form, so the text fails on its digits and not on its size.
  not_hex[5] = 'x';
  // The cases fail at successive stages: network prefix, payload size (tag 66 with 8 bytes too
  // many, tag 67 with only the keys), key validity, Base58 alphabet ('0' is not in it), then
  // legacy version, checksum and digits.
  const struct
  {
    std::string text;
    network_type net;
    const char *message; // empty: no line at all
  } cases[] = {
      {get_account_address_as_str(MAINNET, false, a), TESTNET, "Wrong address prefix: 66, expected 121 or 122 or 123"},
      {tools::base58::encode_addr(66, keys_of(a) + "12345678"), MAINNET, "Account public address keys can't be parsed"},
      {tools::base58::encode_addr(67, keys_of(a)), MAINNET, "Account public address keys can't be parsed"},
      {get_account_address_as_str(MAINNET, false, bad_view), MAINNET, "Failed to validate address keys"},
      {"C" + std::string(94, '0'), MAINNET, "Invalid address format"},
      {legacy_hex(1, a, 0), MAINNET, "Unknown version of public address: 1, expected 0"},
      {legacy_hex(0, a, 1), MAINNET, "Wrong public address checksum"},
      {not_hex, MAINNET, ""},
  };
  for (const auto &c : cases)
  {
    cntest::log_capture log;
    address_parse_info info{};
    EXPECT_FALSE(get_account_address_from_str(info, c.net, c.text)) << c.text;
    const std::string out = log.text();
    if (*c.message)
      EXPECT_NE(std::string::npos, out.find(c.message)) << out;
    else
      EXPECT_EQ(std::string::npos, out.find("\tcn\t")) << out;
  }
}

// The legacy form returns its 64 key bytes as they stand, in either letter case, and carries no
// subaddress or payment id mark.
TEST(address, legacy_hex_form_is_read_unchecked)
{
  account_public_address junk;
  std::memset(&junk, 0x02, sizeof(junk));
  for (bool upper : {false, true})
  {
    std::string text = legacy_hex(0, junk, 0);
    if (upper)
      for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    address_parse_info info{};
    ASSERT_TRUE(get_account_address_from_str(info, MAINNET, text));
    EXPECT_EQ(junk, info.address);
    EXPECT_FALSE(info.is_subaddress || info.has_payment_id);
  }
}

TEST(address, checksums)
{
  public_address_outer_blob zero;
  std::memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(0, get_account_address_checksum(zero));
  public_address_outer_blob ones;
  std::memset(&ones, 1, sizeof(ones));
  // With all bytes set to 1 the sum is 1 for the version plus 64 for the keys. The checksum field
  // is left out, or the result would be 66; the integrated form adds 8 for the payment id.
  EXPECT_EQ(65, get_account_address_checksum(ones));
  public_integrated_address_outer_blob iones;
  std::memset(&iones, 1, sizeof(iones));
  EXPECT_EQ(73, get_account_integrated_address_checksum(iones));
}

TEST(address, valid_text_never_reaches_dns)
{
  const std::string text = get_account_address_as_str(MAINNET, true, make_address(3));
  bool called = false;
  address_parse_info info{};
  EXPECT_TRUE(get_account_address_from_str_or_url(
      info, MAINNET, text, [&](const std::string &, const std::vector<std::string> &, bool) {
        called = true;
        return std::string();
      }));
  EXPECT_FALSE(called);
  EXPECT_TRUE(info.is_subaddress);
}

// Exactly 64 hex digits are needed: 62 and 66 are whole bytes but the wrong size, and the last
// case has the right length with one bad digit.
TEST(address, parse_hash256_sizes)
{
  crypto::hash h;
  EXPECT_TRUE(parse_hash256(std::string(64, 'A'), h));
  EXPECT_EQ('\xaa', h.data[31]);
  EXPECT_TRUE(parse_hash256(std::string(64, 'b'), h));
  EXPECT_FALSE(parse_hash256(std::string(62, 'a'), h));
  EXPECT_FALSE(parse_hash256(std::string(66, 'a'), h));
  EXPECT_FALSE(parse_hash256(std::string(63, 'a') + "g", h));
}
