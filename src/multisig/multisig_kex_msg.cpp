/*
 * Builds, signs, parses and checks key exchange messages. The building constructor checks its
 * input, derives the signing public key and lets construct_msg sign and encode; the parsing
 * constructor decodes into the same fields and then checks them. Both hash through
 * get_msg_to_sign, which works from the fields and not from the text, so the fields must be set
 * before it is called. A failed check throws through fail, so no half-checked object reaches the
 * caller.
 */
#include "multisig/multisig_kex_msg.h"

#include <cstring>
#include <string_view>

#include "cryptonote_basic/base58.h"
#include "hoxa/memwipe.h"
#include "hoxa/misc_utils.h"
#include "hoxa/span.h"
#include "multisig/multisig_kex_internal.h"
#include "ringct/rctOps.h"
#include "serialization/binary_archive.h"

namespace multisig
{
namespace
{
constexpr std::string_view MULTISIG_KEX_V1_MAGIC = "MultisigV1";
constexpr std::string_view MULTISIG_KEX_MSG_V1_MAGIC = "MultisigxV1";
constexpr std::string_view MULTISIG_KEX_MSG_V2_MAGIC_1 = "MultisigxV2R1";
constexpr std::string_view MULTISIG_KEX_MSG_V2_MAGIC_N = "MultisigxV2Rn";
static_assert(MULTISIG_KEX_MSG_V2_MAGIC_1.size() == MULTISIG_KEX_MSG_V2_MAGIC_N.size() &&
                  MULTISIG_KEX_MSG_V2_MAGIC_1.size() >= MULTISIG_KEX_V1_MAGIC.size(),
              "the two current magics must be equally long");
// 13 characters for both current formats, so the parser can cut off the payload before it knows
// which one it has.
constexpr std::size_t MAGIC_SIZE = MULTISIG_KEX_MSG_V2_MAGIC_1.size();
// 32 bytes of private key, 32 of signing key and 64 of signature.
constexpr std::size_t ROUND1_PAYLOAD_SIZE = 128;

// The identity lies in the prime-order subgroup and would pass the subgroup test, so it needs this
// test of its own.
bool is_zero_or_identity(const crypto::public_key &key)
{
  const rct::key k = rct::pk2rct(key);
  return k == rct::Z || k == rct::I;
}

bool starts_with(const std::string &text, std::string_view prefix)
{
  return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Wipes a string that held a private key; wiped again by nobody after.
auto wipe_on_exit(std::string &s)
{
  // Runs on exceptions too, but reaches only the buffer the string owns at that moment; a buffer
  // dropped while growing is missed, so reserve the full size before adding secrets.
  return hoxa::misc_utils::create_scope_leave_handler([&s] {
    if (!s.empty())
      memwipe(&s[0], s.size());
  });
}
} // namespace

multisig_kex_msg::multisig_kex_msg(std::uint32_t round, const crypto::secret_key &signing_privkey,
                                   std::vector<crypto::public_key> msg_pubkeys,
                                   const crypto::secret_key &msg_privkey)
    : m_kex_round{round}
{
  if (m_kex_round == 0)
    fail("Kex round must be > 0.");
  // sc_check refuses scalars that are not reduced below the group order; zero passes it and is
  // therefore tested apart.
  if (sc_check(reinterpret_cast<const unsigned char *>(signing_privkey.data)) != 0 ||
      is_null_secret(signing_privkey))
    fail("Invalid msg signing key.");
  // msg_pubkeys is ignored in round 1, and msg_privkey in later rounds, without an error.
  if (m_kex_round == 1)
  {
    if (sc_check(reinterpret_cast<const unsigned char *>(msg_privkey.data)) != 0 || is_null_secret(msg_privkey))
      fail("Invalid msg privkey.");
    m_msg_privkey = msg_privkey;
  }
  else
  {
    for (const crypto::public_key &key : msg_pubkeys)
    {
      if (is_zero_or_identity(key))
        fail("Pubkey for message was invalid.");
      // Multiplying by the group order gives the identity only for a point with no small-order
      // part.
      if (rct::scalarmultKey(rct::pk2rct(key), rct::curveOrder) != rct::I)
        fail("Pubkey for message was not in prime subgroup.");
    }
    m_msg_pubkeys = std::move(msg_pubkeys);
  }
  if (!crypto::secret_key_to_public_key(signing_privkey, m_signing_pubkey))
    fail("Failed to derive public key");
  // Must come last, because the signature covers the round, the signing key and the contents set
  // above.
  construct_msg(signing_privkey);
}

multisig_kex_msg::multisig_kex_msg(std::string msg) : m_msg{std::move(msg)}
{
  parse_and_validate_msg();
}

crypto::hash multisig_kex_msg::get_msg_to_sign() const
{
  std::string data;
  const auto wipe = wipe_on_exit(data);
  // Round 1 without keys needs 13 + 4 + 32 + 32 = 81 bytes, just what is reserved, so the private
  // key is not left behind in an outgrown buffer.
  data.reserve(MAGIC_SIZE + 4 + 32 + 32 * (m_msg_pubkeys.size() + 1));
  data.append(m_kex_round == 1 ? MULTISIG_KEX_MSG_V2_MAGIC_1 : MULTISIG_KEX_MSG_V2_MAGIC_N);
  // Four fixed bytes, lowest first: round 2 gives 2, 0, 0, 0. The payload stores the round as a
  // varint instead.
  for (int i = 0; i < 4; ++i)
    data.push_back(static_cast<char>(m_kex_round >> (8 * i)));
  data.append(m_signing_pubkey.data, 32);
  if (m_kex_round == 1)
    data.append(m_msg_privkey.data, 32);
  else
    for (const crypto::public_key &key : m_msg_pubkeys)
      data.append(key.data, 32);
  return crypto::cn_fast_hash(data.data(), data.size());
}

void multisig_kex_msg::construct_msg(const crypto::secret_key &signing_privkey)
{
  crypto::signature sig;
  crypto::generate_signature(get_msg_to_sign(), m_signing_pubkey, signing_privkey, sig);

  std::string payload;
  const auto wipe = wipe_on_exit(payload);
  serialization::binary_archive<true> ar(payload);
  if (m_kex_round == 1)
  {
    payload.reserve(ROUND1_PAYLOAD_SIZE);
    ar.serialize_blob(m_msg_privkey.data, 32);
    ar.serialize_blob(m_signing_pubkey.data, 32);
    ar.serialize_blob(&sig, sizeof(sig));
  }
  else
  {
    // 20 bytes are enough for both varints, at most 5 for the round and 10 for the count; 96 hold
    // the signing key and the signature.
    payload.reserve(20 + 32 * m_msg_pubkeys.size() + 96);
    ar.serialize_uvarint(m_kex_round);
    ar.serialize_uvarint(std::uint64_t(m_msg_pubkeys.size()));
    for (const crypto::public_key &key : m_msg_pubkeys)
      ar.serialize_blob(key.data, 32);
    ar.serialize_blob(m_signing_pubkey.data, 32);
    ar.serialize_blob(&sig, sizeof(sig));
  }
  if (!ar.good())
    fail("Failed to serialize multisig kex msg");
  m_msg.assign(m_kex_round == 1 ? MULTISIG_KEX_MSG_V2_MAGIC_1 : MULTISIG_KEX_MSG_V2_MAGIC_N);
  m_msg.append(tools::base58::encode(payload));
}

void multisig_kex_msg::parse_and_validate_msg()
{
  // Also guards the substr below, which throws its own exception for a start past the end.
  if (m_msg.size() < MAGIC_SIZE)
    fail("Kex message unexpectedly small.");
  if (starts_with(m_msg, MULTISIG_KEX_V1_MAGIC))
    fail("V1 multisig kex messages are deprecated (unsafe).");
  if (starts_with(m_msg, MULTISIG_KEX_MSG_V1_MAGIC))
    fail("V1 multisig kex messages are deprecated (unsafe).");

  std::string payload;
  const auto wipe = wipe_on_exit(payload);
  if (!tools::base58::decode(m_msg.substr(MAGIC_SIZE), payload))
    fail("Multisig kex msg decoding error.");

  crypto::signature sig;
  if (starts_with(m_msg, MULTISIG_KEX_MSG_V2_MAGIC_1))
  {
    // This layout has no round field; the magic alone says that it is round 1.
    if (payload.size() != ROUND1_PAYLOAD_SIZE)
      fail("Deserializing kex msg failed.");
    m_kex_round = 1;
    std::memcpy(m_msg_privkey.data, payload.data(), 32);
    std::memcpy(m_signing_pubkey.data, payload.data() + 32, 32);
    std::memcpy(&sig, payload.data() + 64, 64);
    m_msg_pubkeys.clear();
  }
  else if (starts_with(m_msg, MULTISIG_KEX_MSG_V2_MAGIC_N))
  {
    serialization::binary_archive<false> ar(
        hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(payload.data()), payload.size()));
    std::uint32_t round = 0;
    std::uint64_t count = 0;
    ar.serialize_uvarint(round);
    ar.serialize_uvarint(count);
    // count comes from the sender. Dividing the bytes left avoids an overflow in count * 32 and
    // bounds the allocation: with 200 bytes left, at most 6 keys are accepted.
    if (!ar.good() || count > ar.remaining() / 32)
      fail("Deserializing kex msg failed.");
    std::vector<crypto::public_key> keys(static_cast<std::size_t>(count));
    for (crypto::public_key &key : keys)
      ar.serialize_blob(key.data, 32);
    crypto::public_key signing{};
    ar.serialize_blob(signing.data, 32);
    ar.serialize_blob(&sig, sizeof(sig));
    // Truncated input shows in good() and surplus bytes in remaining(); an exact fit keeps
    // unsigned trailing data out.
    if (!ar.good() || ar.remaining() != 0)
      fail("Deserializing kex msg failed.");
    m_kex_round = round;
    m_msg_pubkeys = std::move(keys);
    m_signing_pubkey = signing;
    memwipe(m_msg_privkey.data, 32);
    // get_msg_to_sign picks the magic from the round, so a round 1 accepted here would be hashed
    // under the other prefix.
    if (m_kex_round <= 1)
      fail("Invalid kex message round (must be > 1 for the general msg type).");
  }
  else
  {
    fail("Only v2 multisig kex messages are supported.");
  }

  for (const crypto::public_key &key : m_msg_pubkeys)
  {
    if (is_zero_or_identity(key))
      fail("Pubkey from message was invalid.");
    if (!rct::isInMainSubgroup(rct::pk2rct(key)))
      fail("Pubkey from message was not in prime subgroup.");
  }
  if (is_zero_or_identity(m_signing_pubkey))
    fail("Message signing key was invalid.");
  if (!rct::isInMainSubgroup(rct::pk2rct(m_signing_pubkey)))
    fail("Message signing key was not in prime subgroup.");
  // The hash is rebuilt from the parsed fields, so a changed round, key or key order makes this
  // fail.
  if (!crypto::check_signature(get_msg_to_sign(), m_signing_pubkey, sig))
    fail("Multisig kex msg signature invalid.");
}
} // namespace multisig
