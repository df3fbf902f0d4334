// One "get_transfers" entry through RapidJSON, the anchor the service's own
// writer is measured against.
#pragma once

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "wallet_rpc_server/rpc_defs/common.h"

namespace vorn_bench
{
// The same document, keys in the same sorted order, two blanks per level.
template <class W>
void pretty_entry(W &w, const tools::wallet_rpc::transfer_entry &e)
{
  // Shared by the single subaddr_index and the entries of subaddr_indices, so both have the same
  // form.
  auto index = [&](const cryptonote::subaddress_index &s) {
    w.StartObject();
    w.Key("major");
    w.Uint(s.major);
    w.Key("minor");
    w.Uint(s.minor);
    w.EndObject();
  };
  // Indentation comes from the writer that is passed in. RapidJSON's PrettyWriter uses four blanks
  // by default, so the caller has to set two.
  w.StartObject();
  w.Key("address");
  // The length is given explicitly, so a zero byte inside the text does not end it early.
  w.String(e.address.c_str(), rapidjson::SizeType(e.address.size()));
  w.Key("amount");
  w.Uint64(e.amount);
  // Left out altogether when empty, with no empty array written. The same holds for destinations
  // and subaddr_indices, and for a confirmations value of 0; the remaining keys are written
  // whatever their value.
  if (!e.amounts.empty())
  {
    w.Key("amounts");
    w.StartArray();
    for (auto a : e.amounts)
      w.Uint64(a);
    w.EndArray();
  }
  if (e.confirmations)
  {
    w.Key("confirmations");
    w.Uint64(e.confirmations);
  }
  if (!e.destinations.empty())
  {
    w.Key("destinations");
    w.StartArray();
    for (const auto &d : e.destinations)
    {
      w.StartObject();
      w.Key("address");
      w.String(d.address.c_str(), rapidjson::SizeType(d.address.size()));
      w.Key("amount");
      w.Uint64(d.amount);
      w.EndObject();
    }
    w.EndArray();
  }
  w.Key("double_spend_seen");
  w.Bool(e.double_spend_seen);
  w.Key("fee");
  w.Uint64(e.fee);
  w.Key("height");
  w.Uint64(e.height);
  w.Key("locked");
  w.Bool(e.locked);
  w.Key("note");
  w.String(e.note.c_str(), rapidjson::SizeType(e.note.size()));
  w.Key("payment_id");
  w.String(e.payment_id.c_str(), rapidjson::SizeType(e.payment_id.size()));
  // Sorts before subaddr_indices, since "e" comes before "i" at the first letter where they
  // differ. The writer does not sort, so a new key must be placed by hand.
  w.Key("subaddr_index");
  index(e.subaddr_index);
  if (!e.subaddr_indices.empty())
  {
    w.Key("subaddr_indices");
    w.StartArray();
    for (const auto &s : e.subaddr_indices)
      index(s);
    w.EndArray();
  }
  w.Key("timestamp");
  w.Uint64(e.timestamp);
  w.Key("txid");
  w.String(e.txid.c_str(), rapidjson::SizeType(e.txid.size()));
  w.Key("type");
  w.String(e.type.c_str(), rapidjson::SizeType(e.type.size()));
  w.Key("unlock_time");
  w.Uint64(e.unlock_time);
  w.EndObject();
}

}  // namespace vorn_bench
