#include "rpc_test_util.h"

#include "hoxa/serialization/parse_utils.h"

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace rpctest
{
std::string quote(const std::string &s)
{
  return "\"" + hoxa::misc_utils::parse::transform_to_escape_sequence(s) + "\"";
}

namespace
{
template <class T>
std::string scalar(const T &v)
{
  if constexpr (std::is_same_v<T, double>)
    return std::to_string(v);
  else
    return show(v);
}

std::string value_text(const hoxa::serialization::storage_entry &entry);

std::string array_text(const hoxa::serialization::array_entry &arr)
{
  return std::visit(
      [](const auto &list) {
        std::string out = "[";
        bool first = true;
        for (const auto &item : list.items)
        {
          if (!first)
            out += ',';
          first = false;
          using item_t = std::decay_t<decltype(list)>;
          using V = typename item_t::value_type;
          if constexpr (std::is_same_v<V, section>)
            out += canonical(item);
          else if constexpr (std::is_same_v<V, hoxa::serialization::array_entry>)
            out += array_text(item);
          else
            out += scalar(static_cast<const V &>(item));
        }
        return out + "]";
      },
      arr.base());
}

std::string value_text(const hoxa::serialization::storage_entry &entry)
{
  return std::visit(
      [](const auto &v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, section>)
          return canonical(v);
        else if constexpr (std::is_same_v<V, hoxa::serialization::array_entry>)
          return array_text(v);
        else
          return scalar(v);
      },
      entry.base());
}
}  // namespace

std::string canonical(const section &sec)
{
  std::string out = "{";
  bool first = true;
  for (const auto &[name, entry] : sec.entries)
  {
    if (!first)
      out += ',';
    first = false;
    out += quote(name) + ":" + value_text(entry);
  }
  return out + "}";
}

std::string canonical(const hoxa::serialization::storage_entry &entry) { return value_text(entry); }

std::string canonical_member(const std::string &json, const std::string &key)
{
  portable_storage stg;
  if (!stg.load_from_json(json))
    return "";
  auto *e = stg.find_storage_entry(key, &stg.root());
  return e ? canonical(*e) : "";
}

namespace
{
std::string run(const std::string &cmd, const std::string &input)
{
  char path[] = "/tmp/rpc_defs_check_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    throw std::runtime_error("mkstemp failed");
  close(fd);
  {
    std::ofstream in(path, std::ios::binary);
    in << input;
  }
  FILE *p = popen((cmd + " < " + path).c_str(), "r");
  std::string out;
  if (p)
  {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
      out.append(buf, n);
    pclose(p);
  }
  unlink(path);
  return out;
}
}  // namespace

std::string outside_check(const std::vector<std::string> &replies)
{
  std::string input;
  for (const auto &r : replies)
    input += r + std::string(1, '\0');
  return run(std::string(VORN_REF_PYTHON) + " " + VORN_CHECK_SCRIPT, input);
}

std::string python(const std::string &program)
{
  return run(std::string(VORN_REF_PYTHON) + " -c '" + program + "'", "");
}
}  // namespace rpctest
