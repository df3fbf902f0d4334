// The binary reader. Every read is bounds-checked, budgets are charged and
// element counts checked against the unread bytes before anything is
// allocated, and a depth counter bounds how far the reading operations nest.
#include <cstring>
#include <limits>
#include <sstream>

#include "binary_form.h"
#include "hoxa/span.h"
#include "hoxa/serialization/portable_storage.h"
#include "hoxa/serialization/portable_storage_bin.h"
#include "kv_log.h"

namespace hoxa::serialization::detail
{
namespace
{
class throwable_buffer_reader
{
public:
  throwable_buffer_reader(const uint8_t *data, std::size_t size, const portable_storage::limits_t *limits)
      : m_pos(data), m_left(size)
  {
    if (limits)
    {
      m_max_objects = limits->max_objects;
      m_max_fields = limits->max_fields;
      m_max_strings = limits->max_strings;
    }
  }

  void read(section &sec)
  {
    const level lv(*this);
    sec.entries.clear();
    const uint64_t count = read_varint();
    if (m_max_fields - m_fields < count)
      fail(k_category, "Too many object fields");
    m_fields += count;
    std::string name;
    for (uint64_t i = 0; i < count; ++i)
    {
      read_sec_name(name);
      if (sec.entries.count(name))
        fail(k_category, "duplicate key: " + name);
      storage_entry entry = load_storage_entry();
      sec.entries.emplace(name, std::move(entry));
    }
  }

private:
  // One level of the depth counter, held while an operation runs.
  class level
  {
  public:
    explicit level(throwable_buffer_reader &r) : m_counter(r.m_depth)
    {
      if (++m_counter > k_max_nesting - 1)
      {
        --m_counter;
        fail(k_category, "Wrong blob data in portable storage: recursion limitation (" + std::to_string(k_max_nesting) +
                             ") exceeded");
      }
    }
    ~level() { --m_counter; }
    level(const level &) = delete;
    level &operator=(const level &) = delete;

  private:
    std::size_t &m_counter;
  };

  void read_raw(void *dst, std::size_t n)
  {
    const level lv(*this);
    if (n > m_left)
      fail(k_category, " attempt to read " + std::to_string(n) + " bytes from buffer with " + std::to_string(m_left) +
                           " bytes remained");
    std::memcpy(dst, m_pos, n);
    m_pos += n;
    m_left -= n;
  }

  template <class T>
  void read_pod(T &value)
  {
    const level lv(*this);
    uint8_t bytes[sizeof(T)];
    read_raw(bytes, sizeof(T));
    uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bits |= uint64_t(bytes[i]) << (8 * i);
    if constexpr (std::is_floating_point_v<T>)
      std::memcpy(&value, &bits, sizeof(T));
    else
      value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
  }

  template <class T>
  T read_number()
  {
    const level lv(*this);
    T value{};
    read_pod(value);
    return value;
  }

  void read_bool(bool &value)
  {
    const level lv(*this);
    uint8_t byte = 0;
    read_raw(&byte, 1);
    if (byte > 1)
      fail(k_category, "Invalid bool value " + std::to_string(byte));
    value = byte == 1;
  }

  uint64_t read_varint()
  {
    const level lv(*this);
    if (m_left == 0)
      fail(k_category, "empty buff, expected place for varint");
    switch (*m_pos & 3)
    {
      case 0: return read_number<uint8_t>() >> 2;
      case 1: return read_number<uint16_t>() >> 2;
      case 2: return read_number<uint32_t>() >> 2;
      default: return read_number<uint64_t>() >> 2;
    }
  }

  void read_string(std::string &s)
  {
    const level lv(*this);
    const uint64_t len = read_varint();
    if (len > k_max_string_size)
      fail(k_category, "to big string len value in storage: " + std::to_string(len));
    if (len > m_left)
      fail(k_category, "string len count value " + std::to_string(len) + " goes out of remain storage len " +
                           std::to_string(m_left));
    s.assign(reinterpret_cast<const char *>(m_pos), len);
    m_pos += len;
    m_left -= len;
  }

