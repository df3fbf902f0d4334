// The node core's heartbeat: the start-up banner, the relay of due pool
// transactions, the periodic tasks (update check and download, free disk
// space, block rate, pruning, difficulty recalculation) and the idle work of
// the miner and the pool.
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/file_util.h"
#include "common/formatting.h"
#include "common/updates.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/node/cryptonote_core_idle.h"
#include "cryptonote_core/node/cryptonote_core_platform.h"
#include "hoxa/hex.h"
#include "hoxa/module_path.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
const char update_software[] = "ostrel";
const char update_buildtag[] = "source";
const char update_subdir[] = "source";
const char this_version[] = "0.18.5.1";

constexpr unsigned block_rate_timestamps = 150;
constexpr std::uint64_t block_rate_windows[] = {5400, 3600, 1800, 1200, 600};
constexpr double block_rate_threshold = 1.0 / (4 * 3600);
constexpr std::uint64_t low_space_bytes = 1073741824;
constexpr std::uint64_t progress_step = 10 * 1024 * 1024;

template <class Task>
void run_when_due(core::interval_timer &timer, Task &&task)
{
  const std::uint64_t now = node_platform::wall_clock_us();
  if (now - timer.last_run > timer.interval)
  {
    task();
    timer.last_run = node_platform::wall_clock_us();
  }
}

// The path in double quotes, a quote or '&' in it escaped by '&'.
std::string quoted(const std::string &path)
{
  std::string out = "\"";
  for (const char c : path)
  {
    if (c == '"' || c == '&')
      out += '&';
    out += c;
  }
  return out + "\"";
}

// The file's SHA-256 in lower-case hex; empty when it cannot be read (the
// hashing throws on some unreadable paths, such as a folder).
std::string file_sha256(const std::string &path)
{
  try
  {
    crypto::hash file_hash{};
    if (tools::sha256sum(path, file_hash))
      return hoxa::to_hex::string(hoxa::as_byte_span(file_hash));
  }
  catch (const std::exception &)
  {
  }
  return {};
}
} // namespace

double block_rate_probability(unsigned b, unsigned e)
{
  // Each Poisson term e^k exp(-e) / k! from the one before, by e / k; terms
  // far out underflow to 0 rather than overflowing first.
  auto term = [e](unsigned k) {
    return std::exp(static_cast<double>(k) * std::log(static_cast<double>(e)) - static_cast<double>(e) -
                    std::lgamma(static_cast<double>(k) + 1.0));
  };
  double p = 0.0;
  if (b <= e)
  {
    for (unsigned k = 0; k <= b; ++k)
      p += term(k);
  }
  else
  {
    for (unsigned k = b; k <= 3 * e; ++k)
      p += term(k);
  }
  return p;
}

std::string update_file_name(const std::string &url, const std::string &version)
{
  const std::string::size_type slash = url.rfind('/');
  const std::string name =
      slash == std::string::npos ? std::string(update_software) + "-update-" + version : url.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos)
    return {};
  return name;
}

std::optional<block_rate_alarm> find_block_rate_alarm(std::int64_t now, const std::vector<std::uint64_t> &timestamps)
{
  for (const std::uint64_t seconds : block_rate_windows)
  {
    unsigned b = 0;
    const std::int64_t since = now - static_cast<std::int64_t>(seconds);
    for (const std::uint64_t ts : timestamps)
      if (static_cast<std::int64_t>(ts) >= since)
        ++b;
    const unsigned e = static_cast<unsigned>(seconds / 60);
    const double p = block_rate_probability(b, e);
    MLOG_DEBUG("cn", "blocks in the last " << e << " minutes: " << b << " (probability " << p << ")");
    if (p < block_rate_threshold)
    {
      MLOG_WARNING("cn", "There were " << b << (b == block_rate_timestamps ? " or more" : "")
                                       << " blocks in the last " << e
                                       << " minutes, there might be large hash rate changes, or we might be "
                                          "partitioned, cut off from the Ostrel network or under attack, or your "
                                          "computer's time is off. Or it could be just sheer bad luck.");
      return block_rate_alarm{e, b, e};
    }
  }
  return std::nullopt;
}

