/*
 * Downloads a URL to a file on a background thread, resuming from the end of a non-empty file
 * already there. download_async starts the thread with a control block that the caller's handle
 * and the thread share. The thread opens the file, connects and sends the GET, while the client
 * class checks the response head and writes the body pieces as they arrive. The control lock
 * guards the status flags and is held while callbacks run, but must be free during the transfer,
 * because the body handler takes it. Waiting and cancelling join the thread, so a callback must
 * not call either on its own handle.
 */
#include "common/download.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>

#include "hoxa/net/http_client.h"
#include "hoxa/net/net_parse_helpers.h"
#include "hoxa/string_tools.h"
#include "logging/log.h"
#include "logging/storage.h"

namespace tools
{
namespace
{
constexpr const char *log_category = "net.dl";
// Applied separately to the connection and to the GET.
constexpr std::chrono::milliseconds network_timeout{30000};
}  // namespace

// State shared by the handle and the worker. The path and URL are const, so they can be read
// without the lock; the three flags are read and written under it.
struct download_thread_control
{
  download_thread_control(const std::string &path, const std::string &url, download_result_callback result,
                          download_progress_callback progress)
      : target_path(path),
        url(url),
        result_callback(std::move(result)),
        progress_callback(std::move(progress)),
        stop_requested(false),
        finished(false),
        succeeded(false),
        worker(),
        lock(),
        join_lock()
  {
  }
  // The worker holds a reference too, and may drop the last one itself if the caller has let go of
  // the handle. A thread cannot join itself, and destroying a joinable std::thread ends the
  // program, so it is detached.
  ~download_thread_control()
  {
    if (worker.joinable())
      worker.detach();
  }

