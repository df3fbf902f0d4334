// Creating a wallet: a new or recovered seed, keys, a view key only, a
// multisig seed, or a key device. Each form gives a cleared object its
// account, writes its keys file and stores its first cache.
#include <algorithm>
#include <cstring>

#include <boost/filesystem.hpp>

#include "crypto/crypto.h"
#include "hoxa/checked_math.h"
#include "logging/log.h"
#include "multisig/multisig.h"
#include "ringct/rctOps.h"
#include "wallet/wallet2.h"
#include "wallet/multisig/wallet2_multisig_keys.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// A name whose status cannot be read counts as taken: the keys file would be
// written over whatever is there, so an unreadable wallet must not look absent.
bool path_taken(const std::string &name)
{
  // Only a definite "not found" frees the name: a directory, a path that may not be read or any
  // other status counts as taken. The error_code overload reports trouble through the status
  // instead of throwing a boost exception past the wallet's own error types.
  boost::system::error_code ec;
  const boost::filesystem::file_status status = boost::filesystem::status(name, ec);
  return status.type() != boost::filesystem::file_not_found;
}

// Every form calls this before it makes a key or turns to a device, so a taken name is refused
// while nothing has been written. The object is already cleared by then, so a refusal does not
// bring back the wallet it held before.
void start_new_wallet(wallet2 &w, const std::string &path)
{
  w.clear();
  // Must precede the two getters below, which give back the names settled here. An empty path has
  // no names to check, and finish_new_wallet skips its store for the same path.
  w.prepare_file_names(path);
  if (path.empty())
    return;
  const std::string wallet_file = w.get_wallet_file();
  const std::string keys_file = w.get_keys_file();
  THROW_WALLET_EXCEPTION_IF(path_taken(wallet_file), error::file_exists, wallet_file);
  THROW_WALLET_EXCEPTION_IF(path_taken(keys_file), error::file_exists, keys_file);
}

// Runs after create_keys_file in every form, so the first cache is stored only once the keys file
// step has gone through without throwing.
void finish_new_wallet(wallet2 &w, const std::string &path)
{
  w.setup_new_blockchain();
  if (!path.empty())
    w.store();
}

std::uint32_t read_le32(const char *p)
{
  // The bytes are read as unsigned, so 0x80 and above do not sign-extend, and each is widened
  // before its shift. The result does not depend on the host's byte order: 02 01 00 00 gives 2 +
  // 256 = 258. The caller must have checked that four bytes are there.
  const auto *b = reinterpret_cast<const unsigned char *>(p);
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

// 8 + 32 * (4 + keys + total), or false when that does not fit.
bool multisig_seed_size(std::uint64_t keys, std::uint64_t total, std::uint64_t &size)
{
  // With keys = 2 and total = 3, words is 4 + 2 + 3 = 9 and size is 9 * 32 + 8 = 296. The chain
  // stops at the first overflow, so size means something only when the result is true.
  std::uint64_t words;
  return !(hoxa::add_overflows(keys, total, words) || hoxa::add_overflows(words, 4, words) ||
           hoxa::mul_overflows(words, 32, size) || hoxa::add_overflows(size, 8, size));
}

// Copies the next field and moves offset past it. Nothing here checks the bounds, so the whole
// length must be verified before the first call, and the calls must follow the order of the fields
// in the seed.
template <class T> void read_pod(const hoxa::wipeable_string &data, std::size_t &offset, T &out)
{
  std::memcpy(out.data, data.data() + offset, sizeof(out.data));
  offset += sizeof(out.data);
}
} // namespace

