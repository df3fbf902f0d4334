// The binary writer: a header, then the root section body, every number
// little-endian and every count a 2-bit-tagged varint of the shortest width.
#include <cstring>

#include "hoxa/byte_slice.h"
#include "hoxa/byte_stream.h"

#include "binary_form.h"
#include "hoxa/serialization/portable_storage_bin.h"
#include "kv_log.h"

namespace hoxa::serialization::detail
{
namespace
{
// Takes bytes out by shifting, so the output is the same on hosts of either byte order: the
// uint16_t 258 goes out as 2, then 1.
template <class Stream, class T>
void put_le(Stream &out, T value)
{
  uint64_t bits = 0;
  // A floating value keeps its exact bit pattern. Converting it to an integer would drop the
  // fraction.
  if constexpr (std::is_floating_point_v<T>)
    std::memcpy(&bits, &value, sizeof(T));
  else
    bits = static_cast<std::make_unsigned_t<T>>(value);
  uint8_t bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = uint8_t(bits >> (8 * i));
  out.write(bytes, sizeof(T));
}

template <class Stream>
void put_string(Stream &out, const std::string &s)
{
  // The length goes first, so a reader needs no terminator and zero bytes inside the text survive.
  pack_varint(out, s.size());
  out.write(reinterpret_cast<const uint8_t *>(s.data()), s.size());
}

template <class Stream>
struct value_writer
{
  Stream &out;

  template <class T>
  void element(const T &v)
  {
    // Writes a value without a type byte of its own, except for a nested array, whose type byte
    // and count come from array().
    if constexpr (std::is_same_v<T, std::string>)
      put_string(out, v);
    else if constexpr (std::is_same_v<T, section>)
      pack_entry_to_buff(out, v);
    else if constexpr (std::is_same_v<T, array_entry>)
      std::visit([&](const auto &list) { array(list); }, v.base());
    else if constexpr (std::is_same_v<T, bool>)
      put_le(out, uint8_t(v ? 1 : 0));
    else
      put_le(out, v);
  }

  template <class T>
  void array(const array_entry_t<T> &list)
  {
    // The flag and element type are written once for the whole array, so elements follow bare. An
    // empty array still gets this byte and a zero count.
    const uint8_t type = type_array_flag | entry_type_of<T>();
    out.write(&type, 1);
    pack_varint(out, list.items.size());
    // The cast makes deduction see T itself, whatever item type the container yields, so that
    // element() picks the right branch.
    for (const auto &item : list.items)
      element(static_cast<const T &>(item));
  }

  template <class T>
  void entry(const T &v)
  {
    // array() writes the type byte for this kind, so writing one here as well would put two in the
    // stream.
    if constexpr (std::is_same_v<T, array_entry>)
      element(v);
    else
    {
      const uint8_t type = entry_type_of<T>();
      out.write(&type, 1);
      element(v);
    }
  }
};
}  // namespace

// The low two bits tell the width (0 to 3 for 1, 2, 4 or 8 bytes) and the value sits above them.
// That leaves 6, 14 or 30 bits in the shorter forms, hence the limits. 63 fits one byte, 252; 64
// becomes 257 in two bytes, 1 and 1.
template <class Stream>
void pack_varint(Stream &out, std::size_t value)
{
  if (value <= 63)
    put_le(out, uint8_t(value << 2));
  else if (value <= 16383)
    put_le(out, uint16_t((value << 2) | 1));
  else if (value <= 1073741823)
    put_le(out, uint32_t((value << 2) | 2));
  else if (value <= k_varint_max)
    put_le(out, uint64_t((uint64_t(value) << 2) | 3));
  else
    fail(k_category, "failed to pack varint - too big amount = " + std::to_string(value));
}

template <class Stream>
void pack_entry_to_buff(Stream &out, const section &sec)
{
  pack_varint(out, sec.entries.size());
  for (const auto &[name, entry] : sec.entries)
  {
    // A name's length is a single plain byte, not a varint, so this bound keeps the cast below
    // lossless. Names are checked as they are reached, when earlier entries are already in the
    // stream.
    if (name.size() > 254)
      fail(k_category, "storage_entry_name is too long: " + std::to_string(name.size()) + ", val: " + name);
    if (name.empty())
      fail(k_category, "storage_entry_name is empty");
    const uint8_t len = uint8_t(name.size());
    out.write(&len, 1);
    out.write(reinterpret_cast<const uint8_t *>(name.data()), name.size());
    std::visit([&](const auto &v) { value_writer<Stream>{out}.entry(v); }, entry.base());
  }
}

template <class Stream>
void write_document(Stream &out, const section &root)
{
  put_le(out, k_signature_a);
  put_le(out, k_signature_b);
  put_le(out, k_format_version);
  pack_entry_to_buff(out, root);
}

// The template bodies live in this source file, so the forms that other sources link against have
// to be instantiated here.
template void pack_varint(string_sink &, std::size_t);
template void pack_entry_to_buff(string_sink &, const section &);
template void write_document(string_sink &, const section &);
template void write_document(hoxa::byte_stream &, const section &);
}  // namespace hoxa::serialization::detail

namespace hoxa::serialization
{
void pack_varint(hoxa::byte_stream &stream, std::size_t value) { detail::pack_varint(stream, value); }

void pack_entry_to_buff(hoxa::byte_stream &stream, const section &sec) { detail::pack_entry_to_buff(stream, sec); }

bool portable_storage::store_to_binary(hoxa::byte_stream &stream)
{
  return detail::guarded("portable_storage::store_to_binary", detail::k_category, false, [&] {
    detail::write_document(stream, m_root);
    return true;
  });
}

bool portable_storage::store_to_binary(hoxa::byte_slice &target, std::size_t initial_buffer_size)
{
  return detail::guarded("portable_storage::store_to_binary", detail::k_category, false, [&] {
    // Writing to a local stream means target is assigned only after the whole document has been
    // stored. A failed store leaves it as it was.
    hoxa::byte_stream stream;
    if (initial_buffer_size)
      stream.reserve(initial_buffer_size);
    if (!store_to_binary(stream))
      return false;
    target = hoxa::byte_slice(std::move(stream), false);
    return true;
  });
}

bool portable_storage::store_to_binary(std::string &out) const
{
  return detail::guarded("portable_storage::store_to_binary", detail::k_category, false, [&] {
    detail::string_sink sink{out};
    detail::write_document(sink, m_root);
    return true;
  });
}
}  // namespace hoxa::serialization
