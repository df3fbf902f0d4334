#include "net/error.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
TEST(NetError, MessagesAndCategoryName)
{
  const std::vector<std::pair<int, std::string>> table = {
      {0, "Unknown net::error"},
      {1, "Invalid response signature from DNSSEC enabled domain"},
      {2, "Failed to retrieve desired DNS record"},
      {3, "Expected top-level domain"},
      {4, "Invalid encoding"},
      {5, "Host value is not valid"},
      {6, "Invalid I2P address"},
      {7, "CIDR netmask outside of 0-32 range"},
      {8, "Invalid port value (expected 0-65535)"},
      {9, "Invalid/unsupported scheme was provided"},
      {10, "Invalid Tor address"},
      {11, "User or pass was provided unexpectedly"},
      {12, "Network address not supported"},
      {13, "Unknown net::error"},
      {-1, "Unknown net::error"},
  };
  for (const auto &[value, text] : table)
    EXPECT_EQ(net::error_category().message(value), text) << value;
  EXPECT_STREQ(net::error_category().name(), "net::error_category");
  EXPECT_EQ(&net::error_category(), &net::error_category());
}

TEST(NetError, GenericConditions)
{
  const std::error_code port = net::error::invalid_port;
  EXPECT_EQ(&port.category(), &net::error_category());
  EXPECT_EQ(port.value(), 8);
  EXPECT_TRUE(port == std::errc::result_out_of_range);
  EXPECT_TRUE(std::error_code(net::error::invalid_netmask) == std::errc::result_out_of_range);

  const std::error_code host = net::error::invalid_host;
  EXPECT_FALSE(host == std::errc::result_out_of_range);
  EXPECT_FALSE(host == std::errc::invalid_argument);
  EXPECT_EQ(host.default_error_condition(), std::error_condition(5, net::error_category()));
  EXPECT_EQ(host.message(), "Host value is not valid");
}

TEST(SocksError, MessagesAndCategoryName)
{
  const std::vector<std::pair<int, std::string>> table = {
      {0, "Unknown net::socks::error"},
      {1, "Socks general server failure"},
      {2, "Socks connection not allowed by ruleset"},
      {3, "Socks network unreachable"},
      {4, "Socks host unreachable"},
      {5, "Socks connection refused"},
      {6, "Socks TTL expired"},
      {7, "Socks command not supported"},
      {8, "Socks address type not supported"},
      {9, "Unknown net::socks::error"},
      {91, "Unknown net::socks::error"},
      {92, "Socks request rejected or failed"},
      {93, "Socks request rejected because server cannot connect to identd on the client"},
      {94, "Socks request rejected because the client program and identd report different user-ids"},
      {95, "Unknown net::socks::error"},
      {256, "Unknown net::socks::error"},
      {257, "Socks authentication failure"},
      {258, "Socks boost::async_read read fewer bytes than expected"},
      {259, "Socks boost::async_write wrote fewer bytes than expected"},
      {260, "Socks server returned unexpected version in reply"},
      {261, "Unknown net::socks::error"},
  };
  for (const auto &[value, text] : table)
    EXPECT_EQ(net::socks::error_category().message(value), text) << value;
  EXPECT_STREQ(net::socks::error_category().name(), "net::socks::error_category");
}

TEST(SocksError, GenericConditions)
{
  namespace errc = boost::system::errc;
  using cond = boost::system::error_condition;
  const auto generic = [](errc::errc_t e) { return errc::make_error_condition(e); };
  const auto own = [](int v) { return cond(v, net::socks::error_category()); };

  const std::vector<std::pair<int, cond>> table = {
      {0, own(0)},
      {1, generic(errc::protocol_error)},
      {2, generic(errc::protocol_error)},
      {3, generic(errc::host_unreachable)},
      {4, generic(errc::protocol_error)},
      {5, generic(errc::connection_refused)},
      {9, generic(errc::protocol_error)},
      {92, generic(errc::protocol_error)},
      {93, generic(errc::protocol_error)},
      {94, generic(errc::protocol_error)},
      {256, generic(errc::protocol_error)},
      {257, own(257)},
      {258, generic(errc::io_error)},
      {259, generic(errc::io_error)},
      {260, generic(errc::protocol_error)},
      {261, own(261)},
      {-3, own(-3)},
  };
  for (const auto &[value, expected] : table)
    EXPECT_EQ(net::socks::error_category().default_error_condition(value), expected) << value;

  const boost::system::error_code unreachable = net::socks::error::network_unreachable;
  EXPECT_EQ(&unreachable.category(), &net::socks::error_category());
  EXPECT_TRUE(unreachable == errc::host_unreachable);
  EXPECT_FALSE(unreachable == errc::network_unreachable);
  const boost::system::error_code host = net::socks::error::host_unreachable;
  EXPECT_TRUE(host == errc::protocol_error);
  const boost::system::error_code auth = net::socks::error::authentication_failure;
  EXPECT_FALSE(auth == errc::protocol_error);
  EXPECT_FALSE(auth == errc::io_error);
  EXPECT_FALSE(auth == errc::permission_denied);
}

TEST(ValueOrError, HoldsEitherValueOrCode)
{
  net::value_or_error<int> good = 7;
  ASSERT_TRUE(good.has_value());
  EXPECT_FALSE(good.has_error());
  EXPECT_EQ(*good, 7);
  EXPECT_FALSE(good.error_code());

  net::value_or_error<std::string> bad = net::error::invalid_tor_address;
  EXPECT_FALSE(bad);
  ASSERT_TRUE(bad.has_error());
  EXPECT_EQ(bad.error_code(), net::error::invalid_tor_address);
  EXPECT_THROW(bad.value(), std::system_error);

  EXPECT_THROW(net::value_or_error<int>(std::error_code{}), std::invalid_argument);
}
}  // namespace
