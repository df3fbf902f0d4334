// Settings of the test node that the proof tests turn.
#include "support/test_node.h"

namespace testnode
{
void test_node::set_rpc_version(std::uint32_t version) { m_rpc_version = version; }
}  // namespace testnode
