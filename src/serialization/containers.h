// Containers, pairs and maps: a varint count, then the elements. A count
// larger than the bytes left is refused before anything is allocated.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "serialization/serialization.h"

namespace serialization
{
template <class K, class V, class... R> class serializable_map : public std::map<K, V, R...>
{
public:
  using std::map<K, V, R...>::map;
};
template <class K, class V, class... R> class serializable_unordered_map : public std::unordered_map<K, V, R...>
{
public:
  using std::unordered_map<K, V, R...>::unordered_map;
};
template <class K, class V, class... R>
class serializable_unordered_multimap : public std::unordered_multimap<K, V, R...>
{
public:
  using std::unordered_multimap<K, V, R...>::unordered_multimap;
};

// Wallet records can be far larger in memory than on the wire, so a list of
// them reserves by their in-memory size instead of by the bytes left.
template <class T> struct is_wallet_record : std::false_type
{
};

namespace detail
{
// Room reserved before reading n elements with left bytes to go: never more
// memory than the input holds, whatever the count claims. A record can take
// far fewer bytes on the wire than in memory, so the bound is its in-memory
// size; more room comes only as elements are actually read.
template <class T> std::size_t reserve_bound(std::uint64_t n, std::size_t left)
{
  std::size_t bound = std::max<std::size_t>(1, left / sizeof(T));
  if constexpr (is_wallet_record<T>::value)
    bound *= 4;
  return static_cast<std::size_t>(std::min<std::uint64_t>(n, bound));
}

template <class T> struct is_vector : std::false_type
{
};
template <class T, class Al> struct is_vector<std::vector<T, Al>> : std::true_type
{
};

template <class T> struct is_keyed_map : std::false_type
{
};
template <class K, class V, class... R> struct is_keyed_map<serializable_map<K, V, R...>> : std::true_type
{
};
template <class K, class V, class... R> struct is_keyed_map<serializable_unordered_map<K, V, R...>> : std::true_type
{
};
template <class K, class V, class... R>
struct is_keyed_map<serializable_unordered_multimap<K, V, R...>> : std::true_type
{
};

// Map entries are read as pairs with a mutable key.
template <class C, class = void> struct element_of
{
  using type = typename C::value_type;
};
template <class C> struct element_of<C, std::enable_if_t<is_keyed_map<C>::value>>
{
  using type = std::pair<typename C::key_type, typename C::mapped_type>;
};

template <class C, class E> void add(C &c, E &&e)
{
  if constexpr (is_vector<C>::value || std::is_same<C, std::deque<typename C::value_type>>::value)
    c.push_back(std::forward<E>(e));
  else
    c.insert(std::forward<E>(e));
}
} // namespace detail

template <class A, class F, class S> bool write_pair(A &ar, F &first, S &second)
{
  ar.begin_array(2);
  if (!do_serialize(ar, first))
    return false;
  ar.delimit_array();
  if (!do_serialize(ar, second))
    return false;
  ar.end_array();
  return ar.good();
}

template <class A, class F, class S> bool do_serialize(A &ar, std::pair<F, S> &p)
{
  if constexpr (A::is_saving)
  {
    return write_pair(ar, p.first, p.second);
  }
  else
  {
    std::uint64_t n = 0;
    ar.serialize_uvarint(n);
    if (!ar.good() || n != 2)
      return false;
    return do_serialize(ar, p.first) && do_serialize(ar, p.second);
  }
}

template <class A, class C> bool do_serialize_container(A &ar, C &c)
{
  using element = typename detail::element_of<C>::type;
  if constexpr (A::is_saving)
  {
    ar.begin_array(c.size());
    if (!ar.good())
      return false;
    bool first = true;
    for (const auto &e : c)
    {
      if (!first)
        ar.delimit_array();
      first = false;
      bool ok;
      if constexpr (detail::is_keyed_map<C>::value)
        ok = write_pair(ar, const_cast<typename C::key_type &>(e.first), const_cast<typename C::mapped_type &>(e.second));
      else
        ok = do_serialize(ar, const_cast<element &>(e));
      if (!ok || !ar.good())
        return false;
    }
    ar.end_array();
    return ar.good();
  }
  else
  {
    std::uint64_t n = 0;
    ar.serialize_uvarint(n);
    if (!ar.good())
      return false;
    c.clear();
    const std::size_t left = ar.remaining();
    if (left < n)
    {
      ar.set_fail();
      return false;
    }
    // Plain raw records back to back: one bounds check and one copy for all.
    // Secret records (locked, wiped) still go one by one through their own
    // constructors.
    if constexpr (detail::is_vector<C>::value && is_blob_type<element>::value &&
                  std::is_trivially_copyable<element>::value && !A::is_json)
    {
      if (n > left / sizeof(element))
      {
        ar.set_fail();
        return false;
      }
      c.resize(static_cast<std::size_t>(n));
      ar.serialize_blob(c.data(), c.size() * sizeof(element));
      return ar.good();
    }
    if constexpr (detail::is_vector<C>::value)
      c.reserve(detail::reserve_bound<element>(n, left));
    for (std::uint64_t i = 0; i < n; ++i)
    {
      element e{};
      if (!do_serialize(ar, e) || !ar.good())
        return false;
      detail::add(c, std::move(e));
    }
    return true;
  }
}

template <class A, class T, class Al> bool do_serialize(A &ar, std::vector<T, Al> &v)
{
  return do_serialize_container(ar, v);
}
template <class A, class T, class Al> bool do_serialize(A &ar, std::deque<T, Al> &v)
{
  return do_serialize_container(ar, v);
}
template <class A, class T, class... R> bool do_serialize(A &ar, std::set<T, R...> &v)
{
  return do_serialize_container(ar, v);
}
template <class A, class T, class... R> bool do_serialize(A &ar, std::unordered_set<T, R...> &v)
{
  return do_serialize_container(ar, v);
}
template <class A, class K, class V, class... R> bool do_serialize(A &ar, serializable_map<K, V, R...> &v)
{
  return do_serialize_container(ar, v);
}
template <class A, class K, class V, class... R> bool do_serialize(A &ar, serializable_unordered_map<K, V, R...> &v)
{
  return do_serialize_container(ar, v);
}
template <class A, class K, class V, class... R>
bool do_serialize(A &ar, serializable_unordered_multimap<K, V, R...> &v)
{
  return do_serialize_container(ar, v);
}

// Bytes travel raw, like a string; JSON shows them as decimal numbers.
template <class A, class Al> bool do_serialize(A &ar, std::vector<std::uint8_t, Al> &v)
{
  if constexpr (A::is_json)
  {
    ar.begin_array(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
    {
      if (i)
        ar.delimit_array();
      ar.serialize_uint(v[i]);
    }
    ar.end_array();
  }
  else if constexpr (A::is_saving)
  {
    write_counted_bytes(ar, v.data(), v.size());
  }
  else
  {
    const std::uint8_t *p = nullptr;
    std::size_t n = 0;
    if (!read_counted_bytes(ar, p, n))
      return false;
    v.assign(p, p + n);
  }
  return ar.good();
}
} // namespace serialization
