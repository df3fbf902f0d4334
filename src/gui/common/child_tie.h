// Children that end with the desktop wallet however it ends: killed
// outright, by the out-of-memory killer or in a crash, it leaves no service
// or node running on its folders and ports.
#pragma once

#include <QByteArray>

class QProcess;

namespace vorn_child
{
// Ties the process's next start to this program: the child gets SIGTERM when
// this program dies, which the service and the node answer by closing their
// stores, and a child whose parent is gone before the tie took hold ends at
// once. With a session folder's lock (vorn_session::Folder::lockPath) the
// child holds that lock shared as well, so the folder is not taken for a dead
// run's while the child still lives. The kernel ties the child to the thread
// that starts it: start it from the GUI thread.
void tie(QProcess &process, const QByteArray &heldLock = QByteArray());
}  // namespace vorn_child
