// A fresh main-network wallet open in a service, with a node address that
// nothing answers on: trusted unless asked otherwise.
#pragma once

#include <memory>
#include <optional>

#include "hoxa/net/net_ssl.h"
#include "net/http.h"
#include "server_access.h"

namespace cold_test
{
struct served
{
  tools::wallet_rpc_server server;
  tools::wallet2 *wallet = nullptr;
  explicit served(bool trusted = true)
  {
    auto w = std::make_unique<tools::wallet2>(cryptonote::MAINNET, 1, true,
                                              std::make_unique<net::http::client_factory>());
    w->generate("", hoxa::wipeable_string("pw"));
    EXPECT_TRUE(w->set_daemon("127.0.0.1:1", std::nullopt, trusted,
                              hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, ""));
    wallet = w.get();
    server.set_wallet(w.release());
  }
};
}  // namespace cold_test
