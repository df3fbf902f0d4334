// The TCP server and its connections for the test handler, compiled once for
// the test files that use them.
#include "hoxa/net/abstract_tcp_server2.inl"
#include "test_handler.h"

template class hoxa::net_utils::connection<tcptest::test_handler>;
template class hoxa::net_utils::boosted_tcp_server<tcptest::test_handler>;
