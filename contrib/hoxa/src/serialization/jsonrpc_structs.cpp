// Log lines of the JSON-RPC envelopes; they carry reasons, never values.
#include "hoxa/net/jsonrpc_structs.h"

#include "logging/log.h"

namespace hoxa::json_rpc::detail
{
namespace
{
// Serves the two reply functions below, which take no category; the unserialize ones log under
// their caller's.
constexpr const char *k_category = "net.http";
}

void log_unserialize_failure(const char *what, const char *category)
{
  MLOG_ERROR(category, "Exception on unserializing: " << what);
}

// For failures that come without a message; the three dots are printed literally, inside quotes.
void log_unknown_unserialize_failure(const char *category)
{
  MLOG_ERROR(category, "Exception on unserializing: generic exception \"...\"");
}

void log_store_failure()
{
  MLOG_ERROR(k_category, "Failed to store every key of the reply");
}

void log_dump_failure()
{
  MLOG_ERROR(k_category, "Failed to write the reply as JSON");
}
}  // namespace hoxa::json_rpc::detail
