// Transaction secret keys: the stored table, keys a cold-signing device
// recovers, keys a user supplies, and the check of a key against the chain;
// with the fetch of one transaction by id that the proofs share.
#include <sodium/crypto_verify_32.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "hoxa/hex.h"
#include "hoxa/hex_stream.h"
#include "logging/log.h"
#include "ringct/rctOps.h"
#include "rpc/core_rpc_invoke.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// Nodes from this RPC version on report confirmations themselves.
constexpr std::uint32_t rpc_version_with_confirmations = (3u << 16) | 7u;

// Constant time: the key is a secret.
bool is_null_key(const crypto::secret_key &key)
{
  // The libsodium call returns 0 when all 32 bytes agree and -1 when they differ, so the
  // comparison with 0 makes the result true exactly for the null key.
  return crypto_verify_32(reinterpret_cast<const unsigned char *>(key.data),
                          reinterpret_cast<const unsigned char *>(crypto::null_skey.data)) == 0;
}
} // namespace

// Asks the node for one transaction in pruned form and hands back the parsed transaction with the
// node's entry about it. The kind picks the timeout, whether the request is paid for, and the
// failure behaviour. A transaction that doesn't parse throws for proof and set_tx_key, while
// ring_removal gets false and can carry on. A failed request, a count other than one or a wrong id
// throws whatever the kind.
bool wallet2::get_single_tx(const crypto::hash &txid, single_tx_fetch kind, cryptonote::transaction &tx,
                            cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry &entry)
{
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::request req{};
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::response res{};
  req.txs_hashes.push_back(hoxa::to_hex::pod(txid));
  req.decode_as_json = false;
  req.prune = true;
  req.split = false;
  const bool is_signed = kind != single_tx_fetch::ring_removal;
  const std::chrono::milliseconds timeout =
      kind == single_tx_fetch::proof ? cryptonote::rpc_timeouts::proofs : cryptonote::rpc_timeouts::standard;
  {
    // The lock is held over both the request and the cost check that reads its reply. The optional
    // payment object is declared after the lock, so it is destroyed before the lock is released.
    std::lock_guard<std::recursive_mutex> lock(m_daemon_rpc_mutex);
    std::optional<paid_node_call> paid;
    if (is_signed)
      paid.emplace(paid_call(req.client));
    bool r = false;
    // For ring_removal in offline mode no request goes out: r stays false and the check below
    // throws as it does for a failed request.
    if (kind != single_tx_fetch::ring_removal || !m_offline)
      r = hoxa::net_utils::invoke_http_json("/gettransactions", req, res, *m_http_client, timeout, "POST");
    if (kind == single_tx_fetch::set_tx_key)
    {
      throw_on_rpc_response_error(r, {}, res.status, "/gettransactions");
      THROW_WALLET_EXCEPTION_IF(res.status != "OK", error::wallet_generic_rpc_error, "/gettransactions", res.status);
      THROW_WALLET_EXCEPTION_IF(res.txs.size() != 1, error::wallet_internal_error,
                                "daemon returned wrong response for gettransactions, wrong txs count = " +
                                    std::to_string(res.txs.size()) + ", expected 1");
    }
    else
      THROW_WALLET_EXCEPTION_IF(!r || res.txs.size() != 1, error::wallet_internal_error,
                                "Failed to get transaction from daemon");
    if (paid)
      paid->check_cost("/gettransactions", res.credits, 0.5);
  }

  crypto::hash tx_hash;
  // On a false return tx must not be relied on, and entry has not been written.
  if (!get_pruned_tx(res.txs.front(), tx, tx_hash))
  {
    THROW_WALLET_EXCEPTION_IF(kind == single_tx_fetch::proof, error::wallet_internal_error,
                              "Failed to parse transaction from daemon");
    THROW_WALLET_EXCEPTION_IF(kind == single_tx_fetch::set_tx_key, error::wallet_internal_error,
                              "Failed to get transaction from daemon");
    return false;
  }
  // The hash obtained from the reply must equal the id asked for, or the caller would work on some
  // other transaction. The entry is moved out only after this test, and res is not used
  // afterwards.
  THROW_WALLET_EXCEPTION_IF(tx_hash != txid, error::wallet_internal_error,
                            kind == single_tx_fetch::set_tx_key ? "txid mismatch"
                                                                : "Failed to get the right transaction from daemon");
  entry = std::move(res.txs.front());
  return true;
}

