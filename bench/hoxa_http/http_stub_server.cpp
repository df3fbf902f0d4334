// The end-to-end stub service as a program, for load runs: prints its port,
// serves until SIGINT or SIGTERM.
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "crypto/random.h"
#include "stub_service.h"

namespace
{
// Links the signal handler to the idle callback in main: the handler only sets this flag, and the
// stop call runs later, outside signal context.
std::atomic<bool> stop_requested{false};

void on_signal(int)
{
  stop_requested = true;
}
}  // namespace

int main(int argc, char **argv)
{
  std::string port = "0";
  std::size_t big = 25 * 1024 * 1024;
  std::optional<hoxa::net_utils::http::login> user;
  // Arguments are read as option and value pairs, so a last option without a value is ignored, as
  // is a pair with an unknown name.
  for (int i = 1; i + 1 < argc; i += 2)
  {
    const std::string option = argv[i];
    if (option == "--port")
      port = argv[i + 1];
    else if (option == "--big-size")
      big = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--login")
    {
      const std::string text = argv[i + 1];
      // Only the first colon splits, so "a:b:c" gives user "a" and password "b:c".
      const std::size_t colon = text.find(':');
      user.emplace(text.substr(0, colon), hoxa::wipeable_string(text.substr(colon + 1)));
    }
  }
  ::signal(SIGINT, on_signal);
  ::signal(SIGTERM, on_signal);

  stub::stub_service service(big);
  if (!service.init([](std::size_t n, std::uint8_t *out) { crypto::generate_random_bytes_thread_safe(n, out); }, port,
                    "127.0.0.1", "::1", false, true, {}, std::move(user),
                    hoxa::net_utils::ssl_options_t(hoxa::net_utils::ssl_support_t::disabled), 100, 100, 100,
                    104857600))
    return 1;
  service.server().add_idle_callback(
      [&service] {
        if (!stop_requested)
          return true;
        service.send_stop_signal();
        return false;
      },
      100);
  // With port "0" the system picks the port, so it is known only after init; endl flushes it to a
  // piped reader before run starts serving.
  std::cout << service.get_binded_port() << std::endl;
  service.run(1, true);
  return 0;
}
