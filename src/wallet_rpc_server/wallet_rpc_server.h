// The wallet's JSON-RPC service: one HTTP endpoint, "/json_rpc", served on a
// single worker thread that also keeps the open wallet refreshed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/program_options/variables_map.hpp>

#include "common/command_line.h"
#include "common/file_util.h"
#include "common/password.h"
#include "hoxa/wipeable_string.h"
#include "hoxa/net/http_server_impl_base.h"
#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/serialization/portable_storage.h"
#include "wallet_rpc_server/rpc_defs/accounts.h"
#include "wallet_rpc_server/rpc_defs/address_book.h"
#include "wallet_rpc_server/rpc_defs/cold_signing.h"
#include "wallet_rpc_server/rpc_defs/control.h"
#include "wallet_rpc_server/rpc_defs/files.h"
#include "wallet_rpc_server/rpc_defs/history.h"
#include "wallet_rpc_server/rpc_defs/mining.h"
#include "wallet_rpc_server/rpc_defs/multisig.h"
#include "wallet_rpc_server/rpc_defs/proofs.h"
#include "wallet/wallet2_types.h"
#include "wallet_rpc_server/rpc_defs/staking.h"
#include "wallet_rpc_server/rpc_defs/transfers.h"
#include "wallet_rpc_server/wallet_rpc_prologue.h"

namespace tools
{
class wallet2;

namespace wallet_rpc
{
// A text option taken out of the parsed options, which outlive every call:
// its value is held here and wiped with its holder.
struct taken_option
{
  hoxa::wipeable_string text;
  bool defaulted = false;
};

// Passwords, seeds and keys of a call are wiped once it is answered; other
// structures hold nothing to wipe.
template <class T> void wipe_secrets(T &) {}
void wipe_secrets(COMMAND_RPC_CREATE_WALLET::request &req);
void wipe_secrets(COMMAND_RPC_OPEN_WALLET::request &req);
void wipe_secrets(COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::request &req);
void wipe_secrets(COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::response &res);
void wipe_secrets(COMMAND_RPC_GENERATE_FROM_KEYS::request &req);
void wipe_secrets(COMMAND_RPC_CHANGE_WALLET_PASSWORD::request &req);
void wipe_secrets(COMMAND_RPC_SETUP_BACKGROUND_SYNC::request &req);
void wipe_secrets(COMMAND_RPC_STOP_BACKGROUND_SYNC::request &req);
void wipe_secrets(COMMAND_RPC_QUERY_KEY::response &res);
void wipe_secrets(COMMAND_RPC_SET_SUBADDR_LOOKAHEAD::request &req);
void wipe_secrets(COMMAND_RPC_SET_DAEMON::request &req);
// Transaction secret keys: in "tx_key" and inside every pending-transaction text.
void wipe_secrets(COMMAND_RPC_TRANSFER::response &res);
void wipe_secrets(COMMAND_RPC_TRANSFER_SPLIT::response &res);
void wipe_secrets(COMMAND_RPC_RELAY_TX::request &req);
void wipe_secrets(COMMAND_RPC_VORN_PREPARE_STAKE::response &res);
// Transaction secret keys: in "tx_key_list" and inside the signed set.
void wipe_secrets(COMMAND_RPC_SIGN_TRANSFER::response &res);
// Transaction keys of the proof methods and the multisig passwords.
void wipe_secrets(COMMAND_RPC_GET_TX_KEY::response &res);
void wipe_secrets(COMMAND_RPC_CHECK_TX_KEY::request &req);
void wipe_secrets(COMMAND_RPC_MAKE_MULTISIG::request &req);
void wipe_secrets(COMMAND_RPC_EXCHANGE_MULTISIG_KEYS::request &req);
}  // namespace wallet_rpc

class wallet_rpc_server : public hoxa::http_server_impl_base<wallet_rpc_server>
{
public:
  using connection_context = hoxa::net_utils::connection_context_base;

  static const char *tr(const char *str);

