// Key-exchange messages: building, the wire form against the Python model,
// and every refusal of the parser.
#include <gtest/gtest.h>

#include "cryptonote_basic/base58.h"
#include "crypto/pyref.h"
#include "helpers.h"
#include "log_capture.h"
#include "multisig/multisig_kex_msg.h"
#include "ringct/rctOps.h"

using mstest::hex;
using mstest::ref;
using mstest::thrown;

namespace
{
// Runs only the parsing constructor; an empty result means that the text was accepted.
std::string parse_error(const std::string &text)
{
  return thrown([&] { multisig::multisig_kex_msg msg(text); });
}

// Makes byte patterns that no honest key has: (0, 0) is the all-zero key, (0, 1) encodes the
// identity, and (0xff, 0xff) is no curve point at all.
crypto::public_key raw_key(unsigned char fill, unsigned char first)
{
  crypto::public_key k;
  std::memset(k.data, fill, 32);
  k.data[0] = static_cast<char>(first);
  return k;
}
} // namespace

TEST(KexMsg, BuiltTextsDecodeAndVerifyInTheModel)
{
  const crypto::secret_key signing = mstest::random_secret();
  const crypto::secret_key priv = mstest::random_secret();
  const std::vector<crypto::public_key> keys{mstest::public_of(mstest::random_secret()),
                                             mstest::public_of(mstest::random_secret())};

  // Both messages get the same keys and private key, but the round decides what is carried: round
  // 1 keeps only the private key, later rounds only the public keys. The prefix differs as well,
  // R1 against Rn.
  const multisig::multisig_kex_msg r1(1, signing, keys, priv);
  EXPECT_EQ(0u, r1.get_msg().find("MultisigxV2R1"));
  EXPECT_TRUE(r1.get_msg_pubkeys().empty());
  const multisig::multisig_kex_msg r3(3, signing, keys, priv);
  EXPECT_EQ(0u, r3.get_msg().find("MultisigxV2Rn"));
  EXPECT_EQ(crypto::null_skey, r3.get_msg_privkey());
  const multisig::multisig_kex_msg empty(7, signing, {}, crypto::null_skey);
  // The largest 32-bit round shows that the number survives the wire form at full width.
  const multisig::multisig_kex_msg high(0xffffffffu, signing, keys, crypto::null_skey);

  // One message per line, so the index in out follows the order used here.
  const auto out = ref("decode_msg", r1.get_msg() + "\n" + r3.get_msg() + "\n" + empty.get_msg() + "\n" +
                                         high.get_msg() + "\n");
  ASSERT_EQ(4u, out.size());
  const std::string pub = hex(mstest::public_of(signing));
  // The model prints the round, the signing public key, the private key or a dash, the signature
  // verdict and then any message keys.
  EXPECT_EQ("1 " + pub + " " + hex(priv) + " ok", out[0]);
  EXPECT_EQ("3 " + pub + " - ok " + hex(keys[0]) + " " + hex(keys[1]), out[1]);
  EXPECT_EQ("7 " + pub + " - ok", out[2]);
  EXPECT_EQ("4294967295 " + pub + " - ok " + hex(keys[0]) + " " + hex(keys[1]), out[3]);

  // Two builds differ in text (fresh nonce) and both parse back to the fields.
  const multisig::multisig_kex_msg again(3, signing, keys, priv);
  EXPECT_NE(r3.get_msg(), again.get_msg());
  for (const multisig::multisig_kex_msg *m : {&r1, &r3, &again, &empty, &high})
  {
    const multisig::multisig_kex_msg parsed(m->get_msg());
    EXPECT_EQ(m->get_round(), parsed.get_round());
    EXPECT_EQ(m->get_msg_pubkeys(), parsed.get_msg_pubkeys());
    EXPECT_EQ(0, std::memcmp(m->get_msg_privkey().data, parsed.get_msg_privkey().data, 32));
    EXPECT_EQ(m->get_signing_pubkey(), parsed.get_signing_pubkey());
  }
}

