// Loading functions shared by every older-form reader: fixed-size values,
// subaddress indices, addresses and the plain unordered maps and sets.
// Include after legacy_iarchive.h, only from reader .cpp files.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/array_wrapper.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/version.hpp>

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "cryptonote_basic/account_address.h"
#include "ringct/rctTypes.h"
#include "serialization/containers.h"

namespace serialization
{
namespace legacy
{
// A character array: Boost's count, then that many raw bytes. A shorter count
// replaces only the leading bytes.
template <class Archive> void load_fixed(Archive &a, void *data, std::size_t size)
{
  // Read as collection_size_type so that the archive's own overload runs and compares the count
  // with the bytes left.
  boost::serialization::collection_size_type count;
  a >> count;
  // Refused before the copy, which would otherwise run past the object: a 32-byte key takes counts
  // 0 to 32, and 33 throws.
  if (static_cast<std::size_t>(count) > size)
    boost::serialization::throw_exception(
        boost::archive::archive_exception(boost::archive::archive_exception::array_size_too_short));
  a >> boost::serialization::make_array(static_cast<char *>(data), static_cast<std::size_t>(count));
}

// Boost no longer refuses a stored class version newer than the reader's; these
// forms must, before any field is read.
template <class T> void check_class_version(unsigned int stored)
{
  // Boost's version trait is 0 for a type that declares none, so such a type accepts stored
  // version 0 and refuses 1. Equal and older versions pass.
  if (stored > static_cast<unsigned int>(boost::serialization::version<T>::value))
    boost::serialization::throw_exception(boost::archive::archive_exception(
        boost::archive::archive_exception::unsupported_class_version, typeid(T).name()));
}

// Reads the count of the plain map and set forms: a bare 64-bit integer, not a
// collection_size_type, so the archive's checking overload is not chosen and the check is made
// here. It must come before the loops, which run count times.
template <class Archive> std::uint64_t load_plain_count(Archive &a)
{
  std::uint64_t count = 0;
  a >> count;
  check_count(count, a.bytes_left());
  return count;
}
} // namespace legacy
} // namespace serialization

// Generates a loader, a deleted save and the split for T. It opens namespace boost itself, so it
// has to be used at global scope. The stored bytes land directly on the object, so T must be plain
// data whose size and layout match what the files hold.
#define VORN_LEGACY_FIXED(T)                                                                \
  namespace boost                                                                           \
  {                                                                                         \
  namespace serialization                                                                   \
  {                                                                                         \
  template <class Archive> void load(Archive &a, T &v, const unsigned int ver)              \
  {                                                                                         \
    ::serialization::legacy::check_class_version<T>(ver);                                   \
    ::serialization::legacy::load_fixed(a, &v, sizeof(T));                                  \
  }                                                                                         \
  template <class Archive> void save(Archive &, const T &, const unsigned int) = delete;    \
  }                                                                                         \
  }                                                                                         \
  BOOST_SERIALIZATION_SPLIT_FREE(T)

// These types can now be read with >> wherever a loader meets them, as members, map keys or vector
// elements.
VORN_LEGACY_FIXED(crypto::public_key)
VORN_LEGACY_FIXED(crypto::key_derivation)
VORN_LEGACY_FIXED(crypto::hash)
VORN_LEGACY_FIXED(crypto::key_image)
VORN_LEGACY_FIXED(crypto::signature)
VORN_LEGACY_FIXED(crypto::hash8)
VORN_LEGACY_FIXED(crypto::view_tag)
VORN_LEGACY_FIXED(rct::key)

#undef VORN_LEGACY_FIXED

