// Key and address operations of the Ledger device: one APDU each, or a host
// computation with the exported view key while the wallet scans.
#include <sodium/crypto_verify_32.h>

#include <array>
#include <cstring>

#include "crypto/pow/slow_hash.h"
#include "device/account_keys.h"
#include "device/device_ledger.h"
#include "device/device_ledger_internal.h"
#include "hoxa/memwipe.h"
#include "hoxa/mlocker.h"
#include "logging/log.h"

namespace hw
{
namespace ledger
{
namespace
{
// Writes an output index as four bytes, high byte first: index 258 (0x102) becomes 00 00 01 02.
// The subaddress commands use put_le32 instead, so the two helpers are not interchangeable.
void put_index_be32(unsigned char *out, std::size_t index)
{
  // Only the low 32 bits go into the command, so callers need an index below 2^32. Each assignment
  // below then keeps the lowest byte of its shifted value.
  const auto low = static_cast<std::uint32_t>(index);
  out[0] = low >> 24;
  out[1] = low >> 16;
  out[2] = low >> 8;
  out[3] = low;
}

// Low byte first, the order used here for the major and minor parts of a subaddress index: 258
// becomes 02 01 00 00.
void put_le32(unsigned char *out, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// View any key type as raw bytes. The overload pair keeps const sources read-only and lets
// receive_secret write into the others.
const unsigned char *bytes(const void *p) { return static_cast<const unsigned char *>(p); }
unsigned char *bytes(void *p) { return static_cast<unsigned char *>(p); }

// A copy of account keys whose secrets are wiped when it goes.
struct scrubbed_keys
{
  // A full copy, so that the caller's const keys stay untouched while the view key is replaced in
  // this one.
  cryptonote::account_keys keys;
  // Runs on normal return and when the software device throws, so neither path leaves the copied
  // secrets on the stack.
  ~scrubbed_keys()
  {
    memwipe(&keys.m_view_secret_key, sizeof(keys.m_view_secret_key));
    memwipe(&keys.m_spend_secret_key, sizeof(keys.m_spend_secret_key));
  }
};
}  // namespace

// Tells the device about the two creation modes and records all the accepted modes on the host.
// The recorded mode decides whether generate_key_derivation, derive_view_tag and
// derive_subaddress_public_key may work on the host.
bool device_ledger::set_mode(device_mode m)
{
  // The send and receive buffers are members shared by all commands, so the lock has to span
  // building the command, the exchange and reading the answer.
  LEDGER_COMMAND_LOCK();
  switch (m)
  {
  case MODE_CREATE_REAL:
  case MODE_CREATE_TRIAL:
  {
    // The mode value itself is the single payload byte after the header.
    int offset = set_command_header_noopt(INS_SET_SIGNATURE_MODE, 1);
    send_buffer[offset++] = static_cast<unsigned char>(m);
    FINISH_COMMAND();
    exchange();
    break;
  }
  // These two modes send no command; only the host's own record changes.
  case MODE_NONE:
  case MODE_PARSE:
    break;
  default:
    fail(" device_ledger::set_mode(unsigned int mode): invalid mode: " + std::to_string(static_cast<unsigned>(m)));
  }
  // Reached only after the exchange has returned or no exchange was needed. An invalid mode has
  // thrown by now and leaves the previous mode in place.
  mode = m;
  MLOG_DEBUG(category, "Switch to mode: " << static_cast<unsigned>(m));
  return true;
}

// Both public keys come in one 64-byte answer, view key first and spend key second.
bool device_ledger::get_public_address(cryptonote::account_public_address &pubkey)
{
  LEDGER_COMMAND_LOCK();
  send_simple(INS_GET_KEY, 1);
  require_answer(64);
  std::memcpy(pubkey.m_view_public_key.data, receive_buffer, 32);
  std::memcpy(pubkey.m_spend_public_key.data, receive_buffer + 32, 32);
  return true;
}

// Asks the device to export the view key and keeps it in the view_key member. The caller does not
// receive it: both output arguments get fixed filler bytes, and the spend key is not requested.
bool device_ledger::get_secret_keys(crypto::secret_key &viewkey, crypto::secret_key &spendkey)
{
  LEDGER_COMMAND_LOCK();
  // The fillers are written before the exchange, so both arguments are already overwritten when
  // the user refuses the export and this method throws.
  std::memset(viewkey.data, 0x00, 32);
  std::memset(spendkey.data, 0xFF, 32);
  send_simple(INS_GET_KEY, 2);
  require_answer(32);
  // crypto_verify_32 returns 0 when its inputs are equal and compares in constant time. An answer
  // equal to null_skey counts as a refusal, and view_key and view_key_known then keep their former
  // state.
  if (crypto_verify_32(receive_buffer, bytes(crypto::null_skey.data)) == 0)
    fail("Key export rejected on device.");
  std::memcpy(view_key.data, receive_buffer, 32);
  // The answer buffer must not keep the key once it has been taken.
  memwipe(receive_buffer, 32);
  // Set after the copy. From here on, subaddress lookups go to the host in any mode, and scanning
  // operations do so while the mode is MODE_PARSE.
  view_key_known = true;
  return true;
}

// Shows an address on the device and waits for the user. The first parameter of the command tells
// whether the eight payment id bytes carry an id.
void device_ledger::display_address(const cryptonote::subaddress_index &index,
                                    const std::optional<crypto::hash8> &payment_id)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_DISPLAY_ADDRESS, payment_id ? 1 : 0);
  put_le32(send_buffer + offset, index.major);
  put_le32(send_buffer + offset + 4, index.minor);
  offset += 8;
  // Without an id the eight bytes are still counted, so the command has the same length in both
  // cases.
  if (payment_id)
    PUT_BYTES(payment_id->data, 8);
  else
    offset += 8;
  FINISH_COMMAND();
  // A nonzero result means the user did not confirm or the exchange failed; both end in an
  // exception.
  if (exchange_wait_on_input())
    fail("Timeout/Error on display address.");
}

// Derives the wallet-file key from a 200-byte secret of the device; the account keys passed in are
// not used. The same device answer and the same kdf_rounds are needed to get the same key again.
bool device_ledger::generate_chacha_key(const cryptonote::account_keys &, crypto::chacha_key &key,
                                        std::uint64_t kdf_rounds)
{
  LEDGER_COMMAND_LOCK();
  send_simple(INS_GET_CHACHA8_PREKEY);
  require_answer(200);
  // Intermediate hashes are key material too, so they live in memory that is locked against
  // swapping and wiped on destruction.
  hoxa::mlocked<tools::scrubbed<std::array<char, 32>>> hash;
  // The first round takes the 200-byte answer and differs from the later rounds in its fifth
  // argument. Changing either call changes the key, and existing wallet files would no longer
  // open.
  cn_slow_hash(receive_buffer, 200, hash.data(), 0, 1, 0);
  memwipe(receive_buffer, 200);
  // Starts at 1 because one round is already done: kdf_rounds of 3 gives two more passes here.
  // Values 0 and 1 both give a single round.
  for (std::uint64_t n = 1; n < kdf_rounds; ++n)
    cn_slow_hash(hash.data(), hash.size(), hash.data(), 0, 0, 0);
  static_assert(sizeof(key) == 32, "the wallet-file key is one slow hash");
  std::memcpy(key.data(), hash.data(), 32);
  return true;
}

// Lets the device decide whether the two keys belong together. A mismatch gives false rather than
// an exception.
bool device_ledger::verify_keys(const crypto::secret_key &secret_key, const crypto::public_key &public_key)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_VERIFY_KEY);
  send_secret(bytes(secret_key.data), offset);
  PUT_BYTES(public_key.data, 32);
  FINISH_COMMAND();
  exchange();
  require_answer(4);
  // The answer is a big-endian number, so 00 00 00 01 means verified. The first byte is widened to
  // unsigned before the shift, since shifting an int by 24 could reach the sign bit.
  const std::uint32_t verified = (std::uint32_t(receive_buffer[0]) << 24) | (receive_buffer[1] << 16) |
                                 (receive_buffer[2] << 8) | receive_buffer[3];
  return verified == 1;
}

