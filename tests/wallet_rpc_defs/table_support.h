// Table tests of the request and result structures. Each table is typed
// from the method descriptions: names, types, declared defaults and which
// keys a reply leaves out. The checks derive their cases from the table.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "rpc_test_util.h"

namespace rpctest
{
// Kinds: string, bool, uint16, uint32, uint64, int8, list:string,
// set:uint32, list:uint32, list:uint64, object:subaddress_index,
// list:object:<element>.
struct field
{
  const char *name;
  const char *kind;
  const char *def = nullptr;      // declared default as JSON text
  const char *only_if = nullptr;  // read only when this bool field is true
};

struct request_row
{
  const char *method;
  std::function<std::vector<probed_field>()> probe;
  std::function<read_result(const std::string &)> read;
  std::vector<field> fields;
};

template <class Request>
request_row req(const char *method, std::vector<field> fields)
{
  return {method, &probe_fields<Request>, &read_call<Request>, std::move(fields)};
}

// Reads every request of the table with no, empty, positional, full and
// wrongly typed parameters.
void check_requests(const std::vector<request_row> &rows);

// Key kinds as above plus object:<nested>; flag "opt" marks an optional key
// left out at its default, "omit_empty" a nested object left out while its
// only list is empty.
struct key
{
  const char *name;
  const char *kind;
  const char *flag = nullptr;
};

using nested_tables = std::map<std::string, std::vector<key>>;

struct response_row
{
  const char *type;
  std::function<std::string()> zero;                           // typed tree of a value-initialised result
  std::function<bool(const std::string &, std::string &)> fill;  // load JSON, give the typed tree
  std::function<std::string(const std::string &)> wire;        // load JSON, give the reply text
  std::vector<key> keys;
  // Load JSON; the reply as the tree's dump writes it, and as the direct
  // writer does ("refused" when it would not).
  std::function<std::pair<std::string, std::string>(const std::string &)> both_writers;
};

std::string typed(const section &sec);

template <class Response>
response_row resp(const char *type, std::vector<key> keys)
{
  response_row row{type, nullptr, nullptr, nullptr, std::move(keys), nullptr};
  row.zero = [] {
    Response r{};
    portable_storage stg;
    r.store(stg);
    return typed(stg.root());
  };
  row.fill = [](const std::string &json, std::string &out) {
    Response r{};
    portable_storage in;
    if (!in.load_from_json(json) || !r.load(in))
      return false;
    portable_storage stg;
    if (!r.store(stg))
      return false;
    out = typed(stg.root());
    return true;
  };
  row.wire = [](const std::string &json) {
    Response r{};
    portable_storage in;
    in.load_from_json(json);
    r.load(in);
    return write_reply(r);
  };
  row.both_writers = [](const std::string &json) {
    hoxa::json_rpc::success_response<Response> reply{};
    reply.jsonrpc = "2.0";
    reply.id = hoxa::serialization::storage_entry(std::string("book"));
    portable_storage in;
    in.load_from_json(json);
    reply.result.load(in);
    portable_storage tree;
    reply.store(tree);
    std::string from_tree, direct;
    tree.dump_as_json(from_tree);
    if (!hoxa::serialization::write_fields_as_json(reply, direct))
      direct = "refused";
    return std::make_pair(from_tree, direct);
  };
  return row;
}

// Writes every result of the table value-initialised and filled, checks the
// typed trees and runs the reply texts through the outside checks.
void check_responses(const std::vector<response_row> &rows, const nested_tables &nested = {});
}  // namespace rpctest
