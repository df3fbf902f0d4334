// Reaches the service's and the wallet's private state for this test program.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "hoxa/net/http_client.h"
#include "hoxa/wipeable_string.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace tools
{
// Hands out references into the wallet's own members, so a test can set a state as well as read
// it. It can reach private members only as a friend of wallet2, so its name and namespace must
// stay as they are.
struct wallet2_test_access
{
  static bool &background_wallet(wallet2 &w) { return w.m_is_background_wallet; }
  static bool &background_syncing(wallet2 &w) { return w.m_background_syncing; }
  static bool &watch_only(wallet2 &w) { return w.m_watch_only; }
  static bool &multisig(wallet2 &w) { return w.m_multisig; }
  static hw::device::device_type &device_type(wallet2 &w) { return w.m_key_device_type; }
  static std::vector<wallet2::transfer_details> &transfers(wallet2 &w) { return w.m_transfers; }
  static auto &key_images(wallet2 &w) { return w.m_key_images; }
  static auto &subaddresses(wallet2 &w) { return w.m_subaddresses; }
};

// The two background accessors dereference the service's wallet and so need one to be open;
// wallet() gives null when none is.
struct wallet_rpc_server_test_access
{
  static bool &restricted(wallet_rpc_server &s) { return s.m_restricted_mode; }
  static std::string &wallet_dir(wallet_rpc_server &s) { return s.m_wallet_directory; }
  static wallet2 *wallet(wallet_rpc_server &s) { return s.m_wallet.get(); }
  static bool stop_requested(wallet_rpc_server &s) { return s.m_stop_requested; }
  // Passes on a bare pointer, so the caller's map must outlive the service's use of it.
  static void options(wallet_rpc_server &s, const boost::program_options::variables_map *vm) { s.m_options = vm; }
  static bool &background_wallet(wallet_rpc_server &s) { return wallet2_test_access::background_wallet(*s.m_wallet); }
  static bool &background_syncing(wallet_rpc_server &s)
  {
    return wallet2_test_access::background_syncing(*s.m_wallet);
  }

  // A main-network wallet without keys or files.
  static std::unique_ptr<wallet2> new_wallet()
  {
    struct factory : hoxa::net_utils::http::http_client_factory
    {
      std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
      {
        return std::make_unique<hoxa::net_utils::http::http_simple_client>();
      }
    };
    return std::make_unique<wallet2>(cryptonote::MAINNET, 1, true, std::make_unique<factory>());
  }
};
}  // namespace tools

namespace rpc_test
{
// A fresh main-network wallet open in a service, for calls that need no node.
struct served
{
  tools::wallet_rpc_server server;
  // Borrowed: the service owns the wallet after set_wallet, so this is valid only while the
  // service keeps that wallet.
  tools::wallet2 *wallet = nullptr;
  served()
  {
    auto w = tools::wallet_rpc_server_test_access::new_wallet();
    w->generate("", hoxa::wipeable_string("pw"));
    // Taken before release() below, which leaves w empty.
    wallet = w.get();
    server.set_wallet(w.release());
  }

  // A chain of `height` made-up block ids.
  void set_height(std::uint64_t height)
  {
    // Clearing first lets a test lower the height too; a height of 0 leaves an empty chain.
    wallet->m_blockchain.clear();
    for (std::uint64_t h = 0; h < height; ++h)
    {
      // The first eight bytes hold the height, so no two ids are equal, and the 1 in the last byte
      // keeps the id at height 0 from being all zero.
      crypto::hash id{};
      std::memcpy(id.data, &h, sizeof(h));
      id.data[31] = 1;
      wallet->m_blockchain.push_back(id);
    }
  }
};
}  // namespace rpc_test
