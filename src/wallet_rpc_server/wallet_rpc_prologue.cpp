/*
 * Decides whether a wallet RPC method may run now, and turns exceptions from wallet calls into
 * JSON-RPC errors. A constant table gives each method its check bits and its guard form. A handler
 * calls prologue first with its own method name; the row found for that name selects the checks,
 * and the first one that fails fills the error and stops the handler. If a wallet call throws
 * later, the captured exception is matched by type to a code and text, with a fallback code that
 * depends on the guard form. Both paths only read the server's state and write to the caller's
 * error object.
 */
#include "wallet_rpc_server/wallet_rpc_prologue.h"

#include <cstring>
#include <exception>
#include <string>

#include "cryptonote_basic/money_format.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace tools
{
namespace wallet_rpc
{
namespace
{
// Short forms that keep the table rows on one line. They are separate bits joined with |: R | O |
// B | S is 1 + 2 + 4 + 8 = 15, and K | O is 16 + 2 = 18.
constexpr std::uint8_t R = check_restricted;
constexpr std::uint8_t K = check_restricted_staking;
constexpr std::uint8_t O = check_open;
constexpr std::uint8_t B = check_not_background;
constexpr std::uint8_t S = check_not_syncing;
}  // namespace

// In the dispatcher's name order. "query_key" and "validate_address" add
// conditional checks of their own; "transfer", "transfer_split",
// "sweep_all" and "sweep_single" check -51 and -52 later, when they
// validate destinations.
const method_rules k_method_rules[] = {
    {"get_balance", O, guard::mapped},
    {"get_address", O, guard::mapped},
    {"get_address_index", O, guard::none},
    {"set_subaddress_lookahead", R | O | B | S, guard::mapped},
    {"getbalance", O, guard::mapped},
    {"getaddress", O, guard::mapped},
    {"create_address", R | O | B | S, guard::mapped},
    {"label_address", R | O | B | S, guard::mapped},
    {"get_accounts", O, guard::mapped},
    {"create_account", R | O | B | S, guard::mapped},
    {"label_account", R | O | B | S, guard::mapped},
    {"get_account_tags", O | B | S, guard::none},
    {"tag_accounts", R | O | B | S, guard::mapped},
    {"untag_accounts", R | O | B | S, guard::mapped},
    {"set_account_tag_description", R | O | B | S, guard::mapped},
    {"get_height", O, guard::none},
    {"getheight", O, guard::none},
    {"freeze", R | O | B | S, guard::mapped},
    {"thaw", R | O | B | S, guard::mapped},
    {"frozen", O | B | S, guard::mapped},
    {"vorn_prepare_stake", K | O, guard::mapped_transfer},
    {"vorn_prepare_withdrawal", K | O, guard::mapped_transfer},
    {"vorn_stakes", K | O, guard::mapped_transfer},
    {"transfer", R | O, guard::mapped_transfer},
    {"transfer_split", R | O, guard::mapped_transfer},
    {"sign_transfer", R | O | B | S, guard::direct},
    {"describe_transfer", R | O | B | S, guard::direct},
    {"submit_transfer", R | O, guard::direct},
    {"sweep_dust", R | O | B | S, guard::mapped_transfer},
    {"sweep_unmixable", R | O | B | S, guard::mapped_transfer},
    {"sweep_all", R | O, guard::mapped_transfer},
    {"sweep_single", R | O, guard::mapped_transfer},
    {"relay_tx", R | O, guard::direct},
    {"store", R | O, guard::mapped},
    {"get_payments", O, guard::none},
    {"get_bulk_payments", O, guard::none},
    {"incoming_transfers", O, guard::none},
    {"query_key", R | O, guard::none},
    {"make_integrated_address", O, guard::mapped},
    {"split_integrated_address", O, guard::mapped},
    {"stop_wallet", R | O, guard::mapped},
    {"rescan_blockchain", R | O | B | S, guard::mapped},
    {"set_tx_notes", R | O | B | S, guard::none},
    {"get_tx_notes", O, guard::none},
    {"set_attribute", R | O | B | S, guard::none},
    {"get_attribute", R | O, guard::none},
    {"get_tx_key", R | O | B | S, guard::direct},
    {"check_tx_key", O, guard::direct},
    {"get_tx_proof", O | B | S, guard::direct},
    {"check_tx_proof", O, guard::direct},
    {"get_spend_proof", R | O, guard::direct},
    {"check_spend_proof", O, guard::direct},
    {"get_reserve_proof", R | O | B | S, guard::direct},
    {"check_reserve_proof", O, guard::direct},
    {"get_transfers", R | O, guard::none},
    {"get_transfer_by_txid", R | O, guard::none},
    {"sign", R | O | B | S, guard::none},
    {"verify", R | O, guard::none},
    {"export_outputs", R | O | B | S, guard::mapped},
    {"import_outputs", R | O | B | S, guard::mapped},
    {"export_key_images", R | O | B | S, guard::mapped},
    {"import_key_images", R | O | B | S, guard::mapped},
    {"make_uri", O, guard::none},
    {"parse_uri", O, guard::none},
    {"get_address_book", O | B | S, guard::none},
    {"add_address_book", R | O | B | S, guard::none},
    {"edit_address_book", R | O | B | S, guard::none},
    {"delete_address_book", R | O | B | S, guard::none},
    {"refresh", R | O, guard::mapped},
    {"auto_refresh", R, guard::mapped},
    {"scan_tx", R | O | B | S, guard::mapped},
    {"rescan_spent", R | O | B | S, guard::mapped},
    {"start_mining", R | O, guard::none},
    {"stop_mining", R | O, guard::none},
    {"get_languages", check_none, guard::none},
    {"create_wallet", R, guard::mapped},
    {"open_wallet", R, guard::mapped},
    {"close_wallet", R | O, guard::mapped},
    {"change_wallet_password", R | O | B | S, guard::mapped},
    {"generate_from_keys", R, guard::mapped},
    {"restore_deterministic_wallet", R, guard::mapped},
    {"is_multisig", O, guard::none},
    {"prepare_multisig", R | O | B | S, guard::none},
    {"make_multisig", R | O | B | S, guard::direct},
    {"export_multisig_info", R | O, guard::direct},
    {"import_multisig_info", R | O, guard::direct},
    {"exchange_multisig_keys", R | O, guard::direct},
    {"sign_multisig", R | O, guard::direct},
    {"submit_multisig", R | O, guard::direct},
    {"validate_address", check_none, guard::none},
    {"set_daemon", R | O, guard::direct},
    {"set_log_level", R, guard::none},
    {"set_log_categories", R, guard::none},
    {"estimate_tx_size_and_weight", O, guard::direct},
    {"get_default_fee_priority", O, guard::direct},
    {"get_version", check_none, guard::none},
    {"setup_background_sync", R | O, guard::mapped_any},
    {"start_background_sync", R | O, guard::mapped_any},
    {"stop_background_sync", R | O, guard::mapped_any},
};
// The header declares the array without a bound, so code outside this file cannot work out its
// size and needs this count.
const std::size_t k_method_rules_count = std::size(k_method_rules);

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed.
const method_rules *find_method_rules(std::string_view name)
{
  // A linear scan that compares text, not pointers. The match is exact and case-sensitive, so an
  // alias such as "getbalance" needs a row of its own beside "get_balance".
  for (const method_rules &rules : k_method_rules)
    if (name == rules.name)
      return &rules;
  return nullptr;
}

// Keeps the fallback code tied to the guard form, so transfer methods report -4 where the other
// mapped methods report -1.
int default_error_code(guard form)
{
  switch (form)
  {
  // These two forms differ in what they catch, not in the code they fall back to.
  case guard::mapped:
  case guard::mapped_any:
    return WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR;
  case guard::mapped_transfer:
    return WALLET_RPC_ERROR_CODE_GENERIC_TRANSFER_ERROR;
  // These forms leave the switch for the 0 below, which is none of the listed error codes, as
  // those are all negative.
  case guard::none:
  case guard::direct:
    break;
  }
  return 0;
}
}  // namespace wallet_rpc

namespace
{
// Fills each "%s" in turn; a translation with fewer places drops the rest
// rather than failing the reply.
std::string fill_places(const char *format, std::initializer_list<std::string> values)
{
  std::string out;
  // Values are used strictly in list order, one for each "%s" met.
  auto next = values.begin();
  for (const char *p = format; *p; ++p)
  {
    // Reading p[1] stays inside the string: p[0] is not the terminator here, so p[1] is at worst
    // the terminator itself. A '%' followed by anything else is copied as it stands.
    if (p[0] == '%' && p[1] == 's')
    {
      // With more places than values, the surplus "%s" is removed and nothing is put in its place.
      // Inserted text is not scanned again, so a "%s" inside a value survives.
      if (next != values.end())
        out += *next++;
      // Steps over the '%'; the loop's own increment then steps over the 's'.
      ++p;
      continue;
    }
    out += *p;
  }
  return out;
}
}  // namespace

// Returns true when the handler may go on. On false, er is already filled and the handler should
// simply return false.
bool wallet_rpc_server::prologue(const char *method, hoxa::json_rpc::error &er) const
{
  using namespace wallet_rpc;
  const method_rules *rules = find_method_rules(method);
  // A name without a row passes with no check at all, so the string a handler passes must match
  // its table row exactly.
  if (!rules)
    return true;
  // Either restricted bit denies the call with -7; the staking bit only changes the text.
  // "vorn_stakes", with K | O, gets the staking message, while "transfer", with R | O, gets the
  // general one.
  if (m_restricted_mode && (rules->checks & (check_restricted | check_restricted_staking)))
  {
    er.code = WALLET_RPC_ERROR_CODE_DENIED;
    er.message = (rules->checks & check_restricted_staking) ? "This command requires the local VORN staking devnet wallet"
                                                            : "Command unavailable in restricted mode.";
    return false;
  }
  // Comes before the background checks because those call into the wallet. Handlers whose row has
  // this bit may use m_wallet without a null test of their own.
  if ((rules->checks & check_open) && !m_wallet)
  {
    er.code = WALLET_RPC_ERROR_CODE_NOT_OPEN;
    er.message = "No wallet file";
    return false;
  }
  // Methods such as "open_wallet" may run with no wallet open. Returning here keeps the two tests
  // below from using a null m_wallet, whatever bits a row carries.
  if (!m_wallet)
    return true;
  // Tested before syncing, so a wallet to which both conditions apply is answered with -51, not
  // -52.
  if ((rules->checks & check_not_background) && m_wallet->is_background_wallet())
  {
    er.code = WALLET_RPC_ERROR_CODE_IS_BACKGROUND_WALLET;
    er.message = "This command is disabled for background wallets.";
    return false;
  }
  if ((rules->checks & check_not_syncing) && m_wallet->is_background_syncing())
  {
    er.code = WALLET_RPC_ERROR_CODE_IS_BACKGROUND_SYNCING;
    er.message = "This command is disabled while background syncing. Stop background syncing to use this command.";
    return false;
  }
  return true;
}

// Only fills er; the caller still has to report the failure. The pointer must hold an exception,
// since rethrowing a null one is undefined.
void wallet_rpc_server::handle_rpc_exception(const std::exception_ptr &e, hoxa::json_rpc::error &er,
                                             int default_error_code)
{
  using namespace wallet_rpc;
  try
  {
    // Rethrowing lets the catch clauses sort the exception by type. They are tried from top to
    // bottom, so a new specific type must go above std::exception, or that clause would take it
    // first.
    std::rethrow_exception(e);
  }
  catch (const error::no_connection_to_daemon &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_NO_DAEMON_CONNECTION;
    er.message = x.what();
  }
  catch (const error::daemon_busy &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_DAEMON_BUSY;
    er.message = x.what();
  }
  catch (const error::zero_amount &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_ZERO_AMOUNT;
    er.message = x.what();
  }
  catch (const error::zero_destination &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_ZERO_DESTINATION;
    er.message = x.what();
  }
  catch (const error::not_enough_money &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_NOT_ENOUGH_MONEY;
    er.message = x.what();
  }
  catch (const error::not_enough_unlocked_money &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_NOT_ENOUGH_UNLOCKED_MONEY;
    er.message = x.what();
  }
  catch (const error::tx_not_possible &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_TX_NOT_POSSIBLE;
    // Summed wide: amount and fee near the top of the range must not wrap.
    const unsigned __int128 total = static_cast<unsigned __int128>(x.tx_amount()) + x.fee();
    // fill_places matches by position, so a translation must keep this order: available, total,
    // amount, fee. With amount 5 and fee 1 the last three read 6 = 5 + 1.
    er.message = fill_places(tr("Transaction not possible. Available only %s, transaction amount %s = %s + %s (fee)"),
                             {cryptonote::print_money(x.available()), cryptonote::print_money(total),
                              cryptonote::print_money(x.tx_amount()), cryptonote::print_money(x.fee())});
  }
  catch (const error::not_enough_outs_to_mix &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_NOT_ENOUGH_OUTS_TO_MIX;
    er.message = std::string(x.what()) + " Please use sweep_dust.";
  }
  catch (const error::file_exists &)
  {
    // A fixed text is sent for this type and for a wrong password; the exception's own message is
    // not passed on.
    er.code = WALLET_RPC_ERROR_CODE_WALLET_ALREADY_EXISTS;
    er.message = "Cannot create wallet. Already exists.";
  }
  catch (const error::invalid_password &)
  {
    er.code = WALLET_RPC_ERROR_CODE_INVALID_PASSWORD;
    er.message = "Invalid password.";
  }
  catch (const error::account_index_outofbound &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_ACCOUNT_INDEX_OUT_OF_BOUNDS;
    er.message = x.what();
  }
  catch (const error::address_index_outofbound &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_ADDRESS_INDEX_OUT_OF_BOUNDS;
    er.message = x.what();
  }
  catch (const error::signature_check_failed &x)
  {
    er.code = WALLET_RPC_ERROR_CODE_BAD_SIGNATURE;
    er.message = x.what();
  }
  catch (const std::exception &x)
  {
    // This is the parameter, which hides the function of the same name inside this body. Wallet
    // errors not listed above end up here with their own text.
    er.code = default_error_code;
    er.message = x.what();
  }
  catch (...)
  {
    // Reached by thrown objects not derived from std::exception. They have no text to read, and
    // the code is -1 even if the caller's default is -4.
    er.code = WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR;
    er.message = "WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR";
  }
}
}  // namespace tools
