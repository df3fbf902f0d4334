// Gives a closed wallet file a message store of its own, as a multisig
// member's client sets one up: the service has no call that starts one, yet
// opens and stores the wallets that have it.
//   wallet_message_store_setup WALLET PASSWORD
#include <exception>
#include <iostream>
#include <memory>

#include "net/http.h"
#include "wallet/multisig/mms/message_store.h"
#include "wallet/wallet2.h"

int main(int argc, char **argv)
{
  if (argc != 3)
  {
    std::cerr << "usage: wallet_message_store_setup WALLET PASSWORD" << std::endl;
    return 2;
  }
  try
  {
    tools::wallet2 w(cryptonote::MAINNET, 1, true, std::make_unique<net::http::client_factory>());
    w.load(argv[1], hoxa::wipeable_string(argv[2]));
    w.get_message_store().init(w.get_multisig_wallet_state(), "me", "BM-me", 2, 2);
    w.store();
  }
  catch (const std::exception &e)
  {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  return 0;
}
