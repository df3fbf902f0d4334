// The zones the local DNS server publishes for the OpenAlias tests of the service.
#include "openalias_zones.h"

#include <algorithm>
#include <string>
#include <vector>

#include "crypto/crypto-ops.h"
#include "crypto/crypto.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "dns/local_dns.h"

namespace oatest
{
namespace
{
// Builds fixed addresses from one-character tags and puts them into TXT records of two DNS zones.
// A tag fills the 32 key bytes and the first byte is then replaced by 's' or 'v', so the spend and
// view keys differ while every run gives the same address. The zone list is made on the first call
// and handed out by reference afterwards.
crypto::public_key public_from(char tag, char which)
{
  crypto::secret_key sec;
  unsigned char *bytes = reinterpret_cast<unsigned char *>(&sec);
  std::fill(bytes, bytes + sizeof(sec), static_cast<unsigned char>(tag));
  bytes[0] = static_cast<unsigned char>(which);
  // Filled with 'a' the top byte is 0x61, far above the group order's 0x10, and such bytes are no
  // valid scalar until reduced.
  sc_reduce32(bytes);
  crypto::public_key pub;
  crypto::secret_key_to_public_key(sec, pub);
  return pub;
}
}  // namespace

std::string address(char tag, cryptonote::network_type nettype)
{
  cryptonote::account_public_address adr{};
  adr.m_spend_public_key = public_from(tag, 's');
  adr.m_view_public_key = public_from(tag, 'v');
  return cryptonote::get_account_address_as_str(nettype, false, adr);
}
}  // namespace oatest

namespace dnstest
{
const std::vector<zone_plan> &test_zones()
{
  static const std::vector<zone_plan> zones = [] {
    auto oa = [](const std::string &owner, const std::string &address, const std::string &name) {
      return owner + " IN TXT \"oa1:zqv recipient_address=" + address + "; recipient_name=" + name + ";\"";
    };
    zone_plan top{"vornpay.", "", true, {}, {}, {}};
    // Carol's record carries a name but no address, the case of a record that is found yet cannot
    // be paid.
    top.records = {
        oa("ann", oatest::address('a', cryptonote::MAINNET), "Ann"),
        oa("tess", oatest::address('t', cryptonote::TESTNET), "Tess"),
        oa("mal", oatest::address('m', cryptonote::MAINNET), "Mal"),
        "carol IN TXT \"oa1:zqv recipient_name=Carol;\"",
    };
    // The entry repeats the owner label used in the records above, so the two must be changed
    // together.
    top.broken_signatures = {"mal"};
    zone_plan plain{"plain.vornpay.", "vornpay.", false, {oa("bob", oatest::address('b', cryptonote::MAINNET), "Bob")},
                    {}, {}};
    return std::vector<zone_plan>{top, plain};
  }();
  return zones;
}
}  // namespace dnstest
