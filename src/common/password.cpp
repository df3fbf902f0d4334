#include "common/password.h"

#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace tools
{
namespace
{
// Puts the terminal back the way it was on every way out.
class terminal_mode
{
public:
  explicit terminal_mode(int fd) : fd_(fd), saved_{}, changed_(false) {}
  ~terminal_mode()
  {
    if (changed_)
      ::tcsetattr(fd_, TCSANOW, &saved_);
  }
  terminal_mode(const terminal_mode &) = delete;
  terminal_mode &operator=(const terminal_mode &) = delete;

  // Characters one at a time, Enter as CR (so a typed LF is just a character).
  bool set_raw(bool hide_input)
  {
    if (::tcgetattr(fd_, &saved_) != 0)
      return false;
    termios raw = saved_;
    raw.c_lflag &= ~tcflag_t(ICANON);
    if (hide_input)
      raw.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL);
    raw.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &raw) != 0)
      return false;
    changed_ = true;
    return true;
  }

private:
  int fd_;
  termios saved_;
  bool changed_;
};

bool read_byte(int fd, std::uint8_t &byte)
{
  for (;;)
  {
    const ssize_t got = ::read(fd, &byte, 1);
    if (got == 1)
      return true;
    if (got < 0 && errno == EINTR)
      continue;
    return false;
  }
}

std::size_t utf8_length(std::uint8_t lead)
{
  if (lead >= 0xf0 && lead <= 0xf7)
    return 4;
  if (lead >= 0xe0)
    return lead <= 0xef ? 3 : 1;
  if (lead >= 0xc0)
    return 2;
  return 1;
}

// The prompt goes out only once the terminal is raw: an answer typed (or sent) as soon as
// the prompt shows must not be cooked by line mode first.
bool read_from_tty(hoxa::wipeable_string &pass, bool hide_input, const char *prompt)
{
  constexpr std::uint8_t backspace = 0x08, del = 0x7f, cr = 0x0d;
  const int fd = STDIN_FILENO;
  terminal_mode mode{fd};
  if (!mode.set_raw(hide_input))
    return false;
  if (prompt)
    std::cout << prompt << std::flush;

  pass.reserve(password_container::max_password_size);
  std::vector<std::uint8_t> char_sizes;
  char_sizes.reserve(password_container::max_password_size);
  while (pass.size() < password_container::max_password_size)
  {
    std::uint8_t lead;
    if (!read_byte(fd, lead))
      return false;
    if (lead == cr)
    {
      std::cout << std::endl;
      return true;
    }
    if (lead == backspace || lead == del)
    {
      if (!char_sizes.empty())
      {
        for (std::uint8_t n = char_sizes.back(); n; --n)
          pass.pop_back();
        char_sizes.pop_back();
      }
      continue;
    }

    char bytes[4] = {static_cast<char>(lead)};
    const std::size_t length = utf8_length(lead);
    for (std::size_t i = 1; i < length; ++i)
    {
      std::uint8_t next;
      if (!read_byte(fd, next))
        return false;
      bytes[i] = static_cast<char>(next);
    }
    if (pass.size() + length > password_container::max_password_size - 1)
      return true;
    pass.append(bytes, length);
    char_sizes.push_back(static_cast<std::uint8_t>(length));
  }
  return true;
}

bool read_from_stream(std::istream &in, hoxa::wipeable_string &pass)
{
  pass.reserve(password_container::max_password_size);
  while (pass.size() < password_container::max_password_size)
  {
    const int c = in.get();
    if (c == std::istream::traits_type::eof())
      return !in.bad();
    if (c == '\n' || c == '\r')
      break;
    pass.push_back(static_cast<char>(c));
  }
  return true;
}
}  // namespace

password_container::password_container(std::string &&password) : m_password(std::move(password)) {}

password_container::password_container(const hoxa::wipeable_string &password) : m_password(password) {}

password_container::~password_container()
{
  m_password.clear();
}

std::optional<password_container> password_container::prompt(bool verify, const char *message, bool hide_input)
{
  password_container first, second;
  if (!::isatty(STDIN_FILENO))
  {
    if (!read_from_stream(std::cin, first.m_password))
      return std::nullopt;
    return first;
  }

  for (;;)
  {
    const std::string entry = message ? std::string(message) + ": " : std::string();
    if (!read_from_tty(first.m_password, hide_input, message ? entry.c_str() : nullptr))
      return std::nullopt;
    if (!verify)
      return first;

    if (!read_from_tty(second.m_password, hide_input, "Confirm password: "))
      return std::nullopt;
    if (first.m_password == second.m_password)
      return first;

    std::cout << "Passwords do not match! Please try again." << std::endl;
    first.m_password.clear();
    second.m_password.clear();
  }
}

std::optional<login> login::parse(std::string &&userpass, bool verify, const prompter &prompt)
{
  login out;
  const std::size_t colon = userpass.find(':');
  if (colon == std::string::npos)
  {
    std::optional<password_container> entered = prompt(verify);
    if (!entered)
      return std::nullopt;
    out.password = std::move(*entered);
    out.username = userpass;
  }
  else
  {
    out.password = password_container{userpass.substr(colon + 1)};
    out.username = userpass.substr(0, colon);
  }
  hoxa::wipeable_string{std::move(userpass)}.clear();
  return out;
}
}  // namespace tools
