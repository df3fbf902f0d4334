// Field lists of the chain types: transaction prefix, inputs, outputs,
// transaction and block; and the blob and JSON entry points over them.
#pragma once

#include <string>

#include "cryptonote_basic/cryptonote_basic.h"
#include "serialization/containers.h"
#include "serialization/crypto.h"
#include "serialization/json_archive.h"
#include "serialization/variant.h"

namespace serialization
{
// Single-key targets are their key alone: 32 bytes, a bare hex string in JSON.
template <> struct is_blob_type<cryptonote::txout_to_key> : std::true_type
{
};
template <> struct is_blob_type<cryptonote::txout_to_scripthash> : std::true_type
{
};
static_assert(sizeof(cryptonote::txout_to_key) == 32 && sizeof(cryptonote::txout_to_scripthash) == 32,
              "single-key targets are raw bytes");

#define SERIALIZATION_VARIANT_TAG(T, tag_byte, name)                                                                   \
  template <> struct variant_tag<T>                                                                                    \
  {                                                                                                                    \
    static constexpr std::uint8_t binary = tag_byte;                                                                   \
    static constexpr const char *json = name;                                                                          \
  };

SERIALIZATION_VARIANT_TAG(cryptonote::txin_gen, 0xff, "gen")
SERIALIZATION_VARIANT_TAG(cryptonote::txin_to_script, 0x00, "script")
SERIALIZATION_VARIANT_TAG(cryptonote::txin_to_scripthash, 0x01, "scripthash")
SERIALIZATION_VARIANT_TAG(cryptonote::txin_to_key, 0x02, "key")
SERIALIZATION_VARIANT_TAG(cryptonote::txin_from_stake, 0x03, "from_stake")
SERIALIZATION_VARIANT_TAG(cryptonote::txout_to_script, 0x00, "script")
SERIALIZATION_VARIANT_TAG(cryptonote::txout_to_scripthash, 0x01, "scripthash")
SERIALIZATION_VARIANT_TAG(cryptonote::txout_to_key, 0x02, "key")
SERIALIZATION_VARIANT_TAG(cryptonote::txout_to_tagged_key, 0x03, "tagged_key")
SERIALIZATION_VARIANT_TAG(cryptonote::txout_to_stake, 0x04, "stake")
#undef SERIALIZATION_VARIANT_TAG

template <class A> bool do_serialize_object(A &ar, cryptonote::txin_gen &v)
{
  return varint_field(ar, "height", v.height);
}

template <class A> bool do_serialize_object(A &ar, cryptonote::txout_to_script &v)
{
  return field(ar, "keys", v.keys) && field(ar, "script", v.script);
}

template <class A> bool do_serialize_object(A &ar, cryptonote::txin_to_script &v)
{
  return blob_field(ar, "prev", v.prev) && varint_field(ar, "prevout", v.prevout) && field(ar, "sigset", v.sigset);
}

template <class A> bool do_serialize_object(A &ar, cryptonote::txin_to_scripthash &v)
{
  return blob_field(ar, "prev", v.prev) && varint_field(ar, "prevout", v.prevout) && field(ar, "script", v.script) &&
         field(ar, "sigset", v.sigset);
}

template <class A> bool do_serialize_object(A &ar, cryptonote::txin_to_key &v)
{
  return varint_field(ar, "amount", v.amount) && field(ar, "key_offsets", v.key_offsets) &&
         blob_field(ar, "k_image", v.k_image);
}

template <class A> bool do_serialize_object(A &ar, cryptonote::txin_from_stake &v)
{
  return blob_field(ar, "transaction_id", v.transaction_id) && varint_field(ar, "output_index", v.output_index) &&
         blob_field(ar, "authorization", v.authorization);
}

template <class A> bool do_serialize_object(A &ar, cryptonote::txout_to_tagged_key &v)
{
  return blob_field(ar, "key", v.key) && blob_field(ar, "view_tag", v.view_tag);
}

// term_days is a 16-bit varint: at most three bytes, refused above 65535.
template <class A> bool do_serialize_object(A &ar, cryptonote::txout_to_stake &v)
{
  return blob_field(ar, "key", v.key) && blob_field(ar, "view_tag", v.view_tag) &&
         varint_field(ar, "principal", v.principal) && varint_field(ar, "term_days", v.term_days);
}

template <class A> bool do_serialize_object(A &ar, cryptonote::tx_out &v)
{
  return varint_field(ar, "amount", v.amount) && field(ar, "target", v.target);
}

// The prefix alone, as stored in wallet records and hashed for the prefix
// hash; also the first part of every transaction.
template <class A> bool member_do_serialize(A &ar, cryptonote::transaction_prefix &v);
template <class A> bool do_serialize_object(A &ar, cryptonote::transaction_prefix &v)
{
  return member_do_serialize(ar, v);
}

// Records prefix_size and unprunable_size on reading and writing; a read
// clears the hash caches first and leaves pruned false.
template <class A> bool do_serialize_object(A &ar, cryptonote::transaction &v);

template <class A> bool member_do_serialize(A &ar, cryptonote::block_header &v);
template <class A> bool do_serialize_object(A &ar, cryptonote::block_header &v)
{
  return member_do_serialize(ar, v);
}

// Fails above the hash-count limit (after writing everything).
template <class A> bool do_serialize_object(A &ar, cryptonote::block &v);
} // namespace serialization

namespace cryptonote
{
// The binary form; a failed write leaves blob empty.
template <class T> bool t_serializable_object_to_blob(const T &v, blobdata &blob)
{
  return serialization::dump_binary(v, blob);
}

// Empty when the write fails.
template <class T> blobdata t_serializable_object_to_blob(const T &v)
{
  blobdata blob;
  t_serializable_object_to_blob(v, blob);
  return blob;
}

// Indented JSON for logs and error texts; empty when the transaction cannot
// be rendered.
std::string obj_to_json_str(const transaction &tx);

// The hash of the prefix's binary form; throws std::runtime_error when the
// prefix cannot be written. Here rather than with the other chain hashes so
// the key devices, which the chain basics build on, can compute it.
void get_transaction_prefix_hash(const transaction_prefix &tx, crypto::hash &h);
crypto::hash get_transaction_prefix_hash(const transaction_prefix &tx);
} // namespace cryptonote
