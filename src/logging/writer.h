// One log statement in progress: holds the storage lock from its creation to
// the end of its destruction, which dispatches the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logging/log.h"
#include "logging/threading.h"

namespace el
{
class Logger;
class LogMessage;

namespace base
{
// True while this thread dispatches a record or rolls a file. A statement made
// there is dropped before it takes any lock: the thread already holds a
// logger's lock, and asking for the registry's would invert the order every
// other path takes (registry, then logger).
bool statementIsNested();

class MessageBuilder
{
public:
  void initialize(Logger *logger);
  MessageBuilder &operator<<(const char *text);
  // The whole text, also past a zero byte.
  MessageBuilder &operator<<(const std::string &text);
  MessageBuilder &operator<<(const wchar_t *text);
  const char *containerSeparator() const { return m_containerLogSeparator; }

private:
  Logger *m_logger = nullptr;
  const char *m_containerLogSeparator = "";
};

class Writer
{
public:
  Writer(Level level, Color color, const char *file, unsigned line, const char *func,
         DispatchMode dispatchAction = DispatchMode::FileAndConsole, uint16_t verboseLevel = 0);
  explicit Writer(LogMessage *msg, DispatchMode dispatchAction = DispatchMode::FileAndConsole);
  Writer(const Writer &) = delete;
  Writer &operator=(const Writer &) = delete;
  virtual ~Writer();

  template <typename T>
  Writer &operator<<(const T &text)
  {
    if (m_proceed)
      m_messageBuilder << text;
    return *this;
  }

  Writer &construct(const char *category);
  Writer &construct(int count, const char *loggerIds, ...);
  Writer &construct(Logger *logger, bool needLock = true);

protected:
  void initializeLogger(const std::string &loggerId, bool lookup = true, bool needLock = true);
  void initializeLogger(Logger *logger, bool needLock = true);
  void processDispatch();
  void triggerDispatch();

  LogMessage *m_msg = nullptr;
  Level m_level;
  Color m_color;
  const char *m_file;
  unsigned m_line;
  const char *m_func;
  uint16_t m_verboseLevel;
  Logger *m_logger = nullptr;
  bool m_proceed = false;
  MessageBuilder m_messageBuilder;
  DispatchMode m_dispatchAction;
  std::vector<std::string> m_loggerIds;

private:
  threading::ScopedLock m_sync;
};

// Appends the last runtime-library error to its message.
class PErrorWriter : public Writer
{
public:
  using Writer::Writer;
  ~PErrorWriter() override;
};
}  // namespace base
}  // namespace el
