// Every algorithm against sums computed outside this code: libsodium on
// prime-order points, and a big-integer Edwards model for whole 256-bit
// scalars on points with a small-order part.
#include <gtest/gtest.h>

#include <sstream>

#include "multiexp_helpers.h"

using namespace multiexp_test;
using rct::MultiexpData;

namespace
{
struct reference_case
{
  std::vector<MultiexpData> terms;
  rct::key sum;
};

std::vector<reference_case> load(const std::string &args)
{
  std::vector<reference_case> cases(1);
  for (const std::string &line : testref::run(args))
  {
    std::istringstream in(line);
    std::string a, b;
    in >> a >> b;
    if (a == "sum")
    {
      cases.back().sum = key_from_hex(b);
      cases.emplace_back();
    }
    else
      cases.back().terms.emplace_back(key_from_hex(a), key_from_hex(b));
  }
  cases.pop_back();
  return cases;
}

const size_t sizes[] = {1, 2, 13, 14, 95, 96, 232, 233, 300, 2048};

std::string size_list()
{
  std::string s;
  for (size_t n : sizes)
    s += " " + std::to_string(n);
  return s;
}
}  // namespace

TEST(multiexp_reference, every_algorithm_matches_libsodium)
{
  const std::vector<reference_case> cases = load("sodium 1" + size_list());
  ASSERT_EQ(std::size(sizes), cases.size());
  for (const reference_case &c : cases)
  {
    const size_t n = c.terms.size();
    const std::string want = hex(c.sum);
    SCOPED_TRACE(n);
    EXPECT_EQ(want, hex(rct::straus(c.terms)));
    EXPECT_EQ(want, hex(rct::straus(c.terms, rct::straus_init_cache(c.terms))));
    for (size_t w = 1; w <= 9; ++w)
      EXPECT_EQ(want, hex(rct::pippenger(c.terms, nullptr, 0, w))) << "c " << w;
    // Cached prefixes shorter than the terms: a cache of its own length,
    // and a whole cache used for all but the last term.
    if (n >= 2)
    {
      EXPECT_EQ(want, hex(rct::bos_coster_heap_conv(c.terms)));
      EXPECT_EQ(want, hex(rct::pippenger(c.terms, rct::pippenger_init_cache(c.terms, 0, n / 2))));
      EXPECT_EQ(want, hex(rct::pippenger(c.terms, rct::pippenger_init_cache(c.terms), n - 1)));
    }
    EXPECT_EQ(want, hex(rct::bos_coster_heap_conv_robust(c.terms)));
  }
}

TEST(multiexp_reference, whole_scalars_match_the_integer_model)
{
  const std::vector<reference_case> cases = load("model 2 1 2 13 100");
  ASSERT_EQ(4u, cases.size());
  for (const reference_case &c : cases)
  {
    const std::string want = hex(c.sum);
    SCOPED_TRACE(c.terms.size());
    EXPECT_EQ(want, hex(rct::straus(c.terms)));
    EXPECT_EQ(want, hex(rct::straus(c.terms, rct::straus_init_cache(c.terms), 3)));
    for (size_t w = 1; w <= 9; ++w)
      EXPECT_EQ(want, hex(rct::pippenger(c.terms, nullptr, 0, w))) << "c " << w;
    EXPECT_EQ(want, hex(rct::pippenger(c.terms, rct::pippenger_init_cache(c.terms))));
  }
}
