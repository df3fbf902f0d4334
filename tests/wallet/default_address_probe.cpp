#include <iostream>

#include "wallet/wallet2.h"

int main()
{
  std::cout << "[" << tools::wallet2::get_default_daemon_address() << "]" << std::endl;
  return 0;
}
