// Input archives for files written by earlier wallet versions. Heavy: include
// only from the .cpp files that read those forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <type_traits>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_binary_iarchive.hpp>
#include <boost/archive/basic_binary_iprimitive.hpp>
#include <boost/archive/binary_iarchive_impl.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/serialization/array_optimization.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>

namespace boost
{
namespace archive
{
// The portable archive's own failure; its only cause is an integer wider than
// the field it is read into.
class portable_binary_iarchive_exception : public archive_exception
{
public:
  portable_binary_iarchive_exception() : archive_exception(other_exception) {}
  const char *what() const noexcept override { return "integer cannot be represented"; }
};
} // namespace archive
} // namespace boost

namespace serialization
{
namespace legacy
{
// Read-only view of a byte span; the archives ask it how much is left so that
// no stored count can make them allocate more than the input could fill.
class span_streambuf : public std::streambuf
{
public:
  span_streambuf(const void *data, std::size_t size)
  {
    char *b = const_cast<char *>(static_cast<const char *>(data));
    setg(b, b, b + size);
  }
  std::size_t left() const { return static_cast<std::size_t>(egptr() - gptr()); }
};

struct span_holder
{
  span_holder(const void *data, std::size_t size) : m_buf(data, size) {}
  span_streambuf m_buf;
};

[[noreturn]] void throw_input_stream_error();

// Each element of every collection these files hold takes at least one byte,
// so a count above the bytes left can never be satisfied.
inline void check_count(std::uint64_t count, std::size_t left)
{
  if (count > left)
    throw_input_stream_error();
}

// Boost's native binary form, read from memory.
class binary_iarchive : private span_holder,
                        public boost::archive::binary_iarchive_impl<binary_iarchive, char, std::char_traits<char>>
{
  using impl = boost::archive::binary_iarchive_impl<binary_iarchive, char, std::char_traits<char>>;
  friend class boost::archive::detail::interface_iarchive<binary_iarchive>;
  friend class boost::archive::basic_binary_iarchive<binary_iarchive>;
  friend class boost::archive::basic_binary_iprimitive<binary_iarchive, char, std::char_traits<char>>;
  friend class boost::archive::load_access;

public:
  binary_iarchive(const void *data, std::size_t size);
  std::size_t bytes_left() const { return m_buf.left(); }

protected:
  template <class T> void load_override(T &t) { impl::load_override(t); }
  void load_override(boost::serialization::collection_size_type &t);

  template <class T> void load(T &t) { impl::load(t); }
  void load(bool &t);
  void load(std::string &s);
};

// The portable binary form: integers as a signed length byte and magnitude.
class portable_iarchive : private span_holder,
                          public boost::archive::basic_binary_iprimitive<portable_iarchive, char, std::char_traits<char>>,
                          public boost::archive::basic_binary_iarchive<portable_iarchive>
{
  using primitive = boost::archive::basic_binary_iprimitive<portable_iarchive, char, std::char_traits<char>>;
  using archive = boost::archive::basic_binary_iarchive<portable_iarchive>;
  friend class boost::archive::detail::interface_iarchive<portable_iarchive>;
  friend class boost::archive::basic_binary_iarchive<portable_iarchive>;
  friend class boost::archive::basic_binary_iprimitive<portable_iarchive, char, std::char_traits<char>>;
  friend class boost::archive::load_access;

public:
  portable_iarchive(const void *data, std::size_t size);
  std::size_t bytes_left() const { return m_buf.left(); }
  using primitive::load_binary;

protected:
  template <class T> void load_override(T &t) { archive::load_override(t); }
  void load_override(boost::serialization::collection_size_type &t);

  // Every integer, and Boost's integer wrappers, at the width of its type.
  template <class T> void load(T &t)
  {
    static_assert(!std::is_floating_point<T>::value, "no floating point in these forms");
    const std::int64_t v = load_integer(sizeof(T));
    t = T(static_cast<typename std::conditional<std::is_enum<T>::value, int, std::int64_t>::type>(v));
  }
  void load(bool &t) { t = load_integer(1) != 0; }
  void load(char &t) { load_binary(&t, 1); }
  void load(signed char &t) { load_binary(&t, 1); }
  void load(unsigned char &t) { load_binary(&t, 1); }
  void load(std::string &s);
  void load(boost::archive::class_name_type &t);
  void load(boost::archive::version_type &t) { t = boost::archive::version_type(static_cast<unsigned>(load_integer(4))); }
  void load(boost::serialization::item_version_type &t)
  {
    t = boost::serialization::item_version_type(static_cast<unsigned>(load_integer(4)));
  }
  void load(boost::archive::class_id_type &t) { t = boost::archive::class_id_type(static_cast<int>(load_integer(2))); }
  void load(boost::archive::object_id_type &t) { t = boost::archive::object_id_type(static_cast<std::size_t>(load_integer(4))); }
  void load(boost::archive::tracking_type &t) { t = boost::archive::tracking_type(load_integer(1) != 0); }
  void load(boost::serialization::collection_size_type &t)
  {
    t = boost::serialization::collection_size_type(static_cast<std::size_t>(load_integer(8)));
  }
  void load(boost::archive::library_version_type &t)
  {
    t = boost::archive::library_version_type(static_cast<std::uint16_t>(load_integer(2)));
  }

private:
  std::int64_t load_integer(std::size_t width);
  void init();
  bool m_big_endian = false;
};

} // namespace legacy
} // namespace serialization

BOOST_SERIALIZATION_REGISTER_ARCHIVE(::serialization::legacy::binary_iarchive)
BOOST_SERIALIZATION_REGISTER_ARCHIVE(::serialization::legacy::portable_iarchive)
// Vectors of plain values are a count and raw bytes in the native form.
BOOST_SERIALIZATION_USE_ARRAY_OPTIMIZATION(::serialization::legacy::binary_iarchive)
