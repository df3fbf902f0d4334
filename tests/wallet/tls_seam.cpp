/*
 * Records the address and TLS settings handed to abstract_http_client::set_server, then forwards
 * the call so the client still gets them. With --wrap, calls to that symbol land in
 * wrapped_set_server, which overwrites one shared record; last() reads the record and reset() puts
 * it back to its defaults. A mutex guards the record, and a test that must tell a new call from an
 * old one calls reset() first.
 */
#include "tls_seam.h"

#include <mutex>
#include <optional>

#include "hoxa/net/abstract_http_client.h"

namespace tls_seam
{
namespace
{
std::mutex lock;
seen value;
} // namespace

seen last()
{
  // The result is copied while the lock is held, so a later call can't change what the caller got.
  std::lock_guard<std::mutex> guard(lock);
  return value;
}

void reset()
{
  std::lock_guard<std::mutex> guard(lock);
  value = seen{};
}
} // namespace tls_seam

using hoxa::net_utils::ssl_options_t;
using hoxa::net_utils::http::abstract_http_client;
using hoxa::net_utils::http::login;

// The program links with --wrap for this symbol; __real_ is the library's.
bool real_set_server(abstract_http_client *self, const std::string &address, std::optional<login> user,
                     ssl_options_t ssl_options) asm("__real__ZN4hoxa9net_utils4http20abstract_http_client10set_"
                                                    "serverERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES"
                                                    "t8optionalINS1_5loginEENS0_13ssl_options_tE");
bool wrapped_set_server(abstract_http_client *self, const std::string &address, std::optional<login> user,
                        ssl_options_t ssl_options) asm("__wrap__ZN4hoxa9net_utils4http20abstract_http_client10set_"
                                                       "serverERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES"
                                                       "t8optionalINS1_5loginEENS0_13ssl_options_tE");

bool wrapped_set_server(abstract_http_client *self, const std::string &address, std::optional<login> user,
                        ssl_options_t ssl_options)
{
  {
    std::lock_guard<std::mutex> guard(tls_seam::lock);
    tls_seam::value = {address,
                       ssl_options.support,
                       ssl_options.verification,
                       ssl_options.allowed_fingerprints.size(),
                       ssl_options.ca_file,
                       ssl_options.auth.private_key_path,
                       ssl_options.auth.certificate_path};
  }
  // The inner block has released the lock by now, so the library call runs without it. The record
  // is filled first because ssl_options is moved from here.
  return real_set_server(self, address, std::move(user), std::move(ssl_options));
}
