// Request tables, one per group of methods: JSON names in reading order,
// types and declared defaults.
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

TEST(RequestTables, WalletFilesAndBackgroundSync)
{
  check_requests({
      req<COMMAND_RPC_CREATE_WALLET::request>(
          "create_wallet", {{"filename", "string"}, {"password", "string"}, {"language", "string"}}),
      req<COMMAND_RPC_OPEN_WALLET::request>(
          "open_wallet", {{"filename", "string"}, {"password", "string"}, {"autosave_current", "bool", "true"}}),
      req<COMMAND_RPC_CLOSE_WALLET::request>("close_wallet", {{"autosave_current", "bool", "true"}}),
      req<COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::request>("restore_deterministic_wallet",
                                                             {{"restore_height", "uint64", "0"},
                                                              {"filename", "string"},
                                                              {"seed", "string"},
                                                              {"seed_offset", "string"},
                                                              {"password", "string"},
                                                              {"language", "string"},
                                                              {"autosave_current", "bool", "true"},
                                                              {"enable_multisig_experimental", "bool", "false"}}),
      req<COMMAND_RPC_GENERATE_FROM_KEYS::request>("generate_from_keys", {{"restore_height", "uint64", "0"},
                                                                          {"filename", "string"},
                                                                          {"address", "string"},
                                                                          {"spendkey", "string"},
                                                                          {"viewkey", "string"},
                                                                          {"password", "string"},
                                                                          {"autosave_current", "bool", "true"},
                                                                          {"language", "string"}}),
      req<COMMAND_RPC_CHANGE_WALLET_PASSWORD::request>("change_wallet_password",
                                                       {{"old_password", "string"}, {"new_password", "string"}}),
      req<COMMAND_RPC_SETUP_BACKGROUND_SYNC::request>("setup_background_sync",
                                                      {{"background_sync_type", "string"},
                                                       {"wallet_password", "string"},
                                                       {"background_cache_password", "string", "\"\""}}),
      req<COMMAND_RPC_STOP_BACKGROUND_SYNC::request>(
          "stop_background_sync",
          {{"wallet_password", "string"}, {"seed", "string", "\"\""}, {"seed_offset", "string", "\"\""}}),
      req<COMMAND_RPC_STORE::request>("store", {}),
      req<COMMAND_RPC_STOP_WALLET::request>("stop_wallet", {}),
      req<COMMAND_RPC_GET_LANGUAGES::request>("get_languages", {}),
      req<COMMAND_RPC_GET_VERSION::request>("get_version", {}),
      req<COMMAND_RPC_START_BACKGROUND_SYNC::request>("start_background_sync", {}),
  });
  // The one request read as it is: the dispatcher value-initialises it.
  static_assert(std::is_same_v<COMMAND_RPC_GENERATE_FROM_KEYS::request, COMMAND_RPC_GENERATE_FROM_KEYS::request_t>);
}

