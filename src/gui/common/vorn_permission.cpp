/*
 * Answers every question with Granted; a request is answered from the event loop, never inside the
 * call.
 */
#include "gui/common/vorn_permission.h"

#include <QTimer>

namespace vorn_permission
{
Status microphoneStatus() { return Status::Granted; }

void requestMicrophone(QObject *context, std::function<void(Status)> answer)
{
  QTimer::singleShot(0, context, [answer = std::move(answer)]() { answer(Status::Granted); });
}
}  // namespace vorn_permission
