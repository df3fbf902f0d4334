#include "net/i2p_address.h"
#include "net/tor_address.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "hoxa/net/net_utils_base.h"
#include "hoxa/serialization/portable_storage.h"

namespace
{
const std::string name16 = "vww6ybal4bd7szmg";
const std::string name56 = std::string(52, 'a') + "b2c7";
const std::string i2p52 = std::string(48, 'x') + "y2z7";

struct tor_case
{
  std::string text;
  std::uint16_t default_port;
  int error;  // 0: accepted
  std::string host;
  std::uint16_t port;
};

TEST(TorAddress, MakeTable)
{
  const std::vector<tor_case> table = {
      {name16 + ".onion:8080", 0, 0, name16 + ".onion", 8080},
      {name16 + ".onion", 18089, 0, name16 + ".onion", 18089},
      {name16 + ".onion:", 7, 0, name16 + ".onion", 7},
      {name56 + ".onion", 0, 0, name56 + ".onion", 0},
      {"VWW6YBAL4BD7SZMG.ONION:80", 0, 0, name16 + ".onion", 80},
      {name16 + ".onion:65535", 0, 0, name16 + ".onion", 65535},
      {name16 + ".onion:0", 9, 0, name16 + ".onion", 0},
      {std::string(17, 'a') + ".onion", 0, 10, "", 0},
      {std::string(55, 'a') + ".onion", 0, 10, "", 0},
      {std::string(57, 'a') + ".onion", 0, 10, "", 0},
      {std::string(15, 'a') + "1.onion", 0, 10, "", 0},
      {std::string(15, 'a') + "8.onion", 0, 10, "", 0},
      {std::string(15, 'a') + "9.onion", 0, 10, "", 0},
      {std::string(15, 'a') + "0.onion", 0, 10, "", 0},
      {std::string(15, 'a') + "-.onion", 0, 10, "", 0},
      {name16 + ".onio", 0, 3, "", 0},
      {"onion", 0, 3, "", 0},
      {".onion", 0, 10, "", 0},
      {name16 + ".i2p", 0, 3, "", 0},
      {name16 + ".onion:80a", 0, 8, "", 0},
      {name16 + ".onion:+80", 0, 8, "", 0},
      {name16 + ".onion:-1", 0, 8, "", 0},
      {name16 + ".onion:65536", 0, 8, "", 0},
      {name16 + ".onion: 80", 0, 8, "", 0},
      // The host is checked before the port.
      {"bad.onion:80a", 0, 10, "", 0},
  };
  for (const tor_case &c : table)
  {
    SCOPED_TRACE(c.text);
    const auto result = net::tor_address::make(c.text, c.default_port);
    if (c.error != 0)
    {
      ASSERT_TRUE(result.has_error());
      EXPECT_EQ(result.error_code(), std::error_code(c.error, net::error_category()));
      continue;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->host_str(), c.host);
    EXPECT_EQ(result->port(), c.port);
    EXPECT_FALSE(result->is_unknown());
  }
}

TEST(TorAddress, PrintsComparesAndDescribes)
{
  const net::tor_address bare = *net::tor_address::make(name16 + ".onion", 0);
  const net::tor_address p80 = *net::tor_address::make(name16 + ".onion:80", 0);
  const net::tor_address p81 = *net::tor_address::make(name16 + ".onion:81", 0);
  EXPECT_EQ(bare.str(), name16 + ".onion");
  EXPECT_EQ(p80.str(), name16 + ".onion:80");
  EXPECT_EQ(p80.host_str(), name16 + ".onion");
  EXPECT_FALSE(p80.equal(p81));
  EXPECT_TRUE(p80.is_same_host(p81));
  EXPECT_TRUE(p80.less(p81));
  EXPECT_FALSE(p81.less(p80));
  const net::tor_address other = *net::tor_address::make(name56 + ".onion:1", 0);
  EXPECT_TRUE(other.less(p80));  // "aaa..." sorts before "vww..."

  const net::tor_address unknown;
  EXPECT_TRUE(unknown.is_unknown());
  EXPECT_FALSE(unknown.is_blockable());
  EXPECT_EQ(unknown.str(), "<unknown tor host>");
  EXPECT_EQ(std::string(net::tor_address::unknown_str()), "<unknown tor host>");
  EXPECT_EQ(unknown.port(), 0);
  EXPECT_TRUE(p80.is_blockable());

  net::tor_address copy;
  copy = p80;
  EXPECT_TRUE(copy.equal(p80));
}

TEST(I2pAddress, MakeTable)
{
  struct i2p_case
  {
    std::string text;
    int error;
  };
  const std::vector<i2p_case> table = {
      {i2p52 + ".b32.i2p", 0},
      {i2p52 + ".b32.i2p:1234", 0},
      {i2p52 + ".b32.i2p:anything at all", 0},
      {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXY2Z7.B32.I2P", 0},
      {std::string(51, 'a') + ".b32.i2p", 6},
      {std::string(53, 'a') + ".b32.i2p", 6},
      {std::string(51, 'a') + "1.b32.i2p", 6},
      {i2p52 + ".i2p", 3},
      {"b32.i2p", 3},
      {".b32.i2p", 6},
  };
  for (const i2p_case &c : table)
  {
    SCOPED_TRACE(c.text);
    const auto result = net::i2p_address::make(c.text);
    if (c.error != 0)
    {
      ASSERT_TRUE(result.has_error());
      EXPECT_EQ(result.error_code(), std::error_code(c.error, net::error_category()));
      continue;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->host_str(), i2p52 + ".b32.i2p");
    EXPECT_EQ(result->str(), i2p52 + ".b32.i2p");
    EXPECT_EQ(result->port(), 1);
  }
  const net::i2p_address unknown;
  EXPECT_TRUE(unknown.is_unknown());
  EXPECT_FALSE(unknown.is_blockable());
  EXPECT_EQ(unknown.str(), "<unknown i2p host>");
}

TEST(AnonymousAddresses, JoinTheAddressHolder)
{
  const hoxa::net_utils::network_address tor{*net::tor_address::make(name16 + ".onion:80", 0)};
  const hoxa::net_utils::network_address tor81{*net::tor_address::make(name16 + ".onion:81", 0)};
  const hoxa::net_utils::network_address i2p{*net::i2p_address::make(i2p52 + ".b32.i2p")};
  EXPECT_EQ(tor.get_type_id(), 4);
  EXPECT_EQ(tor.get_zone(), hoxa::net_utils::zone::tor);
  EXPECT_EQ(tor.str(), name16 + ".onion:80");
  EXPECT_EQ(tor.port(), 80);
  EXPECT_FALSE(tor.is_loopback());
  EXPECT_FALSE(tor.is_local());
  EXPECT_TRUE(tor.is_blockable());
  EXPECT_TRUE(tor.is_same_host(tor81));
  EXPECT_FALSE(tor.equal(tor81));
  EXPECT_TRUE(tor.less(tor81));
  EXPECT_EQ(i2p.get_type_id(), 3);
  EXPECT_EQ(i2p.get_zone(), hoxa::net_utils::zone::i2p);
  EXPECT_EQ(i2p.port(), 1);
  EXPECT_FALSE(tor.equal(i2p));
  EXPECT_EQ(tor.as<net::tor_address>().port(), 80);
  EXPECT_THROW(tor.as<net::i2p_address>(), std::bad_cast);
}

template <class T>
T load_from(const std::string &host, std::uint16_t port, bool &loaded)
{
  hoxa::serialization::portable_storage storage;
  storage.set_value("host", host, nullptr);
  storage.set_value("port", port, nullptr);
  T out;
  loaded = out._load(storage, nullptr);
  return out;
}

TEST(AnonymousAddresses, StoredFormRoundTrips)
{
  const net::tor_address tor = *net::tor_address::make(name16 + ".onion:8080", 0);
  hoxa::serialization::portable_storage storage;
  ASSERT_TRUE(tor.store(storage));
  std::string host;
  std::uint16_t port = 0;
  ASSERT_TRUE(storage.get_value("host", host, nullptr));
  ASSERT_TRUE(storage.get_value("port", port, nullptr));
  EXPECT_EQ(host, name16 + ".onion");
  EXPECT_EQ(port, 8080);
  net::tor_address back;
  ASSERT_TRUE(back._load(storage, nullptr));
  EXPECT_TRUE(back.equal(tor));

  const net::i2p_address i2p = *net::i2p_address::make(i2p52 + ".b32.i2p");
  hoxa::serialization::portable_storage i2p_storage;
  ASSERT_TRUE(i2p.store(i2p_storage));
  ASSERT_TRUE(i2p_storage.get_value("port", port, nullptr));
  EXPECT_EQ(port, 1);
  net::i2p_address i2p_back;
  ASSERT_TRUE(i2p_back._load(i2p_storage, nullptr));
  EXPECT_TRUE(i2p_back.equal(i2p));

  // Into a named section as well.
  hoxa::serialization::portable_storage sectioned;
  auto *section = sectioned.open_section("addr", nullptr, true);
  ASSERT_TRUE(tor.store(sectioned, section));
  net::tor_address from_section;
  ASSERT_TRUE(from_section._load(sectioned, section));
  EXPECT_TRUE(from_section.equal(tor));
}

TEST(AnonymousAddresses, StoredFormEdges)
{
  bool loaded = false;
  net::tor_address tor = load_from<net::tor_address>("<unknown tor host>", 5, loaded);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(tor.is_unknown());
  EXPECT_EQ(tor.port(), 5);

  tor = load_from<net::tor_address>("not-an-onion.com", 5, loaded);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(tor.is_unknown());
  EXPECT_EQ(tor.port(), 0);

  tor = load_from<net::tor_address>(std::string(63, 'a'), 5, loaded);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(tor.is_unknown());

  tor = load_from<net::tor_address>("VWW6YBAL4BD7SZMG.ONION", 9, loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(tor.str(), name16 + ".onion:9");

  net::i2p_address i2p = load_from<net::i2p_address>("<unknown i2p host>", 7, loaded);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(i2p.is_unknown());
  i2p = load_from<net::i2p_address>(i2p52 + ".b32.i2p", 7, loaded);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(i2p.port(), 1);
  i2p = load_from<net::i2p_address>(i2p52 + ".i2p", 7, loaded);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(i2p.is_unknown());

  // A missing entry is an empty host: refused.
  hoxa::serialization::portable_storage empty;
  net::tor_address none;
  EXPECT_FALSE(none._load(empty, nullptr));

  // A port of a type that does not convert throws out of the load.
  hoxa::serialization::portable_storage wrong;
  wrong.set_value("host", name16 + ".onion", nullptr);
  wrong.set_value("port", std::string("80"), nullptr);
  net::tor_address thrown;
  EXPECT_THROW(thrown._load(wrong, nullptr), std::runtime_error);
  net::i2p_address thrown_i2p;
  EXPECT_THROW(thrown_i2p._load(wrong, nullptr), std::runtime_error);
}
}  // namespace