TEST(KexMsg, ModelBuiltTextsParse)
{
  const crypto::secret_key signing = mstest::random_secret();
  const crypto::secret_key priv = mstest::random_secret();
  const crypto::public_key k1 = mstest::public_of(mstest::random_secret());
  // The opposite direction: the model builds and signs, the parser reads. A dash stands where a
  // later round has no private key, just as in the decoder's output.
  const auto out = ref("build_msg", "1 " + hex(signing) + " " + hex(priv) + "\n2 " + hex(signing) + " - " + hex(k1) +
                                        "\n");
  ASSERT_EQ(2u, out.size());
  const multisig::multisig_kex_msg r1(out[0]);
  EXPECT_EQ(1u, r1.get_round());
  EXPECT_EQ(0, std::memcmp(priv.data, r1.get_msg_privkey().data, 32));
  EXPECT_EQ(mstest::public_of(signing), r1.get_signing_pubkey());
  const multisig::multisig_kex_msg r2(out[1]);
  EXPECT_EQ(2u, r2.get_round());
  EXPECT_EQ(std::vector<crypto::public_key>{k1}, r2.get_msg_pubkeys());
}

TEST(KexMsg, ParserRefusals)
{
  const crypto::secret_key signing = mstest::random_secret();
  const std::string s = hex(signing);
  const crypto::public_key good = mstest::public_of(mstest::random_secret());
  const std::string zero(64, '0');
  // The identity is y = 1 in little-endian form: one byte 01 and 31 zero bytes, 64 hex digits in
  // total.
  const std::string identity = "01" + std::string(62, '0');
  // A good key with the order-2 point added still decodes as a curve point but lies outside the
  // prime subgroup, so only the subgroup check can catch it.
  const std::string small_order = ref("order2", hex(good) + "\n")[0];
  // These payloads come from the model because the building constructor would refuse them or, for
  // round 1, write the other form. They carry proper signatures, which leaves the round or the key
  // as the reason for refusal.
  const auto built = ref("build_msg_n", "0 " + s + " " + hex(good) + "\n1 " + s + " " + hex(good) + "\n2 " + s + " " +
                                            zero + "\n2 " + s + " " + hex(good) + " " + identity + "\n2 " + s + " " +
                                            small_order + "\n");
  ASSERT_EQ(5u, built.size());

  const multisig::multisig_kex_msg round1(1, signing, {}, mstest::random_secret());
  const multisig::multisig_kex_msg round2(2, signing, {good}, crypto::null_skey);
  std::string payload1;
  // The magic is 13 characters long, and what follows is plain base58. The decoded payloads are
  // edited below and encoded again.
  ASSERT_TRUE(tools::base58::decode(round1.get_msg().substr(13), payload1));
  // Round 1 has a fixed layout: private key in bytes 0 to 31, signing public key in 32 to 63,
  // signature in 64 to 127.
  ASSERT_EQ(128u, payload1.size());
  std::string payload2;
  ASSERT_TRUE(tools::base58::decode(round2.get_msg().substr(13), payload2));

  const std::string deser = "Deserializing kex msg failed.";
  const std::string v1 = "V1 multisig kex messages are deprecated (unsafe).";
  struct row
  {
    const char *name;
    std::string text;
    std::string error;
  };
  const std::vector<row> rows{
      {"12 characters", "MultisigxV2R", "Kex message unexpectedly small."},
      {"bare round-1 magic", "MultisigxV2R1", deser},
      {"bare later magic", "MultisigxV2Rn", deser},
      {"oldest magic", "MultisigV1" + round1.get_msg().substr(10), v1},
      {"first signed magic", "MultisigxV1" + round1.get_msg().substr(11), v1},
      {"oldest magic, bad tail", "MultisigV1!!!!!!!!", v1},
      {"unknown prefix, good base58", "MultisigxV3R1" + round1.get_msg().substr(13),
       "Only v2 multisig kex messages are supported."},
      {"unknown prefix, bad base58", "MultisigxV3R1" + std::string("0OIl"), "Multisig kex msg decoding error."},
      {"127 bytes", "MultisigxV2R1" + tools::base58::encode(payload1.substr(0, 127)), deser},
      {"129 bytes", "MultisigxV2R1" + tools::base58::encode(payload1 + "x"), deser},
      {"trailing byte", "MultisigxV2Rn" + tools::base58::encode(payload2 + std::string(1, '\0')), deser},
      {"round 0", built[0], "Invalid kex message round (must be > 1 for the general msg type)."},
      {"round 1 in the later form", built[1], "Invalid kex message round (must be > 1 for the general msg type)."},
      {"zero key", built[2], "Pubkey from message was invalid."},
      {"identity key", built[3], "Pubkey from message was invalid."},
      {"key plus the order-2 point", built[4], "Pubkey from message was not in prime subgroup."},
      {"round-1 key set to the later magic", "MultisigxV2Rn" + round1.get_msg().substr(13), deser},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    // A fresh capture for each row keeps the count to that row: every refusal must be thrown and
    // also logged exactly once with the same text.
    test::log_capture cap("multisig:ERROR");
    EXPECT_EQ(r.error, parse_error(r.text));
    EXPECT_EQ(1u, cap.count(el::Level::Error, "multisig", r.error));
  }

  // A changed private key still decodes: only the signature catches it.
  std::string flipped = payload1;
  flipped[5] ^= 1;
  EXPECT_EQ("Multisig kex msg signature invalid.", parse_error("MultisigxV2R1" + tools::base58::encode(flipped)));
  // Every single flipped byte of a later-round payload is refused.
  for (std::size_t i = 0; i < payload2.size(); ++i)
  {
    std::string p = payload2;
    p[i] ^= 0x20;
    // Which check fires depends on where the byte sits (round, key, signer or signature), so only
    // the presence of an error is asserted, and the offset is printed on failure.
    EXPECT_NE("", parse_error("MultisigxV2Rn" + tools::base58::encode(p))) << i;
  }
  // The signing key of a payload checked like the message keys.
  std::string zero_signer = payload1;
  // Offset 32 is where the signing public key starts in a round-1 payload.
  std::memset(&zero_signer[32], 0, 32);
  EXPECT_EQ("Message signing key was invalid.", parse_error("MultisigxV2R1" + tools::base58::encode(zero_signer)));
  std::string small_signer = payload1;
  const std::vector<std::uint8_t> so = testref::unhex(small_order);
  std::memcpy(&small_signer[32], so.data(), 32);
  EXPECT_EQ("Message signing key was not in prime subgroup.",
            parse_error("MultisigxV2R1" + tools::base58::encode(small_signer)));
}

