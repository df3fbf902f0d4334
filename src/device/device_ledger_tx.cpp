// Transaction signing on the Ledger device: the open/close bracket, the
// streamed prefix, output keys, amounts, the pre-signature hash with the
// user's confirmations, and the MLSAG and CLSAG steps.
#include <cstring>

#include "crypto/crypto-ops.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/tx_destination_entry.h"
#include "device/device_ledger.h"
#include "device/device_ledger_internal.h"
#include "device/device_trace.h"
#include "logging/log.h"
#include "ringct/rctOps.h"
#include "serialization/cryptonote_types.h"

namespace hw
{
namespace ledger
{
namespace
{
// High byte first, so version 2 is written as 00 00 00 02.
void put_be32(unsigned char *out, std::uint32_t value)
{
  out[0] = value >> 24;
  out[1] = value >> 16;
  out[2] = value >> 8;
  out[3] = value;
}

const unsigned char *bytes(const void *p) { return static_cast<const unsigned char *>(p); }
unsigned char *bytes(void *p) { return static_cast<unsigned char *>(p); }

// Length of the varint at the start of data: up to its first byte below 0x80.
std::size_t varint_length(const unsigned char *data, std::size_t available)
{
  // Bytes with the top bit set announce another byte. For E8 07 the loop stops at n = 1 and the
  // length is 2; a single 05 gives 1.
  std::size_t n = 0;
  while (n < available && (data[n] & 0x80))
    ++n;
  // If the data ends before a final byte is found, the result is available, so callers never step
  // beyond the buffer.
  return n < available ? n + 1 : available;
}

// For these types the signature data holds 8 bytes of encrypted amount per output instead of a
// 64-byte mask and amount pair. mlsag_prehash relies on this for its offsets.
bool short_amounts(unsigned char type)
{
  return type == rct::rct_type_bulletproof2 || type == rct::rct_type_clsag || type == rct::rct_type_bulletproof_plus;
}
}  // namespace

// Forgets what belongs to one transaction. It does not release the device hold: open_tx and
// close_tx call unlock() themselves.
void device_ledger::end_transaction()
{
  output_keys.clear();
  secret_macs.clear();
  transaction_open = false;
}

// Starts a transaction and returns its secret key. After success the device stays held by this
// thread until close_tx, which must therefore follow on every path.
bool device_ledger::open_tx(crypto::secret_key &tx_key)
{
  LEDGER_COMMAND_LOCK();
  // This hold is separate from the command pair above, which is given back when the method
  // returns.
  lock();
  // Records left from an earlier transaction must not be found by mlsag_prehash during this one.
  end_transaction();
  transaction_open = true;
  try
  {
    int offset = set_command_header_noopt(INS_OPEN_TX, 1);
    // Four payload bytes are counted here without being written by this method.
    offset += 4;
    FINISH_COMMAND();
    exchange();
    // The answer is 32 bytes followed by three secret fields of 64 bytes, 224 in all. Reading
    // starts at 32, past the part that is not used.
    require_answer(32 + 3 * 64);
    offset = 32;
    receive_secret(bytes(tx_key.data), offset);
    // The last two secrets are read in order but not kept, so both go to the same scratch space,
    // which is wiped at once.
    unsigned char scratch[32];
    receive_secret(scratch, offset);
    receive_secret(scratch, offset);
    memwipe(scratch, sizeof(scratch));
  }
  catch (...)
  {
    // Nothing is open on the host side then, so nothing must stay held.
    end_transaction();
    unlock();
    throw;
  }
  return true;
}

// Ends the transaction begun by open_tx and gives back the hold taken there.
bool device_ledger::close_tx()
{
  LEDGER_COMMAND_LOCK();
  // The bracket ends here whatever the device answers, so the hold and the
  // lists never outlive it.
  struct closer
  {
    device_ledger &dev;
    // The guard is declared after the command pair and so is destroyed before it: the lists are
    // cleared while the command lock is still held. This also happens when the command below
    // throws.
    ~closer()
    {
      dev.end_transaction();
      dev.unlock();
    }
  } close_guard{*this};
  send_simple(INS_CLOSE_TX);
  return true;
}

// Streams the serialized prefix to the device, which returns its hash. The version and unlock time
// go first in a command of their own, then the remaining bytes follow in numbered chunks.
void device_ledger::get_transaction_prefix_hash(const cryptonote::transaction_prefix &tx, crypto::hash &h)
{
  LEDGER_COMMAND_LOCK();
  cryptonote::blobdata blob;
  serialization::binary_archive<true> ar(blob);
  if (!serialization::serialize(ar, const_cast<cryptonote::transaction_prefix &>(tx)) || !ar.good())
    fail("unable to serialize transaction prefix");
  const auto *data = bytes(blob.data());
  const std::size_t size = blob.size();

  int offset = set_command_header_noopt(INS_PREFIX_HASH, 1);
  // The blob begins with two varints, and the second is looked for right after the first. Their
  // combined length is also where the chunks start.
  const std::size_t version_len = varint_length(data, size);
  const std::size_t unlock_len = varint_length(data + version_len, size - version_len);
  PUT_BYTES(data, version_len + unlock_len);
  FINISH_COMMAND();
  // The answer to the confirmation is not examined: streaming goes on.
  exchange_wait_on_input();

  std::size_t pos = version_len + unlock_len;
  unsigned int counter = 1;
  while (pos < size)
  {
    // A full chunk and its option byte make 255 bytes, the largest count that fits the single
    // length byte written by FINISH_COMMAND.
    const std::size_t chunk = std::min<std::size_t>(size - pos, 254);
    offset = set_command_header(INS_PREFIX_HASH, 2, static_cast<unsigned char>(counter));
    // 0x80 announces more chunks and 0x00 marks the last. With 300 bytes left, 254 go out with
    // 0x80 and then 46 with 0x00.
    send_buffer[offset++] = (size - pos > 254) ? 0x80 : 0x00;
    PUT_BYTES(data + pos, chunk);
    FINISH_COMMAND();
    exchange();
    pos += chunk;
    ++counter;
  }
  // The hash is taken from the answer to the last chunk; earlier answers are not read.
  require_answer(32);
  std::memcpy(h.data, receive_buffer, 32);
}

// Works in place: the eight bytes of payment_id are sent and then overwritten by the answer.
bool device_ledger::encrypt_payment_id(crypto::hash8 &payment_id, const crypto::public_key &public_key,
                                       const crypto::secret_key &secret_key)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_STEALTH);
  PUT_BYTES(public_key.data, 32);
  send_secret(bytes(secret_key.data), offset);
  PUT_BYTES(payment_id.data, 8);
  FINISH_COMMAND();
  exchange();
  require_answer(8);
  std::memcpy(payment_id.data, receive_buffer, 8);
  return true;
}

