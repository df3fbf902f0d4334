// Helpers of the request and reply tests: a storage that records which
// fields a request declares, a compact canonical JSON form of a tree, and the
// outside checks of reply texts (Python's json module and jq).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "hoxa/net/jsonrpc_structs.h"
#include "hoxa/serialization/keyvalue_serialization.h"

namespace rpctest
{
using hoxa::serialization::portable_storage;
using hoxa::serialization::section;

template <class T>
std::string kind_of()
{
  if constexpr (std::is_same_v<T, std::string>)
    return "string";
  else if constexpr (std::is_same_v<T, bool>)
    return "bool";
  else if constexpr (std::is_same_v<T, int8_t>)
    return "int8";
  else if constexpr (std::is_same_v<T, uint8_t>)
    return "uint8";
  else if constexpr (std::is_same_v<T, uint16_t>)
    return "uint16";
  else if constexpr (std::is_same_v<T, uint32_t>)
    return "uint32";
  else if constexpr (std::is_same_v<T, uint64_t>)
    return "uint64";
  else
    return "other";
}

std::string quote(const std::string &s);

template <class T>
std::string show(const T &v)
{
  if constexpr (std::is_same_v<T, std::string>)
    return quote(v);
  else if constexpr (std::is_same_v<T, bool>)
    return v ? "true" : "false";
  else if constexpr (std::is_signed_v<T>)
    return std::to_string(static_cast<long long>(v));
  else
    return std::to_string(static_cast<unsigned long long>(v));
}

struct probed_field
{
  std::string name;
  std::string kind;
  std::string value;  // after reading an empty "params" object
};

// A storage in which every member is absent: reading through it visits each
// declared field once, in declaration order, and leaves it at its declared
// default, which the recorded reader then shows.
class schema_probe
{
public:
  using hsection = section *;
  using harray = hoxa::serialization::array_entry *;

  section &root() { return m_root; }
  hoxa::serialization::storage_entry *find_storage_entry(const std::string &, hsection) { return nullptr; }

  template <class T>
  bool get_value(const std::string &name, T &value, hsection)
  {
    m_fields.push_back({name, kind_of<T>(), [&value] { return show(value); }});
    return false;
  }
  template <class T>
  harray get_first_value(const std::string &name, T &, hsection)
  {
    m_fields.push_back({name, "list:" + kind_of<T>(), [] { return std::string("[]"); }});
    return nullptr;
  }
  template <class T>
  bool get_next_value(harray, T &)
  {
    return false;
  }
  hsection open_section(const std::string &name, hsection, bool)
  {
    m_fields.push_back({name, "object", [] { return std::string("{}"); }});
    return nullptr;
  }
  harray get_first_section(const std::string &name, hsection &, hsection)
  {
    m_fields.push_back({name, "list:object", [] { return std::string("[]"); }});
    return nullptr;
  }
  bool get_next_section(harray, hsection &) { return false; }

  std::vector<probed_field> evaluate() const
  {
    std::vector<probed_field> out;
    for (const auto &f : m_fields)
      out.push_back({f.name, f.kind, f.value()});
    return out;
  }

private:
  struct pending
  {
    std::string name;
    std::string kind;
    std::function<std::string()> value;
  };
  section m_root;
  std::vector<pending> m_fields;
};

// {"a":1,"b":[true,"x"]}: keys in the tree's order, no blanks.
std::string canonical(const section &sec);
std::string canonical(const hoxa::serialization::storage_entry &entry);

// The section under a key path of a JSON text, in canonical form; "" when
// the text does not parse or the path is missing.
std::string canonical_member(const std::string &json, const std::string &key);

struct read_result
{
  bool ok = false;
  std::string params;  // the read fields, stored back and shown canonically
  std::string id;
};

// Reads one call text through request<T>::load as the dispatcher does.
template <class T>
read_result read_call(const std::string &call_json)
{
  read_result out;
  portable_storage stg;
  if (!stg.load_from_json(call_json))
    return out;
  hoxa::json_rpc::request<T> req{};
  out.ok = req.load(stg);
  portable_storage back;
  req.params.store(back);
  out.params = canonical(back.root());
  out.id = canonical(req.id);
  return out;
}

template <class T>
std::vector<probed_field> probe_fields()
{
  T value{};
  schema_probe probe;
  hoxa::serialization::kv_object_map<false>(value, probe, nullptr);
  return probe.evaluate();
}

// The wire text of a success reply with the given id (JSON text) and result.
template <class R>
std::string write_reply(const R &result, const std::string &id_json = "\"book\"")
{
  hoxa::json_rpc::success_response<R> reply{};
  reply.jsonrpc = "2.0";
  portable_storage ids;
  ids.load_from_json("{\"id\":" + id_json + "}");
  if (auto *e = ids.find_storage_entry("id", &ids.root()))
    reply.id = *e;
  reply.result = result;
  std::string text;
  hoxa::json_rpc::write_json(reply, text);
  return text;
}

// Runs every reply text through Python's json module (keys in ascending byte
// order, no duplicate, no empty array, none of the optional keys at their
// default) and through jq -e; returns "" or the first complaint.
std::string outside_check(const std::vector<std::string> &replies);

// Runs a Python expression with the standard library and returns its output.
std::string python(const std::string &program);
}  // namespace rpctest