TEST(KexMsg, BuildingRefusals)
{
  const crypto::secret_key signing = mstest::random_secret();
  crypto::secret_key unreduced;
  // All bytes 0xff give a number far above the group order, so it is not a reduced scalar.
  std::memset(unreduced.data, 0xff, 32);
  const crypto::public_key good = mstest::public_of(mstest::random_secret());
  crypto::public_key small_order;
  {
    const rct::key so = mstest::key_from_hex(mstest::ref("order2", hex(good) + "\n")[0]);
    std::memcpy(small_order.data, so.bytes, 32);
  }
  struct row
  {
    const char *name;
    std::function<void()> build;
    const char *error;
  };
  // Building is wrapped in lambdas so that the exception arises inside thrown() and not while the
  // table is set up. They capture locals by reference, which holds because the table is used only
  // within this test. The zero-key row puts a good key first, so a check of the first key alone
  // would not be enough.
  const std::vector<row> rows{
      {"round 0", [&] { multisig::multisig_kex_msg(0, signing, {}, signing); }, "Kex round must be > 0."},
      {"zero signing key", [&] { multisig::multisig_kex_msg(2, crypto::null_skey, {}, crypto::null_skey); },
       "Invalid msg signing key."},
      {"unreduced signing key", [&] { multisig::multisig_kex_msg(1, unreduced, {}, signing); },
       "Invalid msg signing key."},
      {"zero round-1 key", [&] { multisig::multisig_kex_msg(1, signing, {}, crypto::null_skey); },
       "Invalid msg privkey."},
      {"unreduced round-1 key", [&] { multisig::multisig_kex_msg(1, signing, {}, unreduced); },
       "Invalid msg privkey."},
      {"zero key", [&] { multisig::multisig_kex_msg(2, signing, {good, raw_key(0, 0)}, crypto::null_skey); },
       "Pubkey for message was invalid."},
      {"identity", [&] { multisig::multisig_kex_msg(2, signing, {raw_key(0, 1)}, crypto::null_skey); },
       "Pubkey for message was invalid."},
      {"small-order part", [&] { multisig::multisig_kex_msg(2, signing, {small_order}, crypto::null_skey); },
       "Pubkey for message was not in prime subgroup."},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.name);
    test::log_capture cap("multisig:ERROR");
    EXPECT_EQ(r.error, thrown(r.build));
    EXPECT_EQ(1u, cap.count(el::Level::Error, "multisig", r.error));
  }
  // A key that is no point fails in the point decoding itself.
  const std::string decoding = thrown([&] { multisig::multisig_kex_msg(2, signing, {raw_key(0xff, 0xff)}, signing); });
  // The text goes on with the place of the failure, so only its start is compared.
  EXPECT_EQ(0u, decoding.find("ge_frombytes_vartime failed at ")) << decoding;
}
