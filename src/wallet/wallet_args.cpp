#include "wallet/wallet_args.h"

#include "common/i18n.h"

namespace wallet_args
{
const char *tr(const char *text) { return i18n_translate(text, "wallet_args"); }

command_line::arg_descriptor<std::string> arg_password_file()
{
  return {"password-file", wallet_args::tr("Wallet password file"), "", false};
}
} // namespace wallet_args
