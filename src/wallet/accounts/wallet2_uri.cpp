// Payment ids and payment URIs.
#include <cctype>
#include <cstring>
#include <set>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/money_format.h"
#include "hoxa/hex.h"
#include "hoxa/net/url_encoding.h"
#include "wallet/wallet2.h"

namespace tools
{
namespace
{
constexpr const char uri_scheme[] = "tavrin:";
// Less the terminating zero, so 7 for the scheme above.
constexpr std::size_t uri_scheme_size = sizeof(uri_scheme) - 1;
// URI amounts are coin units with this many decimals whatever the display
// setting, so that every reader agrees with every writer.
constexpr std::size_t uri_amount_decimals = 8;

// isspace is undefined for negative values, which a plain char can hold for non-ASCII bytes; hence
// the cast.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Converts a decimal coin amount to the smallest units without floating point: the point is
// removed and zeros are added up to 8 decimals. "1.5" becomes "15" plus seven zeros, 150000000.
// The output is written only on success.
bool parse_uri_amount(std::uint64_t &amount, const std::string &text)
{
  std::size_t first = 0, last = text.size();
  while (first < last && is_blank(text[first]))
    ++first;
  while (last > first && is_blank(text[last - 1]))
    --last;
  std::string s = text.substr(first, last - first);
  std::size_t fraction = 0;
  const std::size_t point = s.find('.');
  if (point != std::string::npos)
  {
    fraction = s.size() - point - 1;
    // Surplus zeros carry no value and are dropped, so "1.5000000000" is accepted, while
    // "0.123456789" is refused rather than rounded.
    while (fraction > uri_amount_decimals && s.back() == '0')
    {
      s.pop_back();
      --fraction;
    }
    if (fraction > uri_amount_decimals)
      return false;
    // Only the first point goes; a second one stays in the text and fails the digit test below.
    s.erase(point, 1);
  }
  // Refuses blank text and a lone "."; both ".5" and "5." still have a digit and pass.
  if (s.empty())
    return false;
  s.append(uri_amount_decimals - fraction, '0');
  std::uint64_t value = 0;
  for (const char c : s)
  {
    if (c < '0' || c > '9')
      return false;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as value * 10 + digit could wrap to a small, valid-looking amount.
    if (value > (UINT64_MAX - digit) / 10)
      return false;
    value = value * 10 + digit;
  }
  amount = value;
  return true;
}

// "=" separates a parameter's name from its value, so it may not appear raw.
std::string encode_uri_text(const std::string &text)
{
  const std::string encoded = hoxa::net_utils::conver_to_url_format(text);
  std::string out;
  out.reserve(encoded.size());
  for (const char c : encoded)
  {
    if (c == '=')
      out += "%3D";
    else
      out += c;
  }
  return out;
}

std::vector<std::string> split(const std::string &text, char separator)
{
  // Empty parts are kept and there is at least one part: "a=" gives "a" and "", and empty text
  // gives one empty string. parse_uri depends on this to notice malformed parameters.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;)
  {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos)
      return parts;
    start = at + 1;
  }
}
} // namespace

bool wallet2::parse_long_payment_id(const std::string &payment_id_str, crypto::hash &payment_id)
{
  // Parsed into a local so that the caller's value stays unchanged on failure.
  crypto::hash parsed;
  if (!hoxa::from_hex::pod(payment_id_str, parsed))
    return false;
  payment_id = parsed;
  return true;
}

bool wallet2::parse_short_payment_id(const std::string &payment_id_str, crypto::hash8 &payment_id)
{
  crypto::hash8 parsed;
  if (!hoxa::from_hex::pod(payment_id_str, parsed))
    return false;
  payment_id = parsed;
  return true;
}

bool wallet2::parse_payment_id(const std::string &payment_id_str, crypto::hash &payment_id)
{
  if (parse_long_payment_id(payment_id_str, payment_id))
    return true;
  crypto::hash8 short_id;
  if (!parse_short_payment_id(payment_id_str, short_id))
    return false;
  // The short id fills only the first 8 bytes, so the rest must be cleared for equal short ids to
  // give equal hashes.
  payment_id = crypto::hash{};
  std::memcpy(payment_id.data, short_id.data, sizeof(short_id.data));
  return true;
}