namespace boost
{
namespace serialization
{
// Straight into the locked storage: no copy of the scalar exists elsewhere.
template <class Archive> void serialize(Archive &a, crypto::secret_key &v, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<crypto::secret_key>(ver);
  crypto::ec_scalar &s = v;
  ::serialization::legacy::load_fixed(a, s.data, sizeof(s.data));
}

template <class Archive> void serialize(Archive &a, cryptonote::subaddress_index &v, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<cryptonote::subaddress_index>(ver);
  // On a reading archive & does the same as >>.
  a &v.major;
  a &v.minor;
}

template <class Archive> void serialize(Archive &a, cryptonote::account_public_address &v, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<cryptonote::account_public_address>(ver);
  // Spend key before view key. The two have the same stored form, so swapping these lines would
  // load without an error and exchange the keys.
  a &v.m_spend_public_key;
  a &v.m_view_public_key;
}

// Reads the count and then key and value in turn, with no bucket count or item version as in
// Boost's own form for these containers. A throw partway leaves the pairs read so far in the map.
template <class Archive, class K, class V, class H, class E, class A>
void load(Archive &a, std::unordered_map<K, V, H, E, A> &m, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<std::unordered_map<K, V, H, E, A>>(ver);
  // Old entries must go first, or emplace would keep them over stored pairs with the same key.
  m.clear();
  const std::uint64_t count = ::serialization::legacy::load_plain_count(a);
  for (std::uint64_t i = 0; i < count; ++i)
  {
    K k{};
    V v{};
    a >> k;
    a >> v;
    // emplace keeps the first of two pairs with equal keys, so the map may end up smaller than
    // count.
    m.emplace(std::move(k), std::move(v));
  }
}
// No form is defined for writing: the deleted save turns an attempt into a compile error.
template <class Archive, class K, class V, class H, class E, class A>
void save(Archive &, const std::unordered_map<K, V, H, E, A> &, const unsigned int) = delete;
template <class Archive, class K, class V, class H, class E, class A>
void serialize(Archive &a, std::unordered_map<K, V, H, E, A> &m, const unsigned int ver)
{
  split_free(a, m, ver);
}

// Same form as the map; every stored pair is kept.
template <class Archive, class K, class V, class H, class E, class A>
void load(Archive &a, std::unordered_multimap<K, V, H, E, A> &m, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<std::unordered_multimap<K, V, H, E, A>>(ver);
  // Without this, loading into a filled container would add the stored pairs to the old ones.
  m.clear();
  const std::uint64_t count = ::serialization::legacy::load_plain_count(a);
  for (std::uint64_t i = 0; i < count; ++i)
  {
    K k{};
    V v{};
    a >> k;
    a >> v;
    m.emplace(std::move(k), std::move(v));
  }
}
template <class Archive, class K, class V, class H, class E, class A>
void save(Archive &, const std::unordered_multimap<K, V, H, E, A> &, const unsigned int) = delete;
template <class Archive, class K, class V, class H, class E, class A>
void serialize(Archive &a, std::unordered_multimap<K, V, H, E, A> &m, const unsigned int ver)
{
  split_free(a, m, ver);
}

template <class Archive, class K, class H, class E, class A>
void load(Archive &a, std::unordered_set<K, H, E, A> &s, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<std::unordered_set<K, H, E, A>>(ver);
  s.clear();
  const std::uint64_t count = ::serialization::legacy::load_plain_count(a);
  for (std::uint64_t i = 0; i < count; ++i)
  {
    K k{};
    a >> k;
    // A repeated key is dropped; three stored keys 5, 7, 5 leave two.
    s.insert(std::move(k));
  }
}
template <class Archive, class K, class H, class E, class A>
void save(Archive &, const std::unordered_set<K, H, E, A> &, const unsigned int) = delete;
template <class Archive, class K, class H, class E, class A>
void serialize(Archive &a, std::unordered_set<K, H, E, A> &s, const unsigned int ver)
{
  split_free(a, s, ver);
}
// The system's map wrappers are read as the maps they extend.
template <class Archive, class K, class V, class... R>
void serialize(Archive &a, ::serialization::serializable_unordered_map<K, V, R...> &m, const unsigned int ver)
{
  // Calls load directly on the base. Reading the base with >> would make the archive treat it as
  // an object of its own and look for class information before the count.
  load(a, static_cast<std::unordered_map<K, V, R...> &>(m), ver);
}
template <class Archive, class K, class V, class... R>
void serialize(Archive &a, ::serialization::serializable_unordered_multimap<K, V, R...> &m, const unsigned int ver)
{
  load(a, static_cast<std::unordered_multimap<K, V, R...> &>(m), ver);
}
} // namespace serialization
} // namespace boost
