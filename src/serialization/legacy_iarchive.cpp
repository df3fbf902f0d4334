/*
 * Reads two kinds of Boost archive from a block of memory: the native binary form and a portable
 * form with length-prefixed integers. Both constructors set up a stream buffer over the block and
 * then read the archive header, after which the loaders pull values in stored order. Lengths of
 * strings and collections go through check_count with the bytes left before memory is reserved for
 * them.
 */
#include "serialization/legacy_iarchive.h"

#include <cstring>

#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iarchive.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>

namespace serialization
{
namespace legacy
{
void throw_input_stream_error()
{
  boost::serialization::throw_exception(
      boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error));
}

// impl is handed m_buf, so span_holder has to be built first; the base list of the class decides
// that, not the order written here.
binary_iarchive::binary_iarchive(const void *data, std::size_t size)
    : span_holder(data, size), impl(m_buf, 0)
{
  init(0);
}

void binary_iarchive::load_override(boost::serialization::collection_size_type &t)
{
  impl::load_override(t);
  check_count(t, bytes_left());
}

void binary_iarchive::load(bool &t)
{
  unsigned char b = 0;
  load_binary(&b, 1);
  // Goes through a byte, because a bool holding a value other than 0 or 1 is undefined behaviour.
  t = b != 0;
}

void binary_iarchive::load(std::string &s)
{
  std::size_t n = 0;
  impl::load(n);
  check_count(n, bytes_left());
  s.resize(n);
  if (n)
    load_binary(&s[0], n);
}

portable_iarchive::portable_iarchive(const void *data, std::size_t size)
    : span_holder(data, size), primitive(m_buf, true), archive(0)
{
  init();
}

void portable_iarchive::init()
{
  std::string signature;
  load(signature);
  if (signature != boost::archive::BOOST_ARCHIVE_SIGNATURE())
    boost::serialization::throw_exception(
        boost::archive::archive_exception(boost::archive::archive_exception::invalid_signature));
  // Read and dropped: rules tied to the library version follow this reader's
  // own, and files from newer writers are still tried.
  boost::archive::library_version_type ignored;
  load(ignored);
  unsigned char flags = 0;
  load_binary(&flags, 1);
  // Set before the content is read. The header's string length, 22, fits in one byte, where order
  // makes no difference.
  m_big_endian = (flags & 0x40) != 0;
}

// A signed length byte, then that many bytes of magnitude; length zero means 0. Length 2 with 2C
// 01 in little-endian order gives 300, and length -1 with 05 gives -5. width must not exceed 8,
// the size of the buffer.
std::int64_t portable_iarchive::load_integer(std::size_t width)
{
  signed char len = 0;
  load_binary(&len, 1);
  if (len == 0)
    return 0;
  const bool negative = len < 0;
  const std::size_t size = negative ? static_cast<std::size_t>(-static_cast<int>(len)) : static_cast<std::size_t>(len);
  if (size > width)
    boost::serialization::throw_exception(boost::archive::portable_binary_iarchive_exception());
  unsigned char bytes[8] = {};
  load_binary(bytes, size);
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i)
  {
    const std::size_t shift = m_big_endian ? (size - 1 - i) : i;
    v |= static_cast<std::uint64_t>(bytes[i]) << (8 * shift);
  }
  if (negative)
    v = ~v + 1;
  return static_cast<std::int64_t>(v);
}

void portable_iarchive::load_override(boost::serialization::collection_size_type &t)
{
  load(t);
  check_count(t, bytes_left());
}

void portable_iarchive::load(std::string &s)
{
  // A negative length turns into a huge number, -1 into 2^64 - 1, for check_count to weigh against
  // the bytes left.
  const std::uint64_t n = static_cast<std::uint64_t>(load_integer(8));
  check_count(n, bytes_left());
  s.resize(static_cast<std::size_t>(n));
  if (n)
    load_binary(&s[0], static_cast<std::size_t>(n));
}

void portable_iarchive::load(boost::archive::class_name_type &t)
{
  std::string name;
  load(name);
  // Leaves room for the terminating zero.
  if (name.size() > BOOST_SERIALIZATION_MAX_KEY_SIZE - 1)
    boost::serialization::throw_exception(
        boost::archive::archive_exception(boost::archive::archive_exception::invalid_class_name));
  std::memcpy(t, name.data(), name.size());
  t.t[name.size()] = '\0';
}
} // namespace legacy
} // namespace serialization

namespace boost
{
namespace archive
{
// Boost's member bodies come from the .ipp files included above, so these lines emit them for the
// two readers.
template class basic_binary_iprimitive<::serialization::legacy::binary_iarchive, char, std::char_traits<char>>;
template class basic_binary_iarchive<::serialization::legacy::binary_iarchive>;
template class binary_iarchive_impl<::serialization::legacy::binary_iarchive, char, std::char_traits<char>>;
template class detail::archive_serializer_map<::serialization::legacy::binary_iarchive>;
template class basic_binary_iprimitive<::serialization::legacy::portable_iarchive, char, std::char_traits<char>>;
template class basic_binary_iarchive<::serialization::legacy::portable_iarchive>;
template class detail::archive_serializer_map<::serialization::legacy::portable_iarchive>;
} // namespace archive
} // namespace boost
