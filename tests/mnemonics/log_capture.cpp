/*
 * Takes the place of the log core's two entry points, so that lines of the chosen category land in
 * one file-wide vector that the accessors read back. Construction clears the vector, sets the
 * category and starts recording; destruction stops it and clears again. This state belongs to the
 * program, not to the object, so a second capture made while one is alive would drop the first
 * one's lines.
 */
#include "log_capture.h"

#include <algorithm>
#include <mutex>
#include <ostream>

namespace
{
std::mutex capture_mutex;
bool capturing = false;
std::string captured_category;
std::vector<log_line> captured;
}  // namespace

std::ostream &operator<<(std::ostream &out, const log_line &line)
{
  return out << static_cast<unsigned>(line.level) << " " << line.category << " \"" << line.message << "\"";
}

log_capture::log_capture(const std::string &category)
{
  std::lock_guard<std::mutex> lock(capture_mutex);
  captured.clear();
  captured_category = category;
  capturing = true;
}

log_capture::~log_capture()
{
  std::lock_guard<std::mutex> lock(capture_mutex);
  capturing = false;
  captured.clear();
}

// The reference is to the shared vector, which is emptied when the capture ends; use messages()
// for texts that must outlive it.
const std::vector<log_line> &log_capture::lines() const
{
  return captured;
}

std::vector<std::string> log_capture::messages() const
{
  std::vector<std::string> out;
  for (const log_line &line : captured)
    out.push_back(line.message);
  return out;
}

size_t log_capture::count(el::Level level, const std::string &category, const std::string &message) const
{
  return std::count(captured.begin(), captured.end(), log_line{level, category, message});
}

// The wrapped log core entry points (mangled names of el::log_site_allowed
// and el::base::write_log_site).
extern "C" bool __wrap__ZN2el16log_site_allowedENS_5LevelEPKc(el::Level, const char *)
{
  // Saying yes to each site lets even lines below the configured level reach the writer below.
  return true;
}

extern "C" void
__wrap__ZN2el4base14write_log_siteENS_5LevelENS_5ColorEPKcjS4_NS0_12DispatchModeES4_RKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
  el::Level level, el::Color, const char *, unsigned, const char *, el::base::DispatchMode, const char *category,
  const std::string &message)
{
  std::lock_guard<std::mutex> lock(capture_mutex);
  if (capturing && category == captured_category)
    captured.push_back({level, category, message});
}
