// What every wallet RPC handler checks before it touches the wallet, and how
// the wallet's exceptions reach the client: one row per method, so a new
// handler adds a row instead of writing the checks out again.
#pragma once

#include <cstdint>
#include <string_view>

namespace tools::wallet_rpc
{
// Error codes the handlers answer with; -30 and -32 are never given.
enum error_code : int
{
  WALLET_RPC_ERROR_CODE_UNKNOWN_ERROR = -1,
  WALLET_RPC_ERROR_CODE_WRONG_ADDRESS = -2,
  WALLET_RPC_ERROR_CODE_DAEMON_BUSY = -3,
  WALLET_RPC_ERROR_CODE_GENERIC_TRANSFER_ERROR = -4,
  WALLET_RPC_ERROR_CODE_BAD_PAYMENT_ID = -5,
  WALLET_RPC_ERROR_CODE_BAD_TRANSFER_TYPE = -6,
  WALLET_RPC_ERROR_CODE_DENIED = -7,
  WALLET_RPC_ERROR_CODE_BAD_TXID = -8,
  WALLET_RPC_ERROR_CODE_BAD_SIGNATURE = -9,
  WALLET_RPC_ERROR_CODE_BAD_KEY_IMAGE = -10,
  WALLET_RPC_ERROR_CODE_BAD_URI = -11,
  WALLET_RPC_ERROR_CODE_BAD_INDEX = -12,
  WALLET_RPC_ERROR_CODE_NOT_OPEN = -13,
  WALLET_RPC_ERROR_CODE_ACCOUNT_INDEX_OUT_OF_BOUNDS = -14,
  WALLET_RPC_ERROR_CODE_ADDRESS_INDEX_OUT_OF_BOUNDS = -15,
  WALLET_RPC_ERROR_CODE_TX_NOT_POSSIBLE = -16,
  WALLET_RPC_ERROR_CODE_NOT_ENOUGH_MONEY = -17,
  WALLET_RPC_ERROR_CODE_TX_TOO_LARGE = -18,
  WALLET_RPC_ERROR_CODE_NOT_ENOUGH_OUTS_TO_MIX = -19,
  WALLET_RPC_ERROR_CODE_ZERO_DESTINATION = -20,
  WALLET_RPC_ERROR_CODE_WALLET_ALREADY_EXISTS = -21,
  WALLET_RPC_ERROR_CODE_INVALID_PASSWORD = -22,
  WALLET_RPC_ERROR_CODE_NO_WALLET_DIR = -23,
  WALLET_RPC_ERROR_CODE_NO_TX_KEY = -24,
  WALLET_RPC_ERROR_CODE_BAD_TX_KEY = -25,
  WALLET_RPC_ERROR_CODE_BAD_HEX = -26,
  WALLET_RPC_ERROR_CODE_BAD_TX_METADATA = -27,
  WALLET_RPC_ERROR_CODE_ALREADY_MULTISIG = -28,
  WALLET_RPC_ERROR_CODE_WATCH_ONLY = -29,
  WALLET_RPC_ERROR_CODE_NOT_MULTISIG = -31,
  WALLET_RPC_ERROR_CODE_THRESHOLD_NOT_REACHED = -33,
  WALLET_RPC_ERROR_CODE_BAD_MULTISIG_TX_DATA = -34,
  WALLET_RPC_ERROR_CODE_MULTISIG_SIGNATURE = -35,
  WALLET_RPC_ERROR_CODE_MULTISIG_SUBMISSION = -36,
  WALLET_RPC_ERROR_CODE_NOT_ENOUGH_UNLOCKED_MONEY = -37,
  WALLET_RPC_ERROR_CODE_NO_DAEMON_CONNECTION = -38,
  WALLET_RPC_ERROR_CODE_BAD_UNSIGNED_TX_DATA = -39,
  WALLET_RPC_ERROR_CODE_BAD_SIGNED_TX_DATA = -40,
  WALLET_RPC_ERROR_CODE_SIGNED_SUBMISSION = -41,
  WALLET_RPC_ERROR_CODE_SIGN_UNSIGNED = -42,
  WALLET_RPC_ERROR_CODE_NON_DETERMINISTIC = -43,
  WALLET_RPC_ERROR_CODE_INVALID_LOG_LEVEL = -44,
  WALLET_RPC_ERROR_CODE_ATTRIBUTE_NOT_FOUND = -45,
  WALLET_RPC_ERROR_CODE_ZERO_AMOUNT = -46,
  WALLET_RPC_ERROR_CODE_INVALID_SIGNATURE_TYPE = -47,
  WALLET_RPC_ERROR_CODE_MULTISIG_DISABLED = -48,
  WALLET_RPC_ERROR_CODE_PROXY_ALREADY_DEFINED = -49,
  WALLET_RPC_ERROR_CODE_NONZERO_UNLOCK_TIME = -50,
  WALLET_RPC_ERROR_CODE_IS_BACKGROUND_WALLET = -51,
  WALLET_RPC_ERROR_CODE_IS_BACKGROUND_SYNCING = -52,
};

// The opening checks, made in this order; the first that fails answers.
enum check : std::uint8_t
{
  check_none = 0,
  check_restricted = 1,          // -7 in restricted mode
  check_open = 2,                // -13 without a wallet
  check_not_background = 4,      // -51 on a background-sync wallet
  check_not_syncing = 8,         // -52 while background syncing
  check_restricted_staking = 16, // -7 with the staking devnet text instead
};

// How a handler's wallet calls are guarded.
enum class guard : std::uint8_t
{
  none,            // exceptions leave the handler for the dispatcher
  mapped,          // std::exception mapped with default -1
  mapped_transfer, // std::exception mapped with default -4
  mapped_any,      // anything thrown mapped with default -1
  direct,          // the handler sets its own code and text
};

struct method_rules
{
  const char *name;
  std::uint8_t checks;
  guard form;
};

extern const method_rules k_method_rules[];
extern const std::size_t k_method_rules_count;

// The row of a method, or null for a name without one.
const method_rules *find_method_rules(std::string_view name);

// The code an exception is mapped to by default under a form (0 for forms that map nothing).
int default_error_code(guard form);
}  // namespace tools::wallet_rpc
