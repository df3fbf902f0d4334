// Shared pieces of the wallet service's request and result structures: the
// nested records several methods carry, the parameter lists that several
// requests share, and the macros that name each command's instances.
#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "cryptonote_basic/account_address.h"
#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/serialization/keyvalue_serialization.h"

namespace cryptonote
{
// {"major", "minor"}; the chain record carries no field list of its own.
template <bool is_store, class t_storage>
bool kv_serialize_map(std::bool_constant<is_store>, subaddress_index &index, t_storage &stg,
                      typename t_storage::hsection hparent)
{
  // The HOXA_KV_N lines below take no status, storage or section argument, so they can reach
  // hoxa_kv_ok, stg and hparent only by name; renaming the flag or a parameter breaks them.
  bool hoxa_kv_ok = true;
  HOXA_KV_N(index.major, "major")
  HOXA_KV_N(index.minor, "minor")
  return hoxa_kv_ok;
}
}  // namespace cryptonote

// Every reader and writer is compiled once, in the library; users only
// declare them.
#define VORN_RPC_REQUEST_INSTANCE(prefix, T)                                                       \
  prefix template bool ::hoxa::json_rpc::request<T>::load<::hoxa::serialization::portable_storage>( \
      ::hoxa::serialization::portable_storage &, ::hoxa::serialization::section *);
// One use names two instantiations, the const store into the binary storage and the write_json
// text writer. An empty prefix emits the code, so it belongs in a single .cpp; extern goes in the
// header and stops other users from instantiating the templates implicitly. Requests get only a
// load and results only these writers, because the service reads the former and writes the latter.
#define VORN_RPC_RESPONSE_INSTANCE(prefix, R)                                                           \
  prefix template bool ::hoxa::json_rpc::response<R, ::hoxa::json_rpc::dummy_error>::store<              \
      ::hoxa::serialization::portable_storage>(::hoxa::serialization::portable_storage &,                \
                                               ::hoxa::serialization::section *) const;                  \
  prefix template ::hoxa::json_rpc::write_status                                                         \
  hoxa::json_rpc::write_json<::hoxa::serialization::portable_storage, R, ::hoxa::json_rpc::dummy_error>( \
      const ::hoxa::json_rpc::response<R, ::hoxa::json_rpc::dummy_error> &, std::string &, std::size_t, bool);
// Suits a command whose request type is its own. Where request_t is an alias such as no_params,
// C::request is the very type common.cpp already instantiates, and using this with an empty prefix
// would define that instantiation twice.
#define VORN_RPC_COMMAND_INSTANCES(prefix, C) \
  VORN_RPC_REQUEST_INSTANCE(prefix, C::request) VORN_RPC_RESPONSE_INSTANCE(prefix, C::response)

// The value-initialised forms the dispatcher reads into and writes from.
#define VORN_RPC_COMMAND_FORMS                                  \
  using request = ::hoxa::misc_utils::struct_init<request_t>;   \
  using response = ::hoxa::misc_utils::struct_init<response_t>;

// Each use defines a new type, even when the name is the same: the response_t of two commands are
// unrelated, so each needs its own response instance line. An alias to no_params, by contrast,
// shares one instance.
#define VORN_RPC_EMPTY_STRUCT(name) \
  struct name                       \
  {                                 \
    HOXA_KV_MAP_BEGIN               \
    HOXA_KV_MAP_END                 \
  };

