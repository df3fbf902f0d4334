// The node core's view of the peer protocol, and the stand-in it uses when
// the embedding program attaches none.
#pragma once

#include <boost/uuid/uuid.hpp>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_core/node/cryptonote_protocol_defs.h"

namespace cryptonote
{
class i_cryptonote_protocol
{
public:
  virtual ~i_cryptonote_protocol() = default;
  virtual bool is_synchronized() = 0;
  virtual bool relay_block(NOTIFY_NEW_FLUFFY_BLOCK::request &arg, cryptonote_connection_context &exclude_context) = 0;
  virtual bool relay_transactions(NOTIFY_NEW_TRANSACTIONS::request &arg, const boost::uuids::uuid &source,
                                  hoxa::net_utils::zone zone, relay_method tx_relay) = 0;
};

// Not synchronised, relays nothing.
class cryptonote_protocol_stub : public i_cryptonote_protocol
{
public:
  bool is_synchronized() override { return false; }
  bool relay_block(NOTIFY_NEW_FLUFFY_BLOCK::request &, cryptonote_connection_context &) override { return false; }
  bool relay_transactions(NOTIFY_NEW_TRANSACTIONS::request &, const boost::uuids::uuid &, hoxa::net_utils::zone,
                          relay_method) override
  {
    return false;
  }
};
} // namespace cryptonote
