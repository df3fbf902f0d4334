// A fixed-size set of keys that forgets the oldest insertion first: the
// verification results a node keeps so it does not redo costly checks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace tools
{
template <class T, std::size_t MAX_SIZE> class data_cache
{
  static_assert(MAX_SIZE > 0, "a cache holds at least one key");

public:
  data_cache() { m_ring.fill(T{}); }
  data_cache(const data_cache &) = delete;
  data_cache &operator=(const data_cache &) = delete;

  // A hit does not renew the key: eviction follows insertion order only.
  bool has(const T &key) const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_keys.find(key) != m_keys.end();
  }

  void add(const T &key)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_keys.insert(key).second)
      return;
    T &slot = m_ring[m_insertions % MAX_SIZE];
    ++m_insertions;
    // Until the ring wraps the slot holds the zero key, which is never
    // evicted by mistake: a cached zero key would sit in a written slot.
    if (m_insertions > MAX_SIZE)
      m_keys.erase(slot);
    slot = key;
  }

private:
  mutable std::mutex m_mutex;
  std::unordered_set<T> m_keys;
  std::array<T, MAX_SIZE> m_ring;
  std::uint64_t m_insertions = 0;
};
}  // namespace tools
