// One field list per type drives the binary reader, the binary writer and the
// JSON writer alike. Every serializer returns false at the first failure;
// none throws on malformed input.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "hoxa/span.h"
#include "serialization/binary_archive.h"

namespace serialization
{
// Values written as their raw bytes, with no count.
template <class T> struct is_blob_type : std::false_type
{
};

template <class A, class T, class = void> struct has_member_serializer : std::false_type
{
};
template <class A, class T>
struct has_member_serializer<A, T, std::void_t<decltype(std::declval<T &>().do_serialize_object(std::declval<A &>()))>>
    : std::true_type
{
};

// Unsigned integers default to varints; records open an object around their
// field list (a no-op in the binary form).
template <class A, class T> bool do_serialize(A &ar, T &v)
{
  if constexpr (is_blob_type<T>::value)
  {
    ar.serialize_blob(&v, sizeof(T));
    return ar.good();
  }
  else if constexpr (std::is_same<T, bool>::value)
  {
    ar.serialize_bool(v);
    return ar.good();
  }
  else if constexpr (std::is_integral<T>::value && std::is_unsigned<T>::value)
  {
    ar.serialize_uvarint(v);
    return ar.good();
  }
  else
  {
    ar.begin_object();
    bool ok;
    if constexpr (has_member_serializer<A, T>::value)
      ok = v.do_serialize_object(ar);
    else
      ok = do_serialize_object(ar, v);
    ar.end_object();
    return ok && ar.good();
  }
}

// A varint byte count, then the bytes: the reader borrows them, refusing a
// count beyond the bytes left before anything is allocated.
inline bool read_counted_bytes(binary_archive<false> &ar, const std::uint8_t *&data, std::size_t &n)
{
  std::uint64_t count = 0;
  ar.serialize_uvarint(count);
  if (ar.remaining() < count)
  {
    ar.set_fail();
    return false;
  }
  n = static_cast<std::size_t>(count);
  data = ar.take_bytes(n);
  return ar.good();
}

inline void write_counted_bytes(binary_archive<true> &ar, const void *data, std::size_t n)
{
  ar.serialize_uvarint(std::uint64_t(n));
  ar.serialize_blob(data, n);
}

template <class A> bool do_serialize(A &ar, std::string &s)
{
  if constexpr (A::is_json)
  {
    ar.serialize_blob(s.data(), s.size());
  }
  else if constexpr (A::is_saving)
  {
    write_counted_bytes(ar, s.data(), s.size());
  }
  else
  {
    const std::uint8_t *p = nullptr;
    std::size_t n = 0;
    if (!read_counted_bytes(ar, p, n))
      return false;
    s.assign(reinterpret_cast<const char *>(p), n);
  }
  return ar.good();
}

template <class A, class T> bool field(A &ar, const char *name, T &v)
{
  ar.tag(name);
  return do_serialize(ar, v) && ar.good();
}

template <class A, class T> bool varint_field(A &ar, const char *name, T &v)
{
  static_assert(std::is_unsigned<T>::value, "varints are unsigned");
  ar.tag(name);
  ar.serialize_uvarint(v);
  return ar.good();
}

template <class A, class T> bool fixed_field(A &ar, const char *name, T &v)
{
  static_assert(std::is_unsigned<T>::value, "fixed-width fields are unsigned");
  ar.tag(name);
  ar.serialize_uint(v);
  return ar.good();
}

template <class A, class T> bool blob_field(A &ar, const char *name, T &v)
{
  ar.tag(name);
  ar.serialize_blob(&v, sizeof(T));
  return ar.good();
}

// Runs the object's serializer on an existing archive.
template <class A, class T> bool serialize(A &ar, T &v) { return do_serialize(ar, v) && ar.good(); }

// True only when the serializer succeeded and consumed every byte.
template <class T> bool parse_binary(hoxa::span<const std::uint8_t> blob, T &v)
{
  binary_archive<false> ar(blob);
  return do_serialize(ar, v) && ar.good() && ar.remaining() == 0;
}

template <class T> bool parse_binary(const std::string &blob, T &v)
{
  return parse_binary(hoxa::to_byte_span(blob), v);
}

// A failed write leaves blob empty, so partial bytes never pass for a good
// blob. The bytes go straight into blob, so a buffer kept between dumps
// keeps its capacity and is not grown again.
template <class T, class Out> bool dump_binary(const T &v, Out &blob)
{
  blob.clear();
  bool ok = false;
  try
  {
    binary_archive<true> ar(blob);
    ok = do_serialize(ar, const_cast<T &>(v)) && ar.good();
  }
  catch (...)
  {
    blob.clear();
    throw;
  }
  if (!ok)
    blob.clear();
  return ok;
}
} // namespace serialization
