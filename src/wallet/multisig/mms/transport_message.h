// What crosses a Bitmessage service between two signers' message stores: the
// transport message and the service's inbox listing, in their key-value form.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "crypto/chacha.h"
#include "crypto/crypto.h"
#include "crypto/hash.h"
#include "cryptonote_basic/account_address.h"
#include "hoxa/memwipe.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "hoxa/serialization/portable_storage.h"

namespace mms
{
namespace detail
{
// A blob of the wrong size is logged and skipped: the rest of the record
// still reads.
template <bool is_store, class T, class S>
bool kv_blob_lenient(T &member, S &stg, typename S::hsection parent, const char *name)
{
  static_assert(std::is_trivially_copyable_v<T>);
  if constexpr (is_store)
    return hoxa::serialization::kv_blob<true>(member, stg, parent, name);
  else
  {
    std::string blob;
    if (!stg.get_value(name, blob, parent))
      return false;
    const bool fits = blob.size() == sizeof(T);
    if (fits)
      std::memcpy(static_cast<void *>(&member), blob.data(), sizeof(T));
    else
      MLOG_ERROR("serialization", hoxa::serialization::detail::blob_size_text(
                                      hoxa::serialization::type_name<T>(), sizeof(T), blob.size(), name));
    memwipe(blob.data(), blob.size());
    return fits;
  }
}

// An address is a child object holding its two public keys.
template <bool is_store, class S>
bool kv_address(cryptonote::account_public_address &address, S &stg, typename S::hsection parent, const char *name)
{
  typename S::hsection child = stg.open_section(name, parent, is_store);
  if (!child)
  {
    if constexpr (is_store)
      MLOG_ERROR("serialization", "serialize_t_obj: failed to open/create section " << name);
    return false;
  }
  const bool spend = kv_blob_lenient<is_store>(address.m_spend_public_key, stg, child, "m_spend_public_key");
  const bool view = kv_blob_lenient<is_store>(address.m_view_public_key, stg, child, "m_view_public_key");
  return spend && view;
}
}  // namespace detail

#define MMS_KV_ADDRESS(member) HOXA_KV_STEP(::mms::detail::kv_address<is_store>(member, stg, hparent, #member))
#define MMS_KV_BLOB(member) HOXA_KV_STEP(::mms::detail::kv_blob_lenient<is_store>(member, stg, hparent, #member))

struct transport_message_t
{
  cryptonote::account_public_address source_ostrel_address;
  std::string source_transport_address;
  cryptonote::account_public_address destination_ostrel_address;
  std::string destination_transport_address;
  crypto::chacha_iv iv;
  crypto::public_key encryption_public_key;
  std::uint64_t timestamp;
  std::uint32_t type;
  std::string subject;
  std::string content;
  crypto::hash hash;
  crypto::signature signature;
  std::uint32_t round;
  std::uint32_t signature_count;
  std::string transport_id;
  // Where the service delivered it, from the service's own record, not the
  // sender's; never part of the message itself.
  std::string delivered_to;

  template <class S>
  bool store(S &stg, typename S::hsection hparent = nullptr) const
  {
    return const_cast<transport_message_t *>(this)->serialize_map<true>(stg, hparent);
  }
  // A refused conversion is logged on the HTTP category, as the service's
  // other transport records are.
  template <class S>
  bool load(S &stg, typename S::hsection hparent = nullptr)
  {
    return hoxa::serialization::load_fields(*this, stg, hparent, "net.http");
  }
  template <bool is_store, class S>
  bool serialize_map(S &stg, typename S::hsection hparent)
  {
    bool hoxa_kv_ok = true;
    MMS_KV_ADDRESS(source_ostrel_address)
    HOXA_KV(source_transport_address)
    MMS_KV_ADDRESS(destination_ostrel_address)
    HOXA_KV(destination_transport_address)
    MMS_KV_BLOB(iv)
    MMS_KV_BLOB(encryption_public_key)
    HOXA_KV(timestamp)
    HOXA_KV(type)
    HOXA_KV(subject)
    HOXA_KV(content)
    MMS_KV_BLOB(hash)
    MMS_KV_BLOB(signature)
    HOXA_KV(round)
    HOXA_KV(signature_count)
    HOXA_KV(transport_id)
    return hoxa_kv_ok;
  }
};

#undef MMS_KV_ADDRESS
#undef MMS_KV_BLOB

namespace bitmessage_rpc
{
struct message_info_t
{
  std::uint32_t encodingType;
  std::string toAddress;
  std::uint32_t read;
  std::string msgid;
  std::string message;
  std::string fromAddress;
  std::string receivedTime;
  std::string subject;

  HOXA_KV_MAP_BEGIN
  HOXA_KV(encodingType)
  HOXA_KV(toAddress)
  HOXA_KV(read)
  HOXA_KV(msgid)
  HOXA_KV(message)
  HOXA_KV(fromAddress)
  HOXA_KV(receivedTime)
  HOXA_KV(subject)
  HOXA_KV_MAP_END
};

struct inbox_messages_response_t
{
  std::vector<message_info_t> inboxMessages;

  template <class S>
  bool load(S &stg, typename S::hsection hparent = nullptr)
  {
    inboxMessages.clear();
    return hoxa::serialization::load_fields(*this, stg, hparent, "wallet.mms");
  }
  template <bool is_store, class S>
  bool serialize_map(S &stg, typename S::hsection hparent)
  {
    bool hoxa_kv_ok = true;
    HOXA_KV(inboxMessages)
    return hoxa_kv_ok;
  }
};
}  // namespace bitmessage_rpc
}  // namespace mms
