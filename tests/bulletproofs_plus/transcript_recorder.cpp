/*
 * Supplies this program's transcript hash and, between start() and stop(), keeps each input with
 * its output; one mutex guards the flag and the list across threads.
 */
#include "transcript_recorder.h"

#include <mutex>

#include "ringct/bulletproofs_plus_internal.h"
#include "ringct/rctOps.h"

namespace
{
std::mutex recorder_mutex;
bool recording = false;
std::vector<transcript_recorder::record> records;
}  // namespace

namespace transcript_recorder
{
void start()
{
  std::lock_guard<std::mutex> lock(recorder_mutex);
  records.clear();
  recording = true;
}

std::vector<record> stop()
{
  std::lock_guard<std::mutex> lock(recorder_mutex);
  recording = false;
  // The move leaves the list in an unspecified state, so start() must clear it before recording
  // again.
  return std::move(records);
}
}  // namespace transcript_recorder

namespace rct
{
namespace bulletproof_plus_detail
{
key transcript_hash(const void *data, std::size_t len)
{
  key out;
  hash_to_scalar(out, data, len);
  std::lock_guard<std::mutex> lock(recorder_mutex);
  if (recording)
    records.push_back({std::string(static_cast<const char *>(data), len), out});
  return out;
}
}  // namespace bulletproof_plus_detail
}  // namespace rct