  static const command_line::arg_descriptor<std::string, true> arg_rpc_bind_port;
  static const command_line::arg_descriptor<bool> arg_disable_rpc_login;
  static const command_line::arg_descriptor<bool> arg_restricted;
  static const command_line::arg_descriptor<std::string> arg_wallet_dir;
  static const command_line::arg_descriptor<bool> arg_prompt_for_password;
  static const command_line::arg_descriptor<bool> arg_no_initial_sync;
  static const command_line::arg_descriptor<std::uint64_t> arg_rpc_max_connections_per_public_ip;
  static const command_line::arg_descriptor<std::uint64_t> arg_rpc_max_connections_per_private_ip;
  static const command_line::arg_descriptor<std::uint64_t> arg_rpc_max_connections;
  static const command_line::arg_descriptor<std::uint64_t> arg_rpc_response_soft_limit;

  static constexpr std::uint32_t k_default_auto_refresh_seconds = 20;
  static constexpr std::uint64_t k_refresh_batch_blocks = 256;
  static constexpr std::int64_t k_refresh_tick_ms = 200;
  static constexpr std::int64_t k_stop_check_ms = 500;

  wallet_rpc_server();
  ~wallet_rpc_server() override;

  // The message store's login leaves the options here: each wallet made
  // later is given it from the server.
  bool init(boost::program_options::variables_map *vm);
  bool run();
  void stop();
  void set_wallet(wallet2 *wallet);
  bool not_open(hoxa::json_rpc::error &er);

  // The method's opening checks from its row; false with the error set at the first that fails.
  bool prologue(const char *method, hoxa::json_rpc::error &er) const;
  // Turns what a wallet call threw into the client's code and text; never throws.
  void handle_rpc_exception(const std::exception_ptr &e, hoxa::json_rpc::error &er, int default_error_code);
  // Runs one step of a handler under the method's guard form.
  template <class F> bool guarded(const char *method, hoxa::json_rpc::error &er, F &&step);

  bool handle_http_request(const hoxa::net_utils::http::http_request_info &query_info,
                           hoxa::net_utils::http::http_response_info &response_info,
                           connection_context &context) override;

  // Where a call is read from: its text itself, or the key-value tree made
  // from it when the text holds something the direct reader leaves to the tree.
  struct call_source
  {
    std::string_view body;
    hoxa::serialization::json_text_reader *text = nullptr;  // null once the tree is in use
    hoxa::serialization::portable_storage tree;
    // The tree holds the request's passwords and seeds as read.
    ~call_source() { hoxa::serialization::wipe_strings(tree.root()); }
    // Reads the body into the tree, with an empty "params" when it has none;
    // false when the body is not JSON the tree takes.
    bool read_tree();
  };
  // Reads the call's request from its source.
  template <class Request>
  static bool read_call(call_source &src, hoxa::json_rpc::request<Request> &req);

  // One method of the table. Handlers arrive topic by topic; a name without
  // one is answered as unknown.
  struct method_entry
  {
    const char *name;
    const char *handler_name;
    std::function<void(wallet_rpc_server &, call_source &, hoxa::json_rpc::http_reply &body,
                       const connection_context &)>
        call;
  };
  static const char *const k_method_names[];
  static const std::size_t k_method_count;
  // Binds a handler to a table name; false for a name the table lacks.
  bool bind_method(const std::string &name, const char *handler_name, decltype(method_entry::call) call);
  // Whether a name of the table has a handler.
  bool is_bound(const std::string &name) const;

  // Binds a typed handler: the parameters are read from "params", and the
  // handler's result or error object becomes the reply.
  template <class Command, class Handler>
  bool bind_handler(const std::string &name, const char *handler_name, Handler handler);

  // Applies the open wallet's background-mining choice to its node; reports
  // only through the log and never fails.
  void check_background_mining();

  // One tick of the automatic refresh; public so the schedule can be driven directly.
  void auto_refresh_tick();

  const std::string &login_file_name() const { return m_login_file.name(); }
  std::uint32_t auto_refresh_seconds() const { return m_auto_refresh_seconds; }
  void set_auto_refresh_seconds(std::uint32_t seconds) { m_auto_refresh_seconds = seconds; }
  // Sets the period and makes the first refresh due at once.
  void schedule_auto_refresh(std::uint32_t seconds);
  std::int64_t last_auto_refresh() const { return m_last_auto_refresh; }
  void request_stop() { m_stop_requested = true; }

  // Writes an error reply, mending a failure left at code 0 so no client takes it for success.
  static void write_error(hoxa::json_rpc::http_reply &body, const hoxa::serialization::storage_entry &id,
                          std::int64_t code, std::string message);

