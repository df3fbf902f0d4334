// Light-wallet mode: the server exchanges, the account state built from the
// server's transaction list, and the key-image ownership check. The server
// holds the view key by design; neither it nor any request body is logged.
#include <unordered_set>

#include "cryptonote_basic/money_format.h"
#include "hoxa/hex.h"
#include "hoxa/memwipe.h"
#include "hoxa/storages/http_abstract_invoke.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_internal.h"
#include "wallet/light/wallet2_light_internal.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
// Fills the address and view key that each request in light-wallet mode must carry; callers run it
// before light_wallet_exchange.
void wallet2::light_wallet_fill_identity(light_rpc_detail::identity_fields &fields) const
{
  fields.address = m_account.get_public_address_str(m_nettype);
  const crypto::secret_key &view_key = m_account.get_keys().m_view_secret_key;
  // The hex text is built in a wipeable string, so this intermediate copy of the key is cleared
  // when the function ends.
  const hoxa::wipeable_string key = hoxa::to_hex::wipeable_string(
      hoxa::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(view_key.data), sizeof(view_key.data)));
  fields.view_key.assign(key.data(), key.size());
}

// Reports a failed or refused login through the return value instead of throwing, unlike the other
// requests here. new_address is set on each normal return and is false when the exchange failed.
bool wallet2::light_wallet_login(bool &new_address)
{
  MLOG_DEBUG(category, "Light wallet login request");
  // Cleared before the exchange, so an exception on the way cannot leave an earlier login's flag
  // standing.
  m_light_wallet_connected = false;
  COMMAND_RPC_LOGIN::request request{};
  COMMAND_RPC_LOGIN::response response{};
  light_wallet_fill_identity(request);
  request.create_account = true;
  const bool r = light_wallet_exchange("/login", request, response);
  // A server that sends no status accepts the login.
  m_light_wallet_connected = r && (response.status.empty() || response.status == "success");
  new_address = r && response.new_address;
  MLOG_DEBUG(category, "Status: " << response.status);
  MLOG_DEBUG(category, "Reason: " << response.reason);
  MLOG_DEBUG(category, "New wallet: " << (new_address ? 1 : 0));
  return m_light_wallet_connected;
}

// Throws when the exchange fails, so a return is always true. The content of the answer is left
// for the caller to judge.
bool wallet2::light_wallet_import_wallet_request(COMMAND_RPC_IMPORT_WALLET_REQUEST::response &response)
{
  MLOG_DEBUG(category, "Light wallet import wallet request");
  COMMAND_RPC_IMPORT_WALLET_REQUEST::request request{};
  light_wallet_fill_identity(request);
  const bool r = light_wallet_exchange("/import_wallet_request", request, response);
  THROW_WALLET_EXCEPTION_IF(!r, error::no_connection_to_daemon, "import_wallet_request");
  return true;
}

bool wallet2::light_wallet_get_address_info(COMMAND_RPC_GET_ADDRESS_INFO::response &response)
{
  MLOG_TRACE(category, "light_wallet_get_address_info");
  COMMAND_RPC_GET_ADDRESS_INFO::request request{};
  light_wallet_fill_identity(request);
  const bool r = light_wallet_exchange("/get_address_info", request, response);
  THROW_WALLET_EXCEPTION_IF(!r, error::no_connection_to_daemon, "get_address_info");
  return true;
}

// Updates the heights first and then the transactions. Both steps throw on a failed exchange, so
// the heights can be new while the transaction state is still that of the previous refresh.
void wallet2::light_wallet_refresh()
{
  COMMAND_RPC_GET_ADDRESS_INFO::response res{};
  light_wallet_get_address_info(res);
  const std::uint64_t prev_height = m_light_wallet_blockchain_height;
  m_light_wallet_scanned_block_height = res.scanned_block_height;
  m_light_wallet_blockchain_height = res.blockchain_height;
  if (m_light_wallet_blockchain_height != prev_height)
  {
    MLOG_DEBUG(category, "new block since last time!");
    // The height counts blocks, so the newest block is one below it: a height of 101 reports block
    // 100.
    if (m_callback)
      m_callback->on_lw_new_block(m_light_wallet_blockchain_height - 1);
  }
  // Reached only when the address request succeeded, since a failure has thrown by now; a refresh
  // can thus mark the wallet connected without a login.
  m_light_wallet_connected = true;
  MLOG_DEBUG(category, "lw scanned block height: " << m_light_wallet_scanned_block_height);
  MLOG_DEBUG(category, "lw blockchain height: " << m_light_wallet_blockchain_height);
  MLOG_DEBUG(category, (m_light_wallet_blockchain_height - m_light_wallet_scanned_block_height) << " blocks behind");
  light_wallet_get_address_txs();
}