// The secret goes out through send_secret and the public key comes back as 32 plain bytes.
bool device_ledger::secret_key_to_public_key(const crypto::secret_key &sec, crypto::public_key &pub)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_SECRET_KEY_TO_PUBLIC_KEY);
  send_secret(bytes(sec.data), offset);
  FINISH_COMMAND();
  exchange();
  require_answer(32);
  std::memcpy(pub.data, receive_buffer, 32);
  return true;
}

// Has two ways to a derivation. On the host path the result is an ordinary derivation; on the
// device path it comes back as a secret field and is meant to be handed to later commands through
// send_secret.
bool device_ledger::generate_key_derivation(const crypto::public_key &pub, const crypto::secret_key &sec,
                                            crypto::key_derivation &derivation)
{
  // The host path ignores sec and uses the exported view key, so it yields the account's own
  // derivation whatever secret was passed.
  if (mode == MODE_PARSE && view_key_known)
  {
    MLOG_DEBUG(category, "generate_key_derivation  : PARSE mode with known viewkey");
    return crypto::crypto_ops::generate_key_derivation(pub, view_key, derivation);
  }
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_GEN_KEY_DERIVATION);
  PUT_BYTES(pub.data, 32);
  send_secret(bytes(sec.data), offset);
  FINISH_COMMAND();
  exchange();
  // The size of a secret field is asked for rather than assumed to be 32, because receive_secret
  // may consume more than the key itself.
  require_answer(secret_field_size());
  // offset changes its role here from write position in send_buffer to read position in
  // receive_buffer, so it has to restart at 0.
  offset = 0;
  receive_secret(bytes(derivation.data), offset);
  return true;
}

