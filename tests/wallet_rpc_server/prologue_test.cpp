// The handlers' opening checks and the mapping of wallet exceptions to codes.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cryptonote_basic/money_format.h"
#include "server_access.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace
{
using tools::wallet_rpc_server;
using tools::wallet_rpc_server_test_access;
namespace err = tools::error;

// Checks the rules the service applies before and around a method: the rules table against the
// method table, then the opening checks in prologue, then how a wallet exception becomes an error
// code and text, and last which methods let an exception leave the guard. The tests call the
// server's own functions directly, with no HTTP request, and set its state flags through the test
// access class. Expected results stand in tables, where a code of 0 has its own meaning: passed,
// default code, or exception not caught.
TEST(WalletRpcRules, EveryTableNameHasOneRowAndNoOther)
{
  // First direction: a method the server can dispatch but that has no rules row fails here. The
  // loop below takes the other direction, from rules to methods, so neither table can hold a name
  // the other lacks.
  for (std::size_t i = 0; i < wallet_rpc_server::k_method_count; ++i)
    EXPECT_NE(tools::wallet_rpc::find_method_rules(wallet_rpc_server::k_method_names[i]), nullptr)
        << wallet_rpc_server::k_method_names[i];
  for (std::size_t i = 0; i < tools::wallet_rpc::k_method_rules_count; ++i)
  {
    const std::string name = tools::wallet_rpc::k_method_rules[i].name;
    bool in_table = false;
    for (std::size_t j = 0; j < wallet_rpc_server::k_method_count; ++j)
      in_table = in_table || name == wallet_rpc_server::k_method_names[j];
    EXPECT_TRUE(in_table) << name;
    // Comparing addresses and not just names also catches duplicates: if two rows shared a name,
    // the lookup could return one of them and the other row would fail.
    EXPECT_EQ(tools::wallet_rpc::find_method_rules(name), &tools::wallet_rpc::k_method_rules[i]) << name;
  }
  // The lookup must tell case apart, since "store" is a method and "Store" is not.
  EXPECT_EQ(tools::wallet_rpc::find_method_rules("Store"), nullptr);
}

// Expected code per state: restricted without wallet, no wallet, a background
// wallet, background syncing; 0 passes.
struct matrix_row
{
  const char *method;
  // In the order the states are tried below. Where get_balance has -13 under restricted, the
  // method is allowed in restricted mode, and the refusal comes from the next check, as that
  // server has no wallet either.
  int restricted, no_wallet, background_wallet, syncing;
};

// The four codes are -7 for restricted mode, -13 for no wallet, -51 for a background wallet and
// -52 for background syncing. A new method of a kind already listed needs no row; one with a new
// combination of checks does.
const matrix_row k_matrix[] = {
    // The wallet file and background-sync methods.
    {"create_wallet", -7, 0, 0, 0},
    {"open_wallet", -7, 0, 0, 0},
    {"close_wallet", -7, -13, 0, 0},
    {"restore_deterministic_wallet", -7, 0, 0, 0},
    {"generate_from_keys", -7, 0, 0, 0},
    {"change_wallet_password", -7, -13, -51, -52},
    {"store", -7, -13, 0, 0},
    {"stop_wallet", -7, -13, 0, 0},
    {"get_languages", 0, 0, 0, 0},
    {"get_version", 0, 0, 0, 0},
    {"setup_background_sync", -7, -13, 0, 0},
    {"start_background_sync", -7, -13, 0, 0},
    {"stop_background_sync", -7, -13, 0, 0},
    // One of each other kind.
    {"get_balance", -13, -13, 0, 0},
    {"label_account", -7, -13, -51, -52},
    {"get_tx_key", -7, -13, -51, -52},
    {"transfer", -7, -13, 0, 0},
    {"vorn_stakes", -7, -13, 0, 0},
    {"validate_address", 0, 0, 0, 0},
};

// Each state gets a new server, so a flag or wallet set for one state cannot leak into the next.
// The message is checked as well as the code, since one code can come with different texts.
TEST(WalletRpcPrologue, ChecksInOrderPerMethod)
{
  for (const matrix_row &row : k_matrix)
  {
    SCOPED_TRACE(row.method);
    // The error starts zeroed, so for an expected 0 this proves both that the check passed and
    // that it wrote no code. The message is returned because its expected text depends on the
    // state.
    const auto run = [&row](wallet_rpc_server &server, int expected) {
      hoxa::json_rpc::error er{};
      const bool ok = server.prologue(row.method, er);
      EXPECT_EQ(ok, expected == 0);
      EXPECT_EQ(er.code, expected);
      return er.message;
    };
    {
      wallet_rpc_server server;
      // No wallet is set here on purpose: label_account must still answer -7 and not -13, which
      // shows that the restriction is checked before the wallet.
      wallet_rpc_server_test_access::restricted(server) = true;
      const std::string message = run(server, row.restricted);
      if (row.restricted == -7)
      {
        // The staking method shares code -7 with the others but has its own text, so a client that
        // shows the message tells its user which wallet is needed.
        EXPECT_EQ(message, std::string(row.method) == "vorn_stakes"
                               ? "This command requires the local VORN staking devnet wallet"
                               : "Command unavailable in restricted mode.");
      }
    }
    {
      wallet_rpc_server server;
      const std::string message = run(server, row.no_wallet);
      // Methods that work without a wallet, such as open_wallet and get_version, pass here and
      // have no text to compare.
      if (row.no_wallet)
      {
        EXPECT_EQ(message, "No wallet file");
      }
    }
    {
      wallet_rpc_server server;
      // release() detaches the wallet from its temporary holder, which would otherwise destroy it
      // at the end of this statement and leave the server with a dangling pointer.
      server.set_wallet(wallet_rpc_server_test_access::new_wallet().release());
      // The flag alone puts the server in this state, so no real background wallet file has to be
      // made. It is set after the wallet, as the check is meant to run with one open.
      wallet_rpc_server_test_access::background_wallet(server) = true;
      const std::string message = run(server, row.background_wallet);
      if (row.background_wallet)
      {
        EXPECT_EQ(message, "This command is disabled for background wallets.");
      }
    }
    {
      wallet_rpc_server server;
      server.set_wallet(wallet_rpc_server_test_access::new_wallet().release());
      // Only the syncing flag is set in this block; with the background wallet flag also on, -51
      // would be reported in place of -52.
      wallet_rpc_server_test_access::background_syncing(server) = true;
      const std::string message = run(server, row.syncing);
      if (row.syncing)
      {
        EXPECT_EQ(message,
                  "This command is disabled while background syncing. Stop background syncing to use this command.");
      }
    }
  }
}

// With all three refusals possible at once, the code that comes back shows which check runs first.
TEST(WalletRpcPrologue, RestrictedComesBeforeEverythingWithAWalletOpen)
{
  wallet_rpc_server server;
  server.set_wallet(wallet_rpc_server_test_access::new_wallet().release());
  wallet_rpc_server_test_access::restricted(server) = true;
  wallet_rpc_server_test_access::background_wallet(server) = true;
  wallet_rpc_server_test_access::background_syncing(server) = true;
  hoxa::json_rpc::error er{};
  EXPECT_FALSE(server.prologue("label_account", er));
  EXPECT_EQ(er.code, -7);
  // Cleared so that the code read next can only come from the second call.
  er = {};
  // This method is allowed in restricted mode, so the call gets past that check and reaches the
  // next ones. Both background flags are on, and -51 shows that the background wallet is looked at
  // before the syncing.
  EXPECT_FALSE(server.prologue("get_tx_proof", er));
  EXPECT_EQ(er.code, -51);
}

// One row per class of the wallet's exceptions: the code when the class is
// mapped (0: the default code) and the text the client sees.
struct mapping_row
{
  const char *name;
  // An exception_ptr lets objects of unrelated classes, and even an int, share one column while
  // keeping their thrown type, which the mapping goes by.
  std::exception_ptr thrown;
  // A 0 is never expected as the result itself; the test replaces it with the default code of the
  // current pass.
  int code;
  std::string message;
};

// Supplies the source location that the wallet's exception classes take as first argument, so rows
// list just the rest. For example make<err::file_not_found>("w") constructs it from "here:1" and
// "w". The expected texts do not contain "here:1", so a location leaking into a client's message
// fails the test.
template <class E, class... Args> std::exception_ptr make(Args &&...args)
{
  return std::make_exception_ptr(E(std::string("here:1"), std::forward<Args>(args)...));
}

std::vector<mapping_row> mapping_rows()
{
  // Empty objects are enough for the constructors that ask for them, because the expected texts
  // print nothing of their content.
  const cryptonote::transaction tx{};
  const cryptonote::account_keys keys{};
  // The money errors take the available amount, the amount and, where there is one, the fee, in
  // atomic units with eight decimals. So (1, 2, 1) prints 0.00000001 available and 0.00000003 =
  // 0.00000002 + 0.00000001. In the wide row the sum is 18446744073709551616, which 64 bits would
  // wrap to 0. The standard exceptions and plain values at the end take no location, so they
  // bypass make.
  return {
      {"wallet_internal_error", make<err::wallet_internal_error>("broken state"), 0, "broken state"},
      {"unexpected_txin_type", make<err::unexpected_txin_type>(tx), 0, "one of tx inputs has unexpected type"},
      {"wallet_not_initialized", make<err::wallet_not_initialized>(), 0, "wallet is not initialized"},
      {"password_needed", make<err::password_needed>("need it"), 0, "need it"},
      {"multisig_export_needed", make<err::multisig_export_needed>(), 0,
       "This signature was made with stale data: export fresh multisig data, which other participants must then use"},
      {"multisig_import_needed", make<err::multisig_import_needed>(), 0,
       "Not enough multisig data was found to sign: import multisig data from more other participants"},
      {"file_exists", make<err::file_exists>("w"), -21, "Cannot create wallet. Already exists."},
      {"file_not_found", make<err::file_not_found>("w"), 0, "file not found \"w\""},
      {"file_read_error", make<err::file_read_error>("w"), 0, "failed to read file \"w\""},
      {"file_save_error", make<err::file_save_error>("w"), 0, "failed to save file \"w\""},
      {"invalid_password", make<err::invalid_password>(), -22, "Invalid password."},
      {"invalid_priority", make<err::invalid_priority>(), 0, "invalid priority"},
      {"invalid_spend_key", make<err::invalid_spend_key>(), 0, "invalid spend key"},
      {"invalid_multisig_seed", make<err::invalid_multisig_seed>(), 0, "invalid multisig seed"},
      {"signature_check_failed", make<err::signature_check_failed>("x"), -9, "Signature check failed x"},
      {"wallet_files_doesnt_correspond", make<err::wallet_files_doesnt_correspond>("k", "w"), 0,
       "file w does not correspond to k"},
      {"transfer_error", make<err::transfer_error>("t"), 0, "t"},
      {"refresh_error", make<err::refresh_error>("r"), 0, "r"},
      {"scan_tx_error", make<err::scan_tx_error>("s"), 0, "s"},
      {"index_outofbound", make<err::index_outofbound>("i"), 0, "i"},
      {"background_sync_error", make<err::background_sync_error>("b"), 0, "b"},
      {"mms_error", make<err::mms_error>("m"), 0, "m"},
      {"not_enough_money", make<err::not_enough_money>(1, 2, 3), -17, "not enough money"},
      {"not_enough_unlocked_money", make<err::not_enough_unlocked_money>(1, 2, 3), -37, "not enough unlocked money"},
      {"tx_not_possible", make<err::tx_not_possible>(1, 2, 1), -16,
       "Transaction not possible. Available only 0.00000001, transaction amount 0.00000003 = 0.00000002 + "
       "0.00000001 (fee)"},
      // Amount plus fee past 2^64 prints the true sum.
      {"tx_not_possible wide", make<err::tx_not_possible>(0, UINT64_MAX, 1), -16,
       "Transaction not possible. Available only 0.00000000, transaction amount 184467440737.09551616 = "
       "184467440737.09551615 + 0.00000001 (fee)"},
      {"not_enough_outs_to_mix", make<err::not_enough_outs_to_mix>(err::not_enough_outs_to_mix::scanty_outs_t{}, 10),
       -19, "not enough outputs to use Please use sweep_dust."},
      {"tx_not_constructed",
       make<err::tx_not_constructed>(std::vector<cryptonote::tx_source_entry>{},
                                     std::vector<cryptonote::tx_destination_entry>{}, cryptonote::MAINNET),
       0, "transaction was not constructed"},
      {"tx_rejected", make<err::tx_rejected>(tx, "Failed", "bad"), 0, "transaction was rejected by daemon"},
      {"tx_sum_overflow",
       make<err::tx_sum_overflow>(std::vector<cryptonote::tx_destination_entry>{}, 1, cryptonote::MAINNET), 0,
       "transaction sum + fee exceeds 184467440737.09551615"},
      {"tx_too_big", make<err::tx_too_big>(std::uint64_t(5), std::uint64_t(4)), 0, "transaction would be too big"},
      {"zero_amount", make<err::zero_amount>(), -46, "destination amount is zero"},
      {"zero_destination", make<err::zero_destination>(), -20, "transaction has no destination"},
      {"nonzero_unlock_time", make<err::nonzero_unlock_time>(), 0, "transaction cannot have non-zero unlock time"},
      {"subtract_fee_from_bad_index", make<err::subtract_fee_from_bad_index>(std::uint32_t(3)), 0,
       "subtractfeefrom: bad index: 3 (indexes are 0-based)"},
      {"get_outs_error", make<err::get_outs_error>("busy"), 0, "failed to get random outs"},
      {"wallet_rpc_error", make<err::wallet_rpc_error>("w", "/r"), 0, "w"},
      {"daemon_busy", make<err::daemon_busy>("/r"), -3, "daemon is busy"},
      {"payment_required", make<err::payment_required>("/r"), 0, "payment required"},
      {"no_connection_to_daemon", make<err::no_connection_to_daemon>("/r"), -38, "no connection to daemon"},
      {"is_key_image_spent_error", make<err::is_key_image_spent_error>("/r"), 0,
       "error from is_key_image_spent call"},
      {"get_histogram_error", make<err::get_histogram_error>("/r"), 0, "failed to get output histogram"},
      {"get_output_distribution", make<err::get_output_distribution>("/r"), 0, "failed to get output distribution"},
      {"wallet_generic_rpc_error", make<err::wallet_generic_rpc_error>("/r", "BUSY"), 0, "error in /r RPC: BUSY"},
      {"wallet_coded_rpc_error", make<err::wallet_coded_rpc_error>("/r", std::int64_t(-5), "x"), 0,
       "error -5 in /r RPC: x"},
      {"get_tx_pool_error", make<err::get_tx_pool_error>(), 0, "error getting transaction pool"},
      {"reorg_depth_error", make<err::reorg_depth_error>("deep"), 0, "deep"},
      {"incorrect_fork_version", make<err::incorrect_fork_version>("fork"), 0, "fork"},
      {"out_of_hashchain_bounds_error", make<err::out_of_hashchain_bounds_error>(), 0,
       "Index out of bounds of hashchain"},
      {"get_blocks_error", make<err::get_blocks_error>("s"), 0, "failed to get blocks"},
      {"get_hashes_error", make<err::get_hashes_error>("s"), 0, "failed to get hashes"},
      {"acc_outs_lookup_error", make<err::acc_outs_lookup_error>(tx, crypto::public_key{}, keys), 0,
       "account outs lookup error"},
      {"wont_reprocess_recent_txs_via_untrusted_daemon", make<err::wont_reprocess_recent_txs_via_untrusted_daemon>(),
       0, "The wallet has already seen 1 or more recent transactions than the scanned tx"},
      {"account_index_outofbound", make<err::account_index_outofbound>(), -14, "account index is out of bound"},
      {"address_index_outofbound", make<err::address_index_outofbound>(), -15, "address index is out of bound"},
      {"background_wallet_already_open", make<err::background_wallet_already_open>("bg"), 0,
       "background wallet bg is already opened by another wallet program"},
      {"background_custom_password_same_as_wallet_password",
       make<err::background_custom_password_same_as_wallet_password>(), 0,
       "custom background password must be different than wallet password"},
      {"bitmessage_api_error", make<err::bitmessage_api_error>("oops"), 0, "PyBitmessage returned oops"},
      {"no_connection_to_bitmessage", make<err::no_connection_to_bitmessage>("a:1"), 0,
       "no connection to PyBitmessage at address a:1"},
      {"std::runtime_error", std::make_exception_ptr(std::runtime_error("plain")), 0, "plain"},
      {"std::logic_error", std::make_exception_ptr(std::logic_error("logic")), 0, "logic"},
      {"int", std::make_exception_ptr(7), -1, "WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR"},
      {"const char *", std::make_exception_ptr("text"), -1, "WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR"},
  };
}

// The handler takes the stored exception as an argument, so the mapping is tested without running
// any method.
TEST(WalletRpcExceptions, MappedByClassUnderEitherDefault)
{
  wallet_rpc_server server;
  // Two defaults are needed to tell a fixed code from a defaulted one: the int row must stay at -1
  // in the -4 pass, while a row with 0 must change from -1 to -4.
  for (const int default_code : {-1, -4})
    for (const mapping_row &row : mapping_rows())
    {
      hoxa::json_rpc::error er{};
      server.handle_rpc_exception(row.thrown, er, default_code);
      EXPECT_EQ(er.code, row.code ? row.code : default_code) << row.name << " default " << default_code;
      EXPECT_EQ(er.message, row.message) << row.name;
    }
}

// guarded runs a step under the rules of the named method, which decide whether an exception is
// caught and which default code it gets. The same exception therefore gives -1, -4 or an escape
// depending on the name passed.
TEST(WalletRpcExceptions, GuardFormsFollowTheRows)
{
  wallet_rpc_server server;
  // The return type has to be written out: the body never returns, so it would be deduced as void,
  // while a guarded step yields a bool.
  const auto throws_runtime = [] () -> bool { throw std::runtime_error("boom"); };
  struct row
  {
    const char *method;
    int code;  // 0: the exception leaves the guard
  } rows[] = {{"label_account", -1}, {"transfer", -4}, {"vorn_stakes", -4}, {"store", -1},
              {"setup_background_sync", -1}, {"get_attribute", 0}, {"get_version", 0}, {"sign_transfer", 0}};
  for (const row &r : rows)
  {
    hoxa::json_rpc::error er{};
    if (r.code == 0)
    {
      // When the exception escapes, the error must still be zero, so the caller does not find a
      // half-filled answer beside it.
      EXPECT_THROW(server.guarded(r.method, er, throws_runtime), std::runtime_error) << r.method;
      EXPECT_EQ(er.code, 0);
      continue;
    }
    EXPECT_FALSE(server.guarded(r.method, er, throws_runtime)) << r.method;
    EXPECT_EQ(er.code, r.code) << r.method;
    EXPECT_EQ(er.message, "boom");
  }

  // Only the background-sync handlers take what is not a std::exception.
  const auto throws_int = [] () -> bool { throw 5; };
  hoxa::json_rpc::error er{};
  EXPECT_FALSE(server.guarded("stop_background_sync", er, throws_int));
  EXPECT_EQ(er.code, -1);
  EXPECT_EQ(er.message, "WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR");
  // store does catch the runtime_error above, with -1, yet an int must pass through it. The
  // difference to stop_background_sync is in what is caught, not in the code.
  EXPECT_THROW(server.guarded("store", er, throws_int), int);

  // A step's own refusal passes through untouched.
  er = {};
  // The step fails by returning false and not by throwing, so the guard must not replace its code
  // with the method's default of -1.
  EXPECT_FALSE(server.guarded("store", er, [&er] {
    er.code = -29;
    er.message = "own";
    return false;
  }));
  EXPECT_EQ(er.code, -29);
  // Just the return value matters here; the error still holds -29 from the previous step.
  EXPECT_TRUE(server.guarded("store", er, [] { return true; }));
}
}  // namespace