// Rebuilds payments, pending and confirmed spends, and balances from the server's list. For each
// transaction it first removes the spends that are not ours, then files the net result as incoming
// or outgoing, in the pool or mined. Entries already known are mostly left alone, so repeated
// refreshes do not repeat their callbacks. It also fills m_light_wallet_address_txs, which
// light_wallet_get_unspent_outs needs, so this must run before that method.
void wallet2::light_wallet_get_address_txs()
{
  MLOG_DEBUG(category, "Refreshing light wallet");
  COMMAND_RPC_GET_ADDRESS_TXS::request request{};
  COMMAND_RPC_GET_ADDRESS_TXS::response response{};
  light_wallet_fill_identity(request);
  const bool r = light_wallet_exchange("/get_address_txs", request, response);
  THROW_WALLET_EXCEPTION_IF(!r || (!response.status.empty() && response.status != "success"),
                            error::no_connection_to_daemon, "get_address_txs");

  // An empty list ends the refresh here and leaves payments, pool entries and balances as they
  // were.
  if (response.transactions.empty())
    return;

  // m_unconfirmed_payments is filed by payment id below, so a transaction cannot be looked up
  // there by hash. These sets give that lookup and reflect the state before this response.
  std::unordered_set<crypto::hash> payments_txs;
  for (const auto &p : m_payments)
    payments_txs.insert(p.second.m_tx_hash);
  std::unordered_set<crypto::hash> unconfirmed_payments_txs;
  for (const auto &p : m_unconfirmed_payments)
    unconfirmed_payments_txs.insert(p.second.m_pd.m_tx_hash);

  std::uint64_t wallet_total_sent = 0;
  std::unordered_set<crypto::hash> pool_txs;

  for (const auto &t : response.transactions)
  {
    // Starts from the server's figure and loses each output whose key image is not ours. With 30
    // reported as sent in outputs of 20 and 10, and the 10 only a decoy use, 20 remains.
    std::uint64_t total_sent = t.total_sent;
    for (const auto &so : t.spent_outputs)
    {
      crypto::public_key tx_public_key;
      crypto::key_image key_image;
      THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(so.tx_pub_key, tx_public_key),
                                error::wallet_internal_error, "Invalid tx_pub_key field");
      THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(so.key_image, key_image),
                                error::wallet_internal_error, "Invalid key_image field");
      // The server cannot tell a spend from a use as a decoy: only the keys can.
      if (!light_wallet_key_image_is_ours(key_image, tx_public_key, so.out_index))
      {
        // The amounts are unsigned, so without this test inconsistent server figures would wrap to
        // a huge sum.
        THROW_WALLET_EXCEPTION_IF(so.amount > total_sent, error::wallet_internal_error,
                                  "Lightwallet: total sent is negative!");
        total_sent -= so.amount;
      }
    }

    // Nothing received and no spend left means that our outputs served only as decoys in someone
    // else's transaction.
    if (t.total_received == 0 && total_sent == 0)
      continue;

    crypto::hash payment_id{};
    crypto::hash tx_hash{};
    THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(t.payment_id, payment_id),
                              error::wallet_internal_error, "Invalid payment_id field");
    THROW_WALLET_EXCEPTION_IF(!hoxa::from_hex::pod(t.hash, tx_hash),
                              error::wallet_internal_error, "Invalid hash field");

    // The net direction decides the branch. Received 10 and sent 4 is incoming with 6; received 4
    // and sent 10 is outgoing with 6. Equal sums count as outgoing with amount 0.
    const bool incoming = t.total_received > total_sent;
    const std::uint64_t amount = incoming ? t.total_received - total_sent : total_sent - t.total_received;

    if (m_light_wallet_address_txs.find(tx_hash) == m_light_wallet_address_txs.end())
    {
      address_tx address_tx{};
      address_tx.m_tx_hash = tx_hash;
      address_tx.m_amount = amount;
      address_tx.m_fee = 0;
      address_tx.m_block_height = t.height;
      address_tx.m_unlock_time = t.unlock_time;
      address_tx.m_timestamp = t.timestamp;
      address_tx.m_coinbase = t.coinbase;
      address_tx.m_mempool = t.mempool;
      address_tx.m_incoming = incoming;
      m_light_wallet_address_txs.emplace(tx_hash, address_tx);
    }

    if (incoming)
    {
      payment_details payment{};
      payment.m_tx_hash = tx_hash;
      payment.m_amount = amount;
      payment.m_fee = 0;
      payment.m_block_height = t.height;
      payment.m_unlock_time = t.unlock_time;
      payment.m_timestamp = t.timestamp;
      payment.m_coinbase = t.coinbase;

      if (t.mempool)
      {
        // Recorded even for payments already known, because remove_obsolete_pool_txs below uses
        // this set to tell which ones the pool still has.
        pool_txs.insert(tx_hash);
        if (unconfirmed_payments_txs.count(tx_hash) == 0)
        {
          // The false is the double-spend flag, as in pool_payment_details elsewhere.
          emplace_or_replace(m_unconfirmed_payments, payment_id, pool_payment_details{payment, false});
          if (m_callback)
            m_callback->on_lw_unconfirmed_money_received(t.height, tx_hash, amount);
        }
      }
      else if (payments_txs.count(tx_hash) == 0)
      {
        // Filed under the transaction hash: the server gives no usable payment id.
        m_payments.emplace(tx_hash, payment);
        if (m_callback)
          m_callback->on_lw_money_received(t.height, tx_hash, amount);
      }
    }
    else
    {
      // Cannot wrap: this branch is taken only when total_sent is at least total_received.
      const std::uint64_t amount_sent = total_sent - t.total_received;
      if (t.mempool)
      {
        if (m_unconfirmed_txs.find(tx_hash) == m_unconfirmed_txs.end())
        {
          unconfirmed_transfer_details utd{};
          // Only the net amount is known here, not how it divides into payment, fee and change. It
          // is stored as both input and output, with change 0, so the difference between them is
          // 0.
          utd.m_amount_in = amount_sent;
          utd.m_amount_out = amount_sent;
          utd.m_change = 0;
          utd.m_payment_id = payment_id;
          utd.m_state = unconfirmed_transfer_details::pending;
          utd.m_timestamp = t.timestamp;
          m_unconfirmed_txs.emplace(tx_hash, std::move(utd));
        }
      }
      else
      {
        // An entry that is already confirmed is only brought into line with the server's net
        // amount, without a callback. The spent callback belongs to transactions first seen as
        // mined here.
        const auto confirmed = m_confirmed_txs.find(tx_hash);
        if (confirmed != m_confirmed_txs.end())
        {
          confirmed_transfer_details &ctd = confirmed->second;
          if (ctd.m_amount_in != amount_sent || ctd.m_amount_out != amount_sent)
          {
            MLOG_DEBUG(category, "Adjusting amount sent/received for tx: <"
                                     << t.hash << ">. Is tx sent to own wallet? "
                                     << cryptonote::print_money(amount_sent)
                                     << " != " << cryptonote::print_money(ctd.m_amount_in));
            ctd.m_amount_in = amount_sent;
            ctd.m_amount_out = amount_sent;
            ctd.m_change = 0;
          }
        }
        else
        {
          if (m_unconfirmed_txs.find(tx_hash) != m_unconfirmed_txs.end())
          {
            // The wallet already tracks this one as pending, so the usual confirmation step
            // handles it. It gets an empty transaction because only the hash and height are at
            // hand.
            process_unconfirmed(tx_hash, cryptonote::transaction{}, t.height);
          }
          else
          {
            confirmed_transfer_details ctd{};
            ctd.m_amount_in = amount_sent;
            ctd.m_amount_out = amount_sent;
            ctd.m_change = 0;
            ctd.m_block_height = t.height;
            ctd.m_payment_id = payment_id;
            ctd.m_timestamp = t.timestamp;
            ctd.m_unlock_time = 0;
            ctd.m_subaddr_account = UINT32_MAX;
            m_confirmed_txs.emplace(tx_hash, std::move(ctd));
          }
          if (m_callback)
            m_callback->on_lw_money_spent(t.height, tx_hash, amount_sent);
        }
      }
      wallet_total_sent += total_sent;
    }
  }

  // Pool payments the server no longer lists in the pool were mined or dropped.
  remove_obsolete_pool_txs(pool_txs, false);

  // A server reporting more sent than received must not show a wrapped balance.
  const auto clamp_sub = [](std::uint64_t a, std::uint64_t b, const char *what) {
    if (b > a)
    {
      MLOG_ERROR(category, "Lightwallet: " << what << " below total sent (" << a << " < " << b << "), showing 0");
      return std::uint64_t(0);
    }
    return a - b;
  };
  m_light_wallet_balance = clamp_sub(response.total_received, wallet_total_sent, "total received");
  if (response.total_received_unlocked != 0)
    m_light_wallet_unlocked_balance =
        clamp_sub(response.total_received_unlocked, wallet_total_sent, "unlocked total received");
  else
    m_light_wallet_unlocked_balance = m_light_wallet_balance;
}

