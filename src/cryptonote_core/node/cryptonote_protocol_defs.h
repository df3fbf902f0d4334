// What the node core hands to the peer protocol: the new-transactions and
// new-block notifications and the connection a relay leaves out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_core/node/cryptonote_sync_defs.h"
#include "hoxa/net/net_utils_base.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "rpc/core_rpc_bin_commands.h"

namespace cryptonote
{
// A peer connection; a default-constructed one names no peer.
struct cryptonote_connection_context : hoxa::net_utils::connection_context_base
{
};

struct NOTIFY_NEW_TRANSACTIONS
{
  struct request_t
  {
    std::vector<blobdata> txs;
    std::string padding;
    bool fluff;
  };
  using request = hoxa::misc_utils::struct_init<request_t>;
};

struct NOTIFY_NEW_FLUFFY_BLOCK
{
  struct request_t
  {
    block_complete_entry b;
    std::uint64_t current_blockchain_height;
  };
  using request = hoxa::misc_utils::struct_init<request_t>;
};
} // namespace cryptonote
