// Command-line options declared as descriptors, registered once with their
// defaults and read back; the standard "help" and "version" switches; yes/no answers.
#pragma once

#include <array>
#include <boost/lexical_cast.hpp>
#include <boost/program_options/options_description.hpp>
#include <boost/program_options/value_semantic.hpp>
#include <boost/program_options/variables_map.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "logging/log.h"

namespace command_line
{
bool is_yes(const std::string &str);
bool is_no(const std::string &str);

// Declared without a body, so a combination that has no specialisation below, such as both
// required and dependent, does not compile.
template <typename T, bool required = false, bool dependent = false, int NUM_DEPS = 1>
struct arg_descriptor;

template <typename T>
struct arg_descriptor<T, false>
{
  typedef T value_type;

  const char *name;
  const char *description;
  T default_value;
  // When set, an option missing from the command line gets no value at all: has_arg reports false,
  // and get_arg throws because there is nothing to convert.
  bool not_use_default;
};

template <typename T>
struct arg_descriptor<T, true>
{
  // A switch always has a value, false when it is not given, so requiring one would mean nothing.
  static_assert(!std::is_same<T, bool>::value, "Boolean switch can't be required");
  typedef T value_type;

  const char *name;
  const char *description;
};

// A value derived from other switches: the rule gets their values, whether the
// option's own value is its default, and that value.
template <typename T, int NUM_DEPS>
struct arg_descriptor<T, false, true, NUM_DEPS>
{
  typedef T value_type;

