// Requests and results of the address, account, tag, address check and key query methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// "get_balance", "getbalance"
struct COMMAND_RPC_GET_BALANCE
{
  // One row of response_t::per_subaddress. Account and address index together name the subaddress,
  // so a row can be read without its neighbours.
  struct per_subaddress_info
  {
    uint32_t account_index = 0;
    uint32_t address_index = 0;
    std::string address;
    // Amounts are whole numbers in 64 unsigned bits, so subtracting a larger one from a smaller
    // wraps round instead of going negative.
    uint64_t balance = 0;
    uint64_t unlocked_balance = 0;
    std::string label;
    uint64_t num_unspent_outputs = 0;
    uint64_t blocks_to_unlock = 0;
    uint64_t time_to_unlock = 0;

    // HOXA_KV is given nothing but the member, so the member's name is also the key that clients
    // see. Renaming a member changes the interface, and a new member stays off the wire until it
    // is listed here.
    HOXA_KV_MAP_BEGIN
      HOXA_KV(account_index)
      HOXA_KV(address_index)
      HOXA_KV(address)
      HOXA_KV(balance)
      HOXA_KV(unlocked_balance)
      HOXA_KV(label)
      HOXA_KV(num_unspent_outputs)
      HOXA_KV(blocks_to_unlock)
      HOXA_KV(time_to_unlock)
    HOXA_KV_MAP_END
  };

  struct request_t
  {
    uint32_t account_index = 0;
    // The set sorts and drops repeats: [3, 1, 3] is held as {1, 3}, so the order the client sent
    // is lost.
    std::set<uint32_t> address_indices;
    bool all_accounts = false;
    bool strict = false;

    // The two optional flags default to false here and in their initializers, so a request that
    // omits them matches one built in C++.
    HOXA_KV_MAP_BEGIN
      HOXA_KV(account_index)
      HOXA_KV(address_indices)
      HOXA_KV_OPT(all_accounts, false)
      HOXA_KV_OPT(strict, false)
    HOXA_KV_MAP_END
  };

  // Carries totals beside the rows. The two unlock figures appear here and again in each row, so a
  // handler has both places to fill.
  struct response_t
  {
    uint64_t balance = 0;
    uint64_t unlocked_balance = 0;
    bool multisig_import_needed = false;
    std::vector<per_subaddress_info> per_subaddress;
    uint64_t blocks_to_unlock = 0;
    uint64_t time_to_unlock = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(balance)
      HOXA_KV(unlocked_balance)
      HOXA_KV(multisig_import_needed)
      HOXA_KV(per_subaddress)
      HOXA_KV(blocks_to_unlock)
      HOXA_KV(time_to_unlock)
    HOXA_KV_MAP_END
  };

  // Stands for the request and response names that handlers and the instance lines below use; no
  // line here spells them out. It must follow request_t and response_t, which it builds on.
  VORN_RPC_COMMAND_FORMS
};

// "get_address", "getaddress"
struct COMMAND_RPC_GET_ADDRESS
{
  // Holds no account number, so a row has meaning only together with the account_index of the
  // request.
  struct address_info
  {
    std::string address;
    std::string label;
    uint32_t address_index = 0;
    bool used = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(label)
      HOXA_KV(address_index)
      HOXA_KV(used)
    HOXA_KV_MAP_END
  };

  struct request_t
  {
    uint32_t account_index = 0;
    // A vector, unlike the set in the balance request: [2, 0, 2] keeps its order and its repeat.
    std::vector<uint32_t> address_index;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(account_index)
      HOXA_KV(address_index)
    HOXA_KV_MAP_END
  };

  // One address stands apart from the list, so a client that wants a single address need not look
  // through the rows.
  struct response_t
  {
    std::string address;
    std::vector<address_info> addresses;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(addresses)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_address_index"
struct COMMAND_RPC_GET_ADDRESS_INDEX
{
  // The reverse of get_address: text goes in and an index pair comes out.
  struct request_t
  {
    std::string address;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    // Travels as a nested object with both halves inside. The braces zero them, and 0/0 is the
    // wallet's primary address, so an unfilled result looks like a real answer; failure has to be
    // reported through the error.
    cryptonote::subaddress_index index{};

    HOXA_KV_MAP_BEGIN
      HOXA_KV(index)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "create_address"
struct COMMAND_RPC_CREATE_ADDRESS
{
  struct request_t
  {
    uint32_t account_index = 0;
    // The initializer is 0 but the map's default is 1. A request read without count asks for one
    // address, while one built in C++ without setting it asks for none.
    uint32_t count = 0;
    std::string label;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(account_index)
      HOXA_KV_OPT(count, uint32_t(1))
      HOXA_KV(label)
    HOXA_KV_MAP_END
  };

