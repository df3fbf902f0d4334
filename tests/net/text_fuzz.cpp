// Any text through the address and proxy parsers: nothing throws, every
// refusal carries a code of its own category, and an accepted Tor or I2P
// address reads back the same from its own text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/i2p_address.h"
#include "net/parse.h"
#include "net/tor_address.h"

namespace
{
void check(bool condition)
{
  if (!condition)
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const std::string text(reinterpret_cast<const char *>(data), size);

  const auto tor = net::tor_address::make(text, 18081);
  if (tor)
  {
    check(tor->host_str().size() == 22 || tor->host_str().size() == 62);
    const auto again = net::tor_address::make(tor->host_str() + ":" + std::to_string(tor->port()), 0);
    check(again && again->equal(*tor));
  }
  else
    check(tor.error_code().category() == net::error_category());

  const auto i2p = net::i2p_address::make(text);
  if (i2p)
    check(i2p->host_str().size() == 60 && net::i2p_address::make(i2p->str())->equal(*i2p));

  const auto address = net::get_network_address(text, 1);
  if (!address)
    check(address.error_code().category() == net::error_category());

  const auto endpoint = net::socks::endpoint::get(text);
  if (endpoint)
  {
    check(endpoint->address.port() != 0);
    if (endpoint->version != net::socks::version::socks5)
      check(endpoint->login.user.empty() && endpoint->login.pass.empty());
  }
  else
    check(endpoint.error_code().category() == net::error_category());

  net::get_ipv4_subnet_address(text, true);
  return 0;
}
