// The wallet's stored records. They are nested in wallet2_records so that the
// wallet class, deriving from it, names them as wallet2::transfer_details and
// so on.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "crypto/chacha.h"
#include "cryptonote_basic/cryptonote_basic.h"

#include "serialization/cryptonote_types.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

namespace serialization
{
// Secret scalars travel raw; every temporary a reader makes of one is a
// locked holder that wipes itself.
template <> struct is_blob_type<crypto::secret_key> : std::true_type
{
};
template <class A> bool do_serialize_object(A &ar, cryptonote::subaddress_index &v);
template <class A> bool do_serialize_object(A &ar, cryptonote::account_public_address &v);
} // namespace serialization

namespace tools
{
struct wallet2_records
{
  // How the refresh treats coinbase transactions.
  enum RefreshType : std::uint32_t
  {
    RefreshFull = 0,
    RefreshOptimizeCoinbase = 1,
    RefreshNoCoinbase = 2,
    RefreshDefault = RefreshOptimizeCoinbase,
  };

  // Stored in the keys file as the integer.
  enum BackgroundSyncType : std::uint32_t
  {
    BackgroundSyncOff = 0,
    BackgroundSyncReuseWalletPassword = 1,
    BackgroundSyncCustomPassword = 2,
  };

  struct multisig_info
  {
    struct LR
    {
      rct::key m_L{};
      rct::key m_R{};

      template <class Archive> bool do_serialize_object(Archive &ar);
    };