  const std::string target_path;
  const std::string url;
  download_result_callback result_callback;
  download_progress_callback progress_callback;
  // Set by cancel and read by the worker at each body piece and once the GET has returned, so a
  // cancel during connecting takes effect later.
  bool stop_requested;
  // Set after the result callback has returned, so it can still be false while that callback runs.
  bool finished;
  bool succeeded;
  std::thread worker;
  std::mutex lock;
  // Held while the worker is joined; never taken by the worker.
  std::mutex join_lock;
};

namespace
{
using lock_t = std::unique_lock<std::mutex>;

// Puts "&" before each quote or ampersand, so the end of the path stays clear in a log line: a"b&c
// becomes "a&"b&&c".
std::string quoted_path(const std::string &path)
{
  std::string out = "\"";
  for (const char c : path)
  {
    if (c == '"' || c == '&')
      out.push_back('&');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Rounds up without adding to bytes first, which could overflow: 2049 gives 2 + 1 = 3.
std::uint64_t ceil_kb(std::uint64_t bytes) { return bytes / 1024 + (bytes % 1024 != 0); }

// An optional sign and digits only; negative, empty or out of range is unknown.
bool parse_content_length(const std::string &text, std::int64_t &length)
{
  std::size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-'))
  {
    negative = text[0] == '-';
    i = 1;
  }
  // Catches both empty text and a lone sign.
  if (i == text.size())
    return false;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i)
  {
    const char c = text[i];
    if (c < '0' || c > '9')
      return false;
    // Below this limit value * 10 + 9 still fits in 64 bits, so the next step cannot wrap
    // whichever digit follows.
    if (value > (std::numeric_limits<std::uint64_t>::max() - 9) / 10)
      return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // "-0" counts as zero; "-5" is refused and length keeps its old value.
  if (negative)
    return value == 0 ? (length = 0, true) : false;
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return false;
  length = static_cast<std::int64_t>(value);
  return true;
}

// Receives the response on the worker's thread and writes it to a stream it only refers to, so the
// stream must outlive it. download_thread declares the stream first for that reason.
class download_client final
    : public hoxa::net_utils::http::http_simple_client_template<hoxa::net_utils::blocked_mode_client>
{
public:
  download_client(download_async_handle control, std::ofstream &output, std::uint64_t resume_offset)
      : control(std::move(control)), output(output), content_length(-1), received(0), resume_offset(resume_offset),
        refused(false), body_allowed(false)
  {
  }
  ~download_client() override { output.close(); }

  // The response head or a body piece was turned down: the exchange may still
  // end as a success in the client's eyes, but the download has failed.
  bool was_refused() const noexcept { return refused; }

  bool on_header(const hoxa::net_utils::http::http_response_info &response) override
  {
    const bool accepted = check_header(response);
    // Stays set once anything was refused, while body_allowed follows the latest head. A body that
    // arrives after a refused head is therefore not written.
    refused = refused || !accepted;
    body_allowed = accepted;
    return accepted;
  }

  bool handle_target_data(std::string &piece) override
  {
    const bool accepted = write_piece(piece);
    refused = refused || !accepted;
    return accepted;
  }

private:
  bool check_header(const hoxa::net_utils::http::http_response_info &response)
  {
    for (const auto &field : response.m_header_info.m_other_fields)
      MLOG_DEBUG(log_category, "Header: " << field.first << ": " << field.second);

    // Only a full or partial answer may reach the file: an error page must
    // neither land in it nor truncate a partial file.
    const int status = response.m_status_code;
    if (status != 200 && status != 206)
    {
      MLOG_ERROR(log_category, "Status code " << status);
      return false;
    }

    // Stays -1 in content_length when the header is missing or unusable, which is what the
    // progress callback then sees as the total.
    std::int64_t length = -1;
    if (parse_content_length(response.m_header_info.m_content_length, length))
    {
      MLOG_INFO(log_category, "Content-Length: " << length);
      content_length = length;
      struct statvfs fs;
      // The file has already been opened by now, so its path can be queried. Free space is counted
      // in blocks open to ordinary users, and a failed query gives a warning without stopping the
      // download.
      if (statvfs(control->target_path.c_str(), &fs) == 0)
      {
        const std::uint64_t available = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
        if (available < static_cast<std::uint64_t>(length))
        {
          MLOG_ERROR(log_category, "Not enough space to download " << ceil_kb(static_cast<std::uint64_t>(length))
                                                                   << " kB to " << quoted_path(control->target_path)
                                                                   << " (" << ceil_kb(available) << " kB available)");
          return false;
        }
      }
      else
      {
        // Saved at once, since logging may change errno.
        const int e = errno;
        MLOG_WARNING(log_category, "Failed to check for free space: " << std::strerror(e));
      }
    }

    // No range was asked for, so there is none to match and the body goes into the freshly
    // truncated file.
    if (resume_offset == 0)
      return true;

    if (status == 206)
    {
      // Granted only for the offset asked for: bytes for another one would
      // corrupt the file, so they are refused and the file stays as it was.
      const std::string wanted = "bytes " + std::to_string(resume_offset) + "-";
      // The final "-" in wanted makes the whole offset count: at offset 40 "bytes 40-99/100"
      // matches, but "bytes 400-999/1000" does not.
      for (const auto &field : response.m_header_info.m_other_fields)
        if (hoxa::string_tools::compare_no_case(field.first, "Content-Range"))
        {
          if (field.second.compare(0, wanted.size(), wanted) == 0)
            return true;
          MLOG_ERROR(log_category, "Unexpected Content-Range " << field.second << " for a download resumed at "
                                                               << resume_offset);
          return false;
        }
      MLOG_ERROR(log_category, "No Content-Range in a partial answer for a download resumed at " << resume_offset);
      return false;
    }

    MLOG_WARNING(log_category, "We did not get the requested range, downloading from start");
    // The server sent the whole file, and the stream is in append mode: with 400 old bytes, the
    // new body would land after them. Reopening with trunc starts from empty. If that fails, the
    // stream's state makes the next write_piece return false.
    output.close();
    output.open(control->target_path, std::ios::out | std::ios::binary | std::ios::trunc);
    return true;
  }

  bool write_piece(const std::string &piece)
  {
    // Held through the write and the progress callback, so a cancel waits for the current piece
    // and stops the next. The callback must not call functions that take this lock.
    lock_t lock(control->lock);
    if (control->stop_requested)
      return false;
    if (!body_allowed)
      return false;
    try
    {
      output.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      // Counts the bytes of this request alone. For a 1000-byte file resumed at 400, a partial
      // answer normally carries a length of 600, and received runs up to 600, not 1000.
      received += piece.size();
      // Runs after the piece is written, so when it returns false that piece is already in the
      // stream.
      if (control->progress_callback &&
          !control->progress_callback(control->target_path, control->url, received, content_length))
        return false;
      return output.good();
    }
    catch (const std::exception &e)
    {
      MLOG_ERROR(log_category, "Error writing data: " << e.what());
      return false;
    }
  }

  download_async_handle control;
  std::ofstream &output;
  std::int64_t content_length;
  std::uint64_t received;
  std::uint64_t resume_offset;
  bool refused;
  bool body_allowed;
};

std::atomic<unsigned> thread_counter{0};

// Takes the control block by value, which keeps it alive if the caller drops the handle. Each
// outcome goes through report once, with the lock held.
void download_thread(download_async_handle control)
{
  el::base::Storage::getELPP()->setThreadName("DL" + std::to_string(thread_counter++));

  lock_t lock(control->lock, std::defer_lock);
  bool reported = false;
  const auto report = [&] {
    // Set before the call, so that if the callback throws, the handler below does not call it a
    // second time.
    reported = true;
    control->result_callback(control->target_path, control->url, control->succeeded);
  };
  try
  {
    // Waits here until download_async has stored the thread in worker and released the lock.
    lock.lock();

    std::uint64_t resume_offset = 0;
    struct stat st;
    std::ios::openmode mode = std::ios::out | std::ios::binary;
    // A missing or empty file starts afresh. With 400 bytes present, the file is opened for
    // appending and the request asks for "bytes=400-".
    if (stat(control->target_path.c_str(), &st) != 0 || st.st_size == 0)
    {
      MLOG_INFO(log_category, "Downloading " << control->url << " to " << control->target_path);
      mode |= std::ios::trunc;
    }
    else
    {
      resume_offset = static_cast<std::uint64_t>(st.st_size);
      MLOG_INFO(log_category, "Resuming downloading " << control->url << " to " << control->target_path << " from "
                                                      << resume_offset);
      mode |= std::ios::app;
    }

    std::ofstream output(control->target_path, mode);
    if (!output.is_open())
    {
      MLOG_ERROR(log_category, "Failed to open file " << control->target_path);
      report();
    }
    else
    {
      download_client client(control, output, resume_offset);
      hoxa::net_utils::http::url_content parsed;
      if (!hoxa::net_utils::parse_url(control->url, parsed))
      {
        MLOG_ERROR(log_category, "Failed to parse URL " << control->url);
        report();
      }
      else if (parsed.host.empty())
      {
        MLOG_ERROR(log_category, "Failed to determine address from URL " << control->url);
        report();
      }
      else
      {
        // Released for the connection and the transfer: write_piece locks the same non-recursive
        // mutex and would otherwise deadlock.
        lock.unlock();
        const bool ssl = parsed.scheme == "https";
        // An explicit port wins; otherwise it is 443 for https and 80 for anything else.
        const std::uint64_t port = parsed.port != 0 ? parsed.port : (ssl ? 443 : 80);
        MLOG_DEBUG(log_category, "Connecting to " << parsed.host << ":" << port);

        hoxa::net_utils::ssl_options_t options{ssl ? hoxa::net_utils::ssl_support_t::enabled
                                                   : hoxa::net_utils::ssl_support_t::disabled};
        options.verification = ssl ? hoxa::net_utils::ssl_verification_mode_t::system_ca
                                   : hoxa::net_utils::ssl_verification_mode_t::none;
        client.set_server(parsed.host, std::to_string(port), std::nullopt, std::move(options));

        if (!client.connect(network_timeout))
        {
          lock.lock();
          MLOG_ERROR(log_category, "Failed to connect to " << control->url);
          report();
        }
        else
        {
          MLOG_DEBUG(log_category, "GETting " << parsed.uri);
          hoxa::net_utils::http::fields_list fields;
          if (resume_offset > 0)
          {
            const std::string range = "bytes=" + std::to_string(resume_offset) + "-";
            MLOG_DEBUG(log_category, "Asking for range: " << range);
            fields.emplace_back("Range", range);
          }

          const hoxa::net_utils::http::http_response_info *info = nullptr;
          const bool invoked = client.invoke_get(parsed.uri, network_timeout, std::string(), &info, fields);
          // The body callback takes the control lock inside the client's own;
          // the client is never taken inside the control lock, so the order
          // stays one-way.
          const auto disconnect = [&] {
            // Must be called with the lock held and returns with it held again, as report needs.
            lock.unlock();
            client.disconnect();
            lock.lock();
          };
          lock.lock();
          if (!invoked)
          {
            MLOG_ERROR(log_category, "Failed to connect to " << control->url);
            disconnect();
            // The thread's own flag succeeded is still false here, so the callback is told of a
            // failure.
            report();
          }
          else if (control->stop_requested)
          {
            MLOG_DEBUG(log_category, "Download cancelled");
            disconnect();
            report();
          }
          else if (client.was_refused())
          {
            disconnect();
            report();
          }
          else if (!info)
          {
            MLOG_ERROR(log_category,
                       "Failed invoking GET command to " << control->url << ", no status info returned");
            disconnect();
            report();
          }
          else
          {
            lock.unlock();
            MLOG_DEBUG(log_category, "response code: " << info->m_status_code);
            MLOG_DEBUG(log_category, "response length: " << info->m_header_info.m_content_length);
            MLOG_DEBUG(log_category, "response comment: " << info->m_status_text);
            MLOG_DEBUG(log_category, "response body: " << info->m_body);
            for (const auto &field : info->m_extra_fields)
              MLOG_DEBUG(log_category, "additional field: " << field.first << ": " << field.second);

            if (info->m_status_code == 200 || info->m_status_code == 206)
            {
              // The connection and the file are closed before the report, so the callback runs
              // when this thread has finished with both.
              client.disconnect();
              output.close();
              MLOG_DEBUG(log_category, "Download complete");
              lock.lock();
              // Must come before report, which passes this flag to the callback.
              control->succeeded = true;
              report();
            }
            else
            {
              lock.lock();
              MLOG_ERROR(log_category, "Status code " << info->m_status_code);
              disconnect();
              report();
            }
          }
        }
      }
    }
  }
  catch (const std::exception &e)
  {
    // The exception may have come from either side of an unlock, so the lock is brought to a known
    // state first. The client and the stream are already destroyed by the time this runs.
    if (lock.owns_lock())
      lock.unlock();
    MLOG_ERROR(log_category, "Exception in download thread: " << e.what());
    lock.lock();
    if (!reported)
      report();
  }
  // Must be released before control.reset(), which may destroy the mutex; the guard below ends in
  // its own block for the same reason.
  if (lock.owns_lock())
    lock.unlock();
  {
    std::lock_guard<std::mutex> guard(control->lock);
    control->finished = true;
  }
  control.reset();
}

bool null_handle(const download_async_handle &handle)
{
  if (handle)
    return false;
  MLOG_ERROR(log_category, "NULL async download handle");
  return true;
}

// Shared by wait and cancel: returns once the download thread has ended. Both
// may run at once on one handle: the first joins, the other waits for it.
bool end_download(const download_async_handle &handle, bool cancel)
{
  if (null_handle(handle))
    return false;
  if (cancel)
  {
    // Released before the join, since the worker needs this lock to finish.
    lock_t lock(handle->lock);
    handle->stop_requested = true;
  }
  // Whoever comes second waits here, then finds the thread no longer joinable and returns. A
  // separate mutex is needed because the worker never has to take it.
  std::lock_guard<std::mutex> joining(handle->join_lock);
  if (handle->worker.joinable())
    handle->worker.join();
  return true;
}
}  // namespace

download_async_handle download_async(const std::string &path, const std::string &url, download_result_callback result,
                                     download_progress_callback progress)
{
  auto control = std::make_shared<download_thread_control>(path, url, std::move(result), std::move(progress));
  // Held while worker is assigned, so the new thread cannot run a callback before the control
  // block is complete.
  lock_t lock(control->lock);
  control->worker = std::thread(download_thread, control);
  return control;
}

bool download(const std::string &path, const std::string &url, download_progress_callback progress)
{
  bool ok = false;
  // Capturing ok by reference works because download_wait returns after the thread has ended, and
  // the callback cannot run later than that.
  const download_async_handle handle =
      download_async(path, url, [&ok](const std::string &, const std::string &, bool success) { ok = success; },
                     std::move(progress));
  download_wait(handle);
  return ok;
}

bool download_finished(const download_async_handle &handle)
{
  if (null_handle(handle))
    return false;
  lock_t lock(handle->lock);
  return handle->finished;
}

// Also true while a download is still running, so ask download_finished first. A null handle gives
// false.
bool download_error(const download_async_handle &handle)
{
  if (null_handle(handle))
    return false;
  lock_t lock(handle->lock);
  return !handle->succeeded;
}

bool download_wait(const download_async_handle &handle) { return end_download(handle, false); }

bool download_cancel(const download_async_handle &handle) { return end_download(handle, true); }
}  // namespace tools
