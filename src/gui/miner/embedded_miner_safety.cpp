// Device safety: duty caps, light mode when hot, stops on memory or heat.
// Only active in device-safety mode, which the desktop never enters.
#include "gui/miner/embedded_miner_impl.h"

void EmbeddedMiner::Impl::safetyStop(int reason)
{
  const QString text = mobile_rx::reasonText(reason);
  stop();
  emit owner->safetyStopped(text);
}

void EmbeddedMiner::Impl::checkSafety()
{
  if (!mobile || stopped)
    return;
  const mobile_rx::DeviceState state = mobile_rx::readDeviceState();
  emit owner->deviceStateChanged(state.thermalStatus);
  if (state.thermalStatus > 2)
  {
    safetyStop(mobile_rx::Overheating);
    return;
  }
  if (state.lowMemoryThreshold >= state.totalMemory || state.totalMemory < state.availableMemory ||
      state.availableMemory < state.lowMemoryThreshold || state.lowMemory ||
      state.availableMemory - state.lowMemoryThreshold < mobile_rx::systemReserve(state.totalMemory))
  {
    safetyStop(mobile_rx::LowMemory);
    return;
  }
  int cap;
  if (state.thermalStatus == 2)
  {
    if (fullDataset && !preparing)
    {
      stickyLight = true;
      MiningJob copy;
      {
        std::lock_guard<std::mutex> lock(jobMutex);
        copy = currentJob;
      }
      if (!copy.valid)
        return;
      preparation->cancel();
      ++preparationGeneration;
      preparing = false;
      pendingJob = MiningJob();
      {
        std::lock_guard<std::mutex> lock(jobMutex);
        currentJob.valid = false;
        resources.reset();
      }
      ++jobEpoch;
      pendingJob = copy;
      preparing = true;
      emit owner->preparationChanged(true, 0);
      preparation->request(preparationGeneration, pendingJob.seedHash, profile, threads, limit, stickyLight, mobile);
      return;
    }
    cap = 25;
  }
  else if (state.thermalStatus == 1)
    cap = 40;
  else
    return;
  if (cap >= duty)
    return;
  duty = cap;
  std::shared_ptr<mobile_rx::Resources> live;
  {
    std::lock_guard<std::mutex> lock(jobMutex);
    live = resources;
  }
  if (live)
    emit owner->runtimeChanged(fullDataset ? QStringLiteral("full") : QStringLiteral("light"), live->jit, cap,
                               live->threads, QStringLiteral("Výkon byl snížen kvůli teplotě."));
}
