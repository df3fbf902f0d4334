// Making a new wallet: from fresh keys, from seed words or from given keys.
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "mnemonics/electrum_words.h"
#include "rpc/node_replies.h"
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

// The files a new wallet may leave at its path, named by the wallet's own
// rule. A call that fails after writing some removes those that were not
// there before it, so that nothing of that wallet opens and the same call
// works again once the cause is gone.
class new_wallet_files
{
public:
  // Has to be built before the wallet writes anything, since it records what is at the path at
  // that moment. An empty path gives no candidates, and discard then just frees the wallet.
  explicit new_wallet_files(const std::string &path)
  {
    if (path.empty())
      return;
    m_path = path;
    for (const wallet_file &file : wallet_files(path))
    {
      m_candidates.push_back(file);
      m_existed.push_back(exists(file.name));
    }
  }

  // The wallet object goes first: its lock is on one of these files. The
  // writer takes a file or a link's name only, and logs what it leaves.
  void discard(std::unique_ptr<wallet2> &wallet) const
  {
    // The caller's own pointer is null after this, so a handler must not use the wallet once it
    // has called discard.
    wallet.reset();
    const wallet_file_writer files(m_path);
    // A file goes only if it was absent before and is present now: with flags false, true, false
    // the second file stays whatever the call did to it. A failed removal is logged and the loop
    // goes on to the next file.
    for (std::size_t i = 0; i < m_candidates.size(); ++i)
      if (!m_existed[i] && exists(m_candidates[i].name) &&
          !files.remove(m_candidates[i].name, m_candidates[i].role))
        MLOG_ERROR(k_category, "Failed to remove " << m_candidates[i].name);
  }

private:
  static bool exists(const std::string &name)
  {
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present. The error code keeps the test from throwing in the middle of a cleanup.
    boost::system::error_code ec;
    return boost::filesystem::exists(boost::filesystem::symlink_status(name, ec));
  }

  std::string m_path;
  std::vector<wallet_file> m_candidates;
  // Runs in step with m_candidates: entry i tells whether candidate i was there before the call.
  std::vector<bool> m_existed;
};
}  // namespace

using namespace wallet_rpc;

// The three handlers share one shape: the new wallet is built in a local pointer and moved into
// m_wallet as the last step, so a refusal on the way leaves the wallet that is open now in its
// place.
void wallet_rpc_server::bind_create_methods()
{
  VORN_RPC_BIND("create_wallet", COMMAND_RPC_CREATE_WALLET, on_create_wallet);
  VORN_RPC_BIND("restore_deterministic_wallet", COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET,
                on_restore_deterministic_wallet);
  VORN_RPC_BIND("generate_from_keys", COMMAND_RPC_GENERATE_FROM_KEYS, on_generate_from_keys);
}

// Lets a wallet with fresh keys start scanning at the node's present height, as older blocks can
// hold nothing for it. This is best effort: there is no error to return, and without an answer the
// wallet keeps the start height it had.
void wallet_rpc_server::set_refresh_start_from_node(wallet2 &wallet)
{
  if (wallet.is_offline())
    return;
  const cryptonote::COMMAND_RPC_GET_HEIGHT::request request{};
  cryptonote::COMMAND_RPC_GET_HEIGHT::response reply{};
  bool answered = false;
  {
    // The HTTP client belongs to the wallet and is used under this mutex. The inner block ends the
    // lock as soon as the reply is in.
    const std::lock_guard<std::recursive_mutex> lock(wallet.daemon_rpc_mutex());
    // Waits at most 15 seconds, which bounds how long a silent node can hold up the creation.
    answered = hoxa::net_utils::invoke_http_json("/getheight", request, reply, wallet.http_client(),
                                                 std::chrono::milliseconds(15000));
  }
  if (answered)
    wallet.set_refresh_from_block_height(reply.height);
}

