// Lockable owning collections on which the settings set, the logger registry
// and the hit counters are built. The accessors take no lock: callers that
// share a registry hold lock() around them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "logging/threading.h"

namespace el::base::utils
{
// Holds the container and the lock, and leaves deletion to the derived forms. Copying is disabled
// because two containers with the same raw pointers would both delete them.
template <typename T, typename Container>
class AbstractRegistry : public threading::ThreadSafe
{
public:
  using iterator = typename Container::iterator;
  using const_iterator = typename Container::const_iterator;

  AbstractRegistry() = default;
  AbstractRegistry(const AbstractRegistry &) = delete;
  AbstractRegistry &operator=(const AbstractRegistry &) = delete;

  virtual iterator begin() { return m_list.begin(); }
  virtual iterator end() { return m_list.end(); }
  virtual const_iterator cbegin() const { return m_list.cbegin(); }
  virtual const_iterator cend() const { return m_list.cend(); }
  virtual bool empty() const { return m_list.empty(); }
  virtual std::size_t size() const { return m_list.size(); }
  // Gives direct access to the container, so erasing or overwriting an entry through it does not
  // delete the object.
  virtual Container &list() { return m_list; }
  virtual const Container &list() const { return m_list; }
  // Each derived destructor has to call its own version, because by the time this base is
  // destroyed the override can no longer be reached.
  virtual void unregisterAll() = 0;

protected:
  Container m_list;
};

// The list form: entries keep their insertion order.
template <typename T, typename Pred>
class RegistryWithPred : public AbstractRegistry<T, std::vector<T *>>
{
public:
  RegistryWithPred() = default;
  // The base is default-constructed because its copy constructor is deleted. deepCopy() then fills
  // the empty list with clones.
  RegistryWithPred(const RegistryWithPred &other) : AbstractRegistry<T, std::vector<T *>>() { deepCopy(other); }
  RegistryWithPred &operator=(const RegistryWithPred &other)
  {
    // Self-assignment would otherwise delete the entries before they could be copied.
    if (this != &other)
    {
      unregisterAll();
      deepCopy(other);
    }
    return *this;
  }
  ~RegistryWithPred() override { unregisterAll(); }

  void unregisterAll() override
  {
    for (T *p : this->m_list)
      delete p;
    this->m_list.clear();
  }

  // Clones each entry with T's copy constructor and appends it, without clearing what is already
  // there. Entries must not be null here.
  virtual void deepCopy(const RegistryWithPred &other)
  {
    for (const T *p : other.m_list)
      registerNew(new T(*p));
  }

  // Looks for this very pointer, not an equal object. When found, the object is deleted and the
  // caller's pointer becomes null. A pointer that is not in the list is left untouched and stays
  // the caller's.
  virtual void unregister(T *&ptr)
  {
    if (ptr == nullptr)
      return;
    auto it = std::find(this->m_list.begin(), this->m_list.end(), ptr);
    if (it == this->m_list.end())
      return;
    this->m_list.erase(it);
    delete ptr;
    ptr = nullptr;
  }

  // Takes ownership and does not look for duplicates. Registering one pointer twice would make
  // unregisterAll() delete it twice.
  virtual void registerNew(T *ptr) { this->m_list.push_back(ptr); }

  template <typename... Args>
  T *get(const Args &...args)
  {
    // The arguments go straight to Pred's constructor, so get(filename, lineNumber) on the hit
    // counters builds a Predicate from these two. The search is linear and returns the first
    // match, or null.
    Pred pred(args...);
    auto it = std::find_if(this->m_list.begin(), this->m_list.end(), [&](const T *p) { return p && pred(p); });
    return it == this->m_list.end() ? nullptr : *it;
  }
};

// The keyed form, owning its values.
template <typename T, typename Key = std::string>
class Registry : public AbstractRegistry<T, std::unordered_map<Key, T *>>
{
public:
  Registry() = default;
  Registry(const Registry &) = delete;
  Registry &operator=(const Registry &) = delete;
  ~Registry() override { unregisterAll(); }

