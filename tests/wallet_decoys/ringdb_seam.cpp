/*
 * Diverts four ring database calls of the wallet into one shared in-memory store. The linker sends
 * each call to a wrapped_ function, which forwards it to its real_ counterpart while the store is
 * inactive. Once active, rings are kept by key image: set writes them, get reads them and unset
 * erases them, while blackballs are only looked up. The store outlives a single test, so its state
 * has to be reset between tests.
 */
#include "ringdb_seam.h"

#include "wallet/wallet2.h"

namespace ringdb_seam
{
store &fake()
{
  // Built on first use and shared for the rest of the program.
  static store s;
  return s;
}
} // namespace ringdb_seam

using rings_t = std::vector<std::vector<std::uint64_t>>;
using pairs_t = std::vector<std::pair<crypto::key_image, std::vector<std::uint64_t>>>;

// The asm label ties this free function to a mangled member name, with self standing in for the
// implicit this as first argument. The label must match the member's exact signature, so a changed
// parameter type needs a new string.
bool real_get_rings(tools::wallet2 *self, const crypto::chacha_key &key, const std::vector<crypto::key_image> &kis,
                    rings_t &outs)
    asm("__real__ZN5tools7wallet29get_ringsERKN4hoxa7mlockedINS_8scrubbedISt5arrayIhLm32EEEEEERKSt6vectorIN6crypto9"
        "key_imageESaISC_EERSA_ISA_ImSaImEESaISI_EE");
bool wrapped_get_rings(tools::wallet2 *self, const crypto::chacha_key &key, const std::vector<crypto::key_image> &kis,
                       rings_t &outs)
    asm("__wrap__ZN5tools7wallet29get_ringsERKN4hoxa7mlockedINS_8scrubbedISt5arrayIhLm32EEEEEERKSt6vectorIN6crypto9"
        "key_imageESaISC_EERSA_ISA_ImSaImEESaISI_EE");
bool real_set_rings(tools::wallet2 *self, const pairs_t &rings, bool relative)
    asm("__real__ZN5tools7wallet29set_ringsERKSt6vectorISt4pairIN6crypto9key_imageES1_ImSaImEEESaIS7_EEb");
bool wrapped_set_rings(tools::wallet2 *self, const pairs_t &rings, bool relative)
    asm("__wrap__ZN5tools7wallet29set_ringsERKSt6vectorISt4pairIN6crypto9key_imageES1_ImSaImEEESaIS7_EEb");
bool real_unset_ring(tools::wallet2 *self, const std::vector<crypto::key_image> &kis)
    asm("__real__ZN5tools7wallet210unset_ringERKSt6vectorIN6crypto9key_imageESaIS3_EE");
bool wrapped_unset_ring(tools::wallet2 *self, const std::vector<crypto::key_image> &kis)
    asm("__wrap__ZN5tools7wallet210unset_ringERKSt6vectorIN6crypto9key_imageESaIS3_EE");
bool real_blackballed(const tools::wallet2 *self, const std::pair<std::uint64_t, std::uint64_t> &o)
    asm("__real__ZNK5tools7wallet221is_output_blackballedERKSt4pairImmE");
bool wrapped_blackballed(const tools::wallet2 *self, const std::pair<std::uint64_t, std::uint64_t> &o)
    asm("__wrap__ZNK5tools7wallet221is_output_blackballedERKSt4pairImmE");

bool wrapped_get_rings(tools::wallet2 *self, const crypto::chacha_key &key, const std::vector<crypto::key_image> &kis,
                       rings_t &outs)
{
  auto &s = ringdb_seam::fake();
  if (!s.active)
    return real_get_rings(self, key, kis, outs);
  outs.clear();
  for (const auto &ki : kis)
  {
    const auto it = s.rings.find(ki);
    // One unknown key image fails the whole call, leaving in outs the rings found before it.
    if (it == s.rings.end())
      return false;
    outs.push_back(it->second);
  }
  return true;
}

bool wrapped_set_rings(tools::wallet2 *self, const pairs_t &rings, bool relative)
{
  auto &s = ringdb_seam::fake();
  if (!s.active)
    return real_set_rings(self, rings, relative);
  // A ring already stored under the same key image is replaced.
  for (const auto &r : rings)
    s.rings[r.first] = r.second;
  return true;
}

bool wrapped_unset_ring(tools::wallet2 *self, const std::vector<crypto::key_image> &kis)
{
  auto &s = ringdb_seam::fake();
  if (!s.active)
    return real_unset_ring(self, kis);
  // Counts calls, not key images: removing two rings at once adds one.
  ++s.unset_calls;
  for (const auto &ki : kis)
    s.rings.erase(ki);
  return true;
}

bool wrapped_blackballed(const tools::wallet2 *self, const std::pair<std::uint64_t, std::uint64_t> &o)
{
  auto &s = ringdb_seam::fake();
  if (!s.active)
    return real_blackballed(self, o);
  // The pair is amount and output index, compared as a whole.
  return s.blackballs.count(o) == 1;
}