rct::key device_ledger::genCommitmentMask(const rct::key &amount_key)
{
  // The builder calls this inside the bracket, whose thread holds the device.
  int offset = set_command_header_noopt(INS_GEN_COMMITMENT_MASK);
  send_secret(amount_key.bytes, offset);
  FINISH_COMMAND();
  exchange();
  require_answer(32);
  rct::key mask;
  std::memcpy(mask.bytes, receive_buffer, 32);
  // The mask is secret, so it is removed from the shared answer buffer once copied.
  memwipe(receive_buffer, 32);
  return mask;
}

// Encrypts the mask and amount of one output in place, using the shared secret as a secret field.
bool device_ledger::ecdhEncode(rct::ecdhTuple &unmasked, const rct::key &sharedSec, bool short_amount)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header(INS_BLIND);
  // 0x02 selects the short amount form, the same bit that mlsag_prehash sets for its outputs.
  send_buffer[offset++] = short_amount ? 0x02 : 0x00;
  send_secret(sharedSec.bytes, offset);
  PUT_BYTES(unmasked.mask.bytes, 32);
  PUT_BYTES(unmasked.amount.bytes, 32);
  FINISH_COMMAND();
  exchange();
  require_answer(64);
  // The order differs between the two directions: the command carries mask then amount, the answer
  // amount then mask. Swapping these copies would exchange the two values unnoticed.
  std::memcpy(unmasked.amount.bytes, receive_buffer, 32);
  std::memcpy(unmasked.mask.bytes, receive_buffer + 32, 32);
  memwipe(receive_buffer, 64);
  return true;
}

