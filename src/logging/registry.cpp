/*
 * Decides whether a counted log site may write this time. Each validate method locks the registry,
 * finds or creates the counter for the file and line, and compares its hits with n.
 */
#include "logging/registry.h"

#include <cstring>

namespace el::base
{
void HitCounter::validateHitCounts(uint64_t n)
{
  // Keeps the rhythm when the count restarts: at 100000 with n = 3 it becomes 1, and the next hit
  // makes 2, just as 100001 % 3 would. Zero is handled apart because it cannot be a divisor.
  if (m_hitCounts >= RegisteredHitCounters::kMaxHitCounts)
    m_hitCounts = n == 0 ? 0 : RegisteredHitCounters::kMaxHitCounts % n;
}

bool HitCounter::Predicate::operator()(const HitCounter *counter) const
{
  // Compares the names by content, since the same file name may sit at different addresses.
  return counter->lineNumber() == m_lineNumber && counter->filename() && m_filename &&
         std::strcmp(counter->filename(), m_filename) == 0;
}

HitCounter *RegisteredHitCounters::counterFor(const char *filename, uint32_t lineNumber)
{
  HitCounter *counter = get(filename, lineNumber);
  if (counter == nullptr)
  {
    counter = new HitCounter(filename, lineNumber);
    registerNew(counter);
  }
  return counter;
}

bool RegisteredHitCounters::validateEveryN(const char *filename, uint32_t lineNumber, uint64_t n)
{
  threading::ScopedLock scoped(lock());
  HitCounter *counter = counterFor(filename, lineNumber);
  counter->validateHitCounts(n);
  counter->increment();
  // With n = 3, hits 3, 6 and 9 pass. Testing n first avoids a division by zero.
  return n >= 1 && counter->hitCounts() % n == 0;
}

bool RegisteredHitCounters::validateAfterN(const char *filename, uint32_t lineNumber, uint64_t n)
{
  threading::ScopedLock scoped(lock());
  HitCounter *counter = counterFor(filename, lineNumber);
  // The count stops at n: with n = 2, two calls give false and all later ones true.
  if (counter->hitCounts() >= n)
    return true;
  counter->increment();
  return false;
}

bool RegisteredHitCounters::validateNTimes(const char *filename, uint32_t lineNumber, uint64_t n)
{
  threading::ScopedLock scoped(lock());
  HitCounter *counter = counterFor(filename, lineNumber);
  counter->increment();
  // With n = 2, hits 1 and 2 pass and hit 3 does not.
  return counter->hitCounts() <= n;
}
}  // namespace el::base

namespace el
{
std::string VersionInfo::version() { return "1.0.0"; }
std::string VersionInfo::releaseDate() { return "16-12-2026 1200hrs"; }
}  // namespace el