bool wallet_rpc_server::on_create_wallet(const COMMAND_RPC_CREATE_WALLET::request &req,
                                         COMMAND_RPC_CREATE_WALLET::response &, hoxa::json_rpc::error &er,
                                         const connection_context *)
{
  const char *method = "create_wallet";
  std::string path;
  // The checks run from left to right and stop at the first refusal, so er holds the reason of
  // that one and path is used only after wallet_path has set it.
  if (!prologue(method, er) || !wallet_path(req.filename, false, path, er) || !refuse_other_wallets_file(path, er))
    return false;
  if (!crypto::ElectrumWords::is_valid_language(req.language))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Unknown language: " + req.language);

  password_container password;
  // The password lands in the container, which is read again when the files are written. A null
  // result means er is already filled.
  std::unique_ptr<wallet2> wallet = new_wallet_object(method, req.password, password, er);
  if (!wallet)
    return false;
  wallet->set_seed_language(req.language);
  // Done before generate, so the height is in place when the files are written and no rewrite is
  // needed as in the two other handlers.
  set_refresh_start_from_node(*wallet);
  const new_wallet_files files(path);
  // The new wallet is written first and the open one is stored after it. If either step fails the
  // new files are removed and the open wallet stays, so a failed store never costs the client its
  // current wallet.
  if (!guarded(method, er, [&] {
        wallet->generate(path, password.password());
        return true;
      }) ||
      (m_wallet && !guarded(method, er, [this] {
        m_wallet->store();
        return true;
      })))
  {
    files.discard(wallet);
    return false;
  }
  // Frees the previous wallet object, which was stored just above.
  m_wallet = std::move(wallet);
  return true;
}

// Restores from seed words or, in the multisig case, from hex data. The checks, the decoding of
// the words and the optional store of the open wallet come before any file is made; from
// new_wallet_files on, each failure has to go through discard.
bool wallet_rpc_server::on_restore_deterministic_wallet(const COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::request &req,
                                                        COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::response &res,
                                                        hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "restore_deterministic_wallet";
  std::string path;
  if (!prologue(method, er))
    return false;
  if (m_wallet_directory.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_NO_WALLET_DIR, "No wallet dir configured");
  if (req.seed.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                  "field 'seed' is mandatory. Please provide a seed you want to restore from.");
  if (!wallet_path(req.filename, false, path, er) || !refuse_existing(path, er) ||
      !refuse_other_wallets_file(path, er))
    return false;

  const hoxa::wipeable_string seed(req.seed);
  crypto::secret_key recovery_key;
  std::string old_language;
  // A multisig seed is hex and not words, so it counts as decoded from the start and
  // words_to_bytes is skipped. recovery_key is then not filled, and the multisig branches below do
  // not use it.
  bool decoded = req.enable_multisig_experimental;
  try
  {
    decoded = decoded || crypto::ElectrumWords::words_to_bytes(seed, recovery_key, old_language);
  }
  catch (const std::exception &)
  {
    // A word that is not UTF-8 throws: to the client it is a phrase that fails like any other.
  }
  if (!decoded)
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Electrum-style word list failed verification");

  // The open wallet is stored only when the request asks for it, and before the new one exists, so
  // a failure here leaves nothing to clean up.
  if (m_wallet && req.autosave_current && !guarded(method, er, [this] {
        m_wallet->store();
        return true;
      }))
    return false;

  if (!req.seed_offset.empty())
  {
    if (req.enable_multisig_experimental)
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Multisig seeds are not compatible with seed offsets");
    // The offset changes the key itself. Nothing here can tell a mistyped offset from the right
    // one: it leads to another key and so to another wallet.
    recovery_key = cryptonote::decrypt_key(recovery_key, hoxa::wipeable_string(req.seed_offset));
  }

  password_container password;
  std::unique_ptr<wallet2> wallet = new_wallet_object(method, req.password, password, er);
  if (!wallet)
    return false;

  const bool old_list = old_language == crypto::ElectrumWords::old_language_name;
  // Two things mark a seed as deprecated: words from the old list, or words in the old style of a
  // newer list. The second test reads the seed as words, so it is left out for multisig.
  res.was_deprecated = old_list || (!req.enable_multisig_experimental &&
                                    crypto::ElectrumWords::get_is_old_style_seed(seed));
  // The wallet keeps the language its words were found in. Only for the old list must the client
  // name a valid new one.
  std::string language = old_language;
  if (old_list)
  {
    if (req.language.empty())
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                    "Wallet was using the old seed language. You need to specify a new seed language.");
    if (!crypto::ElectrumWords::is_valid_language(req.language))
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                    "Wallet was using the old seed language, and the specified new seed language is invalid.");
    language = req.language;
  }
  wallet->set_seed_language(language);

  crypto::secret_key restored;
  // The lambda can only report failure, so this flag carries the reason out; the matching error is
  // set after the files are gone.
  bool multisig_data_bad = false;
  const new_wallet_files files(path);
  if (!guarded(method, er, [&] {
        if (req.enable_multisig_experimental)
        {
          const std::optional<hoxa::wipeable_string> data = seed.parse_hexstr();
          // Two hex digits make one byte, so a seed of 8 characters must give 4 bytes. Any other
          // size means that part of the text was not taken as hex.
          if (!data || data->size() * 2 != seed.size())
          {
            multisig_data_bad = true;
            return false;
          }
          wallet->generate(path, password.password(), *data);
          wallet->enable_multisig(true);
        }
        else
        {
          // The key returned here is the one turned back into words below.
          restored = wallet->generate(path, password.password(), recovery_key, true, false);
        }
        MLOG_INFO(k_category, "Wallet has been restored.\n");
        return true;
      }))
  {
    files.discard(wallet);
    if (multisig_data_bad)
      refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Multisig seed not represented as hexadecimal string");
    return false;
  }

  hoxa::wipeable_string words;
  // The words are made from the key after the offset was applied, so with an offset they differ
  // from the request's and restore the same wallet without it. For multisig they stay empty.
  if (!req.enable_multisig_experimental && !crypto::ElectrumWords::bytes_to_words(restored, words, language))
  {
    files.discard(wallet);
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to encode seed");
  }
  res.seed.assign(words.data(), words.size());

  // Set after generate has written the files, which is why rewrite has to follow; a failure there
  // still discards the new wallet.
  wallet->set_refresh_from_block_height(req.restore_height);
  if (!guarded(method, er, [&] {
        wallet->rewrite(path, password.password());
        return true;
      }))
  {
    files.discard(wallet);
    return false;
  }

  res.address = wallet->get_address_as_str();
  res.info = "Wallet has been restored successfully.";
  m_wallet = std::move(wallet);
  return true;
}

