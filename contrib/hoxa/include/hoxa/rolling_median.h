// The median of the last `capacity` values inserted, kept up to date one
// insertion at a time in O(log capacity) and read in O(1): the slot that
// falls out of the window is reused for the new value, which then moves
// through a max-heap of the lower half or a min-heap of the upper half.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace hoxa
{
namespace misc_utils
{
template <class T> class rolling_median_t
{
  static_assert(std::is_integral<T>::value && std::is_unsigned<T>::value, "unsigned integer values only");

public:
  explicit rolling_median_t(std::size_t n) : capacity(checked_capacity(n))
  {
    allocate();
    clear();
  }

  rolling_median_t(const rolling_median_t &other)
      : capacity(other.capacity), next_slot(other.next_slot), min_heap_count(other.min_heap_count),
        max_heap_count(other.max_heap_count), count(other.count)
  {
    allocate();
    std::memcpy(buffer.get(), other.buffer.get(), buffer_size());
  }

  rolling_median_t &operator=(const rolling_median_t &other)
  {
    if (this != &other)
    {
      rolling_median_t copy(other);
      *this = std::move(copy);
    }
    return *this;
  }

  // The source is left without a buffer: only assignment or destruction.
  rolling_median_t(rolling_median_t &&other) noexcept { take(other); }
  rolling_median_t &operator=(rolling_median_t &&other) noexcept
  {
    if (this != &other)
      take(other);
    return *this;
  }

  void clear()
  {
    next_slot = min_heap_count = max_heap_count = count = 0;
    // Slot 0 starts at the median, then the slots alternate below and above.
    for (int i = capacity - 1; i >= 0; --i)
    {
      const int h = (i % 2 == 0) ? (i + 1) / 2 : -(i + 1) / 2;
      heap[h] = i;
      heap_position[i] = h;
    }
  }

  void insert(T v)
  {
    const int p = heap_position[next_slot];
    const T old = values[next_slot];
    values[next_slot] = v;
    next_slot = (next_slot + 1) % capacity;
    if (count < capacity)
      ++count;

    if (p > 0)
    {
      if (min_heap_count < (capacity - 1) / 2)
        ++min_heap_count;
      else if (v > old)
      {
        minSortDown(p);
        return;
      }
      if (minSortUp(p) && exchange_if_less(0, -1))
        maxSortDown(-1);
    }
    else if (p < 0)
    {
      if (max_heap_count < capacity / 2)
        ++max_heap_count;
      else if (v < old)
      {
        maxSortDown(p);
        return;
      }
      if (maxSortUp(p) && min_heap_count > 0 && exchange_if_less(1, 0))
        minSortDown(1);
    }
    else
    {
      if (max_heap_count > 0 && exchange_if_less(0, -1))
        maxSortDown(-1);
      if (min_heap_count > 0 && exchange_if_less(1, 0))
        minSortDown(1);
    }
  }

  // Undefined for an empty window; an even count gives the rounded-down mean
  // of the middle two, without overflow.
  T median() const
  {
    const T a = value_at(0);
    if (min_heap_count >= max_heap_count)
      return a;
    const T b = value_at(-1);
    return a / 2 + b / 2 + ((a % 2) + (b % 2)) / 2;
  }

  std::size_t size() const { return static_cast<std::size_t>(count); }

private:
  static int checked_capacity(std::size_t n)
  {
    if (n == 0 || n > static_cast<std::size_t>(INT32_MAX / 2))
      throw std::invalid_argument("rolling median capacity out of range");
    return static_cast<int>(n);
  }

  std::size_t buffer_size() const { return static_cast<std::size_t>(capacity) * (sizeof(T) + 2 * sizeof(std::int32_t)); }

  // One allocation: the values, then each slot's heap index, then the heap,
  // whose index 0 lies capacity/2 entries into its storage.
  void allocate()
  {
    buffer.reset(new unsigned char[buffer_size()]);
    values = reinterpret_cast<T *>(buffer.get());
    heap_position = reinterpret_cast<std::int32_t *>(buffer.get() + capacity * sizeof(T));
    heap = heap_position + capacity + capacity / 2;
  }

  void take(rolling_median_t &other) noexcept
  {
    buffer = std::move(other.buffer);
    values = other.values;
    heap_position = other.heap_position;
    heap = other.heap;
    capacity = other.capacity;
    next_slot = other.next_slot;
    min_heap_count = other.min_heap_count;
    max_heap_count = other.max_heap_count;
    count = other.count;
    other.values = nullptr;
    other.heap_position = other.heap = nullptr;
    other.next_slot = other.min_heap_count = other.max_heap_count = other.count = 0;
  }

  T value_at(int i) const { return values[heap[i]]; }
  bool less(int i, int j) const { return value_at(i) < value_at(j); }

  void exchange(int i, int j)
  {
    const std::int32_t t = heap[i];
    heap[i] = heap[j];
    heap[j] = t;
    heap_position[heap[i]] = i;
    heap_position[heap[j]] = j;
  }

  bool exchange_if_less(int i, int j)
  {
    if (!less(i, j))
      return false;
    exchange(i, j);
    return true;
  }

  void minSortDown(int i)
  {
    for (i *= 2; i <= min_heap_count; i *= 2)
    {
      if (i < min_heap_count && less(i + 1, i))
        ++i;
      if (!less(i, i / 2))
        break;
      exchange(i, i / 2);
    }
  }

  void maxSortDown(int i)
  {
    for (i *= 2; i >= -max_heap_count; i *= 2)
    {
      if (i > -max_heap_count && less(i, i - 1))
        --i;
      if (!less(i / 2, i))
        break;
      exchange(i / 2, i);
    }
  }

  // Both report whether the value reached the median position.
  bool minSortUp(int i)
  {
    while (i > 0 && less(i, i / 2))
    {
      exchange(i, i / 2);
      i /= 2;
    }
    return i == 0;
  }

  bool maxSortUp(int i)
  {
    while (i < 0 && less(i / 2, i))
    {
      exchange(i / 2, i);
      i /= 2;
    }
    return i == 0;
  }

  std::unique_ptr<unsigned char[]> buffer;
  T *values = nullptr;
  std::int32_t *heap_position = nullptr;
  std::int32_t *heap = nullptr;
  int capacity = 0;
  int next_slot = 0;
  int min_heap_count = 0;
  int max_heap_count = 0;
  int count = 0;
};
}  // namespace misc_utils
}  // namespace hoxa
