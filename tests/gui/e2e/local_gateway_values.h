// The wallet-node endpoint of the local gateway test (local_gateway_values.cpp).
#pragma once

#include <QtGlobal>

namespace local_gateway
{
// Names scripts/local_gateway.py on this loopback port; before the wallet's bridge starts.
void setPort(quint16 port);
}
