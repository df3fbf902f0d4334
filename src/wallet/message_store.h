// The multisig message store a wallet owns, with its transport. Only what the
// wallet object needs today is here: the transport, the two options and their
// application, and the inactive state; messages, signers and the file come later.
#pragma once

#include <memory>
#include <string>

#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "hoxa/net/abstract_http_client.h"
#include "wallet/message_transporter.h"
#include "hoxa/wipeable_string.h"

namespace boost
{
namespace program_options
{
class options_description;
class variables_map;
} // namespace program_options
} // namespace boost

namespace mms
{
// What the store needs to know of its wallet, taken fresh for each file
// operation.
struct multisig_wallet_state
{
  cryptonote::account_public_address address{};
  cryptonote::network_type nettype = cryptonote::MAINNET;
  bool multisig = false;
  std::uint32_t multisig_threshold = 0;
  std::uint32_t num_transfer_details = 0;
  std::string mms_file;
};

class message_store
{
public:
  explicit message_store(std::unique_ptr<hoxa::net_utils::http::abstract_http_client> http_client);

  static void init_options(boost::program_options::options_description &desc_params);
  void set_options(const boost::program_options::variables_map &vm);
  void set_options(const std::string &bitmessage_address, const hoxa::wipeable_string &bitmessage_login);

  bool get_active() const { return m_active; }
  // A missing file leaves the store inactive. Stand-in until the messaging
  // issue brings the file form: no content is readable yet, so an existing
  // file is refused as damaged, and an active store cannot be written.
  void read_from_file(const multisig_wallet_state &state, const std::string &filename, bool load_deprecated_formats);
  void write_to_file(const multisig_wallet_state &state, const std::string &filename);
  const message_transporter &get_transporter() const { return m_transporter; }

private:
  bool m_active = false;
  message_transporter m_transporter;
};
} // namespace mms
