// The microphone permission as the program asks for it. Qt 6.4 has no
// permission API, so this small layer stands in: desktop Linux grants the
// microphone to every program, and test programs link answers of their own.
#pragma once

#include <functional>

class QObject;

namespace vorn_permission
{
enum class Status
{
  Undetermined,
  Granted,
  Denied
};

Status microphoneStatus();
// The answer arrives later on the context's thread, and not at all once the
// context is gone.
void requestMicrophone(QObject *context, std::function<void(Status)> answer);
}  // namespace vorn_permission
