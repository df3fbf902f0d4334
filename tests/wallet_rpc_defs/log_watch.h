// Collects every log record written while it lives, at every level.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logging/dispatch.h"
#include "logging/logger.h"
#include "logging/loggers.h"
#include "logging/storage.h"

namespace rpctest
{
class log_watch
{
public:
  explicit log_watch(const char *categories = "*:TRACE")
      : m_old(el::Loggers::getCategories()), m_sink(std::make_shared<sink>())
  {
    el::Loggers::setCategories(categories);
    el::base::Storage::getELPP()->installLogDispatchCallback("rpctest.log_watch", m_sink);
  }
  ~log_watch()
  {
    el::base::Storage::getELPP()->uninstallLogDispatchCallback("rpctest.log_watch");
    el::Loggers::setCategories(m_old.c_str());
  }
  log_watch(const log_watch &) = delete;
  log_watch &operator=(const log_watch &) = delete;

  // "level category text" per record.
  std::vector<std::string> lines() const
  {
    std::lock_guard<std::mutex> lock(m_sink->mutex);
    return m_sink->lines;
  }
  bool has(const std::string &category, el::Level level, const std::string &text) const
  {
    const std::string want = std::to_string(static_cast<int>(level)) + " " + category + " " + text;
    for (const auto &l : lines())
      if (l == want)
        return true;
    return false;
  }
  bool mentions(const std::string &needle) const
  {
    for (const auto &l : lines())
      if (l.find(needle) != std::string::npos)
        return true;
    return false;
  }

private:
  struct sink : el::LogDispatchCallback
  {
    void handle(const el::LogDispatchData *data) override
    {
      const el::LogMessage *m = data->logMessage();
      std::lock_guard<std::mutex> lock(mutex);
      lines.push_back(std::to_string(static_cast<int>(m->level())) + " " + m->logger()->id() + " " + m->message());
    }
    mutable std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::string m_old;
  std::shared_ptr<sink> m_sink;
};
}  // namespace rpctest
