// The service's inbox reply over arbitrary bytes, as the store checks for
// messages: member 0 of the fixed group with member 1 as its other signer.
// The service answers every request with the input.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "hoxa/net/abstract_http_client.h"
#include "mms_fuzz_support.h"

namespace
{
// Stands in for the network: invoke hands out one prepared reply with status 200, whatever the
// request asks for.
class replying_client final : public hoxa::net_utils::http::abstract_http_client
{
public:
  explicit replying_client(std::string body) { m_response.m_body = std::move(body); m_response.m_status_code = 200; }
  bool invoke(std::string_view, std::string_view, std::string_view, std::chrono::milliseconds,
              const hoxa::net_utils::http::http_response_info **info, const hoxa::net_utils::http::fields_list &) override
  {
    // The caller gets a pointer into this object, so the reply is valid only while the client
    // lives.
    if (info)
      *info = &m_response;
    return true;
  }
  void set_server(std::string, std::string, std::optional<hoxa::net_utils::http::login>,
                  hoxa::net_utils::ssl_options_t) override
  {
  }
  void set_auto_connect(bool) override {}
  bool connect(std::chrono::milliseconds) override { return true; }
  bool disconnect() override { return true; }
  bool is_connected(bool *) override { return false; }
  bool invoke_get(std::string_view, std::chrono::milliseconds, const std::string &,
                  const hoxa::net_utils::http::http_response_info **, const hoxa::net_utils::http::fields_list &) override
  {
    // The GET and POST shortcuts fail on purpose of the double: the input is delivered through
    // invoke alone.
    return false;
  }
  bool invoke_post(std::string_view, const std::string &, std::chrono::milliseconds,
                   const hoxa::net_utils::http::http_response_info **, const hoxa::net_utils::http::fields_list &) override
  {
    return false;
  }
  std::uint64_t get_bytes_sent() const override { return 0; }
  std::uint64_t get_bytes_received() const override { return 0; }

private:
  hoxa::net_utils::http::http_response_info m_response;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  mms_fuzz::quiet_logs();
  const mms::multisig_wallet_state me = mms_fuzz::member_state(0);
  // The input bytes are copied into the client, and the store takes ownership of that client.
  auto store = mms_fuzz::new_store(
      std::make_unique<replying_client>(std::string(reinterpret_cast<const char *>(data), size)));
  // Nothing is contacted at this address, since the client answers from memory.
  store->set_options("http://127.0.0.1:1/", hoxa::wipeable_string("user:pw"));
  // A group of two signers with two required leaves 0 and 1 as the only valid signer indices,
  // which the check after the read relies on.
  store->init(me, "me", "BM-me", 2, 2);
  store->set_signer(me, 1, std::string("peer"), std::string("BM-peer"), mms_fuzz::member_state(1).address);
  std::vector<mms::message> got;
  try
  {
    store->check_for_messages(me, got);
  }
  catch (const std::exception &)
  {
    // An exception is an accepted way to refuse a malformed reply. Only a crash or one of the
    // aborts below counts as a finding.
    return 0;
  }
  // Every stored message comes from a known signer, once per hash.
  const auto &all = store->get_all_messages();
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    // Checking a reply may only add incoming messages, so an outgoing one here would have been
    // made up from the input.
    if (all[i].signer_index >= 2 || all[i].direction != mms::message_direction::in)
      std::abort();
    // Comparing with the earlier messages alone covers each pair once.
    for (std::size_t j = 0; j < i; ++j)
      if (all[j].hash == all[i].hash)
        std::abort();
  }
  return 0;
}
