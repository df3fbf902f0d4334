// Notes, attributes and frozen outputs through the service's entry.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hoxa/wipeable_string.h"
#include "rpc_call.h"
#include "server_access.h"

namespace
{
using rpc_test::call;
using tools::wallet2;
using tools::wallet2_test_access;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;

using rpc_test::served;

// Takes the txids as ready-made JSON array text and returns the notes in reply order. A reply
// without a first note gives an empty vector, which is not the same as the one empty string
// expected for a transaction that has no note.
std::vector<std::string> notes(wallet_rpc_server &server, const std::string &txids)
{
  auto a = call(server, "get_tx_notes", "{\"txids\":" + txids + "}");
  EXPECT_TRUE(a.ok) << a.body;
  std::vector<std::string> out;
  std::string value;
  // The initialiser already puts the first note in value, so the body stores before it fetches the
  // next; the other order would lose the first note.
  for (auto arr = a.reply.get_first_value("notes", value, a.result()); arr;)
  {
    out.push_back(value);
    if (!a.reply.get_next_value(arr, value))
      break;
  }
  return out;
}

// 64 hex digits spell a 32-byte hash. h2 and h2_upper are the same bytes in two spellings, so a
// note set under one must be found under the other.
const std::string h1(64, '1'), h2(64, 'a'), h2_upper(64, 'A');

TEST(WalletRpcUserData, NotesAreCheckedBeforeAnyIsStored)
{
  served s;
  // The second id is malformed as well, so code -1 shows that the counts are compared before the
  // ids are parsed.
  auto uneven = call(s.server, "set_tx_notes", "{\"txids\":[\"" + h1 + "\",\"zz\"],\"notes\":[\"x\"]}");
  EXPECT_EQ(uneven.code, -1);
  EXPECT_EQ(uneven.message, "Different amount of txids and notes");

  // 62 and 66 digits are whole bytes, 31 and 33 of them, so only their length is wrong. The last
  // one has the right 64 characters but ends in a non-hex digit.
  for (const std::string &bad : {std::string(62, '1'), std::string(66, '1'), std::string(63, '1') + "g"})
  {
    // The good id comes first: storing pair by pair would leave "one" under h1 before the bad id
    // is reached, and the read after the loop would find it.
    auto a = call(s.server, "set_tx_notes",
                  "{\"txids\":[\"" + h1 + "\",\"" + bad + "\"],\"notes\":[\"one\",\"two\"]}");
    EXPECT_EQ(a.code, -8) << bad;
    EXPECT_EQ(a.message, "TX ID has invalid format");
  }
  EXPECT_EQ(notes(s.server, "[\"" + h1 + "\"]"), (std::vector<std::string>{""}));

  EXPECT_TRUE(call(s.server, "set_tx_notes", R"({"txids":[],"notes":[]})").ok);
  // h1 is given twice, and the later note, "new", replaces "old".
  ASSERT_TRUE(call(s.server, "set_tx_notes",
                   "{\"txids\":[\"" + h1 + "\",\"" + h2_upper + "\",\"" + h1 + "\"],\"notes\":[\"old\",\"b\",\"new\"]}")
                  .ok);
  // The ids are asked in another order than they were set, with an unknown one between, so each
  // note must stand at its own id's place.
  EXPECT_EQ(notes(s.server, "[\"" + h2 + "\",\"" + std::string(64, '2') + "\",\"" + h1 + "\"]"),
            (std::vector<std::string>{"b", "", "new"}));
  auto bad = call(s.server, "get_tx_notes", R"({"txids":["12"]})");
  EXPECT_EQ(bad.code, -8);
  EXPECT_EQ(bad.message, "TX ID has invalid format");

  // Reading works in restricted mode and on a background wallet; writing does not.
  wallet_rpc_server_test_access::restricted(s.server) = true;
  EXPECT_EQ(notes(s.server, "[\"" + h1 + "\"]"), (std::vector<std::string>{"new"}));
  // The same empty lists were accepted above, so the refusal comes from the mode and not from the
  // parameters.
  EXPECT_EQ(call(s.server, "set_tx_notes", R"({"txids":[],"notes":[]})").code, -7);
  wallet_rpc_server_test_access::restricted(s.server) = false;
  wallet2_test_access::background_wallet(*s.wallet) = true;
  EXPECT_EQ(notes(s.server, "[\"" + h1 + "\"]"), (std::vector<std::string>{"new"}));
  EXPECT_EQ(call(s.server, "set_tx_notes", R"({"txids":[],"notes":[]})").code, -51);
}

TEST(WalletRpcUserData, Attributes)
{
  served s;
  auto missing = call(s.server, "get_attribute", R"({"key":"k"})");
  EXPECT_EQ(missing.code, -45);
  EXPECT_EQ(missing.message, "Attribute not found.");
  // An attribute set to an empty value is still found, unlike a missing one, which gives -45. The
  // empty key works like any other.
  for (const char *key : {"k", ""})
  {
    ASSERT_TRUE(call(s.server, "set_attribute", std::string(R"({"key":")") + key + R"(","value":"v1"})").ok);
    ASSERT_TRUE(call(s.server, "set_attribute", std::string(R"({"key":")") + key + R"(","value":""})").ok);
    auto got = call(s.server, "get_attribute", std::string(R"({"key":")") + key + "\"}");
    ASSERT_TRUE(got.ok) << got.body;
    EXPECT_EQ(got.get<std::string>("value"), "");
  }
  wallet_rpc_server_test_access::restricted(s.server) = true;
  EXPECT_EQ(call(s.server, "get_attribute", R"({"key":"k"})").code, -7);
}

TEST(WalletRpcUserData, FreezeThawFrozen)
{
  served s;
  wallet2::transfer_details td;
  // Every byte of the image is 0x5c, so its hex form is "5c" 32 times, which is what own is built
  // to.
  std::memset(&td.m_key_image, 0x5c, sizeof(td.m_key_image));
  td.m_key_image_known = true;
  wallet2_test_access::transfers(*s.wallet).push_back(td);
  // Well formed, but the image of no output in the wallet, so it passes parsing and fails in the
  // lookup.
  const std::string ki(64, 'c');
  std::string own;
  for (int i = 0; i < 32; ++i)
    own += "5c";
  const std::string own_upper = "5C" + own.substr(2);

  struct
  {
    const char *method, *missing;
  } forms[] = {{"freeze", "Must specify key image to freeze"},
               {"thaw", "Must specify key image to thaw"},
               {"frozen", "Must specify key image to check if frozen"}};
  for (const auto &f : forms)
  {
    auto empty = call(s.server, f.method, R"({"key_image":""})");
    EXPECT_EQ(empty.code, -1);
    EXPECT_EQ(empty.message, f.missing);
    // These are 63 digits, 65 digits, and 64 characters with a non-hex pair at the end.
    for (const std::string &bad : {own.substr(1), own + "c", own.substr(2) + "zz"})
    {
      auto a = call(s.server, f.method, "{\"key_image\":\"" + bad + "\"}");
      EXPECT_EQ(a.code, -10) << f.method << " " << bad;
      EXPECT_EQ(a.message, "failed to parse key image");
    }
    auto unknown = call(s.server, f.method, "{\"key_image\":\"" + ki + "\"}");
    EXPECT_EQ(unknown.code, -1);
    EXPECT_EQ(unknown.message, "Key image not found");
  }

  EXPECT_TRUE(call(s.server, "freeze", "{\"key_image\":\"" + own + "\"}").ok);
  // Freezing an output that is already frozen succeeds, and the upper-case digit still names the
  // same image.
  EXPECT_TRUE(call(s.server, "freeze", "{\"key_image\":\"" + own_upper + "\"}").ok);
  EXPECT_TRUE(call(s.server, "frozen", "{\"key_image\":\"" + own + "\"}").get<bool>("frozen"));
  EXPECT_TRUE(call(s.server, "thaw", "{\"key_image\":\"" + own + "\"}").ok);
  // One thaw undoes both freezes: the state is a flag, not a count.
  EXPECT_FALSE(call(s.server, "frozen", "{\"key_image\":\"" + own + "\"}").get<bool>("frozen"));

  // A partial multisig image stops the lookup.
  wallet2_test_access::transfers(*s.wallet)[0].m_key_image_known = false;
  wallet2_test_access::transfers(*s.wallet)[0].m_key_image_partial = true;
  auto partial = call(s.server, "frozen", "{\"key_image\":\"" + own + "\"}");
  // An unknown image gives -1 too, so only the message tells the two cases apart.
  EXPECT_EQ(partial.code, -1);
  EXPECT_EQ(partial.message, "Transfer detail lookups are not allowed for multisig partial key images");

  wallet_rpc_server_test_access::restricted(s.server) = true;
  EXPECT_EQ(call(s.server, "freeze", "{\"key_image\":\"" + own + "\"}").code, -7);
  EXPECT_EQ(call(s.server, "thaw", "{\"key_image\":\"" + own + "\"}").code, -7);
  // The output is still marked partial, so this -1 comes from the lookup: frozen gets past the
  // restricted check that stops the other two with -7.
  EXPECT_EQ(call(s.server, "frozen", "{\"key_image\":\"" + own + "\"}").code, -1);
}
}  // namespace

namespace
{
// Reading the book and the URI methods serve in restricted mode and on a
// background wallet; changing the book does not.
TEST(WalletRpcAddressBook, ChecksPerMethod)
{
  // The numbers are the error codes expected in each mode. A 0 only means that the mode itself is
  // not the reason for a refusal; the call may still fail for its parameters, such as the address
  // "x". Listing the book is served in restricted mode but refused with -51 on a background
  // wallet.
  struct row
  {
    const char *method, *params;
    int restricted, background;
  } rows[] = {
      {"get_address_book", "{}", 0, -51},
      {"add_address_book", R"({"address":"x"})", -7, -51},
      {"edit_address_book", R"({"index":0})", -7, -51},
      {"delete_address_book", R"({"index":0})", -7, -51},
      {"make_uri", R"({"address":"x"})", 0, 0},
      {"parse_uri", R"({"uri":"x"})", 0, 0},
  };
  for (const row &r : rows)
  {
    served s;
    wallet_rpc_server_test_access::restricted(s.server) = true;
    const auto restricted = call(s.server, r.method, r.params);
    if (r.restricted)
      EXPECT_EQ(restricted.code, r.restricted) << r.method;
    else
      EXPECT_NE(restricted.code, -7) << r.method;
    // Cleared first, so that the background check is tested alone and -7 cannot hide -51.
    wallet_rpc_server_test_access::restricted(s.server) = false;
    wallet2_test_access::background_wallet(*s.wallet) = true;
    const auto background = call(s.server, r.method, r.params);
    if (r.background)
      EXPECT_EQ(background.code, r.background) << r.method;
    else
      EXPECT_NE(background.code, -51) << r.method;
  }
  // With no wallet open, even the URI methods, which neither mode refuses, give -13.
  wallet_rpc_server server;
  for (const row &r : rows)
    EXPECT_EQ(call(server, r.method, r.params).code, -13) << r.method;
}

TEST(WalletRpcAddresses, ValidateNeedsAWalletOnlyForItsOwnNetwork)
{
  wallet_rpc_server server;
  const auto own = call(server, "validate_address", R"({"address":"x"})");
  EXPECT_EQ(own.code, -13);
  EXPECT_EQ(own.message, "No wallet file");
  // With any_net_type the call needs no wallet, and a malformed address is a normal answer with
  // valid false, not an error.
  auto any = call(server, "validate_address", R"({"address":"x","any_net_type":true})");
  ASSERT_TRUE(any.ok) << any.body;
  EXPECT_FALSE(any.get<bool>("valid"));
}
}  // namespace