  static void log_handler_failure(const connection_context &context, const char *handler_name, const char *what);
  static void log_timing(const std::string &name, std::chrono::steady_clock::time_point t0,
                         std::chrono::steady_clock::time_point t1, std::chrono::steady_clock::time_point t2,
                         std::chrono::steady_clock::time_point t3);

  // Wallet files, languages and version.
  bool on_create_wallet(const wallet_rpc::COMMAND_RPC_CREATE_WALLET::request &req,
                        wallet_rpc::COMMAND_RPC_CREATE_WALLET::response &res, hoxa::json_rpc::error &er,
                        const connection_context *ctx);
  bool on_open_wallet(const wallet_rpc::COMMAND_RPC_OPEN_WALLET::request &req,
                      wallet_rpc::COMMAND_RPC_OPEN_WALLET::response &res, hoxa::json_rpc::error &er,
                      const connection_context *ctx);
  bool on_close_wallet(const wallet_rpc::COMMAND_RPC_CLOSE_WALLET::request &req,
                       wallet_rpc::COMMAND_RPC_CLOSE_WALLET::response &res, hoxa::json_rpc::error &er,
                       const connection_context *ctx);
  bool on_restore_deterministic_wallet(const wallet_rpc::COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::request &req,
                                       wallet_rpc::COMMAND_RPC_RESTORE_DETERMINISTIC_WALLET::response &res,
                                       hoxa::json_rpc::error &er, const connection_context *ctx);
  bool on_generate_from_keys(const wallet_rpc::COMMAND_RPC_GENERATE_FROM_KEYS::request &req,
                             wallet_rpc::COMMAND_RPC_GENERATE_FROM_KEYS::response &res, hoxa::json_rpc::error &er,
                             const connection_context *ctx);
  bool on_change_wallet_password(const wallet_rpc::COMMAND_RPC_CHANGE_WALLET_PASSWORD::request &req,
                                 wallet_rpc::COMMAND_RPC_CHANGE_WALLET_PASSWORD::response &res,
                                 hoxa::json_rpc::error &er, const connection_context *ctx);
  bool on_store(const wallet_rpc::COMMAND_RPC_STORE::request &req, wallet_rpc::COMMAND_RPC_STORE::response &res,
                hoxa::json_rpc::error &er, const connection_context *ctx);
  bool on_stop_wallet(const wallet_rpc::COMMAND_RPC_STOP_WALLET::request &req,
                      wallet_rpc::COMMAND_RPC_STOP_WALLET::response &res, hoxa::json_rpc::error &er,
                      const connection_context *ctx);
  bool on_get_languages(const wallet_rpc::COMMAND_RPC_GET_LANGUAGES::request &req,
                        wallet_rpc::COMMAND_RPC_GET_LANGUAGES::response &res, hoxa::json_rpc::error &er,
                        const connection_context *ctx);
  bool on_get_version(const wallet_rpc::COMMAND_RPC_GET_VERSION::request &req,
                      wallet_rpc::COMMAND_RPC_GET_VERSION::response &res, hoxa::json_rpc::error &er,
                      const connection_context *ctx);