// Builds a wallet from an address and its view key, with the spend key if there is one. Address
// and keys are parsed before the files are made, while the language is checked after, which is why
// that refusal has to discard.
bool wallet_rpc_server::on_generate_from_keys(const COMMAND_RPC_GENERATE_FROM_KEYS::request &req,
                                              COMMAND_RPC_GENERATE_FROM_KEYS::response &res,
                                              hoxa::json_rpc::error &er, const connection_context *)
{
  const char *method = "generate_from_keys";
  std::string path;
  if (!prologue(method, er))
    return false;
  if (m_wallet_directory.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_NO_WALLET_DIR, "No wallet dir configured");
  if (req.viewkey.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                  "field 'viewkey' is mandatory. Please provide a view key you want to restore from.");
  if (req.address.empty())
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR,
                  "field 'address' is mandatory. Please provide a public address.");
  if (!wallet_path(req.filename, false, path, er) || !refuse_existing(path, er) ||
      !refuse_other_wallets_file(path, er))
    return false;

  password_container password;
  std::unique_ptr<wallet2> wallet = new_wallet_object(method, req.password, password, er);
  if (!wallet)
    return false;

  // Parsing needs the network type, which is read from the new wallet object; that object has no
  // files yet, so these refusals need no cleanup.
  cryptonote::address_parse_info info;
  if (!cryptonote::get_account_address_from_str(info, wallet->nettype(), req.address))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to parse public address");
  crypto::secret_key viewkey;
  if (!parse_secret_key(req.viewkey, viewkey))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to parse view key secret key");

  if (m_wallet && req.autosave_current && !path.empty() && !guarded(method, er, [this] {
        m_wallet->store();
        return true;
      }))
    return false;

  crypto::secret_key spendkey;
  if (!req.spendkey.empty() && !parse_secret_key(req.spendkey, spendkey))
    return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "Failed to parse spend key secret key");
  const new_wallet_files files(path);
  if (!guarded(method, er, [&] {
        // Without a spend key the shorter overload is used and the wallet can watch but not spend.
        if (!req.spendkey.empty())
        {
          wallet->generate(path, password.password(), info.address, spendkey, viewkey);
          res.info = "Wallet has been generated successfully.";
        }
        else
        {
          wallet->generate(path, password.password(), info.address, viewkey);
          res.info = "Watch-only wallet has been generated successfully.";
        }
        MLOG_INFO(k_category, "Wallet has been generated.\n");
        return true;
      }))
  {
    files.discard(wallet);
    return false;
  }

  if (!req.language.empty())
  {
    if (!crypto::ElectrumWords::is_valid_language(req.language))
    {
      files.discard(wallet);
      return refuse(er, WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR, "The specified seed language is invalid.");
    }
    // The language and the start height are both set after generate, so the single rewrite below
    // covers the two.
    wallet->set_seed_language(req.language);
  }
  wallet->set_refresh_from_block_height(req.restore_height);
  if (!guarded(method, er, [&] {
        wallet->rewrite(path, password.password());
        return true;
      }))
  {
    files.discard(wallet);
    return false;
  }

  res.address = wallet->get_address_as_str();
  m_wallet = std::move(wallet);
  return true;
}

}  // namespace tools
