// The store file as earlier versions wrote it: the same outer record and the
// same store, through Boost's portable binary archive. Read only, and only
// when the wallet allows older forms.
#include <stdexcept>

#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/string.hpp>

#include "serialization/legacy_iarchive.h"
#include "serialization/legacy_conventions.h"
#include "hoxa/memwipe.h"
#include "wallet/multisig/mms/message_store_internal.h"

namespace mms
{
namespace
{
struct older_file_data
{
  std::string magic_string;
  std::uint32_t file_version = 0;
  crypto::chacha_iv iv{};
  std::string encrypted_data;
};

// Boost's vector form, read item by item: Boost's own reader makes room for
// the stored count first, hundreds of bytes a record for each byte of input.
template <class T> struct older_list
{
  std::vector<T> &items;
};

// The store's members in the order the older form carries them; the network
// is an enumeration there, so any int.
struct older_store
{
  bool active = false;
  std::uint32_t num_authorized_signers = 0;
  int nettype = 0;
  std::uint32_t num_required_signers = 0;
  std::vector<authorized_signer> signers;
  std::vector<message> messages;
  std::uint32_t next_message_id = 1;
  bool auto_send = false;

  older_store() = default;
  older_store(const older_store &) = delete;
  older_store &operator=(const older_store &) = delete;
  ~older_store()
  {
    for (message &m : messages)
      memwipe(m.content.data(), m.content.size());
  }
};

// What Boost reads cannot be trusted to have ended with the record.
void expect_consumed(const ::serialization::legacy::portable_iarchive &a)
{
  if (a.bytes_left() != 0)
    throw std::runtime_error("unread bytes after the record");
}
} // namespace
} // namespace mms

namespace boost
{
namespace serialization
{
template <class Archive> void serialize(Archive &a, crypto::chacha_iv &v, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<crypto::chacha_iv>(ver);
  ::serialization::legacy::load_fixed(a, v.data, sizeof(v.data));
}

template <class Archive> void serialize(Archive &a, mms::older_file_data &v, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<mms::older_file_data>(ver);
  a >> v.magic_string >> v.file_version >> v.iv >> v.encrypted_data;
}

template <class Archive> void serialize(Archive &a, mms::authorized_signer &v, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<mms::authorized_signer>(ver);
  a >> v.label >> v.transport_address >> v.ostrel_address_known >> v.ostrel_address >> v.me >> v.index;
  a >> v.auto_config_token >> v.auto_config_public_key >> v.auto_config_secret_key;
  a >> v.auto_config_transport_address >> v.auto_config_running;
}

template <class Archive> void serialize(Archive &a, mms::message &v, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<mms::message>(ver);
  a >> v.id >> v.type >> v.direction >> v.content >> v.created >> v.modified >> v.sent >> v.signer_index;
  a >> v.hash >> v.state >> v.transfer_count >> v.round >> v.signature_count >> v.transport_id;
}

template <class Archive, class T> void serialize(Archive &a, mms::older_list<T> &v, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<mms::older_list<T>>(ver);
  collection_size_type count;
  a >> count;
  item_version_type item_version(0);
  if (boost::archive::library_version_type(3) < a.get_library_version())
    a >> item_version;
  v.items.clear();
  for (std::size_t i = 0; i < count; ++i)
  {
    v.items.emplace_back();
    a >> v.items.back();
  }
}

template <class Archive> void serialize(Archive &a, mms::older_store &v, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<mms::older_store>(ver);
  mms::older_list<mms::authorized_signer> signers{v.signers};
  mms::older_list<mms::message> messages{v.messages};
  a >> v.active >> v.num_authorized_signers >> v.nettype >> v.num_required_signers >> signers >> messages;
  a >> v.next_message_id >> v.auto_send;
}
} // namespace serialization
} // namespace boost

namespace mms
{
void load_older_outer(const std::string &bytes, crypto::chacha_iv &iv, std::string &encrypted)
{
  ::serialization::legacy::portable_iarchive a(bytes.data(), bytes.size());
  older_file_data data;
  a >> data;
  expect_consumed(a);
  iv = data.iv;
  encrypted.swap(data.encrypted_data);
}

void message_store::snapshot::parse_older(const std::string &plain)
{
  ::serialization::legacy::portable_iarchive a(plain.data(), plain.size());
  older_store store;
  a >> store;
  expect_consumed(a);
  // The same byte the current form allows, and the same signer table.
  if (store.nettype < 0 || store.nettype > 0xff)
    throw std::runtime_error("network type out of range");
  active = store.active;
  num_authorized_signers = store.num_authorized_signers;
  nettype = static_cast<std::uint8_t>(store.nettype);
  num_required_signers = store.num_required_signers;
  signers.swap(store.signers);
  messages.swap(store.messages);
  next_message_id = store.next_message_id;
  auto_send = store.auto_send;
  if (!consistent())
    throw std::runtime_error("signers and messages do not match the signer count");
}
} // namespace mms
