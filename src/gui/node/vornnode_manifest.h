// The signed node release manifest: the only source the node host installs
// the node daemon from.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace vorn_node
{
// A verified release of one platform; a value copied into continuations.
struct Manifest
{
  QJsonObject payload;
  QString version;
  QString filename;
  QString sha256;
  QString binarySha256;
  qint64 bytes = 0;
  qint64 serial = 0;
};

// Verifies a downloaded or stored envelope against the publisher key and the
// main network. On success replaces out and clears error; otherwise leaves
// out as it was and sets error to a fixed user-facing text.
bool decode(const QByteArray &document, const QString &platform, qint64 now, qint64 minimumSerial, bool checkExpiry,
            Manifest &out, QString &error);
}  // namespace vorn_node
