// Helper program for the console tests: its standard output is a
// pseudo-terminal, a pipe or a file, as the test chooses.
//   console_probe colors   colour codes, a reset and two log records
//   console_probe path     the default log path of this program
#include <cstdio>
#include <cstring>

#include "hoxa/console_colors.h"
#include "hoxa/mlog.h"
#include "hoxa/module_path.h"
#include "logging/log.h"

int main(int argc, char **argv)
{
  if (argc > 1 && std::strcmp(argv[1], "path") == 0)
  {
    hoxa::string_tools::set_module_name_and_folder(argv[0]);
    std::printf("%s\n", mlog_get_default_log_path("fallback.log").c_str());
    return 0;
  }
  std::printf("vt=%d\n", EnableVTMode() ? 1 : 0);
  for (int code : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8})
  {
    hoxa::set_console_color(code, false);
    std::printf("[%d]", code);
    hoxa::set_console_color(code, true);
    std::printf("[%d!]", code);
  }
  hoxa::reset_console_color();
  std::printf("\n");
  mlog_configure("", true);
  MLOG_WARNING("probe", "warned");
  MLOG_COLOR(el::Level::Error, "probe", el::Color::Green, "green error");
  std::fflush(stdout);
  return 0;
}