double factorial(unsigned n)
{
  double f = 1.0;
  for (unsigned k = 2; k <= n; ++k)
    f *= k;
  return f;
}

bool core::on_idle()
{
  if (!m_starter_message_showed.load())
  {
    const std::string main_message =
        m_offline ? "The daemon is running offline and will not attempt to sync to the Ostrel network."
                  : "The daemon will start synchronizing with the network. This may take a long time to complete.";
    const std::string stars(70, '*');
    MLOG_COLOR(el::Level::Info, "global", el::Color::Yellow,
               "\n" << stars << "\n" << main_message << "\n\n"
                    << "You can set the level of process detailization through \"set_log <level|categories>\" "
                       "command,\n"
                    << "where <level> is between 0 (no details) and 4 (very verbose), or custom category based "
                       "levels (eg, *:WARNING).\n"
                    << "\n"
                    << "Use the \"help\" command to see the list of available commands.\n"
                    << "Use \"help <command>\" to see a command's documentation.\n"
                    << stars << "\n");
    m_starter_message_showed.store(true);
  }

  relay_txpool_transactions();
  run_when_due(m_check_updates_interval, [this] { check_updates(); });
  run_when_due(m_check_disk_space_interval, [this] { check_disk_space(); });
  run_when_due(m_block_rate_interval, [this] { check_block_rate(); });
  run_when_due(m_blockchain_pruning_interval, [this] { update_blockchain_pruning(); });
  run_when_due(m_diff_recalc_interval, [this] { recalculate_difficulties(); });
  m_miner.on_idle();
  m_mempool.on_idle();
  return true;
}

bool core::check_updates()
{
  if (m_offline || check_updates_level == UPDATES_DISABLED)
    return true;

  MLOG_DEBUG("updates", "Checking for a new " << update_software << " version for " << update_buildtag);

  std::string version, hash;
  if (!tools::check_updates(update_software, update_buildtag, version, hash))
    return false;

  return on_update_record(version, hash);
}

bool core::on_update_record(const std::string &version, const std::string &hash)
{
  if (tools::vercmp(version.c_str(), this_version) <= 0)
  {
    m_update_available = false;
    return true;
  }

  const std::string url = tools::get_update_url(update_software, update_subdir, update_buildtag, version, true);
  MLOG_COLOR(el::Level::Info, "global", el::Color::Cyan,
             "Version " << version << " of " << update_software << " for " << update_buildtag
                        << " is available: " << url << ", SHA256 hash " << hash);
  m_update_available = true;

  if (check_updates_level == UPDATES_NOTIFY)
    return true;

  start_update_download(version, hash);

  if (check_updates_level == UPDATES_UPDATE)
    MLOG_ERROR("updates", "Download/update not implemented yet");
  return true;
}