  std::string read_string_value()
  {
    const level lv(*this);
    std::string s;
    read_string(s);
    return s;
  }

  void read_sec_name(std::string &name)
  {
    const level lv(*this);
    uint8_t len = 0;
    read_pod(len);
    if (len == 0)
      fail(k_category, "Section name is missing");
    name.resize(len);
    read_raw(name.data(), len);
  }

  storage_entry load_storage_entry()
  {
    const level lv(*this);
    uint8_t type = 0;
    read_pod(type);
    if (type & type_array_flag)
      return load_storage_array_entry(type);
    switch (type)
    {
      case type_int64: return read_se<int64_t>();
      case type_int32: return read_se<int32_t>();
      case type_int16: return read_se<int16_t>();
      case type_int8: return read_se<int8_t>();
      case type_uint64: return read_se<uint64_t>();
      case type_uint32: return read_se<uint32_t>();
      case type_uint16: return read_se<uint16_t>();
      case type_uint8: return read_se<uint8_t>();
      case type_double: return read_se<double>();
      case type_string: return read_se<std::string>();
      case type_bool: return read_se<bool>();
      case type_object: return read_se<section>();
      case type_array: return read_se<array_entry>();
      default: fail(k_category, "unknown entry_type code = " + std::to_string(type));
    }
  }

  template <class T>
  storage_entry read_se()
  {
    const level lv(*this);
    if constexpr (std::is_same_v<T, std::string>)
    {
      if (m_strings >= m_max_strings)
        fail(k_category, "Too many strings");
      ++m_strings;
      return make_entry(read_string_value());
    }
    else if constexpr (std::is_same_v<T, section>)
    {
      if (m_objects >= m_max_objects)
        fail(k_category, "Too many objects");
      ++m_objects;
      storage_entry entry = make_entry(section());
      read(std::get<section>(entry.base()));
      return entry;
    }
    else if constexpr (std::is_same_v<T, array_entry>)
    {
      uint8_t type = 0;
      read_pod(type);
      if (!(type & type_array_flag))
        fail(k_category, "wrong type sequenses");
      return load_storage_array_entry(type);
    }
    else if constexpr (std::is_same_v<T, bool>)
    {
      bool value = false;
      read_bool(value);
      return make_entry(value);
    }
    else
    {
      T value{};
      read_pod(value);
      return make_entry(value);
    }
  }

  storage_entry load_storage_array_entry(uint8_t type)
  {
    const level lv(*this);
    const uint8_t code = type & 0x7F;
    switch (code)
    {
      case type_int64: return read_ae<int64_t>(8);
      case type_int32: return read_ae<int32_t>(4);
      case type_int16: return read_ae<int16_t>(2);
      case type_int8: return read_ae<int8_t>(1);
      case type_uint64: return read_ae<uint64_t>(8);
      case type_uint32: return read_ae<uint32_t>(4);
      case type_uint16: return read_ae<uint16_t>(2);
      case type_uint8: return read_ae<uint8_t>(1);
      case type_double: return read_ae<double>(8);
      case type_string: return read_ae<std::string>(2);
      case type_bool: return read_ae<bool>(1);
      case type_object: return read_ae<section>(1);
      case type_array: return read_ae<array_entry>(1);
      default: fail(k_category, "unknown entry_type code = " + std::to_string(code));
    }
  }

  void charge(uint64_t count, uint64_t &used, uint64_t limit, const char *message)
  {
    if (count > limit - used)
      fail(k_category, message);
    used += count;
  }

