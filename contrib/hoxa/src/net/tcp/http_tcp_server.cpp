// The TCP server and its connections for the HTTP handler, compiled here once
// for every HTTP server of the tree.
#include "hoxa/net/abstract_tcp_server2.inl"
#include "hoxa/net/http_protocol_handler.h"

namespace hoxa
{
namespace net_utils
{
template class connection<http::http_custom_handler<connection_context_base>>;
template class boosted_tcp_server<http::http_custom_handler<connection_context_base>>;
}  // namespace net_utils
}  // namespace hoxa
