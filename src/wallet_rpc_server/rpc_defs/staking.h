// Requests and results of the staking methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// Result of "vorn_prepare_stake" and "vorn_prepare_withdrawal": a signed,
// unsent transaction.
struct vorn_prepared_stake
{
  std::string tx_hash;
  std::string tx_metadata;
  // Initialised because a plain integer member would otherwise be indeterminate; the two strings
  // above start empty by themselves.
  uint64_t fee = 0;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(tx_hash)
    HOXA_KV(tx_metadata)
    HOXA_KV(fee)
  HOXA_KV_MAP_END
};

// "vorn_stakes"
struct COMMAND_RPC_VORN_STAKES
{
  struct position
  {
    std::string deposit_txid;
    // Together with deposit_txid this names one output. The vorn_prepare_withdrawal request has
    // the same two fields with the same types, so a caller can copy them from a listed position.
    uint64_t output_index = 0;
    uint64_t height = 0;
    uint64_t principal = 0;
    uint16_t term_days = 0;
    std::string withdrawal_txid;

    // Only withdrawal_txid has a fallback, so it is the one field that a position may come
    // without.
    HOXA_KV_MAP_BEGIN
      HOXA_KV(deposit_txid)
      HOXA_KV(output_index)
      HOXA_KV(height)
      HOXA_KV(principal)
      HOXA_KV(term_days)
      HOXA_KV_OPT(withdrawal_txid, std::string(""))
    HOXA_KV_MAP_END
  };

  using request_t = no_params;
  struct response_t
  {
    // Separate from the list, so an empty positions list and an inactive state can be told apart.
    bool active = false;
    std::list<position> positions;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(active)
      HOXA_KV(positions)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "vorn_prepare_stake"
struct COMMAND_RPC_VORN_PREPARE_STAKE
{
  struct request_t
  {
    uint64_t amount = 0;
    // Sixteen bits wide, as in the listed position, so the largest term that fits is 65535.
    uint16_t term_days = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(amount)
      HOXA_KV(term_days)
    HOXA_KV_MAP_END
  };

  using response_t = vorn_prepared_stake;
  VORN_RPC_COMMAND_FORMS
};

// "vorn_prepare_withdrawal"
struct COMMAND_RPC_VORN_PREPARE_WITHDRAWAL
{
  struct request_t
  {
    std::string deposit_txid;
    uint64_t output_index = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(deposit_txid)
      HOXA_KV(output_index)
    HOXA_KV_MAP_END
  };

  using response_t = vorn_prepared_stake;
  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// Both prepare methods share one result type, so it is instantiated once under its own name; a
// line per command would define the same instance twice in staking.cpp. The stakes method has no
// request line because its request is the shared no_params.
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_VORN_STAKES::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_VORN_PREPARE_STAKE::request)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_VORN_PREPARE_WITHDRAWAL::request)
VORN_RPC_RESPONSE_INSTANCE(extern, hoxa::misc_utils::struct_init<tools::wallet_rpc::vorn_prepared_stake>)
