#include "table_support.h"

#include <gtest/gtest.h>

namespace rpctest
{
namespace
{
bool starts(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }
bool is_list(const std::string &kind) { return starts(kind, "list:") || starts(kind, "set:"); }

std::string join(const std::map<std::string, std::string> &members)
{
  std::string out = "{";
  for (const auto &[name, value] : members)
    out += (out.size() > 1 ? "," : "") + quote(name) + ":" + value;
  return out + "}";
}

// ---- requests ----

std::string probe_kind(const std::string &kind)
{
  if (starts(kind, "set:"))
    return "list:" + kind.substr(4);
  if (starts(kind, "list:object:"))
    return "list:object";
  if (starts(kind, "object:"))
    return "object";
  return kind;
}

std::string zero_of(const std::string &kind)
{
  if (kind == "string")
    return "\"\"";
  if (kind == "bool")
    return "false";
  if (kind == "object:subaddress_index")
    return "{\"major\":0,\"minor\":0}";
  return "0";
}

struct sample
{
  std::string in;
  std::string out;
};

sample sample_of(const field &f)
{
  const std::string kind = f.kind;
  const std::string def = f.def ? f.def : "";
  if (kind == "string")
    return {"\"v_" + std::string(f.name) + "\"", "\"v_" + std::string(f.name) + "\""};
  if (kind == "bool")
    return def == "true" ? sample{"false", "false"} : sample{"true", "true"};
  if (kind == "uint32")
    return def == "4294967295" ? sample{"4294967294", "4294967294"} : sample{"4294967295", "4294967295"};
  if (kind == "uint64")
    return {"\"18446744073709551615\"", "18446744073709551615"};
  if (kind == "uint16")
    return {"65535", "65535"};
  if (kind == "int8")
    return {"-128", "-128"};
  if (kind == "list:string")
    return {"[\"b\",\"a\",\"b\"]", "[\"b\",\"a\",\"b\"]"};
  if (kind == "set:uint32")
    return {"[3,1,3]", "[1,3]"};
  if (kind == "list:uint32")
    return {"[3,1,3]", "[3,1,3]"};
  if (kind == "list:uint64")
    return {"[2,0,2]", "[2,0,2]"};
  if (kind == "object:subaddress_index")
    return {"{\"major\":4294967295,\"minor\":1}", "{\"major\":4294967295,\"minor\":1}"};
  if (kind == "list:object:transfer_destination")
    return {"[{\"amount\":\"5\",\"address\":\"a\"},{\"address\":\"b\"}]",
            "[{\"address\":\"a\",\"amount\":5},{\"address\":\"b\",\"amount\":0}]"};
  if (kind == "list:object:signed_key_image")
    return {"[{\"key_image\":\"k\"},{\"signature\":\"s\"}]",
            "[{\"key_image\":\"k\",\"signature\":\"\"},{\"key_image\":\"\",\"signature\":\"s\"}]"};
  ADD_FAILURE() << "no sample for kind " << kind;
  return {};
}

std::vector<std::string> bad_of(const std::string &kind)
{
  if (kind == "string")
    return {"5", "true", "{}", "[\"a\"]"};
  if (kind == "bool")
    return {"1", "\"true\"", "0.0"};
  if (kind == "uint32")
    return {"4294967296", "-1", "1.0", "\"16\""};
  if (kind == "uint64")
    return {"-1", "1.5", "\"\"", "\"12a\"", "true"};
  if (kind == "uint16")
    return {"65536", "-1", "30.5", "\"3\""};
  if (kind == "int8")
    return {"200", "\"3\"", "3.0", "-129"};
  if (kind == "list:string")
    return {"[1]", "[true]"};
  if (kind == "set:uint32" || kind == "list:uint32")
    return {"[-1]", "[4294967296]", "[1.0]", "[\"1\"]"};
  if (kind == "list:uint64")
    return {"[-1]", "[1.5]"};
  if (kind == "object:subaddress_index")
    return {"{\"major\":-1}", "{\"minor\":\"1\"}"};
  if (kind == "list:object:transfer_destination")
    return {"[{\"amount\":1},{\"amount\":-1}]", "[{\"address\":1}]"};
  if (kind == "list:object:signed_key_image")
    return {"[{\"key_image\":5}]", "[{\"signature\":true}]"};
  ADD_FAILURE() << "no refusals for kind " << kind;
  return {};
}

// Values that read without failing and leave the field as if absent.
std::vector<std::string> soft_of(const std::string &kind)
{
  if (is_list(kind))
    return starts(kind, "list:object:") ? std::vector<std::string>{"\"x\"", "{}", "[1,2]", "[]"}
                                        : std::vector<std::string>{"\"x\"", "{}", "[]"};
  if (starts(kind, "object:"))
    return {"5", "\"x\"", "[{\"major\":1}]"};
  return {};
}
}  // namespace

void check_requests(const std::vector<request_row> &rows)
{
  for (const auto &row : rows)
  {
    SCOPED_TRACE(row.method);
    // Names, order, types and declared defaults.
    std::vector<const field *> readable;
    for (const auto &f : row.fields)
      if (!f.only_if)
        readable.push_back(&f);
    const auto probed = row.probe();
    ASSERT_EQ(probed.size(), readable.size());
    for (std::size_t i = 0; i < probed.size(); ++i)
    {
      const field &f = *readable[i];
      EXPECT_EQ(probed[i].name, f.name);
      EXPECT_EQ(probed[i].kind, probe_kind(f.kind)) << f.name;
      if (!is_list(f.kind) && !starts(f.kind, "object:"))
      {
        EXPECT_EQ(probed[i].value, f.def ? f.def : zero_of(f.kind)) << f.name;
      }
    }

    // "params" of another kind than an object: every field at zero, declared
    // defaults included. What is read is stored back, so a field at its
    // declared default and every empty list are left out of the view.
    std::map<std::string, std::string> zero, defaults, full_in, full_out;
    for (const auto &f : row.fields)
    {
      const sample s = sample_of(f);
      full_in[f.name] = s.in;
      full_out[f.name] = s.out;
      if (is_list(f.kind) || f.only_if)
        continue;
      if (!f.def)
        defaults[f.name] = zero_of(f.kind);
      if (!f.def || std::string(f.def) != zero_of(f.kind))
        zero[f.name] = zero_of(f.kind);
    }
    for (const char *params : {"[{}]", "[1,2]", "\"x\"", "7", "false"})
    {
      SCOPED_TRACE(params);
      const auto got = row.read(std::string("{\"params\":") + params + "}");
      EXPECT_TRUE(got.ok);
      EXPECT_EQ(got.params, join(zero));
    }
    for (const char *call : {"{\"params\":{}}", "{\"jsonrpc\":\"2.0\",\"id\":1}", "{\"params\":null}",
                             "{\"params\":[]}"})
    {
      SCOPED_TRACE(call);
      const auto got = row.read(call);
      EXPECT_TRUE(got.ok);
      EXPECT_EQ(got.params, join(defaults));
    }

    // Every field given, none at its default.
    const auto full = row.read("{\"params\":" + join(full_in) + "}");
    EXPECT_TRUE(full.ok);
    EXPECT_EQ(full.params, join(full_out));

    // A value of the wrong kind fails the whole call; list and object fields
    // given as something else read as absent.
    for (const auto &f : row.fields)
    {
      for (const auto &bad : bad_of(f.kind))
      {
        std::map<std::string, std::string> params{{f.name, bad}};
        if (f.only_if)
          params[f.only_if] = "true";
        EXPECT_FALSE(row.read("{\"params\":" + join(params) + "}").ok) << f.name << " <- " << bad;
        if (f.only_if)
        {
          params[f.only_if] = "false";
          EXPECT_TRUE(row.read("{\"params\":" + join(params) + "}").ok) << f.name << " ignored";
        }
      }
      for (const auto &soft : soft_of(f.kind))
      {
        const auto got = row.read("{\"params\":{" + quote(f.name) + ":" + soft + "}}");
        EXPECT_TRUE(got.ok) << f.name << " <- " << soft;
        EXPECT_EQ(got.params, join(defaults)) << f.name << " <- " << soft;
      }
    }
  }
}

// ---- results ----

namespace
{
template <class T>
std::string tagged(const T &v)
{
  if constexpr (std::is_same_v<T, std::string>)
    return quote(v);
  else if constexpr (std::is_same_v<T, bool>)
    return v ? "true" : "false";
  else if constexpr (std::is_same_v<T, double>)
    return std::to_string(v) + "/d";
  else
  {
    const std::string tag = std::string(std::is_signed_v<T> ? "/i" : "/u") + std::to_string(8 * sizeof(T));
    return show(v) + tag;
  }
}

std::string typed_entry(const hoxa::serialization::storage_entry &e);

std::string typed_array(const hoxa::serialization::array_entry &arr)
{
  return std::visit(
      [](const auto &list) {
        using V = typename std::decay_t<decltype(list)>::value_type;
        std::string out = "[";
        for (const auto &item : list.items)
        {
          if (out.size() > 1)
            out += ',';
          if constexpr (std::is_same_v<V, section>)
            out += typed(item);
          else if constexpr (std::is_same_v<V, hoxa::serialization::array_entry>)
            out += typed_array(item);
          else
            out += tagged(static_cast<const V &>(item));
        }
        return out + "]";
      },
      arr.base());
}

std::string typed_entry(const hoxa::serialization::storage_entry &e)
{
  return std::visit(
      [](const auto &v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, section>)
          return typed(v);
        else if constexpr (std::is_same_v<V, hoxa::serialization::array_entry>)
          return typed_array(v);
        else
          return tagged(v);
      },
      e.base());
}

const std::vector<key> &table_of(const nested_tables &nested, const std::string &name)
{
  static const std::vector<key> subaddress_index = {{"major", "uint32"}, {"minor", "uint32"}};
  if (name == "subaddress_index")
    return subaddress_index;
  auto it = nested.find(name);
  if (it == nested.end())
  {
    ADD_FAILURE() << "no table for " << name;
    static const std::vector<key> none;
    return none;
  }
  return it->second;
}

std::string zero_view(const std::vector<key> &keys, const nested_tables &nested)
{
  std::map<std::string, std::string> out;
  for (const auto &k : keys)
  {
    const std::string kind = k.kind;
    if (is_list(kind) || k.flag)
      continue;
    if (kind == "string")
      out[k.name] = "\"\"";
    else if (kind == "bool")
      out[k.name] = "false";
    else if (kind == "uint16")
      out[k.name] = "0/u16";
    else if (kind == "uint32")
      out[k.name] = "0/u32";
    else if (kind == "uint64")
      out[k.name] = "0/u64";
    else if (starts(kind, "object:"))
      out[k.name] = zero_view(table_of(nested, kind.substr(7)), nested);
    else
      ADD_FAILURE() << "unknown kind " << kind;
  }
  return join(out);
}

void full_sample(const std::vector<key> &keys, const nested_tables &nested, std::string &in, std::string &out)
{
  std::map<std::string, std::string> json, expect;
  for (const auto &k : keys)
  {
    const std::string kind = k.kind;
    std::string i, o;
    if (kind == "string")
      i = o = "\"v_" + std::string(k.name) + "\"";
    else if (kind == "bool")
      i = o = "true";
    else if (kind == "uint16")
      i = "65535", o = "65535/u16";
    else if (kind == "uint32")
      i = "4294967295", o = "4294967295/u32";
    else if (kind == "uint64")
      i = "18446744073709551615", o = "18446744073709551615/u64";
    else if (kind == "list:string")
      i = o = "[\"b\",\"a\"]";
    else if (kind == "list:uint32")
      i = "[3,1]", o = "[3/u32,1/u32]";
    else if (kind == "list:uint64")
      i = "[18446744073709551615,0]", o = "[18446744073709551615/u64,0/u64]";
    else if (starts(kind, "object:"))
      full_sample(table_of(nested, kind.substr(7)), nested, i, o);
    else if (starts(kind, "list:object:"))
    {
      std::string ei, eo;
      full_sample(table_of(nested, kind.substr(12)), nested, ei, eo);
      i = "[" + ei + "," + ei + "]";
      o = "[" + eo + "," + eo + "]";
    }
    else
      ADD_FAILURE() << "unknown kind " << kind;
    json[k.name] = i;
    expect[k.name] = o;
  }
  in = join(json);
  out = join(expect);
}
}  // namespace

std::string typed(const section &sec)
{
  std::map<std::string, std::string> out;
  for (const auto &[name, entry] : sec.entries)
    out[name] = typed_entry(entry);
  return join(out);
}

void check_responses(const std::vector<response_row> &rows, const nested_tables &nested)
{
  std::vector<std::string> replies;
  for (const auto &row : rows)
  {
    SCOPED_TRACE(row.type);
    // Value-initialised: scalars and nested objects written, lists and
    // optional keys left out.
    EXPECT_EQ(row.zero(), zero_view(row.keys, nested));
    // Filled: every key with its exact entry type.
    std::string in, expect, got;
    full_sample(row.keys, nested, in, expect);
    ASSERT_TRUE(row.fill(in, got)) << in;
    EXPECT_EQ(got, expect);
    replies.push_back(row.wire("{}"));
    replies.push_back(row.wire(in));
    // The direct writer gives the tree's bytes, zero and filled alike.
    for (const std::string &json : {std::string("{}"), in})
    {
      const auto [from_tree, direct] = row.both_writers(json);
      EXPECT_EQ(direct, from_tree) << json;
    }
  }
  EXPECT_EQ(outside_check(replies), "");
}
}  // namespace rpctest