  const char *name;
  const char *description;
  T default_value;
  // Not owned, so the switches must outlive this descriptor. Their order is the order of the flags
  // passed to depf.
  std::array<const arg_descriptor<bool, false> *, NUM_DEPS> ref;
  std::function<T(std::array<bool, NUM_DEPS>, bool, T)> depf;
  bool not_use_default;
};

namespace detail
{
// Where "Argument already exists: " is logged, by kind of option.
template <typename T, bool required, bool dependent, int NUM_DEPS>
constexpr const char *duplicate_category()
{
  if (dependent)
    return NUM_DEPS == 3 ? "net" : "net.http";
  if (std::is_same<T, std::uint32_t>::value)
    return "default";
  if (std::is_same<T, std::uint16_t>::value)
    return "serialization";
  // Strings and string lists are class types too, so they are excluded here and fall through to
  // the last return.
  if (std::is_class<T>::value && !std::is_same<T, std::string>::value &&
      !std::is_same<T, std::vector<std::string>>::value)
    return "net";
  return "net.http";
}

std::string join_dependent_help(const std::string &first, const std::vector<std::string> &variants,
                                const std::vector<const char *> &names);

template <typename T>
std::string as_text(const T &value)
{
  return boost::lexical_cast<std::string>(value);
}
}  // namespace detail

template <typename T>
boost::program_options::typed_value<T, char> *make_semantic(const arg_descriptor<T, true> &)
{
  // Boost reports a missing required option when the parsed map is notified, not while the command
  // line is parsed.
  return boost::program_options::value<T>()->required();
}

template <typename T>
boost::program_options::typed_value<T, char> *make_semantic(const arg_descriptor<T, false> &arg)
{
  auto semantic = boost::program_options::value<T>();
  if (!arg.not_use_default)
    semantic->default_value(arg.default_value);
  return semantic;
}

// The help text lists what the rule gives with no switch set, then with one switch at a time. If
// the rule yields 1 by default, 2 for switch a and 3 for switch b, it reads "1, 2 if 'a', 3 if
// 'b'".
template <typename T, int NUM_DEPS>
boost::program_options::typed_value<T, char> *make_semantic(const arg_descriptor<T, false, true, NUM_DEPS> &arg)
{
  auto semantic = boost::program_options::value<T>();
  if (!arg.not_use_default)
  {
    std::array<bool, NUM_DEPS> flags{};
    std::vector<std::string> variants;
    std::vector<const char *> names;
    // Must be computed before the loop, while the flags are all still false; the loop fills them
    // with the switches' own defaults.
    const std::string plain = detail::as_text(arg.depf(flags, true, arg.default_value));
    for (int i = 0; i < NUM_DEPS; ++i)
    {
      std::array<bool, NUM_DEPS> only{};
      only[i] = true;
      variants.push_back(detail::as_text(arg.depf(only, true, arg.default_value)));
      names.push_back(arg.ref[i]->name);
      flags[i] = arg.ref[i]->default_value;
    }
    // The first argument is the value stored when the option is not given, the second is just its
    // text for the help. The stored value uses the switches' defaults, so get_arg applies the rule
    // again with their real values.
    semantic->default_value(arg.depf(flags, true, arg.default_value),
                            detail::join_dependent_help(plain, variants, names));
  }
  return semantic;
}

// A bool_switch takes no argument and starts as false; the descriptor's default_value is not
// consulted here.
inline boost::program_options::typed_value<bool, char> *make_semantic(const arg_descriptor<bool, false> &)
{
  return boost::program_options::bool_switch();
}

// The explicit empty text is needed because Boost would otherwise print the default through a
// stream operator, which a vector of strings lacks. As an empty list is always stored, has_arg is
// true for such an option even when the user did not give it.
inline boost::program_options::typed_value<std::vector<std::string>, char> *
make_semantic(const arg_descriptor<std::vector<std::string>, false> &)
{
  return boost::program_options::value<std::vector<std::string>>()->default_value(std::vector<std::string>(), "");
}

template <typename T, bool required, bool dependent, int NUM_DEPS>
void add_arg(boost::program_options::options_description &description,
             const arg_descriptor<T, required, dependent, NUM_DEPS> &arg, bool unique = true)
{
  // The false asks for an exact name, so an option is not mistaken for a longer one that starts
  // the same way. The first registration is kept, and passing unique as false makes a repeat
  // silent.
  if (description.find_nothrow(arg.name, false) != nullptr)
  {
    // The extra parentheses around the category keep the macro from splitting its template
    // arguments at the commas.
    if (unique)
      MLOG_ERROR((detail::duplicate_category<T, required, dependent, NUM_DEPS>()),
                 "Argument already exists: " << arg.name);
    return;
  }
  description.add_options()(arg.name, make_semantic(arg), arg.description);
}

template <typename T, bool required>
bool has_arg(const boost::program_options::variables_map &vm, const arg_descriptor<T, required> &arg)
{
  static_assert(!std::is_same<T, bool>::value, "has_arg is meaningless for a switch");
  const auto found = vm.find(arg.name);
  // A value that came from a default counts as present; is_arg_defaulted tells the two apart.
  return found != vm.end() && !found->second.empty();
}

template <typename T, bool required, bool dependent, int NUM_DEPS>
bool is_arg_defaulted(const boost::program_options::variables_map &vm,
                      const arg_descriptor<T, required, dependent, NUM_DEPS> &arg)
{
  return vm[arg.name].defaulted();
}

template <typename T, bool required>
T get_arg(const boost::program_options::variables_map &vm, const arg_descriptor<T, required> &arg)
{
  return vm[arg.name].template as<T>();
}

// Reads the real switch values and leaves the decision to the rule. The defaulted flag lets the
// rule keep a value the user typed, even one equal to the default.
template <typename T, int NUM_DEPS>
T get_arg(const boost::program_options::variables_map &vm, const arg_descriptor<T, false, true, NUM_DEPS> &arg)
{
  std::array<bool, NUM_DEPS> flags;
  for (int i = 0; i < NUM_DEPS; ++i)
    flags[i] = get_arg(vm, *arg.ref[i]);
  return arg.depf(flags, is_arg_defaulted(vm, arg), vm[arg.name].template as<T>());
}

extern const arg_descriptor<bool> arg_help;
extern const arg_descriptor<bool> arg_version;
}  // namespace command_line
