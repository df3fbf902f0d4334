// The wallet file methods: open, store, close, password change and stop;
// with the seed languages and the interface version.
#include <cstring>
#include <string>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>

#include "hoxa/wiping_allocator.h"
#include "mnemonics/electrum_words.h"
#include "wallet/files/wallet_names.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "wallet_rpc_server/wallet_rpc_server.h"
#include "wallet_rpc_server/wallet_rpc_util.h"

namespace tools
{
namespace
{
constexpr const char *k_category = "wallet.rpc";
// The build's release flag: no release has been cut from this tree.
constexpr bool OSTREL_VERSION_IS_RELEASE = false;
// Two 16-bit halves in one number: 1 in the high half and 31 in the low, so get_version answers
// 65536 + 31 = 65567. A low half above 65535 would spill into the high one.
constexpr std::uint32_t k_rpc_version = (1u << 16) | 31u;
}  // namespace

using namespace wallet_rpc;

namespace wallet_rpc
{
namespace
{
constexpr const char *k_bitmessage_login = "bitmessage-login";

// The option's string in the map, made in place: a value copied into the map
// would leave its first holder unwiped.
std::string &text_slot(boost::program_options::variables_map &vm, const char *name, bool defaulted)
{
  // Emplace leaves an existing entry as it is, so without this erase an option copied from a base
  // map would keep its old value and its old defaulted flag.
  vm.erase(name);
  auto &slot =
      vm.emplace(name, boost::program_options::variable_value(boost::any(std::string()), defaulted)).first->second;
  // The pointer form of any_cast gives the address of the string held inside the map, not a copy.
  // Map nodes do not move, so the reference stays good until the entry is erased or the map goes
  // away.
  return *boost::any_cast<std::string>(&slot.value());
}

// Null has two meanings here: the option is absent, or its value is not a std::string. The pointer
// form of any_cast reports a wrong type by null instead of throwing, so callers need just one
// test.
std::string *text_of(boost::program_options::variables_map &vm, const char *name)
{
  const auto found = vm.find(name);
  return found == vm.end() ? nullptr : boost::any_cast<std::string>(&found->second.value());
}
}  // namespace

// Lifts the text of an option out of the map: it is copied into a wipeable string first, and only
// then is the map's own string wiped in place. The entry itself stays in the map, so a later
// lookup still finds the name but no longer the text. An absent or non-string option gives nullopt
// and leaves the map untouched.
std::optional<taken_option> take_option(boost::program_options::variables_map &vm, const char *name)
{
  std::string *text = text_of(vm, name);
  if (!text)
    return std::nullopt;
  // The defaulted flag is taken along so that creation_options can put the option back just as it
  // was, given or defaulted. The second lookup cannot miss, because text_of has just found the
  // same name.
  std::optional<taken_option> taken{taken_option{hoxa::wipeable_string(*text), vm.find(name)->second.defaulted()}};
  hoxa::wipe_string(*text);
  return taken;
}

// Builds a private set of options for one wallet2 factory call. The base map is copied first, if
// there is one, and the password is written over it afterwards; the other way round, the copy
// would replace the password. The login goes in only when the caller holds one.
creation_options::creation_options(const boost::program_options::variables_map *base, const std::string &password,
                                   const std::optional<taken_option> &bitmessage_login)
{
  if (base)
    m_vm = *base;
  // Marked as not defaulted even when the password is empty, so an empty password still counts as
  // one that was given.
  text_slot(m_vm, "password", false) = password;
  if (bitmessage_login)
    text_slot(m_vm, k_bitmessage_login, bitmessage_login->defaulted)
        .assign(bitmessage_login->text.data(), bitmessage_login->text.size());
}

// Wipes the two texts that the constructor wrote into this copy; a name that is not there is
// skipped. The object must therefore outlive the factory call that reads its map, which is why
// callers keep it as a named local.
creation_options::~creation_options()
{
  for (const char *name : {"password", k_bitmessage_login})
    if (std::string *text = text_of(m_vm, name))
      hoxa::wipe_string(*text);
}

// The wipe_secrets overloads clear the strings in place, so a request may be passed here only when
// its handler has finished reading it.
void wipe_secrets(COMMAND_RPC_CREATE_WALLET::request &req) { hoxa::wipe_string(req.password); }
void wipe_secrets(COMMAND_RPC_OPEN_WALLET::request &req) { hoxa::wipe_string(req.password); }
void wipe_secrets(COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::request &req)
{
  hoxa::wipe_string(req.seed);
  hoxa::wipe_string(req.seed_offset);
  hoxa::wipe_string(req.password);
}
// The reply carries a seed too. Wiping it before the reply has been written out would send the
// client an emptied or overwritten seed.
void wipe_secrets(COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::response &res) { hoxa::wipe_string(res.seed); }
void wipe_secrets(COMMAND_RPC_GENERATE_FROM_KEYS::request &req)
{
  hoxa::wipe_string(req.spendkey);
  hoxa::wipe_string(req.viewkey);
  hoxa::wipe_string(req.password);
}
void wipe_secrets(COMMAND_RPC_CHANGE_WALLET_PASSWORD::request &req)
{
  hoxa::wipe_string(req.old_password);
  hoxa::wipe_string(req.new_password);
}
void wipe_secrets(COMMAND_RPC_SETUP_BACKGROUND_SYNC::request &req)
{
  hoxa::wipe_string(req.wallet_password);
  hoxa::wipe_string(req.background_cache_password);
}
void wipe_secrets(COMMAND_RPC_STOP_BACKGROUND_SYNC::request &req)
{
  hoxa::wipe_string(req.wallet_password);
  hoxa::wipe_string(req.seed);
  hoxa::wipe_string(req.seed_offset);
}

// Decodes through wipeable buffers, so no plain copy of the key is left behind by this function.
// The text must have exactly two hex digits for each byte of the key; otherwise the result is
// false and the caller's key is unchanged. Only the form is checked, not whether the bytes make a
// usable key.
bool parse_secret_key(const std::string &text, crypto::secret_key &key)
{
  const std::optional<hoxa::wipeable_string> bytes = hoxa::wipeable_string(text).parse_hexstr();
  if (!bytes || bytes->size() != sizeof(key))
    return false;
  std::memcpy(key.data, bytes->data(), sizeof(key));
  return true;
}
}  // namespace wallet_rpc

// Turns a client's file name into a path under the wallet directory. Names with a slash, backslash
// or colon are refused. An empty name depends on join_empty: with directory "/w", it becomes "/w/"
// when true and an empty path when false, which refuse_existing and refuse_other_wallets_file take
// as nothing to check.
bool wallet_rpc_server::wallet_path(const std::string &filename, bool join_empty, std::string &path,
                                    hoxa::json_rpc::error &er) const
{
  if (m_wallet_directory.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_NO_WALLET_DIR, "No wallet dir configured");
  if (filename.find_first_of("/\\:") != std::string::npos)
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Invalid filename");
  path = filename.empty() && !join_empty ? std::string() : m_wallet_directory + "/" + filename;
  return true;
}

// Despite the name, true means go on: the path is empty or nothing was found there. False means
// that a file exists and the error is filled in. The error_code overload keeps a failed file
// system query from throwing.
bool wallet_rpc_server::refuse_existing(const std::string &path, hoxa::json_rpc::error &er) const
{
  boost::system::error_code ignored_ec;
  if (path.empty() || !boost::filesystem::exists(path, ignored_ec))
    return true;
  MLOG_ERROR(k_category, "boost::filesystem::exists(wallet_file, ignored_ec). THROW EXCEPTION: error::file_exists");
  return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Wallet already exists.");
}

// True means that the path may be used. The tests look at the files a new wallet would own, not
// just at the path as typed: first names that are too long, then clashes with the files of another
// wallet, then the ".new" ending. The first that fails sets the error.
bool wallet_rpc_server::refuse_other_wallets_file(const std::string &path, hoxa::json_rpc::error &er) const
{
  if (path.empty())
    return true;
  // Cuts the directory off, so the messages name files without telling the client where the server
  // keeps them.
  const auto name = [](const std::string &file) { return boost::filesystem::path(file).filename().string(); };
  // A file the wallet could not write later would fail a store or a setting.
  if (const std::optional<wallet_file> file = find_too_long_wallet_file(path))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                  std::string("Invalid filename: the new wallet's ") + file->role + " \"" + name(file->name) +
                      "\" is too long for the file system");
  // The other wallet would write over the new one's file, or the new one over its.
  if (const std::optional<wallet_file_clash> clash = find_wallet_file_clash(path))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                  std::string("Invalid filename: the new wallet's ") + clash->own.role + " \"" + name(clash->own.name) +
                      "\" is the " + clash->owner_role + " of wallet \"" + name(clash->owner) + "\"");
  std::string keys_file, wallet_file;
  wallet_file_names(path, keys_file, wallet_file, nullptr);
  if (boost::algorithm::ends_with(wallet_file, ".new"))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                  "Invalid filename: \"" + name(wallet_file) + "\" ends in \".new\", as a wallet's temporary files do");
  return true;
}

