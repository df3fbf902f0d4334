// The order of the opening checks of the payment and staking methods, and
// the destination checks they share.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/tx_extra.h"
#include "dns/local_dns.h"
#include "openalias_zones.h"
#include "rpc_call.h"
#include "server_access.h"

namespace
{
using rpc_test::call;
using tools::wallet2_test_access;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;

// names() copies from this array by a count given apart from it, 6 in each use below, so a name
// added here goes untested until those counts grow with it.
const char *const k_payment_names[] = {"transfer",        "transfer_split", "sweep_dust",
                                       "sweep_unmixable", "sweep_all",      "sweep_single"};
const char *const k_staking_names[] = {"vorn_stakes", "vorn_prepare_stake", "vorn_prepare_withdrawal"};
// Sixty-four hex digits are the 32 bytes of a key image, the length that the 63- and 66-digit rows
// miss on either side.
const std::string k_key_image(64, '1');

// An empty address stands for the wallet's own.
struct request_parts
{
  std::string address;
  int unlock_time = 0;
  int outputs = 1;
  std::string key_image = k_key_image;
};

// The call's parameters, each method taking the parts it has.
std::string params_for(const std::string &method, const request_parts &p)
{
  // The leading comma lets this piece follow an earlier member. with_unlock in the first test must
  // list the same methods that append it here, as the others send no unlock time to be refused.
  const std::string unlock = ",\"unlock_time\":" + std::to_string(p.unlock_time);
  if (method == "transfer" || method == "transfer_split")
    return "{\"destinations\":[{\"amount\":1,\"address\":\"" + p.address + "\"}]" + unlock + "}";
  if (method == "sweep_all")
    return "{\"address\":\"" + p.address + "\",\"outputs\":" + std::to_string(p.outputs) + unlock + "}";
  if (method == "sweep_single")
    return "{\"address\":\"" + p.address + "\",\"outputs\":" + std::to_string(p.outputs) + unlock +
           ",\"key_image\":\"" + p.key_image + "\"}";
  if (method == "vorn_prepare_stake")
    return R"({"amount":100000000,"term_days":30})";
  if (method == "vorn_prepare_withdrawal")
    return "{\"deposit_txid\":\"" + std::string(64, 'a') + "\",\"output_index\":0}";
  // Reached by sweep_dust and sweep_unmixable, and also by a name misspelt in a row, which would
  // then send an empty object.
  return "{}";
}

struct server_state
{
  // With wallet false the call goes to a server that holds none, while the wallet flags are still
  // written to the unused one. multisig_off makes the wallet multisig and leaves the enabling flag
  // as a new wallet has it, which the multisig rows expect to be off.
  bool wallet = true, restricted = false, background = false, syncing = false, multisig_off = false;
};

struct check_case
{
  const char *what;
  server_state state;
  request_parts parts;
  std::vector<std::string> methods;
  std::int64_t code;
  std::string message;  // empty: not compared
};

// Joins name arrays into one vector, pairing each list with the size at the same position, because
// an array passed as a pointer no longer carries its length. names({k_payment_names,
// k_staking_names}, {6, 3}) gives nine names, payments first. The caller must give a size for each
// list, none larger than its array.
std::vector<std::string> names(std::initializer_list<const char *const *> lists, std::initializer_list<std::size_t> sizes)
{
  std::vector<std::string> out;
  auto s = sizes.begin();
  for (const char *const *list : lists)
    out.insert(out.end(), list, list + *s++);
  return out;
}

TEST(WalletRpcPayChecks, EachMethodAnswersItsFirstFailingCheck)
{
  REQUIRE_LOCAL_DNS();
  const auto payments = names({k_payment_names}, {6});
  const auto staking = names({k_staking_names}, {3});
  const auto all = names({k_payment_names, k_staking_names}, {6, 3});
  const std::vector<std::string> with_unlock = {"transfer", "transfer_split", "sweep_all", "sweep_single"};
  const std::string restricted = "Command unavailable in restricted mode.";
  const std::string staking_denied = "This command requires the local VORN staking devnet wallet";
  const std::string multisig_text = "This wallet is multisig, and multisig is disabled. Multisig is an "
                                    "experimental feature and may have bugs. Things that could go wrong include: "
                                    "funds sent to a multisig wallet can't be spent at all, can only be spent with "
                                    "the participation of a malicious group member, or can be stolen by a "
                                    "malicious group member. You can enable it by running this once in "
                                    "ostrel-wallet-cli: set enable-multisig-experimental 1";
  // unlock1 and no_outputs are copies of this one and keep the bad address: when unlock1 is
  // answered with -50, the unlock check is known to come before the address check, which would
  // have said -2.
  request_parts bad;
  bad.address = "bad";
  request_parts unlock1 = bad;
  unlock1.unlock_time = 1;
  request_parts no_outputs = bad;
  no_outputs.outputs = 0;
  // The image rows leave the address empty, so the loop fills in the wallet's own and the request
  // gets as far as the key image. 63 digits are not whole bytes; 66 are 33 whole bytes, one more
  // than a key image has.
  request_parts short_image;
  short_image.key_image = std::string(63, '1');
  request_parts long_image;
  long_image.key_image = std::string(66, '1');

  server_state open_state;
  server_state restricted_state;
  restricted_state.restricted = true;
  // Fails two checks at once: the rows expect -7 and not -13, so the restriction is tested before
  // the wallet is looked for.
  server_state restricted_closed = restricted_state;
  restricted_closed.wallet = false;
  server_state closed;
  closed.wallet = false;
  server_state background;
  background.background = true;
  server_state syncing;
  syncing.syncing = true;
  server_state multisig;
  multisig.multisig_off = true;
  // Multisig and background together show two orders: -50 comes before both, and without an unlock
  // time -48 comes before -51.
  server_state multisig_background = multisig;
  multisig_background.background = true;
  server_state everything;
  everything.restricted = everything.background = everything.syncing = everything.multisig_off = true;

  // Each row's request would fail every later check too, so the answer shows which check came first.
  const check_case cases[] = {
      {"restricted", everything, unlock1, payments, -7, restricted},
      {"restricted staking", everything, {}, staking, -7, staking_denied},
      {"restricted without a wallet", restricted_closed, unlock1, payments, -7, restricted},
      {"restricted staking without a wallet", restricted_closed, {}, staking, -7, staking_denied},
      {"no wallet", closed, unlock1, all, -13, "No wallet file"},
      {"unlock before multisig and background", multisig_background, unlock1, with_unlock, -50,
       "Transaction cannot have non-zero unlock time"},
      {"multisig before the background checks", multisig_background, bad, payments, -48, multisig_text},
      {"background wallet", background, {}, payments, -51, "This command is disabled for background wallets."},
      {"background syncing", syncing, {}, payments, -52,
       "This command is disabled while background syncing. Stop background syncing to use this command."},
      {"bad address", open_state, bad, {"transfer", "transfer_split", "sweep_all", "sweep_single"}, -2,
       "WALLET_RPC_ERROR_CODE_WRONG_ADDRESS: bad"},
      {"sweep_all: the address before the output count", open_state, no_outputs, {"sweep_all"}, -2, ""},
      {"sweep_single: the output count before multisig and the address", multisig, no_outputs, {"sweep_single"},
       -16, "Amount of outputs should be greater than 0."},
      {"sweep_single: 63-digit key image", open_state, short_image, {"sweep_single"}, -10,
       "failed to parse key image"},
      {"sweep_single: 66-digit key image", open_state, long_image, {"sweep_single"}, -10,
       "failed to parse key image"},
  };

  for (const check_case &c : cases)
    for (const std::string &method : c.methods)
    {
      SCOPED_TRACE(std::string(c.what) + ": " + method);
      // A new wallet for each method, so neither the flags nor the effects of one call reach the
      // next.
      rpc_test::served w;
      wallet_rpc_server empty;
      wallet_rpc_server &server = c.state.wallet ? w.server : empty;
      wallet_rpc_server_test_access::restricted(server) = c.state.restricted;
      wallet2_test_access::background_wallet(*w.wallet) = c.state.background;
      wallet2_test_access::background_syncing(*w.wallet) = c.state.syncing;
      wallet2_test_access::multisig(*w.wallet) = c.state.multisig_off;
      // The row is const and shared by its methods, while the own address differs with each new
      // wallet, so it is filled into a copy here.
      request_parts parts = c.parts;
      if (parts.address.empty())
        parts.address = w.wallet->get_account().get_public_address_str(cryptonote::MAINNET);
      const auto a = call(server, method, params_for(method, parts));
      EXPECT_EQ(a.code, c.code) << a.body;
      // The row on sweep_all without outputs leaves the message out and compares just the code: -2
      // rather than -16 shows that the address is parsed before the outputs are counted.
      if (!c.message.empty())
      {
        EXPECT_EQ(a.message, c.message);
      }
    }
}

// Destination checks, through "transfer" on a wallet without a node.
TEST(WalletRpcPayChecks, DestinationTable)
{
  // Must come before the first lookup, since the vornpay names below are to be answered by the
  // local test zones.
  REQUIRE_LOCAL_DNS();
  rpc_test::served w;
  const auto &keys = w.wallet->get_account().get_keys().m_account_address;
  const std::string own = cryptonote::get_account_address_as_str(cryptonote::MAINNET, false, keys);
  crypto::hash8 pid{};
  pid.data[0] = 7;
  const std::string integrated = cryptonote::get_account_integrated_address_as_str(cryptonote::MAINNET, keys, pid);
  // The same keys under another network's prefix, so the network is the one thing wrong with this
  // address.
  const std::string testnet = cryptonote::get_account_address_as_str(cryptonote::TESTNET, false, keys);
  // Builds one destination object; rows join several with commas and the test adds the brackets,
  // so the empty row sends an empty list.
  const auto one = [](const std::string &address, int amount = 1) {
    return "{\"amount\":" + std::to_string(amount) + ",\"address\":\"" + address + "\"}";
  };
  struct
  {
    const char *what;
    std::string destinations;
    // An integrated address carries an id of its own, so it clashes with one given here just as
    // two integrated addresses clash with each other.
    std::string payment_id;
    std::int64_t code;
    std::string message;
  } cases[] = {
      {"empty list with an id", "", "1234567890abcdef", -20, "Transaction has no destination"},
      {"an id alone", one(own), "1234567890abcdef", -5,
       "Standalone payment IDs are obsolete. Use subaddresses or integrated addresses instead"},
      {"an id that is not hex", one(own), "zz", -5,
       "Standalone payment IDs are obsolete. Use subaddresses or integrated addresses instead"},
      {"integrated plus an id", one(integrated), "1234567890abcdef", -5,
       "A single payment id is allowed per transaction"},
      {"two integrated", one(integrated) + "," + one(integrated), "", -5,
       "A single payment id is allowed per transaction"},
      {"a test-network address", one(testnet), "", -2, "WALLET_RPC_ERROR_CODE_WRONG_ADDRESS: " + testnet},
      {"a name without DNSSEC", one("mal@vornpay"), "", -2, "Invalid DNSSEC for mal@vornpay"},
      {"a name from an unsigned zone", one("bob@plain.vornpay"), "", -2, "Invalid DNSSEC for bob@plain.vornpay"},
      {"a name without an address", one("carol@vornpay"), "", -2, "WALLET_RPC_ERROR_CODE_WRONG_ADDRESS: carol@vornpay"},
      {"the first bad one ends the check", one("bad") + "," + one(testnet), "", -2,
       "WALLET_RPC_ERROR_CODE_WRONG_ADDRESS: bad"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    const auto a = call(w.server, "transfer",
                        "{\"destinations\":[" + c.destinations + "],\"payment_id\":\"" + c.payment_id + "\"}");
    EXPECT_EQ(a.code, c.code) << a.body;
    EXPECT_EQ(a.message, c.message);
  }
}

// Calls validate_transfer directly instead of going through JSON, so that the parsed destinations
// and the extra bytes can be looked at. A name and an integrated address go in together, which
// shows both kinds resolved in order and the single id moved into extra.
TEST(WalletRpcPayChecks, DestinationsKeepTheClientsTextAndOneIdInExtra)
{
  REQUIRE_LOCAL_DNS();
  rpc_test::served w;
  const auto &keys = w.wallet->get_account().get_keys().m_account_address;
  crypto::hash8 pid{};
  // Eight different bytes, 0x10 to 0x17, so a reversed or shortened id would not compare equal.
  for (unsigned i = 0; i < 8; ++i)
    pid.data[i] = static_cast<char>(0x10 + i);
  const std::string integrated = cryptonote::get_account_integrated_address_as_str(cryptonote::MAINNET, keys, pid);
  std::list<tools::wallet_rpc::transfer_destination> in(2);
  in.front() = {5, "ann@vornpay"};
  in.back() = {0, integrated};
  std::vector<cryptonote::tx_destination_entry> dsts;
  std::vector<std::uint8_t> extra;
  hoxa::json_rpc::error er{};
  // Amounts are the wallet's to refuse: 0 passes here.
  ASSERT_TRUE(w.server.validate_transfer(in, "", dsts, extra, true, er)) << er.message;
  ASSERT_EQ(dsts.size(), 2u);

  cryptonote::address_parse_info ann{};
  // The address that ann's record is expected to give, parsed to keys so that it compares with the
  // resolved destination.
  ASSERT_TRUE(cryptonote::get_account_address_from_str(ann, cryptonote::MAINNET, oatest::address('a', cryptonote::MAINNET)));
  EXPECT_EQ(dsts[0].address_text, "ann@vornpay");
  EXPECT_EQ(dsts[0].addr, ann.address);
  EXPECT_EQ(dsts[0].amount, 5u);
  EXPECT_FALSE(dsts[0].is_integrated);
  EXPECT_EQ(dsts[1].address_text, integrated);
  EXPECT_EQ(dsts[1].addr, keys);
  EXPECT_EQ(dsts[1].amount, 0u);
  EXPECT_TRUE(dsts[1].is_integrated);
  EXPECT_FALSE(dsts[1].is_subaddress);

  // One extra-nonce field: tag 2, length 9, the encrypted-id tag 1, the id.
  std::vector<std::uint8_t> expected = {2, 9, 1};
  // The length 9 counts the inner tag and the eight id bytes, so the whole field is 11 bytes.
  // Comparing all of extra also shows that nothing else was added and that the id is still in
  // clear at this stage.
  expected.insert(expected.end(), pid.data, pid.data + 8);
  EXPECT_EQ(extra, expected);
}
}  // namespace
