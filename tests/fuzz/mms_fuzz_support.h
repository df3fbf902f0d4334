// Shared by the message store's fuzz targets: fixed wallets, quiet logs and a
// fast stand-in for the slow hash of the store's keys.
#pragma once

#include <memory>
#include <string>

#include "wallet/multisig/mms/message_store.h"

namespace mms_fuzz
{
// Member i of a fixed group: keys from a fixed text, no store file.
mms::multisig_wallet_state member_state(int i);
// A store without a service behind it unless a client is given.
std::unique_ptr<mms::message_store> new_store(
    std::unique_ptr<hoxa::net_utils::http::abstract_http_client> client = nullptr);
// Only fatal records: a rejected input logs on every run.
void quiet_logs();
} // namespace mms_fuzz