// Makes an empty wallet object for a method that will fill it, and leaves m_wallet alone. The
// lambda can only return a bool to guarded, so the wallet and the password container leave through
// references. On failure the result is null and the error is set.
std::unique_ptr<wallet2> wallet_rpc_server::new_wallet_object(const char *method, const std::string &password,
                                                              password_container &taken,
                                                              hoxa::json_rpc::error &er)
{
  std::unique_ptr<wallet2> wallet;
  const bool made = guarded(method, er, [&] {
    // Lives inside the lambda, so the password copy in its map is wiped as soon as the factory
    // returns or throws.
    const creation_options options(m_options, password, m_bitmessage_login);
    auto made_pair = wallet2::make_new(options.get(), true, {});
    wallet = std::move(made_pair.first);
    taken = std::move(made_pair.second);
    return true;
  });
  // The error from guarded is kept here; going on to the next test would replace it with the
  // general text.
  if (!made)
    return nullptr;
  if (!wallet)
    refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to create wallet");
  return wallet;
}

// Handlers that call prologue pass it the same string as the one bound here, so a renamed method
// needs both changed.
void wallet_rpc_server::bind_file_methods()
{
  VORN_RPC_BIND("open_wallet", COMMAND_RPC_OPEN_WALLET, on_open_wallet);
  VORN_RPC_BIND("close_wallet", COMMAND_RPC_CLOSE_WALLET, on_close_wallet);
  VORN_RPC_BIND("change_wallet_password", COMMAND_RPC_CHANGE_WALLET_PASSWORD, on_change_wallet_password);
  VORN_RPC_BIND("store", COMMAND_RPC_STORE, on_store);
  VORN_RPC_BIND("stop_wallet", COMMAND_RPC_STOP_WALLET, on_stop_wallet);
  VORN_RPC_BIND("get_languages", COMMAND_RPC_GET_LANGUAGES, on_get_languages);
  VORN_RPC_BIND("get_version", COMMAND_RPC_GET_VERSION, on_get_version);
}

