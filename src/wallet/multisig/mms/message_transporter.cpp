// The Bitmessage transport: XML-RPC over HTTP POST with Basic authentication,
// one request per connection. Nothing here logs a login, a key or content.
#include "wallet/multisig/mms/message_transporter.h"
#include "wallet/multisig/mms/transport_message.h"

#include <utility>

#include "crypto/hash.h"
#include "hoxa/base64.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "hoxa/net/net_parse_helpers.h"
#include "logging/log.h"
#include "wallet/wallet_errors.h"

namespace mms
{
namespace
{
// Builds Bitmessage XML-RPC calls as text, posts them and cuts the reply's string element out by
// plain search. Each operation takes the same path: start_xml_rpc_cmd begins the buffer, the param
// helpers append arguments in the order the call expects, end_xml_rpc_cmd closes it, and
// post_request sends it and turns a refusal into an exception. set_options gives the client its
// server and stores the login, so it comes before the first request. m_run is the state shared
// with another thread: stop() clears it and receive_messages checks it between inbox entries.
constexpr const char *k_category = "wallet.mms";
constexpr std::chrono::milliseconds k_timeout{15000};
constexpr std::uint64_t k_default_port = 8442;

// XML character data: only the three characters that would end or open markup.
void append_escaped(std::string &xml, const std::string &text)
{
  // One pass over the input, so the ampersand of an entity just written is not escaped again:
  // a<b&c becomes a&lt;b&amp;c.
  for (const char c : text)
  {
    switch (c)
    {
    case '&': xml += "&amp;"; break;
    case '<': xml += "&lt;"; break;
    case '>': xml += "&gt;"; break;
    default: xml += c;
    }
  }
}

bool begins_with(const std::string &text, const char *word)
{
  // Only a match at position 0 counts, so a reply that quotes an error text further in is not
  // taken for an error.
  return text.find(word) == 0;
}

std::string method_of(const std::string &request)
{
  // Used for the failure log, which names the method and leaves out the parameters, among them
  // addresses and the chan passphrase.
  return message_transporter::get_str_between_tags(request, "<methodName>", "</methodName>");
}

// Wipes the header value that carries the login once the request is done.
struct wiped_fields
{
  hoxa::net_utils::http::fields_list fields;
  ~wiped_fields()
  {
    // Runs on every way out of post_request, the throwing ones included.
    for (auto &field : fields)
      memwipe(field.second.data(), field.second.size());
  }
};
}  // namespace

message_transporter::message_transporter(std::unique_ptr<hoxa::net_utils::http::abstract_http_client> http_client)
    : m_http_client(std::move(http_client)), m_run(true)
{
}

void message_transporter::set_options(const std::string &bitmessage_address,
                                      const hoxa::wipeable_string &bitmessage_login)
{
  m_bitmessage_address = bitmessage_address;
  // Value-initialised, so a port that parsing does not fill in stays 0 and becomes 8442 below.
  hoxa::net_utils::http::url_content address{};
  hoxa::net_utils::parse_url(bitmessage_address, address);
  if (address.port == 0)
    address.port = k_default_port;
  m_bitmessage_login = bitmessage_login;
  // The login is not handed over here; post_request builds the Authorization header from the
  // stored copy for each request.
  m_http_client->set_server(address.host, std::to_string(address.port), std::nullopt,
                            hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::autodetect});
}

void message_transporter::start_xml_rpc_cmd(std::string &xml, const std::string &method_name)
{
  // Assigns rather than appends, which lets derive_transport_address reuse one buffer for two
  // calls. The method name goes in unescaped, so it has to be a plain word.
  xml = "<?xml version=\"1.0\"?><methodCall><methodName>" + method_name + "</methodName><params>";
}

void message_transporter::add_xml_rpc_string_param(std::string &xml, const std::string &param)
{
  xml += "<param><value><string>";
  append_escaped(xml, param);
  xml += "</string></value></param>";
}

void message_transporter::add_xml_rpc_base64_param(std::string &xml, const std::string &param)
{
  // The base64 alphabet has none of the three escaped characters, so the encoded text passes
  // through the string helper unchanged.
  add_xml_rpc_string_param(xml, hoxa::string_encoding::base64_encode(param));
}

void message_transporter::add_xml_rpc_integer_param(std::string &xml, const int &param)
{
  xml += "<param><value><int>" + std::to_string(param) + "</int></value></param>";
}

