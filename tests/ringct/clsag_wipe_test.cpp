// The nonce and the secret pair of a CLSAG signature are wiped however the
// signing ends; the program's memwipe is the recording seam of wipe_seam.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "device/wipe_seam.h"
#include "helpers.h"

namespace
{
// The explicit length of 32 keeps zero bytes, where a plain C string would stop at the first one.
std::string bytes_of(const rct::key &k) { return std::string(reinterpret_cast<const char *>(k.bytes), 32); }

// A block counts only if one recorded wipe equals it in full. The secret pair is looked up as p
// followed by z, 64 bytes together, so wiping the two halves separately would not match.
bool wiped(const std::vector<std::string> &seen, const std::string &block)
{
  return std::find(seen.begin(), seen.end(), block) != seen.end();
}

TEST(clsag_wipe, nonce_and_secret_pair_wiped_when_the_device_throws)
{
  const rcttest::ring r = rcttest::make_ring(4, 1);
  rcttest::recording_device dev;
  dev.fail_sign = true;
  EXPECT_EQ("device gone", rcttest::thrown_text([&] {
              rct::proveRctCLSAGSimple(r.message, r.pubs, r.in_sk, r.pseudo_mask, r.pseudo_out, r.l, dev);
            }));
  const std::vector<std::string> seen = wipe_seam::stop();
  EXPECT_TRUE(wiped(seen, bytes_of(dev.sign_a))) << "nonce";
  EXPECT_TRUE(wiped(seen, bytes_of(dev.sign_p) + bytes_of(dev.sign_z))) << "secret pair";
}

TEST(clsag_wipe, nonce_and_secret_pair_wiped_on_return)
{
  const rcttest::ring r = rcttest::make_ring(3, 2);
  rcttest::recording_device dev;
  // Recording begins right before signing, so the blocks collected by stop belong to this
  // signature.
  wipe_seam::start();
  rct::proveRctCLSAGSimple(r.message, r.pubs, r.in_sk, r.pseudo_mask, r.pseudo_out, r.l, dev);
  const std::vector<std::string> seen = wipe_seam::stop();
  EXPECT_TRUE(wiped(seen, bytes_of(dev.sign_a)));
  EXPECT_TRUE(wiped(seen, bytes_of(dev.sign_p) + bytes_of(dev.sign_z)));
}
} // namespace
