// Shared by the message store's source files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "serialization/binary_archive.h"
#include "wallet/multisig/mms/message_store.h"

namespace mms
{
constexpr const char *k_category = "wallet.mms";
constexpr std::size_t k_label_limit = 50;
constexpr std::size_t k_address_limit = 200;
constexpr std::size_t k_token_limit = 20;

const char *tr(const char *text);
std::uint64_t now_seconds();

// The signer record as the store file and the signer config carry it.
void write_signer(serialization::binary_archive<true> &ar, const authorized_signer &signer);
bool read_signer(serialization::binary_archive<false> &ar, authorized_signer &signer);
// A varint count, then the records; a count above the bytes left is refused.
void write_signers(serialization::binary_archive<true> &ar, const std::vector<authorized_signer> &signers);
bool read_signers(serialization::binary_archive<false> &ar, std::vector<authorized_signer> &signers);
bool read_count(serialization::binary_archive<false> &ar, std::uint64_t &count);

// The ChaCha key of a secret: one round of the slow hash of its 32 bytes.
void derive_chacha_key(const void *secret, crypto::chacha_key &key);

// The members a file fills, parsed aside so a bad file changes nothing.
struct message_store::snapshot
{
  bool active = false;
  std::uint32_t num_authorized_signers = 0;
  std::uint8_t nettype = cryptonote::UNDEFINED;
  std::uint32_t num_required_signers = 0;
  std::vector<authorized_signer> signers;
  std::vector<message> messages;
  std::uint32_t next_message_id = 1;
  bool auto_send = false;

  snapshot() = default;
  snapshot(const snapshot &) = delete;
  snapshot &operator=(const snapshot &) = delete;
  ~snapshot();

  // The current form: false on any fault.
  bool parse(const std::string &plain);
  // The older Boost portable form: throws on any fault.
  void parse_older(const std::string &plain);
  bool consistent() const;
  // The store takes these members; its old ones stay here to be wiped.
  void swap_into(message_store &store);
};

// The older form's outer record; throws on any fault.
void load_older_outer(const std::string &bytes, crypto::chacha_iv &iv, std::string &encrypted);
} // namespace mms
