/*
 * Turns one log statement into a dispatched record. The constructor takes the storage lock, a
 * construct overload picks and locks a logger and sets m_proceed, and insertions collect in that
 * logger's stream. The destructor dispatches the text, empties the stream and releases the logger.
 * The thread-local in_dispatch marks this last phase, so that statements made from callbacks are
 * dropped. A refused record still holds its logger's lock until processDispatch gives it back.
 */
#include "logging/writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "logging/level.h"
#include "logging/storage.h"

namespace el::base
{
namespace
{
// True while this thread dispatches; a statement made from inside a
// dispatch (an output or rolling callback) writes nothing.
thread_local bool in_dispatch = false;
}  // namespace

bool statementIsNested() { return in_dispatch || inRollingCallback(); }

void MessageBuilder::initialize(Logger *logger)
{
  m_logger = logger;
  m_containerLogSeparator = Storage::getELPP()->hasFlag(LoggingFlag::ContainerItemPerLine) ? "\n    " : ", ";
}

MessageBuilder &MessageBuilder::operator<<(const char *text)
{
  if (text != nullptr)
    m_logger->stream() << text;
  if (Storage::getELPP()->hasFlag(LoggingFlag::BlankAfterEachInsert))
    m_logger->stream() << " ";
  return *this;
}

MessageBuilder &MessageBuilder::operator<<(const std::string &text)
{
  m_logger->stream().write(text.data(), static_cast<std::streamsize>(text.size()));
  if (Storage::getELPP()->hasFlag(LoggingFlag::BlankAfterEachInsert))
    m_logger->stream() << " ";
  return *this;
}

MessageBuilder &MessageBuilder::operator<<(const wchar_t *text)
{
  if (text == nullptr)
  {
    m_logger->stream() << "nullptr";
    return *this;
  }
  char *narrow = utils::Str::wcharPtrToCharPtr(text);
  // A failed conversion gives null, which must not reach the stream as a char pointer.
  m_logger->stream() << (narrow ? narrow : "");
  std::free(narrow);
  if (Storage::getELPP()->hasFlag(LoggingFlag::BlankAfterEachInsert))
    m_logger->stream() << " ";
  return *this;
}

Writer::Writer(Level level, Color color, const char *file, unsigned line, const char *func,
               DispatchMode dispatchAction, uint16_t verboseLevel)
    : m_level(level), m_color(color), m_file(file), m_line(line), m_func(func), m_verboseLevel(verboseLevel),
      m_dispatchAction(dispatchAction), m_sync(Storage::getELPP()->lock())
{
}

// The destructor dispatches msg itself, so msg must outlive this writer, and text inserted into
// the stream does not reach the record.
Writer::Writer(LogMessage *msg, DispatchMode dispatchAction)
    : m_msg(msg), m_level(msg->level()), m_color(msg->color()), m_file(msg->file().c_str()), m_line(msg->line()),
      m_func(msg->func().c_str()), m_verboseLevel(msg->verboseLevel()), m_logger(msg->logger()),
      m_dispatchAction(dispatchAction), m_sync(Storage::getELPP()->lock())
{
}

Writer::~Writer() { processDispatch(); }

Writer &Writer::construct(const char *category)
{
  if (statementIsNested())
  {
    m_messageBuilder.initialize(nullptr);
    return *this;
  }
  // No level or category filter is asked here: finding a logger is enough to proceed. If none is
  // found or created, the statement writes nothing and gives no notice.
  m_logger = Storage::getELPP()->registeredLoggers()->get(
      category ? category : "", Storage::getELPP()->hasFlag(LoggingFlag::CreateLoggersOnDemand));
  if (m_logger != nullptr)
  {
    m_logger->acquireLock();
    m_proceed = true;
  }
  m_messageBuilder.initialize(m_logger);
  return *this;
}

// Pass needLock as false only when the logger's lock is already held, because dispatch releases it
// in either case.
Writer &Writer::construct(Logger *logger, bool needLock)
{
  initializeLogger(logger, needLock);
  m_messageBuilder.initialize(m_logger);
  return *this;
}

// count must be at least 1 and match the ids passed. Only the first logger is set up here;
// processDispatch takes the others one at a time, once the text is complete.
Writer &Writer::construct(int count, const char *loggerIds, ...)
{
  if (Storage::getELPP()->hasFlag(LoggingFlag::SeveralLoggersPerRecord))
  {
    va_list ids;
    va_start(ids, loggerIds);
    const char *id = loggerIds;
    m_loggerIds.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
      m_loggerIds.emplace_back(id);
      if (i + 1 < count)
        id = va_arg(ids, const char *);
    }
    va_end(ids);
    initializeLogger(m_loggerIds.at(0));
  }
  else
    initializeLogger(std::string(loggerIds));
  m_messageBuilder.initialize(m_logger);
  return *this;
}

