/*
 * Compares two storage trees entry by entry and sets the log level for the test run. same_tree
 * walks two sections in step, same_value requires both entries to hold the same kind, and
 * same_item compares the contents, going back into same_tree for nested sections. Equal numbers of
 * different integer types therefore count as different.
 */
#include "test_util.h"

#include <cstring>

#include <gtest/gtest.h>

#include "logging/loggers.h"

namespace kvtest
{
using namespace hoxa::serialization;

namespace
{
// Error lines of every category are written, so that tests can see what a
// failure would put into the log.
class log_everything : public testing::Environment
{
public:
  void SetUp() override { el::Loggers::setCategories("*:WARNING"); }
};
// Runs during static initialisation, before main starts the tests. GoogleTest takes ownership of
// the object and deletes it.
const auto *const k_log_env = testing::AddGlobalTestEnvironment(new log_everything);

bool same_value(const storage_entry &a, const storage_entry &b);

template <class T>
bool same_item(const T &a, const T &b)
{
  if constexpr (std::is_same_v<T, section>)
    return same_tree(a, b);
  else if constexpr (std::is_same_v<T, array_entry>)
  {
    if (a.index() != b.index())
      return false;
    return std::visit(
        [&](const auto &la, const auto &lb) {
          if constexpr (!std::is_same_v<decltype(la), decltype(lb)>)
            return false;
          else
          {
            if (la.items.size() != lb.items.size())
              return false;
            for (std::size_t i = 0; i < la.items.size(); ++i)
              if (!same_item(la.items[i], lb.items[i]))
                return false;
            return true;
          }
        },
        a.base(), b.base());
  }
  else if constexpr (std::is_same_v<T, double>)
    return std::memcmp(&a, &b, sizeof(double)) == 0;
  else
    return a == b;
}

template <std::size_t I>
bool same_at(const storage_entry &a, const storage_entry &b)
{
  return same_item(std::get<I>(a.base()), std::get<I>(b.base()));
}

template <std::size_t... I>
bool same_value_impl(const storage_entry &a, const storage_entry &b, std::index_sequence<I...>)
{
  // The fold stops at the index held by a, because the comma expression yields true there; the
  // outcome of the comparison itself is kept in result.
  bool result = false;
  (void)((a.index() == I ? (result = same_at<I>(a, b), true) : false) || ...);
  return result;
}

bool same_value(const storage_entry &a, const storage_entry &b)
{
  if (a.index() != b.index())
    return false;
  return same_value_impl(a, b, std::make_index_sequence<std::variant_size_v<storage_entry_base>>());
}
}  // namespace

bool same_tree(const section &a, const section &b)
{
  if (a.entries.size() != b.entries.size())
    return false;
  // With equal sizes ib cannot run past the end, and the first differing name ends the walk.
  auto ib = b.entries.begin();
  for (const auto &[name, entry] : a.entries)
  {
    if (name != ib->first || !same_value(entry, ib->second))
      return false;
    ++ib;
  }
  return true;
}
}  // namespace kvtest