TEST(RequestTables, AddressesAccountsAndQueries)
{
  check_requests({
      req<COMMAND_RPC_GET_BALANCE::request>("get_balance", {{"account_index", "uint32"},
                                                            {"address_indices", "set:uint32"},
                                                            {"all_accounts", "bool", "false"},
                                                            {"strict", "bool", "false"}}),
      req<COMMAND_RPC_GET_ADDRESS::request>("get_address",
                                            {{"account_index", "uint32"}, {"address_index", "list:uint32"}}),
      req<COMMAND_RPC_GET_ADDRESS_INDEX::request>("get_address_index", {{"address", "string"}}),
      req<COMMAND_RPC_CREATE_ADDRESS::request>(
          "create_address", {{"account_index", "uint32"}, {"count", "uint32", "1"}, {"label", "string"}}),
      req<COMMAND_RPC_LABEL_ADDRESS::request>("label_address",
                                              {{"index", "object:subaddress_index"}, {"label", "string"}}),
      req<COMMAND_RPC_GET_ACCOUNTS::request>(
          "get_accounts", {{"tag", "string"}, {"strict_balances", "bool", "false"}, {"regexp", "bool", "false"}}),
      req<COMMAND_RPC_CREATE_ACCOUNT::request>("create_account", {{"label", "string"}}),
      req<COMMAND_RPC_LABEL_ACCOUNT::request>("label_account", {{"account_index", "uint32"}, {"label", "string"}}),
      req<COMMAND_RPC_GET_ACCOUNT_TAGS::request>("get_account_tags", {}),
      req<COMMAND_RPC_TAG_ACCOUNTS::request>("tag_accounts", {{"tag", "string"}, {"accounts", "set:uint32"}}),
      req<COMMAND_RPC_UNTAG_ACCOUNTS::request>("untag_accounts", {{"accounts", "set:uint32"}}),
      req<COMMAND_RPC_SET_ACCOUNT_TAG_DESCRIPTION::request>("set_account_tag_description",
                                                            {{"tag", "string"}, {"description", "string"}}),
      req<COMMAND_RPC_SET_SUBADDR_LOOKAHEAD::request>(
          "set_subaddress_lookahead", {{"password", "string"}, {"major_idx", "uint32"}, {"minor_idx", "uint32"}}),
      req<COMMAND_RPC_VALIDATE_ADDRESS::request>(
          "validate_address",
          {{"address", "string"}, {"any_net_type", "bool", "false"}, {"allow_openalias", "bool", "false"}}),
      req<COMMAND_RPC_MAKE_INTEGRATED_ADDRESS::request>("make_integrated_address",
                                                        {{"standard_address", "string"}, {"payment_id", "string"}}),
      req<COMMAND_RPC_SPLIT_INTEGRATED_ADDRESS::request>("split_integrated_address",
                                                         {{"integrated_address", "string"}}),
      req<COMMAND_RPC_GET_HEIGHT::request>("get_height", {}),
      req<COMMAND_RPC_QUERY_KEY::request>("query_key", {{"key_type", "string"}}),
  });
}

TEST(RequestTables, HistoryPaymentsNotesAttributesAndFreezing)
{
  const std::vector<field> key_image = {{"key_image", "string"}};
  check_requests({
      req<COMMAND_RPC_INCOMING_TRANSFERS::request>(
          "incoming_transfers",
          {{"transfer_type", "string"}, {"account_index", "uint32"}, {"subaddr_indices", "set:uint32"}}),
      req<COMMAND_RPC_GET_PAYMENTS::request>("get_payments", {{"payment_id", "string"}}),
      req<COMMAND_RPC_GET_BULK_PAYMENTS::request>("get_bulk_payments",
                                                  {{"payment_ids", "list:string"}, {"min_block_height", "uint64"}}),
      req<COMMAND_RPC_GET_TRANSFERS::request>("get_transfers", {{"in", "bool"},
                                                                {"out", "bool"},
                                                                {"pending", "bool"},
                                                                {"failed", "bool"},
                                                                {"pool", "bool"},
                                                                {"filter_by_height", "bool"},
                                                                {"min_height", "uint64"},
                                                                {"max_height", "uint64", "500000000"},
                                                                {"account_index", "uint32"},
                                                                {"subaddr_indices", "set:uint32"},
                                                                {"all_accounts", "bool", "false"}}),
      req<COMMAND_RPC_GET_TRANSFER_BY_TXID::request>("get_transfer_by_txid",
                                                     {{"txid", "string"}, {"account_index", "uint32", "0"}}),
      req<COMMAND_RPC_SET_TX_NOTES::request>("set_tx_notes", {{"txids", "list:string"}, {"notes", "list:string"}}),
      req<COMMAND_RPC_GET_TX_NOTES::request>("get_tx_notes", {{"txids", "list:string"}}),
      req<COMMAND_RPC_SET_ATTRIBUTE::request>("set_attribute", {{"key", "string"}, {"value", "string"}}),
      req<COMMAND_RPC_GET_ATTRIBUTE::request>("get_attribute", {{"key", "string"}}),
      req<COMMAND_RPC_FREEZE::request>("freeze", key_image),
      req<COMMAND_RPC_THAW::request>("thaw", key_image),
      req<COMMAND_RPC_FROZEN::request>("frozen", key_image),
  });
}