// Replaces a derivation found while scanning with one obtained through generate_key_derivation. It
// first finds which transaction public key the derivation came from, then derives again from that
// key.
bool device_ledger::conceal_derivation(crypto::key_derivation &derivation, const crypto::public_key &tx_pub_key,
                                       const std::vector<crypto::public_key> &additional_tx_pub_keys,
                                       const crypto::key_derivation &main_derivation,
                                       const std::vector<crypto::key_derivation> &additional_derivations)
{
  const crypto::public_key *pub = nullptr;
  // The main derivation is tried first, so it wins if an additional derivation has the same value.
  if (hw::ledger::operator==(derivation, main_derivation))
  {
    pub = &tx_pub_key;
    MLOG_DEBUG(category, "conceal derivation with main tx pub key");
  }
  else
  {
    for (std::size_t i = 0; i < additional_derivations.size(); ++i)
    {
      // The two lists run in parallel: a match at position 2 of the derivations selects public key
      // 2.
      if (hw::ledger::operator==(derivation, additional_derivations[i]))
      {
        // If the key list is shorter than the derivation list, pub stays null and the check after
        // the loop throws.
        if (i < additional_tx_pub_keys.size())
          pub = &additional_tx_pub_keys[i];
        MLOG_DEBUG(category, "conceal derivation with additional tx pub key");
        break;
      }
    }
  }
  if (!pub)
    fail("Mismatched derivation on scan info");
  // null_skey is passed because the caller has no secret to offer here. derivation is both the
  // value that was searched for and the place where the new one is written.
  return generate_key_derivation(*pub, crypto::null_skey, derivation);
}

