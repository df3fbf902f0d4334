// Downloads of one URL into one file, each on a thread of its own, resuming a
// partial file with a range request. Handles poll, wait for or cancel them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tools
{
struct download_thread_control;
using download_async_handle = std::shared_ptr<download_thread_control>;

// Called exactly once, on the download thread, with the control block's lock
// held: it must not call the functions below on its own handle.
using download_result_callback = std::function<void(const std::string &path, const std::string &url, bool success)>;
// Called for every body piece under the same lock; content_length is -1 when
// unknown. False stops the download.
using download_progress_callback = std::function<bool(const std::string &path, const std::string &url,
                                                      std::uint64_t received, std::int64_t content_length)>;

// The download already runs when this returns. The result callback must not be
// empty and must not throw.
download_async_handle download_async(const std::string &path, const std::string &url,
                                     download_result_callback result, download_progress_callback progress = {});
// Blocks until the download has ended; true when it succeeded.
bool download(const std::string &path, const std::string &url, download_progress_callback progress = {});

bool download_finished(const download_async_handle &handle);
// True unless the download succeeded, so also while it is running.
bool download_error(const download_async_handle &handle);
// Both return once the download thread has ended; never call them from it.
bool download_wait(const download_async_handle &handle);
bool download_cancel(const download_async_handle &handle);
}  // namespace tools
