// Reaches the service's and the wallet's private state for this test program.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "hoxa/net/http_client.h"
#include "hoxa/wipeable_string.h"
#include "multisig/multisig.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace tools
{
// Lets tests read and set private members of the wallet and the service through static calls. The
// flag and container accessors return references, so a test can put a wallet into a state directly
// instead of reaching it through requests. A served object then supplies the pair to work on:
// requests go in through its server, while its wallet pointer looks at the same wallet from
// behind.
struct wallet2_test_access
{
  static bool &background_wallet(wallet2 &w) { return w.m_is_background_wallet; }
  static bool &background_syncing(wallet2 &w) { return w.m_background_syncing; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool &trusted_daemon(wallet2 &w) { return w.m_trusted_daemon; }
  static std::vector<wallet2::transfer_details> &transfers(wallet2 &w) { return w.m_transfers; }
  static auto &key_images(wallet2 &w) { return w.m_key_images; }

  // Multisig state as the wallet keeps it: M of N signers, ready or one round short.
  static void make_multisig(wallet2 &w, std::uint32_t threshold, std::uint32_t signers, bool ready, bool enabled)
  {
    w.m_multisig = true;
    w.m_multisig_threshold = threshold;
    // The signers are value-initialised keys, so only their number means anything here.
    w.m_multisig_signers.assign(signers, crypto::public_key{});
    const std::uint32_t rounds = multisig::multisig_setup_rounds_required(signers, threshold);
    // Not ready means exactly one round short of what this threshold and signer count require.
    w.m_multisig_rounds_passed = ready ? rounds : rounds - 1;
    w.enable_multisig(enabled);
  }
};

struct wallet_rpc_server_test_access
{
  static bool &restricted(wallet_rpc_server &s) { return s.m_restricted_mode; }
  static bool commit_each(wallet_rpc_server &s, const std::vector<wallet2_records::pending_tx> &ptx_vector,
                          std::list<std::string> &hashes, int code, const std::string &prefix,
                          hoxa::json_rpc::error &er)
  {
    return s.commit_each(ptx_vector, hashes, code, prefix, er);
  }
};
}  // namespace tools

namespace proofs_test
{
// Gives the wallet something to build its HTTP clients from, though calls on a served wallet are
// meant to need no node.
struct simple_factory : hoxa::net_utils::http::http_client_factory
{
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    return std::make_unique<hoxa::net_utils::http::http_simple_client>();
  }
};

// A fresh main-network wallet open in a service, for calls that need no node.
struct served
{
  tools::wallet_rpc_server server;
  tools::wallet2 *wallet = nullptr;
  served()
  {
    auto w = std::make_unique<tools::wallet2>(cryptonote::MAINNET, 1, true, std::make_unique<simple_factory>());
    w->generate("", hoxa::wipeable_string("pw"));
    // The raw pointer must be taken before release(), which leaves w empty.
    wallet = w.get();
    server.set_wallet(w.release());
  }
  std::string address() const { return wallet->get_account().get_public_address_str(cryptonote::MAINNET); }
};
}  // namespace proofs_test