// The reverse of ecdhEncode, with the same layout both ways and the same in-place update.
bool device_ledger::ecdhDecode(rct::ecdhTuple &masked, const rct::key &sharedSec, bool short_amount)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header(INS_UNBLIND);
  send_buffer[offset++] = short_amount ? 0x02 : 0x00;
  send_secret(sharedSec.bytes, offset);
  PUT_BYTES(masked.mask.bytes, 32);
  PUT_BYTES(masked.amount.bytes, 32);
  FINISH_COMMAND();
  exchange();
  require_answer(64);
  std::memcpy(masked.amount.bytes, receive_buffer, 32);
  std::memcpy(masked.mask.bytes, receive_buffer + 32, 32);
  memwipe(receive_buffer, 64);
  return true;
}

// Records on the host which address, flags and amount key belong to an output. No command is sent.
// mlsag_prehash later looks the record up by the output's one-time public key.
bool device_ledger::add_output_key_mapping(const crypto::public_key &Aout, const crypto::public_key &Bout,
                                           bool is_subaddress, bool is_change, bool need_additional,
                                           std::size_t real_output_index, const rct::key &amount_key,
                                           const crypto::public_key &out_eph_public_key)
{
  output_keys.add(ABPkeys(rct::pk2rct(Aout), rct::pk2rct(Bout), is_subaddress, is_change, need_additional,
                          real_output_index, rct::pk2rct(out_eph_public_key), amount_key));
  return true;
}

// Makes the keys of one output on the device and appends to the caller's lists. It must run for
// every output before mlsag_prehash, because it also files the record needed there.
bool device_ledger::generate_output_ephemeral_keys(
    std::size_t tx_version, const cryptonote::account_keys &, const crypto::public_key &txkey_pub,
    const crypto::secret_key &tx_key, const cryptonote::tx_destination_entry &dst_entr,
    const std::optional<cryptonote::account_public_address> &change_addr, std::size_t output_index,
    bool need_additional_txkeys, const std::vector<crypto::secret_key> &additional_tx_keys,
    std::vector<crypto::public_key> &additional_tx_public_keys, std::vector<rct::key> &amount_keys,
    crypto::public_key &out_eph_public_key, bool use_view_tags, crypto::view_tag &view_tag)
{
  LEDGER_COMMAND_LOCK();
  if (tx_version < 2)
    fail("TX version not supported" + std::to_string(tx_version));

  const crypto::secret_key *additional_key = nullptr;
  // Additional transaction keys are matched to outputs by position, so output 3 needs at least
  // four entries.
  if (need_additional_txkeys)
  {
    if (output_index >= additional_tx_keys.size())
      fail("Not enough additional keys");
    additional_key = &additional_tx_keys[output_index];
  }
  // Without a change address no output counts as change.
  const bool is_change = change_addr && dst_entr.addr == *change_addr;

  int offset = set_command_header_noopt(INS_GEN_TXOUT_KEYS);
  // The version and the output index are big-endian in this command.
  put_be32(send_buffer + offset, static_cast<std::uint32_t>(tx_version));
  offset += 4;
  send_secret(bytes(tx_key.data), offset);
  PUT_BYTES(txkey_pub.data, 32);
  PUT_BYTES(dst_entr.addr.m_view_public_key.data, 32);
  PUT_BYTES(dst_entr.addr.m_spend_public_key.data, 32);
  put_be32(send_buffer + offset, static_cast<std::uint32_t>(output_index));
  offset += 4;
  send_buffer[offset++] = is_change;
  send_buffer[offset++] = dst_entr.is_subaddress;
  send_buffer[offset++] = need_additional_txkeys;
  // The unused branch counts only 32 bytes and writes none of them.
  if (additional_key)
    send_secret(bytes(additional_key->data), offset);
  else
    offset += 32;
  send_buffer[offset++] = use_view_tags;
  FINISH_COMMAND();
  exchange();

  offset = 0;
  // The answer grows with the optional fields, so its length is checked again before each part is
  // read. With an additional key and a view tag it needs secret_field_size() + 32 + 32 + 1 bytes.
  require_answer(offset + secret_field_size());
  rct::key amount_key;
  receive_secret(amount_key.bytes, offset);
  amount_keys.push_back(amount_key);
  require_answer(offset + 32);
  std::memcpy(out_eph_public_key.data, receive_buffer + offset, 32);
  offset += 32;
  if (need_additional_txkeys)
  {
    require_answer(offset + 32);
    crypto::public_key additional_pub;
    std::memcpy(additional_pub.data, receive_buffer + offset, 32);
    additional_tx_public_keys.push_back(additional_pub);
    offset += 32;
  }
  if (use_view_tags)
  {
    require_answer(offset + 1);
    view_tag.data = static_cast<char>(receive_buffer[offset]);
  }
  // The amount key is filed just as receive_secret delivered it, so that mlsag_prehash can hand it
  // back with send_secret.
  add_output_key_mapping(dst_entr.addr.m_view_public_key, dst_entr.addr.m_spend_public_key, dst_entr.is_subaddress,
                         is_change, need_additional_txkeys, output_index, amount_key, out_eph_public_key);
  return true;
}

