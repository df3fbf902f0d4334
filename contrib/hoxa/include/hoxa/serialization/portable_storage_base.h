// The key-value tree: sections of named entries, typed values and typed lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace hoxa::serialization
{
struct section;
struct array_entry;
struct storage_entry;

// One typed list with a single read cursor. The cursor is an index so that it
// never dangles; a list whose cursor stands at its end stays exhausted when
// items are appended, so a freshly read or copied array reads as done until a
// walk restarts it with get_first_item.
template <class T>
struct array_entry_t
{
  using container_type = std::conditional_t<std::is_same_v<T, bool>, std::deque<bool>, std::vector<T>>;
  using value_type = T;

  container_type items;
  std::size_t cursor = 0;

  array_entry_t() = default;
  array_entry_t(const array_entry_t &other) : items(other.items), cursor(items.size()) {}
  array_entry_t(array_entry_t &&) noexcept = default;
  array_entry_t &operator=(const array_entry_t &other)
  {
    if (this != &other)
    {
      items = other.items;
      cursor = items.size();
    }
    return *this;
  }
  array_entry_t &operator=(array_entry_t &&) noexcept = default;

  T *get_first_item()
  {
    cursor = 0;
    return get_next_item();
  }
  T *get_next_item()
  {
    if (cursor >= items.size())
      return nullptr;
    return &items[cursor++];
  }
  T &insert_first_item(T &&value)
  {
    items.clear();
    cursor = 0;
    return insert_next_item(std::move(value));
  }
  T &insert_next_item(T &&value)
  {
    const bool exhausted = cursor >= items.size();
    items.push_back(std::move(value));
    if (exhausted)
      cursor = items.size();
    return items.back();
  }
  void reserve(std::size_t n)
  {
    if constexpr (!std::is_same_v<T, bool>)
      items.reserve(n);
  }
};

// Positions 0 and 12 are both lists of sections and are treated alike.
using array_entry_base =
    std::variant<array_entry_t<section>, array_entry_t<uint64_t>, array_entry_t<uint32_t>, array_entry_t<uint16_t>,
                 array_entry_t<uint8_t>, array_entry_t<int64_t>, array_entry_t<int32_t>, array_entry_t<int16_t>,
                 array_entry_t<int8_t>, array_entry_t<double>, array_entry_t<bool>, array_entry_t<std::string>,
                 array_entry_t<section>, array_entry_t<array_entry>>;

struct array_entry : array_entry_base
{
  using array_entry_base::array_entry_base;
  array_entry() = default;
  array_entry_base &base() { return *this; }
  const array_entry_base &base() const { return *this; }
  bool is_section_list() const { return index() == 0 || index() == 12; }
  // Either list of sections; null for any other element type.
  array_entry_t<section> *sections()
  {
    if (index() == 0)
      return &std::get<0>(base());
    if (index() == 12)
      return &std::get<12>(base());
    return nullptr;
  }
};

struct section
{
  std::map<std::string, storage_entry> entries;
};

using storage_entry_base = std::variant<uint64_t, uint32_t, uint16_t, uint8_t, int64_t, int32_t, int16_t, int8_t,
                                        double, bool, std::string, section, array_entry>;

struct storage_entry : storage_entry_base
{
  using storage_entry_base::storage_entry_base;
  storage_entry() = default;
  storage_entry_base &base() { return *this; }
  const storage_entry_base &base() const { return *this; }
};

// The stored kind of a C++ value: integers by width and signedness (so that
// unsigned long long and unsigned long are one kind), the rest as they are.
template <class T, class = void>
struct storage_kind
{
  using type = T;
};
template <class T>
struct storage_kind<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
  using type = std::conditional_t<
      std::is_signed_v<T>,
      std::conditional_t<sizeof(T) == 1, int8_t,
                         std::conditional_t<sizeof(T) == 2, int16_t, std::conditional_t<sizeof(T) == 4, int32_t, int64_t>>>,
      std::conditional_t<sizeof(T) == 1, uint8_t,
                         std::conditional_t<sizeof(T) == 2, uint16_t,
                                            std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>>;
};
template <class T>
using storage_kind_t = typename storage_kind<std::decay_t<T>>::type;

template <class T, class V>
struct variant_index;
template <class T, class... Ts>
struct variant_index<T, std::variant<Ts...>>
{
  static constexpr std::size_t find()
  {
    constexpr bool matches[] = {std::is_same_v<T, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i)
      if (matches[i])
        return i;
    return sizeof...(Ts);
  }
  static constexpr std::size_t value = find();
};

// Position of a value kind in storage_entry.
template <class T>
inline constexpr std::size_t entry_index_v = variant_index<T, storage_entry_base>::value;
// Position of the list of T in array_entry; lists of sections are made at 12.
template <class T>
inline constexpr std::size_t array_index_v =
    std::is_same_v<T, section> ? 12 : variant_index<array_entry_t<T>, array_entry_base>::value;

template <class T>
storage_entry make_entry(T &&value)
{
  using K = storage_kind_t<T>;
  if constexpr (std::is_same_v<K, storage_entry>)
    return storage_entry(std::forward<T>(value));
  else
    return storage_entry(std::in_place_index<entry_index_v<K>>, K(std::forward<T>(value)));
}

// Runs a typed read through the stored kind of T (an unsigned long reads as
// uint64_t), converting back afterwards.
template <class T, class F>
auto read_as_kind(T &value, F &&read)
{
  using K = storage_kind_t<T>;
  if constexpr (std::is_same_v<K, T>)
    return read(value);
  else
  {
    K tmp = static_cast<K>(value);
    auto result = read(tmp);
    value = static_cast<T>(tmp);
    return result;
  }
}

template <class T>
array_entry make_array()
{
  return array_entry(std::in_place_index<array_index_v<T>>);
}
}  // namespace hoxa::serialization
