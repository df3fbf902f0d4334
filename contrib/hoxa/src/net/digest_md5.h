// The Digest login's MD5 and case-blind compare, shared by the server check
// and the client; private to this library.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include <openssl/evp.h>

#include "hoxa/hex.h"
#include "hoxa/memwipe.h"

namespace hoxa
{
namespace net_utils
{
namespace http
{
namespace digest_md5
{
using md5_hex = std::array<char, 32>;

inline bool equal_no_case(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z')
      x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

// MD5 over pieces joined by ":", written as 32 lower-case hex digits. The
// pieces are hashed in place so a password is never copied.
class md5_joiner
{
public:
  md5_joiner() : m_ctx(EVP_MD_CTX_new()), m_first(true)
  {
    if (!m_ctx || EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) != 1)
    {
      EVP_MD_CTX_free(m_ctx);
      throw std::runtime_error("MD5 is not available");
    }
  }
  ~md5_joiner() { EVP_MD_CTX_free(m_ctx); }
  md5_joiner(const md5_joiner &) = delete;
  md5_joiner &operator=(const md5_joiner &) = delete;

  md5_joiner &operator<<(std::string_view piece)
  {
    if (!m_first)
      EVP_DigestUpdate(m_ctx, ":", 1);
    m_first = false;
    EVP_DigestUpdate(m_ctx, piece.data(), piece.size());
    return *this;
  }

  md5_hex finish()
  {
    std::array<std::uint8_t, 16> raw{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_ctx, raw.data(), &length);
    md5_hex out{};
    to_hex::buffer_unchecked(out.data(), {raw.data(), raw.size()});
    memwipe(raw.data(), raw.size());
    return out;
  }

private:
  EVP_MD_CTX *m_ctx;
  bool m_first;
};

inline std::string_view view(const md5_hex &hex)
{
  return {hex.data(), hex.size()};
}

} // namespace digest_md5
} // namespace http
} // namespace net_utils
} // namespace hoxa
