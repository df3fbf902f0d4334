// Result tables, one per group of methods: keys in storing order, entry
// types, and which keys are left out.
#include <gtest/gtest.h>

#include "table_support.h"
#include "wallet_rpc_server/rpc_defs/accounts.h"
#include "wallet_rpc_server/rpc_defs/address_book.h"
#include "wallet_rpc_server/rpc_defs/cold_signing.h"
#include "wallet_rpc_server/rpc_defs/control.h"
#include "wallet_rpc_server/rpc_defs/files.h"
#include "wallet_rpc_server/rpc_defs/history.h"
#include "wallet_rpc_server/rpc_defs/mining.h"
#include "wallet_rpc_server/rpc_defs/multisig.h"
#include "wallet_rpc_server/rpc_defs/proofs.h"
#include "wallet_rpc_server/rpc_defs/staking.h"
#include "wallet_rpc_server/rpc_defs/transfers.h"

namespace
{
using namespace rpctest;
using namespace tools::wallet_rpc;

// Pairs each response type with the keys its JSON result should carry. The template argument names
// the C++ type, so removing or renaming a response stops this test from compiling, while a changed
// key or type has to be edited in the row by hand. No row here names an object type, which is why
// check_responses is called without nested tables.
TEST(ResponseTables, WalletFilesServiceControlAndSettings)
{
  // An empty list is an expectation of its own: the result of that method has no keys. Giving such
  // a response its first field therefore means filling in its row. The rows with keys spell each
  // type exactly, so "version" as uint32 and "height" as uint64 are different expectations even
  // though both print as plain JSON numbers.
  check_responses({
      resp<COMMAND_RPC_CREATE_WALLET::response>("create_wallet", {}),
      resp<COMMAND_RPC_OPEN_WALLET::response>("open_wallet", {}),
      resp<COMMAND_RPC_CLOSE_WALLET::response>("close_wallet", {}),
      resp<COMMAND_RPC_CHANGE_WALLET_PASSWORD::response>("change_wallet_password", {}),
      resp<COMMAND_RPC_STORE::response>("store", {}),
      resp<COMMAND_RPC_STOP_WALLET::response>("stop_wallet", {}),
      resp<COMMAND_RPC_SET_DAEMON::response>("set_daemon", {}),
      resp<COMMAND_RPC_SET_LOG_LEVEL::response>("set_log_level", {}),
      resp<COMMAND_RPC_AUTO_REFRESH::response>("auto_refresh", {}),
      resp<COMMAND_RPC_RESCAN_BLOCKCHAIN::response>("rescan_blockchain", {}),
      resp<COMMAND_RPC_RESCAN_SPENT::response>("rescan_spent", {}),
      resp<COMMAND_RPC_SCAN_TX::response>("scan_tx", {}),
      resp<COMMAND_RPC_START_MINING::response>("start_mining", {}),
      resp<COMMAND_RPC_STOP_MINING::response>("stop_mining", {}),
      resp<COMMAND_RPC_SETUP_BACKGROUND_SYNC::response>("setup_background_sync", {}),
      resp<COMMAND_RPC_START_BACKGROUND_SYNC::response>("start_background_sync", {}),
      resp<COMMAND_RPC_STOP_BACKGROUND_SYNC::response>("stop_background_sync", {}),
      resp<COMMAND_RPC_GET_VERSION::response>("get_version", {{"version", "uint32"}, {"release", "bool"}}),
      resp<COMMAND_RPC_GET_LANGUAGES::response>("get_languages",
                                                {{"languages", "list:string"}, {"languages_local", "list:string"}}),
      resp<COMMAND_RPC_GET_HEIGHT::response>("get_height", {{"height", "uint64"}}),
      resp<COMMAND_RPC_REFRESH::response>("refresh", {{"blocks_fetched", "uint64"}, {"received_money", "bool"}}),
      resp<COMMAND_RPC_SET_LOG_CATEGORIES::response>("set_log_categories", {{"categories", "string"}}),
      resp<COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::response>(
          "restore_deterministic_wallet",
          {{"address", "string"}, {"seed", "string"}, {"info", "string"}, {"was_deprecated", "bool"}}),
      resp<COMMAND_RPC_GENERATE_FROM_KEYS::response>("generate_from_keys", {{"address", "string"}, {"info", "string"}}),
  });
}

// Covers results that contain objects. A row names an object type after "object:" or
// "list:object:", and the matching table in the nested list describes its keys. Renaming a table
// therefore means changing both places together.
TEST(ResponseTables, AccountsAddressesKeysAndUris)
{
  // Each element pairs an object type name with the key rows of that type, in the same row form
  // that the results use. "address_info" is reached from get_address, "subaddress_account_info"
  // from get_accounts, "account_tag_info" from get_account_tags and "uri_spec" from parse_uri.
  const nested_tables nested = {
      {"address_info", {{"address", "string"}, {"label", "string"}, {"address_index", "uint32"}, {"used", "bool"}}},
      {"subaddress_account_info",
       {{"account_index", "uint32"},
        {"base_address", "string"},
        {"balance", "uint64"},
        {"unlocked_balance", "uint64"},
        {"label", "string"},
        {"tag", "string"}}},
      {"account_tag_info", {{"tag", "string"}, {"label", "string"}, {"accounts", "list:uint32"}}},
      {"uri_spec",
       {{"address", "string"},
        {"payment_id", "string"},
        {"amount", "uint64"},
        {"tx_description", "string"},
        {"recipient_name", "string"}}},
  };
  // Some keys look alike but differ in type, so rows can't be copied blindly. "uri" is a string in
  // make_uri and an object in parse_uri. create_address has both a single "address" with
  // "address_index" and the lists "addresses" with "address_indices", and all four belong to its
  // result.
  check_responses(
      {
          resp<COMMAND_RPC_GET_ADDRESS::response>(
              "get_address", {{"address", "string"}, {"addresses", "list:object:address_info"}}),
          resp<COMMAND_RPC_GET_ADDRESS_INDEX::response>("get_address_index", {{"index", "object:subaddress_index"}}),
          resp<COMMAND_RPC_CREATE_ADDRESS::response>("create_address", {{"address", "string"},
                                                                        {"address_index", "uint32"},
                                                                        {"addresses", "list:string"},
                                                                        {"address_indices", "list:uint32"}}),
          resp<COMMAND_RPC_GET_ACCOUNTS::response>("get_accounts",
                                                   {{"total_balance", "uint64"},
                                                    {"total_unlocked_balance", "uint64"},
                                                    {"subaddress_accounts", "list:object:subaddress_account_info"}}),
          resp<COMMAND_RPC_CREATE_ACCOUNT::response>("create_account",
                                                     {{"account_index", "uint32"}, {"address", "string"}}),
          resp<COMMAND_RPC_GET_ACCOUNT_TAGS::response>("get_account_tags",
                                                       {{"account_tags", "list:object:account_tag_info"}}),
          resp<COMMAND_RPC_LABEL_ADDRESS::response>("label_address", {}),
          resp<COMMAND_RPC_LABEL_ACCOUNT::response>("label_account", {}),
          resp<COMMAND_RPC_TAG_ACCOUNTS::response>("tag_accounts", {}),
          resp<COMMAND_RPC_UNTAG_ACCOUNTS::response>("untag_accounts", {}),
          resp<COMMAND_RPC_SET_ACCOUNT_TAG_DESCRIPTION::response>("set_account_tag_description", {}),
          resp<COMMAND_RPC_SET_SUBADDR_LOOKAHEAD::response>("set_subaddress_lookahead", {}),
          resp<COMMAND_RPC_VALIDATE_ADDRESS::response>("validate_address", {{"valid", "bool"},
                                                                            {"integrated", "bool"},
                                                                            {"subaddress", "bool"},
                                                                            {"nettype", "string"},
                                                                            {"openalias_address", "string"}}),
          resp<COMMAND_RPC_MAKE_INTEGRATED_ADDRESS::response>(
              "make_integrated_address", {{"integrated_address", "string"}, {"payment_id", "string"}}),
          resp<COMMAND_RPC_SPLIT_INTEGRATED_ADDRESS::response>(
              "split_integrated_address",
              {{"standard_address", "string"}, {"payment_id", "string"}, {"is_subaddress", "bool"}}),
          resp<COMMAND_RPC_QUERY_KEY::response>("query_key", {{"key", "string"}}),
          resp<COMMAND_RPC_MAKE_URI::response>("make_uri", {{"uri", "string"}}),
          resp<COMMAND_RPC_PARSE_URI::response>("parse_uri",
                                                {{"uri", "object:uri_spec"}, {"unknown_parameters", "list:string"}}),
      },
      nested);
}

// Builds the object tables for the balance and history test, kept apart from the test body because
// of their length. Tables may refer to each other in any listing order: "transfer_entry" names
// "transfer_destination", which comes after it. A third element "opt" marks a key that is left out
// at its default value; here that applies to "vorn_mana", "confirmations" and
// "suggested_confirmations_threshold". "locked" or "double_spend_seen" carry no such mark, so a
// false value there is still written.
nested_tables history_tables()
{
  return {
      {"per_subaddress_info",
       {{"account_index", "uint32"},
        {"address_index", "uint32"},
        {"address", "string"},
        {"balance", "uint64"},
        {"unlocked_balance", "uint64"},
        {"label", "string"},
        {"num_unspent_outputs", "uint64"},
        {"blocks_to_unlock", "uint64"},
        {"time_to_unlock", "uint64"}}},
      {"transfer_details",
       {{"amount", "uint64"},
        {"spent", "bool"},
        {"global_index", "uint64"},
        {"tx_hash", "string"},
        {"subaddr_index", "object:subaddress_index"},
        {"key_image", "string"},
        {"pubkey", "string"},
        {"block_height", "uint64"},
        {"frozen", "bool"},
        {"unlocked", "bool"},
        {"vorn_mana", "bool", "opt"}}},
      {"payment_details",
       {{"payment_id", "string"},
        {"tx_hash", "string"},
        {"amount", "uint64"},
        {"block_height", "uint64"},
        {"unlock_time", "uint64"},
        {"locked", "bool"},
        {"subaddr_index", "object:subaddress_index"},
        {"address", "string"}}},
      {"transfer_entry",
       {{"txid", "string"},
        {"payment_id", "string"},
        {"height", "uint64"},
        {"timestamp", "uint64"},
        {"amount", "uint64"},
        {"amounts", "list:uint64"},
        {"fee", "uint64"},
        {"note", "string"},
        {"destinations", "list:object:transfer_destination"},
        {"type", "string"},
        {"unlock_time", "uint64"},
        {"locked", "bool"},
        {"subaddr_index", "object:subaddress_index"},
        {"subaddr_indices", "list:object:subaddress_index"},
        {"address", "string"},
        {"double_spend_seen", "bool"},
        {"confirmations", "uint64", "opt"},
        {"suggested_confirmations_threshold", "uint64", "opt"}}},
      {"transfer_destination", {{"amount", "uint64"}, {"address", "string"}}},
  };
}

// Checks the results that reuse a few object types many times. One change to "transfer_entry"
// affects the five lists of get_transfers as well as both keys of get_transfer_by_txid, and
// "payment_details" serves get_payments and get_bulk_payments alike.
TEST(ResponseTables, BalancesPaymentsAndHistory)
{
  // get_balance repeats key names on two levels: "balance", "unlocked_balance", "blocks_to_unlock"
  // and "time_to_unlock" stand in the result itself and again in each "per_subaddress_info"
  // object. The two tables are independent, so a change of type on one level must be made on the
  // other by hand.
  check_responses(
      {
          resp<COMMAND_RPC_GET_BALANCE::response>("get_balance", {{"balance", "uint64"},
                                                                  {"unlocked_balance", "uint64"},
                                                                  {"multisig_import_needed", "bool"},
                                                                  {"per_subaddress", "list:object:per_subaddress_info"},
                                                                  {"blocks_to_unlock", "uint64"},
                                                                  {"time_to_unlock", "uint64"}}),
          resp<COMMAND_RPC_INCOMING_TRANSFERS::response>("incoming_transfers",
                                                         {{"transfers", "list:object:transfer_details"}}),
          resp<COMMAND_RPC_GET_PAYMENTS::response>("get_payments", {{"payments", "list:object:payment_details"}}),
          resp<COMMAND_RPC_GET_BULK_PAYMENTS::response>("get_bulk_payments",
                                                        {{"payments", "list:object:payment_details"}}),
          resp<COMMAND_RPC_GET_TRANSFERS::response>("get_transfers", {{"in", "list:object:transfer_entry"},
                                                                      {"out", "list:object:transfer_entry"},
                                                                      {"pending", "list:object:transfer_entry"},
                                                                      {"failed", "list:object:transfer_entry"},
                                                                      {"pool", "list:object:transfer_entry"}}),
          resp<COMMAND_RPC_GET_TRANSFER_BY_TXID::response>(
              "get_transfer_by_txid",
              {{"transfer", "object:transfer_entry"}, {"transfers", "list:object:transfer_entry"}}),
      },
      history_tables());
}

// Covers building, describing, signing and relaying transactions. The names
// "single_transfer_response" and "split_transfer_response" stand for result shapes rather than
// methods, because several methods return the same structure; the assertions at the end tie those
// methods to the rows checked here.
TEST(ResponseTables, TransfersSigningAndRelay)
{
  // "recipient" is used by both "transfer_description" and "txset_summary", while "source" is used
  // by the former alone. "amounts_list" and "key_image_list" wrap a single list in an object,
  // which lets the split result hold a list of lists: one inner list for each element of the outer
  // one.
  const nested_tables nested = {
      {"amounts_list", {{"amounts", "list:uint64"}}},
      {"key_image_list", {{"key_images", "list:string"}}},
      {"recipient", {{"address", "string"}, {"amount", "uint64"}}},
      {"source", {{"amount", "uint64"}, {"global_index", "uint64"}, {"rct", "bool"}, {"pubkey", "string"}}},
      {"transfer_description",
       {{"amount_in", "uint64"},
        {"amount_out", "uint64"},
        {"ring_size", "uint32"},
        {"unlock_time", "uint64"},
        {"sources", "list:object:source"},
        {"recipients", "list:object:recipient"},
        {"payment_id", "string"},
        {"change_amount", "uint64"},
        {"change_address", "string"},
        {"fee", "uint64"},
        {"dummy_outputs", "uint32"},
        {"extra", "string"}}},
      {"txset_summary",
       {{"amount_in", "uint64"},
        {"amount_out", "uint64"},
        {"recipients", "list:object:recipient"},
        {"change_amount", "uint64"},
        {"change_address", "string"},
        {"fee", "uint64"}}},
  };
  // The two wrapped lists of the single result behave differently when empty. "amounts_by_dest" is
  // marked "omit_empty", so the whole key disappears, whereas "spent_key_images" has no mark and
  // stays as an empty object. The split result uses the same object types inside lists and needs
  // no mark for either. Moving the mark from one key to the other would change what clients
  // receive.
  check_responses(
      {
          resp<COMMAND_RPC_TRANSFER::response>("single_transfer_response",
                                               {{"tx_hash", "string"},
                                                {"tx_key", "string"},
                                                {"amount", "uint64"},
                                                {"amounts_by_dest", "object:amounts_list", "omit_empty"},
                                                {"fee", "uint64"},
                                                {"weight", "uint64"},
                                                {"tx_blob", "string"},
                                                {"tx_metadata", "string"},
                                                {"multisig_txset", "string"},
                                                {"unsigned_txset", "string"},
                                                {"spent_key_images", "object:key_image_list"}}),
          resp<COMMAND_RPC_TRANSFER_SPLIT::response>("split_transfer_response",
                                                     {{"tx_hash_list", "list:string"},
                                                      {"tx_key_list", "list:string"},
                                                      {"amount_list", "list:uint64"},
                                                      {"amounts_by_dest_list", "list:object:amounts_list"},
                                                      {"fee_list", "list:uint64"},
                                                      {"weight_list", "list:uint64"},
                                                      {"tx_blob_list", "list:string"},
                                                      {"tx_metadata_list", "list:string"},
                                                      {"multisig_txset", "string"},
                                                      {"unsigned_txset", "string"},
                                                      {"spent_key_images_list", "list:object:key_image_list"}}),
          resp<COMMAND_RPC_DESCRIBE_TRANSFER::response>(
              "describe_transfer",
              {{"summary", "object:txset_summary"}, {"desc", "list:object:transfer_description"}}),
          resp<COMMAND_RPC_SIGN_TRANSFER::response>("sign_transfer", {{"signed_txset", "string"},
                                                                      {"tx_hash_list", "list:string"},
                                                                      {"tx_raw_list", "list:string"},
                                                                      {"tx_key_list", "list:string"}}),
          resp<COMMAND_RPC_SUBMIT_TRANSFER::response>("submit_transfer", {{"tx_hash_list", "list:string"}}),
          resp<COMMAND_RPC_RELAY_TX::response>("relay_tx", {{"tx_hash", "string"}}),
          resp<COMMAND_RPC_ESTIMATE_TX_SIZE_AND_WEIGHT::response>("estimate_tx_size_and_weight",
                                                                  {{"size", "uint64"}, {"weight", "uint64"}}),
          resp<COMMAND_RPC_GET_DEFAULT_FEE_PRIORITY::response>("get_default_fee_priority", {{"priority", "uint32"}}),
      },
      nested);
  // One result structure per shape: the sweeps share the split result,
  // "sweep_single" the single one.
  static_assert(std::is_same_v<COMMAND_RPC_SWEEP_SINGLE::response, COMMAND_RPC_TRANSFER::response>);
  // These comparisons run at compile time. If a sweep is given a structure of its own, the build
  // stops here, which is the signal to add a separate row for it above; without them the new
  // structure would go unchecked by this table.
  static_assert(std::is_same_v<COMMAND_RPC_SWEEP_DUST::response, COMMAND_RPC_TRANSFER_SPLIT::response>);
  static_assert(std::is_same_v<COMMAND_RPC_SWEEP_ALL::response, COMMAND_RPC_TRANSFER_SPLIT::response>);
}

// Covers proofs, signatures and the exchange of outputs and key images. The check methods don't
// share one layout: check_tx_proof starts with "good" and then has the three keys of check_tx_key,
// which itself has no such verdict.
TEST(ResponseTables, ProofsExportsAndImports)
{
  // This object pairs a key image with its signature and appears only in export_key_images. It
  // differs from the "key_image_list" of the transfer results, which holds bare strings.
  const nested_tables nested = {{"signed_key_image", {{"key_image", "string"}, {"signature", "string"}}}};
  // "spent" is a uint64 here, in both check_reserve_proof and import_key_images, but a bool in the
  // "transfer_details" object of the history tables. Likewise "height" in import_key_images sits
  // beside amounts of the same type, so swapping rows would be noticed by key name and order
  // rather than by type.
  check_responses(
      {
          resp<COMMAND_RPC_GET_TX_KEY::response>("get_tx_key", {{"tx_key", "string"}}),
          resp<COMMAND_RPC_CHECK_TX_KEY::response>(
              "check_tx_key", {{"received", "uint64"}, {"in_pool", "bool"}, {"confirmations", "uint64"}}),
          resp<COMMAND_RPC_GET_TX_PROOF::response>("get_tx_proof", {{"signature", "string"}}),
          resp<COMMAND_RPC_CHECK_TX_PROOF::response>(
              "check_tx_proof",
              {{"good", "bool"}, {"received", "uint64"}, {"in_pool", "bool"}, {"confirmations", "uint64"}}),
          resp<COMMAND_RPC_GET_SPEND_PROOF::response>("get_spend_proof", {{"signature", "string"}}),
          resp<COMMAND_RPC_CHECK_SPEND_PROOF::response>("check_spend_proof", {{"good", "bool"}}),
          resp<COMMAND_RPC_GET_RESERVE_PROOF::response>("get_reserve_proof", {{"signature", "string"}}),
          resp<COMMAND_RPC_CHECK_RESERVE_PROOF::response>("check_reserve_proof",
                                                          {{"good", "bool"}, {"total", "uint64"}, {"spent", "uint64"}}),
          resp<COMMAND_RPC_SIGN::response>("sign", {{"signature", "string"}}),
          resp<COMMAND_RPC_VERIFY::response>(
              "verify", {{"good", "bool"}, {"version", "uint32"}, {"old", "bool"}, {"signature_type", "string"}}),
          resp<COMMAND_RPC_EXPORT_OUTPUTS::response>("export_outputs", {{"outputs_data_hex", "string"}}),
          resp<COMMAND_RPC_IMPORT_OUTPUTS::response>("import_outputs", {{"num_imported", "uint64"}}),
          resp<COMMAND_RPC_EXPORT_KEY_IMAGES::response>(
              "export_key_images", {{"offset", "uint32"}, {"signed_key_images", "list:object:signed_key_image"}}),
          resp<COMMAND_RPC_IMPORT_KEY_IMAGES::response>("import_key_images",
                                                        {{"height", "uint64"}, {"spent", "uint64"}, {"unspent", "uint64"}}),
      },
      nested);
}

// Checks the multisig results, which consist of plain values and string lists and so need no
// nested tables. The key for the exchanged data is not uniform: prepare_multisig, make_multisig
// and exchange_multisig_keys call it "multisig_info", while export_multisig_info calls it "info".
TEST(ResponseTables, Multisig)
{
  // The method strings and the type names don't always match: COMMAND_RPC_EXPORT_MULTISIG goes
  // with "export_multisig_info" and COMMAND_RPC_IMPORT_MULTISIG with "import_multisig_info".
  // Neither can be derived from the other when adding a row.
  check_responses({
      resp<COMMAND_RPC_IS_MULTISIG::response>(
          "is_multisig", {{"multisig", "bool"}, {"ready", "bool"}, {"threshold", "uint32"}, {"total", "uint32"}}),
      resp<COMMAND_RPC_PREPARE_MULTISIG::response>("prepare_multisig", {{"multisig_info", "string"}}),
      resp<COMMAND_RPC_MAKE_MULTISIG::response>("make_multisig", {{"address", "string"}, {"multisig_info", "string"}}),
      resp<COMMAND_RPC_EXPORT_MULTISIG::response>("export_multisig_info", {{"info", "string"}}),
      resp<COMMAND_RPC_IMPORT_MULTISIG::response>("import_multisig_info", {{"n_outputs", "uint64"}}),
      resp<COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::response>("exchange_multisig_keys",
                                                         {{"address", "string"}, {"multisig_info", "string"}}),
      resp<COMMAND_RPC_SIGN_MULTISIG::response>("sign_multisig",
                                                {{"tx_data_hex", "string"}, {"tx_hash_list", "list:string"}}),
      resp<COMMAND_RPC_SUBMIT_MULTISIG::response>("submit_multisig", {{"tx_hash_list", "list:string"}}),
  });
}

// Checks the staking results twice: first as a table of keys and types, then by writing one
// filled-in reply and comparing the exact text.
TEST(ResponseTables, Staking)
{
  // "term_days" is the one uint16 in these tables, narrower than the uint64 fields around it.
  // "withdrawal_txid" is marked "opt", so an empty string means that the key is absent rather than
  // present with an empty value.
  const nested_tables nested = {{"position",
                                 {{"deposit_txid", "string"},
                                  {"output_index", "uint64"},
                                  {"height", "uint64"},
                                  {"principal", "uint64"},
                                  {"term_days", "uint16"},
                                  {"withdrawal_txid", "string", "opt"}}}};
  check_responses(
      {
          resp<COMMAND_RPC_VORN_STAKES::response>("vorn_stakes",
                                                  {{"active", "bool"}, {"positions", "list:object:position"}}),
          resp<COMMAND_RPC_VORN_PREPARE_STAKE::response>(
              "vorn_prepared_stake", {{"tx_hash", "string"}, {"tx_metadata", "string"}, {"fee", "uint64"}}),
      },
      nested);
  // Preparing a withdrawal returns the same structure as preparing a stake, so the
  // "vorn_prepared_stake" row covers both. Splitting the types breaks the build until the
  // withdrawal has its own row.
  static_assert(
      std::is_same_v<COMMAND_RPC_VORN_PREPARE_WITHDRAWAL::response, COMMAND_RPC_VORN_PREPARE_STAKE::response>);

  // A deposit not yet withdrawn has no "withdrawal_txid" key at all.
  COMMAND_RPC_VORN_STAKES::response stakes{};
  stakes.active = true;
  // The values are assigned by position, so this line depends on the order of the fields:
  // output_index is 1, height 2, principal 3 and term_days 30. The distinct numbers make a swap of
  // two fields visible in the comparison below. The last, empty string is the withdrawal id that
  // must not appear.
  stakes.positions.push_back({std::string(64, 'a'), 1, 2, 3, 30, ""});
  // The canonical text has its keys sorted by name, so "height":2 comes before "output_index":1
  // although the table stores output_index first. This comparison therefore proves values and
  // omissions, not storing order, and a new key must be inserted at its alphabetical place.
  EXPECT_EQ(canonical_member(write_reply(stakes), "result"),
            "{\"active\":true,\"positions\":[{\"deposit_txid\":\"" + std::string(64, 'a') +
                "\",\"height\":2,\"output_index\":1,\"principal\":3,\"term_days\":30}]}");
}

// Groups small lookups with setters whose results are empty. The type and method names differ for
// the address book: COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY goes with "get_address_book", and its
// "entries" list refers to the one nested table.
TEST(ResponseTables, NotesAttributesAddressBookAndFreezing)
{
  const nested_tables nested = {{"entry", {{"index", "uint64"}, {"address", "string"}, {"description", "string"}}}};
  check_responses(
      {
          resp<COMMAND_RPC_GET_TX_NOTES::response>("get_tx_notes", {{"notes", "list:string"}}),
          resp<COMMAND_RPC_GET_ATTRIBUTE::response>("get_attribute", {{"value", "string"}}),
          resp<COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY::response>("get_address_book", {{"entries", "list:object:entry"}}),
          resp<COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY::response>("add_address_book", {{"index", "uint64"}}),
          resp<COMMAND_RPC_FROZEN::response>("frozen", {{"frozen", "bool"}}),
          resp<COMMAND_RPC_SET_TX_NOTES::response>("set_tx_notes", {}),
          resp<COMMAND_RPC_SET_ATTRIBUTE::response>("set_attribute", {}),
          resp<COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY::response>("edit_address_book", {}),
          resp<COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY::response>("delete_address_book", {}),
          resp<COMMAND_RPC_FREEZE::response>("freeze", {}),
          resp<COMMAND_RPC_THAW::response>("thaw", {}),
      },
      nested);

  // Notes keep request order, empty ones included.
  COMMAND_RPC_GET_TX_NOTES::response notes{};
  // Empty strings stand on both sides of the filled one, so dropping either a leading or a
  // trailing blank would be caught. Callers match a note to its transaction by position: without
  // the first blank, "n" would move from index 1 to index 0.
  notes.notes = {"", "n", ""};
  EXPECT_EQ(canonical_member(write_reply(notes), "result"), R"({"notes":["","n",""]})");
}

// Writes real replies and searches the text for keys that must be present or absent at default
// values. Each case leaves most fields untouched, because the defaults themselves are what decides
// whether a key is written.
TEST(ResponseTables, OmissionsThatReadersRelyOn)
{
  // An entry with 0 confirmations has no "confirmations" key; an output that
  // is no mana claim no "vorn_mana"; a result without destinations no
  // "amounts_by_dest", while "spent_key_images" stays as {}.
  COMMAND_RPC_GET_TRANSFERS::response transfers{};
  // The pending entry keeps its default confirmations, while the failed entry below gets 7. One
  // reply thus shows both the omitted and the written form of the same key.
  transfers.pending.emplace_back();
  transfers.pending.back().type = "pending";
  transfers.pending.back().locked = true;
  transfers.failed.emplace_back();
  transfers.failed.back().confirmations = 7;
  const std::string history = write_reply(transfers);
  // The inner call takes "result" out of the reply and the outer one takes the list out of that.
  // Searching the whole reply would fail, since the failed entry does contain the key. The search
  // text has no quotes, so it also matches inside "suggested_confirmations_threshold"; that key
  // must be absent from the pending entry too.
  EXPECT_EQ(canonical_member(canonical_member(history, "result"), "pending").find("confirmations"), std::string::npos);
  EXPECT_NE(canonical_member(canonical_member(history, "result"), "failed").find("\"confirmations\":7"),
            std::string::npos);

  COMMAND_RPC_INCOMING_TRANSFERS::response outputs{};
  // Two outputs are created and only the second is flagged, so the reply should mention the key
  // once even though it lists two objects.
  outputs.transfers.resize(2);
  outputs.transfers.back().vorn_mana = true;
  const std::string owned = canonical_member(write_reply(outputs), "result");
  // The first and last occurrence are at the same position when the key appears once. They are
  // also equal when it never appears, as both searches then return npos, so the next check is
  // needed to prove that the flagged output is written.
  EXPECT_EQ(owned.find("vorn_mana"), owned.rfind("vorn_mana"));
  EXPECT_NE(owned.find("\"vorn_mana\":true"), std::string::npos);

  COMMAND_RPC_TRANSFER::response single{};
  // Only the hash is set, leaving both the amounts and the key images empty. The two checks below
  // then show the opposite treatment of two empty objects in one result.
  single.tx_hash = "h";
  const std::string body = canonical_member(write_reply(single), "result");
  EXPECT_EQ(body.find("amounts_by_dest"), std::string::npos);
  EXPECT_NE(body.find("\"spent_key_images\":{}"), std::string::npos);

  COMMAND_RPC_DESCRIBE_TRANSFER::response described{};
  // Empty lists vanish, here "recipients" inside the summary and "desc" beside it, while zero
  // numbers and empty strings stay. The summary object itself is still written. Keys are sorted
  // again, which puts "change_address" before "change_amount", the reverse of the table.
  EXPECT_EQ(canonical_member(write_reply(described), "result"),
            R"({"summary":{"amount_in":0,"amount_out":0,"change_address":"","change_amount":0,"fee":0}})");
  // Passes the four complete replies, not the extracted results, and expects an empty string back.
  EXPECT_EQ(outside_check({history, write_reply(outputs), write_reply(single), write_reply(described)}), "");
}
}  // namespace