// Walks through the signature data with the device and the user, then returns the hash to be
// signed. The fee comes first, then any pseudo outputs, each destination with its amount, the
// commitments again, and finally two hashes. A refusal at the fee or at any output throws and
// leaves prehash unset.
bool device_ledger::mlsag_prehash(const std::string &blob, std::size_t inputs_size, std::size_t outputs_size,
                                  const rct::keyV &hashes, const rct::ctkeyV &outPk, rct::key &prehash)
{
  LEDGER_COMMAND_LOCK();
  const auto *data = bytes(blob.data());
  const std::size_t size = blob.size();
  // Later steps read the type and fee bytes, hashes[2] and one outPk entry per output, so all of
  // these must exist.
  if (size < 2 || hashes.size() < 3 || outPk.size() < outputs_size)
    fail("Invalid pre-signature data");
  const unsigned char type = data[0];
  const bool short_amount = short_amounts(type);
  const std::size_t fee_len = varint_length(data + 1, size - 1);
  std::size_t pseudo_start = 1 + fee_len;
  // The blob is the type byte, the fee varint, pseudo outputs for the simple type only, the
  // encrypted amounts and then the commitments. For a CLSAG type with a 4-byte fee and two
  // outputs, the amounts start at 5, the commitments at 5 + 16 = 21, and 85 bytes are needed.
  std::size_t ecdh_start = pseudo_start + (type == rct::rct_type_simple ? 32 * inputs_size : 0);
  const std::size_t ecdh_size = short_amount ? 8 : 64;
  const std::size_t commitments_start = ecdh_start + ecdh_size * outputs_size;
  if (commitments_start + 32 * outputs_size > size)
    fail("Invalid pre-signature data");

  // Fee.
  int offset = set_command_header(INS_VALIDATE, 1, 1);
  send_buffer[offset++] = inputs_size ? 0x80 : 0x00;
  PUT_BYTES(data, 1 + fee_len);
  FINISH_COMMAND();
  // Waits for the user. A nonzero result stops everything before any destination is sent.
  if (exchange_wait_on_input())
    fail("Fee denied on device.");

  if (type == rct::rct_type_simple)
  {
    for (std::size_t i = 0; i < inputs_size; ++i)
    {
      // The fee used number 1, so the pseudo outputs are numbered from 2.
      offset = set_command_header(INS_VALIDATE, 1, static_cast<unsigned char>(i + 2));
      send_buffer[offset++] = (i + 1 == inputs_size) ? 0x00 : 0x80;
      PUT_BYTES(data + pseudo_start + 32 * i, 32);
      FINISH_COMMAND();
      exchange();
    }
  }

  for (std::size_t i = 0; i < outputs_size; ++i)
  {
    ABPkeys record;
    // dest has to equal the one-time key filed by add_output_key_mapping within this transaction.
    // An output without a record cannot be shown to the user, so signing stops.
    if (!output_keys.find(outPk[i].dest, record))
    {
      hw::log_hexbuffer("Pout not found", reinterpret_cast<const char *>(outPk[i].dest.bytes), 32);
      fail("Pout not found");
    }
    offset = set_command_header(INS_VALIDATE, 2, static_cast<unsigned char>(i + 1));
    // Two flags in one byte: 0x80 for more to come and 0x02 for short amounts. With two short
    // outputs the first sends 0x82 and the second 0x02.
    send_buffer[offset++] = static_cast<unsigned char>(((i + 1 == outputs_size) ? 0x00 : 0x80) | (short_amount ? 0x02 : 0x00));
    send_buffer[offset++] = record.is_subaddress;
    send_buffer[offset++] = record.is_change;
    PUT_BYTES(record.view_public_key.bytes, 32);
    PUT_BYTES(record.spend_public_key.bytes, 32);
    send_secret(record.amount_key.bytes, offset);
    PUT_BYTES(data + commitments_start + 32 * i, 32);
    if (short_amount)
    {
      // The short form fills the same 64 bytes as the long one: 32 skipped for the mask, 8 of
      // amount and 24 skipped.
      offset += 32;
      PUT_BYTES(data + ecdh_start + 8 * i, 8);
      offset += 24;
    }
    else
    {
      PUT_BYTES(data + ecdh_start + 64 * i, 64);
    }
    FINISH_COMMAND();
    // Each destination is confirmed on its own, so the user can still refuse at the last one.
    if (exchange_wait_on_input())
      fail("Transaction denied on device.");
  }

  // Second pass over the commitments, now without the user. All of them carry 0x80, since the
  // hashes still follow as the closing command.
  for (std::size_t i = 0; i < outputs_size; ++i)
  {
    offset = set_command_header(INS_VALIDATE, 3, static_cast<unsigned char>(i + 1));
    send_buffer[offset++] = 0x80;
    PUT_BYTES(data + commitments_start + 32 * i, 32);
    FINISH_COMMAND();
    exchange();
  }

  // Continues the numbering of the commitments: with two outputs this is number 3. hashes[1] is
  // not sent. The answer to this command is the pre-signature hash.
  offset = set_command_header_noopt(INS_VALIDATE, 3, static_cast<unsigned char>(outputs_size + 1));
  PUT_BYTES(hashes[0].bytes, 32);
  PUT_BYTES(hashes[2].bytes, 32);
  FINISH_COMMAND();
  exchange();
  require_answer(32);
  std::memcpy(prehash.bytes, receive_buffer, 32);
  return true;
}