TEST(RequestTables, TransfersSweepsRelayRefreshAndRescan)
{
  check_requests({
      req<COMMAND_RPC_TRANSFER::request>("transfer", {{"destinations", "list:object:transfer_destination"},
                                                      {"account_index", "uint32"},
                                                      {"subaddr_indices", "set:uint32"},
                                                      {"subtract_fee_from_outputs", "set:uint32"},
                                                      {"priority", "uint32"},
                                                      {"ring_size", "uint64", "0"},
                                                      {"unlock_time", "uint64"},
                                                      {"payment_id", "string"},
                                                      {"get_tx_key", "bool"},
                                                      {"do_not_relay", "bool", "false"},
                                                      {"get_tx_hex", "bool", "false"},
                                                      {"get_tx_metadata", "bool", "false"}}),
      req<COMMAND_RPC_TRANSFER_SPLIT::request>("transfer_split", {{"destinations", "list:object:transfer_destination"},
                                                                  {"account_index", "uint32"},
                                                                  {"subaddr_indices", "set:uint32"},
                                                                  {"priority", "uint32"},
                                                                  {"ring_size", "uint64", "0"},
                                                                  {"unlock_time", "uint64"},
                                                                  {"payment_id", "string"},
                                                                  {"get_tx_keys", "bool"},
                                                                  {"do_not_relay", "bool", "false"},
                                                                  {"get_tx_hex", "bool", "false"},
                                                                  {"get_tx_metadata", "bool", "false"}}),
      req<COMMAND_RPC_SWEEP_DUST::request>("sweep_dust", {{"get_tx_keys", "bool"},
                                                          {"do_not_relay", "bool", "false"},
                                                          {"get_tx_hex", "bool", "false"},
                                                          {"get_tx_metadata", "bool", "false"}}),
      req<COMMAND_RPC_SWEEP_ALL::request>("sweep_all", {{"address", "string"},
                                                        {"account_index", "uint32"},
                                                        {"subaddr_indices", "set:uint32"},
                                                        {"subaddr_indices_all", "bool", "false"},
                                                        {"priority", "uint32"},
                                                        {"ring_size", "uint64", "0"},
                                                        {"outputs", "uint64", "1"},
                                                        {"unlock_time", "uint64"},
                                                        {"payment_id", "string"},
                                                        {"get_tx_keys", "bool"},
                                                        {"below_amount", "uint64"},
                                                        {"do_not_relay", "bool", "false"},
                                                        {"get_tx_hex", "bool", "false"},
                                                        {"get_tx_metadata", "bool", "false"}}),
      req<COMMAND_RPC_SWEEP_SINGLE::request>("sweep_single", {{"address", "string"},
                                                              {"priority", "uint32"},
                                                              {"ring_size", "uint64", "0"},
                                                              {"outputs", "uint64", "1"},
                                                              {"unlock_time", "uint64"},
                                                              {"payment_id", "string"},
                                                              {"get_tx_key", "bool"},
                                                              {"key_image", "string"},
                                                              {"do_not_relay", "bool", "false"},
                                                              {"get_tx_hex", "bool", "false"},
                                                              {"get_tx_metadata", "bool", "false"}}),
      req<COMMAND_RPC_RELAY_TX::request>("relay_tx", {{"hex", "string"}}),
      req<COMMAND_RPC_ESTIMATE_TX_SIZE_AND_WEIGHT::request>(
          "estimate_tx_size_and_weight",
          {{"n_inputs", "uint32"}, {"n_outputs", "uint32"}, {"ring_size", "uint32", "0"}, {"rct", "bool", "true"}}),
      req<COMMAND_RPC_GET_DEFAULT_FEE_PRIORITY::request>("get_default_fee_priority", {}),
      req<COMMAND_RPC_RESCAN_SPENT::request>("rescan_spent", {}),
      req<COMMAND_RPC_REFRESH::request>("refresh", {{"start_height", "uint64", "0"}}),
      req<COMMAND_RPC_AUTO_REFRESH::request>("auto_refresh", {{"enable", "bool", "true"}, {"period", "uint32", "0"}}),
      req<COMMAND_RPC_SCAN_TX::request>("scan_tx", {{"txids", "list:string"}}),
      req<COMMAND_RPC_RESCAN_BLOCKCHAIN::request>("rescan_blockchain", {{"hard", "bool", "false"}}),
  });
}

