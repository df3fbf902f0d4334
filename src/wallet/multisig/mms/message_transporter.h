// The multisig message store's link to a Bitmessage service: an XML-RPC
// client over HTTP POST with Basic authentication, one request a connection.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "hoxa/net/abstract_http_client.h"
#include "hoxa/wipeable_string.h"

namespace hoxa::misc_utils
{
template <class T> struct struct_init;
}

namespace mms
{
struct transport_message_t;

class message_transporter
{
public:
  explicit message_transporter(std::unique_ptr<hoxa::net_utils::http::abstract_http_client> http_client);

  void set_options(const std::string &bitmessage_address, const hoxa::wipeable_string &bitmessage_login);
  const std::string &bitmessage_address() const { return m_bitmessage_address; }

  bool send_message(const hoxa::misc_utils::struct_init<transport_message_t> &message);
  // False only when stopped part-way; the list then holds what was read.
  bool receive_messages(const std::vector<std::string> &destination_transport_addresses,
                        std::vector<hoxa::misc_utils::struct_init<transport_message_t>> &messages);
  bool delete_message(const std::string &transport_id);
  // The chan address every holder of the seed arrives at, joined on the service.
  std::string derive_transport_address(const std::string &seed);
  bool delete_transport_address(const std::string &transport_address);
  // May come from another thread while the inbox is read.
  void stop() { m_run.store(false, std::memory_order_relaxed); }

  static void start_xml_rpc_cmd(std::string &xml, const std::string &method_name);
  static void add_xml_rpc_string_param(std::string &xml, const std::string &param);
  static void add_xml_rpc_base64_param(std::string &xml, const std::string &param);
  static void add_xml_rpc_integer_param(std::string &xml, const int &param);
  static void end_xml_rpc_cmd(std::string &xml);
  static std::string get_str_between_tags(const std::string &s, const std::string &start_tag,
                                          const std::string &end_tag);

private:
  bool post_request(const std::string &request, std::string &answer);

  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> m_http_client;
  std::string m_bitmessage_address;
  hoxa::wipeable_string m_bitmessage_login;
  std::atomic<bool> m_run;
};
}  // namespace mms
