/*
 * Recognises yes and no answers in English or in translation, builds the help text for defaults
 * that depend on other switches, and defines the shared help and version switches.
 */
#include "common/command_line.h"

#include <boost/algorithm/string/predicate.hpp>

#include "common/i18n.h"

namespace command_line
{
namespace
{
const char *tr(const char *text)
{
  return i18n_translate(text, "command_line");
}

// The letter must be lowercase ASCII, since its capital is computed from it. Single letters are
// not translated, but whole words are, and their case is ignored.
bool is_answer(const std::string &str, char letter, const char *word)
{
  if (str.size() == 1 && (str[0] == letter || str[0] == letter - 'a' + 'A'))
    return true;
  return boost::algorithm::iequals(str, word) || boost::algorithm::iequals(str, tr(word));
}
}  // namespace

bool is_yes(const std::string &str)
{
  return is_answer(str, 'y', "yes");
}

bool is_no(const std::string &str)
{
  return is_answer(str, 'n', "no");
}

std::string detail::join_dependent_help(const std::string &first, const std::vector<std::string> &variants,
                                        const std::vector<const char *> &names)
{
  std::string help = first;
  // Both lists are read by the same index, so names needs an entry for each variant.
  for (std::size_t i = 0; i < variants.size(); ++i)
    help += ", " + variants[i] + " if '" + names[i] + "'";
  return help;
}

const arg_descriptor<bool> arg_help = {"help", "Produce help message", false, false};
const arg_descriptor<bool> arg_version = {"version", "Output version information", false, false};
}  // namespace command_line