void message_transporter::end_xml_rpc_cmd(std::string &xml)
{
  xml += "</params></methodCall>";
}

std::string message_transporter::get_str_between_tags(const std::string &s, const std::string &start_tag,
                                                       const std::string &end_tag)
{
  // Both searches start at the front and take the first hit. For <string>ab</string> the start is
  // 0, the end 10 and begin 8, which gives the two characters ab. A missing tag and an empty
  // element both give an empty string.
  const std::size_t start = s.find(start_tag);
  const std::size_t end = s.find(end_tag);
  if (start == std::string::npos || end == std::string::npos)
    return {};
  const std::size_t begin = start + start_tag.size();
  // An end tag before the start tag wraps the length: everything after the start tag.
  return s.substr(begin, end - begin);
}

// Returns true or throws, which is why the callers drop the result.
bool message_transporter::post_request(const std::string &request, std::string &answer)
{
  // Declared outside the block below so that the header lives through the request and is wiped
  // only when the function ends.
  wiped_fields extra;
  {
    // Built in place: a concatenated temporary would free a copy of the login unwiped.
    std::string encoded =
        hoxa::string_encoding::base64_encode(std::string_view(m_bitmessage_login.data(), m_bitmessage_login.size()));
    std::string header;
    // Six is the length of "Basic ". With the full size reserved, the appends never reallocate and
    // so free no buffer that holds the login.
    header.reserve(6 + encoded.size());
    header.append("Basic ").append(encoded);
    memwipe(encoded.data(), encoded.size());
    extra.fields.emplace_back("Authorization", std::move(header));
  }
  extra.fields.emplace_back("Content-Type", "application/xml; charset=utf-8");

  const hoxa::net_utils::http::http_response_info *info = nullptr;
  if (!m_http_client->invoke("/", "POST", request, k_timeout, &info, extra.fields))
  {
    MLOG_ERROR(k_category, "POST request to Bitmessage failed: " << method_of(request));
    THROW_WALLET_EXCEPTION_CAT(k_category, tools::error::no_connection_to_bitmessage, m_bitmessage_address);
  }
  // Body and status are copied out before disconnect, since info points to a response this
  // function does not own. With no info the status is 0, which the range check below rejects.
  answer = info ? info->m_body : std::string();
  const int status = info ? info->m_status_code : 0;
  m_http_client->disconnect();

  // A refused login or a server fault would otherwise count as delivered.
  if (status < 200 || status > 299)
    THROW_WALLET_EXCEPTION_CAT(k_category, tools::error::bitmessage_api_error, "HTTP " + std::to_string(status));

  // The service can report an error as ordinary string content under a successful HTTP status, so
  // the text is checked as well.
  const std::string reply = get_str_between_tags(answer, "<string>", "</string>");
  const bool api_error = begins_with(reply, "API Error") || begins_with(reply, "RPC ");
  // Each exemption ties one code to one method: 0021 passes only if the request text contains
  // joinChan, and 0013 only with leaveChan. Any other pairing still throws.
  const bool joined_before = begins_with(reply, "API Error 0021") && request.find("joinChan") != std::string::npos;
  const bool left_before = begins_with(reply, "API Error 0013") && request.find("leaveChan") != std::string::npos;
  if (api_error && !joined_before && !left_before)
    THROW_WALLET_EXCEPTION_CAT(k_category, tools::error::bitmessage_api_error, reply);
  return true;
}

bool message_transporter::send_message(const hoxa::misc_utils::struct_init<transport_message_t> &message)
{
  std::string request;
  start_xml_rpc_cmd(request, "sendMessage");
  add_xml_rpc_string_param(request, message.destination_transport_address);
  add_xml_rpc_string_param(request, message.source_transport_address);
  add_xml_rpc_base64_param(request, message.subject);
  hoxa::serialization::portable_storage stg;
  message.store(stg);
  std::string json;
  stg.dump_as_json(json, 0, true);
  // The JSON is encoded here and once more inside the param helper. receive_messages decodes twice
  // to match, so the two must change together.
  add_xml_rpc_base64_param(request, hoxa::string_encoding::base64_encode(json));
  add_xml_rpc_integer_param(request, 2);
  end_xml_rpc_cmd(request);
  std::string answer;
  post_request(request, answer);
  return true;
}

