// The multisig message store a wallet owns, with its transport. Only what the
// wallet object needs today is here: ownership of the transport's HTTP client,
// the two options and their application, and the inactive state; messages,
// signers and the file come with the messaging issue.
#pragma once

#include <memory>
#include <string>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/variables_map.hpp>

#include "hoxa/net/abstract_http_client.h"
#include "hoxa/wipeable_string.h"

namespace mms
{
class message_transporter
{
public:
  explicit message_transporter(std::unique_ptr<hoxa::net_utils::http::abstract_http_client> http_client);

  void set_options(const std::string &bitmessage_address, const hoxa::wipeable_string &bitmessage_login);
  const std::string &bitmessage_address() const { return m_bitmessage_address; }

private:
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> m_http_client;
  std::string m_bitmessage_address;
  hoxa::wipeable_string m_bitmessage_login;
};

class message_store
{
public:
  explicit message_store(std::unique_ptr<hoxa::net_utils::http::abstract_http_client> http_client);

  static void init_options(boost::program_options::options_description &desc_params);
  void set_options(const boost::program_options::variables_map &vm);
  void set_options(const std::string &bitmessage_address, const hoxa::wipeable_string &bitmessage_login);

  bool get_active() const { return m_active; }
  const message_transporter &get_transporter() const { return m_transporter; }

private:
  bool m_active = false;
  message_transporter m_transporter;
};
} // namespace mms
