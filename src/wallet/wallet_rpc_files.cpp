// The wallet file methods: create, restore, open, store, close, password
// change and stop; with the seed languages and the interface version.
#include <cstring>
#include <string>

#include <boost/filesystem.hpp>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/memwipe.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "rpc/node_replies.h"
#include "mnemonics/electrum_words.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "wallet/wallet_rpc_server.h"

namespace tools
{
namespace
{
// Answers the wallet service's calls to save, close and stop a wallet, to list seed languages and
// to report the interface version, and holds shared steps for building wallet objects.
// bind_file_methods ties the call names to their handlers. A handler that uses m_wallet first
// passes prologue, then runs the wallet call inside guarded, and returns false if either fails.
// wallet_path and refuse_existing vet a file name, and new_wallet_object builds the object from
// the service's options and a password.
constexpr const char *k_category = "wallet.rpc";
// The build's release flag: no release has been cut from this tree.
constexpr bool OSTREL_VERSION_IS_RELEASE = false;
// The major number sits above the low 16 bits and the minor in them: 1 * 65536 + 31 = 65567. A
// client gets them back with version >> 16 and version & 0xffff, so the minor must stay below
// 65536.
constexpr std::uint32_t k_rpc_version = (1u << 16) | 31u;

using namespace wallet_rpc;

// COMMAND supplies both the request and the response type, so a handler whose parameters do not
// fit them fails to compile. The lambda captures nothing; the server comes in as an argument.
#define VORN_RPC_BIND(NAME, COMMAND, MEMBER)                                                                   \
  bind_handler<COMMAND>(NAME, #MEMBER,                                                                         \
                        [](wallet_rpc_server &server, const COMMAND::request &req, COMMAND::response &res,      \
                           hoxa::json_rpc::error &er, const wallet_rpc_server::connection_context *ctx) {      \
                          return server.MEMBER(req, res, er, ctx);                                             \
                        })

// A copy of the service's options carrying the request's password as a
// value. Nothing is parsed: a password that starts with "-" stays a password.
class creation_options
{
public:
  // Works on a copy, so the service's own options do not take on the request's password. With a
  // null base the map holds the password alone.
  creation_options(const boost::program_options::variables_map *base, const std::string &password)
  {
    if (base)
      m_vm = *base;
    // emplace keeps an entry that is already there, so without this erase a password among the
    // service's options would win over the request's.
    m_vm.erase("password");
    // The false marks the value as given, not defaulted. It is stored as std::string, the type the
    // destructor's any_cast asks for.
    m_vm.emplace("password", boost::program_options::variable_value(boost::any(std::string(password)), false));
  }
  // Zeroes the password text in this object's map before the map frees it.
  ~creation_options()
  {
    const auto found = m_vm.find("password");
    if (found == m_vm.end())
      return;
    // The pointer form of any_cast yields null on another type instead of throwing, which a
    // destructor must not do.
    if (auto *text = boost::any_cast<std::string>(&found->second.value()))
      memwipe(text->data(), text->size());
  }
  creation_options(const creation_options &) = delete;
  creation_options &operator=(const creation_options &) = delete;

