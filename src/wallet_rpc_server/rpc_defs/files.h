// Requests and results of the wallet file, version, language and background-sync methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// "create_wallet"
struct COMMAND_RPC_CREATE_WALLET
{
  // All three fields are plain entries of the map, with no default named for any of them; contrast
  // the HOXA_KV_OPT fields of the commands below.
  struct request_t
  {
    std::string filename;
    std::string password;
    std::string language;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(filename)
      HOXA_KV(password)
      HOXA_KV(language)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "open_wallet"
struct COMMAND_RPC_OPEN_WALLET
{
  struct request_t
  {
    std::string filename;
    std::string password;
    // The initialiser and the map disagree on purpose of use: a request read without this field
    // gets the map's default of true, while a request built in code and never read stays at false.
    // Set it explicitly when filling the structure by hand.
    bool autosave_current = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(filename)
      HOXA_KV(password)
      HOXA_KV_OPT(autosave_current, true)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "close_wallet"
struct COMMAND_RPC_CLOSE_WALLET
{
  struct request_t
  {
    // As in "open_wallet", the map's default is true although the member starts as false, so an
    // empty parameter list asks for the save.
    bool autosave_current = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_OPT(autosave_current, true)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "restore_deterministic_wallet"
struct COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET
{
  // Besides the height, only the two flags have a default in the map; the names, seed and password
  // fields have none.
  struct request_t
  {
    // The map casts its default to uint64_t, so the literal has the member's own type.
    uint64_t restore_height = 0;
    std::string filename;
    std::string seed;
    std::string seed_offset;
    std::string password;
    std::string language;
    // Left out, it takes the map's true and not this false, the same rule as in the open and close
    // requests.
    bool autosave_current = false;
    // Here the default in the map and the initialiser are both false, so the feature stays off
    // unless the caller names it.
    bool enable_multisig_experimental = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_OPT(restore_height, uint64_t(0))
      HOXA_KV(filename)
      HOXA_KV(seed)
      HOXA_KV(seed_offset)
      HOXA_KV(password)
      HOXA_KV(language)
      HOXA_KV_OPT(autosave_current, true)
      HOXA_KV_OPT(enable_multisig_experimental, false)
    HOXA_KV_MAP_END
  };

  // Carries a seed of its own next to the address, so the result holds secret text as the request
  // does; keep that in mind wherever results are logged.
  struct response_t
  {
    std::string address;
    std::string seed;
    std::string info;
    bool was_deprecated = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(seed)
      HOXA_KV(info)
      HOXA_KV(was_deprecated)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "generate_from_keys"
struct COMMAND_RPC_GENERATE_FROM_KEYS
{
  // The aliases at the end of this command name the structure itself and not its struct_init form,
  // so a plain local variable relies on the initialisers here for its numbers and flags. Keep one
  // on each new scalar member.
  struct request_t
  {
    uint64_t restore_height = 0;
    std::string filename;
    std::string address;
    std::string spendkey;
    std::string viewkey;
    std::string password;
    // Again true by the map's default and false by the initialiser; the order of fields in the map
    // follows the members, with language last.
    bool autosave_current = false;
    std::string language;

    HOXA_KV_MAP_BEGIN
      HOXA_KV_OPT(restore_height, uint64_t(0))
      HOXA_KV(filename)
      HOXA_KV(address)
      HOXA_KV(spendkey)
      HOXA_KV(viewkey)
      HOXA_KV(password)
      HOXA_KV_OPT(autosave_current, true)
      HOXA_KV(language)
    HOXA_KV_MAP_END
  };

  // Used without the struct_init wrapper, so its instance line below names this very type.
  struct response_t
  {
    std::string address;
    std::string info;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(info)
    HOXA_KV_MAP_END
  };

  // Read and written as they are; the dispatcher value-initialises them.
  using request = request_t;
  using response = response_t;
};

// "change_wallet_password"
struct COMMAND_RPC_CHANGE_WALLET_PASSWORD
{
  // Both values travel in one request, so the handler has the old password at hand when it is
  // asked to set the new one.
  struct request_t
  {
    std::string old_password;
    std::string new_password;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(old_password)
      HOXA_KV(new_password)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "setup_background_sync"
struct COMMAND_RPC_SETUP_BACKGROUND_SYNC
{
  // The type is free text at this level: the reader takes any string, and only the code that
  // receives it can reject an unknown one.
  struct request_t
  {
    std::string background_sync_type;
    std::string wallet_password;
    // The only optional field of the three. Its default is the empty string, so the handler cannot
    // tell a field left out from one sent empty.
    std::string background_cache_password;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(background_sync_type)
      HOXA_KV(wallet_password)
      HOXA_KV_OPT(background_cache_password, std::string(""))
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "start_background_sync"
struct COMMAND_RPC_START_BACKGROUND_SYNC
{
  using request_t = no_params;
  // Only this result type belongs to the command; its request is the shared empty list.
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "stop_background_sync"
struct COMMAND_RPC_STOP_BACKGROUND_SYNC
{
  // The password is a plain entry, while the seed and its offset default to empty strings and may
  // be left out.
  struct request_t
  {
    std::string wallet_password;
    std::string seed;
    std::string seed_offset;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(wallet_password)
      HOXA_KV_OPT(seed, std::string(""))
      HOXA_KV_OPT(seed_offset, std::string(""))
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "store"
struct COMMAND_RPC_STORE
{
  using request_t = no_params;
  // Defined anew although it looks the same as the other empty results, so it has its own response
  // line below.
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "stop_wallet"
struct COMMAND_RPC_STOP_WALLET
{
  using request_t = no_params;
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "get_languages"
struct COMMAND_RPC_GET_LANGUAGES
{
  using request_t = no_params;
  // Two separate lists in the result; the structure itself does not tie their lengths or order
  // together, so code that fills them has to keep the entries matched if callers pair them.
  struct response_t
  {
    std::vector<std::string> languages;
    std::vector<std::string> languages_local;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(languages)
      HOXA_KV(languages_local)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_version"
struct COMMAND_RPC_GET_VERSION
{
  using request_t = no_params;
  struct response_t
  {
    // One 32-bit number, not a dotted string; any split into parts is up to the code that fills or
    // reads it.
    uint32_t version = 0;
    bool release = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(version)
      HOXA_KV(release)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// Start of background sync, store, stop, languages and version have only a response line here:
// their request is struct_init<no_params>, which common.h already declares. A command that gains
// its own request_t needs a request line too, both here as extern and once with an empty prefix.
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CREATE_WALLET::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CREATE_WALLET::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_OPEN_WALLET::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_OPEN_WALLET::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CLOSE_WALLET::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CLOSE_WALLET::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GENERATE_FROM_KEYS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GENERATE_FROM_KEYS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CHANGE_WALLET_PASSWORD::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CHANGE_WALLET_PASSWORD::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SETUP_BACKGROUND_SYNC::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SETUP_BACKGROUND_SYNC::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_START_BACKGROUND_SYNC::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_STOP_BACKGROUND_SYNC::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_STOP_BACKGROUND_SYNC::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_STORE::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_STOP_WALLET::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_LANGUAGES::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_VERSION::response)
