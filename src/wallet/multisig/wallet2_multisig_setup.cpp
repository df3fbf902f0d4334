// Turning an ordinary wallet into a multisig wallet: the key-exchange rounds
// on the wallet's side, with its keys, flags, address and files after each.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <stdexcept>

#include <boost/filesystem.hpp>

#include "hoxa/file_io_utils.h"
#include "hoxa/misc_utils.h"
#include "common/file_util.h"
#include "logging/log.h"
#include "multisig/multisig.h"
#include "multisig/multisig_account.h"
#include "multisig/multisig_kex_msg.h"
#include "wallet/files/wallet_names.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
constexpr const char *category = "wallet.wallet2";

[[noreturn]] void refuse(const char *text)
{
  MLOG_ERROR(category, text);
  throw std::runtime_error(text);
}

bool address_file_exists(const std::string &wallet_file)
{
  boost::system::error_code ec;
  return boost::filesystem::exists(wallet_file + ".address.txt", ec);
}

// The address file, where the wallet has one, names the account of the keys
// file in force.
void write_address_file(const wallet2 &w)
{
  const std::string wallet_file = w.get_wallet_file();
  if (address_file_exists(wallet_file))
    wallet_file_writer(w.get_keys_file())
        .write_spare(wallet_file + ".address.txt", w.get_account().get_public_address_str(w.nettype()),
                     "address file");
}

// The new cache waits in ".new" while the keys file, the one step that
// switches the files, is replaced; then it moves in.
void store_multisig_files(wallet2 &w, const hoxa::wipeable_string &password)
{
  const std::string wallet_file = w.get_wallet_file();
  if (address_file_exists(wallet_file))
    refuse_file_of_another_wallet(w.get_keys_file(), wallet_file + ".address.txt", "address file");
  w.store_to("", password, true);
  write_address_file(w);
}

std::vector<crypto::public_key> derivation_keys(const multisig::multisig_keyset_map_memsafe_t &map)
{
  std::vector<crypto::public_key> keys;
  keys.reserve(map.size());
  for (const auto &entry : map)
    keys.push_back(entry.first.key());
  return keys;
}
} // namespace

// With keys kept encrypted in memory, an operation that needs them in the
// clear decrypts them and leaves this guard to put them back at rest on every
// exit. Empty when there is nothing to guard.
static hoxa::misc_utils::auto_scope_leave_caller decrypt_keys_for(wallet2 &w, cryptonote::account_base &account,
                                                                  const hoxa::wipeable_string &password)
{
  if (w.ask_password() != 2 || w.is_unattended() || w.watch_only())
    return {};
  // Locked and wiped with its last holder, the guard.
  auto key = std::make_shared<crypto::chacha_key>();
  w.generate_chacha_key_from_password(password, *key);
  account.encrypt_viewkey(*key);
  account.decrypt_keys(*key);
  return hoxa::misc_utils::create_scope_leave_handler([&account, key]() {
    account.encrypt_keys(*key);
    account.decrypt_viewkey(*key);
  });
}

std::string wallet2::get_multisig_first_kex_msg() const
{
  const cryptonote::account_keys &keys = get_account().get_keys();
  const multisig::multisig_account account(multisig::get_multisig_blinded_secret_key(keys.m_spend_secret_key),
                                           multisig::get_multisig_blinded_secret_key(keys.m_view_secret_key));
  return account.get_next_kex_round_msg();
}