  // Background sync.
  bool on_setup_background_sync(const wallet_rpc::COMMAND_RPC_SETUP_BACKGROUND_SYNC::request &req,
                                wallet_rpc::COMMAND_RPC_SETUP_BACKGROUND_SYNC::response &res,
                                hoxa::json_rpc::error &er, const connection_context *ctx);
  bool on_start_background_sync(const wallet_rpc::COMMAND_RPC_START_BACKGROUND_SYNC::request &req,
                                wallet_rpc::COMMAND_RPC_START_BACKGROUND_SYNC::response &res,
                                hoxa::json_rpc::error &er, const connection_context *ctx);
  bool on_stop_background_sync(const wallet_rpc::COMMAND_RPC_STOP_BACKGROUND_SYNC::request &req,
                               wallet_rpc::COMMAND_RPC_STOP_BACKGROUND_SYNC::response &res,
                               hoxa::json_rpc::error &er, const connection_context *ctx);
#define VORN_RPC_HANDLER(MEMBER, COMMAND)                                                                       \
  bool MEMBER(const wallet_rpc::COMMAND::request &req, wallet_rpc::COMMAND::response &res,                      \
              hoxa::json_rpc::error &er, const connection_context *ctx)
  // Accounts, subaddresses, tags and keys.
  VORN_RPC_HANDLER(on_getaddress, COMMAND_RPC_GET_ADDRESS);
  VORN_RPC_HANDLER(on_create_address, COMMAND_RPC_CREATE_ADDRESS);
  VORN_RPC_HANDLER(on_label_address, COMMAND_RPC_LABEL_ADDRESS);
  VORN_RPC_HANDLER(on_create_account, COMMAND_RPC_CREATE_ACCOUNT);
  VORN_RPC_HANDLER(on_label_account, COMMAND_RPC_LABEL_ACCOUNT);
  VORN_RPC_HANDLER(on_get_account_tags, COMMAND_RPC_GET_ACCOUNT_TAGS);
  VORN_RPC_HANDLER(on_tag_accounts, COMMAND_RPC_TAG_ACCOUNTS);
  VORN_RPC_HANDLER(on_untag_accounts, COMMAND_RPC_UNTAG_ACCOUNTS);
  VORN_RPC_HANDLER(on_set_account_tag_description, COMMAND_RPC_SET_ACCOUNT_TAG_DESCRIPTION);
  VORN_RPC_HANDLER(on_set_subaddr_lookahead, COMMAND_RPC_SET_SUBADDR_LOOKAHEAD);
  VORN_RPC_HANDLER(on_getheight, COMMAND_RPC_GET_HEIGHT);
  VORN_RPC_HANDLER(on_query_key, COMMAND_RPC_QUERY_KEY);
  // Notes, attributes and frozen outputs.
  VORN_RPC_HANDLER(on_set_tx_notes, COMMAND_RPC_SET_TX_NOTES);
  VORN_RPC_HANDLER(on_get_tx_notes, COMMAND_RPC_GET_TX_NOTES);
  VORN_RPC_HANDLER(on_set_attribute, COMMAND_RPC_SET_ATTRIBUTE);
  VORN_RPC_HANDLER(on_get_attribute, COMMAND_RPC_GET_ATTRIBUTE);
  VORN_RPC_HANDLER(on_freeze, COMMAND_RPC_FREEZE);
  VORN_RPC_HANDLER(on_thaw, COMMAND_RPC_THAW);
  VORN_RPC_HANDLER(on_frozen, COMMAND_RPC_FROZEN);
  // Address book and payment URIs.
  VORN_RPC_HANDLER(on_get_address_book, COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY);
  VORN_RPC_HANDLER(on_add_address_book, COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY);
  VORN_RPC_HANDLER(on_edit_address_book, COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY);
  VORN_RPC_HANDLER(on_delete_address_book, COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY);
  VORN_RPC_HANDLER(on_make_uri, COMMAND_RPC_MAKE_URI);
  VORN_RPC_HANDLER(on_parse_uri, COMMAND_RPC_PARSE_URI);
  // Address checks and integrated addresses.
  VORN_RPC_HANDLER(on_getaddress_index, COMMAND_RPC_GET_ADDRESS_INDEX);
  VORN_RPC_HANDLER(on_validate_address, COMMAND_RPC_VALIDATE_ADDRESS);
  VORN_RPC_HANDLER(on_make_integrated_address, COMMAND_RPC_MAKE_INTEGRATED_ADDRESS);
  VORN_RPC_HANDLER(on_split_integrated_address, COMMAND_RPC_SPLIT_INTEGRATED_ADDRESS);
  // Node and log control.
  VORN_RPC_HANDLER(on_set_daemon, COMMAND_RPC_SET_DAEMON);
  VORN_RPC_HANDLER(on_set_log_level, COMMAND_RPC_SET_LOG_LEVEL);
  VORN_RPC_HANDLER(on_set_log_categories, COMMAND_RPC_SET_LOG_CATEGORIES);
  // Mining on the node, to the open wallet's address.
  VORN_RPC_HANDLER(on_start_mining, COMMAND_RPC_START_MINING);
  VORN_RPC_HANDLER(on_stop_mining, COMMAND_RPC_STOP_MINING);
  // Owned outputs and payments by payment id.
  VORN_RPC_HANDLER(on_incoming_transfers, COMMAND_RPC_INCOMING_TRANSFERS);
  VORN_RPC_HANDLER(on_get_payments, COMMAND_RPC_GET_PAYMENTS);
  VORN_RPC_HANDLER(on_get_bulk_payments, COMMAND_RPC_GET_BULK_PAYMENTS);
  // Balances and transfer history.
  VORN_RPC_HANDLER(on_getbalance, COMMAND_RPC_GET_BALANCE);
  VORN_RPC_HANDLER(on_get_accounts, COMMAND_RPC_GET_ACCOUNTS);
  VORN_RPC_HANDLER(on_get_transfers, COMMAND_RPC_GET_TRANSFERS);
  VORN_RPC_HANDLER(on_get_transfer_by_txid, COMMAND_RPC_GET_TRANSFER_BY_TXID);
  // Refreshing and rescanning.
  VORN_RPC_HANDLER(on_refresh, COMMAND_RPC_REFRESH);
  VORN_RPC_HANDLER(on_auto_refresh, COMMAND_RPC_AUTO_REFRESH);
  VORN_RPC_HANDLER(on_scan_tx, COMMAND_RPC_SCAN_TX);
  VORN_RPC_HANDLER(on_rescan_blockchain, COMMAND_RPC_RESCAN_BLOCKCHAIN);
  VORN_RPC_HANDLER(on_rescan_spent, COMMAND_RPC_RESCAN_SPENT);
  // Payments, relay, fee estimates and staking.
  VORN_RPC_HANDLER(on_transfer, COMMAND_RPC_TRANSFER);
  VORN_RPC_HANDLER(on_transfer_split, COMMAND_RPC_TRANSFER_SPLIT);
  VORN_RPC_HANDLER(on_sweep_dust, COMMAND_RPC_SWEEP_DUST);
  VORN_RPC_HANDLER(on_sweep_all, COMMAND_RPC_SWEEP_ALL);
  VORN_RPC_HANDLER(on_sweep_single, COMMAND_RPC_SWEEP_SINGLE);
  VORN_RPC_HANDLER(on_relay_tx, COMMAND_RPC_RELAY_TX);
  VORN_RPC_HANDLER(on_estimate_tx_size_and_weight, COMMAND_RPC_ESTIMATE_TX_SIZE_AND_WEIGHT);
  VORN_RPC_HANDLER(on_get_default_fee_priority, COMMAND_RPC_GET_DEFAULT_FEE_PRIORITY);
  VORN_RPC_HANDLER(on_vorn_stakes, COMMAND_RPC_VORN_STAKES);
  VORN_RPC_HANDLER(on_vorn_prepare_stake, COMMAND_RPC_VORN_PREPARE_STAKE);
  VORN_RPC_HANDLER(on_vorn_prepare_withdrawal, COMMAND_RPC_VORN_PREPARE_WITHDRAWAL);
  // Cold signing and the output and key-image exports.
  VORN_RPC_HANDLER(on_sign_transfer, COMMAND_RPC_SIGN_TRANSFER);
  VORN_RPC_HANDLER(on_describe_transfer, COMMAND_RPC_DESCRIBE_TRANSFER);
  VORN_RPC_HANDLER(on_submit_transfer, COMMAND_RPC_SUBMIT_TRANSFER);
  VORN_RPC_HANDLER(on_export_outputs, COMMAND_RPC_EXPORT_OUTPUTS);
  VORN_RPC_HANDLER(on_import_outputs, COMMAND_RPC_IMPORT_OUTPUTS);
  VORN_RPC_HANDLER(on_export_key_images, COMMAND_RPC_EXPORT_KEY_IMAGES);
  VORN_RPC_HANDLER(on_import_key_images, COMMAND_RPC_IMPORT_KEY_IMAGES);
  // ---- cold signing helpers
  // What the cold-signing and export methods check between the open check and
  // the background checks, in this order.
  enum cold_check : std::uint8_t
  {
    cold_check_device = 1,     // -1 for keys on a hardware device
    cold_check_trusted = 2,    // -1 unless the node is trusted
    cold_check_watch_only = 4, // -29
    cold_check_multisig = 8,   // -48 for a multisig wallet while multisig is off
  };
  // The method's row with the cold checks placed after its restricted and open checks.
  bool cold_prologue(const char *method, std::uint8_t cold_checks, hoxa::json_rpc::error &er) const;
  // Fills the description of the set's records; throws on a record that cannot be described.
  bool describe_records(const std::vector<wallet2_records::tx_construction_data> &records,
                        wallet_rpc::COMMAND_RPC_DESCRIBE_TRANSFER::response &res, hoxa::json_rpc::error &er) const;
  // Proofs, transaction keys and message signatures.
  VORN_RPC_HANDLER(on_get_tx_key, COMMAND_RPC_GET_TX_KEY);
  VORN_RPC_HANDLER(on_check_tx_key, COMMAND_RPC_CHECK_TX_KEY);
  VORN_RPC_HANDLER(on_get_tx_proof, COMMAND_RPC_GET_TX_PROOF);
  VORN_RPC_HANDLER(on_check_tx_proof, COMMAND_RPC_CHECK_TX_PROOF);
  VORN_RPC_HANDLER(on_get_spend_proof, COMMAND_RPC_GET_SPEND_PROOF);
  VORN_RPC_HANDLER(on_check_spend_proof, COMMAND_RPC_CHECK_SPEND_PROOF);
  VORN_RPC_HANDLER(on_get_reserve_proof, COMMAND_RPC_GET_RESERVE_PROOF);
  VORN_RPC_HANDLER(on_check_reserve_proof, COMMAND_RPC_CHECK_RESERVE_PROOF);
  VORN_RPC_HANDLER(on_sign, COMMAND_RPC_SIGN);
  VORN_RPC_HANDLER(on_verify, COMMAND_RPC_VERIFY);
  // Multisig.
  VORN_RPC_HANDLER(on_is_multisig, COMMAND_RPC_IS_MULTISIG);
  VORN_RPC_HANDLER(on_prepare_multisig, COMMAND_RPC_PREPARE_MULTISIG);
  VORN_RPC_HANDLER(on_make_multisig, COMMAND_RPC_MAKE_MULTISIG);
  VORN_RPC_HANDLER(on_exchange_multisig_keys, COMMAND_RPC_EXCHANGE_MULTISIG_KEYS);
  VORN_RPC_HANDLER(on_export_multisig, COMMAND_RPC_EXPORT_MULTISIG);
  VORN_RPC_HANDLER(on_import_multisig, COMMAND_RPC_IMPORT_MULTISIG);
  VORN_RPC_HANDLER(on_sign_multisig, COMMAND_RPC_SIGN_MULTISIG);
  VORN_RPC_HANDLER(on_submit_multisig, COMMAND_RPC_SUBMIT_MULTISIG);

private:
  // ---- proof and multisig helpers
  // 64 hexadecimal digits, either case; -8 otherwise.
  static bool parse_txid(const std::string &text, crypto::hash &txid, hoxa::json_rpc::error &er);
  // An address of the wallet's network, no OpenAlias; -2 otherwise.
  bool parse_plain_address(const std::string &text, cryptonote::address_parse_info &info,
                           hoxa::json_rpc::error &er) const;
  // Runs a proof call, turning what it throws into -1 with its text.
  template <class F> bool proof_step(hoxa::json_rpc::error &er, F &&step);
  // Not multisig, not yet ready (when asked), multisig disabled: in that order.
  bool multisig_ready(std::uint32_t *threshold, std::uint32_t *total, hoxa::json_rpc::error &er,
                      bool need_ready) const;
  // -28 for a wallet that is multisig already.
  bool not_for_new_multisig(hoxa::json_rpc::error &er) const;
  // Watch-only, background wallet, background syncing: in that order.
  bool may_become_multisig(hoxa::json_rpc::error &er) const;
  // Commits in order, collecting hashes. A failure answers the code with the
  // prefix and the exception's text, followed by " Already sent: " and the
  // hashes of those that went out before it.
  bool commit_each(const std::vector<wallet2_records::pending_tx> &ptx_vector, std::list<std::string> &tx_hashes,
                   int code, const std::string &prefix, hoxa::json_rpc::error &er);

public:
  // An address or OpenAlias name; a name answered without valid DNSSEC leaves
  // "Invalid DNSSEC for " + name in er.message and gives false.
  bool openalias_address(const std::string &address, cryptonote::address_parse_info &info,
                         hoxa::json_rpc::error &er) const;
  // The client's payees as destination entries, an integrated address's id
  // into extra; false with er set at the first refusal.
  bool validate_transfer(const std::list<wallet_rpc::transfer_destination> &destinations,
                         const std::string &payment_id, std::vector<cryptonote::tx_destination_entry> &dsts,
                         std::vector<std::uint8_t> &extra, bool at_least_one_destination, hoxa::json_rpc::error &er);
  // The opening checks "transfer" and "transfer_split" share, then the destinations.
  bool open_transfer(const char *method, std::uint64_t unlock_time,
                     const std::list<wallet_rpc::transfer_destination> &destinations, const std::string &payment_id,
                     std::vector<cryptonote::tx_destination_entry> &dsts, std::vector<std::uint8_t> &extra,
                     hoxa::json_rpc::error &er);
  // Describes the built transactions, one value per field (strings and
  // numbers) or one list element per transaction, and commits them unless
  // the wallet cannot sign alone or the client asked not to relay.
  template <class Ts, class Tu, class Ta, class Tk>
  bool fill_response(std::vector<wallet2_records::pending_tx> &ptx_vector, bool get_tx_key, Ts &tx_key, Tu &amount,
                     Ta &amounts_by_dest, Tu &fee, Tu &weight, std::string &multisig_txset,
                     std::string &unsigned_txset, bool do_not_relay, Ts &tx_hash, bool get_tx_hex, Ts &tx_blob,
                     bool get_tx_metadata, Ts &tx_metadata, Tk &spent_key_images, hoxa::json_rpc::error &er);
#undef VORN_RPC_HANDLER