crypto::secret_key wallet2::generate(const std::string &wallet_, const hoxa::wipeable_string &password,
                                     const crypto::secret_key &recovery_param, bool recover, bool two_random,
                                     bool create_address_file)
{
  start_new_wallet(*this, wallet_);

  // The key returned here is handed to the caller only at the very end, so a failure while writing
  // the files throws and yields no key.
  crypto::secret_key retval = m_account.generate(recovery_param, recover, two_random);
  init_type(hw::device::TYPE_SOFTWARE);
  setup_keys(password);

  // A restored wallet may hold outputs from any height; a new one only from now.
  if (m_refresh_from_block_height == 0 && !recover)
    m_refresh_from_block_height = estimate_blockchain_height();

  // Off the main network the last argument is true whatever the caller asked for; on it,
  // create_address_file decides.
  create_keys_file(wallet_, false, password, m_nettype != cryptonote::MAINNET || create_address_file);
  finish_new_wallet(*this, wallet_);
  return retval;
}

void wallet2::generate(const std::string &wallet_, const hoxa::wipeable_string &password,
                       const cryptonote::account_public_address &account_public_address,
                       const crypto::secret_key &spendkey, const crypto::secret_key &viewkey,
                       bool create_address_file)
{
  start_new_wallet(*this, wallet_);

  m_account.create_from_keys(account_public_address, spendkey, viewkey);
  init_type(hw::device::TYPE_SOFTWARE);
  // The address is also a member of the cache state, so it is set before finish_new_wallet stores
  // the first cache.
  m_account_public_address = account_public_address;
  setup_keys(password);

  create_keys_file(wallet_, false, password, create_address_file);
  finish_new_wallet(*this, wallet_);
}

void wallet2::generate(const std::string &wallet_, const hoxa::wipeable_string &password,
                       const cryptonote::account_public_address &account_public_address,
                       const crypto::secret_key &viewkey, bool create_address_file)
{
  start_new_wallet(*this, wallet_);

  m_account.create_from_viewkey(account_public_address, viewkey);
  init_type(hw::device::TYPE_SOFTWARE);
  // Set before the keys file is written. This is the one form that passes true as the second
  // argument of create_keys_file, and the two have to agree.
  m_watch_only = true;
  m_account_public_address = account_public_address;
  setup_keys(password);

  create_keys_file(wallet_, true, password, m_nettype != cryptonote::MAINNET || create_address_file);
  finish_new_wallet(*this, wallet_);
}

