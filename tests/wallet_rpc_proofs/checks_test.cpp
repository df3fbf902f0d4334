// The order of the opening checks of the proof, signature and multisig
// methods: each state fails several checks at once, so the answer shows
// which one comes first.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dns/local_dns.h"
#include "proofs_access.h"
#include "rpc_call.h"

namespace
{
using rpc_test::call;
using tools::wallet2_test_access;
using tools::wallet_rpc_server_test_access;

// Parameters that fail every check after the opening ones, so a reply past
// them is the method's own first refusal.
const std::map<std::string, std::string> k_params = {
    {"get_tx_key", R"({"txid":"zz"})"},
    {"check_tx_key", R"({"txid":"zz","tx_key":"","address":"bad"})"},
    {"get_tx_proof", R"({"txid":"zz","address":"bad"})"},
    {"check_tx_proof", R"({"txid":"zz","address":"bad","signature":"x"})"},
    {"get_spend_proof", R"({"txid":"zz"})"},
    {"check_spend_proof", R"({"txid":"zz","signature":"x"})"},
    {"get_reserve_proof", R"({"all":false,"account_index":5})"},
    {"check_reserve_proof", R"({"address":"bad","signature":"x"})"},
    {"sign", R"({"data":"d","signature_type":"Spend"})"},
    {"verify", R"({"data":"d","address":"bad","signature":"x"})"},
    {"is_multisig", "{}"},
    {"prepare_multisig", "{}"},
    {"make_multisig", R"({"multisig_info":[],"threshold":2,"password":"pw"})"},
    {"exchange_multisig_keys", R"({"multisig_info":[],"password":"pw"})"},
    {"export_multisig_info", "{}"},
    {"import_multisig_info", R"({"info":[]})"},
    {"sign_multisig", R"({"tx_data_hex":"zz"})"},
    {"submit_multisig", R"({"tx_data_hex":"zz"})"},
};

// none leaves the wallet as it was made; the other two go through make_multisig, which is passed
// true for ready and false for not_ready.
enum class msig
{
  none,
  not_ready,
  ready
};

struct server_state
{
  bool wallet = true, restricted = false, background = false, syncing = false, watch_only = false;
  msig multisig = msig::none;
  // Has an effect only in rows with a multisig state, since it is passed to make_multisig and that
  // call is skipped for msig::none.
  bool enabled = true;
};

const std::string k_restricted = "Command unavailable in restricted mode.";
const std::string k_background = "This command is disabled for background wallets.";
const std::string k_syncing =
    "This command is disabled while background syncing. Stop background syncing to use this command.";
const std::string k_not_multisig = "This wallet is not multisig";
const std::string k_not_ready = "This wallet is multisig, but not yet finalized";
const std::string k_disabled =
    "This wallet is multisig, and multisig is disabled. Multisig is an experimental feature and may have bugs. "
    "Things that could go wrong include: funds sent to a multisig wallet can't be spent at all, can only be spent "
    "with the participation of a malicious group member, or can be stolen by a malicious group member. You can "
    "enable it by running this once in ostrel-wallet-cli: set enable-multisig-experimental 1";

struct expected
{
  // Zero stands for success: the loop then asks for a.ok and does not look at the message.
  std::int64_t code;
  std::string message;  // empty: not compared
};

struct check_case
{
  const char *what;
  server_state state;
  // A method missing from a row is not called in that state; the others are called in this order,
  // all on the same wallet.
  std::vector<std::pair<std::string, expected>> answers;
};

// Builds the rows at run time, because the answers of the "no wallet" row are filled in from
// k_params once the table exists.
std::vector<check_case> cases()
{
  // Sorts the methods into two groups: those that answer -7 refuse before looking for a wallet,
  // the others pass on to -13.
  server_state restricted_closed;
  restricted_closed.wallet = false;
  restricted_closed.restricted = true;
  server_state closed;
  closed.wallet = false;
  server_state background;
  // Everything is wrong with this wallet at once. get_tx_key answers -51 and not -52, so the
  // background check comes before the syncing one; export_multisig_info says not finalized, -31,
  // before disabled, -48; exchange_multisig_keys accepts an unfinished wallet and so says -48.
  background.background = background.syncing = background.watch_only = true;
  background.multisig = msig::not_ready;
  background.enabled = false;
  server_state syncing;
  syncing.syncing = true;
  server_state watch_only;
  // Also a background wallet, so that -29 from prepare_multisig and make_multisig shows the
  // watch-only check ahead of the background one.
  watch_only.watch_only = watch_only.background = true;
  server_state disabled;
  // Fully set up apart from the enabling flag, so -48 has to appear before the empty info lists or
  // the bad hex are looked at.
  disabled.multisig = msig::ready;
  disabled.enabled = false;
  server_state ready;
  // The disabled wallet with the flag left on: the same requests now get as far as -33 for empty
  // lists and -26 for "zz".
  ready.multisig = msig::ready;
  // Enabled, unlike the background state: exchange_multisig_keys gets through to its count check,
  // since it is the step that finishes such a wallet, while an export still has to wait.
  server_state not_ready;
  not_ready.multisig = msig::not_ready;

  // Answers that several methods share. bad_txid and bad_address are caused by the parameters in
  // k_params and mean that the opening checks let the call through.
  const expected denied{-7, k_restricted}, no_file{-13, "No wallet file"}, bad_txid{-8, "TX ID has invalid format"},
      bad_address{-2, "Invalid address"};
  std::vector<check_case> out = {
      // The three that hand out secrets or spend-key signatures refuse like "sign";
      // the checking methods stay open.
      {"restricted without a wallet",
       restricted_closed,
       {{"get_tx_key", denied},
        {"get_spend_proof", denied},
        {"get_reserve_proof", denied},
        {"sign", denied},
        {"verify", denied},
        {"check_tx_key", no_file},
        {"get_tx_proof", no_file},
        {"check_tx_proof", no_file},
        {"check_spend_proof", no_file},
        {"check_reserve_proof", no_file},
        {"is_multisig", no_file},
        {"prepare_multisig", denied},
        {"make_multisig", denied},
        {"exchange_multisig_keys", denied},
        {"export_multisig_info", denied},
        {"import_multisig_info", denied},
        {"sign_multisig", denied},
        {"submit_multisig", denied}}},
      {"no wallet", closed, {}},
      {"background wallet, syncing, watch-only, multisig not ready and disabled",
       background,
       {{"get_tx_key", {-51, k_background}},
        {"get_tx_proof", {-51, k_background}},
        {"get_reserve_proof", {-51, k_background}},
        {"sign", {-51, k_background}},
        {"check_tx_key", bad_txid},
        {"check_tx_proof", bad_txid},
        {"get_spend_proof", bad_txid},
        {"check_spend_proof", bad_txid},
        {"check_reserve_proof", bad_address},
        {"verify", {-2, ""}},
        {"is_multisig", {0, ""}},
        {"prepare_multisig", {-28, "This wallet is already multisig"}},
        {"make_multisig", {-28, "This wallet is already multisig"}},
        {"exchange_multisig_keys", {-48, k_disabled}},
        {"export_multisig_info", {-31, k_not_ready}},
        {"import_multisig_info", {-31, k_not_ready}},
        {"sign_multisig", {-31, k_not_ready}},
        {"submit_multisig", {-31, k_not_ready}}}},
      {"background syncing",
       syncing,
       {{"get_tx_key", {-52, k_syncing}},
        {"get_tx_proof", {-52, k_syncing}},
        {"get_reserve_proof", {-52, k_syncing}},
        {"sign", {-52, k_syncing}},
        {"prepare_multisig", {-52, k_syncing}},
        {"make_multisig", {-52, k_syncing}},
        {"exchange_multisig_keys", {-31, k_not_multisig}},
        {"export_multisig_info", {-31, k_not_multisig}},
        {"import_multisig_info", {-31, k_not_multisig}},
        {"sign_multisig", {-31, k_not_multisig}},
        {"submit_multisig", {-31, k_not_multisig}}}},
      {"watch-only before background",
       watch_only,
       {{"prepare_multisig", {-29, "wallet is watch-only and cannot be made multisig"}},
        {"make_multisig", {-29, "wallet is watch-only and cannot be made multisig"}}}},
      {"ready but disabled: before counts and hex",
       disabled,
       {{"exchange_multisig_keys", {-48, k_disabled}},
        {"export_multisig_info", {-48, k_disabled}},
        {"import_multisig_info", {-48, k_disabled}},
        {"sign_multisig", {-48, k_disabled}},
        {"submit_multisig", {-48, k_disabled}},
        {"is_multisig", {0, ""}}}},
      {"ready and enabled: the method's own checks",
       ready,
       {{"exchange_multisig_keys", {-33, "Needs multisig info from more participants"}},
        {"import_multisig_info", {-33, "Needs multisig export info from more participants"}},
        {"sign_multisig", {-26, "Failed to parse hex."}},
        {"submit_multisig", {-26, "Failed to parse hex."}}}},
      {"not ready: the exchange goes on, the rest wait",
       not_ready,
       {{"exchange_multisig_keys", {-33, "Needs multisig info from more participants"}},
        {"export_multisig_info", {-31, k_not_ready}}}},
  };
  // out[1] has to be the "no wallet" row: a row put in before it would move this to the wrong one.
  // Filling from the map gives all 18 methods the same expectation, -13.
  for (const auto &p : k_params)
    out[1].answers.push_back({p.first, no_file});
  return out;
}

TEST(WalletRpcProofChecks, EachMethodAnswersItsFirstFailingCheck)
{
  // "verify" may look a name up: the resolver must meet the local server first.
  REQUIRE_LOCAL_DNS();
  // The vector returned by cases() lives until the loop ends, so c may refer into it.
  for (const check_case &c : cases())
  {
    // None of the rows lets a call change the wallet, so one serves the whole row.
    proofs_test::served w;
    tools::wallet_rpc_server empty;
    for (const auto &[method, want] : c.answers)
    {
      SCOPED_TRACE(std::string(c.what) + ": " + method);
      tools::wallet_rpc_server &server = c.state.wallet ? w.server : empty;
      // The state is set again before each call, so a row does not depend on what the call before
      // left in these flags.
      wallet_rpc_server_test_access::restricted(server) = c.state.restricted;
      wallet2_test_access::background_wallet(*w.wallet) = c.state.background;
      wallet2_test_access::background_syncing(*w.wallet) = c.state.syncing;
      wallet2_test_access::watch_only(*w.wallet) = c.state.watch_only;
      // Nothing here turns a multisig wallet back, so rows with msig::none rely on the wallet
      // being new for each row.
      if (c.state.multisig != msig::none)
        wallet2_test_access::make_multisig(*w.wallet, 2, 3, c.state.multisig == msig::ready, c.state.enabled);
      // at() throws for a name that k_params lacks, so a misspelt row fails instead of sending an
      // empty request.
      const auto a = call(server, method, k_params.at(method));
      EXPECT_EQ(a.code, want.code) << a.body;
      if (want.code == 0)
      {
        EXPECT_TRUE(a.ok) << a.body;
      }
      else if (!want.message.empty())
      {
        EXPECT_EQ(a.message, want.message);
      }
    }
  }
}

// Every one of the 18 names is bound: none answers as unknown.
TEST(WalletRpcProofChecks, AllNamesAreBound)
{
  for (const auto &p : k_params)
  {
    SCOPED_TRACE(p.first);
    // A server without a wallet is enough, since its names are bound from the start.
    tools::wallet_rpc_server server;
    EXPECT_TRUE(server.is_bound(p.first));
  }
}

// "prepare_multisig" keeps the client's choice even when it then refuses.
TEST(WalletRpcProofChecks, PrepareSetsTheFlagBeforeTheWatchOnlyCheck)
{
  proofs_test::served w;
  // Starts from off, so that finding the flag on afterwards proves the refused call set it.
  w.wallet->enable_multisig(false);
  wallet2_test_access::watch_only(*w.wallet) = true;
  const auto a = call(w.server, "prepare_multisig", R"({"enable_multisig_experimental":true})");
  EXPECT_EQ(a.code, -29) << a.body;
  EXPECT_TRUE(w.wallet->is_multisig_enabled());

  // The counterpart: a wallet that is already multisig is refused with -28 before the flag is set,
  // so it stays off. Together the two halves place the setting after the multisig check and ahead
  // of the watch-only one.
  proofs_test::served m;
  m.wallet->enable_multisig(false);
  wallet2_test_access::make_multisig(*m.wallet, 2, 3, true, false);
  EXPECT_EQ(call(m.server, "prepare_multisig", R"({"enable_multisig_experimental":true})").code, -28);
  EXPECT_FALSE(m.wallet->is_multisig_enabled());
}
}  // namespace