std::string wallet2::make_uri(const std::string &address, const std::string &payment_id, std::uint64_t amount,
                              const std::string &tx_description, const std::string &recipient_name,
                              std::string &error) const
{
  cryptonote::address_parse_info info;
  if (!cryptonote::get_account_address_from_str(info, nettype(), address))
  {
    error = std::string("wrong address: ") + address;
    return std::string();
  }
  // Any separate payment id is refused by the next check too; this one only gives a more exact
  // message for an address that already contains one.
  if (info.has_payment_id && !payment_id.empty())
  {
    error = "A single payment id is allowed";
    return std::string();
  }
  if (!payment_id.empty())
  {
    error = "Standalone payment id deprecated, use integrated address instead";
    return std::string();
  }

  std::string uri = uri_scheme + address;
  unsigned int n_fields = 0;
  const auto append = [&](const char *name, const std::string &value) {
    // The first field follows "?" and later ones "&". A zero amount and empty texts are left out,
    // so a URI may be just scheme and address.
    uri += (n_fields++ ? "&" : "?");
    uri += name;
    uri += "=";
    uri += value;
  };
  if (amount > 0)
    append("tx_amount", cryptonote::print_money(amount, uri_amount_decimals));
  if (!recipient_name.empty())
    append("recipient_name", encode_uri_text(recipient_name));
  if (!tx_description.empty())
    append("tx_description", encode_uri_text(tx_description));
  return uri;
}

// Outputs for parameters that the URI does not contain are left as they were, so the caller must
// set its defaults first. On failure some outputs may already be filled.
bool wallet2::parse_uri(const std::string &uri, std::string &address, std::string &payment_id, std::uint64_t &amount,
                        std::string &tx_description, std::string &recipient_name,
                        std::vector<std::string> &unknown_parameters, std::string &error) const
{
  if (uri.compare(0, uri_scheme_size, uri_scheme) != 0 || uri.size() < uri_scheme_size)
  {
    error = std::string("URI has wrong scheme (expected \"") + uri_scheme + "\"): " + uri;
    return false;
  }

  const std::string remainder = uri.substr(uri_scheme_size);
  const std::size_t question = remainder.find('?');
  // Without a "?" the position is npos, and substr then takes the whole remainder as the address.
  address = remainder.substr(0, question);

  cryptonote::address_parse_info info;
  if (!cryptonote::get_account_address_from_str(info, nettype(), address))
  {
    error = std::string("URI has wrong address: ") + address;
    return false;
  }
  if (question == std::string::npos)
    return true;
  const std::string body = remainder.substr(question + 1);
  if (body.empty())
    return true;

  std::set<std::string> have_arg;
  for (const std::string &arg : split(body, '&'))
  {
    const std::vector<std::string> kv = split(arg, '=');
    // Exactly one "=" is required: "a" gives one part and "a=b=c" three, both refused. A trailing
    // "&" leaves an empty argument, which is refused too.
    if (kv.size() != 2)
    {
      error = std::string("URI has wrong parameter: ") + arg;
      return false;
    }
    // Repeated names are refused for unknown parameters as well, since the name is recorded before
    // it is recognised.
    if (!have_arg.insert(kv[0]).second)
    {
      error = std::string("URI has more than one instance of " + kv[0]);
      return false;
    }

    // Names are matched exactly. An argument that matches none goes whole and still encoded to
    // unknown_parameters and does not fail the parse.
    if (kv[0] == "tx_amount")
    {
      amount = 0;
      if (!parse_uri_amount(amount, kv[1]))
      {
        error = std::string("URI has invalid amount: ") + kv[1];
        return false;
      }
    }
    else if (kv[0] == "tx_payment_id")
    {
      if (info.has_payment_id)
      {
        error = "Separate payment id given with an integrated address";
        return false;
      }
      // The hash serves only to validate; the caller receives the original text. Short ids are not
      // accepted here.
      crypto::hash hash;
      if (!parse_long_payment_id(kv[1], hash))
      {
        error = "Invalid payment id: " + kv[1];
        return false;
      }
      payment_id = kv[1];
    }
    else if (kv[0] == "recipient_name")
      recipient_name = hoxa::net_utils::convert_from_url_format(kv[1]);
    else if (kv[0] == "tx_description")
      tx_description = hoxa::net_utils::convert_from_url_format(kv[1]);
    else
      unknown_parameters.push_back(arg);
  }
  return true;
}
} // namespace tools