    crypto::public_key m_signer{};
    std::vector<LR> m_LR;
    std::vector<crypto::key_image> m_partial_key_images;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct transfer_details
  {
    std::uint64_t m_block_height = 0;
    cryptonote::transaction_prefix m_tx;
    crypto::hash m_txid{};
    std::uint64_t m_internal_output_index = 0;
    std::uint64_t m_global_output_index = 0;
    bool m_spent = false;
    bool m_frozen = false;
    std::uint64_t m_spent_height = 0;
    crypto::key_image m_key_image{};
    rct::key m_mask{};
    std::uint64_t m_amount = 0;
    bool m_rct = false;
    bool m_key_image_known = false;
    bool m_key_image_request = false;
    std::uint64_t m_pk_index = 0;
    cryptonote::subaddress_index m_subaddr_index{};
    bool m_key_image_partial = false;
    std::vector<rct::key> m_multisig_k;
    std::vector<multisig_info> m_multisig_info;
    std::vector<std::pair<std::uint64_t, crypto::hash>> m_uses;

    bool is_rct() const { return m_rct; }
    std::uint64_t amount() const { return m_amount; }
    // Throws wallet_internal_error when the output is missing or has no key.
    crypto::public_key get_public_key() const;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct exported_transfer_details
  {
    enum : std::uint8_t
    {
      flag_spent = 0x01,
      flag_frozen = 0x02,
      flag_rct = 0x04,
      flag_key_image_known = 0x08,
      flag_key_image_request = 0x10,
      flag_key_image_partial = 0x20,
    };

    crypto::public_key m_pubkey{};
    std::uint64_t m_internal_output_index = 0;
    std::uint64_t m_global_output_index = 0;
    crypto::public_key m_tx_pubkey{};
    std::uint8_t m_flags = 0;
    std::uint64_t m_amount = 0;
    std::vector<crypto::public_key> m_additional_tx_keys;
    std::uint32_t m_subaddr_index_major = 0;
    std::uint32_t m_subaddr_index_minor = 0;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct payment_details
  {
    crypto::hash m_tx_hash{};
    std::uint64_t m_amount = 0;
    std::vector<std::uint64_t> m_amounts;
    std::uint64_t m_fee = 0;
    std::uint64_t m_block_height = 0;
    std::uint64_t m_unlock_time = 0;
    std::uint64_t m_timestamp = 0;
    bool m_coinbase = false;
    cryptonote::subaddress_index m_subaddr_index{};

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct pool_payment_details
  {
    payment_details m_pd;
    bool m_double_spend_seen = false;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  using ring = std::pair<crypto::key_image, std::vector<std::uint64_t>>;

  struct unconfirmed_transfer_details
  {
    enum state_t : std::uint32_t
    {
      pending = 0,
      pending_in_pool = 1,
      failed = 2,
    };

    cryptonote::transaction_prefix m_tx;
    std::uint64_t m_amount_in = 0;
    std::uint64_t m_amount_out = 0;
    std::uint64_t m_change = 0;
    std::uint64_t m_sent_time = 0;
    std::vector<cryptonote::tx_destination_entry> m_dests;
    crypto::hash m_payment_id{};
    state_t m_state = pending;
    std::uint64_t m_timestamp = 0;
    std::uint32_t m_subaddr_account = 0;
    std::set<std::uint32_t> m_subaddr_indices;
    std::vector<ring> m_rings;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct confirmed_transfer_details
  {
    cryptonote::transaction_prefix m_tx;
    std::uint64_t m_amount_in = 0;
    std::uint64_t m_amount_out = 0;
    // All ones: unknown.
    std::uint64_t m_change = UINT64_MAX;
    std::uint64_t m_block_height = 0;
    std::vector<cryptonote::tx_destination_entry> m_dests;
    crypto::hash m_payment_id{};
    std::uint64_t m_timestamp = 0;
    std::uint64_t m_unlock_time = 0;
    std::uint32_t m_subaddr_account = UINT32_MAX;
    std::set<std::uint32_t> m_subaddr_indices;
    std::vector<ring> m_rings;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct address_book_row
  {
    cryptonote::account_public_address m_address{};
    crypto::hash8 m_payment_id{};
    std::string m_description;
    bool m_is_subaddress = false;
    bool m_has_payment_id = false;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct background_synced_tx_t
  {
    std::uint64_t sync_index = 0;
    cryptonote::transaction tx;
    std::vector<std::uint64_t> output_indices;
    std::uint64_t height = 0;
    std::uint64_t block_timestamp = 0;
    bool double_spend_seen = false;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct background_sync_data_t
  {
    bool initial_refresh_done = false;
    std::uint64_t sync_start_height = 0;
    serialization::serializable_unordered_map<crypto::hash, background_synced_tx_t> synced_txs;
    std::uint64_t saved_refresh_from_block_height = 0;
    std::uint64_t saved_lookahead_major = 0;
    std::uint64_t saved_lookahead_minor = 0;
    RefreshType saved_refresh_type = RefreshFull;

    background_sync_data_t() = default;
    background_sync_data_t(const background_sync_data_t &) = default;
    background_sync_data_t(background_sync_data_t &&) = default;
    background_sync_data_t &operator=(const background_sync_data_t &) = default;
    // Moving a record into itself keeps its map.
    background_sync_data_t &operator=(background_sync_data_t &&other);

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct twem_stake_position
  {
    crypto::hash deposit_txid{};
    std::uint64_t output_index = 0;
    std::uint64_t height = 0;
    std::uint64_t principal = 0;
    std::uint16_t term_days = 0;
    crypto::public_key stake_output_key{};
    crypto::key_derivation derivation{};
    cryptonote::subaddress_index subaddr_index{};
    crypto::hash withdrawal_txid{};
    std::uint64_t withdrawal_height = 0;

    // The deposit txid in lower-case hex, ':', the output index in decimal.
    static std::string key_of(const crypto::hash &deposit_txid, std::uint64_t output_index);

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct tx_construction_data
  {
    std::vector<cryptonote::tx_source_entry> sources;
    cryptonote::tx_destination_entry change_dts;
    std::vector<cryptonote::tx_destination_entry> splitted_dsts;
    std::vector<std::uint64_t> selected_transfers;
    std::vector<std::uint8_t> extra;
    std::uint64_t unlock_time = 0;
    bool use_rct = false;
    rct::RCTConfig rct_config;
    bool use_view_tags = false;
    std::vector<cryptonote::tx_destination_entry> dests;
    std::uint32_t subaddr_account = 0;
    std::set<std::uint32_t> subaddr_indices;
    std::uint8_t construction_flags = 0;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct multisig_sig
  {
    rct::rctSig sigs;
    std::unordered_set<crypto::public_key> ignore;
    std::unordered_set<rct::key> used_L;
    std::unordered_set<crypto::public_key> signing_keys;
    rct::multisig_out msout;
    rct::keyM total_alpha_G;
    rct::keyM total_alpha_H;
    rct::keyV c_0;
    rct::keyV s;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct pending_tx
  {
    cryptonote::transaction tx;
    std::uint64_t dust = 0;
    std::uint64_t fee = 0;
    bool dust_added_to_fee = false;
    cryptonote::tx_destination_entry change_dts;
    std::vector<std::uint64_t> selected_transfers;
    std::string key_images;
    crypto::secret_key tx_key;
    std::vector<crypto::secret_key> additional_tx_keys;
    std::vector<cryptonote::tx_destination_entry> dests;
    std::vector<multisig_sig> multisig_sigs;
    crypto::secret_key multisig_tx_key_entropy;
    tx_construction_data construction_data;

    // Both secret keys start zeroed and locked.
    pending_tx();
    pending_tx(const pending_tx &) = default;
    // The secret keys are copied into the new record's own locked holders.
    pending_tx(pending_tx &&other);
    pending_tx &operator=(const pending_tx &) = default;
    pending_tx &operator=(pending_tx &&) = default;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct unsigned_tx_set
  {
    std::vector<tx_construction_data> txes;
    std::tuple<std::uint64_t, std::uint64_t, std::vector<transfer_details>> transfers;
    std::tuple<std::uint64_t, std::uint64_t, std::vector<exported_transfer_details>> new_transfers;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct signed_tx_set
  {
    std::vector<pending_tx> ptx;
    std::vector<crypto::key_image> key_images;
    serialization::serializable_unordered_map<crypto::public_key, crypto::key_image> tx_key_images;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct multisig_tx_set
  {
    std::vector<pending_tx> m_ptx;
    std::unordered_set<crypto::public_key> m_signers;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct reserve_proof_entry
  {
    crypto::hash txid{};
    std::uint64_t index_in_tx = 0;
    crypto::public_key shared_secret{};
    crypto::key_image key_image{};
    crypto::signature shared_secret_sig{};
    crypto::signature key_image_sig{};

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  struct keys_file_data
  {
    crypto::chacha_iv iv{};
    std::string account_data;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  // The cache file's envelope: IV, then the enciphered body with its length.
  struct cache_file_data
  {
    crypto::chacha_iv iv{};
    std::string cache_data;

    template <class Archive> bool do_serialize_object(Archive &ar);
  };

  // The output export's body: first exported index, the exporting wallet's
  // number of owned outputs, the records.
  using exported_outputs = std::tuple<std::uint64_t, std::uint64_t, std::vector<exported_transfer_details>>;
};
} // namespace tools

namespace serialization
{
// The three-element tuple form: the varint 3, two varints, then the list.
// Any other leading count is refused without failing the archive.
template <class A, class R> bool do_serialize(A &ar, std::tuple<std::uint64_t, std::uint64_t, std::vector<R>> &t)
{
  std::uint64_t n = 3;
  ar.serialize_uvarint(n);
  if (!ar.good() || n != 3)
    return false;
  ar.serialize_uvarint(std::get<0>(t));
  ar.serialize_uvarint(std::get<1>(t));
  return ar.good() && do_serialize(ar, std::get<2>(t));
}

#define WALLET_RECORD_LIST(T)                                                                                          \
  template <> struct is_wallet_record<T> : std::true_type                                                              \
  {                                                                                                                    \
  };
WALLET_RECORD_LIST(tools::wallet2_records::multisig_info)
WALLET_RECORD_LIST(tools::wallet2_records::multisig_info::LR)
WALLET_RECORD_LIST(tools::wallet2_records::transfer_details)
WALLET_RECORD_LIST(tools::wallet2_records::exported_transfer_details)
WALLET_RECORD_LIST(tools::wallet2_records::payment_details)
WALLET_RECORD_LIST(tools::wallet2_records::pool_payment_details)
WALLET_RECORD_LIST(tools::wallet2_records::ring)
WALLET_RECORD_LIST(tools::wallet2_records::unconfirmed_transfer_details)
WALLET_RECORD_LIST(tools::wallet2_records::confirmed_transfer_details)
WALLET_RECORD_LIST(tools::wallet2_records::address_book_row)
WALLET_RECORD_LIST(tools::wallet2_records::background_synced_tx_t)
WALLET_RECORD_LIST(tools::wallet2_records::twem_stake_position)
WALLET_RECORD_LIST(tools::wallet2_records::tx_construction_data)
WALLET_RECORD_LIST(tools::wallet2_records::multisig_sig)
WALLET_RECORD_LIST(tools::wallet2_records::pending_tx)
WALLET_RECORD_LIST(tools::wallet2_records::reserve_proof_entry)
WALLET_RECORD_LIST(cryptonote::tx_source_entry)
WALLET_RECORD_LIST(cryptonote::tx_destination_entry)
#undef WALLET_RECORD_LIST
} // namespace serialization