std::string wallet2::make_multisig(const hoxa::wipeable_string &password, const std::vector<std::string> &kex_messages,
                                   std::uint32_t threshold)
{
  // Taken at rest, before the keys are opened: what a failed write puts back.
  const auto undo = [this, cache = static_cast<const wallet2_cache_state &>(*this), account = m_account,
                     original_address = m_original_address, original_view = m_original_view_secret_key,
                     original_available = m_original_keys_available, watch_only = m_watch_only,
                     device_type = m_key_device_type, multisig = m_multisig, threshold = m_multisig_threshold,
                     signers = m_multisig_signers, rounds = m_multisig_rounds_passed,
                     derivations = m_multisig_derivations, pool_info_time = m_pool_info_query_time,
                     skip_to_height = m_skip_to_height]() {
    static_cast<wallet2_cache_state &>(*this) = cache;
    m_account = account;
    m_original_address = original_address;
    m_original_view_secret_key = original_view;
    m_original_keys_available = original_available;
    m_watch_only = watch_only;
    m_key_device_type = device_type;
    m_multisig = multisig;
    m_multisig_threshold = threshold;
    m_multisig_signers = signers;
    m_multisig_rounds_passed = rounds;
    m_multisig_derivations = derivations;
    m_pool_info_query_time = pool_info_time;
    m_skip_to_height = skip_to_height;
  };
  const std::optional<std::string> keys_before =
      m_wallet_file.empty() ? std::nullopt : keys_file_bytes(m_keys_file);
  start_keys_file_record();

  auto keys_reencryptor = decrypt_keys_for(*this, m_account, password);

  const cryptonote::account_keys &keys = m_account.get_keys();
  multisig::multisig_account multisig_account(multisig::get_multisig_blinded_secret_key(keys.m_spend_secret_key),
                                              multisig::get_multisig_blinded_secret_key(keys.m_view_secret_key));

  std::vector<crypto::public_key> signers;
  std::vector<multisig::multisig_kex_msg> expanded_msgs;
  signers.reserve(kex_messages.size() + 1);
  expanded_msgs.reserve(kex_messages.size());
  for (const std::string &text : kex_messages)
  {
    expanded_msgs.emplace_back(text);
    const multisig::multisig_kex_msg &msg = expanded_msgs.back();
    if (msg.get_round() != 1)
      refuse("Trying to make multisig with message that has invalid multisig kex round (should be '1').");
    if (std::find(signers.begin(), signers.end(), msg.get_signing_pubkey()) != signers.end())
      refuse("Duplicate signers not allowed when converting a wallet to multisig.");
    // Our own message may be among them: parsed only, our key goes last.
    if (msg.get_signing_pubkey() != multisig_account.get_base_pubkey())
      signers.push_back(msg.get_signing_pubkey());
  }
  signers.push_back(multisig_account.get_base_pubkey());

  multisig_account.initialize_kex(threshold, signers, expanded_msgs);
  if (!multisig_account.account_is_active())
    refuse("Failed to activate multisig account.");

  // The new keys are tried on a copy first: a refusal must leave the wallet,
  // its transfers included, as it was.
  cryptonote::account_base converted = m_account;
  if (!converted.make_multisig(multisig_account.get_common_privkey(), multisig_account.get_base_privkey(),
                               multisig_account.get_multisig_pubkey(), multisig_account.get_multisig_privkeys()))
    refuse("Failed to create multisig wallet account due to bad keys");

  try
  {
    if (!m_original_keys_available)
    {
      m_original_address = m_account.get_keys().m_account_address;
      m_original_view_secret_key = m_account.get_keys().m_view_secret_key;
      m_original_keys_available = true;
    }

    clear();
    MLOG_INFO(category, "Creating multisig address...");
    m_account = converted;

    init_type(hw::device::TYPE_SOFTWARE);
    m_original_keys_available = true;
    m_multisig = true;
    m_multisig_threshold = threshold;
    m_multisig_signers = signers;
    m_multisig_rounds_passed = 1;
    m_multisig_derivations = derivation_keys(multisig_account.get_kex_keys_to_origins_map());
    m_account_public_address.m_spend_public_key = multisig_account.get_multisig_pubkey();

    keys_reencryptor.reset();

    setup_new_blockchain();

    if (!m_wallet_file.empty())
      store_multisig_files(*this, password);
  }
  catch (const std::exception &e)
  {
    keys_reencryptor.reset();
    // The keys file decides which account the files open as: once the store
    // replaced it, the call has taken place (a cache still in ".new" waits
    // for the next store or open). Before, the wallet in memory goes back
    // and the error goes on.
    if (!keys_file_replaced(m_keys_file, keys_before))
    {
      undo();
      throw;
    }
    write_address_file(*this);
    MLOG_ERROR(category, "Multisig keys written, a file left to the next store or open: " << e.what());
  }

  return multisig_account.get_next_kex_round_msg();
}