// Both the derivation and the resulting scalar travel as secret fields, so the scalar is fit for
// commands that read it with send_secret.
bool device_ledger::derivation_to_scalar(const crypto::key_derivation &derivation, std::size_t output_index,
                                         crypto::ec_scalar &res)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_DERIVATION_TO_SCALAR);
  send_secret(bytes(derivation.data), offset);
  put_index_be32(send_buffer + offset, output_index);
  offset += 4;
  FINISH_COMMAND();
  exchange();
  require_answer(secret_field_size());
  offset = 0;
  receive_secret(bytes(res.data), offset);
  return true;
}

// The payload order is derivation, index, base key. The derived key is public and comes back as 32
// plain bytes.
bool device_ledger::derive_public_key(const crypto::key_derivation &derivation, std::size_t output_index,
                                      const crypto::public_key &pub, crypto::public_key &derived_pub)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_DERIVE_PUBLIC_KEY);
  send_secret(bytes(derivation.data), offset);
  put_index_be32(send_buffer + offset, output_index);
  offset += 4;
  PUT_BYTES(pub.data, 32);
  FINISH_COMMAND();
  exchange();
  require_answer(32);
  std::memcpy(derived_pub.data, receive_buffer, 32);
  return true;
}

// The secret counterpart of derive_public_key: same order of fields, but the base key is sent and
// the result received as secret fields.
bool device_ledger::derive_secret_key(const crypto::key_derivation &derivation, std::size_t output_index,
                                      const crypto::secret_key &sec, crypto::secret_key &derived_sec)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_DERIVE_SECRET_KEY);
  send_secret(bytes(derivation.data), offset);
  put_index_be32(send_buffer + offset, output_index);
  offset += 4;
  send_secret(bytes(sec.data), offset);
  FINISH_COMMAND();
  exchange();
  require_answer(secret_field_size());
  offset = 0;
  receive_secret(bytes(derived_sec.data), offset);
  return true;
}

// The public key goes first and in plain form, the secret after it. The image is public, so 32
// plain bytes are read back.
bool device_ledger::generate_key_image(const crypto::public_key &pub, const crypto::secret_key &sec,
                                       crypto::key_image &image)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_GEN_KEY_IMAGE);
  PUT_BYTES(pub.data, 32);
  send_secret(bytes(sec.data), offset);
  FINISH_COMMAND();
  exchange();
  require_answer(32);
  std::memcpy(image.data, receive_buffer, 32);
  return true;
}

// Computes the one-byte tag that lets a scan skip outputs early.
bool device_ledger::derive_view_tag(const crypto::key_derivation &derivation, std::size_t output_index,
                                    crypto::view_tag &view_tag)
{
  // This condition has to stay the same as in generate_key_derivation. The derivation made there
  // on the host is a plain one, and it is used as such here.
  if (mode == MODE_PARSE && view_key_known)
  {
    MLOG_DEBUG(category, "derive_view_tag  : PARSE mode with known viewkey");
    crypto::crypto_ops::derive_view_tag(derivation, output_index, view_tag);
    return true;
  }
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_DERIVE_VIEW_TAG);
  send_secret(bytes(derivation.data), offset);
  put_index_be32(send_buffer + offset, output_index);
  offset += 4;
  FINISH_COMMAND();
  exchange();
  require_answer(1);
  view_tag.data = static_cast<char>(receive_buffer[0]);
  return true;
}

// Adds two secrets on the device. The sum is returned as a secret field, so r is in the same form
// as a and b.
bool device_ledger::sc_secret_add(crypto::secret_key &r, const crypto::secret_key &a, const crypto::secret_key &b)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_SECRET_KEY_ADD);
  send_secret(bytes(a.data), offset);
  send_secret(bytes(b.data), offset);
  FINISH_COMMAND();
  exchange();
  require_answer(secret_field_size());
  offset = 0;
  receive_secret(bytes(r.data), offset);
  return true;
}

