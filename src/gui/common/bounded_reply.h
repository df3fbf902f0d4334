// Replies read into memory whole, held to a limit.
#pragma once

#include <QtGlobal>

class QNetworkReply;

namespace vorn_reply
{
// Aborts the reply once it buffers more than limit bytes. The read buffer
// holds one byte more than limit, so that an overlong reply shows at its end too.
void bound(QNetworkReply *reply, qint64 limit);
}  // namespace vorn_reply