std::string wallet2::exchange_multisig_keys(const hoxa::wipeable_string &password,
                                            const std::vector<std::string> &kex_messages,
                                            bool force_update_use_with_caution)
{
  if (!m_multisig)
    refuse("The wallet is not multisig");

  // Taken at rest, before the keys are opened: what a failed write puts back.
  const auto undo = [this, cache = static_cast<const wallet2_cache_state &>(*this), account = m_account,
                     rounds = m_multisig_rounds_passed, derivations = m_multisig_derivations]() {
    static_cast<wallet2_cache_state &>(*this) = cache;
    m_account = account;
    m_multisig_rounds_passed = rounds;
    m_multisig_derivations = derivations;
  };
  const std::optional<std::string> keys_before =
      m_wallet_file.empty() ? std::nullopt : keys_file_bytes(m_keys_file);
  start_keys_file_record();

  auto keys_reencryptor = decrypt_keys_for(*this, m_account, password);

  const cryptonote::account_keys &keys = m_account.get_keys();
  multisig::multisig_keyset_map_memsafe_t kex_origins_map;
  for (const crypto::public_key &derivation : m_multisig_derivations)
    kex_origins_map[crypto::public_key_memsafe(derivation)];
  multisig::multisig_account multisig_account(
      m_multisig_threshold, m_multisig_signers, keys.m_spend_secret_key, crypto::null_skey, keys.m_multisig_keys,
      keys.m_view_secret_key, m_account_public_address.m_spend_public_key,
      m_account_public_address.m_view_public_key, m_multisig_rounds_passed, std::move(kex_origins_map), "");

  if (kex_messages.empty())
  {
    // The verification-round message again, for a member who lost it.
    if (multisig_account.main_kex_rounds_done())
      return multisig_account.get_next_kex_round_msg();
    refuse("Exchange multisig keys: there are no kex messages but the main kex rounds are not done.");
  }

  std::vector<multisig::multisig_kex_msg> expanded_msgs;
  expanded_msgs.reserve(kex_messages.size());
  for (const std::string &text : kex_messages)
    expanded_msgs.emplace_back(text);
  multisig_account.kex_update(expanded_msgs, force_update_use_with_caution);

  try
  {
    const crypto::public_key spend_before = m_account_public_address.m_spend_public_key;
    m_account_public_address.m_spend_public_key = multisig_account.get_multisig_pubkey();
    if (!m_account.make_multisig(multisig_account.get_common_privkey(), multisig_account.get_base_privkey(),
                                 multisig_account.get_multisig_pubkey(), multisig_account.get_multisig_privkeys()))
      refuse("Failed to update multisig wallet account due to bad keys");

    m_multisig_derivations = derivation_keys(multisig_account.get_kex_keys_to_origins_map());
    m_multisig_rounds_passed = multisig_account.get_kex_rounds_complete();

    keys_reencryptor.reset();

    // The subaddress table is made from the spend key: the round that sets
    // the group's key makes it again. The one that makes the wallet ready
    // starts the labels afresh, and keeps a table made from the same key
    // (making one derives as many keys as the lookahead spans).
    const bool new_key = m_account_public_address.m_spend_public_key != spend_before;
    if (new_key || multisig_account.multisig_is_ready())
    {
      if (new_key || !table_gives_at_zero(*this, m_account_public_address.m_spend_public_key))
        m_subaddresses.clear();
      m_subaddress_labels.clear();
      add_subaddress_account(tr("Primary account"));
    }

    // The cache holds the address too: written apart from the keys file, it
    // would no longer match it and the wallet would not open.
    if (!m_wallet_file.empty())
      store_multisig_files(*this, password);
  }
  catch (const std::exception &e)
  {
    keys_reencryptor.reset();
    // As in make_multisig: done once the store replaced the keys file.
    if (!keys_file_replaced(m_keys_file, keys_before))
    {
      undo();
      throw;
    }
    write_address_file(*this);
    MLOG_ERROR(category, "Multisig keys written, a file left to the next store or open: " << e.what());
  }

  return multisig_account.get_next_kex_round_msg();
}
} // namespace tools