TEST(RequestTables, ColdSigningAndExports)
{
  check_requests({
      req<COMMAND_RPC_DESCRIBE_TRANSFER::request>("describe_transfer",
                                                  {{"unsigned_txset", "string"}, {"multisig_txset", "string"}}),
      req<COMMAND_RPC_SIGN_TRANSFER::request>(
          "sign_transfer",
          {{"unsigned_txset", "string"}, {"export_raw", "bool", "false"}, {"get_tx_keys", "bool", "false"}}),
      req<COMMAND_RPC_SUBMIT_TRANSFER::request>("submit_transfer", {{"tx_data_hex", "string"}}),
      req<COMMAND_RPC_EXPORT_OUTPUTS::request>(
          "export_outputs", {{"all", "bool"}, {"start", "uint32", "0"}, {"count", "uint32", "4294967295"}}),
      req<COMMAND_RPC_IMPORT_OUTPUTS::request>("import_outputs", {{"outputs_data_hex", "string"}}),
      req<COMMAND_RPC_EXPORT_KEY_IMAGES::request>("export_key_images", {{"all", "bool", "false"}}),
      req<COMMAND_RPC_IMPORT_KEY_IMAGES::request>(
          "import_key_images",
          {{"offset", "uint32", "0"}, {"signed_key_images", "list:object:signed_key_image"}}),
  });
}

TEST(RequestTables, ProofsSignaturesMultisigAndControl)
{
  const std::vector<field> tx_data_hex = {{"tx_data_hex", "string"}};
  check_requests({
      req<COMMAND_RPC_IS_MULTISIG::request>("is_multisig", {}),
      req<COMMAND_RPC_EXPORT_MULTISIG::request>("export_multisig_info", {}),
      req<COMMAND_RPC_SIGN_MULTISIG::request>("sign_multisig", tx_data_hex),
      req<COMMAND_RPC_SUBMIT_MULTISIG::request>("submit_multisig", tx_data_hex),
      req<COMMAND_RPC_GET_TX_KEY::request>("get_tx_key", {{"txid", "string"}}),
      req<COMMAND_RPC_CHECK_TX_KEY::request>("check_tx_key",
                                             {{"txid", "string"}, {"tx_key", "string"}, {"address", "string"}}),
      req<COMMAND_RPC_GET_TX_PROOF::request>("get_tx_proof",
                                             {{"txid", "string"}, {"address", "string"}, {"message", "string"}}),
      req<COMMAND_RPC_CHECK_TX_PROOF::request>(
          "check_tx_proof",
          {{"txid", "string"}, {"address", "string"}, {"message", "string"}, {"signature", "string"}}),
      req<COMMAND_RPC_GET_SPEND_PROOF::request>("get_spend_proof", {{"txid", "string"}, {"message", "string"}}),
      req<COMMAND_RPC_CHECK_SPEND_PROOF::request>("check_spend_proof",
                                                  {{"txid", "string"}, {"message", "string"}, {"signature", "string"}}),
      req<COMMAND_RPC_GET_RESERVE_PROOF::request>(
          "get_reserve_proof",
          {{"all", "bool"}, {"account_index", "uint32"}, {"amount", "uint64"}, {"message", "string"}}),
      req<COMMAND_RPC_CHECK_RESERVE_PROOF::request>(
          "check_reserve_proof", {{"address", "string"}, {"message", "string"}, {"signature", "string"}}),
      req<COMMAND_RPC_SIGN::request>("sign", {{"data", "string"},
                                              {"account_index", "uint32", "0"},
                                              {"address_index", "uint32", "0"},
                                              {"signature_type", "string"}}),
      req<COMMAND_RPC_VERIFY::request>("verify", {{"data", "string"}, {"address", "string"}, {"signature", "string"}}),
      req<COMMAND_RPC_PREPARE_MULTISIG::request>("prepare_multisig",
                                                 {{"enable_multisig_experimental", "bool", "false"}}),
      req<COMMAND_RPC_MAKE_MULTISIG::request>(
          "make_multisig", {{"multisig_info", "list:string"}, {"threshold", "uint32"}, {"password", "string"}}),
      req<COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::request>("exchange_multisig_keys",
                                                       {{"password", "string"},
                                                        {"multisig_info", "list:string"},
                                                        {"force_update_use_with_caution", "bool", "false"}}),
      req<COMMAND_RPC_IMPORT_MULTISIG::request>("import_multisig_info",
                                                {{"info", "list:string"}, {"refresh_after_import", "bool", "true"}}),
      req<COMMAND_RPC_SET_DAEMON::request>("set_daemon", {{"address", "string"},
                                                          {"username", "string"},
                                                          {"password", "string"},
                                                          {"trusted", "bool", "false"},
                                                          {"ssl_support", "string", "\"autodetect\""},
                                                          {"ssl_private_key_path", "string"},
                                                          {"ssl_certificate_path", "string"},
                                                          {"ssl_ca_file", "string"},
                                                          {"ssl_allowed_fingerprints", "list:string"},
                                                          {"ssl_allow_any_cert", "bool", "false"},
                                                          {"proxy", "string", "\"\""}}),
      req<COMMAND_RPC_SET_LOG_LEVEL::request>("set_log_level", {{"level", "int8"}}),
      req<COMMAND_RPC_SET_LOG_CATEGORIES::request>("set_log_categories", {{"categories", "string"}}),
  });
}

