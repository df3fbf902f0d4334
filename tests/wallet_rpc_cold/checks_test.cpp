// The order of the opening checks of the cold-signing and export methods, and
// what each refuses of its parameters before the wallet is touched.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cold_served.h"
#include "rpc_call.h"

namespace
{
using rpc_test::call;
using tools::wallet2_test_access;
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;

// The names checked by the first test. Each entry gets one expected row per case and one call, so
// a name added here needs its own parameters in failing_params too, or it is called with "{}".
const std::vector<std::string> k_all = {"sign_transfer",  "describe_transfer", "submit_transfer",  "export_outputs",
                                        "import_outputs", "export_key_images", "import_key_images"};

// Parameters that fail after every opening check: the answer shows which check came first.
std::string failing_params(const std::string &method)
{
  // "abc" has an odd number of digits, so it cannot be decoded and the method answers -26. In the
  // order table a -26 therefore means that no opening check stopped the call.
  if (method == "sign_transfer")
    return R"({"unsigned_txset":"abc"})";
  if (method == "describe_transfer")
    return R"({"unsigned_txset":"abc"})";
  if (method == "submit_transfer")
    return R"({"tx_data_hex":"abc"})";
  if (method == "import_outputs")
    return R"({"outputs_data_hex":"abc"})";
  // A count of 0 is refused with -1. The order table expects other codes for this method in its
  // background and syncing rows, so a lost opening check shows as -1 there.
  if (method == "export_outputs")
    return R"({"count":0})";
  if (method == "import_key_images")
    return R"({"signed_key_images":[{"key_image":"ab","signature":""}]})";
  // This is what export_key_images gets. It has no parameter that must fail: on an empty wallet
  // "{}" succeeds, so a lost check shows as a success where the table expects an error.
  return "{}";
}

struct server_state
{
  // The defaults describe an open, unrestricted wallet with a trusted node, so a state needs to
  // name just what differs. The flag multisig_off marks the wallet as multisig; the setting that
  // would enable multisig is left as it was generated.
  bool wallet = true, restricted = false, background = false, syncing = false, device = false, watch_only = false,
       multisig_off = false, untrusted = false;
};

// Writes the flags straight into the server and wallet through the test accessors, and must run
// before the call. Two flags are not handled here: untrusted goes to the constructor of served,
// and wallet decides which server is called.
void apply(cold_test::served &w, const server_state &s)
{
  wallet_rpc_server_test_access::restricted(w.server) = s.restricted;
  wallet2_test_access::background_wallet(*w.wallet) = s.background;
  wallet2_test_access::background_syncing(*w.wallet) = s.syncing;
  wallet2_test_access::watch_only(*w.wallet) = s.watch_only;
  wallet2_test_access::multisig(*w.wallet) = s.multisig_off;
  // Set only on demand, so that in the other cases the wallet keeps the device type it was
  // generated with.
  if (s.device)
    wallet2_test_access::device_type(*w.wallet) = hw::device::TYPE_LEDGER;
}

// One expected answer. Code and message are both compared, because two different checks can share
// a code: the device check and the trusted-node check both answer -1.
struct expectation
{
  std::string method;
  std::int64_t code;
  std::string message;
};

// With several conditions failing at once, the code that comes back names the check that ran
// first. The parameters are bad as well, which shows where the opening checks end and the reading
// of parameters begins.
TEST(WalletRpcColdChecks, EachMethodAnswersItsFirstFailingCheck)
{
  const std::string restricted = "Command unavailable in restricted mode.";
  const std::string hw = "command not supported by HW wallet";
  const std::string trusted = "This command requires a trusted daemon.";
  const std::string watch_only = "command not supported by watch-only wallet";
  const std::string background = "This command is disabled for background wallets.";
  const std::string syncing =
      "This command is disabled while background syncing. Stop background syncing to use this command.";
  const std::string multisig =
      "This wallet is multisig, and multisig is disabled. Multisig is an experimental feature and may have bugs. "
      "Things that could go wrong include: funds sent to a multisig wallet can't be spent at all, can only be spent "
      "with the participation of a malicious group member, or can be stolen by a malicious group member. You can "
      "enable it by running this once in ostrel-wallet-cli: set enable-multisig-experimental 1";
  const std::string hex = "Failed to parse hex.";

  // The states are peeled one from the other. With everything set the answer is -7; clearing
  // restricted uncovers the device check, clearing device uncovers -29 for watch-only wallets, and
  // clearing untrusted and then watch_only leaves the multisig and background checks.
  server_state everything;
  everything.restricted = everything.background = everything.syncing = everything.device = everything.watch_only =
      everything.multisig_off = everything.untrusted = true;
  server_state closed;
  closed.wallet = false;
  server_state restricted_closed = closed;
  restricted_closed.restricted = true;
  server_state no_device = everything;
  no_device.restricted = no_device.device = false;
  server_state trusted_node = no_device;
  trusted_node.untrusted = false;
  server_state spend_keys = trusted_node;
  spend_keys.watch_only = false;
  // Both flags are set here on purpose: the expected -51 shows that the background check comes
  // before the syncing one. The -52 can be seen only with syncing set alone, as in the next state.
  server_state background_only;
  background_only.background = background_only.syncing = true;
  server_state syncing_only;
  syncing_only.syncing = true;

  // Fills one row per name in k_all with the same answer, as the starting point that with() then
  // corrects.
  auto each = [&](std::int64_t code, const std::string &message) {
    std::vector<expectation> out;
    for (const std::string &m : k_all)
      out.push_back({m, code, message});
    return out;
  };
  // Takes the rows by value and returns them, so calls can be nested and read from the inside out.
  // A method name that matches no row changes nothing and raises no error, so a misspelt name
  // leaves the general answer in place.
  auto with = [](std::vector<expectation> rows, const std::string &method, std::int64_t code,
                 const std::string &message) {
    for (expectation &e : rows)
      if (e.method == method)
        e = {method, code, message};
    return rows;
  };

  // Each case is a general answer with its exceptions. On a hardware device five methods answer -1
  // with the device text, export_key_images gets as far as -51, and import_key_images also answers
  // -1 but with the trusted-node text.
  const struct
  {
    const char *what;
    server_state state;
    std::vector<expectation> rows;
  } cases[] = {
      {"restricted", everything, each(-7, restricted)},
      {"restricted without a wallet", restricted_closed, each(-7, restricted)},
      {"no wallet", closed, each(-13, "No wallet file")},
      // Key images: no device check; the trusted-node check before the background ones.
      {"hardware device",
       [&] {
         // Everything but the restricted flag stays set, so the device check is the first one left
         // that can fire.
         server_state s = everything;
         s.restricted = false;
         return s;
       }(),
       with(with(each(-1, hw), "export_key_images", -51, background), "import_key_images", -1, trusted)},
      // Submitting makes no watch-only, multisig or background check.
      {"watch-only", no_device,
       with(with(with(with(with(each(-29, watch_only), "submit_transfer", -26, hex), "export_outputs", -51, background),
                          "import_outputs", -51, background),
                     "export_key_images", -51, background),
            "import_key_images", -1, trusted)},
      {"trusted watch-only", trusted_node,
       with(with(with(with(with(each(-29, watch_only), "submit_transfer", -26, hex), "export_outputs", -51, background),
                          "import_outputs", -51, background),
                     "export_key_images", -51, background),
            "import_key_images", -51, background)},
      // Describing a multisig set is not refused for the multisig setting.
      {"multisig disabled", spend_keys,
       with(with(each(-51, background), "sign_transfer", -48, multisig), "submit_transfer", -26, hex)},
      {"background wallet", background_only, with(each(-51, background), "submit_transfer", -26, hex)},
      {"background syncing", syncing_only, with(each(-52, syncing), "submit_transfer", -26, hex)},
  };

  for (const auto &c : cases)
    for (const expectation &e : c.rows)
    {
      SCOPED_TRACE(std::string(c.what) + ": " + e.method);
      // A new wallet and server for each row, so that no flag or effect of one call reaches the
      // next. Trust is given here because it is passed to set_daemon while the wallet is being set
      // up.
      cold_test::served w(!c.state.untrusted);
      apply(w, c.state);
      // A server that was never given a wallet. It needs the restricted flag too: the case
      // "restricted without a wallet" calls this one and expects -7 rather than -13.
      wallet_rpc_server empty;
      wallet_rpc_server_test_access::restricted(empty) = c.state.restricted;
      wallet_rpc_server &server = c.state.wallet ? w.server : empty;
      const auto a = call(server, e.method, failing_params(e.method));
      EXPECT_EQ(a.code, e.code) << a.body;
      EXPECT_EQ(a.message, e.message);
    }
}

// Here the opening checks all pass, since the wallet has a trusted node and no flag set, so the
// parameters alone decide the answer.
TEST(WalletRpcColdChecks, ParameterRefusals)
{
  // The right lengths are 64 digits for a key image and 128 for a signature. The rows below are
  // one digit short or long, or hold a character that is no hex digit. The capital B shows that
  // upper case is accepted.
  const std::string image(64, 'a'), signature(128, 'B');
  // Pastes the texts in without escaping, so they must hold no quotes or backslashes.
  auto entry = [](const std::string &ki, const std::string &sig) {
    return "{\"key_image\":\"" + ki + "\",\"signature\":\"" + sig + "\"}";
  };
  // Two stages can refuse a set. Text that is not hex answers -26, while text that decodes to
  // something else answers with the method's own code. An absent set is empty text, which decodes
  // without error and fails at the second stage: -39 for signing, -40 for submitting.
  const struct
  {
    const char *what;
    std::string method;
    std::string params;
    std::int64_t code;
    std::string message;  // empty: not compared
  } cases[] = {
      {"sign: absent set", "sign_transfer", "{}", -39, "cannot load unsigned_txset"},
      {"sign: odd hex", "sign_transfer", R"({"unsigned_txset":"abc"})", -26, "Failed to parse hex."},
      {"sign: not a set", "sign_transfer", R"({"unsigned_txset":"00ff"})", -39, "cannot load unsigned_txset"},
      {"sign: a flag as text", "sign_transfer", R"({"unsigned_txset":"","export_raw":"true"})", -32602,
       "Invalid params"},
      {"describe: no set", "describe_transfer", "{}", -1, "no txset provided"},
      {"describe: the unsigned set wins", "describe_transfer", R"({"unsigned_txset":"00","multisig_txset":"zz"})", -39,
       "cannot load unsigned_txset"},
      {"describe: multisig odd hex", "describe_transfer", R"({"multisig_txset":"abc"})", -26, "Failed to parse hex."},
      {"describe: not a multisig set", "describe_transfer", R"({"multisig_txset":"00ff"})", -34,
       "cannot load multisig_txset"},
      {"submit: absent set", "submit_transfer", "{}", -40, "Failed to parse signed tx data."},
      {"submit: not a set", "submit_transfer", R"({"tx_data_hex":"0A0b"})", -40, "Failed to parse signed tx data."},
      {"import_outputs: 3 digits", "import_outputs", R"({"outputs_data_hex":"abc"})", -26, "Failed to parse hex."},
      // Absent decodes to nothing, which the wallet refuses through the mapping.
      {"import_outputs: absent", "import_outputs", "{}", -1, ""},
      {"export_outputs: count 0", "export_outputs", R"({"count":0})", -1, ""},
      {"export_outputs: incremental from 5", "export_outputs", R"({"start":5})", -1, ""},
      {"export_outputs: count past 32 bits", "export_outputs", R"({"count":4294967296})", -32602, "Invalid params"},
      {"export_outputs: negative start", "export_outputs", R"({"start":-1})", -32602, "Invalid params"},
      {"import_key_images: 65-digit key image in the third entry", "import_key_images",
       "{\"offset\":0,\"signed_key_images\":[" + entry(image, signature) + "," + entry(image, signature) + "," +
           entry(image + "a", signature) + "]}",
       -10, "failed to parse key image"},
      {"import_key_images: 63-digit key image", "import_key_images",
       "{\"signed_key_images\":[" + entry(image.substr(1), signature) + "]}", -10, "failed to parse key image"},
      {"import_key_images: not hex", "import_key_images",
       "{\"signed_key_images\":[" + entry(std::string(63, 'a') + "g", signature) + "]}", -10,
       "failed to parse key image"},
      {"import_key_images: 127-digit signature", "import_key_images",
       "{\"signed_key_images\":[" + entry(image, signature.substr(1)) + "]}", -9, "failed to parse signature"},
      {"import_key_images: a bad signature before a bad key image", "import_key_images",
       "{\"signed_key_images\":[" + entry(image, "") + "," + entry("", signature) + "]}", -9,
       "failed to parse signature"},
      {"import_key_images: a number for a key image", "import_key_images",
       R"({"signed_key_images":[{"key_image":5}]})", -32602, "Invalid params"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    cold_test::served w;
    const auto a = call(w.server, c.method, c.params);
    EXPECT_EQ(a.code, c.code) << a.body;
    // The rows without a message all expect -1, and there the code is the whole check.
    if (!c.message.empty())
    {
      EXPECT_EQ(a.message, c.message);
    }
  }
}

// Well-formed entries reach the wallet, which refuses them on a wallet
// without outputs: the entry checks above answered before it was asked.
TEST(WalletRpcColdChecks, WellFormedEntriesReachTheWallet)
{
  // The entry has the same lengths as the good ones in ParameterRefusals, but the answer is now -1
  // instead of -9 or -10, which places the refusal after the entry checks. The wording is left
  // open; it just must not be empty.
  cold_test::served w;
  const std::string entry = "{\"key_image\":\"" + std::string(64, 'a') + "\",\"signature\":\"" +
                            std::string(128, 'B') + "\"}";
  const auto a = call(w.server, "import_key_images", "{\"signed_key_images\":[" + entry + "]}");
  EXPECT_EQ(a.code, -1) << a.body;
  EXPECT_FALSE(a.message.empty());
}

TEST(WalletRpcColdChecks, EmptyWalletExports)
{
  // One wallet serves all the blocks below, so they run on shared state. That works because
  // importing an empty export leaves it without outputs.
  cold_test::served w;
  {
    auto a = call(w.server, "export_key_images", "{}");
    ASSERT_TRUE(a.ok) << a.body;
    EXPECT_EQ(a.get<std::uint32_t>("offset"), 0u);
    // An empty list is left out of the reply altogether, not written as "[]", so a client has to
    // accept that the member is missing.
    EXPECT_EQ(a.body.find("signed_key_images"), std::string::npos) << a.body;
  }
  // With "all" set, a start of 3 is accepted on a wallet without outputs, whereas a start of 5
  // without "all" is refused with -1 in ParameterRefusals.
  for (const std::string params : {"{}", R"({"all":true,"start":3})"})
  {
    SCOPED_TRACE(params);
    auto a = call(w.server, "export_outputs", params);
    ASSERT_TRUE(a.ok) << a.body;
    const std::string text = a.get<std::string>("outputs_data_hex");
    EXPECT_FALSE(text.empty());
    // The export is written in lower-case hex, although the import methods read upper case as
    // well.
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The same wallet takes its own empty export back: it holds no outputs.
    auto b = call(w.server, "import_outputs", "{\"outputs_data_hex\":\"" + text + "\"}");
    ASSERT_TRUE(b.ok) << b.body;
    EXPECT_EQ(b.get<std::uint64_t>("num_imported"), 0u);
  }
  {
    // Nothing to import asks the node nothing.
    auto a = call(w.server, "import_key_images", R"({"offset":0})");
    ASSERT_TRUE(a.ok) << a.body;
    EXPECT_EQ(a.get<std::uint64_t>("height"), 0u);
    EXPECT_EQ(a.get<std::uint64_t>("spent"), 0u);
    EXPECT_EQ(a.get<std::uint64_t>("unspent"), 0u);
  }
  {
    // "params" as a list: no declared default, "count" stays 0.
    hoxa::net_utils::http::http_request_info request;
    request.m_URI = "/json_rpc";
    request.m_http_method_str = "POST";
    request.m_body = R"({"jsonrpc":"2.0","id":1,"method":"export_outputs","params":[1]})";
    hoxa::net_utils::http::http_response_info response;
    hoxa::net_utils::connection_context_base context;
    w.server.handle_http_request(request, response, context);
    // The reply is searched as raw text, so the spaces must match the writer's layout. The comma
    // after -1 matters: without it a code such as -13 would match too.
    EXPECT_NE(response.m_body.find("\"code\": -1,"), std::string::npos) << response.m_body;
    EXPECT_NE(response.m_body.find("\"message\": \"Nothing requested\""), std::string::npos) << response.m_body;
  }
}
}  // namespace
