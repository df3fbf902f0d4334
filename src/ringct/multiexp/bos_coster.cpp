/*
 * Reduces a sum of scalar multiples to one term by repeatedly rewriting the two terms with the
 * largest scalars, then finishes with a single scalar multiplication. Both entry points own their
 * copy of the terms and rewrite it in place, while a max-heap of indices orders them by scalar. A
 * scalar may change only while its index is out of the heap, so a round pops two indices, edits
 * the terms and pushes back those still nonzero. The robust variant also drops terms that add
 * nothing and halves a scalar far above the next.
 */
#include <algorithm>

#include "ringct/multiexp/multiexp.h"
#include "ringct/multiexp/multiexp_internal.h"

namespace rct
{
using namespace multiexp_detail;

namespace
{
bool is_zero_key(const key &k)
{
  static const key zero{};
  return k == zero;
}

key single_multiple(const MultiexpData &t)
{
  ge_p2 r;
  ge_scalarmult(&r, t.scalar.bytes, &t.point);
  key out;
  ge_tobytes(out.bytes, &r);
  return out;
}

// Compares indices by the scalars they refer to, so the standard heap functions keep the largest
// on top. It points to the vector, not to its elements, and so stays valid when the robust variant
// appends terms.
struct heap_order
{
  const std::vector<MultiexpData> *data;
  bool operator()(std::size_t a, std::size_t b) const { return scalar_below((*data)[a].scalar, (*data)[b].scalar); }
};

std::size_t pop(std::vector<std::size_t> &heap, const heap_order &order)
{
  std::pop_heap(heap.begin(), heap.end(), order);
  const std::size_t top = heap.back();
  heap.pop_back();
  return top;
}

void push(std::vector<std::size_t> &heap, std::size_t i, const heap_order &order)
{
  heap.push_back(i);
  std::push_heap(heap.begin(), heap.end(), order);
}

// Largest scalar minus the next: P2 += P1, s1 -= s2.
void subtract_step(std::vector<MultiexpData> &data, std::vector<std::size_t> &heap, const heap_order &order,
                   std::size_t i1, std::size_t i2)
{
  // The sum is unchanged because s1*P1 + s2*P2 = (s1 - s2)*P1 + s2*(P1 + P2): scalars 7 and 5
  // become 2 and 5.
  add_p3(data[i2].point, data[i1].point);
  // The index i1 was popped first, so s1 >= s2 and the difference does not wrap modulo l. Equal
  // scalars give zero and the term drops out.
  sc_sub(data[i1].scalar.bytes, data[i1].scalar.bytes, data[i2].scalar.bytes);
  if (!is_zero_key(data[i1].scalar))
    push(heap, i1, order);
  push(heap, i2, order);
}

// The scalar as a 256-bit integer shifted right by one.
key half(const key &s)
{
  key h;
  for (int i = 0; i < 32; ++i)
    h.bytes[i] = static_cast<unsigned char>((s.bytes[i] >> 1) | (i < 31 ? (s.bytes[i + 1] << 7) : 0));
  return h;
}
}  // namespace

key bos_coster_heap_conv(std::vector<MultiexpData> data)
{
  if (data.size() < 2)
    fail("Not enough points");
  const heap_order order{&data};
  std::vector<std::size_t> heap(data.size());
  for (std::size_t i = 0; i < heap.size(); ++i)
    heap[i] = i;
  std::make_heap(heap.begin(), heap.end(), order);
  while (heap.size() > 1)
  {
    const std::size_t i1 = pop(heap, order);
    const std::size_t i2 = pop(heap, order);
    // A zero second-largest scalar leaves only zeros below the top; going
    // on would subtract zero from the top for ever.
    if (is_zero_key(data[i2].scalar))
      return single_multiple(data[i1]);
    subtract_step(data, heap, order, i1, i2);
  }
  return single_multiple(data[heap[0]]);
}

key bos_coster_heap_conv_robust(std::vector<MultiexpData> data)
{
  if (data.empty())
    fail("Not enough points");
  const heap_order order{&data};
  std::vector<std::size_t> heap;
  heap.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i)
    if (!is_zero_key(data[i].scalar) && !ge_p3_is_point_at_infinity_vartime(&data[i].point))
      heap.push_back(i);
  if (heap.empty())
    return identity_key();
  std::make_heap(heap.begin(), heap.end(), order);
  while (heap.size() > 1)
  {
    const std::size_t i1 = pop(heap, order);
    const std::size_t i2 = pop(heap, order);
    // Halve the top scalar while it dwarfs the next, so the subtraction
    // below never leaves a huge remainder.
    for (;;)
    {
      // With scalars 20 and 3 the top goes 20, 10, 5 and stops, since half of 5 is 2, which is not
      // above 3; its point has then been doubled twice.
      const key h = half(data[i1].scalar);
      if (!scalar_below(data[i2].scalar, h))
        break;
      // Halving an odd scalar loses its low bit, so one more copy of the current point is added as
      // a term with scalar 1 before the point is doubled.
      if (data[i1].scalar.bytes[0] & 1)
      {
        const ge_p3 point = data[i1].point;
        data.emplace_back(key{{1}}, point);
        push(heap, data.size() - 1, order);
      }
      data[i1].scalar = h;
      double_times(data[i1].point, 1);
    }
    subtract_step(data, heap, order, i1, i2);
  }
  return single_multiple(data[heap[0]]);
}
}  // namespace rct
