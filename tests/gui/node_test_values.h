// The HTTPS origin that the node tests' endpoints (node_test_values.cpp) name:
// the gateway, the release locations, the community peers and the maker's
// services. Until a test names the port its stand-in took, nothing listens.
#pragma once

#include <QtGlobal>

namespace node_test_origin
{
void setPort(quint16 port);
}
