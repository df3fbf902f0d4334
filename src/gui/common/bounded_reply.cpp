/*
 * Keeps a network reply from filling memory while it downloads.
 */
#include "gui/common/bounded_reply.h"

#include <QNetworkReply>

#include "gui/common/handover.h"

namespace vorn_reply
{
void bound(QNetworkReply *reply, qint64 limit)
{
  reply->setReadBufferSize(limit + 1);
  handover::connect(reply, &QNetworkReply::readyRead, reply, [reply, limit]() {
    // With limit 100, the 101st byte aborts; a finished reply is left alone.
    if (reply->isRunning() && reply->bytesAvailable() > limit)
      reply->abort();
  });
}
}  // namespace vorn_reply
