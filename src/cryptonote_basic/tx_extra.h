// The typed fields of a transaction's extra bytes.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <variant>
#include <vector>

#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "cryptonote_basic/cryptonote_basic.h"

namespace cryptonote
{
// A tag byte from this group tells which kind of field follows in the extra bytes. Their numeric
// order differs from the order of alternatives in tx_extra_field, so a variant index cannot stand
// in for a tag.
constexpr uint8_t TX_EXTRA_TAG_PADDING = 0x00;
constexpr uint8_t TX_EXTRA_TAG_PUBKEY = 0x01;
constexpr uint8_t TX_EXTRA_NONCE = 0x02;
constexpr uint8_t TX_EXTRA_MERGE_MINING_TAG = 0x03;
constexpr uint8_t TX_EXTRA_TAG_ADDITIONAL_PUBKEYS = 0x04;
constexpr uint8_t TX_EXTRA_MYSTERIOUS_MINERGATE_TAG = 0xDE;

// These two values mark what a nonce holds and share their numbers with the padding and public key
// tags. A 0x00 or 0x01 can therefore be read only once it is known whether it stands inside a
// nonce.
constexpr uint8_t TX_EXTRA_NONCE_PAYMENT_ID = 0x00;
constexpr uint8_t TX_EXTRA_NONCE_ENCRYPTED_PAYMENT_ID = 0x01;

// Being the first alternative of tx_extra_field, this is what a default-constructed variant holds,
// with size 0.
struct tx_extra_padding
{
  uint64_t size = 0;
};
struct tx_extra_pub_key
{
  crypto::public_key pub_key{};
};
struct tx_extra_nonce
{
  blobdata nonce;
};
struct tx_extra_merge_mining_tag
{
  uint64_t depth = 0;
  crypto::hash merkle_root{};
};
struct tx_extra_additional_pub_keys
{
  std::vector<crypto::public_key> keys;
};
struct tx_extra_mysterious_minergate
{
  blobdata data;
};

using tx_extra_field = std::variant<tx_extra_padding, tx_extra_pub_key, tx_extra_nonce, tx_extra_merge_mining_tag,
                                    tx_extra_additional_pub_keys, tx_extra_mysterious_minergate>;

bool parse_tx_extra(const std::vector<uint8_t> &tx_extra, std::vector<tx_extra_field> &tx_extra_fields);
bool sort_tx_extra(const std::vector<uint8_t> &tx_extra, std::vector<uint8_t> &sorted_tx_extra,
                   bool allow_partial = false);
// The field type is named at run time with typeid, unlike the search below, which fixes it at
// compile time.
bool remove_field_from_tx_extra(std::vector<uint8_t> &tx_extra, const std::type_info &type);

// The index counts only fields of type T. With fields nonce, key, nonce, key, asking for
// tx_extra_pub_key at index 1 yields the fourth field. T has to be one of the variant's
// alternatives, or std::get_if does not compile.
template <typename T>
bool find_tx_extra_field_by_type(const std::vector<tx_extra_field> &tx_extra_fields, T &field, size_t index = 0)
{
  for (const tx_extra_field &f : tx_extra_fields)
    if (const T *p = std::get_if<T>(&f))
    {
      if (index == 0)
      {
        field = *p;
        return true;
      }
      --index;
    }
  // Too few fields of this type, or none, end here, and the caller's field keeps its former value.
  return false;
}

// The key is the sole result, with no separate success flag.
crypto::public_key get_tx_pub_key_from_extra(const std::vector<uint8_t> &tx_extra, size_t pk_index = 0);
crypto::public_key get_tx_pub_key_from_extra(const transaction_prefix &tx, size_t pk_index = 0);
crypto::public_key get_tx_pub_key_from_extra(const transaction &tx, size_t pk_index = 0);
std::vector<crypto::public_key> get_additional_tx_pub_keys_from_extra(const std::vector<uint8_t> &tx_extra);
std::vector<crypto::public_key> get_additional_tx_pub_keys_from_extra(const transaction_prefix &tx);

bool add_tx_pub_key_to_extra(std::vector<uint8_t> &tx_extra, const crypto::public_key &tx_pub_key);
bool add_tx_pub_key_to_extra(transaction &tx, const crypto::public_key &tx_pub_key);
bool add_tx_pub_key_to_extra(transaction_prefix &tx, const crypto::public_key &tx_pub_key);
bool add_additional_tx_pub_keys_to_extra(std::vector<uint8_t> &tx_extra,
                                         const std::vector<crypto::public_key> &additional_pub_keys);
bool add_extra_nonce_to_tx_extra(std::vector<uint8_t> &tx_extra, const blobdata &extra_nonce);
bool add_mm_merkle_root_to_tx_extra(std::vector<uint8_t> &tx_extra, const crypto::hash &mm_merkle_root,
                                    size_t mm_merkle_tree_depth);

void set_payment_id_to_tx_extra_nonce(blobdata &extra_nonce, const crypto::hash &payment_id);
void set_encrypted_payment_id_to_tx_extra_nonce(blobdata &extra_nonce, const crypto::hash8 &payment_id);
bool get_payment_id_from_tx_extra_nonce(const blobdata &extra_nonce, crypto::hash &payment_id);
bool get_encrypted_payment_id_from_tx_extra_nonce(const blobdata &extra_nonce, crypto::hash8 &payment_id);
}  // namespace cryptonote
