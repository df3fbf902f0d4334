// What the peer protocol asks of the node core.
#pragma once

#include <cstdint>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "hoxa/span.h"

namespace cryptonote
{
class i_core_events
{
public:
  virtual ~i_core_events() = default;
  virtual std::uint64_t get_current_blockchain_height() const = 0;
  virtual bool is_synchronized() const = 0;
  virtual void on_transactions_relayed(hoxa::span<const blobdata> tx_blobs, relay_method tx_relay) = 0;
};
} // namespace cryptonote
