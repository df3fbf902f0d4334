// The software device against outside references: libsodium's curve
// arithmetic and pycryptodome's Keccak through tests/device/ref.py, and
// Python integers for the scalar formulas.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/crypto-ops.h"
#include "crypto/pow/slow_hash.h"
#include "crypto/pyref.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "device/device_default.h"
#include "helpers.h"
#include "test_device.h"
#include "ringct/rctOps.h"

using devtest::from_hex;
using devtest::hex;
using devtest::words;

namespace
{
// Each index is one request line, and its reply line holds the spend and then the view public key
// in hex. The spend key is checked twice, inside the full address and from the call that gives it
// alone, so the two paths cannot drift apart.
TEST(software_device, subaddress_keys_match_the_reference)
{
  hw::core::device_default dev;
  const cryptonote::account_keys keys = devtest::make_account(10, dev);

  std::vector<cryptonote::subaddress_index> indices;
  // 201 minors of account 0, then three indices with another major, 204 requests in all. The last
  // has both halves at or next to the top of 32 bits, where a width or sign slip would show.
  for (std::uint32_t minor = 0; minor <= 200; ++minor)
    indices.push_back({0, minor});
  indices.push_back({1, 0});
  indices.push_back({1, 1});
  indices.push_back({0xffffffffu, 0xfffffffeu});

  std::ostringstream in;
  for (const auto &i : indices)
    in << hex(keys.m_view_secret_key.data, 32) << ' ' << hex(keys.m_spend_secret_key.data, 32) << ' ' << i.major
       << ' ' << i.minor << '\n';
  const std::vector<std::string> out = testref::run("subaddress", in.str());
  ASSERT_EQ(indices.size(), out.size());

  for (std::size_t n = 0; n < indices.size(); ++n)
  {
    const auto &i = indices[n];
    SCOPED_TRACE(std::to_string(i.major) + "/" + std::to_string(i.minor));
    const std::vector<std::string> expected = words(out[n]);
    const cryptonote::account_public_address address = dev.get_subaddress(keys, i);
    EXPECT_EQ(expected[0], hex(address.m_spend_public_key));
    EXPECT_EQ(expected[1], hex(address.m_view_public_key));
    EXPECT_EQ(expected[0], hex(dev.get_subaddress_spend_public_key(keys, i)));
  }

  // Index 0/0 is the main address itself.
  EXPECT_EQ(keys.m_account_address, dev.get_subaddress(keys, {0, 0}));
  EXPECT_EQ(keys.m_account_address.m_spend_public_key, dev.get_subaddress_spend_public_key(keys, {0, 0}));
  // Account 1, minor 0 is a derived key.
  EXPECT_NE(keys.m_account_address.m_spend_public_key, dev.get_subaddress_spend_public_key(keys, {1, 0}));
}

// Rebuilds the hashed message by hand: 8 bytes of prefix, 32 of view secret key and 4 for each
// half of the index. The device's secret must equal the second word of the reply.
TEST(software_device, subaddress_secret_is_the_hash_of_48_bytes)
{
  hw::core::device_default dev;
  const cryptonote::account_keys keys = devtest::make_account(11, dev);
  // All eight bytes of the two halves differ, so swapping major with minor or reversing the byte
  // order changes the hash.
  const cryptonote::subaddress_index index{0x01020304, 0xa0b0c0d0};
  // The length 8 takes in the literal's terminating zero byte, which is part of the message;
  // without it the total would be 47.
  std::string data("SubAddr", 8);
  data.append(keys.m_view_secret_key.data, 32);
  // Low byte first: 0x01020304 becomes 04 03 02 01, and 0xa0b0c0d0 becomes d0 c0 b0 a0.
  data.append("\x04\x03\x02\x01\xd0\xc0\xb0\xa0", 8);
  ASSERT_EQ(48u, data.size());
  const std::vector<std::string> out = testref::run("keccak", hex(data.data(), data.size()) + "\n");
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(words(out[0])[1], hex(dev.get_subaddress_secret_key(keys.m_view_secret_key, index).data, 32));
  // 0/0 is computed like any other index.
  const crypto::secret_key m00 = dev.get_subaddress_secret_key(keys.m_view_secret_key, {0, 0});
  EXPECT_NE(std::string(64, '0'), hex(m00.data, 32));
}

// A run covers the minors from begin up to but not including end, in order. Each key must equal
// the single-key call for the same index, which ties the batch path to the one checked against the
// reference.
TEST(software_device, subaddress_key_runs)
{
  hw::core::device_default dev;
  const cryptonote::account_keys keys = devtest::make_account(12, dev);

  const std::vector<crypto::public_key> first = dev.get_subaddress_spend_public_keys(keys, 0, 0, 4);
  ASSERT_EQ(4u, first.size());
  EXPECT_EQ(keys.m_account_address.m_spend_public_key, first[0]);
  for (std::uint32_t minor = 0; minor < 4; ++minor)
    EXPECT_EQ(dev.get_subaddress_spend_public_key(keys, {0, minor}), first[minor]);
  EXPECT_NE(first[1], first[2]);

  // Outside account 0 the key at minor 0 is derived too, unlike first[0] above.
  const std::vector<crypto::public_key> other = dev.get_subaddress_spend_public_keys(keys, 3, 0, 3);
  ASSERT_EQ(3u, other.size());
  for (std::uint32_t minor = 0; minor < 3; ++minor)
    EXPECT_EQ(dev.get_subaddress_spend_public_key(keys, {3, minor}), other[minor]);

  // The highest run with a key in it: end cannot exceed 0xffffffff, so that minor is out of reach.
  // A loop that also took in end would wrap to 0 and go on.
  const std::vector<crypto::public_key> tail = dev.get_subaddress_spend_public_keys(keys, 0, 0xfffffffeu, 0xffffffffu);
  ASSERT_EQ(1u, tail.size());
  EXPECT_EQ(dev.get_subaddress_spend_public_key(keys, {0, 0xfffffffeu}), tail[0]);

  EXPECT_TRUE(dev.get_subaddress_spend_public_keys(keys, 0, 7, 7).empty());
  EXPECT_TRUE(dev.get_subaddress_spend_public_keys(keys, 0, 0, 0).empty());
}

// Each row must throw a std::runtime_error whose text is also the one message logged under
// "serialization". Together the rows fix the order of the checks: the range first, then the spend
// key, then the run itself.
TEST(software_device, subaddress_key_run_refusals)
{
  hw::core::device_default dev;
  cryptonote::account_keys keys = devtest::make_account(13, dev);
  struct row
  {
    std::uint32_t begin, end;
    bool bad_spend_key;
    const char *text;
  };
  // 0xffffffff to 0 must not be taken for a run that wraps round. The last row is an empty run
  // with a bad key; it still fails, so the key is decoded even when no key is asked for.
  const std::vector<row> rows = {
      {5, 4, false, "begin > end"},
      {0xffffffffu, 0, false, "begin > end"},
      // The order check comes before the key is decoded.
      {5, 4, true, "begin > end"},
      {0, 1, true, "ge_frombytes_vartime failed to convert spend public key"},
      {3, 3, true, "ge_frombytes_vartime failed to convert spend public key"},
  };
  // y = 2 has no x on the curve.
  crypto::public_key bad{};
  bad.data[0] = 2;
  for (const row &c : rows)
  {
    SCOPED_TRACE(c.text);
    cryptonote::account_keys k = keys;
    if (c.bad_spend_key)
      k.m_account_address.m_spend_public_key = bad;
    // Made anew for each row, so the exact comparison below does not see messages of earlier rows.
    const devtest::captured_log log;
    try
    {
      dev.get_subaddress_spend_public_keys(k, 0, c.begin, c.end);
      ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_EQ(std::string(c.text), e.what());
    }
    EXPECT_EQ(std::vector<std::string>{c.text}, log.messages("serialization"));
  }
}

// Takes one output through its whole life for each index. The six words of a reply are, in order,
// the derivation, its scalar, the one-time public key, the one-time secret key, the view tag and
// the payment id pad.
TEST(software_device, derivations_match_the_reference)
{
  hw::core::device_default dev;
  // 127/128 and 16383/16384 lie on either side of 2^7 and 2^14, where a base-128 varint grows by a
  // byte. The last value needs more than 32 bits, so a truncated index would show; it also needs a
  // 64-bit std::size_t to compile.
  const std::vector<std::size_t> indices = {0, 1, 127, 128, 300, 16383, 16384, 0xffffffffull, 0x123456789abcull};
  std::ostringstream in;
  std::vector<devtest::keypair> xs, ps, bases;
  for (std::size_t n = 0; n < indices.size(); ++n)
  {
    xs.push_back(devtest::make_keys(100 + n));
    ps.push_back(devtest::make_keys(200 + n));
    bases.push_back(devtest::make_keys(300 + n));
    in << hex(xs[n].sec.data, 32) << ' ' << hex(ps[n].pub) << ' ' << indices[n] << ' '
       << hex(bases[n].sec.data, 32) << '\n';
  }
  const std::vector<std::string> out = testref::run("derive", in.str());
  ASSERT_EQ(indices.size(), out.size());

  for (std::size_t n = 0; n < indices.size(); ++n)
  {
    SCOPED_TRACE("index " + std::to_string(indices[n]));
    const std::vector<std::string> e = words(out[n]);
    crypto::key_derivation d;
    ASSERT_TRUE(dev.generate_key_derivation(ps[n].pub, xs[n].sec, d));
    EXPECT_EQ(e[0], hex(d));

    crypto::ec_scalar scalar;
    EXPECT_TRUE(dev.derivation_to_scalar(d, indices[n], scalar));
    EXPECT_EQ(e[1], hex(scalar));

    crypto::public_key one_time;
    EXPECT_TRUE(dev.derive_public_key(d, indices[n], bases[n].pub, one_time));
    EXPECT_EQ(e[2], hex(one_time));

    crypto::secret_key one_time_sec;
    EXPECT_TRUE(dev.derive_secret_key(d, indices[n], bases[n].sec, one_time_sec));
    EXPECT_EQ(e[3], hex(one_time_sec.data, 32));
    // The two one-time halves were derived separately, from the base secret and the base public
    // key. They fit together only if both steps added the same scalar.
    crypto::public_key check;
    EXPECT_TRUE(dev.secret_key_to_public_key(one_time_sec, check));
    EXPECT_EQ(one_time, check);
    EXPECT_TRUE(dev.verify_keys(one_time_sec, one_time));
    EXPECT_FALSE(dev.verify_keys(one_time_sec, bases[n].pub));

    // Receiving side: the output key minus Hs(D || i) G gives the base key back.
    crypto::public_key recovered;
    EXPECT_TRUE(dev.derive_subaddress_public_key(one_time, d, indices[n], recovered));
    EXPECT_EQ(bases[n].pub, recovered);

    crypto::view_tag tag;
    EXPECT_TRUE(dev.derive_view_tag(d, indices[n], tag));
    EXPECT_EQ(e[4], hex(tag));

    crypto::hash8 payment_id = from_hex<crypto::hash8>("0123456789abcdef");
    const crypto::hash8 original = payment_id;
    EXPECT_TRUE(dev.encrypt_payment_id(payment_id, ps[n].pub, xs[n].sec));
    const std::vector<uint8_t> pad = testref::unhex(e[5]);
    // The pad is applied by exclusive or, so the second call below undoes the first. The casts cut
    // the int that ^ yields back to a byte, whatever the sign of char.
    for (int b = 0; b < 8; ++b)
      EXPECT_EQ(static_cast<unsigned char>(original.data[b] ^ pad[b]), static_cast<unsigned char>(payment_id.data[b]));
    EXPECT_TRUE(dev.encrypt_payment_id(payment_id, ps[n].pub, xs[n].sec));
    EXPECT_EQ(original, payment_id);
  }
}

// Here a bad point or secret must come back as false, whereas the key runs above throw.
TEST(software_device, invalid_points_give_false)
{
  hw::core::device_default dev;
  const devtest::keypair k = devtest::make_keys(5);
  crypto::public_key bad{};
  bad.data[0] = 2;
  crypto::key_derivation d;
  EXPECT_FALSE(dev.generate_key_derivation(bad, k.sec, d));
  crypto::public_key out;
  EXPECT_FALSE(dev.derive_public_key(d, 0, bad, out));
  EXPECT_FALSE(dev.derive_subaddress_public_key(bad, d, 0, out));

  // The id is both input and output, so a failed call must leave it as it was.
  crypto::hash8 payment_id = from_hex<crypto::hash8>("0011223344556677");
  EXPECT_FALSE(dev.encrypt_payment_id(payment_id, bad, k.sec));
  EXPECT_EQ(from_hex<crypto::hash8>("0011223344556677"), payment_id);

  // An unreduced secret has no public key.
  crypto::secret_key unreduced;
  // 32 bytes of 0xff are 2^256 - 1, far above the group order of about 2^252.
  std::memset(unreduced.data, 0xff, 32);
  EXPECT_FALSE(dev.secret_key_to_public_key(unreduced, out));
  EXPECT_FALSE(dev.verify_keys(unreduced, k.pub));
}

TEST(software_device, key_arithmetic)
{
  hw::core::device_default dev;
  const rct::key a = devtest::make_scalar(1), b = devtest::make_scalar(2);
  const devtest::keypair p = devtest::make_keys(3);
  // Both requests have the same fields. The first reply is checked as a times the base point, the
  // second as a times p.pub.
  std::ostringstream in;
  in << "base " << hex(a) << ' ' << hex(p.pub) << '\n' << "mult " << hex(a) << ' ' << hex(p.pub) << '\n';
  const std::vector<std::string> out = testref::run("points", in.str());
  ASSERT_EQ(2u, out.size());
  rct::key r;
  EXPECT_TRUE(dev.scalarmultBase(r, a));
  EXPECT_EQ(out[0], hex(r));
  EXPECT_TRUE(dev.scalarmultKey(r, rct::pk2rct(p.pub), a));
  EXPECT_EQ(out[1], hex(r));

  crypto::secret_key x = rct::rct2sk(a), y = rct::rct2sk(b), sum;
  EXPECT_TRUE(dev.sc_secret_add(sum, x, y));
  rct::key expected;
  sc_add(expected.bytes, a.bytes, b.bytes);
  EXPECT_EQ(hex(expected), hex(sum.data, 32));

  crypto::public_key pub;
  crypto::secret_key sec;
  // With the last argument true, the call must hand back the x it was given, and the pair it fills
  // in must fit together.
  const crypto::secret_key seed = dev.generate_keys(pub, sec, x, true);
  EXPECT_EQ(hex(x.data, 32), hex(seed.data, 32));
  EXPECT_TRUE(dev.verify_keys(sec, pub));

  crypto::key_image image;
  EXPECT_TRUE(dev.generate_key_image(p.pub, p.sec, image));
  crypto::key_image reference;
  crypto::generate_key_image(p.pub, p.sec, reference);
  EXPECT_EQ(reference, image);

  crypto::key_derivation d = {}, untouched = {};
  // A non-zero byte lets the check notice a derivation that was cleared; this device must leave it
  // unchanged.
  d.data[0] = 9;
  untouched = d;
  EXPECT_TRUE(dev.conceal_derivation(d, p.pub, {}, {}, {}));
  EXPECT_EQ(untouched, d);
}

// Two draws must differ, and a key must be a reduced scalar, or it would have no public key.
TEST(software_device, open_tx_draws_a_fresh_key)
{
  hw::core::device_default dev;
  crypto::secret_key k1, k2;
  EXPECT_TRUE(dev.open_tx(k1));
  EXPECT_TRUE(dev.open_tx(k2));
  EXPECT_NE(hex(k1.data, 32), hex(k2.data, 32));
  crypto::public_key pub;
  EXPECT_TRUE(dev.secret_key_to_public_key(k1, pub));
  EXPECT_TRUE(dev.close_tx());
}

// Rebuilds the key by hand: a slow hash over 65 bytes, namely the view secret, the spend secret
// and a final 0x8c. A second round hashes the 32 bytes the first one gave.
TEST(software_device, wallet_file_key_rounds)
{
  hw::core::device_default dev;
  const cryptonote::account_keys keys = devtest::make_account(20, dev);
  unsigned char data[65];
  std::memcpy(data, keys.m_view_secret_key.data, 32);
  std::memcpy(data + 32, keys.m_spend_secret_key.data, 32);
  data[64] = 0x8c;
  char once[32], twice[32];
  cn_slow_hash(data, sizeof(data), once, 0, 0, 0);
  cn_slow_hash(once, sizeof(once), twice, 0, 0, 0);

  crypto::chacha_key k0, k1, k2;
  EXPECT_TRUE(dev.generate_chacha_key(keys, k0, 0));
  EXPECT_TRUE(dev.generate_chacha_key(keys, k1, 1));
  EXPECT_TRUE(dev.generate_chacha_key(keys, k2, 2));
  EXPECT_EQ(hex(once, 32), hex(k0.data(), 32));
  // Zero rounds and one round give the same key; the count first matters at two.
  EXPECT_EQ(hex(once, 32), hex(k1.data(), 32));
  EXPECT_EQ(hex(twice, 32), hex(k2.data(), 32));
}

TEST(software_device, prefix_hash_and_tx_proof_use_the_primitives)
{
  hw::core::device_default dev;
  cryptonote::transaction_prefix prefix;
  prefix.version = 2;
  prefix.unlock_time = 10;
  crypto::hash h;
  dev.get_transaction_prefix_hash(prefix, h);
  EXPECT_EQ(cryptonote::get_transaction_prefix_hash(prefix), h);

  const devtest::keypair r = devtest::make_keys(1), a = devtest::make_keys(2);
  crypto::public_key D;
  // D has to be r times A, with the same r that gives r.pub, because that is what the proof shows.
  // The cast lets scalarmultKey write straight into D's bytes.
  ASSERT_TRUE(dev.scalarmultKey(*reinterpret_cast<rct::key *>(&D), rct::pk2rct(a.pub), rct::sk2rct(r.sec)));
  crypto::signature sig;
  dev.generate_tx_proof(h, r.pub, a.pub, std::nullopt, D, r.sec, sig);
  EXPECT_TRUE(crypto::check_tx_proof(h, r.pub, a.pub, std::nullopt, D, sig, 2));

  crypto::public_key bad{};
  bad.data[0] = 2;
  // The call returns nothing, so an R that is not a point is reported by throwing.
  EXPECT_THROW(dev.generate_tx_proof(h, bad, a.pub, std::nullopt, D, r.sec, sig), std::runtime_error);
}

TEST(software_device, amount_encryption_uses_the_ringct_forms)
{
  hw::core::device_default dev;
  const rct::key shared = devtest::make_scalar(7);
  EXPECT_EQ(rct::genCommitmentMask(shared), dev.genCommitmentMask(shared));
  for (const bool short_amount : {true, false})
  {
    rct::key amount{};
    // Low byte first, these four bytes are 0x075bcd15, or 123456789.
    amount.bytes[0] = 0x15;
    amount.bytes[1] = 0xcd;
    amount.bytes[2] = 0x5b;
    amount.bytes[3] = 0x07;
    rct::ecdhTuple t{devtest::make_scalar(8), amount};
    const rct::ecdhTuple original = t;
    // Encoding works in place, so the device and the reference each get their own copy, and the
    // original stays for the check after decoding.
    rct::ecdhTuple reference = t;
    rct::ecdhEncode(reference, shared, short_amount);
    EXPECT_TRUE(dev.ecdhEncode(t, shared, short_amount));
    EXPECT_EQ(reference.amount, t.amount);
    EXPECT_EQ(reference.mask, t.mask);
    EXPECT_TRUE(dev.ecdhDecode(t, shared, short_amount));
    EXPECT_EQ(original.amount, t.amount);
  }
}
// Each composite operation goes through the object's own steps, so a derived
// device changes it by overriding one step.
TEST(software_device, composites_call_their_own_steps)
{
  // Counts are not reset before the first checks, so these hold only while make_account does not
  // use the two steps counted here.
  hwtest::test_device dev;
  const cryptonote::account_keys keys = devtest::make_account(30, dev);

  dev.get_subaddress(keys, {1, 2});
  EXPECT_EQ(1u, dev.calls("get_subaddress_spend_public_key"));
  EXPECT_EQ(1u, dev.calls("get_subaddress_secret_key"));
  dev.get_subaddress(keys, {0, 0});
  EXPECT_EQ(1u, dev.calls("get_subaddress_spend_public_key"));

  dev.reset_counts();
  dev.get_subaddress_spend_public_keys(keys, 0, 0, 5);
  // Five minors but four secrets, since 0/0 is the main key and needs none. Account 1 derives all
  // five, taking the count from 4 to 9. A run bypasses the single-key call, so overriding that
  // call alone does not change a run.
  EXPECT_EQ(4u, dev.calls("get_subaddress_secret_key"));
  dev.get_subaddress_spend_public_keys(keys, 1, 0, 5);
  EXPECT_EQ(9u, dev.calls("get_subaddress_secret_key"));
  EXPECT_EQ(0u, dev.calls("get_subaddress_spend_public_key"));

  dev.reset_counts();
  crypto::hash8 payment_id{};
  EXPECT_TRUE(dev.encrypt_payment_id(payment_id, devtest::make_keys(31).pub, devtest::make_keys(32).sec));
  EXPECT_EQ(1u, dev.calls("generate_key_derivation"));
  // The plan sits on the inner step alone, so the false from encrypt_payment_id is passed up from
  // the derivation.
  dev.script("generate_key_derivation", hwtest::test_device::action::refuse);
  const crypto::hash8 before = payment_id;
  EXPECT_FALSE(dev.encrypt_payment_id(payment_id, devtest::make_keys(31).pub, devtest::make_keys(32).sec));
  EXPECT_EQ(before, payment_id);

  // A step overridden to refuse changes the composite built on it.
  dev.clear_scripts();
  dev.script("get_subaddress_secret_key", hwtest::test_device::action::raise);
  EXPECT_THROW(dev.get_subaddress(keys, {0, 1}), std::runtime_error);
  // Still works under the plan above, because 0/0 asks for no subaddress secret.
  EXPECT_EQ(keys.m_account_address, dev.get_subaddress(keys, {0, 0}));
}
}  // namespace
