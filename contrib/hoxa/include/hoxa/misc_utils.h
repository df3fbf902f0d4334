#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace hoxa
{
namespace misc_utils
{
// Sleeps the calling thread; a negative count sleeps 0. Always true.
bool sleep_no_w(long milliseconds);

// The cores this thread may run on (its affinity mask: taskset, cgroup
// cpusets), at least 1. Every default sized from the machine's cores takes
// this count: the machine's total oversubscribes a pinned process.
unsigned usable_cores();

// A scope guard shared by pointer: the stored function runs when the last
// holder goes away, on every exit path; an exception it raises is swallowed.
struct call_befor_die_base
{
  virtual ~call_befor_die_base() = default;
};

template <class F> struct call_befor_die : call_befor_die_base
{
  explicit call_befor_die(F f) : m_func(std::move(f)) {}
  call_befor_die(const call_befor_die &) = delete;
  call_befor_die &operator=(const call_befor_die &) = delete;
  ~call_befor_die() override
  {
    try
    {
      m_func();
    }
    catch (...)
    {
    }
  }

private:
  F m_func;
};

using auto_scope_leave_caller = std::shared_ptr<call_befor_die_base>;

template <class F> auto_scope_leave_caller create_scope_leave_handler(F f)
{
  return std::make_shared<call_befor_die<F>>(std::move(f));
}
// The median, sorting v in place; an even count gives the rounded-down mean
// of the middle two, without overflow. 0 for an empty vector.
template <class T> T median(std::vector<T> &v)
{
  if (v.empty())
    return T{};
  if (v.size() == 1)
    return v[0];
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size() / 2;
  if (v.size() % 2)
    return v[n];
  const T a = v[n - 1], b = v[n];
  return a / 2 + b / 2 + ((a % 2) + (b % 2)) / 2;
}
}  // namespace misc_utils
}  // namespace hoxa
