// Passwords typed at the terminal or piped in, and "user:password" login texts.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "hoxa/wipeable_string.h"

namespace tools
{
class password_container
{
public:
  // Console entries hold at most max_password_size - 1 bytes, piped ones max_password_size.
  static constexpr std::size_t max_password_size = 1024;

  password_container() noexcept = default;
  explicit password_container(std::string &&password);
  explicit password_container(const hoxa::wipeable_string &password);
  password_container(password_container &&) noexcept = default;
  password_container &operator=(password_container &&) noexcept = default;
  password_container(const password_container &) = delete;
  password_container &operator=(const password_container &) = delete;
  ~password_container();

  // At a terminal: message + ": ", no echo when hide_input, and with verify a
  // second entry that must match. Otherwise one line of standard input.
  // Absent when reading fails.
  static std::optional<password_container> prompt(bool verify, const char *message = "Password",
                                                  bool hide_input = true);

  const hoxa::wipeable_string &password() const noexcept { return m_password; }

private:
  hoxa::wipeable_string m_password;
};

struct login
{
  using prompter = std::function<std::optional<password_container>(bool verify)>;

  // Splits at the first colon; without one the whole text is the user name and
  // the password comes from `prompt`. The caller's text is wiped on success.
  static std::optional<login> parse(std::string &&userpass, bool verify, const prompter &prompt);

  std::string username;
  password_container password;
};
}  // namespace tools
