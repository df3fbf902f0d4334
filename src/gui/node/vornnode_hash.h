// SHA-256 of node archives and programs, streamed.
#pragma once

#include <QString>

namespace vorn_node
{
// SHA-256 of the whole file, streamed, in lower-case hex; empty when unreadable.
QString fileHash(const QString &path);
}  // namespace vorn_node
