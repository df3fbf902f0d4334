// Secret intermediates of the software device are wiped on every way out,
// thrown errors included; the memwipe seam of this program shows each wipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/pow/slow_hash.h"
#include "device/device_default.h"
#include "helpers.h"
#include "test_device.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "wipe_seam.h"

namespace
{
// Copies the object's own memory, so it suits only types that hold their value in place, such as
// keys and scalars.
template <class T> std::string bytes_of(const T &v) { return std::string(reinterpret_cast<const char *>(&v), sizeof(v)); }

// A substring search, because one wipe may cover a larger buffer than the secret. The secret must
// lie whole within a single wiped range; halves in two ranges do not count.
bool wiped(const std::vector<std::string> &seen, const std::string &secret)
{
  return std::any_of(seen.begin(), seen.end(), [&](const std::string &s) { return s.find(secret) != std::string::npos; });
}

// Two additional secrets, so that index 1 exists.
struct output_fixture
{
  hw::core::device_default software;
  cryptonote::account_keys sender = devtest::make_account(60, software);
  cryptonote::account_keys recipient = devtest::make_account(61, software);
  devtest::keypair tx = devtest::make_keys(62);
  std::vector<crypto::secret_key> additional = {devtest::make_keys(63).sec, devtest::make_keys(64).sec};
};

TEST(wiping, output_key_secrets_on_a_thrown_error)
{
  const output_fixture f;
  cryptonote::tx_destination_entry d;
  // get_subaddress is not const while the fixture is, hence the cast.
  d.addr = const_cast<hw::core::device_default &>(f.software).get_subaddress(f.recipient, {1, 1});
  d.is_subaddress = true;
  const std::size_t index = 1;

  // What the operation holds: s, the derivation from s and the amount scalar.
  crypto::key_derivation derivation;
  // Recomputed with the plain crypto functions, so the expected bytes do not depend on the device
  // under test.
  ASSERT_TRUE(crypto::generate_key_derivation(d.addr.m_view_public_key, f.additional[index], derivation));
  crypto::ec_scalar scalar;
  crypto::derivation_to_scalar(derivation, index, scalar);

  // Both steps run after the derivation and the scalar exist, so all three secrets are live when
  // the error leaves the call.
  for (const char *step : {"derive_view_tag", "derive_public_key"})
  {
    SCOPED_TRACE(step);
    hwtest::test_device dev;
    dev.script(step, hwtest::test_device::action::raise);
    std::vector<crypto::public_key> additional_pub;
    std::vector<rct::key> amount_keys;
    crypto::public_key one_time;
    crypto::view_tag tag;
    // Started last, so that wipes from the setup are not recorded; it also drops what the previous
    // round recorded.
    wipe_seam::start();
    EXPECT_THROW(dev.generate_output_ephemeral_keys(2, f.sender, f.tx.pub, f.tx.sec, d, std::nullopt, index, true,
                                                    f.additional, additional_pub, amount_keys, one_time, true, tag),
                 std::runtime_error);
    const std::vector<std::string> seen = wipe_seam::stop();
    EXPECT_TRUE(wiped(seen, bytes_of(f.additional[index])));
    EXPECT_TRUE(wiped(seen, bytes_of(derivation)));
    EXPECT_TRUE(wiped(seen, bytes_of(scalar)));
  }
}

TEST(wiping, subaddress_secrets_on_the_normal_path)
{
  hw::core::device_default dev;
  const cryptonote::account_keys keys = devtest::make_account(70, dev);
  std::vector<std::string> m;
  // Account 4 is used because minor 0 is then an ordinary subaddress with a secret of its own;
  // only {0, 0} is the main address.
  for (std::uint32_t minor = 0; minor < 3; ++minor)
    m.push_back(bytes_of(dev.get_subaddress_secret_key(keys.m_view_secret_key, {4, minor})));

  wipe_seam::start();
  dev.get_subaddress_spend_public_keys(keys, 4, 0, 3);
  std::vector<std::string> seen = wipe_seam::stop();
  for (const std::string &s : m)
    EXPECT_TRUE(wiped(seen, s));

  // The 48 hashed bytes hold the view key.
  wipe_seam::start();
  dev.get_subaddress_spend_public_key(keys, {4, 1});
  seen = wipe_seam::stop();
  EXPECT_TRUE(wiped(seen, m[1]));
  // The explicit length 8 keeps the zero byte of the prefix. Prefix and view key make 40 of the 48
  // bytes; the two 4-byte indices after them are not compared.
  EXPECT_TRUE(wiped(seen, std::string("SubAddr\0", 8) + bytes_of(keys.m_view_secret_key)));
}

// The run over several indices breaks off partway, and the secret already computed for minor 1
// must still be wiped.
TEST(wiping, subaddress_run_on_a_thrown_error)
{
  hwtest::test_device dev;
  const cryptonote::account_keys keys = devtest::make_account(71, dev);
  const std::string m1 = bytes_of(dev.get_subaddress_secret_key(keys.m_view_secret_key, {2, 1}));
  // Computing m1 already called the step that is scripted next, so the counters are cleared first.
  dev.reset_counts();
  dev.script("get_subaddress_secret_key", hwtest::test_device::action::raise, 2);
  wipe_seam::start();
  EXPECT_THROW(dev.get_subaddress_spend_public_keys(keys, 2, 0, 5), std::runtime_error);
  const std::vector<std::string> seen = wipe_seam::stop();
  EXPECT_TRUE(wiped(seen, m1));
}

TEST(wiping, wallet_file_key_material)
{
  hw::core::device_default dev;
  const cryptonote::account_keys keys = devtest::make_account(72, dev);
  // View key, spend key and one tail byte, 65 bytes together. All of them must be found in one
  // wiped range, in this order.
  const std::string material =
      bytes_of(keys.m_view_secret_key) + bytes_of(keys.m_spend_secret_key) + std::string(1, '\x8c');
  char hash[32];
  // The slow hash of that material is the second intermediate; the chacha key comes from it, so it
  // has to be wiped as well.
  cn_slow_hash(material.data(), material.size(), hash, 0, 0, 0);

  crypto::chacha_key key;
  wipe_seam::start();
  ASSERT_TRUE(dev.generate_chacha_key(keys, key, 1));
  const std::vector<std::string> seen = wipe_seam::stop();
  EXPECT_TRUE(wiped(seen, material));
  EXPECT_TRUE(wiped(seen, std::string(hash, 32)));
}
}  // namespace