bool wallet2::get_tx_key_cached(const crypto::hash &txid, crypto::secret_key &tx_key,
                                std::vector<crypto::secret_key> &additional_tx_keys) const
{
  // Each released holder unlocks and wipes its key.
  additional_tx_keys.clear();
  // The additional keys were cleared above, so each false return leaves that vector empty. A
  // stored null key counts as no key at all; tx_key then holds null, so callers must go by the
  // return value.
  const auto i = m_tx_keys.find(txid);
  if (i == m_tx_keys.end())
    return false;
  tx_key = i->second;
  if (is_null_key(tx_key))
    return false;
  const auto j = m_additional_tx_keys.find(txid);
  if (j != m_additional_tx_keys.end())
    additional_tx_keys = j->second;
  return true;
}

// Looks in the stored table first, then lets a cold-signing device recover the keys from the aux
// data kept for the transaction. Recovered keys are returned but not written to the table, so a
// later call asks the device again. False means that no key can be had; an unsuitable device class
// or a failed fetch throws.
bool wallet2::get_tx_key(const crypto::hash &txid, crypto::secret_key &tx_key,
                         std::vector<crypto::secret_key> &additional_tx_keys)
{
  if (get_tx_key_cached(txid, tx_key, additional_tx_keys))
  {
    MLOG_DEBUG(category, "tx key cached for txid: " << hoxa::formatted_hex(txid));
    return true;
  }

  hw::device &hwdev = m_account.get_keys().get_device();
  if (hwdev.device_protocol() != hw::device::PROTOCOL_COLD)
    return false;

  const auto aux = m_tx_device.find(txid);
  if (aux == m_tx_device.end())
  {
    MLOG_DEBUG(category, "Aux data not found for txid: " << hoxa::formatted_hex(txid));
    return false;
  }

  auto *dev_cold = dynamic_cast<hw::device_cold *>(&hwdev);
  if (!dev_cold)
  {
    MLOG_ERROR(category, "Device does not implement cold signing interface");
    throw std::runtime_error("Device does not implement cold signing interface");
  }
  if (!dev_cold->is_get_tx_key_supported())
  {
    MLOG_DEBUG(category, "get_tx_key not supported by the device");
    return false;
  }

  hw::tx_key_aux_record record;
  dev_cold->parse_tx_key_aux(record, aux->second);
  // Aux data may lack the prefix hash the device needs. It is then computed from the transaction
  // fetched from the node, so this path needs a connection although the aux data is local.
  if (record.tx_prefix_hash.empty())
  {
    cryptonote::transaction tx;
    cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry entry;
    // The result can be ignored because the proof kind throws where ring_removal would return
    // false.
    get_single_tx(txid, single_tx_fetch::proof, tx, entry);
    const crypto::hash prefix_hash = cryptonote::get_transaction_prefix_hash(tx);
    record.tx_prefix_hash.assign(reinterpret_cast<const char *>(prefix_hash.data), sizeof(prefix_hash.data));
  }

  std::vector<crypto::secret_key> tx_keys;
  dev_cold->recover_tx_keys(tx_keys, record, m_account.get_keys().m_view_secret_key);
  if (tx_keys.empty())
  {
    MLOG_DEBUG(category, "Empty tx keys for txid: " << hoxa::formatted_hex(txid));
    return false;
  }
  if (is_null_key(tx_keys.front()))
    return false;

  // The first recovered key is the main one and the rest are the additional ones in order: three
  // keys give one main and two additional. The empty case has returned above, so begin() + 1 is
  // valid.
  tx_key = tx_keys.front();
  additional_tx_keys.assign(tx_keys.begin() + 1, tx_keys.end());
  return true;
}