// Creates a key pair on the device. The secret is written to sec and also returned, so both hold
// the same value.
crypto::secret_key device_ledger::generate_keys(crypto::public_key &pub, crypto::secret_key &sec,
                                                const crypto::secret_key &, bool recover)
{
  // A given seed key cannot be restored this way; the request is refused before any lock is taken
  // or command sent.
  if (recover)
    throw std::runtime_error("device generate key does not support recover");
  LEDGER_COMMAND_LOCK();
  send_simple(INS_GENERATE_KEYPAIR);
  require_answer(32 + secret_field_size());
  std::memcpy(pub.data, receive_buffer, 32);
  // The secret field follows the 32-byte public key.
  int offset = 32;
  receive_secret(bytes(sec.data), offset);
  return sec;
}

// The command wants the point first and the scalar second, the reverse of the usual a times P
// reading.
bool device_ledger::scalarmultKey(rct::key &aP, const rct::key &P, const rct::key &a)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_SECRET_SCAL_MUL_KEY);
  PUT_BYTES(P.bytes, 32);
  send_secret(a.bytes, offset);
  FINISH_COMMAND();
  exchange();
  require_answer(32);
  std::memcpy(aP.bytes, receive_buffer, 32);
  return true;
}

bool device_ledger::scalarmultBase(rct::key &aG, const rct::key &a)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_SECRET_SCAL_MUL_BASE);
  send_secret(a.bytes, offset);
  FINISH_COMMAND();
  exchange();
  require_answer(32);
  std::memcpy(aG.bytes, receive_buffer, 32);
  return true;
}

// Here the base key precedes the derivation in the payload, unlike in derive_public_key.
bool device_ledger::derive_subaddress_public_key(const crypto::public_key &pub,
                                                 const crypto::key_derivation &derivation, std::size_t output_index,
                                                 crypto::public_key &derived_pub)
{
  // As in derive_view_tag, the host path needs the plain derivation that generate_key_derivation
  // returns under the same condition.
  if (mode == MODE_PARSE && view_key_known)
  {
    MLOG_DEBUG(category, "derive_subaddress_public_key  : PARSE mode with known viewkey");
    return crypto::crypto_ops::derive_subaddress_public_key(pub, derivation, output_index, derived_pub);
  }
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_DERIVE_SUBADDRESS_PUBLIC_KEY);
  PUT_BYTES(pub.data, 32);
  send_secret(bytes(derivation.data), offset);
  put_index_be32(send_buffer + offset, output_index);
  offset += 4;
  FINISH_COMMAND();
  exchange();
  require_answer(32);
  std::memcpy(derived_pub.data, receive_buffer, 32);
  return true;
}

// Has three ways to an answer: the software device once the view key has been exported, the stored
// main address for index 0/0, and a device command for the rest. The mode plays no part in the
// choice.
cryptonote::account_public_address device_ledger::get_subaddress(const cryptonote::account_keys &keys,
                                                                 const cryptonote::subaddress_index &index)
{
  if (view_key_known)
  {
    // The view key in keys may be only the filler from get_secret_keys, so the real one is put
    // into a wiped copy before the software device computes with it.
    scrubbed_keys copy{keys};
    copy.keys.m_view_secret_key = view_key;
    return software_device->get_subaddress(copy.keys, index);
  }
  LEDGER_COMMAND_LOCK();
  // Index 0/0 is the main address itself and needs no command.
  if (index.major == 0 && index.minor == 0)
    return keys.m_account_address;
  int offset = set_command_header_noopt(INS_GET_SUBADDRESS);
  put_le32(send_buffer + offset, index.major);
  put_le32(send_buffer + offset + 4, index.minor);
  offset += 8;
  FINISH_COMMAND();
  exchange();
  require_answer(64);
  cryptonote::account_public_address address;
  std::memcpy(address.m_view_public_key.data, receive_buffer, 32);
  std::memcpy(address.m_spend_public_key.data, receive_buffer + 32, 32);
  return address;
}

