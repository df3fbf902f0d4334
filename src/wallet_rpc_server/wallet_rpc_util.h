// Pieces the wallet RPC handler files share; not for use outside them.
#pragma once

#include <optional>
#include <string>

#include <boost/program_options/variables_map.hpp>

#include "crypto/crypto.h"
#include "hoxa/serialization/json_rpc_error.h"
#include "wallet_rpc_server/wallet_rpc_server.h"

namespace tools::wallet_rpc
{
// Sets the error and answers false.
inline bool refuse(hoxa::json_rpc::error &er, int code, std::string message)
{
  er.code = code;
  er.message = std::move(message);
  return false;
}

// 64 hexadecimal digits into a secret key; false for anything else.
bool parse_secret_key(const std::string &text, crypto::secret_key &key);

// The named text option's value into the holder; the options keep the name
// with an empty, wiped value. Nothing when the options lack it.
std::optional<taken_option> take_option(boost::program_options::variables_map &vm, const char *name);

// A copy of the service's options carrying the request's password and the
// message store's login as values; both are wiped with the copy. Nothing is
// parsed: a password that starts with "-" stays a password.
class creation_options
{
public:
  creation_options(const boost::program_options::variables_map *base, const std::string &password,
                   const std::optional<taken_option> &bitmessage_login);
  ~creation_options();
  creation_options(const creation_options &) = delete;
  creation_options &operator=(const creation_options &) = delete;

  const boost::program_options::variables_map &get() const { return m_vm; }

private:
  boost::program_options::variables_map m_vm;
};
}  // namespace tools::wallet_rpc

// Binds a member handler to its table name.
#define VORN_RPC_BIND(NAME, COMMAND, MEMBER)                                                                   \
  bind_handler<COMMAND>(NAME, #MEMBER,                                                                         \
                        [](wallet_rpc_server &server, const COMMAND::request &req, COMMAND::response &res,      \
                           hoxa::json_rpc::error &er, const wallet_rpc_server::connection_context *ctx) {      \
                          return server.MEMBER(req, res, er, ctx);                                             \
                        })