// First step for a row whose key has a key image: a comes back as a secret field, to be passed on
// to mlsag_sign as alpha, followed by three plain 32-byte values.
bool device_ledger::mlsag_prepare(const rct::key &H, const rct::key &xx, rct::key &a, rct::key &aG, rct::key &aHP,
                                  rct::key &II)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_MLSAG, 1);
  PUT_BYTES(H.bytes, 32);
  send_secret(xx.bytes, offset);
  FINISH_COMMAND();
  exchange();
  require_answer(secret_field_size() + 96);
  offset = 0;
  receive_secret(a.bytes, offset);
  std::memcpy(aG.bytes, receive_buffer + offset, 32);
  std::memcpy(aHP.bytes, receive_buffer + offset + 32, 32);
  std::memcpy(II.bytes, receive_buffer + offset + 64, 32);
  return true;
}

// The form for rows without a key image: nothing is sent but the command itself, and only a and aG
// come back.
bool device_ledger::mlsag_prepare(rct::key &a, rct::key &aG)
{
  LEDGER_COMMAND_LOCK();
  send_simple(INS_MLSAG, 1);
  require_answer(secret_field_size() + 32);
  int offset = 0;
  receive_secret(a.bytes, offset);
  std::memcpy(aG.bytes, receive_buffer + offset, 32);
  return true;
}

// Feeds the message to the device one key at a time and reads the challenge c from the last
// answer. An empty list is refused because no command would be sent and the buffer would hold an
// older answer.
bool device_ledger::mlsag_hash(const rct::keyV &long_message, rct::key &c)
{
  LEDGER_COMMAND_LOCK();
  if (long_message.empty())
    fail("Empty key list");
  for (std::size_t i = 0; i < long_message.size(); ++i)
  {
    int offset = set_command_header(INS_MLSAG, 2, static_cast<unsigned char>(i + 1));
    send_buffer[offset++] = (i + 1 == long_message.size()) ? 0x00 : 0x80;
    PUT_BYTES(long_message[i].bytes, 32);
    FINISH_COMMAND();
    exchange();
  }
  require_answer(32);
  std::memcpy(c.bytes, receive_buffer, 32);
  return true;
}