// Follows the same three ways as get_subaddress but yields the spend key alone, so the device
// answer is 32 bytes instead of 64.
crypto::public_key device_ledger::get_subaddress_spend_public_key(const cryptonote::account_keys &keys,
                                                                  const cryptonote::subaddress_index &index)
{
  if (view_key_known)
  {
    scrubbed_keys copy{keys};
    copy.keys.m_view_secret_key = view_key;
    return software_device->get_subaddress_spend_public_key(copy.keys, index);
  }
  LEDGER_COMMAND_LOCK();
  if (index.major == 0 && index.minor == 0)
    return keys.m_account_address.m_spend_public_key;
  int offset = set_command_header_noopt(INS_GET_SUBADDRESS_SPEND_PUBLIC_KEY);
  put_le32(send_buffer + offset, index.major);
  put_le32(send_buffer + offset + 4, index.minor);
  offset += 8;
  FINISH_COMMAND();
  exchange();
  require_answer(32);
  crypto::public_key key;
  std::memcpy(key.data, receive_buffer, 32);
  return key;
}

// Covers the minor indexes from begin up to but not including end: 5 and 8 give the keys for 5, 6
// and 7. Entry i belongs to minor index begin + i. Without an exported view key each entry costs a
// device command, apart from index 0/0.
std::vector<crypto::public_key> device_ledger::get_subaddress_spend_public_keys(const cryptonote::account_keys &keys,
                                                                                std::uint32_t account,
                                                                                std::uint32_t begin, std::uint32_t end)
{
  std::vector<crypto::public_key> pkeys;
  // Returns an empty list for an empty or reversed range, and keeps end - begin below from
  // wrapping around.
  if (begin >= end)
    return pkeys;
  pkeys.reserve(end - begin);
  for (std::uint32_t minor = begin; minor < end; ++minor)
    pkeys.push_back(get_subaddress_spend_public_key(keys, {account, minor}));
  return pkeys;
}

// Unlike the public lookups this has no host path, and it sends a command for index 0/0 as well.
crypto::secret_key device_ledger::get_subaddress_secret_key(const crypto::secret_key &sec,
                                                            const cryptonote::subaddress_index &index)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_GET_SUBADDRESS_SECRET_KEY);
  send_secret(bytes(sec.data), offset);
  put_le32(send_buffer + offset, index.major);
  put_le32(send_buffer + offset + 4, index.minor);
  offset += 8;
  FINISH_COMMAND();
  exchange();
  require_answer(secret_field_size());
  crypto::secret_key sub_sec;
  offset = 0;
  receive_secret(bytes(sub_sec.data), offset);
  return sub_sec;
}

// Has the device make the two-part signature of a transaction proof. The secret r goes out as a
// secret field; the other inputs are plain.
void device_ledger::generate_tx_proof(const crypto::hash &prefix_hash, const crypto::public_key &R,
                                      const crypto::public_key &A, const std::optional<crypto::public_key> &B,
                                      const crypto::public_key &D, const crypto::secret_key &r,
                                      crypto::signature &sig)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header(INS_GET_TX_PROOF);
  // The option byte says whether B is present, and set_command_header leaves it to this method to
  // write.
  send_buffer[offset++] = B ? 0x01 : 0x00;
  PUT_BYTES(prefix_hash.data, 32);
  PUT_BYTES(R.data, 32);
  PUT_BYTES(A.data, 32);
  // The place of B is counted even when there is none, so D and r keep their positions in the
  // command.
  if (B)
    PUT_BYTES(B->data, 32);
  else
    offset += 32;
  PUT_BYTES(D.data, 32);
  send_secret(bytes(r.data), offset);
  FINISH_COMMAND();
  exchange();
  require_answer(64);
  // The answer holds c in its first half and r in its second.
  std::memcpy(sig.c.data, receive_buffer, 32);
  std::memcpy(sig.r.data, receive_buffer + 32, 32);
}
}  // namespace ledger
}  // namespace hw
