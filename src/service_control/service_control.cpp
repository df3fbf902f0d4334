/*
 * Turns a service verb into an exit code on a system that has no service manager. run_service_verb
 * first checks the verb, then the rights through ensure_admin, and only then calls the matching
 * verb function, which prints its message and returns false. A known verb therefore ends in exit
 * code 1 with or without root; only the printed error differs.
 */
#include "service_control/service_control.h"

#include <unistd.h>

#include "common/message_writer.h"

namespace windows
{
namespace
{
// There is no service control manager on this system: every verb stops where it
// would connect to one, and elevation is left to the user (sudo), not relaunched.
constexpr const char no_service_manager[] = "the service manager is not available here";
constexpr const char no_elevation[] = "elevation is not available here; run the program as root";

void fail_line(const std::string &text)
{
  tools::fail_msg_writer() << text;
}

void progress_line(const std::string &text)
{
  tools::scoped_message_writer(0, false, std::string(), el::Level::Info) << text;
}

bool relaunch_as_admin(const std::string &, const std::string &)
{
  fail_line(std::string("Admin relaunch failed: ") + no_elevation);
  return false;
}

bool no_manager()
{
  fail_line(std::string("Couldn't connect to service manager: ") + no_service_manager);
  return false;
}
}  // namespace

bool check_admin(bool &result)
{
  // The effective user id decides, so a process started through sudo passes.
  result = geteuid() == 0;
  return true;
}

bool ensure_admin(const std::string &arguments)
{
  bool admin = false;
  if (!check_admin(admin))
    return false;
  if (admin)
    return true;
  relaunch_as_admin(std::string(), arguments);
  return false;
}

bool install_service(const std::string &, const std::string &)
{
  return no_manager();
}

bool uninstall_service(const std::string &)
{
  return no_manager();
}

bool start_service(const std::string &)
{
  progress_line("Starting service");
  return no_manager();
}

bool stop_service(const std::string &)
{
  progress_line("Stopping service");
  return no_manager();
}

std::string service_arguments(int argc, const char *const argv[])
{
  std::string arguments;
  for (int i = 1; i < argc; ++i)
  {
    // The blank goes before each word, so service_command can join the result straight onto the
    // closing quote; argv {"w", "--a", "b"} gives " --a b".
    arguments += ' ';
    arguments += argv[i];
  }
  return arguments;
}

std::string service_command(const std::string &executable, const std::string &arguments)
{
  return "\"" + executable + "\"" + arguments;
}

int run_service_verb(const std::string &verb, const std::string &arguments)
{
  // Other verbs leave here, before the rights check, so they neither need root nor print an error.
  if (verb != "install-service" && verb != "uninstall-service" && verb != "start-service" && verb != "stop-service")
    return -1;
  if (!ensure_admin(arguments))
    return 1;
  bool ok;
  if (verb == "install-service")
    ok = install_service(service_name, arguments + " --run-as-service");
  else if (verb == "uninstall-service")
    ok = uninstall_service(service_name);
  else if (verb == "start-service")
    ok = start_service(service_name);
  else
    ok = stop_service(service_name);
  return ok ? 0 : 1;
}
}  // namespace windows