  template <class T>
  storage_entry read_ae(std::size_t min_width)
  {
    const level lv(*this);
    const uint64_t count = read_varint();
    if (count > m_left / min_width)
      fail(k_category, "Size sanity check failed");
    if constexpr (std::is_same_v<T, section>)
      charge(count, m_objects, m_max_objects, "Too many objects");
    if constexpr (std::is_same_v<T, std::string>)
      charge(count, m_strings, m_max_strings, "Too many strings");
    array_entry_t<T> list;
    if constexpr (!std::is_same_v<T, array_entry>)
      list.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
      list.items.push_back(read_element<T>());
    list.cursor = list.items.size();
    return storage_entry(std::in_place_index<entry_index_v<array_entry>>,
                         array_entry(std::in_place_index<array_index_v<T>>, std::move(list)));
  }

  template <class T>
  T read_element()
  {
    const level lv(*this);
    T value{};
    if constexpr (std::is_same_v<T, std::string>)
      read_string(value);
    else if constexpr (std::is_same_v<T, section>)
      read(value);
    else if constexpr (std::is_same_v<T, bool>)
      read_bool(value);
    else if constexpr (std::is_same_v<T, array_entry>)
    {
      const level inner(*this);
      fail(k_category, "Reading array entry is not supported");
    }
    else
      read_pod(value);
    return value;
  }

  const uint8_t *m_pos;
  std::size_t m_left;
  std::size_t m_depth = 0;
  uint64_t m_objects = 0;
  uint64_t m_fields = 0;
  uint64_t m_strings = 0;
  uint64_t m_max_objects = std::numeric_limits<uint64_t>::max();
  uint64_t m_max_fields = std::numeric_limits<uint64_t>::max();
  uint64_t m_max_strings = std::numeric_limits<uint64_t>::max();
};

uint32_t le32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
}  // namespace

bool load_binary_document(section &root, const uint8_t *data, std::size_t size,
                          const portable_storage::limits_t *limits, std::string *what)
{
  root.entries.clear();
  std::ostringstream refusal;
  if (size < sizeof(storage_block_header))
    refusal << "portable_storage: wrong binary format, packet size = " << size
            << " less than expected sizeof(storage_block_header)=" << sizeof(storage_block_header);
  else if (le32(data) != k_signature_a || le32(data + 4) != k_signature_b)
    refusal << "portable_storage: wrong binary format - signature mismatch";
  else if (data[8] != k_format_version)
    refusal << "portable_storage: wrong binary format - unknown format ver = " << unsigned(data[8]);
  if (!refusal.str().empty())
  {
    MLOG_ERROR(k_category, refusal.str());
    if (what)
      *what = refusal.str();
    return false;
  }
  try
  {
    if (size == sizeof(storage_block_header))
      throw std::runtime_error("throwable_buffer_reader: sz==0");
    throwable_buffer_reader reader(data + sizeof(storage_block_header), size - sizeof(storage_block_header), limits);
    reader.read(root);
    return true;
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(k_category, "Exception at [portable_storage::load_from_binary], what=" << e.what());
    if (what)
      *what = e.what();
  }
  catch (...)
  {
    MLOG_ERROR(k_category, "Exception at [portable_storage::load_from_binary], generic exception \"...\"");
    if (what)
      *what = "generic exception";
  }
  return false;
}
}  // namespace hoxa::serialization::detail

namespace hoxa::serialization
{
bool portable_storage::load_from_binary(hoxa::span<const uint8_t> source, const limits_t *limits)
{
  return detail::load_binary_document(m_root, source.data(), source.size(), limits, nullptr);
}

bool portable_storage::load_from_binary(std::string_view source, const limits_t *limits)
{
  return binary::load_from_binary(source, *this, limits, nullptr);
}

namespace binary
{
bool load_from_binary(std::string_view source, portable_storage &stg, const portable_storage::limits_t *limits,
                      std::string *what)
{
  return detail::load_binary_document(stg.root(), reinterpret_cast<const uint8_t *>(source.data()), source.size(),
                                      limits, what);
}
}  // namespace binary
}  // namespace hoxa::serialization