namespace tools::wallet_rpc
{
// Parameter lists shared by several requests, so they share one reader.
VORN_RPC_EMPTY_STRUCT(no_params)

struct tx_data_hex_params
{
  // Both "sign_multisig" and "submit_multisig" alias this list as their request, so a field added
  // here appears in both.
  std::string tx_data_hex;
  // HOXA_KV is given only the member, with no separate key as in HOXA_KV_N, so renaming a member
  // also changes the key that clients see.
  HOXA_KV_MAP_BEGIN
    HOXA_KV(tx_data_hex)
  HOXA_KV_MAP_END
};

// Request of "freeze", "thaw" and "frozen", which differ only in their results.
struct key_image_params
{
  std::string key_image;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(key_image)
  HOXA_KV_MAP_END
};

// Request of "get_tx_notes". "set_tx_notes" has a structure of its own because it carries the
// notes next to the ids.
struct txids_params
{
  std::list<std::string> txids;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(txids)
  HOXA_KV_MAP_END
};

// One payee.
struct transfer_destination
{
  uint64_t amount = 0;
  std::string address;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(amount)
    HOXA_KV(address)
  HOXA_KV_MAP_END
};

// One history entry.
struct transfer_entry
{
  std::string txid;
  std::string payment_id;
  uint64_t height = 0;
  uint64_t timestamp = 0;
  uint64_t amount = 0;
  // Stands beside the single amount above; both are written without a condition, so an entry with
  // no separate amounts still has its total.
  std::vector<uint64_t> amounts;
  uint64_t fee = 0;
  std::string note;
  std::list<transfer_destination> destinations;
  std::string type;
  uint64_t unlock_time = 0;
  bool locked = false;
  // The braces value-initialise the chain record, so major and minor do not depend on that type
  // having initialisers of its own. It is written through the kv_serialize_map overload at the
  // top, as a nested object with those two keys.
  cryptonote::subaddress_index subaddr_index{};
  std::vector<cryptonote::subaddress_index> subaddr_indices;
  std::string address;
  bool double_spend_seen = false;
  // This and the next field are the only optional ones of the entry, and their map defaults equal
  // the initialisers here, so a left-out count and a fresh entry both mean 0.
  uint64_t confirmations = 0;
  uint64_t suggested_confirmations_threshold = 0;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(txid)
    HOXA_KV(payment_id)
    HOXA_KV(height)
    HOXA_KV(timestamp)
    HOXA_KV(amount)
    HOXA_KV(amounts)
    HOXA_KV(fee)
    HOXA_KV(note)
    HOXA_KV(destinations)
    HOXA_KV(type)
    HOXA_KV(unlock_time)
    HOXA_KV(locked)
    HOXA_KV(subaddr_index)
    HOXA_KV(subaddr_indices)
    HOXA_KV(address)
    HOXA_KV(double_spend_seen)
    HOXA_KV_OPT(confirmations, uint64_t(0))
    HOXA_KV_OPT(suggested_confirmations_threshold, uint64_t(0))
  HOXA_KV_MAP_END
};

// One owned output.
struct transfer_details
{
  uint64_t amount = 0;
  bool spent = false;
  uint64_t global_index = 0;
  std::string tx_hash;
  cryptonote::subaddress_index subaddr_index{};
  std::string key_image;
  std::string pubkey;
  uint64_t block_height = 0;
  bool frozen = false;
  bool unlocked = false;
  // The default in the map repeats this initialiser; change both together, or a record built in
  // code and one read without the field will disagree.
  bool vorn_mana = false;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(amount)
    HOXA_KV(spent)
    HOXA_KV(global_index)
    HOXA_KV(tx_hash)
    HOXA_KV(subaddr_index)
    HOXA_KV(key_image)
    HOXA_KV(pubkey)
    HOXA_KV(block_height)
    HOXA_KV(frozen)
    HOXA_KV(unlocked)
    HOXA_KV_OPT(vorn_mana, false)
  HOXA_KV_MAP_END
};

// One payment by payment id.
struct payment_details
{
  std::string payment_id;
  std::string tx_hash;
  uint64_t amount = 0;
  uint64_t block_height = 0;
  uint64_t unlock_time = 0;
  bool locked = false;
  // A single index, where transfer_entry also has a list of them.
  cryptonote::subaddress_index subaddr_index{};
  std::string address;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(payment_id)
    HOXA_KV(tx_hash)
    HOXA_KV(amount)
    HOXA_KV(block_height)
    HOXA_KV(unlock_time)
    HOXA_KV(locked)
    HOXA_KV(subaddr_index)
    HOXA_KV(address)
  HOXA_KV_MAP_END
};

// Wraps a plain list in an object so that lists of lists can be carried: two transactions paying 5
// and 7, then 9, become [{"amounts":[5,7]},{"amounts":[9]}] in split_transfer_response.
struct amounts_list
{
  std::list<uint64_t> amounts;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(amounts)
  HOXA_KV_MAP_END
};

// The same wrapping for key images, used singly in single_transfer_response and as a list element
// in split_transfer_response.
struct key_image_list
{
  std::list<std::string> key_images;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(key_images)
  HOXA_KV_MAP_END
};

// Result of "transfer" and "sweep_single": one transaction.
struct single_transfer_response
{
  std::string tx_hash;
  std::string tx_key;
  uint64_t amount = 0;
  // Written only if it holds an amount: with an empty list and is_store true, the condition in the
  // map is false || false and the key is skipped. When reading, !is_store is true, so the key is
  // looked for whatever the list holds at that moment.
  amounts_list amounts_by_dest;
  uint64_t fee = 0;
  uint64_t weight = 0;
  std::string tx_blob;
  std::string tx_metadata;
  std::string multisig_txset;
  std::string unsigned_txset;
  key_image_list spent_key_images;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(tx_hash)
    HOXA_KV(tx_key)
    HOXA_KV(amount)
    // A transaction without destinations has no object here, not {}.
    if (!is_store || !amounts_by_dest.amounts.empty())
      HOXA_KV(amounts_by_dest)
    HOXA_KV(fee)
    HOXA_KV(weight)
    HOXA_KV(tx_blob)
    HOXA_KV(tx_metadata)
    HOXA_KV(multisig_txset)
    HOXA_KV(unsigned_txset)
    HOXA_KV(spent_key_images)
  HOXA_KV_MAP_END
};

// Result of "transfer_split" and the sweeps: element i of every list is
// transaction i.
struct split_transfer_response
{
  std::list<std::string> tx_hash_list;
  std::list<std::string> tx_key_list;
  std::list<uint64_t> amount_list;
  // Has no emptiness test, unlike the single result: a transaction without destinations must still
  // put an element here, or the later ones would shift to the wrong index.
  std::list<amounts_list> amounts_by_dest_list;
  std::list<uint64_t> fee_list;
  std::list<uint64_t> weight_list;
  std::list<std::string> tx_blob_list;
  std::list<std::string> tx_metadata_list;
  // The two sets are single strings for the whole batch, not lists, so they have no
  // per-transaction index.
  std::string multisig_txset;
  std::string unsigned_txset;
  std::list<key_image_list> spent_key_images_list;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(tx_hash_list)
    HOXA_KV(tx_key_list)
    HOXA_KV(amount_list)
    HOXA_KV(amounts_by_dest_list)
    HOXA_KV(fee_list)
    HOXA_KV(weight_list)
    HOXA_KV(tx_blob_list)
    HOXA_KV(tx_metadata_list)
    HOXA_KV(multisig_txset)
    HOXA_KV(unsigned_txset)
    HOXA_KV(spent_key_images_list)
  HOXA_KV_MAP_END
};

// The parts of a payment URI.
struct uri_spec
{
  std::string address;
  std::string payment_id;
  // No flag tells whether an amount was given, so an unset amount and an amount of 0 look the same
  // in this record.
  uint64_t amount = 0;
  std::string tx_description;
  std::string recipient_name;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(address)
    HOXA_KV(payment_id)
    HOXA_KV(amount)
    HOXA_KV(tx_description)
    HOXA_KV(recipient_name)
  HOXA_KV_MAP_END
};
}  // namespace tools::wallet_rpc

// These four match the definitions in common.cpp line for line. The command headers leave out the
// request line wherever request_t is one of these lists, since struct_init of the same list is the
// same type.
VORN_RPC_REQUEST_INSTANCE(extern, hoxa::misc_utils::struct_init<tools::wallet_rpc::no_params>)
VORN_RPC_REQUEST_INSTANCE(extern, hoxa::misc_utils::struct_init<tools::wallet_rpc::tx_data_hex_params>)
VORN_RPC_REQUEST_INSTANCE(extern, hoxa::misc_utils::struct_init<tools::wallet_rpc::key_image_params>)
VORN_RPC_REQUEST_INSTANCE(extern, hoxa::misc_utils::struct_init<tools::wallet_rpc::txids_params>)
