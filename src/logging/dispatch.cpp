/*
 * Carries a record from the log core to the file and the console. LogDispatcher takes the storage
 * lock, lets the log file roll if that flag is set, and passes the record to each enabled
 * callback. The default callback splits the message into lines and renders each one twice: through
 * the log builder for the file, and as a short header plus cleaned text for the console. Its steps
 * share m_data, which has to point at the current dispatch data before handleOne or dispatch runs.
 */
#include "logging/dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "hoxa/utf8.h"
#include "logging/level.h"
#include "logging/storage.h"

namespace el
{
using base::threading::ScopedLock;

// Makes sure a mutex exists for the file of this record's level. The key is the file name, so
// levels that write to one file share one mutex.
void LogDispatchCallback::handle(const LogDispatchData *data)
{
  ScopedLock scoped(m_fileLocksMapLock);
  const std::string &name = data->logMessage()->logger()->typedConfigurations()->filename(data->logMessage()->level());
  // operator[] inserts an empty pointer for a new name, which is why the entry is tested and
  // filled afterwards.
  auto &entry = m_fileLocks[name];
  if (!entry)
    entry.reset(new base::threading::internal::Mutex());
}

// Creates the mutex on demand, so handle need not have run before. The reference outlives the map
// lock: the mutex sits behind a unique_ptr that a rehash does not move, and neither method erases
// entries. The mutex is returned unlocked.
base::threading::internal::Mutex &LogDispatchCallback::fileHandle(const LogDispatchData *data)
{
  ScopedLock scoped(m_fileLocksMapLock);
  const std::string &name = data->logMessage()->logger()->typedConfigurations()->filename(data->logMessage()->level());
  auto &entry = m_fileLocks[name];
  if (!entry)
    entry.reset(new base::threading::internal::Mutex());
  return *entry;
}

namespace base
{
Color levelColor(Level level)
{
  switch (level)
  {
  case Level::Trace: return Color::Magenta;
  case Level::Debug: return Color::Green;
  case Level::Fatal:
  case Level::Error: return Color::Red;
  case Level::Warning: return Color::Yellow;
  case Level::Info: return Color::Cyan;
  default: return Color::Default;
  }
}

// Reads at in and writes at out within the same string. Every replacement is at most as long as
// the sequence it replaces, so out stays at or behind in and unread bytes are not overwritten.
void sanitize(std::string &text)
{
  const std::size_t size = text.size();
  std::size_t in = 0, out = 0;
  std::string encoded;  // at most three bytes: stays in the string's own buffer
  while (in < size)
  {
    const std::size_t len = hoxa::utf8::sequence_length(static_cast<unsigned char>(text[in]));
    // A sequence cut off by the end of the text is rejected here, before its missing bytes are
    // read. The subtraction cannot wrap because in is below size.
    if (len == 0 || len > size - in)
      throw std::runtime_error("Invalid UTF-8");
    uint32_t value = hoxa::utf8::value_bits(text.data() + in, len);
    bool continuations = true;
    for (std::size_t k = 1; k < len; ++k)
      continuations = continuations && hoxa::utf8::is_continuation(static_cast<unsigned char>(text[in + k]));
    if (len == 4 && continuations && value >= 0x10000 && value <= 0x10FFFF)
    {
      // A well-formed character outside the 16-bit range shows as itself.
      for (std::size_t k = 0; k < 4; ++k)
        text[out++] = text[in + k];
      in += 4;
      continue;
    }
    value &= 0xFFFF;
    encoded.clear();
    // Tab, line feed and carriage return pass; other control values become '?'. An ESC (27) in a
    // message therefore does not reach the terminal as the start of a colour sequence.
    if (value == 9 || value == 10 || value == 13)
      encoded += static_cast<char>(value);
    else if (value < 32 || (value >= 127 && value <= 159))
      encoded += '?';
    else
      hoxa::utf8::append(encoded, value);
    // Keeps the rule that out does not pass in; a longer replacement would destroy input not yet
    // read.
    if (encoded.size() > len)
      throw std::runtime_error(
          "In place sanitization requires replacements to not take more space than the original code points");
    for (const char c : encoded)
      text[out++] = c;
    in += len;
  }
  text.resize(out);
}

namespace utils
{
// Goes through the same stdout buffer as the text, so colours and characters keep their order.
// When output is redirected nothing is written, which keeps escape bytes out of the target.
void setConsoleColor(Color color, bool bright)
{
  if (OS::noColor() || !OS::stdoutIsTerminal())
    return;
  const char *sequence;
  switch (color)
  {
  case Color::Red: sequence = bright ? "\x1b[1;31m" : "\x1b[0;31m"; break;
  case Color::Green: sequence = bright ? "\x1b[1;32m" : "\x1b[0;32m"; break;
  case Color::Yellow: sequence = bright ? "\x1b[1;33m" : "\x1b[0;33m"; break;
  case Color::Blue: sequence = bright ? "\x1b[1;34m" : "\x1b[0;34m"; break;
  case Color::Magenta: sequence = bright ? "\x1b[1;35m" : "\x1b[0;35m"; break;
  case Color::Cyan: sequence = bright ? "\x1b[1;36m" : "\x1b[0;36m"; break;
  // Without bright, Default is the plain reset that ends a coloured line; with bright it is bold
  // white.
  default: sequence = bright ? "\x1b[1;37m" : "\x1b[0m"; break;
  }
  std::fputs(sequence, stdout);
}
}  // namespace utils

// A message "a\nb" becomes two records. "a\n" becomes one, because the loop ends once start
// reaches the size, and an empty message still gives one empty line.
void DefaultLogDispatchCallback::handle(const LogDispatchData *data)
{
  m_data = data;
  const LogMessage &record = *data->logMessage();
  const std::string &message = record.message();
  if (message.find('\n') == std::string::npos)
  {
    handleOne(record);
    return;
  }
  // One record per line, each with its own time stamp.
  std::size_t start = 0;
  while (start < message.size())
  {
    const std::size_t end = message.find('\n', start);
    // Copying the record keeps level, colour, source position and logger; only the message differs
    // per line.
    LogMessage line(record);
    line.setMessage(message.substr(start, end == std::string::npos ? std::string::npos : end - start));
    handleOne(line);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
}

// Renders one single-line record for both outputs and hands the strings to dispatch.
void DefaultLogDispatchCallback::handleOne(const LogMessage &record)
{
  Logger *logger = record.logger();
  TypedConfigurations *typed = logger->typedConfigurations();
  const Level level = record.level();
  const std::string dateTimeFormat = typed->logFormat(level).dateTimeFormat();
  const DispatchMode action = m_data->dispatchAction();
  const bool newLine = action == DispatchMode::FileAndConsole || action == DispatchMode::FileOnly;
  static const DefaultLogBuilder fallbackBuilder;
  const LogBuilder *builder = logger->logBuilder() ? logger->logBuilder() : &fallbackBuilder;
  std::string line = builder->build(&record, newLine);
  // This reads the clock separately from the builder, so the console and file times of one record
  // can differ slightly.
  std::string header = utils::DateTime::getDateTime(dateTimeFormat.c_str(), &typed->subsecondPrecision(level));
  header.append("\t").append(convertToChar(level)).append(" ");
  std::string text = record.message() + "\n";

  // dispatch takes its record from m_data, so it must point at this line for the call. The outer
  // data is put back because the next line reads its action from there.
  const LogDispatchData *outer = m_data;
  LogDispatchData data(&record, action);
  m_data = &data;
  dispatch(std::move(header), std::move(text), std::move(line));
  m_data = outer;
}

void DefaultLogDispatchCallback::dispatch(std::string &&header, std::string &&text, std::string &&line)
{
  const DispatchMode action = m_data->dispatchAction();
  if (action != DispatchMode::FileAndConsole && action != DispatchMode::FileOnly)
    return;
  const LogMessage &record = *m_data->logMessage();
  Logger *logger = record.logger();
  TypedConfigurations *typed = logger->typedConfigurations();
  const Level level = record.level();
  Storage *storage = Storage::getELPP();

  if (typed->toFile(level))
  {
    utils::FileStream *fs = typed->fileStream(level);
    if (fs != nullptr)
    {
      fs->write(line.data(), static_cast<std::streamsize>(line.size()));
      // Flushing is considered only after a write that succeeded. With FlushEveryRecord set,
      // isFlushNeeded is not asked at all.
      if (!fs->fail())
      {
        if (storage->hasFlag(LoggingFlag::FlushEveryRecord) || logger->isFlushNeeded(level))
          logger->flush(level, fs);
      }
    }
  }

  if (action == DispatchMode::FileOnly || !typed->toStandardOutput(level))
    return;
  const Color ownColor = record.color();
  utils::setConsoleColor(levelColor(level), false);
  std::fwrite(header.data(), 1, header.size(), stdout);
  // A record's own colour applies to the message only, in bold; the header keeps the colour of the
  // level.
  if (ownColor != Color::Default)
    utils::setConsoleColor(ownColor, true);
  else
    utils::setConsoleColor(levelColor(level), false);
  try
  {
    sanitize(text);
  }
  catch (const std::exception &)
  {
    // sanitize may have rewritten part of the text before it threw, so the whole text is replaced.
    // The file line was written earlier and is not affected.
    text = "<Invalid UTF-8 in log>\n";
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  utils::setConsoleColor(Color::Default, false);
  std::fflush(stdout);
}

void LogDispatcher::dispatch()
{
  if (m_proceed && m_dispatchAction == DispatchMode::NoDispatch)
    m_proceed = false;
  if (!m_proceed)
    return;
  Storage *storage = Storage::getELPP();
  // Held until the last callback returns, so records coming through here are handled one at a time
  // and do not mix in a callback's m_data.
  ScopedLock scoped(storage->lock());
  // Rolling comes before the callbacks so that this record is written after the size check, not
  // before it.
  if (storage->hasFlag(LoggingFlag::CheckFileSizeEveryRecord))
    m_logMessage->logger()->typedConfigurations()->validateFileRolling(m_logMessage->level(),
                                                                        storage->preRollOutCallback());
  const LogDispatchData data(m_logMessage, m_dispatchAction);
  for (const auto &entry : storage->logDispatchCallbacks())
  {
    std::shared_ptr<LogDispatchCallback> callback = entry.second;
    if (callback->enabled())
      callback->handle(&data);
  }
}
}  // namespace base

void LogBuilder::setColor(Color color, bool bright) { base::utils::setConsoleColor(color, bright); }
}  // namespace el
