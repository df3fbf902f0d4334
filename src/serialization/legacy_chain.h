// Loading functions for the transactions found in older Boost-archive files.
// Include after legacy_iarchive.h, only from reader .cpp files.
#pragma once

#include <utility>
#include <variant>

#include <boost/serialization/vector.hpp>

#include "cryptonote_basic/cryptonote_basic.h"
#include "serialization/legacy_conventions.h"
#include "serialization/legacy_rct.h"

namespace serialization
{
namespace legacy
{
// Turns the stored position into a type: the fold calls the lambda once per alternative, and the
// one whose index equals which reads the value. With five alternatives and which 2, the calls for
// 0, 1, 3 and 4 return at once. The position follows the order of types in the std::variant, not
// the binary tag byte, so reordering the types would misread old files.
template <class Archive, class Variant, std::size_t... I>
void load_alternative(Archive &a, Variant &v, int which, std::index_sequence<I...>)
{
  auto one = [&](auto index) {
    if (which != static_cast<int>(decltype(index)::value))
      return;
    std::variant_alternative_t<decltype(index)::value, Variant> value{};
    a >> value;
    v = std::move(value);
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
}

// Shared by the loaders of transaction_prefix and transaction, which differ in whether the prefix
// has class information of its own. The order here is the stored order.
template <class Archive> void load_prefix_fields(Archive &a, cryptonote::transaction_prefix &x)
{
  a >> x.version;
  a >> x.unlock_time;
  // Versions other than 3 store no fee, so zero replaces what the object held before.
  x.staking_fee = 0;
  if (x.version == 3)
    a >> x.staking_fee;
  a >> x.vin;
  a >> x.vout;
  a >> x.extra;
}
} // namespace legacy
} // namespace serialization

namespace boost
{
namespace serialization
{
// Boost's variant form: the alternative's position, then the alternative.
template <class Archive, class... T> void load(Archive &a, std::variant<T...> &v, const unsigned int ver)
{
  ::serialization::legacy::check_class_version<std::variant<T...>>(ver);
  int which = 0;
  a >> which;
  // Refused here because load_alternative would match nothing, read nothing and leave v as it was,
  // with the rest of the stream then misread.
  if (which < 0 || static_cast<std::size_t>(which) >= sizeof...(T))
    boost::serialization::throw_exception(
        boost::archive::archive_exception(boost::archive::archive_exception::unsupported_version));
  ::serialization::legacy::load_alternative(a, v, which, std::index_sequence_for<T...>{});
}
// Deleted so that saving fails to compile; split_free calls load for a reading archive.
template <class Archive, class... T> void save(Archive &, const std::variant<T...> &, const unsigned int) = delete;
template <class Archive, class... T> void serialize(Archive &a, std::variant<T...> &v, const unsigned int ver)
{
  split_free(a, v, ver);
}

// Relies on a parameter named ver in the function that uses it. The loaders below call it before
// their first read, so a newer layout is not taken for the old one.
#define VORN_LEGACY_VERSION_CHECK(T) ::serialization::legacy::check_class_version<T>(ver)

template <class Archive> void serialize(Archive &a, cryptonote::txout_to_script &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::txout_to_script);
  a >> x.keys >> x.script;
}

template <class Archive> void serialize(Archive &a, cryptonote::txout_to_scripthash &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::txout_to_scripthash);
  a >> x.hash;
}

// The key passes through its own loader, with a count before the bytes, unlike the bare 32 bytes
// of the binary form.
template <class Archive> void serialize(Archive &a, cryptonote::txout_to_key &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::txout_to_key);
  a >> x.key;
}

template <class Archive> void serialize(Archive &a, cryptonote::txout_to_tagged_key &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::txout_to_tagged_key);
  a >> x.key >> x.view_tag;
}

template <class Archive> void serialize(Archive &a, cryptonote::txout_to_stake &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::txout_to_stake);
  a >> x.key >> x.view_tag >> x.principal >> x.term_days;
}

template <class Archive> void serialize(Archive &a, cryptonote::txin_gen &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::txin_gen);
  a >> x.height;
}

template <class Archive> void serialize(Archive &a, cryptonote::txin_to_script &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::txin_to_script);
  a >> x.prev >> x.prevout >> x.sigset;
}

template <class Archive> void serialize(Archive &a, cryptonote::txin_to_scripthash &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::txin_to_scripthash);
  a >> x.prev >> x.prevout >> x.script >> x.sigset;
}

template <class Archive> void serialize(Archive &a, cryptonote::txin_to_key &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::txin_to_key);
  a >> x.amount >> x.key_offsets >> x.k_image;
}

template <class Archive> void serialize(Archive &a, cryptonote::txin_from_stake &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::txin_from_stake);
  a >> x.transaction_id >> x.output_index >> x.authorization;
}

// target is a variant and goes through the load above: position first, then the fields of the
// output type.
template <class Archive> void serialize(Archive &a, cryptonote::tx_out &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::tx_out);
  a >> x.amount >> x.target;
}

template <class Archive> void serialize(Archive &a, cryptonote::transaction_prefix &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::transaction_prefix);
  ::serialization::legacy::load_prefix_fields(a, x);
}

// The prefix fields come first with no class information of their own.
template <class Archive> void serialize(Archive &a, cryptonote::transaction &x, const unsigned int ver)
{
  VORN_LEGACY_VERSION_CHECK(cryptonote::transaction);
  ::serialization::legacy::load_prefix_fields(a, x);
  if (x.version == 1)
  {
    // The rings carry their own counts here, so they need no sizes from the inputs as the binary
    // form does.
    a >> x.signatures;
    return;
  }
  // The cast selects the loader for the base part, which must come first: it fills in type, and
  // type tells whether a prunable part follows.
  a >> static_cast<rct::rctSigBase &>(x.rct_signatures);
  if (x.rct_signatures.type != rct::type_none)
    a >> x.rct_signatures.p;
}

#undef VORN_LEGACY_VERSION_CHECK
} // namespace serialization
} // namespace boost