void core::start_update_download(const std::string &version, const std::string &hash)
{
  const std::string url = tools::get_update_url(update_software, update_subdir, update_buildtag, version, false);
  // A version from DNS must not name a file outside the program's folder.
  const std::string filename = update_file_name(url, version);
  if (filename.empty())
  {
    MLOG_ERROR("updates", "Refusing update file name from " << url);
    return;
  }
  const std::string path = (std::filesystem::path(hoxa::string_tools::get_current_module_folder()) / filename).string();

  std::unique_lock<std::mutex> lock(m_update_mutex);
  if (m_update_download || m_update_download_starting)
  {
    MLOG_DEBUG("updates", "Already downloading update");
    return;
  }

  if (file_sha256(path) == hash)
  {
    MLOG_DEBUG("updates", "We already have " << quoted(path) << " with expected hash");
    return;
  }

  MLOG_DEBUG("updates", "We don't have that file already, downloading");
  const std::string tmppath = path + ".tmp";
  if (std::filesystem::exists(tmppath))
    MLOG_DEBUG("updates", "We have part of the file already, resuming download");
  m_last_update_length = 0;
  // The download starts outside the update lock: its completion takes that
  // lock inside the download's own, so holding it here would order the two
  // both ways.
  m_update_download_starting = true;
  lock.unlock();
  const auto finished = std::make_shared<bool>(false);
  tools::download_async_handle handle = tools::download_async(
      tmppath, url,
      [this, hash, path, finished](const std::string &tmppath, const std::string &uri, bool success) {
        bool remove = false, good = true;
        if (success)
        {
          const std::string file_hash = file_sha256(tmppath);
          if (file_hash.empty())
          {
            MLOG_ERROR("updates", "Failed to hash " << tmppath);
            remove = true;
            good = false;
          }
          else if (hash != file_hash)
          {
            MLOG_ERROR("updates", "Download from " << uri << " does not match the expected hash");
            remove = true;
            good = false;
          }
        }
        else
        {
          MLOG_ERROR("updates", "Failed to download " << uri);
          good = false;
        }

        std::lock_guard<std::mutex> lock(m_update_mutex);
        m_update_download.reset();
        *finished = true;
        if (success && !remove)
        {
          if (tools::replace_file(tmppath, path))
          {
            MLOG_ERROR("updates", "Failed to rename downloaded file");
            good = false;
          }
        }
        else if (remove)
        {
          // An error here must not leave the download thread.
          std::error_code ec;
          if (!std::filesystem::remove(tmppath, ec))
          {
            MLOG_ERROR("updates", "Failed to remove invalid downloaded file" << (ec ? ": " + ec.message() : ""));
            good = false;
          }
        }
        if (good)
          MLOG_COLOR(el::Level::Info, "updates", el::Color::Cyan, "New version downloaded to " << path);
      },
      [this](const std::string &, const std::string &, std::uint64_t length, std::int64_t content_length) {
        if (length >= m_last_update_length + progress_step)
        {
          m_last_update_length = length;
          MLOG_DEBUG("updates", "Downloaded " << length << "/"
                                              << (content_length > 0 ? std::to_string(content_length)
                                                                     : std::string("unknown")));
        }
        return true;
      });

  lock.lock();
  m_update_download_starting = false;
  if (!*finished && !m_update_stop_requested)
    m_update_download = std::move(handle);
  const bool cancel = m_update_stop_requested && !*finished;
  lock.unlock();
  if (cancel)
    tools::download_cancel(handle);
}

bool core::check_disk_space()
{
  std::uint64_t free_space = 0;
  try
  {
    free_space = get_free_space();
  }
  catch (const std::exception &e)
  {
    // A failing query must not end the idle loop.
    MLOG_ERROR("global", "Failed to query free space on " << m_config_folder << ": " << e.what());
    return true;
  }
  if (free_space < low_space_bytes)
    MLOG_COLOR(el::Level::Warning, "global", el::Color::Red, "Free space is below 1 GB on " << m_config_folder);
  return true;
}

std::uint64_t core::get_free_space() const { return node_platform::available_bytes(m_config_folder); }

bool core::check_block_rate()
{
  const std::uint64_t target = m_target_blockchain_height.load();
  if (m_offline || m_nettype == FAKECHAIN || m_blockchain_storage.get_current_blockchain_height() < target ||
      target == 0)
  {
    MLOG_DEBUG("cn", "Not checking block rate, offline or syncing");
    return true;
  }

  const std::int64_t now = static_cast<std::int64_t>(node_platform::wall_clock_us() / 1000000);
  const std::optional<block_rate_alarm> alarm =
      find_block_rate_alarm(now, m_blockchain_storage.get_last_block_timestamps(block_rate_timestamps));
  if (alarm && m_block_rate_notify)
  {
    const std::string minutes = std::to_string(alarm->minutes), blocks = std::to_string(alarm->blocks),
                      expected = std::to_string(alarm->expected);
    m_block_rate_notify->notify("%t", minutes.c_str(), "%b", blocks.c_str(), "%e", expected.c_str(), nullptr);
  }
  return true;
}
} // namespace cryptonote
