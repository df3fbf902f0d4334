// Conversions between a stored kind and the kind a reader asks for: checked
// integer narrowing and re-signing, and the one text-to-number rule.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "hoxa/serialization/type_names.h"

namespace hoxa::serialization
{
// Category of the conversions that every component shares.
inline constexpr const char *k_shared_conversion_category = "net.http";

namespace detail
{
[[noreturn]] void throw_negative_to_unsigned(const char *category);
[[noreturn]] void throw_out_of_range(const char *category, const char *prefix, const std::string &value,
                                     const std::string &type, const char *bound, const std::string &limit);
[[noreturn]] void refuse_conversion(const char *category, const std::string &from, const std::string &to);
void convert_text_to_uint64(const std::string &from, uint64_t &to);

template <class A, class B>
constexpr bool max_above()
{
  return static_cast<uintmax_t>(std::numeric_limits<A>::max()) > static_cast<uintmax_t>(std::numeric_limits<B>::max());
}
template <class A, class B>
constexpr bool lowest_below()
{
  return static_cast<intmax_t>(std::numeric_limits<A>::lowest()) < static_cast<intmax_t>(std::numeric_limits<B>::lowest());
}
template <class T>
std::string decimal(T v)
{
  return std::to_string(static_cast<std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>>(v));
}
}  // namespace detail

template <class From, class To>
void convert_int_to_uint(const From &from, To &to, const char *category = k_shared_conversion_category)
{
  static_assert(std::is_signed_v<From> && std::is_unsigned_v<To>);
  // Only the pairs that can fail above share the common category.
  const char *cat = detail::max_above<From, To>() ? k_shared_conversion_category : category;
  if (from < 0)
    detail::throw_negative_to_unsigned(cat);
  if constexpr (detail::max_above<From, To>())
    if (static_cast<uintmax_t>(from) > std::numeric_limits<To>::max())
      detail::throw_out_of_range(cat, "int value overhead: try to set value ", detail::decimal(from), type_name<To>(),
                                 " with max possible value = ", detail::decimal(std::numeric_limits<To>::max()));
  to = static_cast<To>(from);
}

template <class From, class To>
void convert_int_to_int(const From &from, To &to)
{
  static_assert(std::is_signed_v<From> && std::is_signed_v<To>);
  if constexpr (detail::lowest_below<From, To>())
    if (from < std::numeric_limits<To>::lowest())
      detail::throw_out_of_range(k_shared_conversion_category, "int value overhead: try to set value ",
                                 detail::decimal(from), type_name<To>(), " with lowest possible value = ",
                                 detail::decimal(std::numeric_limits<To>::lowest()));
  if constexpr (detail::max_above<From, To>())
    if (from > std::numeric_limits<To>::max())
      detail::throw_out_of_range(k_shared_conversion_category, "int value overhead: try to set value ",
                                 detail::decimal(from), type_name<To>(), " with max possible value = ",
                                 detail::decimal(std::numeric_limits<To>::max()));
  to = static_cast<To>(from);
}

template <class From, class To>
void convert_uint_to_any_int(const From &from, To &to)
{
  static_assert(std::is_unsigned_v<From> && std::is_integral_v<To>);
  if constexpr (detail::max_above<From, To>())
    if (static_cast<uintmax_t>(from) > static_cast<uintmax_t>(std::numeric_limits<To>::max()))
      detail::throw_out_of_range(k_shared_conversion_category, "uint value overhead: try to set value ",
                                 detail::decimal(from), type_name<To>(), " with max possible value = ",
                                 detail::decimal(std::numeric_limits<To>::max()));
  to = static_cast<To>(from);
}

// The refusal for every pair that no rule bridges, except a text read as an
// unsigned 64-bit value: decimal digits, or a UTC time stamp
// YYYY-MM-DDTHH:MM:SSZ as seconds since 1970.
template <class From, class To, bool both_integers>
struct convert_to_integral
{
  static void convert(const From &from, To &to, const char *category = k_shared_conversion_category)
  {
    if constexpr (std::is_same_v<From, std::string> && std::is_same_v<storage_kind_t<To>, uint64_t>)
    {
      uint64_t value = to;
      detail::convert_text_to_uint64(from, value);
      to = value;
    }
    else
    {
      (void)from;
      (void)to;
      detail::refuse_conversion(category, type_name<From>(), type_name<To>());
    }
  }
};

template <class T>
inline constexpr bool is_integer_kind_v = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// One conversion step from a stored value of kind S into a destination of kind T.
template <class S, class T>
void convert_value(const S &from, T &to, const char *category)
{
  if constexpr (std::is_same_v<S, T>)
    to = from;
  else if constexpr (is_integer_kind_v<S> && is_integer_kind_v<T>)
  {
    if constexpr (std::is_unsigned_v<S>)
      convert_uint_to_any_int(from, to);
    else if constexpr (std::is_unsigned_v<T>)
      convert_int_to_uint(from, to, category);
    else
      convert_int_to_int(from, to);
  }
  else
    convert_to_integral<S, T, false>::convert(from, to, category);
}

// Reads a stored value into the held destination.
template <class T>
struct get_value_visitor
{
  T &dst;
  const char *category = k_shared_conversion_category;
  template <class S>
  void operator()(const S &from) const
  {
    convert_value(from, dst, category);
  }
};

// Array walks: take the first (or next) element of whatever list the array
// holds and convert it; the cursor moves before the conversion runs. False
// when the list gives no element.
template <class T>
struct get_first_value_visitor
{
  T &target;
  const char *category = k_shared_conversion_category;
  template <class L>
  bool operator()(L &list) const
  {
    auto *item = list.get_first_item();
    if (!item)
      return false;
    convert_value(*item, target, category);
    return true;
  }
};

template <class T>
struct get_next_value_visitor
{
  T &target;
  const char *category = k_shared_conversion_category;
  template <class L>
  bool operator()(L &list) const
  {
    auto *item = list.get_next_item();
    if (!item)
      return false;
    convert_value(*item, target, category);
    return true;
  }
};
}  // namespace hoxa::serialization
