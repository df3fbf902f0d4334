// Records and their dispatch to the output callbacks; the default callback
// writes the formatted line to the level's file and a short coloured line to
// the console.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "logging/log.h"
#include "logging/threading.h"

namespace el
{
class Logger;

class LogMessage
{
public:
  LogMessage(Level level, Color color, const std::string &file, unsigned line, const std::string &func,
             uint16_t verboseLevel, Logger *logger, const std::string &message)
      : m_level(level), m_color(color), m_file(file), m_line(line), m_func(func), m_verboseLevel(verboseLevel),
        m_logger(logger), m_message(message)
  {
  }

  Level level() const { return m_level; }
  Color color() const { return m_color; }
  const std::string &file() const { return m_file; }
  unsigned line() const { return m_line; }
  const std::string &func() const { return m_func; }
  uint16_t verboseLevel() const { return m_verboseLevel; }
  Logger *logger() const { return m_logger; }
  const std::string &message() const { return m_message; }
  void setMessage(const std::string &message) { m_message = message; }

private:
  Level m_level;
  Color m_color;
  std::string m_file;
  unsigned m_line;
  std::string m_func;
  uint16_t m_verboseLevel;
  Logger *m_logger;
  std::string m_message;
};

class LogDispatchData
{
public:
  LogDispatchData(const LogMessage *logMessage, base::DispatchMode dispatchAction)
      : m_logMessage(logMessage), m_dispatchAction(dispatchAction)
  {
  }
  const LogMessage *logMessage() const { return m_logMessage; }
  base::DispatchMode dispatchAction() const { return m_dispatchAction; }

private:
  const LogMessage *m_logMessage;
  base::DispatchMode m_dispatchAction;
};

class LogDispatchCallback : public base::threading::ThreadSafe
{
public:
  virtual void handle(const LogDispatchData *data);
  base::threading::internal::Mutex &fileHandle(const LogDispatchData *data);
  bool enabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }

private:
  bool m_enabled = true;
  std::unordered_map<std::string, std::unique_ptr<base::threading::internal::Mutex>> m_fileLocks;
  base::threading::internal::Mutex m_fileLocksMapLock;
};

namespace base
{
// Level colours for console lines of records without a colour of their own.
Color levelColor(Level level);

// Makes text printable UTF-8 in place; throws on text that is not UTF-8.
void sanitize(std::string &text);

class DefaultLogDispatchCallback : public LogDispatchCallback
{
public:
  void handle(const LogDispatchData *data) override;

private:
  void handleOne(const LogMessage &record);
  void dispatch(std::string &&header, std::string &&text, std::string &&line);

  const LogDispatchData *m_data = nullptr;
};

class LogDispatcher
{
public:
  LogDispatcher(bool proceed, LogMessage *logMessage, DispatchMode dispatchAction)
      : m_proceed(proceed), m_logMessage(logMessage), m_dispatchAction(dispatchAction)
  {
  }
  void dispatch();

private:
  bool m_proceed;
  LogMessage *m_logMessage;
  DispatchMode m_dispatchAction;
};

namespace utils
{
// Colours the console behind standard output: only on a terminal and only
// when NO_COLOR is empty.
void setConsoleColor(Color color, bool bright);
}  // namespace utils
}  // namespace base
}  // namespace el
