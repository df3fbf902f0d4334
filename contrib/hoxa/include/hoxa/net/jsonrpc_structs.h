// The JSON-RPC 2.0 envelopes, both ways: the call a server reads and a
// client writes, the reply a server writes and a client reads, and the reply
// text with the HTTP status the server sends for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "hoxa/serialization/json_rpc_error.h"
#include "hoxa/serialization/json_text_reader.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "hoxa/wiping_allocator.h"

namespace hoxa::json_rpc
{
// Stand-ins for the half of a reply that is not sent.
struct dummy_error
{
};
struct dummy_result
{
};

namespace detail
{
void log_unserialize_failure(const char *what, const char *category);
void log_unknown_unserialize_failure(const char *category);

// Where a reply that cannot be read is reported: a result type names its own
// category, otherwise the storage's.
template <class R, class = void>
struct unserialize_category
{
  static constexpr const char *value = "serialization";
};
template <class R>
struct unserialize_category<R, std::void_t<decltype(R::kv_log_category)>>
{
  static constexpr const char *value = R::kv_log_category;
};
void log_store_failure();
void log_dump_failure();
}  // namespace detail

// One call: "jsonrpc", "id" of any kind, "method" and "params".
template <class T>
struct request
{
  std::string jsonrpc;
  std::string method;
  serialization::storage_entry id;
  T params;

  // Reads the call from the given section (the root when none). "params"
  // that is absent reads as an empty object, so declared defaults apply;
  // "params" of another kind than an object reads nothing at all. A value
  // that does not convert fails the whole call.
  template <class S>
  bool load(S &stg, typename S::hsection parent = nullptr)
  {
    try
    {
      if (!parent)
        parent = &stg.root();
      serialization::kv_field<false>(jsonrpc, stg, parent, "jsonrpc");
      if (const serialization::storage_entry *entry = stg.find_storage_entry("id", parent))
        id = *entry;
      serialization::kv_field<false>(method, stg, parent, "method");
      serialization::storage_entry *p = stg.find_storage_entry("params", parent);
      if (!p)
      {
        serialization::section empty;
        serialization::kv_object_map<false>(params, stg, &empty);
      }
      else if (auto *sec = std::get_if<serialization::section>(&p->base()))
        serialization::kv_object_map<false>(params, stg, sec);
      return true;
    }
    catch (const std::exception &e)
    {
      detail::log_unserialize_failure(e.what(), "net.http");
    }
    catch (...)
    {
      detail::log_unknown_unserialize_failure("net.http");
    }
    return false;
  }

  // The same straight from the text, in the same order and with the same
  // rules; needs_tree leaves it for the caller to read the tree instead.
  bool load(serialization::json_text_reader &text)
  {
    try
    {
      serialization::kv_field<false>(jsonrpc, text, nullptr, "jsonrpc");
      text.get_value("id", id, nullptr);
      serialization::kv_field<false>(method, text, nullptr, "method");
      serialization::json_text_reader::node *p = text.member("params");
      if (!p)
        serialization::kv_object_map<false>(params, text, text.empty_section());
      else if (p->what == serialization::json_text_reader::kind::object)
        serialization::kv_object_map<false>(params, text, p);
      return true;
    }
    catch (const serialization::json_text_reader::needs_tree &)
    {
      throw;
    }
    catch (const std::exception &e)
    {
      detail::log_unserialize_failure(e.what(), "net.http");
    }
    catch (...)
    {
      detail::log_unknown_unserialize_failure("net.http");
    }
    return false;
  }

  // Writes the call; "params" is always an object, empty for a request
  // without fields.
  template <class S>
  bool store(S &stg, typename S::hsection parent = nullptr) const
  {
    bool ok = stg.set_value("jsonrpc", std::string(jsonrpc), parent);
    ok = stg.set_value("id", serialization::storage_entry(id), parent) && ok;
    ok = stg.set_value("method", std::string(method), parent) && ok;
    return serialization::serialize_t_obj(params, stg, parent, "params") && ok;
  }
};

// One reply: "jsonrpc", "id", "result", "error". A server writes one half,
// chosen by which is the dummy; a client reads both.
template <class R, class E>
struct response
{
  std::string jsonrpc;
  serialization::storage_entry id;
  R result{};
  E error{};