void wallet2::generate(const std::string &wallet_, const hoxa::wipeable_string &password,
                       const hoxa::wipeable_string &multisig_data, bool create_address_file)
{
  start_new_wallet(*this, wallet_);

  // The placeholder fixes the account's creation time; make_multisig
  // replaces its keys.
  m_account.generate(rct::rct2sk(rct::zero()), true, false);

  // Covers the two reads below, which need only the first 8 bytes. The exact length can be tested
  // only after threshold and total are known, because it depends on both.
  THROW_WALLET_EXCEPTION_IF(multisig_data.size() < 32, error::invalid_multisig_seed);
  const std::uint32_t threshold = read_le32(multisig_data.data());
  const std::uint32_t total = read_le32(multisig_data.data() + 4);
  THROW_WALLET_EXCEPTION_IF(threshold < 1, error::invalid_multisig_seed);
  THROW_WALLET_EXCEPTION_IF(total < threshold, error::invalid_multisig_seed);
  THROW_WALLET_EXCEPTION_IF(threshold > 16, error::invalid_multisig_seed);
  // The counts come from the seed itself, so the length they imply is compared with the real one
  // before either vector is sized by them. A huge total is thus refused instead of leading to a
  // huge allocation.
  const std::uint64_t n_multisig_keys = num_priv_multisig_keys_post_setup(threshold, total);
  std::uint64_t expected_size = 0;
  const bool size_mismatch =
      !multisig_seed_size(n_multisig_keys, total, expected_size) || multisig_data.size() != expected_size;
  THROW_WALLET_EXCEPTION_IF(size_mismatch, error::invalid_multisig_seed);

  // Skips threshold and total. The four 32-byte keys then fill bytes 8 to 135; with 2 multisig
  // keys and 3 signers, those keys end at 200 and the signers at 296, the full length.
  std::size_t offset = 8;
  crypto::secret_key spend_secret_key;
  crypto::public_key spend_public_key;
  crypto::secret_key view_secret_key;
  crypto::public_key view_public_key;
  read_pod(multisig_data, offset, spend_secret_key);
  read_pod(multisig_data, offset, spend_public_key);
  read_pod(multisig_data, offset, view_secret_key);
  read_pod(multisig_data, offset, view_public_key);
  std::vector<crypto::secret_key> multisig_keys(n_multisig_keys);
  for (crypto::secret_key &key : multisig_keys)
    read_pod(multisig_data, offset, key);
  std::vector<crypto::public_key> multisig_signers(total);
  for (crypto::public_key &signer : multisig_signers)
    read_pod(multisig_data, offset, signer);

  // The view key pair is complete in the seed, so its public half must follow from the secret one.
  // A damaged seed of the right length is caught here, before the account is changed or a file
  // written.
  crypto::public_key calculated_view_public_key;
  THROW_WALLET_EXCEPTION_IF(!crypto::secret_key_to_public_key(view_secret_key, calculated_view_public_key),
                            error::invalid_multisig_seed);
  THROW_WALLET_EXCEPTION_IF(view_public_key != calculated_view_public_key, error::invalid_multisig_seed);
  // The spend secret is one participant's own, so its public key is looked up among the signers,
  // not compared with the spend public key that the seed carries for the wallet as a whole.
  crypto::public_key local_signer;
  THROW_WALLET_EXCEPTION_IF(!crypto::secret_key_to_public_key(spend_secret_key, local_signer),
                            error::invalid_multisig_seed);
  THROW_WALLET_EXCEPTION_IF(std::find(multisig_signers.begin(), multisig_signers.end(), local_signer) ==
                                multisig_signers.end(),
                            error::invalid_multisig_seed);

  m_account.make_multisig(view_secret_key, spend_secret_key, spend_public_key, multisig_keys);
  init_type(hw::device::TYPE_SOFTWARE);
  // The multisig fields are filled in before create_keys_file and the first store, so both run on
  // a wallet that already knows its threshold and signers.
  m_multisig = true;
  m_multisig_threshold = threshold;
  m_multisig_signers = multisig_signers;
  // A seed is taken only from a finished set-up, so every round counts as passed.
  m_multisig_rounds_passed = multisig::multisig_setup_rounds_required(total, threshold);
  setup_keys(password);

  create_keys_file(wallet_, false, password, m_nettype != cryptonote::MAINNET || create_address_file);
  finish_new_wallet(*this, wallet_);
}

void wallet2::restore(const std::string &wallet_, const hoxa::wipeable_string &password,
                      const std::string &device_name, bool create_address_file)
{
  start_new_wallet(*this, wallet_);

  // The device is given its name, network, derivation path and callback before create_from_device
  // asks it for the account, as that request already depends on them.
  hw::device &hwdev = lookup_device(device_name);
  (void)hwdev.set_name(device_name);
  hwdev.set_network_type(m_nettype);
  hwdev.set_derivation_path(m_device_derivation_path);
  hwdev.set_callback(get_device_callback());

  m_account.create_from_device(hwdev);
  // The type is taken from the device the account now holds; the other forms pass the software
  // type.
  init_type(m_account.get_keys().get_device().get_type());
  setup_keys(password);
  m_device_name = device_name;

  // Has to stay ahead of the lookahead change below, which is meant for this session alone. That
  // change applies only when both values are still 50 and 200, so a caller's own choice survives;
  // the product drops from 10000 to 100.
  create_keys_file(wallet_, false, password, m_nettype != cryptonote::MAINNET || create_address_file);
  // The file keeps the wide default; a device answers slowly, so this
  // session derives fewer keys ahead.
  if (m_subaddress_lookahead_major == 50 && m_subaddress_lookahead_minor == 200)
  {
    m_subaddress_lookahead_major = 5;
    m_subaddress_lookahead_minor = 20;
  }
  finish_new_wallet(*this, wallet_);
}
} // namespace tools
