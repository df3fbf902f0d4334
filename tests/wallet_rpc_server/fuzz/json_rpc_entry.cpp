// A hostile client: the input is the body of one request to the service's
// JSON-RPC entry, with a wallet open that has files in a scratch folder.
// Every answer is a JSON-RPC reply ("jsonrpc" "2.0", an "id", and either a
// "result" object or an "error" with a non-zero code and a message), save
// the one HTTP 500 the entry gives a "method" that is not a text. The
// wallet's folder changes only under the methods that write wallet files.
//
// Not dispatched: methods that may reach beyond the loopback (a node address
// of the client's choosing, OpenAlias names looked up in the DNS).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <boost/filesystem.hpp>

#include "hoxa/serialization/portable_storage.h"
#include "logging/loggers.h"
#include "server_access.h"
#include "wallet/wallet2.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace
{
namespace fs = boost::filesystem;
using tools::wallet_rpc_server;
using access = tools::wallet_rpc_server_test_access;

const std::set<std::string> not_dispatched = {"set_daemon", "validate_address", "add_address_book",
                                              "edit_address_book"};
// Methods that write wallet files when asked to.
const std::set<std::string> writers = {"store",
                                       "close_wallet",
                                       "open_wallet",
                                       "create_wallet",
                                       "restore_deterministic_wallet",
                                       "generate_from_keys",
                                       "change_wallet_password",
                                       "stop_wallet",
                                       "setup_background_sync",
                                       "start_background_sync",
                                       "stop_background_sync"};

void check(bool condition, const char *what, const std::string &detail)
{
  if (condition)
    return;
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

using folder_state = std::map<std::string, std::string>;

folder_state read_folder(const fs::path &dir)
{
  folder_state state;
  for (const auto &entry : fs::recursive_directory_iterator(dir))
  {
    std::ifstream in(entry.path().string(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    state[entry.path().string()] = bytes.str();
  }
  return state;
}

void write_folder(const fs::path &dir, const folder_state &state)
{
  boost::system::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  for (const auto &file : state)
    std::ofstream(file.first, std::ios::binary) << file.second;
}

struct service
{
  fs::path dir = fs::temp_directory_path() / fs::unique_path("rpc-entry-fuzz-%%%%%%%%");
  folder_state baseline;
  std::unique_ptr<wallet_rpc_server> server;

  service()
  {
    fs::create_directories(dir);
    auto wallet = access::new_wallet();
    wallet->generate((dir / "held").string(), hoxa::wipeable_string("pw"));
    wallet.reset();
    baseline = read_folder(dir);
    reopen();
  }
  ~service()
  {
    server.reset();
    boost::system::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The service as it was at the start, its wallet read back from its files.
  void reopen()
  {
    server.reset();
    write_folder(dir, baseline);
    server = std::make_unique<wallet_rpc_server>();
    access::wallet_dir(*server) = dir.string();
    auto wallet = access::new_wallet();
    wallet->load((dir / "held").string(), hoxa::wipeable_string("pw"));
    // A port nothing listens on: node calls fail at once, on the loopback.
    wallet->set_daemon("127.0.0.1:1", std::nullopt, true,
                       hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled}, "");
    server->set_wallet(wallet.release());
  }
};

service &the_service()
{
  static service s;
  return s;
}

// The request's "method" as the entry reads it: none, not a text, or a text.
enum class method_kind
{
  unreadable,
  missing,
  not_text,
  text
};

method_kind read_method(const std::string &body, std::string &method)
{
  hoxa::serialization::portable_storage stg;
  if (!stg.load_from_json(body))
    return method_kind::unreadable;
  if (!stg.find_storage_entry("method", &stg.root()))
    return method_kind::missing;
  try
  {
    return stg.get_value("method", method, &stg.root()) ? method_kind::text : method_kind::not_text;
  }
  catch (const std::exception &)
  {
    // The storage refuses to turn some kinds into text by throwing.
    return method_kind::not_text;
  }
}

void check_reply_fields(const std::string &body);

void check_reply(const std::string &body)
{
  try
  {
    check_reply_fields(body);
  }
  catch (const std::exception &e)
  {
    check(false, "reply with a member of the wrong kind", body + " (" + e.what() + ")");
  }
}

void check_reply_fields(const std::string &body)
{
  hoxa::serialization::portable_storage reply;
  check(reply.load_from_json(body), "reply is not JSON", body);
  std::string version;
  check(reply.get_value("jsonrpc", version, &reply.root()) && version == "2.0", "reply without \"jsonrpc\" 2.0",
        body);
  check(reply.find_storage_entry("id", &reply.root()) != nullptr, "reply without \"id\"", body);
  auto *result = reply.open_section("result", &reply.root());
  auto *error = reply.open_section("error", &reply.root());
  check((result != nullptr) != (error != nullptr), "reply without exactly one of result and error", body);
  if (error)
  {
    std::int64_t code = 0;
    std::string message;
    check(reply.get_value("code", code, error) && code != 0, "error without a non-zero code", body);
    check(reply.get_value("message", message, error), "error without a message", body);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  service &s = the_service();
  const std::string body(reinterpret_cast<const char *>(data), size);
  std::string method;
  const method_kind kind = read_method(body, method);
  if (kind == method_kind::text && not_dispatched.count(method))
    return 0;

  hoxa::net_utils::http::http_request_info request;
  request.m_URI = "/json_rpc";
  request.m_http_method_str = "POST";
  request.m_body = body;
  hoxa::net_utils::http::http_response_info response;
  hoxa::net_utils::connection_context_base context;
  check(s.server->handle_http_request(request, response, context), "entry refused the request", body);

  if (kind == method_kind::not_text)
    check(response.m_status_code == 500, "a method that is not a text answered other than 500", body);
  else
  {
    check(response.m_status_code == 200, "answered with another status than 200", body);
    check_reply(response.m_body);
  }

  const bool may_write = kind == method_kind::text && writers.count(method);
  if (read_folder(s.dir) != s.baseline)
  {
    check(may_write, "wallet files changed under a method that does not write them", body);
    s.reopen();
  }
  else if (may_write || access::wallet(*s.server) == nullptr)
    s.reopen();
  return 0;
}
