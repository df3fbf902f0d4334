// A test-only writer of the message store file's older form: the record
// field lists of earlier versions through Boost's example portable output
// archive (built from libboost1.74-doc into the programs that include this).
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>
#include <portable_binary_oarchive.hpp>

#include "crypto/chacha.h"
#include "crypto/pow/slow_hash.h"
#include "wallet/multisig/mms/message_store.h"

namespace older
{
// Each of the system's fixed-size values is an object type of its own, so
// its class information comes once per type, as the older files carry it.
struct public_key_tag;
struct secret_key_tag;
struct hash_tag;
struct iv_tag;
template <class Tag, std::size_t N> struct fixed
{
  const void *p;
};
using public_key = fixed<public_key_tag, 32>;

struct address
{
  const cryptonote::account_public_address *a;
};

struct signer
{
  const mms::authorized_signer *s;
};

template <unsigned V> struct message
{
  const mms::message *m;
};

template <unsigned V> struct store
{
  bool active;
  std::uint32_t num_authorized_signers;
  int nettype;
  std::uint32_t num_required_signers;
  std::vector<signer> signers;
  std::vector<message<V>> messages;
  std::uint32_t next_message_id;
  bool auto_send;
};

// A signer list that announces more records than it holds; zero bytes
// after it read as many more empty ones.
struct claimed_signers
{
  std::uint64_t claimed;
  std::vector<signer> held;
};

// A store whose signer list is announced with `claimed` records and followed
// by zero bytes up to that count.
struct padded_store
{
  std::uint32_t num_authorized_signers;
  claimed_signers signers;
};

struct file_data
{
  std::string magic_string;
  std::uint32_t file_version;
  fixed<iv_tag, 8> iv;
  std::string encrypted_data;
};
} // namespace older

namespace boost
{
namespace serialization
{
template <unsigned V> struct version<older::message<V>>
{
  typedef mpl::int_<V> type;
  typedef mpl::integral_c_tag tag;
  BOOST_STATIC_CONSTANT(int, value = V);
};

template <class Archive, class Tag, std::size_t N> void serialize(Archive &a, older::fixed<Tag, N> &v, unsigned)
{
  const collection_size_type count(N);
  a << count;
  a << make_array(static_cast<const char *>(v.p), N);
}

template <class Archive> void serialize(Archive &a, older::address &v, unsigned)
{
  older::public_key spend{&v.a->m_spend_public_key};
  older::public_key view{&v.a->m_view_public_key};
  a << spend << view;
}

template <class Archive> void serialize(Archive &a, older::signer &v, unsigned)
{
  const mms::authorized_signer &s = *v.s;
  older::address address{&s.ostrel_address};
  older::public_key pub{&s.auto_config_public_key};
  older::fixed<older::secret_key_tag, 32> sec{&s.auto_config_secret_key};
  a << s.label << s.transport_address << s.ostrel_address_known << address << s.me << s.index;
  a << s.auto_config_token << pub << sec << s.auto_config_transport_address << s.auto_config_running;
}

template <class Archive, unsigned V> void serialize(Archive &a, older::message<V> &v, unsigned)
{
  const mms::message &m = *v.m;
  older::fixed<older::hash_tag, 32> hash{&m.hash};
  a << m.id << int(m.type) << int(m.direction) << m.content << m.created << m.modified << m.sent << m.signer_index;
  a << hash << int(m.state) << m.transfer_count << m.round << m.signature_count << m.transport_id;
}

template <class Archive, unsigned V> void serialize(Archive &a, older::store<V> &v, unsigned)
{
  a << v.active << v.num_authorized_signers << v.nettype << v.num_required_signers << v.signers << v.messages;
  a << v.next_message_id << v.auto_send;
}

template <class Archive> void serialize(Archive &a, older::claimed_signers &v, unsigned)
{
  const collection_size_type count(v.claimed);
  const item_version_type item_version(0);
  a << count << item_version;
  for (older::signer &s : v.held)
    a << s;
}

template <class Archive> void serialize(Archive &a, older::padded_store &v, unsigned)
{
  const bool active = true;
  const int nettype = cryptonote::TESTNET;
  const std::uint32_t required = 2;
  a << active << v.num_authorized_signers << nettype << required << v.signers;
}

template <class Archive> void serialize(Archive &a, older::file_data &v, unsigned)
{
  a << v.magic_string << v.file_version << v.iv << v.encrypted_data;
}
} // namespace serialization
} // namespace boost

namespace older
{
inline crypto::chacha_key file_key(const crypto::secret_key &view)
{
  crypto::chacha_key key;
  cn_slow_hash(&view, 32, reinterpret_cast<char *>(key.data()), 0, 0, 0);
  return key;
}

template <class T> std::string portable(T &value, unsigned flags)
{
  std::ostringstream out;
  {
    portable_binary_oarchive a(out, flags);
    a << value;
  }
  return out.str();
}

// How the older form's store is changed before it is written.
struct store_shape
{
  int nettype = cryptonote::TESTNET;
  std::uint32_t num_authorized_signers = 0;
  std::size_t drop_signers = 0;
};

template <unsigned V = 0>
std::string older_store(const mms::message_store &s, const store_shape &shape = {}, unsigned flags = 0)
{
  older::store<V> st{s.get_active(), shape.num_authorized_signers ? shape.num_authorized_signers
                                                                   : s.get_num_authorized_signers(),
                     shape.nettype, s.get_num_required_signers(), {}, {}, 0, s.get_auto_send()};
  for (std::size_t i = 0; i + shape.drop_signers < s.get_all_signers().size(); ++i)
    st.signers.push_back({&s.get_all_signers()[i]});
  std::uint32_t next = 1;
  for (const mms::message &m : s.get_all_messages())
  {
    st.messages.push_back({&m});
    next = m.id + 1;
  }
  st.next_message_id = next + 5;
  return portable(st, flags);
}

inline std::string older_file(const crypto::secret_key &view, const std::string &plain, unsigned flags = 0)
{
  crypto::chacha_iv iv;
  std::memcpy(iv.data, "\x11\x22\x33\x44\x55\x66\x77\x88", 8);
  older::file_data f{"MMS", 0, {iv.data}, std::string(plain.size(), '\0')};
  crypto::chacha20(plain.data(), plain.size(), file_key(view), iv, f.encrypted_data.data());
  return portable(f, flags);
}
} // namespace older