bool message_transporter::receive_messages(const std::vector<std::string> &destination_transport_addresses,
                                           std::vector<hoxa::misc_utils::struct_init<transport_message_t>> &messages)
{
  // Rearms the flag, so a stop() made before this call has no effect. One made during the request
  // is seen at the first inbox entry.
  m_run.store(true, std::memory_order_relaxed);
  std::string request;
  start_xml_rpc_cmd(request, "getAllInboxMessages");
  end_xml_rpc_cmd(request);
  std::string answer;
  post_request(request, answer);

  const std::string json = get_str_between_tags(answer, "<string>", "</string>");
  bitmessage_rpc::inbox_messages_response_t inbox;
  hoxa::serialization::portable_storage inbox_tree;
  // The caller's list is cleared only after the listing has parsed, so on this path it keeps its
  // earlier content. The result is still true because false is reserved for a stop.
  if (json.empty() || !inbox_tree.load_from_json(json) || !inbox.load(inbox_tree))
  {
    MLOG_ERROR(k_category, "Failed to deserialize messages");
    return true;
  }

  messages.clear();
  for (const auto &entry : inbox.inboxMessages)
  {
    if (!m_run.load(std::memory_order_relaxed))
      return false;
    bool ours = false;
    for (const auto &address : destination_transport_addresses)
      ours = ours || address == entry.toAddress;
    if (!ours)
      continue;
    // A throw while decoding drops this entry alone, and the loop goes on with the next.
    try
    {
      const std::string message_json = hoxa::string_encoding::base64_decode(hoxa::string_encoding::base64_decode(entry.message));
      hoxa::serialization::portable_storage message_tree;
      hoxa::misc_utils::struct_init<transport_message_t> message;
      if (!message_tree.load_from_json(message_json) || !message.load(message_tree))
      {
        MLOG_ERROR(k_category, "Failed to deserialize message");
        continue;
      }
      message.delivered_to = entry.toAddress;
      // Replaces whatever id the sender serialised with the service's own, the one trashMessage
      // needs in delete_message.
      message.transport_id = entry.msgid;
      messages.push_back(std::move(message));
    }
    catch (const std::exception &)
    {
    }
  }
  return true;
}

bool message_transporter::delete_message(const std::string &transport_id)
{
  std::string request;
  start_xml_rpc_cmd(request, "trashMessage");
  add_xml_rpc_string_param(request, transport_id);
  end_xml_rpc_cmd(request);
  std::string answer;
  post_request(request, answer);
  return true;
}

std::string message_transporter::derive_transport_address(const std::string &seed)
{
  // The passphrase depends on nothing but the seed, so signers with the same seed get the same
  // one. Changing the suffix, the hash or the hex form would send them to different chans.
  const std::string chan_input = seed + "chan";
  const crypto::hash chan_hash = crypto::cn_fast_hash(chan_input.data(), chan_input.size());
  const std::string passphrase = hoxa::to_hex::string(hoxa::as_byte_span(chan_hash));

  std::string request;
  start_xml_rpc_cmd(request, "getDeterministicAddress");
  add_xml_rpc_base64_param(request, passphrase);
  add_xml_rpc_integer_param(request, 4);
  add_xml_rpc_integer_param(request, 1);
  end_xml_rpc_cmd(request);
  std::string answer;
  post_request(request, answer);
  const std::string address = get_str_between_tags(answer, "<string>", "</string>");
  // Joining with no address would leave the signers without a common chan.
  if (address.empty())
    THROW_WALLET_EXCEPTION_CAT(k_category, tools::error::bitmessage_api_error, "an empty address");

  // Reuses both buffers. The reply to joinChan serves only the error check; the address returned
  // is the one from the first call.
  start_xml_rpc_cmd(request, "joinChan");
  add_xml_rpc_base64_param(request, passphrase);
  add_xml_rpc_string_param(request, address);
  end_xml_rpc_cmd(request);
  post_request(request, answer);
  return address;
}

bool message_transporter::delete_transport_address(const std::string &transport_address)
{
  std::string request;
  // Leaving a chan that the service answers with code 0013 counts as done, through the exemption
  // in post_request.
  start_xml_rpc_cmd(request, "leaveChan");
  add_xml_rpc_string_param(request, transport_address);
  end_xml_rpc_cmd(request);
  std::string answer;
  post_request(request, answer);
  return true;
}
}  // namespace mms
