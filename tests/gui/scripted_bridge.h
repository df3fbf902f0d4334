// Stand-in for the node bridge that the controller tests link in place of the
// real one (nodebridge.cpp, tested on its own in bridge_test.cpp): node
// heights and reads come from the test, and connections from the service
// can be piped to a test node.
#pragma once

#include <QJsonObject>
#include <QList>

class NodeBridge;

namespace bridge_script
{
// Heights answered by blockCount, one per call, the last repeated; -1 when empty.
extern QList<qint64> heights;
extern int blockCounts;
// Answers of publicRead, one per call; an empty object when none is left.
extern QList<QJsonObject> reads;
extern QList<QJsonObject> readBodies;
// When not 0, every connection from the service is piped to 127.0.0.1 at this port.
extern quint16 forwardPort;
// The bridge constructed last.
extern NodeBridge *last;
void reset();
}  // namespace bridge_script