  // Gives one address with its index, and two lists. Nothing but position links addresses to
  // address_indices, so a handler must append to both in step.
  struct response_t
  {
    std::string address;
    uint32_t address_index = 0;
    std::vector<std::string> addresses;
    std::vector<uint32_t> address_indices;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(address_index)
      HOXA_KV(addresses)
      HOXA_KV(address_indices)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "label_address"
struct COMMAND_RPC_LABEL_ADDRESS
{
  // The index pair already includes the account, so there is no separate account_index as in
  // create_address.
  struct request_t
  {
    cryptonote::subaddress_index index{};
    std::string label;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(index)
      HOXA_KV(label)
    HOXA_KV_MAP_END
  };

  // A result without fields: success shows in the lack of an error. The type must still exist for
  // the command forms below.
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "get_accounts"
struct COMMAND_RPC_GET_ACCOUNTS
{
  // Has a single tag string, so an account is shown under one tag at most; an empty string stands
  // for none.
  struct subaddress_account_info
  {
    uint32_t account_index = 0;
    std::string base_address;
    uint64_t balance = 0;
    uint64_t unlocked_balance = 0;
    std::string label;
    std::string tag;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(account_index)
      HOXA_KV(base_address)
      HOXA_KV(balance)
      HOXA_KV(unlocked_balance)
      HOXA_KV(label)
      HOXA_KV(tag)
    HOXA_KV_MAP_END
  };

  // An empty tag is what a request holds until the client names one. The two flags are optional
  // and start out false.
  struct request_t
  {
    std::string tag;
    bool strict_balances = false;
    bool regexp = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(tag)
      HOXA_KV_OPT(strict_balances, false)
      HOXA_KV_OPT(regexp, false)
    HOXA_KV_MAP_END
  };

  // The totals are separate members, not worked out from the rows by this struct, so a handler has
  // to add them up as it fills the list.
  struct response_t
  {
    uint64_t total_balance = 0;
    uint64_t total_unlocked_balance = 0;
    std::vector<subaddress_account_info> subaddress_accounts;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(total_balance)
      HOXA_KV(total_unlocked_balance)
      HOXA_KV(subaddress_accounts)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "create_account"
struct COMMAND_RPC_CREATE_ACCOUNT
{
  // Has no index field: the client cannot choose the number and learns it from the response.
  struct request_t
  {
    std::string label;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(label)
    HOXA_KV_MAP_END
  };

  // account_index is the value to pass as account_index in later calls, such as create_address or
  // get_balance.
  struct response_t
  {
    uint32_t account_index = 0;
    std::string address;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(account_index)
      HOXA_KV(address)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "label_account"
struct COMMAND_RPC_LABEL_ACCOUNT
{
  // Takes a bare account number where label_address takes an index pair.
  struct request_t
  {
    uint32_t account_index = 0;
    std::string label;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(account_index)
      HOXA_KV(label)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "get_account_tags"
struct COMMAND_RPC_GET_ACCOUNT_TAGS
{
  // Turns the view of get_accounts round: there a row is an account with its tag, here it is a tag
  // with its accounts.
  struct account_tag_info
  {
    std::string tag;
    std::string label;
    std::vector<uint32_t> accounts;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(tag)
      HOXA_KV(label)
      HOXA_KV(accounts)
    HOXA_KV_MAP_END
  };

  using request_t = no_params;
  // The request is the shared no_params type, which is why the instance list at the end has a
  // response line alone for this command.
  struct response_t
  {
    std::vector<account_tag_info> account_tags;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(account_tags)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "tag_accounts"
struct COMMAND_RPC_TAG_ACCOUNTS
{
  struct request_t
  {
    std::string tag;
    // A repeated account collapses into one entry, so [1, 1, 4] tags two accounts.
    std::set<uint32_t> accounts;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(tag)
      HOXA_KV(accounts)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "untag_accounts"
struct COMMAND_RPC_UNTAG_ACCOUNTS
{
  // Names no tag. An account shows one tag at most, so its number is enough to say what to remove.
  struct request_t
  {
    std::set<uint32_t> accounts;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(accounts)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "set_account_tag_description"
struct COMMAND_RPC_SET_ACCOUNT_TAG_DESCRIPTION
{
  // The tag is the key here; no account numbers are sent.
  struct request_t
  {
    std::string tag;
    std::string description;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(tag)
      HOXA_KV(description)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "set_subaddress_lookahead"
struct COMMAND_RPC_SET_SUBADDR_LOOKAHEAD
{
  // The one request in this header that carries a password. Both indexes are plain fields without
  // a default in the map.
  struct request_t
  {
    std::string password;
    uint32_t major_idx = 0;
    uint32_t minor_idx = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(password)
      HOXA_KV(major_idx)
      HOXA_KV(minor_idx)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "validate_address"
struct COMMAND_RPC_VALIDATE_ADDRESS
{
  // Both flags are optional and off, so the wider checks have to be asked for by name.
  struct request_t
  {
    std::string address;
    bool any_net_type = false;
    bool allow_openalias = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV_OPT(any_net_type, false)
      HOXA_KV_OPT(allow_openalias, false)
    HOXA_KV_MAP_END
  };