  void unregisterAll() override
  {
    for (auto &entry : this->m_list)
      delete entry.second;
    this->m_list.clear();
  }

  // Adds a clone of each value. A key present in both registries ends up with the clone, because
  // registerNew() removes the old entry first.
  virtual void deepCopy(const Registry &other)
  {
    for (const auto &entry : other.m_list)
      registerNew(entry.first, new T(*entry.second));
  }

  virtual void registerNew(const Key &id, T *ptr)
  {
    // emplace() does not replace an existing key, so without this step the old value would stay
    // and the new one would leak. For the same reason, do not register a pointer again under its
    // current id: it would be deleted here and then stored.
    unregister(id);
    this->m_list.emplace(id, ptr);
  }

  void unregister(const Key &id)
  {
    auto it = this->m_list.find(id);
    // An unknown id is ignored.
    if (it == this->m_list.end())
      return;
    delete it->second;
    this->m_list.erase(it);
  }

  // Uses find() because operator[] would insert a null entry for a missing id, which deepCopy()
  // would then dereference.
  T *get(const Key &id)
  {
    auto it = this->m_list.find(id);
    return it == this->m_list.end() ? nullptr : it->second;
  }
};
}  // namespace el::base::utils

namespace el::base
{
// Counts the hits of one log site (file and line) for the every-n, after-n
// and n-times sites.
class HitCounter
{
public:
  // Keeps the filename pointer without copying the text, so the text must outlive the counter. A
  // string literal such as __FILE__ does.
  HitCounter(const char *filename, uint32_t lineNumber) : m_filename(filename), m_lineNumber(lineNumber) {}
  HitCounter(const HitCounter &) = default;
  HitCounter &operator=(const HitCounter &) = default;
  virtual ~HitCounter() = default;

  const char *filename() const { return m_filename; }
  uint32_t lineNumber() const { return m_lineNumber; }
  uint64_t hitCounts() const { return m_hitCounts; }
  void increment() { ++m_hitCounts; }
  void resetLocation(const char *filename, uint32_t lineNumber)
  {
    m_filename = filename;
    m_lineNumber = lineNumber;
  }
  // Has to run before increment(), so that the restarted count includes the current hit.
  void validateHitCounts(uint64_t n);

  // The search condition for RegistryWithPred::get(). It lives only for one search and borrows its
  // filename.
  class Predicate
  {
  public:
    Predicate(const char *filename, uint32_t lineNumber) : m_filename(filename), m_lineNumber(lineNumber) {}
    bool operator()(const HitCounter *counter) const;

  private:
    const char *m_filename;
    uint32_t m_lineNumber;
  };

private:
  const char *m_filename;
  uint32_t m_lineNumber;
  // Starts at zero, so the first increment() makes the count 1, which the validate methods treat
  // as the first hit.
  uint64_t m_hitCounts = 0;
};

// Keeps one counter per file and line that has been reached. Sites with the same file and line
// share a counter, and the validate methods do not remove any.
class RegisteredHitCounters : public utils::RegistryWithPred<HitCounter, HitCounter::Predicate>
{
public:
  // Applied by validateEveryN() only. The other two methods compare against n directly and would
  // give wrong answers if their count were wrapped.
  static constexpr uint64_t kMaxHitCounts = 100000;

  bool validateEveryN(const char *filename, uint32_t lineNumber, uint64_t n);
  bool validateAfterN(const char *filename, uint32_t lineNumber, uint64_t n);
  bool validateNTimes(const char *filename, uint32_t lineNumber, uint64_t n);

private:
  // Takes no lock, so the caller must already hold lock(). Otherwise two threads could both miss
  // the counter and register it twice.
  HitCounter *counterFor(const char *filename, uint32_t lineNumber);
};
}  // namespace el::base

namespace el
{
class VersionInfo
{
public:
  static std::string version();
  static std::string releaseDate();
};
}  // namespace el