void Writer::initializeLogger(const std::string &loggerId, bool lookup, bool needLock)
{
  Storage *storage = Storage::getELPP();
  if (lookup)
    m_logger = storage->registeredLoggers()->get(loggerId, storage->hasFlag(LoggingFlag::CreateLoggersOnDemand));
  if (m_logger == nullptr)
  {
    // The notice below is sent to this logger. If it stayed unregistered, the notice would need a
    // notice of its own, without end.
    if (!storage->registeredLoggers()->has("default"))
      storage->registeredLoggers()->get("default", true);
    Writer(Level::Debug, m_color, m_file, m_line, m_func).construct(1, "default")
        << "Logger [" + loggerId + "] is not registered yet!";
    m_proceed = false;
    return;
  }
  if (needLock)
    m_logger->acquireLock();
  // Verbose records are left to the logger's own switch even when the category filter decides the
  // rest.
  if (storage->hasFlag(LoggingFlag::CategoryFilterDecides) && m_level != Level::Verbose)
    m_proceed = storage->vRegistry()->priority_allowed(levelPriority(m_level), loggerId);
  else
    m_proceed = m_logger->enabled(m_level);
}

void Writer::initializeLogger(Logger *logger, bool needLock)
{
  m_logger = logger;
  if (m_logger == nullptr)
  {
    m_proceed = false;
    return;
  }
  if (needLock)
    m_logger->acquireLock();
  m_proceed = true;
}

void Writer::processDispatch()
{
  // Only construct(const char *) drops a nested statement early. The other overloads may have
  // locked a logger, which is given back here.
  if (in_dispatch)
  {
    if (m_logger != nullptr)
    {
      m_logger->stream().str("");
      m_logger->releaseLock();
    }
    return;
  }
  in_dispatch = true;
  Storage *storage = Storage::getELPP();
  if (storage->hasFlag(LoggingFlag::SeveralLoggersPerRecord))
  {
    bool firstDispatched = false;
    std::string message;
    std::size_t i = 0;
    // The body runs once even when m_loggerIds is empty, as it is after the category and Logger
    // overloads.
    do
    {
      if (m_proceed)
      {
        if (firstDispatched)
          m_logger->stream() << message;
        else
        {
          firstDispatched = true;
          // With ids a and b, and a allowed, the text sits in a's stream. triggerDispatch empties
          // that stream, so the copy is made first and written into b's stream on the next pass.
          if (m_loggerIds.size() > 1)
            message = m_logger->stream().str();
        }
        triggerDispatch();
      }
      else if (m_logger != nullptr)
      {
        m_logger->stream().str("");
        m_logger->releaseLock();
      }
      if (i + 1 < m_loggerIds.size())
        initializeLogger(m_loggerIds.at(i + 1));
    } while (++i < m_loggerIds.size());
  }
  else if (m_proceed)
    triggerDispatch();
  else if (m_logger != nullptr)
  {
    m_logger->stream().str("");
    m_logger->releaseLock();
  }
  in_dispatch = false;
}

void Writer::triggerDispatch()
{
  if (m_proceed)
  {
    if (m_msg == nullptr)
    {
      LogMessage msg(m_level, m_color, m_file ? m_file : "", m_line, m_func ? m_func : "", m_verboseLevel, m_logger,
                     m_logger->stream().str());
      LogDispatcher(m_proceed, &msg, m_dispatchAction).dispatch();
    }
    else
      LogDispatcher(m_proceed, m_msg, m_dispatchAction).dispatch();
  }
  if (m_logger != nullptr)
  {
    m_logger->stream().str("");
    m_logger->releaseLock();
  }
  if (m_proceed && m_level == Level::Fatal &&
      !Storage::getELPP()->hasFlag(LoggingFlag::DisableApplicationAbortOnFatalLog))
  {
    // Left set, the flag would make the warning's destructor discard it as nested.
    in_dispatch = false;
    std::ostringstream reason;
    reason << "Aborting application. Reason: Fatal log at [" << (m_file ? m_file : "") << ":" << m_line << "]";
    Writer(Level::Warning, Color::Default, m_file, m_line, m_func).construct(1, "default") << reason.str();
    // _exit runs no destructors and flushes no stdio buffers, so standard output is flushed by
    // hand.
    std::fflush(stdout);
    ::_exit(1);
  }
  m_proceed = false;
}

PErrorWriter::~PErrorWriter()
{
  // This body runs before ~Writer dispatches, so the suffix still joins the record. errno is saved
  // first because the calls that follow may change it.
  if (m_proceed)
  {
    const int error = errno;
    m_logger->stream() << ": " << std::strerror(error) << " [" << error << "]";
  }
}
}  // namespace el::base