// Fills ss row by row. The first dsRows rows are signed on the device, the rest on the host; with
// 2 rows and dsRows of 1, row 0 goes to the device and row 1 is computed here.
bool device_ledger::mlsag_sign(const rct::key &c, const rct::keyV &xx, const rct::keyV &alpha, std::size_t rows,
                               std::size_t dsRows, rct::keyV &ss)
{
  LEDGER_COMMAND_LOCK();
  if (dsRows > rows)
    fail("dsRows greater than rows");
  if (xx.size() != rows)
    fail("xx size does not match rows");
  if (alpha.size() != rows)
    fail("alpha size does not match rows");
  // ss is written by index and not grown, so the caller must size it beforehand.
  if (ss.size() != rows)
    fail("ss size does not match rows");
  for (std::size_t j = 0; j < dsRows; ++j)
  {
    int offset = set_command_header(INS_MLSAG, 3, static_cast<unsigned char>(j + 1));
    // The flag has the opposite sense to mlsag_hash: here 0x80 marks the last row.
    send_buffer[offset++] = (j + 1 == dsRows) ? 0x80 : 0x00;
    send_secret(xx[j].bytes, offset);
    send_secret(alpha[j].bytes, offset);
    FINISH_COMMAND();
    exchange();
    require_answer(32);
    std::memcpy(ss[j].bytes, receive_buffer, 32);
  }
  // Computes alpha - c * xx for each remaining row, so xx and alpha must be plain scalars there.
  // Only these rows use the c argument; the device commands above do not carry it.
  for (std::size_t j = dsRows; j < rows; ++j)
    sc_mulsub(ss[j].bytes, c.bytes, xx[j].bytes, alpha[j].bytes);
  return true;
}

// First of the three CLSAG steps, followed by clsag_hash and clsag_sign. p is sent as a secret
// field, z and H as plain bytes.
bool device_ledger::clsag_prepare(const rct::key &p, const rct::key &z, rct::key &I, rct::key &D, const rct::key &H,
                                  rct::key &a, rct::key &aG, rct::key &aH)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_CLSAG, 1);
  send_secret(p.bytes, offset);
  PUT_BYTES(z.bytes, 32);
  PUT_BYTES(H.bytes, 32);
  FINISH_COMMAND();
  exchange();
  require_answer(secret_field_size() + 128);
  // a is read first because the length of its secret field decides where the four plain values
  // begin.
  offset = 0;
  receive_secret(a.bytes, offset);
  std::memcpy(aG.bytes, receive_buffer + offset, 32);
  std::memcpy(aH.bytes, receive_buffer + offset + 32, 32);
  std::memcpy(I.bytes, receive_buffer + offset + 64, 32);
  std::memcpy(D.bytes, receive_buffer + offset + 96, 32);
  return true;
}

// Works like mlsag_hash: numbered keys, 0x80 while more follow, and the result taken from the
// answer to the last one.
bool device_ledger::clsag_hash(const rct::keyV &data, rct::key &hash)
{
  LEDGER_COMMAND_LOCK();
  if (data.empty())
    fail("Empty key list");
  for (std::size_t i = 0; i < data.size(); ++i)
  {
    int offset = set_command_header(INS_CLSAG, 2, static_cast<unsigned char>(i + 1));
    send_buffer[offset++] = (i + 1 == data.size()) ? 0x00 : 0x80;
    PUT_BYTES(data[i].bytes, 32);
    FINISH_COMMAND();
    exchange();
  }
  require_answer(32);
  std::memcpy(hash.bytes, receive_buffer, 32);
  return true;
}

// Last step: a must be the value clsag_prepare returned, in the same form. The first argument,
// left unnamed, is not sent, so the command carries just the two secrets, z and the two mu
// factors.
bool device_ledger::clsag_sign(const rct::key &, const rct::key &a, const rct::key &p, const rct::key &z,
                               const rct::key &mu_P, const rct::key &mu_C, rct::key &s)
{
  LEDGER_COMMAND_LOCK();
  int offset = set_command_header_noopt(INS_CLSAG, 3);
  send_secret(a.bytes, offset);
  send_secret(p.bytes, offset);
  PUT_BYTES(z.bytes, 32);
  PUT_BYTES(mu_P.bytes, 32);
  PUT_BYTES(mu_C.bytes, 32);
  FINISH_COMMAND();
  exchange();
  require_answer(32);
  std::memcpy(s.bytes, receive_buffer, 32);
  return true;
}
}  // namespace ledger
}  // namespace hw
