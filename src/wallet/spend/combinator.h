// Every k-element combination of a list, in lexicographic order of the
// chosen positions, each keeping the list's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tools
{
template <class T> class Combinator
{
public:
  explicit Combinator(const std::vector<T> &v) : origin(v) {}

  // Builds the combinations depth first: from a, b, c with k = 2 come ab, ac and bc. A k above the
  // list size has to be refused here, since the loop bound in doCombine would wrap around.
  std::vector<std::vector<T>> combine(std::size_t k)
  {
    if (k > origin.size())
      throw std::runtime_error("k must be smaller than elements number");
    if (k == 0)
      throw std::runtime_error("k must be greater than zero");
    combinations.clear();
    doCombine(0, k);
    return combinations;
  }

private:
  void doCombine(std::size_t from, std::size_t k)
  {
    current.push_back(0);
    // The bound leaves enough elements for the k places still open: with four elements and k = 3
    // the first position stops at 1.
    for (std::size_t i = from; i <= origin.size() - k; ++i)
    {
      current.back() = i;
      if (k > 1)
        doCombine(i + 1, k - 1);
      else
      {
        std::vector<T> chosen;
        chosen.reserve(current.size());
        for (const std::uint64_t pos : current)
          chosen.push_back(origin[pos]);
        combinations.push_back(std::move(chosen));
      }
    }
    current.pop_back();
  }

  std::vector<T> origin;
  std::vector<std::vector<T>> combinations;
  std::vector<std::uint64_t> current;
};
} // namespace tools