// Tells whether a key image is the one our keys produce for output out_index of the given
// transaction key. When the image cannot be computed the answer is false, so callers treat that
// spend as someone else's.
bool wallet2::light_wallet_key_image_is_ours(const crypto::key_image &key_image, const crypto::public_key &tx_public_key,
                                             std::uint64_t out_index)
{
  // The cache goes from transaction key to output index to our image. A cached image settles the
  // question either way, without touching the device.
  const auto found_pub_key = m_key_image_cache.find(tx_public_key);
  if (found_pub_key != m_key_image_cache.end())
  {
    const auto found_index = found_pub_key->second.find(out_index);
    if (found_index != found_pub_key->second.end())
      return found_index->second == key_image;
  }

  const std::optional<crypto::key_image> calculated = light_wallet_compute_key_image(tx_public_key, out_index);
  if (!calculated)
    return false;
  // Only a computed image is stored; a failed attempt is tried again at the next call.
  m_key_image_cache[tx_public_key][out_index] = *calculated;
  return *calculated == key_image;
}

// Computes the key image in the usual CryptoNote way. The view key and transaction key give a
// shared derivation, which with the output index yields the one-time public key and, using the
// spend key, its secret key. The image is made from that pair. Each failing step returns nullopt
// and logs no secret.
std::optional<crypto::key_image> wallet2::light_wallet_compute_key_image(const crypto::public_key &tx_public_key,
                                                                         std::uint64_t out_index) const
{
  // Main address only: the server scans for the standard address.
  hw::device &hwdev = m_account.get_keys().get_device();
  const cryptonote::account_keys &keys = m_account.get_keys();
  crypto::key_derivation derivation;
  // The derivation links the output to the wallet, so each path out must clear it once generation
  // has been tried.
  const auto wipe_derivation = [&derivation] { memwipe(&derivation, sizeof(derivation)); };
  if (!hwdev.generate_key_derivation(tx_public_key, keys.m_view_secret_key, derivation))
  {
    wipe_derivation();
    MLOG_ERROR(category, "failed to generate_key_derivation(" << tx_public_key << ", <secret>)");
    return std::nullopt;
  }
  crypto::public_key out_pub_key;
  if (!hwdev.derive_public_key(derivation, out_index, keys.m_account_address.m_spend_public_key, out_pub_key))
  {
    wipe_derivation();
    MLOG_ERROR(category, "failed to derive_public_key (" << out_index << ", "
                                                         << keys.m_account_address.m_spend_public_key << ")");
    return std::nullopt;
  }
  crypto::secret_key out_sec_key;
  // The result is held rather than tested at once, so that one wipe covers both success and
  // failure. Nothing after the wipe may use the derivation.
  const bool derived = hwdev.derive_secret_key(derivation, out_index, keys.m_spend_secret_key, out_sec_key);
  wipe_derivation();
  crypto::public_key check_pub_key;
  if (!derived || !hwdev.secret_key_to_public_key(out_sec_key, check_pub_key))
  {
    MLOG_ERROR(category, "failed to secret_key_to_public_key(<secret>)");
    return std::nullopt;
  }
  // Both keys must describe the same output. If the output belongs to another address, or the
  // spend secret does not fit, a key image could still be computed but would be meaningless.
  if (check_pub_key != out_pub_key)
  {
    MLOG_ERROR(category, "derived secret key doesn't match derived public key");
    return std::nullopt;
  }
  crypto::key_image image;
  if (!hwdev.generate_key_image(out_pub_key, out_sec_key, image))
  {
    MLOG_ERROR(category, "failed to generate_key_image");
    return std::nullopt;
  }
  return image;
}
} // namespace tools