  // One history entry from each kind of wallet record.
  void fill_transfer_entry(wallet_rpc::transfer_entry &entry, const crypto::hash &txid, const crypto::hash &payment_id,
                           const wallet2_records::payment_details &pd);
  void fill_transfer_entry(wallet_rpc::transfer_entry &entry, const crypto::hash &payment_id,
                           const wallet2_records::pool_payment_details &ppd);
  void fill_transfer_entry(wallet_rpc::transfer_entry &entry, const crypto::hash &txid,
                           const wallet2_records::unconfirmed_transfer_details &utd);
  void fill_transfer_entry(wallet_rpc::transfer_entry &entry, const crypto::hash &txid,
                           const wallet2_records::confirmed_transfer_details &ctd);

private:
  // Declared only; the test programs define it to reach the server's state.
  friend struct wallet_rpc_server_test_access;

  // Each topic binds its handlers to the table.
  void bind_file_methods();
  void bind_create_methods();
  void bind_background_methods();
  // The opening checks of the background-sync methods: hardware device, multisig, watch-only.
  bool background_sync_allowed(const char *method, hoxa::json_rpc::error &er) const;
  void bind_account_methods();
  void bind_userdata_methods();
  void bind_addressbook_methods();
  void bind_address_methods();
  void bind_node_methods();
  void bind_history_methods();
  void bind_mining_methods();
  // Address texts of one call, derived once per subaddress.
  const std::string &address_text(const cryptonote::subaddress_index &index);
  // Facts every entry of one call reads, taken once at its start.
  void begin_history_call();
  std::uint64_t unix_now() const;
  void bind_refresh_methods();
  void bind_transfer_methods();
  void bind_relay_methods();
  void bind_staking_methods();
  // ---- cold signing: sign, describe and submit sets; output and key-image exports
  void bind_cold_methods();
  // ---- proofs and message signatures
  void bind_proof_methods();
  // ---- multisig methods
  void bind_multisig_methods();
  // -48 for a multisig wallet while multisig is off.
  bool multisig_disabled(hoxa::json_rpc::error &er) const;

