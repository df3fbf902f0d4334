// Payment ids and payment URIs, with the amount printed and read with eight
// decimals under every display setting, and "=" kept out of parameter values.
#include <gtest/gtest.h>

#include "cryptonote_basic/money_format.h"
#include "data_fixture.h"

namespace
{
using namespace wallet_data_test;
using access = tools::wallet2_data_test_access;
using tools::wallet2;

// The account is generated anew for each fixture, so the tests compare with these two strings
// instead of literal addresses. Both belong to the same account; the integrated one also carries a
// payment id.
struct uri_fixture : wallet_fixture
{
  uri_fixture()
  {
    access::account(wallet).generate();
    address = wallet.get_address_as_str();
    crypto::hash8 pid;
    // Bytes 1 to 8, which is 0102030405060708 in hex.
    for (int i = 0; i < 8; ++i)
      pid.data[i] = static_cast<char>(i + 1);
    integrated = wallet.get_integrated_address_as_str(pid);
  }
  std::string address, integrated;
};

// Puts eight decimals back at scope end, even when an ASSERT leaves the test early. The setting is
// not part of a wallet, so it would otherwise carry over into later tests.
struct decimal_point_guard
{
  ~decimal_point_guard() { cryptonote::set_default_decimal_point(8); }
};

TEST(PaymentIds, ParseTable)
{
  // Upper-case digits are accepted: each "AA" pair becomes the byte 0xAA, and index 31 checks the
  // last of the 32.
  const std::string long_id(64, 'A');
  crypto::hash h;
  EXPECT_TRUE(wallet2::parse_long_payment_id(long_id, h));
  EXPECT_EQ(static_cast<unsigned char>(h.data[31]), 0xAA);
  // One digit short, one too long, a non-hex last digit, the length of a short id, and empty.
  for (const std::string &bad : {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g",
                                std::string(16, 'a'), std::string()})
  {
    // Zeroed first, so the comparison below shows that a refused id leaves no partly parsed bytes
    // behind.
    crypto::hash out{};
    EXPECT_FALSE(wallet2::parse_long_payment_id(bad, out)) << bad;
    EXPECT_EQ(out, crypto::hash{});
  }
  crypto::hash8 h8;
  EXPECT_TRUE(wallet2::parse_short_payment_id("0102030405060708", h8));
  EXPECT_FALSE(wallet2::parse_short_payment_id(long_id, h8));

  crypto::hash p;
  // A short id fills the first 8 bytes and the other 24 become zero, hence 16 digits followed by
  // 48 zeros. The four digits tried last fit neither length.
  ASSERT_TRUE(wallet2::parse_payment_id("0102030405060708", p));
  EXPECT_EQ(testref::hex(p.data, 32), "0102030405060708" + std::string(48, '0'));
  ASSERT_TRUE(wallet2::parse_payment_id(long_id, p));
  EXPECT_FALSE(wallet2::parse_payment_id("0102", p));
}

TEST(PaymentUri, MakeTable)
{
  uri_fixture f;
  std::string error;
  EXPECT_EQ(f.wallet.make_uri(f.address, "", 0, "", "", error), "tavrin:" + f.address);
  // 150000000 units divided by 10^8 is 1.5, padded to eight decimals. An amount of 0, as in the
  // call above, leaves tx_amount out.
  EXPECT_EQ(f.wallet.make_uri(f.address, "", 150000000, "", "", error), "tavrin:" + f.address + "?tx_amount=1.50000000");
  // The arguments are description then name, but the URI lists the name first.
  EXPECT_EQ(f.wallet.make_uri(f.address, "", 1, "d", "n", error),
            "tavrin:" + f.address + "?tx_amount=0.00000001&recipient_name=n&tx_description=d");
  // A raw "&" would end the parameter, so it becomes %26, and the blank becomes %20.
  EXPECT_EQ(f.wallet.make_uri(f.address, "", 0, "", "A B&C", error), "tavrin:" + f.address + "?recipient_name=A%20B%26C");
  EXPECT_EQ(error, "");

  const struct
  {
    // An integrated address with a second id has its own message. For a plain address the id is
    // refused whatever its form: "x" gets the same text as 64 zeros.
    std::string address, payment_id, error;
  } refused[] = {
      {"nonsense", "", "wrong address: nonsense"},
      {f.integrated, std::string(64, '0'), "A single payment id is allowed"},
      {f.address, std::string(64, '0'), "Standalone payment id deprecated, use integrated address instead"},
      {f.address, "x", "Standalone payment id deprecated, use integrated address instead"},
  };
  for (const auto &c : refused)
  {
    std::string e;
    // An empty string is the failure result; the reason comes back through the last argument.
    EXPECT_EQ(f.wallet.make_uri(c.address, c.payment_id, 5, "", "", e), "");
    EXPECT_EQ(e, c.error);
  }
}

TEST(PaymentUri, ParseTable)
{
  uri_fixture f;
  const std::string base = "tavrin:" + f.address;
  const std::string pid(64, 'b');
  const struct
  {
    // A bare "?" is fine, but "?&" holds an empty parameter and is refused. An amount may not have
    // a non-zero ninth decimal, and 18446744073709551616 is 2^64, one more than 64 bits hold even
    // before scaling by 10^8.
    std::string uri;
    bool ok;
    std::string error;
  } cases[] = {
      {base, true, ""},
      {base + "?", true, ""},
      {base + "?&", false, "URI has wrong parameter: "},
      {base + "?a=b=c", false, "URI has wrong parameter: a=b=c"},
      {base + "?novalue", false, "URI has wrong parameter: novalue"},
      {base + "?x=1&x=2", false, "URI has more than one instance of x"},
      {base + "?tx_amount=", false, "URI has invalid amount: "},
      {base + "?tx_amount=1.000000001", false, "URI has invalid amount: 1.000000001"},
      {base + "?tx_amount=18446744073709551616", false, "URI has invalid amount: 18446744073709551616"},
      {base + "?tx_payment_id=0102030405060708", false, "Invalid payment id: 0102030405060708"},
      {"tavrin:" + f.integrated + "?tx_payment_id=" + pid, false, "Separate payment id given with an integrated address"},
      {"TAVRIN:" + f.address, false, "URI has wrong scheme (expected \"tavrin:\"): TAVRIN:" + f.address},
      {"tavri", false, "URI has wrong scheme (expected \"tavrin:\"): tavri"},
      {"tavrin:bad?tx_amount=1", false, "URI has wrong address: bad"},
  };
  for (const auto &c : cases)
  {
    std::string address, payment_id, description, name, error;
    // Starts at 7, so the successful cases prove that a URI without tx_amount leaves the caller's
    // value alone.
    std::uint64_t amount = 7;
    std::vector<std::string> unknown;
    EXPECT_EQ(f.wallet.parse_uri(c.uri, address, payment_id, amount, description, name, unknown, error), c.ok) << c.uri;
    EXPECT_EQ(error, c.error) << c.uri;
    if (c.ok)
    {
      EXPECT_EQ(address, f.address);
      EXPECT_EQ(amount, 7u);
      EXPECT_TRUE(payment_id.empty() && description.empty() && name.empty() && unknown.empty());
    }
  }

  std::string address, payment_id, description, name, error;
  std::uint64_t amount = 0;
  std::vector<std::string> unknown;
  // The blanks around the amount and its surplus trailing zeros are dropped: 2.5 * 10^8 =
  // 250000000. In the name %2B decodes to "+", a literal "+" stays "+" and does not become a
  // blank, and the malformed %zz and %4 are kept as written. The lower-case %3d decodes too.
  ASSERT_TRUE(f.wallet.parse_uri(base + "?tx_amount= 2.5000000000 &tx_payment_id=" + pid +
                                     "&recipient_name=a%2Bb+%zz%4&tx_description=x%3dy&=v&other=1",
                                 address, payment_id, amount, description, name, unknown, error));
  EXPECT_EQ(amount, 250000000u);
  EXPECT_EQ(payment_id, pid);
  EXPECT_EQ(name, "a+b+%zz%4");
  EXPECT_EQ(description, "x=y");
  // Parameters with an empty or unknown name are no error; they come back whole, in URI order.
  EXPECT_EQ(unknown, (std::vector<std::string>{"=v", "other=1"}));
}

TEST(PaymentUri, NamesWithReservedCharactersRoundTrip)
{
  uri_fixture f;
  const std::string name = "A = B & C  d?e/f%g+h";
  const std::string description = "key=value&more = yes\xC3\xA9";
  std::string error;
  const std::string uri = f.wallet.make_uri(f.address, "", 12345, description, name, error);
  ASSERT_FALSE(uri.empty()) << error;
  const std::string query = uri.substr(uri.find('?') + 1);
  // One "=" for each of the three parameters. The name holds one more and the description two, so
  // unescaped values would give six.
  EXPECT_EQ(std::count(query.begin(), query.end(), '='), 3);

  std::string address, payment_id, d, n;
  std::uint64_t amount = 0;
  std::vector<std::string> unknown;
  ASSERT_TRUE(f.wallet.parse_uri(uri, address, payment_id, amount, d, n, unknown, error)) << error;
  EXPECT_EQ(n, name);
  EXPECT_EQ(d, description);
  EXPECT_EQ(amount, 12345u);

  // Outside readers decode the same text.
  const std::string encoded_name = query.substr(query.find("recipient_name=") + 15, query.find('&', query.find("recipient_name=")) - query.find("recipient_name=") - 15);
  // Both "recipient_name=" and "tx_description=" are 15 characters long. The name ends at the next
  // "&", while the description comes last and runs to the end. Comparing in hex shows the exact
  // bytes.
  EXPECT_EQ(testref::run("unquote '" + encoded_name + "'").at(0), hex(name));
  const std::string encoded_description = query.substr(query.find("tx_description=") + 15);
  EXPECT_EQ(testref::run("unquote '" + encoded_description + "'").at(0), hex(description));
}

TEST(PaymentUri, AmountsIgnoreTheDisplayDecimalPoint)
{
  uri_fixture f;
  decimal_point_guard guard;
  for (const unsigned point : {0u, 2u, 5u, 8u})
  {
    cryptonote::set_default_decimal_point(point);
    // The largest value prints as 184467440737.09551615 and must come back without overflow; 1 is
    // the smallest amount that is written at all.
    for (const std::uint64_t amount : {std::uint64_t(1), std::uint64_t(123456789), std::uint64_t(100000000),
                                       std::uint64_t(18446744073709551615u)})
    {
      std::string error;
      const std::string uri = f.wallet.make_uri(f.address, "", amount, "", "", error);
      std::string address, payment_id, d, n;
      std::uint64_t back = 0;
      std::vector<std::string> unknown;
      ASSERT_TRUE(f.wallet.parse_uri(uri, address, payment_id, back, d, n, unknown, error)) << point << " " << error;
      EXPECT_EQ(back, amount) << point;
    }
    std::string error;
    // If the display setting leaked in, a point of 0 would print 150000000 here.
    EXPECT_EQ(f.wallet.make_uri(f.address, "", 150000000, "", "", error), "tavrin:" + f.address + "?tx_amount=1.50000000");
  }
}
} // namespace
