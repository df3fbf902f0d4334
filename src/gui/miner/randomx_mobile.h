// RandomX resources for the embedded miner: the device state the safety rules
// read, and the background preparation of cache, dataset and machine flags.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include <randomx.h>

class QObject;

namespace mobile_rx
{
struct DeviceState
{
  quint64 totalMemory = 0;
  quint64 availableMemory = 0;
  quint64 lowMemoryThreshold = 0;
  bool lowMemory = false;
  int thermalStatus = -1;  // -1: not available
};

enum Reason : int
{
  None = 0,
  MemoryInfoUnavailable = 1,
  LowMemory = 2,
  InsufficientMemory = 3,
  Overheating = 4,
  FullDatasetMemory = 5,
  ThermalLight = 6,
  SessionLight = 7,
};

enum Profile : int
{
  Auto = 0,
  Light = 1,
  Balanced = 2,
  Fast = 3,
  Turbo = 4,
};

QString reasonText(int reason);
// The platform's state; the desktop has none and reports the unavailable one.
DeviceState readDeviceState();
// Memory kept free for the system: 512 MiB or a tenth of the total.
quint64 systemReserve(quint64 totalMemory);

struct Resources
{
  randomx_flags flags = RANDOMX_FLAG_DEFAULT;
  randomx_cache *cache = nullptr;
  randomx_dataset *dataset = nullptr;
  bool full = false;
  int threads = 1;
  int duty = 100;
  bool jit = false;

  Resources() = default;
  Resources(const Resources &) = delete;
  Resources &operator=(const Resources &) = delete;
  ~Resources();
  // A machine over these structures, or null.
  randomx_vm *createVm() const;
};

class Preparation
{
public:
  using Ready = std::function<void(quint64 id, std::shared_ptr<Resources> resources, QString message)>;
  using Progress = std::function<void(quint64 id, int percent, QString text)>;
  using StateSource = std::function<DeviceState()>;

  // Results reach `context`'s thread as queued calls.
  Preparation(QObject *context, Ready onReady, Progress onProgress, StateSource deviceState);
  ~Preparation();
  Preparation(const Preparation &) = delete;
  Preparation &operator=(const Preparation &) = delete;

  void request(quint64 id, const QByteArray &seed, int profile, int threads, int limit, bool lightOnly, bool mobile);
  void cancel();

  struct Impl;

private:
  std::unique_ptr<Impl> d;
};
}  // namespace mobile_rx
