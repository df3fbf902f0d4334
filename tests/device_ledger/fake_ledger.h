// A fake of the coin's application on a Ledger device, behind the HID
// stand-in: it answers the APDUs with real curve arithmetic, keeps its
// secrets wrapped under a device key and, while a transaction is open, tags
// each one with an HMAC-SHA256 that it checks when the secret comes back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "crypto/crypto.h"
#include "cryptonote_basic/account.h"
#include "device/device_default.h"
#include "hid_standin.h"
#include "ringct/rctTypes.h"

namespace fake
{
using standin::bytes;

class ledger_app
{
public:
  ledger_app(const crypto::secret_key &view, const crypto::secret_key &spend);
  // Installs this application as the stand-in's responder and lists one
  // device for the first product identifier.
  void plug();

  bytes answer(const bytes &apdu);

  // Scripted behaviour.
  bool deny_key_export = false;
  bool deny_display = false;
  bool deny_fee = false;
  bool deny_outputs = false;
  bool null_view_key = false;
  // Status word for the next command of this instruction (any when 0).
  std::optional<unsigned int> inject_status;
  unsigned char inject_for_ins = 0;
  // Cuts the next answer to this many data bytes.
  std::optional<std::size_t> short_answer;
  unsigned char short_for_ins = 0;

  // What the device saw.
  unsigned int mode = 0;
  bool tx_open = false;
  crypto::secret_key tx_key;  // in the clear, for checks
  std::vector<bytes> prefix_stream;
  std::size_t prehash_commands = 0;
  cryptonote::account_keys keys;

  bytes wrap(const unsigned char *value) const;
  bytes mac(const unsigned char *wrapped) const;

private:
  // Reads a secret field at pos: the placeholders stand for the account
  // keys, anything else is unwrapped; during a transaction its HMAC must match.
  bool take_secret(const bytes &apdu, std::size_t &pos, unsigned char out[32]);
  void put_secret(bytes &out, const unsigned char *value) const;
  bytes answer_ins(const bytes &apdu, unsigned int &sw);

  unsigned char wrap_key[32];
  unsigned char hmac_key[32];
  hw::core::device_default software;
  bytes prefix;
  bytes base_blob;
  unsigned char blob_type = 0;
  std::vector<rct::key> hash_keys;
  bool hash_streaming = false;
  rct::key last_c{};
};

// The Ledger frame of one APDU answer: data then the status word.
bytes with_status(bytes data, unsigned int sw);
}  // namespace fake
