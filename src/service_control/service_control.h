// Installing, removing, starting and stopping the program as a system service,
// after making sure it runs with administrator rights. Every verb reports to
// the console and returns whether it succeeded.
#pragma once

#include <string>

namespace windows
{
// The service's name, which is also its display name.
constexpr const char service_name[] = "Wallet RPC Daemon";

// True when the check could be made; result then tells whether the process has administrator rights.
bool check_admin(bool &result);

// True only when the process already has administrator rights; otherwise asks for an elevated copy.
bool ensure_admin(const std::string &arguments);

bool install_service(const std::string &service_name, const std::string &arguments);
bool uninstall_service(const std::string &service_name);
bool start_service(const std::string &service_name);
bool stop_service(const std::string &service_name);

// The program's words after its name, each preceded by one blank, unquoted.
std::string service_arguments(int argc, const char *const argv[]);

// The command a service manager stores: the quoted program path, then the arguments unchanged.
std::string service_command(const std::string &executable, const std::string &arguments);

// Runs one of the verbs "install-service", "uninstall-service", "start-service" and
// "stop-service" as the program entry does: administrator rights first, then the
// verb. Returns the exit code (0 or 1), or -1 for any other verb.
int run_service_verb(const std::string &verb, const std::string &arguments);
}  // namespace windows