  // As built it says "not valid", with the other flags off and the strings empty, so a handler can
  // return it untouched for an address it rejects.
  struct response_t
  {
    bool valid = false;
    bool integrated = false;
    bool subaddress = false;
    std::string nettype;
    std::string openalias_address;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(valid)
      HOXA_KV(integrated)
      HOXA_KV(subaddress)
      HOXA_KV(nettype)
      HOXA_KV(openalias_address)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "make_integrated_address"
struct COMMAND_RPC_MAKE_INTEGRATED_ADDRESS
{
  // The payment id is text, and this struct checks neither its length nor its digits; that falls
  // to the handler.
  struct request_t
  {
    std::string standard_address;
    std::string payment_id;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(standard_address)
      HOXA_KV(payment_id)
    HOXA_KV_MAP_END
  };

  // Returns the payment id beside the address, so the client need not split the address to learn
  // which id is in it.
  struct response_t
  {
    std::string integrated_address;
    std::string payment_id;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(integrated_address)
      HOXA_KV(payment_id)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "split_integrated_address"
struct COMMAND_RPC_SPLIT_INTEGRATED_ADDRESS
{
  struct request_t
  {
    std::string integrated_address;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(integrated_address)
    HOXA_KV_MAP_END
  };

  // Uses the same names, standard_address and payment_id, as the make_integrated_address request,
  // so the two halves can be passed back to it.
  struct response_t
  {
    std::string standard_address;
    std::string payment_id;
    bool is_subaddress = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(standard_address)
      HOXA_KV(payment_id)
      HOXA_KV(is_subaddress)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "get_height", "getheight"
struct COMMAND_RPC_GET_HEIGHT
{
  using request_t = no_params;
  // Not the cryptonote::COMMAND_RPC_GET_HEIGHT that set_refresh_start_from_node sends to the node.
  // The names differ only by namespace, so code that uses both must qualify them.
  struct response_t
  {
    uint64_t height = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(height)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "query_key"
struct COMMAND_RPC_QUERY_KEY
{
  struct request_t
  {
    // Free text: the map accepts any string, so an unknown type has to be refused by the handler.
    std::string key_type;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(key_type)
    HOXA_KV_MAP_END
  };

  // One string serves whichever key_type was asked for; the response does not repeat the type.
  struct response_t
  {
    std::string key;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(key)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// With extern these lines declare the readers and writers without building them in each including
// file, so one source file must hold the same list with an empty first argument. A new command
// needs its lines in both places, or linking fails. get_account_tags and get_height have no
// request line because their request is the shared no_params.
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_BALANCE::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_BALANCE::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS_INDEX::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS_INDEX::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CREATE_ADDRESS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CREATE_ADDRESS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_LABEL_ADDRESS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_LABEL_ADDRESS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ACCOUNTS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ACCOUNTS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CREATE_ACCOUNT::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_CREATE_ACCOUNT::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_LABEL_ACCOUNT::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_LABEL_ACCOUNT::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ACCOUNT_TAGS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_TAG_ACCOUNTS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_TAG_ACCOUNTS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_UNTAG_ACCOUNTS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_UNTAG_ACCOUNTS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_ACCOUNT_TAG_DESCRIPTION::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_ACCOUNT_TAG_DESCRIPTION::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_SUBADDR_LOOKAHEAD::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SET_SUBADDR_LOOKAHEAD::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_VALIDATE_ADDRESS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_VALIDATE_ADDRESS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_MAKE_INTEGRATED_ADDRESS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_MAKE_INTEGRATED_ADDRESS::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SPLIT_INTEGRATED_ADDRESS::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_SPLIT_INTEGRATED_ADDRESS::response)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_HEIGHT::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_QUERY_KEY::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_QUERY_KEY::response)
