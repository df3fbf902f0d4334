// Variants: one tag byte naming the alternative, then the alternative; in
// JSON an object with one field named after the alternative.
#pragma once

#include <cstdint>
#include <utility>
#include <variant>

#include "serialization/serialization.h"

namespace serialization
{
// Specialised per alternative by the code that owns the variant type:
// `binary` is the tag byte, `json` the field name.
template <class T> struct variant_tag;

template <class A> struct variant_write_visitor
{
  A &ar;

  template <class T> bool operator()(T &value) const
  {
    bool ok;
    if constexpr (A::is_json)
    {
      ar.begin_object();
      ar.tag(variant_tag<T>::json);
      ok = do_serialize(ar, value);
      ar.end_object();
    }
    else
    {
      ar.write_variant_tag(variant_tag<T>::binary);
      ok = do_serialize(ar, value);
    }
    return ok;
  }
};

template <class A> struct variant_reader
{
  template <class T, class V> static bool read_as(A &ar, V &v)
  {
    T value{};
    if (!do_serialize(ar, value))
      return false;
    v = std::move(value);
    return true;
  }

  template <class... Ts> static bool read(A &ar, std::variant<Ts...> &v)
  {
    std::uint8_t t = 0;
    ar.read_variant_tag(t);
    if (!ar.good())
      return false;
    bool found = false;
    bool ok = false;
    ((!found && t == variant_tag<Ts>::binary ? (found = true, ok = read_as<Ts>(ar, v)) : false), ...);
    if (!found)
      ar.set_fail();
    return ok && ar.good();
  }
};

template <class A, class... Ts> bool do_serialize(A &ar, std::variant<Ts...> &v)
{
  if constexpr (A::is_saving)
  {
    const bool ok = std::visit(variant_write_visitor<A>{ar}, v);
    if (!ok)
      ar.set_fail();
    return ok && ar.good();
  }
  else
  {
    return variant_reader<A>::read(ar, v);
  }
}
} // namespace serialization