// Swaps in another wallet in three steps: store the current one if asked, open the new one into a
// local, then replace m_wallet. A failure in any step returns before the replacement, so the
// current wallet stays open.
bool wallet_rpc_server::on_open_wallet(const COMMAND_RPC_OPEN_WALLET::request &req,
                                       COMMAND_RPC_OPEN_WALLET::response &, hoxa::json_rpc::error &er,
                                       const connection_context *)
{
  const char *method = "open_wallet";
  std::string path;
  if (!prologue(method, er) || !wallet_path(req.filename, true, path, er))
    return false;
  // Stored before the new file is read, so that reopening the same wallet loads its latest state.
  // Without autosave_current, this handler drops the old wallet without a store.
  if (m_wallet && req.autosave_current && !guarded(method, er, [this] {
        m_wallet->store();
        return true;
      }))
    return false;

  std::unique_ptr<wallet2> wallet;
  try
  {
    const creation_options options(m_options, req.password, m_bitmessage_login);
    wallet = wallet2::make_from_file(options.get(), true, path, {}).first;
  }
  catch (...)
  {
    handle_rpc_exception(std::current_exception(), er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR);
  }
  // The exception handler has put its text in the error, and that text is wrapped here under one
  // general code. A factory that returns null without throwing leaves no text, hence "Unknown.".
  if (!wallet)
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                  "Failed to open wallet : " + (er.message.empty() ? std::string("Unknown.") : er.message));
  m_wallet = std::move(wallet);
  return true;
}

// Checks the old password in a step of its own, so that a wrong one gets its own error code and
// the wallet file is not touched.
bool wallet_rpc_server::on_change_wallet_password(const COMMAND_RPC_CHANGE_WALLET_PASSWORD::request &req,
                                                  COMMAND_RPC_CHANGE_WALLET_PASSWORD::response &,
                                                  hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "change_wallet_password";
  if (!prologue(method, er))
    return false;
  const hoxa::wipeable_string old_password(req.old_password);
  const hoxa::wipeable_string new_password(req.new_password);
  // Kept apart from the lambda's result, which only says that the check ran without an error. A
  // false here means a wrong password, not a failed call.
  bool verified = false;
  if (!guarded(method, er, [&] {
        crypto::secret_key spend_key;
        verified = m_wallet->verify_password(old_password, spend_key);
        return true;
      }))
    return false;
  if (!verified)
    return refuse(er, WALLET_RPC_ERROR_CODE_INVALID_PASSWORD, "Invalid original password.");
  if (!guarded(method, er, [&] {
        m_wallet->change_password(m_wallet->get_wallet_file(), old_password, new_password);
        return true;
      }))
    return false;
  MLOG_WARNING(k_category, "Wallet password changed.");
  return true;
}

bool wallet_rpc_server::on_close_wallet(const COMMAND_RPC_CLOSE_WALLET::request &req,
                                        COMMAND_RPC_CLOSE_WALLET::response &, hoxa::json_rpc::error &er,
                                        const connection_context *)
{
  if (!prologue("close_wallet", er))
    return false;
  // A failed store returns before the reset, so the wallet stays open and its unsaved state is not
  // lost.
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
  // Set only after the store has succeeded: if saving fails, the client gets the error and this
  // call requests no stop. It is just a flag, so the handler still returns its reply in the normal
  // way.
  m_stop_requested = true;
  return true;
}

// There is no prologue call here or in on_get_version, since neither reads m_wallet; both answer
// before a wallet is open.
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