  // Wallet directory and file name checks; an empty name gives an empty path unless join_empty.
  bool wallet_path(const std::string &filename, bool join_empty, std::string &path, hoxa::json_rpc::error &er) const;
  // Refuses a path where something already exists.
  bool refuse_existing(const std::string &path, hoxa::json_rpc::error &er) const;
  // Refuses a new wallet's path one of whose files is, or would be, another wallet's.
  bool refuse_other_wallets_file(const std::string &path, hoxa::json_rpc::error &er) const;
  // A keyless wallet object made from the service's options and the request's password.
  std::unique_ptr<wallet2> new_wallet_object(const char *method, const std::string &password,
                                             password_container &taken, hoxa::json_rpc::error &er);
  // Asks the node for its height, so a new wallet need not scan from the genesis block.
  void set_refresh_start_from_node(wallet2 &wallet);

  bool handle_http_request_map(const hoxa::net_utils::http::http_request_info &query_info,
                               hoxa::net_utils::http::http_response_info &response_info,
                               connection_context &context);
  // The reply to one call on "/json_rpc".
  void answer_json_rpc(const hoxa::net_utils::http::http_request_info &query_info, hoxa::json_rpc::http_reply &reply,
                       connection_context &context);
  std::int64_t now_ns() const;

  std::unique_ptr<wallet2> m_wallet;
  std::string m_wallet_directory;
  private_file m_login_file;
  std::atomic<bool> m_stop_requested{false};
  bool m_restricted_mode = false;
  const boost::program_options::variables_map *m_options = nullptr;
  std::optional<wallet_rpc::taken_option> m_bitmessage_login;
  std::uint32_t m_auto_refresh_seconds = 0;
  std::int64_t m_last_auto_refresh = 0;
  std::vector<method_entry> m_methods;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> m_address_texts;
  std::uint64_t m_history_height = 0;
  std::uint64_t m_history_reward = 0;
  std::uint64_t m_history_now = 0;
};

template <class F> bool wallet_rpc_server::guarded(const char *method, hoxa::json_rpc::error &er, F &&step)
{
  const wallet_rpc::method_rules *rules = wallet_rpc::find_method_rules(method);
  const wallet_rpc::guard form = rules ? rules->form : wallet_rpc::guard::none;
  switch (form)
  {
  case wallet_rpc::guard::mapped_any:
    try
    {
      return step();
    }
    catch (...)
    {
      handle_rpc_exception(std::current_exception(), er, wallet_rpc::default_error_code(form));
      return false;
    }
  case wallet_rpc::guard::mapped:
  case wallet_rpc::guard::mapped_transfer:
    try
    {
      return step();
    }
    catch (const std::exception &)
    {
      handle_rpc_exception(std::current_exception(), er, wallet_rpc::default_error_code(form));
      return false;
    }
  case wallet_rpc::guard::none:
  case wallet_rpc::guard::direct:
    break;
  }
  return step();
}

template <class Request>
bool wallet_rpc_server::read_call(call_source &src, hoxa::json_rpc::request<Request> &req)
{
  if (src.text)
  {
    try
    {
      return req.load(*src.text);
    }
    catch (const hoxa::serialization::json_text_reader::needs_tree &)
    {
      wallet_rpc::wipe_secrets(req.params);
      req = hoxa::json_rpc::request<Request>{};
      if (!src.read_tree())
        return false;
    }
  }
  return req.load(src.tree);
}

template <class Command, class Handler>
bool wallet_rpc_server::bind_handler(const std::string &name, const char *handler_name, Handler handler)
{
  return bind_method(
      name, handler_name,
      [handler, handler_name, name](wallet_rpc_server &server, call_source &src, hoxa::json_rpc::http_reply &body,
                                    const connection_context &context) {
        const auto t0 = std::chrono::steady_clock::now();
        hoxa::json_rpc::request<typename Command::request> req{};
        hoxa::json_rpc::success_response<typename Command::response> res{};
        // Every way out wipes the call's secrets: a request refused half read,
        // a result the handler filled before it failed.
        struct secrets_wiper
        {
          typename Command::request &params;
          typename Command::response &result;
          ~secrets_wiper()
          {
            wallet_rpc::wipe_secrets(params);
            wallet_rpc::wipe_secrets(result);
          }
        } wiper{req.params, res.result};
        if (!read_call(src, req))
        {
          write_error(body, req.id, -32602, "Invalid params");
          return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        res.jsonrpc = "2.0";
        res.id = req.id;
        hoxa::json_rpc::error er{};
        bool ok = false;
        std::string thrown;
        try
        {
          ok = handler(server, req.params, res.result, er, &context);
        }
        catch (const std::exception &e)
        {
          log_handler_failure(context, handler_name, e.what());
          thrown = e.what();
        }
        if (!ok)
        {
          // A failure must never read as code 0: clients take that for success.
          write_error(body, req.id, er.code, er.message.empty() && er.code == 0 ? thrown : er.message);
          return;
        }
        const auto t2 = std::chrono::steady_clock::now();
        body = hoxa::json_rpc::make_http_reply(res);
        const auto t3 = std::chrono::steady_clock::now();
        log_timing(name, t0, t1, t2, t3);
      });
}
}  // namespace tools
