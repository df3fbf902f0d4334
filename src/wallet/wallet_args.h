// The service's argument helpers that the wallet options share. Only the
// password-file descriptor lives here yet; the rest of the start-up helpers
// come with the service.
#pragma once

#include <string>

#include "common/command_line.h"

namespace wallet_args
{
const char *tr(const char *text);
command_line::arg_descriptor<std::string> arg_password_file();
} // namespace wallet_args
