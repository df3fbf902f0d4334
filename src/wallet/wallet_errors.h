// The wallet exception raised by the records when their data is inconsistent.
#pragma once

#include <stdexcept>
#include <string>

namespace tools
{
namespace error
{
class wallet_internal_error : public std::runtime_error
{
public:
  wallet_internal_error(std::string location, const std::string &message)
      : std::runtime_error(message), m_location(std::move(location))
  {
  }
  const std::string &location() const { return m_location; }
  std::string to_string() const { return "error::wallet_internal_error: " + std::string(what()); }

private:
  std::string m_location;
};

// Logs the exception with its location and throws it.
[[noreturn]] void throw_wallet_internal_error(const char *file, int line, const std::string &message);
} // namespace error
} // namespace tools
