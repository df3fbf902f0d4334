#include <cstdio>

#include "hoxa/console_colors.h"
#include "logging/utils.h"

namespace hoxa
{
bool is_nocolor() { return el::base::utils::OS::noColor(); }

bool is_stdout_a_tty() { return el::base::utils::OS::stdoutIsTerminal(); }

void set_console_color(int color, bool bright)
{
  if (!is_stdout_a_tty() || is_nocolor())
    return;
  static const char *const plain[] = {"\x1b[0m",    "\x1b[0;37m", "\x1b[0;31m", "\x1b[0;32m",
                                      "\x1b[1;34m", "\x1b[0;36m", "\x1b[0;35m", "\x1b[0;33m"};
  static const char *const intense[] = {"\x1b[1;37m", "\x1b[1;37m", "\x1b[1;31m", "\x1b[1;32m",
                                        "\x1b[1;34m", "\x1b[1;36m", "\x1b[1;35m", "\x1b[1;33m"};
  if (color < 0 || color > 7)
    return;
  std::fputs(bright ? intense[color] : plain[color], stdout);
}

void reset_console_color()
{
  if (!is_stdout_a_tty() || is_nocolor())
    return;
  std::fputs("\x1b[0m", stdout);
  std::fflush(stdout);
}
}  // namespace hoxa

bool EnableVTMode() { return hoxa::is_stdout_a_tty(); }
