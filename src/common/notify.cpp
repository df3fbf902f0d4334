#include "common/notify.h"

#include <cstdarg>
#include <stdexcept>

#include "common/spawn.h"
#include "hoxa/file_io_utils.h"
#include "logging/log.h"

namespace tools
{
namespace
{
constexpr const char *category = "notify";

[[noreturn]] void fail(const std::string &text)
{
  MLOG_ERROR(category, text);
  throw std::runtime_error{text};
}

std::vector<std::string> split_words(const std::string &command)
{
  std::vector<std::string> words(1);
  bool in_separator = false;
  for (const char c : command)
  {
    if (c == ' ' || c == '\t')
    {
      if (!in_separator)
        words.emplace_back();
      in_separator = true;
      continue;
    }
    in_separator = false;
    words.back() += c;
  }
  return words;
}

void replace(std::vector<std::string> &words, const std::string &tag, const std::string &value)
{
  if (tag.empty())
    return;
  for (std::string &word : words)
  {
    if (word.empty())
      continue;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = word.find(tag, from)) != std::string::npos; from = at + tag.size())
      out.append(word, from, at - from).append(value);
    out.append(word, from, std::string::npos);
    word.swap(out);
  }
}
}  // namespace

Notify::Notify(const char *command)
{
  if (!command)
    fail("Null spec");

  args = split_words(command);
  if (args.empty())
    fail("Failed to parse spec");
  if (std::string(command).find_first_of("'\"\\") != std::string::npos)
    MLOG_WARNING(category, "A notification spec contains a quote or backslash: note that these are handled "
                           "verbatim, which may not be the intent");
  filename = args[0];
  if (!hoxa::file_io_utils::is_file_exist(filename))
    fail("File not found: " + filename);
}

int Notify::notify(const char *tag, const char *value, ...) const
{
  std::vector<std::string> words = args;
  replace(words, tag, value);

  va_list pairs;
  va_start(pairs, value);
  while (const char *next_tag = va_arg(pairs, const char *))
  {
    const char *next_value = va_arg(pairs, const char *);
    replace(words, next_tag, next_value);
  }
  va_end(pairs);

  return spawn(filename.c_str(), words, false);
}
}  // namespace tools