  // True only when every key was stored.
  template <class S>
  bool store(S &stg, typename S::hsection parent = nullptr) const
  {
    static_assert(std::is_same_v<E, dummy_error> != std::is_same_v<R, dummy_result>,
                  "a reply carries a result or an error");
    bool ok = stg.set_value("jsonrpc", std::string(jsonrpc), parent);
    ok = stg.set_value("id", serialization::storage_entry(id), parent) && ok;
    if constexpr (std::is_same_v<E, dummy_error>)
      ok = serialization::serialize_t_obj(result, stg, parent, "result") && ok;
    else
      ok = serialization::serialize_t_obj(error, stg, parent, "error") && ok;
    return ok;
  }

  template <class S>
  bool load(S &stg, typename S::hsection parent = nullptr);
};

// Reads a reply in one pass: "result" only when present (otherwise the result
// keeps its initial values), then "error". Neither "jsonrpc" nor "id" is
// checked. False only when a value does not convert.
template <class R, class E>
template <class S>
bool response<R, E>::load(S &stg, typename S::hsection parent)
{
  try
  {
    if (!parent)
      parent = &stg.root();
    serialization::kv_field<false>(jsonrpc, stg, parent, "jsonrpc");
    if (const serialization::storage_entry *entry = stg.find_storage_entry("id", parent))
      id = *entry;
    if (typename S::hsection sec = stg.open_section("result", parent, false))
      serialization::kv_object_map<false>(result, stg, sec);
    if (typename S::hsection sec = stg.open_section("error", parent, false))
      serialization::kv_object_map<false>(error, stg, sec);
    return true;
  }
  catch (const std::exception &e)
  {
    detail::log_unserialize_failure(e.what(), detail::unserialize_category<R>::value);
  }
  catch (...)
  {
    detail::log_unknown_unserialize_failure(detail::unserialize_category<R>::value);
  }
  return false;
}

template <class R>
using success_response = response<R, dummy_error>;
using error_response = response<dummy_result, error>;

enum class write_status
{
  ok,
  store_failed,  // a key could not be stored: the text would lack it
  dump_failed,   // no text was made; the output is unchanged
};

// Writes the envelope's JSON text into out, replacing it, and says whether
// the text is whole. The text comes straight from the field lists; only a
// reply the direct writer refuses is built as a tree first. The storage type is a parameter only so that tests can
// put a failing tree in its place.
template <class S = serialization::portable_storage, class R, class E>
write_status write_json(const response<R, E> &reply, std::string &out, std::size_t indent = 0,
                        bool insert_newlines = true)
{
  if constexpr (std::is_same_v<S, serialization::portable_storage>)
    if (serialization::write_fields_as_json(reply, out, indent, insert_newlines))
      return write_status::ok;
  S stg;
  const bool stored = reply.store(stg);
  std::string text;
  if (!stg.dump_as_json(text, indent, insert_newlines))
  {
    detail::log_dump_failure();
    return write_status::dump_failed;
  }
  out = std::move(text);
  if (!stored)
  {
    detail::log_store_failure();
    return write_status::store_failed;
  }
  return write_status::ok;
}

inline constexpr int64_t k_internal_error = -32603;
inline constexpr const char *k_internal_error_message = "Internal error";

// What the server sends for one reply.
struct http_reply
{
  int status = 200;
  std::string reason = "OK";
  std::string body;
};

// The reply text of an envelope, never a partial one: a result that could
// not be stored whole becomes the error -32603 "Internal error" with the same
// id, and a text that could not be made at all is HTTP 500 with no body.
template <class S = serialization::portable_storage, class R, class E>
http_reply make_http_reply(const response<R, E> &reply)
{
  http_reply out;
  switch (write_json<S>(reply, out.body))
  {
    case write_status::ok:
      return out;
    case write_status::store_failed:
    {
      error_response failure;
      failure.jsonrpc = "2.0";
      failure.id = reply.id;
      failure.error.code = k_internal_error;
      failure.error.message = k_internal_error_message;
      wipe_string(out.body);
      if (write_json<S>(failure, out.body) == write_status::ok)
        return out;
      break;
    }
    case write_status::dump_failed:
      break;
  }
  out.status = 500;
  out.reason = "Internal Server Error";
  wipe_string(out.body);
  return out;
}
}  // namespace hoxa::json_rpc
