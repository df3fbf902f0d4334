// Link-time seam around the client's address setter: keeps the last address
// and TLS options a wallet handed to its node client.
#pragma once

#include <string>

#include "hoxa/net/net_ssl.h"

namespace tls_seam
{
struct seen
{
  std::string address;
  hoxa::net_utils::ssl_support_t support = hoxa::net_utils::ssl_support_t::disabled;
  hoxa::net_utils::ssl_verification_mode_t verification = hoxa::net_utils::ssl_verification_mode_t::none;
  std::size_t fingerprints = 0;
  std::string ca_file;
  std::string private_key_path;
  std::string certificate_path;
};
seen last();
void reset();
} // namespace tls_seam
