// Collects the log records written while it lives, with the category rules
// it was given, and puts the earlier rules back afterwards.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logging/dispatch.h"
#include "logging/logger.h"
#include "logging/loggers.h"
#include "logging/storage.h"

namespace test
{
struct log_record
{
  el::Level level;
  std::string category;
  std::string text;
};

class log_capture
{
public:
  explicit log_capture(const char *categories)
      : m_old_categories(el::Loggers::getCategories()), m_collector(std::make_shared<collector>())
  {
    el::Loggers::setCategories(categories);
    el::base::Storage::getELPP()->installLogDispatchCallback("test.log_capture", m_collector);
  }
  ~log_capture()
  {
    el::base::Storage::getELPP()->uninstallLogDispatchCallback("test.log_capture");
    el::Loggers::setCategories(m_old_categories.c_str());
  }
  log_capture(const log_capture &) = delete;
  log_capture &operator=(const log_capture &) = delete;

  // How many records of that level and category carry exactly this text.
  std::size_t count(el::Level level, const std::string &category, const std::string &text) const
  {
    std::lock_guard<std::mutex> lock(m_collector->mutex);
    return static_cast<std::size_t>(
        std::count_if(m_collector->records.begin(), m_collector->records.end(), [&](const log_record &r) {
          return r.level == level && r.category == category && r.text == text;
        }));
  }

  // A copy of every record so far.
  std::vector<log_record> records() const
  {
    std::lock_guard<std::mutex> lock(m_collector->mutex);
    return m_collector->records;
  }

private:
  struct collector : el::LogDispatchCallback
  {
    void handle(const el::LogDispatchData *data) override
    {
      const el::LogMessage *message = data->logMessage();
      std::lock_guard<std::mutex> lock(mutex);
      records.push_back({message->level(), message->logger()->id(), message->message()});
    }
    mutable std::mutex mutex;
    std::vector<log_record> records;
  };

  std::string m_old_categories;
  std::shared_ptr<collector> m_collector;
};
}  // namespace test