// Stores keys supplied by the user once the main key is shown to match a public key in the
// transaction's extra field. Both table writes come after the last check, so a throw leaves the
// stored keys as they were.
void wallet2::set_tx_key(const crypto::hash &txid, const crypto::secret_key &tx_key,
                         const std::vector<crypto::secret_key> &additional_tx_keys,
                         const std::optional<cryptonote::account_public_address> &single_destination_subaddress)
{
  cryptonote::transaction tx;
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry entry;
  get_single_tx(txid, single_tx_fetch::set_tx_key, tx, entry);

  std::vector<cryptonote::tx_extra_field> tx_extra_fields;
  THROW_WALLET_EXCEPTION_IF(!cryptonote::parse_tx_extra(tx.extra, tx_extra_fields), error::wallet_internal_error,
                            "Transaction extra has unsupported format");

  crypto::public_key tx_pub_key_from_key;
  const bool have_r_g = crypto::secret_key_to_public_key(tx_key, tx_pub_key_from_key);
  std::optional<crypto::public_key> tx_pub_key_from_subaddress;
  // A transaction whose only destination is a subaddress publishes the key times the subaddress's
  // spend key instead of the key times the base point. Without this second candidate a correct key
  // for such a transaction would be refused.
  if (single_destination_subaddress)
    tx_pub_key_from_subaddress = rct::rct2pk(
        rct::scalarmultKey(rct::pk2rct(single_destination_subaddress->m_spend_public_key), rct::sk2rct(tx_key)));
  // The extra field can hold several public keys, so they are tried in turn. The loop ends at the
  // first match, or by throwing when pk_index runs past the last one.
  for (std::size_t pk_index = 0;; ++pk_index)
  {
    cryptonote::tx_extra_pub_key pub_key_field;
    THROW_WALLET_EXCEPTION_IF(!cryptonote::find_tx_extra_field_by_type(tx_extra_fields, pub_key_field, pk_index),
                              error::wallet_internal_error,
                              "Given tx secret key doesn't agree with the tx public key in the blockchain");
    // have_r_g is tested first because tx_pub_key_from_key holds no usable value if the conversion
    // failed.
    if ((have_r_g && pub_key_field.pub_key == tx_pub_key_from_key) ||
        (tx_pub_key_from_subaddress && pub_key_field.pub_key == *tx_pub_key_from_subaddress))
      break;
  }

  // The additional keys are counted, not compared with the listed ones.
  cryptonote::tx_extra_additional_pub_keys additional_field;
  const std::size_t listed = cryptonote::find_tx_extra_field_by_type(tx_extra_fields, additional_field)
                                 ? additional_field.keys.size()
                                 : 0;
  THROW_WALLET_EXCEPTION_IF(listed != additional_tx_keys.size(), error::wallet_internal_error,
                            "The number of additional tx secret keys doesn't agree with the number of additional tx "
                            "public keys in the blockchain");

  m_tx_keys[txid] = tx_key;
  m_additional_tx_keys[txid] = additional_tx_keys;
}

// Turns the keys into derivations with the address's view key and leaves the search to the helper.
// The order of additional_tx_keys is kept, because the helper pairs derivation i with output i.
void wallet2::check_tx_key(const crypto::hash &txid, const crypto::secret_key &tx_key,
                           const std::vector<crypto::secret_key> &additional_tx_keys,
                           const cryptonote::account_public_address &address, std::uint64_t &received, bool &in_pool,
                           std::uint64_t &confirmations)
{
  crypto::key_derivation derivation;
  THROW_WALLET_EXCEPTION_IF(!crypto::generate_key_derivation(address.m_view_public_key, tx_key, derivation),
                            error::wallet_internal_error, "Failed to generate key derivation from supplied parameters");
  std::vector<crypto::key_derivation> additional_derivations(additional_tx_keys.size());
  for (std::size_t i = 0; i < additional_tx_keys.size(); ++i)
    THROW_WALLET_EXCEPTION_IF(!crypto::generate_key_derivation(address.m_view_public_key, additional_tx_keys[i],
                                                               additional_derivations[i]),
                              error::wallet_internal_error,
                              "Failed to generate key derivation from supplied parameters");
  check_tx_key_helper(txid, derivation, additional_derivations, address, received, in_pool, confirmations);
}

void wallet2::check_tx_key_helper(const crypto::hash &txid, const crypto::key_derivation &derivation,
                                  const std::vector<crypto::key_derivation> &additional_derivations,
                                  const cryptonote::account_public_address &address, std::uint64_t &received,
                                  bool &in_pool, std::uint64_t &confirmations)
{
  std::uint32_t rpc_version = 0;
  // Besides testing the connection, this call learns the node's RPC version, which decides below
  // where the confirmations come from.
  THROW_WALLET_EXCEPTION_IF(!check_connection(&rpc_version, nullptr, 200000), error::wallet_internal_error,
                            "Failed to connect to daemon: " + get_daemon_address());

  cryptonote::transaction tx;
  cryptonote::COMMAND_RPC_GET_TRANSACTIONS::entry entry;
  get_single_tx(txid, single_tx_fetch::proof, tx, entry);

  // Additional derivations belong to outputs by index, so there must be none or one per output: a
  // transaction with two outputs takes zero or two.
  THROW_WALLET_EXCEPTION_IF(!additional_derivations.empty() && additional_derivations.size() != tx.vout.size(),
                            error::wallet_internal_error, "The size of additional derivations is wrong");

  check_tx_key_helper(tx, derivation, additional_derivations, address, received);

  in_pool = entry.in_pool;
  confirmations = 0;
  if (in_pool)
    return;
  // The limit works out as 196615, so a node reporting 196614 takes this branch. With a chain
  // height of 105 and a block height of 100 the result is 5. If the height query fails, or the
  // block is not below the height, confirmations stays 0 without an error.
  if (rpc_version < rpc_version_with_confirmations)
  {
    std::string err;
    const std::uint64_t bc_height = get_daemon_blockchain_height(err);
    if (err.empty() && entry.block_height < bc_height)
      confirmations = bc_height - entry.block_height;
  }
  else
    confirmations = entry.confirmations;
}
} // namespace tools
