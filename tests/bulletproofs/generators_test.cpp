// The module's generators: their derivation strings, their validity, and the
// one-time set-up with its four lines.
#include <sodium.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "bp_test.h"
#include "common/log_capture.h"

using namespace bptest;
namespace bp = rct::bulletproof_detail;

namespace
{
// One point has many projective forms in a ge_p3, so the tests compare 32-byte encodings instead
// of the structs.
rct::key encode(const ge_p3 &p)
{
  rct::key k;
  ge_p3_tobytes(k.bytes, &p);
  return k;
}

// The point the module makes of a 32-byte digest.
rct::key point_of_digest(const std::string &digest_hex)
{
  ge_p3 p;
  rct::hash_to_p3(p, from_hex(digest_hex));
  return encode(p);
}
}  // namespace

TEST(bulletproof_generators, derived_from_H_domain_and_varint_index)
{
  bp::init_exponents();
  const rct::generator_tables &t = bp::tables();
  const std::string prefix = hex(rct::H) + testref::hex("bulletproof", 11);
  ASSERT_EQ(86u, prefix.size());
  const struct
  {
    // Even indexes land in Hi_p3 and odd ones in Gi_p3, both at index / 2: 127 is Gi_p3[63] and
    // 128 is Hi_p3[64]. The varint puts the low seven bits first, with the top bit set while more
    // follow, so 128 becomes 80 01 and 2047 becomes ff 0f.
    std::size_t index;
    const char *varint;
    const ge_p3 &table_entry;
  } cases[] = {
      {0, "00", t.Hi_p3[0]},
      {1, "01", t.Gi_p3[0]},
      {127, "7f", t.Gi_p3[63]},
      {128, "8001", t.Hi_p3[64]},
      {2047, "ff0f", t.Gi_p3[1023]},
  };
  // The inputs go to the Python reference in one run, and its digests are matched to the cases by
  // position.
  std::string args;
  for (const auto &c : cases)
    args += " " + prefix + c.varint;
  const std::vector<std::string> digests = testref::run("keccak" + args);
  ASSERT_EQ(std::size(cases), digests.size());
  for (std::size_t i = 0; i < std::size(cases); ++i)
  {
    const rct::key expected = point_of_digest(digests[i]);
    EXPECT_EQ(expected, bp::get_exponent(rct::H, cases[i].index)) << cases[i].index;
    EXPECT_EQ(expected, encode(cases[i].table_entry)) << cases[i].index;
  }
}

TEST(bulletproof_generators, every_generator_is_a_prime_order_point)
{
  // sodium_init returns 1 when the library is already set up and a negative value on failure, so 0
  // and 1 both pass.
  ASSERT_GE(sodium_init(), 0);
  bp::init_exponents();
  const rct::generator_tables &t = bp::tables();
  for (std::size_t k = 0; k < rct::generator_tables::maxN; ++k)
  {
    EXPECT_EQ(1, crypto_core_ed25519_is_valid_point(encode(t.Hi_p3[k]).bytes)) << "Hi " << k;
    EXPECT_EQ(1, crypto_core_ed25519_is_valid_point(encode(t.Gi_p3[k]).bytes)) << "Gi " << k;
  }
  EXPECT_NE(encode(t.Hi_p3[0]), encode(t.Gi_p3[0]));
}

// In a fresh process: eight threads race into the set-up, which builds once
// and writes its four lines once.
TEST(bulletproof_generators, set_up_lines_once_under_racing_threads)
{
  // The threadsafe style runs the binary again for the child, so tables built by earlier tests in
  // this process are not there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit code 2 means the tables existed before the threads started, 1 means a line was missing or
  // repeated or init_done stayed unset, and 0 is the pass. The extra init_exponents call after the
  // join checks that a late caller adds no second line.
  EXPECT_EXIT(
      {
        test::log_capture log("*:WARNING,bulletproofs:INFO");
        if (bp::tables().init_done || bp::tables().straus_HiGi_cache || bp::tables().pippenger_HiGi_cache)
          std::_Exit(2);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
          threads.emplace_back([] { bp::init_exponents(); });
        for (std::thread &th : threads)
          th.join();
        const bool once = log.count(el::Level::Info, "bulletproofs", "Hi_p3/Gi_p3 cache size: 320 kB") == 1 &&
                          log.count(el::Level::Info, "bulletproofs", "Straus cache size: 543 kB") == 1 &&
                          log.count(el::Level::Info, "bulletproofs", "Pippenger cache size: 320 kB") == 1 &&
                          log.count(el::Level::Info, "bulletproofs", "Total cache size: 863kB") == 1;
        bp::init_exponents();
        const bool still_once = log.count(el::Level::Info, "bulletproofs", "Total cache size: 863kB") == 1;
        std::_Exit(once && still_once && bp::tables().init_done ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