TEST(RequestTables, StakingMiningAddressBookAndUris)
{
  check_requests({
      req<COMMAND_RPC_VORN_STAKES::request>("vorn_stakes", {}),
      req<COMMAND_RPC_STOP_MINING::request>("stop_mining", {}),
      req<COMMAND_RPC_VORN_PREPARE_STAKE::request>("vorn_prepare_stake",
                                                   {{"amount", "uint64"}, {"term_days", "uint16"}}),
      req<COMMAND_RPC_VORN_PREPARE_WITHDRAWAL::request>("vorn_prepare_withdrawal",
                                                        {{"deposit_txid", "string"}, {"output_index", "uint64"}}),
      req<COMMAND_RPC_START_MINING::request>(
          "start_mining", {{"threads_count", "uint64"}, {"do_background_mining", "bool"}, {"ignore_battery", "bool"}}),
      req<COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY::request>("get_address_book", {{"entries", "list:uint64"}}),
      req<COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY::request>("add_address_book",
                                                       {{"address", "string"}, {"description", "string"}}),
      req<COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY::request>("edit_address_book",
                                                        {{"index", "uint64"},
                                                         {"set_address", "bool"},
                                                         {"address", "string", nullptr, "set_address"},
                                                         {"set_description", "bool"},
                                                         {"description", "string", nullptr, "set_description"}}),
      req<COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY::request>("delete_address_book", {{"index", "uint64"}}),
      req<COMMAND_RPC_MAKE_URI::request>("make_uri", {{"address", "string"},
                                                      {"payment_id", "string"},
                                                      {"amount", "uint64"},
                                                      {"tx_description", "string"},
                                                      {"recipient_name", "string"}}),
      req<COMMAND_RPC_PARSE_URI::request>("parse_uri", {{"uri", "string"}}),
  });
}

// Cases of single methods that the tables do not reach.
TEST(RequestTables, StakeTermsAndAddressBookRows)
{
  for (const char *term : {"65536", "-1", "30.5"})
    EXPECT_FALSE(read_call<COMMAND_RPC_VORN_PREPARE_STAKE::request>(
                     std::string(R"({"params":{"amount":100000000,"term_days":)") + term + "}}")
                     .ok)
        << term;
  auto stake = read_call<COMMAND_RPC_VORN_PREPARE_STAKE::request>(R"({"params":{"amount":100000000}})");
  ASSERT_TRUE(stake.ok);
  EXPECT_EQ(stake.params, R"({"amount":100000000,"term_days":0})");
  stake = read_call<COMMAND_RPC_VORN_PREPARE_STAKE::request>(R"({"params":{"amount":1,"term_days":365}})");
  EXPECT_EQ(stake.params, R"({"amount":1,"term_days":365})");

  auto book = read_call<COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY::request>(R"({"params":{"entries":[2,0]}})");
  EXPECT_EQ(book.params, R"({"entries":[2,0]})");
  auto edit = read_call<COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY::request>(
      R"({"params":{"index":1,"set_address":false,"address":7,"set_description":true,"description":"d"}})");
  ASSERT_TRUE(edit.ok);
  EXPECT_EQ(edit.params, R"({"description":"d","index":1,"set_address":false,"set_description":true})");

  auto level = read_call<COMMAND_RPC_SET_LOG_LEVEL::request>(R"({"params":{"level":-1}})");
  ASSERT_TRUE(level.ok);
  EXPECT_EQ(level.params, R"({"level":-1})");
  for (const char *bad : {"200", "\"3\"", "3.0"})
    EXPECT_FALSE(read_call<COMMAND_RPC_SET_LOG_LEVEL::request>(std::string(R"({"params":{"level":)") + bad + "}}").ok)
        << bad;
}
}  // namespace
