/*
 * Runs the Ledger's key operations and checks them from two sides: the command sent, and the
 * result compared with what the software device computes from the real keys. The caller passes
 * placeholder keys, and secrets come back wrapped, so a wrapped value is checked by handing it
 * back to the device and comparing the public value that results. take_commands() empties the
 * command log, so tests call it after preparatory steps to leave just the operation of interest.
 * The mode matters as well: view key work goes to the device in real mode and stays on the host in
 * parse mode.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "device/device_default.h"
#include "fixture.h"
#include "ringct/rctOps.h"

using ledgertest::error_of;
using ledgertest::hex;
using standin::bytes;

namespace
{
// The first six bytes are 04, the instruction, two parameters, the length and the option byte. The
// payload is cut off because it may hold wrapped or random values. min() keeps a shorter command
// from being read past its end.
bytes header(const bytes &apdu) { return bytes(apdu.begin(), apdu.begin() + std::min<std::size_t>(6, apdu.size())); }
}  // namespace

class LedgerKeys : public ledgertest::connected_ledger
{
protected:
  // The one APDU the last operation sent.
  bytes only_command()
  {
    auto commands = take_commands();
    // A failed EXPECT does not stop the function, so the next line must still cope with an empty
    // list.
    EXPECT_EQ(commands.size(), 1u);
    return commands.empty() ? bytes{} : commands[0];
  }
  // Reference implementation; it is given the real keys, which the tests read from the fake
  // application.
  hw::core::device_default software;
};

TEST_F(LedgerKeys, AccountAndPlaceholders)
{
  cryptonote::account_public_address address;
  ASSERT_TRUE(dev->get_public_address(address));
  EXPECT_EQ(only_command(), ledgertest::unhex("042001000100"));
  EXPECT_EQ(address, app->keys.m_account_address);

  app->null_view_key = true;
  crypto::secret_key view, spend;
  EXPECT_EQ(error_of([&] { dev->get_secret_keys(view, spend); }), "Key export rejected on device.");
  // Both outputs hold the placeholders even though the call threw, so they are filled in whether
  // or not the export succeeds.
  EXPECT_EQ(hex(view), std::string(64, '0'));
  EXPECT_EQ(hex(spend), std::string(64, 'f'));
}

TEST_F(LedgerKeys, PublicResultsEqualTheSoftwareDevice)
{
  const auto &real = app->keys;
  crypto::public_key tx_pub;
  crypto::secret_key tx_sec;
  crypto::generate_keys(tx_pub, tx_sec);

  // Derivation through the device in real mode, kept in protected form.
  ASSERT_TRUE(dev->set_mode(hw::device::MODE_CREATE_REAL));
  // Drops the command that set_mode() just sent, so only_command() sees the derivation alone.
  take_commands();
  crypto::key_derivation wrapped;
  // Only a placeholder view key is passed; the device puts the real one in its place.
  ASSERT_TRUE(dev->generate_key_derivation(tx_pub, placeholder_keys.m_view_secret_key, wrapped));
  bytes cmd = only_command();
  // Length 0x41 is 65: 1 option byte, 32 for the public key and 32 for the secret. Outside a
  // transaction no HMAC is added.
  EXPECT_EQ(header(cmd), ledgertest::unhex("043200004100"));
  crypto::key_derivation expected;
  software.generate_key_derivation(tx_pub, real.m_view_secret_key, expected);
  // A wrapped derivation must differ from the clear one. It is useful only as input to further
  // device calls.
  EXPECT_NE(hex(wrapped), hex(expected));

  crypto::public_key out_dev, out_sw;
  ASSERT_TRUE(dev->derive_public_key(wrapped, 3, real.m_account_address.m_spend_public_key, out_dev));
  // Length 0x45 is 69 = 1 + 32 + 4 + 32: option, derivation, output index and public key.
  EXPECT_EQ(header(only_command()), ledgertest::unhex("043600004500"));
  software.derive_public_key(expected, 3, real.m_account_address.m_spend_public_key, out_sw);
  EXPECT_EQ(out_dev, out_sw);

  crypto::secret_key eph_dev;
  // The one-time secret is wrapped too and cannot be compared with eph_sw. The key image made from
  // it is public, so that is what gets compared.
  ASSERT_TRUE(dev->derive_secret_key(wrapped, 3, placeholder_keys.m_spend_secret_key, eph_dev));
  EXPECT_EQ(header(only_command()), ledgertest::unhex("043800004500"));
  crypto::key_image image_dev, image_sw;
  ASSERT_TRUE(dev->generate_key_image(out_dev, eph_dev, image_dev));
  EXPECT_EQ(header(only_command()), ledgertest::unhex("043a00004100"));
  crypto::secret_key eph_sw;
  software.derive_secret_key(expected, 3, real.m_spend_secret_key, eph_sw);
  software.generate_key_image(out_sw, eph_sw, image_sw);
  EXPECT_EQ(image_dev, image_sw);

  crypto::view_tag tag_dev, tag_sw;
  ASSERT_TRUE(dev->derive_view_tag(wrapped, 3, tag_dev));
  // 0x25 is 37 = 1 + 32 + 4: a derivation and an index, with no key.
  EXPECT_EQ(header(only_command()), ledgertest::unhex("043b00002500"));
  software.derive_view_tag(expected, 3, tag_sw);
  EXPECT_EQ(tag_dev.data, tag_sw.data);

  crypto::public_key sub_dev, sub_sw;
  ASSERT_TRUE(dev->derive_subaddress_public_key(out_sw, wrapped, 3, sub_dev));
  EXPECT_EQ(header(only_command()), ledgertest::unhex("044600004500"));
  software.derive_subaddress_public_key(out_sw, expected, 3, sub_sw);
  EXPECT_EQ(sub_dev, sub_sw);

  crypto::ec_scalar scalar;
  // Only the low 32 bits of the index are sent, high byte first, so 2^32 + 5 travels as 00000005.
  // The index starts at byte 38, after 6 header bytes and the 32-byte derivation.
  ASSERT_TRUE(dev->derivation_to_scalar(wrapped, (std::size_t(1) << 32) + 5, scalar));
  cmd = only_command();
  EXPECT_EQ(header(cmd), ledgertest::unhex("043400002500"));
  EXPECT_EQ(bytes(cmd.begin() + 38, cmd.end()), ledgertest::unhex("00000005"));

  crypto::public_key pub;
  ASSERT_TRUE(dev->secret_key_to_public_key(placeholder_keys.m_spend_secret_key, pub));
  EXPECT_EQ(header(only_command()), ledgertest::unhex("043000002100"));
  EXPECT_EQ(pub, real.m_account_address.m_spend_public_key);

  EXPECT_TRUE(dev->verify_keys(placeholder_keys.m_view_secret_key, real.m_account_address.m_view_public_key));
  EXPECT_EQ(header(only_command()), ledgertest::unhex("042600004100"));
  // The spend public key does not belong to the view secret, so the answer is false rather than an
  // error.
  EXPECT_FALSE(dev->verify_keys(placeholder_keys.m_view_secret_key, real.m_account_address.m_spend_public_key));
  // Without this, the command of the negative check would still be in the log and break the final
  // test for emptiness.
  take_commands();

  // Parse mode with the exported view key: on the host, no command.
  ASSERT_TRUE(dev->set_mode(hw::device::MODE_PARSE));
  crypto::key_derivation clear;
  // The result matches the real view key although that key is not passed in: the device object
  // uses the copy exported by connect().
  ASSERT_TRUE(dev->generate_key_derivation(tx_pub, crypto::null_skey, clear));
  EXPECT_EQ(hex(clear), hex(expected));
  ASSERT_TRUE(dev->derive_view_tag(clear, 3, tag_dev));
  EXPECT_EQ(tag_dev.data, tag_sw.data);
  ASSERT_TRUE(dev->derive_subaddress_public_key(out_sw, clear, 3, sub_dev));
  EXPECT_EQ(sub_dev, sub_sw);
  // Covers everything since the switch, including set_mode() itself, which sends nothing for parse
  // mode.
  EXPECT_TRUE(take_commands().empty());
}

TEST_F(LedgerKeys, Subaddresses)
{
  const cryptonote::subaddress_index index{2, 7};
  const auto expected = software.get_subaddress(app->keys, index);
  // With the exported view key the host computes them.
  EXPECT_EQ(dev->get_subaddress(placeholder_keys, index), expected);
  EXPECT_EQ(dev->get_subaddress_spend_public_key(placeholder_keys, index), expected.m_spend_public_key);
  EXPECT_TRUE(take_commands().empty());
  // The range excludes its end: 5 to 9 gives minor indices 5, 6, 7 and 8, so keys[2] belongs to
  // minor 7, the index used above. Equal bounds give an empty list.
  const auto keys = dev->get_subaddress_spend_public_keys(placeholder_keys, 2, 5, 9);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[2], expected.m_spend_public_key);
  EXPECT_TRUE(dev->get_subaddress_spend_public_keys(placeholder_keys, 2, 9, 9).empty());

  // Without it, through the device.
  standin::reset();
  // Built from fixed secrets 1 and 2, the same account as the fixture's, so `expected` and
  // app->keys remain valid references.
  fake::ledger_app app2(ledgertest::fixed_secret(1), ledgertest::fixed_secret(2));
  app2.plug();
  ledgertest::inspectable_ledger fresh;
  fresh.init();
  // Opens the transport only. Calling connect() on the device would export the view key, and the
  // host would then compute the subaddresses itself.
  fresh.hid().connect(0x2c97, 0x0001, 0, 0xffa0);
  EXPECT_EQ(fresh.get_subaddress(placeholder_keys, index), expected);
  // The payload is two little-endian 32-bit numbers, major 2 and minor 7, so the length is 1 + 4 +
  // 4 = 9. Output indices, in contrast, are sent high byte first.
  EXPECT_EQ(standin::state().commands.back(), ledgertest::unhex("04480000090002000000" "07000000"));
  EXPECT_EQ(fresh.get_subaddress_spend_public_key(placeholder_keys, index), expected.m_spend_public_key);
  EXPECT_EQ(header(standin::state().commands.back()), ledgertest::unhex("044a00000900"));
  standin::state().commands.clear();
  // Index {0, 0} is the main address itself, so there is nothing to derive and no command is sent.
  EXPECT_EQ(fresh.get_subaddress(placeholder_keys, {0, 0}), app->keys.m_account_address);
  EXPECT_EQ(fresh.get_subaddress_spend_public_key(placeholder_keys, {0, 0}),
            app->keys.m_account_address.m_spend_public_key);
  EXPECT_TRUE(standin::state().commands.empty());

  crypto::secret_key sub_sec = fresh.get_subaddress_secret_key(placeholder_keys.m_view_secret_key, index);
  crypto::public_key sub_pub;
  // The protected value goes back to the device for its public key.
  ASSERT_TRUE(fresh.secret_key_to_public_key(sub_sec, sub_pub));
  // The software value is the same secret unwrapped. The two secrets cannot be compared directly,
  // but their public keys must agree.
  const crypto::secret_key m = software.get_subaddress_secret_key(app->keys.m_view_secret_key, index);
  crypto::public_key m_pub;
  crypto::secret_key_to_public_key(m, m_pub);
  EXPECT_EQ(sub_pub, m_pub);
}

TEST_F(LedgerKeys, SetMode)
{
  ASSERT_TRUE(dev->set_mode(hw::device::MODE_CREATE_TRIAL));
  // The length 02 covers the option byte and the mode, here 2.
  EXPECT_EQ(only_command(), ledgertest::unhex("04720100020002"));
  EXPECT_EQ(app->mode, 2u);
  ASSERT_TRUE(dev->set_mode(hw::device::MODE_PARSE));
  ASSERT_TRUE(dev->set_mode(hw::device::MODE_NONE));
  // Parse and none are host-side states; the application is not told about them.
  EXPECT_TRUE(take_commands().empty());
  EXPECT_EQ(error_of([&] { dev->set_mode(static_cast<hw::device::device_mode>(4)); }),
            " device_ledger::set_mode(unsigned int mode): invalid mode: 4");
  // The rejected value must leave the previous mode in force.
  EXPECT_EQ(dev->get_mode(), hw::device::MODE_NONE);
}

TEST_F(LedgerKeys, KeyArithmetic)
{
  crypto::public_key pub;
  crypto::secret_key sec;
  dev->generate_keys(pub, sec);
  EXPECT_EQ(header(only_command()), ledgertest::unhex("044000000100"));
  crypto::public_key again;
  // `sec` is wrapped, so the device recomputes the public key from it to show that the pair
  // belongs together.
  ASSERT_TRUE(dev->secret_key_to_public_key(sec, again));
  EXPECT_EQ(again, pub);
  take_commands();
  // Recovery is refused before anything is sent, as the empty log confirms.
  EXPECT_EQ(error_of([&] { dev->generate_keys(pub, sec, sec, true); }), "device generate key does not support recover");
  EXPECT_TRUE(take_commands().empty());

  rct::key aG, aP;
  ASSERT_TRUE(dev->scalarmultBase(aG, rct::sk2rct(sec)));
  EXPECT_EQ(rct::rct2pk(aG), pub);
  const rct::key P = rct::pk2rct(app->keys.m_account_address.m_view_public_key);
  ASSERT_TRUE(dev->scalarmultKey(aP, P, rct::sk2rct(placeholder_keys.m_spend_secret_key)));
  // The device call got the placeholder, the reference uses the real spend key; equal points show
  // that the substitution took place.
  EXPECT_EQ(aP, rct::scalarmultKey(P, rct::sk2rct(app->keys.m_spend_secret_key)));

  crypto::secret_key sum;
  ASSERT_TRUE(dev->sc_secret_add(sum, placeholder_keys.m_view_secret_key, placeholder_keys.m_spend_secret_key));
  crypto::public_key sum_pub;
  dev->secret_key_to_public_key(sum, sum_pub);
  // The wrapped sum is checked through its public key: (a + b)G equals aG + bG, the sum of the
  // account's two public keys.
  EXPECT_EQ(rct::pk2rct(sum_pub), rct::addKeys(rct::pk2rct(app->keys.m_account_address.m_view_public_key),
                                               rct::pk2rct(app->keys.m_account_address.m_spend_public_key)));
}

TEST_F(LedgerKeys, DisplayAddressAndProof)
{
  dev->display_address({1, 2}, std::nullopt);
  // Length 0x11 is 17 = 1 + 4 + 4 + 8: option, major, minor and payment id. Without an id the 8
  // bytes are zero and the first parameter is 0; with one it is 1, so an absent id differs from an
  // id of zeros.
  EXPECT_EQ(only_command(), ledgertest::unhex("04210000110001000000020000000000000000000000"));
  crypto::hash8 pid;
  std::memset(pid.data, 0xAB, 8);
  dev->display_address({1, 2}, pid);
  EXPECT_EQ(only_command(), ledgertest::unhex("0421010011000100000002000000abababababababab"));
  app->deny_display = true;
  EXPECT_EQ(error_of([&] { dev->display_address({0, 0}, std::nullopt); }), "Timeout/Error on display address.");

  take_commands();
  crypto::hash prefix{};
  prefix.data[0] = 1;
  const auto &addr = app->keys.m_account_address;
  crypto::public_key R;
  crypto::secret_key r;
  dev->generate_keys(R, r);
  take_commands();
  crypto::public_key D;
  // D is r times the view public key. `r` is wrapped, so the device has to do the multiplication.
  // The cast lets a 32-byte key of one type be written as the other.
  dev->scalarmultKey(reinterpret_cast<rct::key &>(D), rct::pk2rct(addr.m_view_public_key), rct::sk2rct(r));
  take_commands();
  crypto::signature sig;
  dev->generate_tx_proof(prefix, R, addr.m_view_public_key, std::nullopt, D, r, sig);
  const bytes cmd = only_command();
  // 0xc1 is 193 = 1 + 6 * 32: prefix, R, view key, spend key, D and r. The omitted spend key still
  // occupies its field.
  EXPECT_EQ(header(cmd), ledgertest::unhex("04a00000c100"));
  // The check uses public values alone, so it would fail if the application had signed with the
  // wrapped bytes of r instead of r itself.
  EXPECT_TRUE(crypto::check_tx_proof(prefix, R, addr.m_view_public_key, std::nullopt, D, sig, 2));
}

TEST_F(LedgerKeys, ShortAnswersAreRefused)
{
  struct
  {
    unsigned char ins;
    std::function<void()> op;
  } cases[] = {
      {0x30, [&] { crypto::public_key p; dev->secret_key_to_public_key(placeholder_keys.m_view_secret_key, p); }},
      {0x20, [&] { cryptonote::account_public_address a; dev->get_public_address(a); }},
      {0x44, [&] { rct::key k; dev->scalarmultBase(k, rct::sk2rct(placeholder_keys.m_view_secret_key)); }},
      {0x26, [&] { dev->verify_keys(placeholder_keys.m_view_secret_key, {}); }},
  };
  for (const auto &c : cases)
  {
    app->short_answer = 10;
    app->short_for_ins = c.ins;
    // Ten bytes are too few for a key but enough for the verdict of verify_keys (0x26), so no
    // error is expected there. Three bytes, tried after the loop, are too few for it as well. The
    // cast to int makes a failure print a number, not a character.
    EXPECT_EQ(error_of(c.op), c.ins == 0x26 ? "" : "Not enough data from device") << int(c.ins);
  }
  app->short_answer = 3;
  app->short_for_ins = 0x26;
  EXPECT_EQ(error_of([&] { dev->verify_keys(placeholder_keys.m_view_secret_key, {}); }), "Not enough data from device");
}

TEST_F(LedgerKeys, ConcealDerivation)
{
  crypto::public_key main_pub, add_pub;
  crypto::secret_key s;
  crypto::generate_keys(main_pub, s);
  // Overwriting `s` is fine, since only the two public keys are used.
  crypto::generate_keys(add_pub, s);
  crypto::key_derivation main_d, add_d;
  software.generate_key_derivation(main_pub, app->keys.m_view_secret_key, main_d);
  software.generate_key_derivation(add_pub, app->keys.m_view_secret_key, add_d);
  ASSERT_TRUE(dev->set_mode(hw::device::MODE_PARSE));

  crypto::key_derivation d = add_d;
  // In parse mode a derivation that matches the main or an additional one comes back unchanged.
  ASSERT_TRUE(dev->conceal_derivation(d, main_pub, {add_pub}, main_d, {add_d}));
  EXPECT_EQ(hex(d), hex(add_d));
  d = main_d;
  ASSERT_TRUE(dev->conceal_derivation(d, main_pub, {add_pub}, main_d, {main_d}));
  EXPECT_EQ(hex(d), hex(main_d));
  d = add_d;
  // add_d is listed, but the list of additional public keys is empty, so it cannot be paired with
  // a key and the call throws.
  EXPECT_EQ(error_of([&] { dev->conceal_derivation(d, main_pub, {}, main_d, {add_d}); }),
            "Mismatched derivation on scan info");
}

TEST_F(LedgerKeys, ChachaKey)
{
  crypto::chacha_key k0, k1;
  ASSERT_TRUE(dev->generate_chacha_key(placeholder_keys, k0, 0));
  ASSERT_TRUE(dev->generate_chacha_key(placeholder_keys, k1, 1));
  // The last argument, 0 or 1, does not affect the resulting key.
  EXPECT_EQ(hex(k0.data(), 32), hex(k1.data(), 32));
  // Two calls were made, so the log is read directly; at() throws if it is empty.
  EXPECT_EQ(header(take_commands().at(0)), ledgertest::unhex("042400000100"));
}
