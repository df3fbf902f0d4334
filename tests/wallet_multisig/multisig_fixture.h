// Multisig wallets in memory (or in a scratch folder) driven through the key
// exchange, owned outputs placed in their transfer lists, and the outside
// reference scripts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "crypto/crypto.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "wallet/wallet2.h"

namespace tools
{
struct wallet2_multisig_test_access
{
  static cryptonote::account_base &account(wallet2 &w) { return w.m_account; }
  static std::vector<wallet2::transfer_details> &transfers(wallet2 &w) { return w.m_transfers; }
  static std::vector<std::vector<wallet2::multisig_info>> &rescan_info(wallet2 &w) { return w.m_multisig_rescan_info; }
  static std::vector<std::vector<rct::key>> &rescan_k(wallet2 &w) { return w.m_multisig_rescan_k; }
  static std::uint32_t &rounds(wallet2 &w) { return w.m_multisig_rounds_passed; }
  static bool &multisig(wallet2 &w) { return w.m_multisig; }
  static cryptonote::account_public_address &original_address(wallet2 &w) { return w.m_original_address; }
  static bool &load_deprecated(wallet2 &w) { return w.m_load_deprecated_formats; }
  static bool &store_tx_info(wallet2 &w) { return w.m_store_tx_info; }
  static std::uint64_t &kdf_rounds(wallet2 &w) { return w.m_kdf_rounds; }
  static const std::vector<crypto::public_key> &signers(const wallet2 &w) { return w.m_multisig_signers; }
  static std::size_t tx_keys(const wallet2 &w) { return w.m_tx_keys.size(); }
  static auto &tx_key_map(wallet2 &w) { return w.m_tx_keys; }
  static auto &key_images(wallet2 &w) { return w.m_key_images; }
  static auto &subaddresses(wallet2 &w) { return w.m_subaddresses; }
  static auto &confirmed_txs(wallet2 &w) { return w.m_confirmed_txs; }
  static std::size_t key_image_index(const wallet2 &w, const crypto::key_image &ki)
  {
    const auto it = w.m_key_images.find(ki);
    return it == w.m_key_images.end() ? SIZE_MAX : it->second;
  }
};
} // namespace tools

namespace mstest
{
using access = tools::wallet2_multisig_test_access;
using tools::wallet2;

std::string hex(const void *data, std::size_t n);
template <class T> std::string hex(const T &v)
{
  return hex(&v, sizeof(v));
}
template <class T> T from_hex(const std::string &text)
{
  T v;
  std::string bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  std::memcpy(&v, bytes.data(), sizeof(v));
  return v;
}
// The script's output lines.
std::vector<std::string> wallet_ref(const std::string &command, const std::string &input);
std::vector<std::string> multisig_ref(const std::string &command, const std::string &input);

// The what() of whatever f throws; "" when nothing.
std::string thrown(const std::function<void()> &f);

std::unique_ptr<wallet2> new_wallet(bool unattended = true);

// N wallets turned into one M-of-N group; ready unless stopped early.
struct group
{
  group(std::uint32_t threshold, std::uint32_t total, bool finish = true);
  // make_multisig on every wallet with every other's first message.
  void make();
  // One exchange round on every wallet; the messages of the round before.
  void exchange();
  // Rounds to go until ready.
  std::uint32_t rounds_left() const;

  std::uint32_t threshold;
  std::vector<std::unique_ptr<wallet2>> wallets;
  // The key-exchange model's input: the blinded base keys of every member.
  std::string model_input;
  std::vector<std::string> messages;
};

// An output of the group's main address, at index out_index of a fresh
// transaction, added to every member's transfer list (key image still partial
// when partial is true). Returns the output's public key.
struct owned_output
{
  crypto::public_key tx_pub{};
  crypto::public_key out_key{};
  std::size_t index = 0;
};
owned_output pay_group(group &g, std::size_t out_index, bool partial = false);

// The text's payload opened with the wallet's view key, and sealed again.
std::string open_export(const wallet2 &w, const std::string &text);
std::string seal_export(const wallet2 &w, const std::string &payload);
std::vector<wallet2::multisig_info> export_records(const wallet2 &w, const std::string &text);
std::string with_records(const wallet2 &w, const std::string &text, std::vector<wallet2::multisig_info> records);
} // namespace mstest