  // The reference is good only while this object lives.
  const boost::program_options::variables_map &get() const { return m_vm; }

private:
  boost::program_options::variables_map m_vm;
};

// Refuses "a/b" and "C:x" alike. An empty name passes; wallet_path decides what that means.
bool bad_filename(const std::string &filename)
{
  return filename.find_first_of("/\\:") != std::string::npos;
}

// Returns false in every case, so a caller can fill er and fail in one return statement.
bool refuse(hoxa::json_rpc::error &er, int code, std::string message)
{
  er.code = code;
  er.message = std::move(message);
  return false;
}

}  // namespace

// With directory "/w", the name "a" gives "/w/a". An empty name gives an empty path, or "/w/" if
// join_empty is set. On failure path is left as it was.
bool wallet_rpc_server::wallet_path(const std::string &filename, bool join_empty, std::string &path,
                                    hoxa::json_rpc::error &er) const
{
  if (m_wallet_directory.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_NO_WALLET_DIR, "No wallet dir configured");
  if (bad_filename(filename))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Invalid filename");
  path = filename.empty() && !join_empty ? std::string() : m_wallet_directory + "/" + filename;
  return true;
}

// True means the caller may go on: the path is empty or nothing was found there.
bool wallet_rpc_server::refuse_existing(const std::string &path, hoxa::json_rpc::error &er) const
{
  // Passing an error code keeps exists from throwing; the code itself is not read.
  boost::system::error_code ignored_ec;
  if (path.empty() || !boost::filesystem::exists(path, ignored_ec))
    return true;
  MLOG_ERROR(k_category, "boost::filesystem::exists(wallet_file, ignored_ec). THROW EXCEPTION: error::file_exists");
  return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Wallet already exists.");
}

// The caller owns the wallet, and null means failure. taken receives the second half of make_new's
// pair, even when the wallet half is null.
std::unique_ptr<wallet2> wallet_rpc_server::new_wallet_object(const char *method, const std::string &password,
                                                              password_container &taken,
                                                              hoxa::json_rpc::error &er)
{
  std::unique_ptr<wallet2> wallet;
  const bool made = guarded(method, er, [&] {
    // Lives until the lambda ends, so its password text is wiped right after make_new, also when
    // that throws.
    const creation_options options(m_options, password);
    auto made_pair = wallet2::make_new(options.get(), true, {});
    wallet = std::move(made_pair.first);
    taken = std::move(made_pair.second);
    return true;
  });
  if (!made)
    return nullptr;
  if (!wallet)
    refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to create wallet");
  return wallet;
}

void wallet_rpc_server::bind_file_methods()
{
  VORN_RPC_BIND("close_wallet", COMMAND_RPC_CLOSE_WALLET, on_close_wallet);
  VORN_RPC_BIND("store", COMMAND_RPC_STORE, on_store);
  VORN_RPC_BIND("stop_wallet", COMMAND_RPC_STOP_WALLET, on_stop_wallet);
  VORN_RPC_BIND("get_languages", COMMAND_RPC_GET_LANGUAGES, on_get_languages);
  VORN_RPC_BIND("get_version", COMMAND_RPC_GET_VERSION, on_get_version);
}

// Best effort: offline, or without an answer, the wallet's start height stays as it was and the
// caller is not told.
void wallet_rpc_server::set_refresh_start_from_node(wallet2 &wallet)
{
  if (wallet.is_offline())
    return;
  const cryptonote::COMMAND_RPC_GET_HEIGHT::request request{};
  cryptonote::COMMAND_RPC_GET_HEIGHT::response reply{};
  bool answered = false;
  {
    // The lock covers the exchange alone and is released before the height is set. The wait is
    // 15000 ms, or 15 seconds.
    const std::lock_guard<std::recursive_mutex> lock(wallet.daemon_rpc_mutex());
    answered = hoxa::net_utils::invoke_http_json("/getheight", request, reply, wallet.http_client(),
                                                 std::chrono::milliseconds(15000));
  }
  if (answered)
    wallet.set_refresh_from_block_height(reply.height);
}

// A failed save returns before the reset, so the wallet stays open and the client can try again.
// Without autosave_current nothing is written here.
bool wallet_rpc_server::on_close_wallet(const COMMAND_RPC_CLOSE_WALLET::request &req,
                                        COMMAND_RPC_CLOSE_WALLET::response &, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  if (!prologue("close_wallet", er))
    return false;
  if (req.autosave_current && !guarded("close_wallet", er, [this] {
        m_wallet->store();
        return true;
      }))
    return false;
  m_wallet.reset();
  return true;
}

bool wallet_rpc_server::on_store(const COMMAND_RPC_STORE::request &, COMMAND_RPC_STORE::response &,
                                 hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("store", er))
    return false;
  return guarded("store", er, [this] {
    m_wallet->store();
    return true;
  });
}

// Saves first and raises the flag last, so a failed save leaves the service running. The handler
// itself ends nothing; it returns true and leaves the stop to whoever reads m_stop_requested.
bool wallet_rpc_server::on_stop_wallet(const COMMAND_RPC_STOP_WALLET::request &, COMMAND_RPC_STOP_WALLET::response &,
                                       hoxa::json_rpc::error &er, const connection_context *)
{
  if (!prologue("stop_wallet", er))
    return false;
  if (!guarded("stop_wallet", er, [this] {
        m_wallet->store();
        return true;
      }))
    return false;
  m_stop_requested = true;
  return true;
}

// Skips prologue, unlike the handlers that use m_wallet. The two lists come from the same call and
// differ in the flag.
bool wallet_rpc_server::on_get_languages(const COMMAND_RPC_GET_LANGUAGES::request &,
                                         COMMAND_RPC_GET_LANGUAGES::response &res, hoxa::json_rpc::error &,
                                         const connection_context *)
{
  crypto::ElectrumWords::get_language_list(res.languages, true);
  crypto::ElectrumWords::get_language_list(res.languages_local, false);
  return true;
}

bool wallet_rpc_server::on_get_version(const COMMAND_RPC_GET_VERSION::request &, COMMAND_RPC_GET_VERSION::response &res,
                                       hoxa::json_rpc::error &, const connection_context *)
{
  res.version = k_rpc_version;
  res.release = OSTREL_VERSION_IS_RELEASE;
  return true;
}
}  // namespace tools
