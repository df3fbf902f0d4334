#include "common/message_writer.h"

#include <atomic>
#include <iostream>
#include <utility>

#include "common/record_observer.h"
#include "hoxa/console_colors.h"
#include "logging/loggers.h"

namespace tools
{
#ifdef VORN_TEST_SEAMS
namespace
{
std::atomic<test_hooks::record_observer> record_observer{nullptr};
}  // namespace

namespace test_hooks
{
void set_message_record_observer(record_observer observer)
{
  tools::record_observer.store(observer);
}
}  // namespace test_hooks
#endif

scoped_message_writer::scoped_message_writer(int colour, bool bright, std::string prefix, el::Level level)
  : m_flush(true), m_color(colour), m_bright(bright), m_log_level(level)
{
  m_oss << prefix;
}

scoped_message_writer::scoped_message_writer(scoped_message_writer &&other)
  : m_flush(std::exchange(other.m_flush, false)), m_oss(std::move(other.m_oss)), m_color(other.m_color),
    m_bright(other.m_bright), m_log_level(other.m_log_level)
{
}

scoped_message_writer::~scoped_message_writer()
{
  if (!m_flush)
    return;
  m_flush = false;
  const std::string text = m_oss.str();

  if (el::Loggers::allowed(m_log_level, "msgwriter"))
  {
#ifdef VORN_TEST_SEAMS
    if (const auto observer = record_observer.load())
      observer(m_log_level, "msgwriter", text);
#endif
    MLOG_FILE_ONLY(m_log_level, "msgwriter", text);
  }

  if (m_color)
  {
    hoxa::set_console_color(m_color, m_bright);
    std::cout << text;
    hoxa::reset_console_color();
  }
  else
    std::cout << text;
  std::cout << std::endl;
}

scoped_message_writer fail_msg_writer()
{
  return scoped_message_writer(2, true, "Error: ", el::Level::Error);
}
}  // namespace tools
