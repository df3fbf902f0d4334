// OpenAlias names in the methods that resolve them, answered by the local
// signed-zone server: a signed name, a name whose signature is broken, one
// from an unsigned zone, and names without an address record.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dns/local_dns.h"
#include "hoxa/wipeable_string.h"
#include "openalias_zones.h"
#include "rpc_call.h"
#include "server_access.h"

namespace
{
using rpc_test::call;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;

// Sends OpenAlias names through address validation, the address book and payment URIs, with a
// local DNS server giving the answers. Each test opens a fresh wallet in its own server through
// this type and then works only by RPC calls. Validation replies are folded into one line by
// validate and compared with a line built by result, so one comparison covers all five members.
// The address book test also reads its rows back to see what was stored.
struct opened
{
  wallet_rpc_server server;
  opened()
  {
    auto owned = wallet_rpc_server_test_access::new_wallet();
    owned->generate("", hoxa::wipeable_string("pw"));
    server.set_wallet(owned.release());
  }
};

// The reply's members as one line: valid, integrated, subaddress, nettype, openalias_address.
std::string validate(wallet_rpc_server &server, const std::string &address, bool openalias, bool any_net = false)
{
  auto a = call(server, "validate_address",
                "{\"address\":\"" + address + "\",\"allow_openalias\":" + (openalias ? "true" : "false") +
                    ",\"any_net_type\":" + (any_net ? "true" : "false") + "}");
  EXPECT_TRUE(a.ok) << a.body;
  // A refused call returns its raw body, which matches no expected line, so the members are not
  // read from a failed reply.
  if (!a.ok)
    return a.body;
  // to_string turns each bool into 1 or 0, so a valid plain mainnet address typed directly gives
  // "100 mainnet " with the space kept at the end.
  return std::to_string(a.get<bool>("valid")) + std::to_string(a.get<bool>("integrated")) +
         std::to_string(a.get<bool>("subaddress")) + " " + a.get<std::string>("nettype") + " " +
         a.get<std::string>("openalias_address");
}

std::string result(bool valid, const char *nettype, const std::string &alias)
{
  // The two fixed zeros stand for integrated and subaddress, which no test here expects to be set.
  return std::string(valid ? "1" : "0") + "00 " + nettype + " " + alias;
}

TEST(WalletRpcOpenAlias, ValidateAddressResolvesOnlyDnssecValidNames)
{
  REQUIRE_LOCAL_DNS();
  opened w;
  const std::string ann = oatest::address('a', cryptonote::MAINNET);
  const std::string tess = oatest::address('t', cryptonote::TESTNET);
  const std::string invalid = result(false, "", "");

  EXPECT_EQ(validate(w.server, "ann@vornpay", true), result(true, "mainnet", ann));
  EXPECT_EQ(validate(w.server, "ann.vornpay", true), result(true, "mainnet", ann));
  // A plain address never comes from an answer.
  EXPECT_EQ(validate(w.server, ann, true), result(true, "mainnet", ""));
  EXPECT_EQ(validate(w.server, "ann@vornpay", false), invalid);
  // Another network's address is found only when every network is tried.
  EXPECT_EQ(validate(w.server, "tess@vornpay", true), invalid);
  // The same name as above, now with any_net_type set: the answer was there before, but its
  // address did not fit the wallet's network.
  EXPECT_EQ(validate(w.server, "tess@vornpay", true, true), result(true, "testnet", tess));

  for (const char *refused : {"mal@vornpay", "bob@plain.vornpay", "carol@vornpay", "nobody@vornpay"})
  {
    EXPECT_EQ(validate(w.server, refused, true), invalid) << refused;
    // Trying every network must not rescue these names, since their trouble lies in the DNS answer
    // and not in the network.
    EXPECT_EQ(validate(w.server, refused, true, true), invalid) << refused;
  }
}

TEST(WalletRpcOpenAlias, AddressBookStoresTheResolvedAddress)
{
  REQUIRE_LOCAL_DNS();
  opened w;
  const std::string ann = oatest::address('a', cryptonote::MAINNET);
  // Comes first so that row 0 exists, and the edits below are refused for the name and not for a
  // bad index.
  const auto added = call(w.server, "add_address_book", R"({"address":"ann@vornpay","description":"Ann"})");
  ASSERT_TRUE(added.ok) << added.body;

  // The first two names fail on their signatures. The others give no address usable on this
  // network, and tess fails because hers is a testnet one.
  struct
  {
    const char *name, *message;
  } refusals[] = {
      {"mal@vornpay", "Invalid DNSSEC for mal@vornpay"},
      {"bob@plain.vornpay", "Invalid DNSSEC for bob@plain.vornpay"},
      {"carol@vornpay", "WALLET_RPC_ERROR_CODE_WRONG_ADDRESS: carol@vornpay"},
      {"nobody@vornpay", "WALLET_RPC_ERROR_CODE_WRONG_ADDRESS: nobody@vornpay"},
      {"tess@vornpay", "WALLET_RPC_ERROR_CODE_WRONG_ADDRESS: tess@vornpay"},
  };
  for (const auto &r : refusals)
  {
    const auto add = call(w.server, "add_address_book", std::string("{\"address\":\"") + r.name + "\"}");
    EXPECT_EQ(add.code, -2) << r.name;
    EXPECT_EQ(add.message, r.message);
    const auto edit = call(w.server, "edit_address_book",
                           std::string("{\"index\":0,\"set_address\":true,\"address\":\"") + r.name + "\"}");
    EXPECT_EQ(edit.code, -2) << r.name;
    EXPECT_EQ(edit.message, r.message);
  }

  // Each row's reply, asked for one by one until the index runs out.
  const auto rows = [&w] {
    std::vector<std::string> out;
    // Has no upper bound: the first index that the server refuses ends the loop, so the number of
    // rows is the number of good replies.
    for (std::uint64_t i = 0;; ++i)
    {
      auto one = call(w.server, "get_address_book", "{\"entries\":[" + std::to_string(i) + "]}");
      if (!one.ok)
        break;
      out.push_back(one.body);
    }
    return out;
  };
  auto book = rows();
  // One row means that none of the refused additions was stored.
  ASSERT_EQ(book.size(), 1u);
  EXPECT_NE(book[0].find(ann), std::string::npos) << book[0];
  // The book keeps the address and not the name it was found by.
  EXPECT_EQ(book[0].find("ann@vornpay"), std::string::npos) << book[0];

  // An edit by name takes the resolved address too.
  ASSERT_TRUE(call(w.server, "edit_address_book",
                   "{\"index\":0,\"set_address\":true,\"address\":\"" + oatest::address('x', cryptonote::MAINNET) + "\"}")
                  .ok);
  // The row was just switched to another address, so finding ann's again below proves that this
  // edit resolved the name and stored the result.
  ASSERT_TRUE(call(w.server, "edit_address_book", R"({"index":0,"set_address":true,"address":"ann.vornpay"})").ok);
  book = rows();
  ASSERT_EQ(book.size(), 1u);
  EXPECT_NE(book[0].find(ann), std::string::npos) << book[0];
}

TEST(WalletRpcOpenAlias, PaymentUrisTakeNoNames)
{
  REQUIRE_LOCAL_DNS();
  opened w;
  const auto made = call(w.server, "make_uri", R"({"address":"ann@vornpay"})");
  // The same name that the address book accepts is an error here: it is taken as a literal address
  // and not looked up.
  EXPECT_EQ(made.code, -11);
  EXPECT_EQ(made.message, "Cannot make URI from supplied parameters: wrong address: ann@vornpay");
  const auto parsed = call(w.server, "parse_uri", R"({"uri":"tavrin:ann@vornpay"})");
  EXPECT_EQ(parsed.code, -11);
  // rfind with position 0 matches only at the start, so this is a prefix test that leaves the rest
  // of the message open.
  EXPECT_EQ(parsed.message.rfind("Error parsing URI: ", 0), 0u) << parsed.message;
}
}  // namespace
