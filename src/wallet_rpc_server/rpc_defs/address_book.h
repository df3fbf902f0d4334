// Requests and results of the address book and payment URI methods.
#pragma once

#include "wallet_rpc_server/rpc_defs/common.h"

namespace tools::wallet_rpc
{
// "get_address_book"
struct COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY
{
  // One row of the result. index is the number that the edit and delete requests take.
  struct entry
  {
    uint64_t index = 0;
    std::string address;
    std::string description;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(index)
      HOXA_KV(address)
      HOXA_KV(description)
    HOXA_KV_MAP_END
  };

  struct request_t
  {
    // A list keeps the client's order and repeats, so [2, 0, 2] stays three entries.
    std::list<uint64_t> entries;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(entries)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::vector<entry> entries;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(entries)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "add_address_book"
struct COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY
{
  // Sends no index: the place is chosen on the service's side and comes back in the response.
  struct request_t
  {
    std::string address;
    std::string description;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(description)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    uint64_t index = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(index)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "edit_address_book"
struct COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY
{
  // Tells "leave alone" from "set to empty": a flag says whether its text counts, so an empty
  // description with set_description true is a real change.
  struct request_t
  {
    uint64_t index = 0;
    bool set_address = false;
    std::string address;
    bool set_description = false;
    std::string description;

    // The order matters: a flag must be read before the if that tests it. With set_address false,
    // an address in the request is not read and none is written. For index 4 with set_address
    // false and set_description true, the map handles index, both flags and description.
    HOXA_KV_MAP_BEGIN
      HOXA_KV(index)
      HOXA_KV(set_address)
      if (set_address)
        HOXA_KV(address)
      HOXA_KV(set_description)
      if (set_description)
        HOXA_KV(description)
    HOXA_KV_MAP_END
  };

  // No fields come back, so the client keeps using the index it sent.
  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "delete_address_book"
struct COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY
{
  // Removes by index alone; the address is not sent along as a cross-check.
  struct request_t
  {
    uint64_t index = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(index)
    HOXA_KV_MAP_END
  };

  VORN_RPC_EMPTY_STRUCT(response_t)

  VORN_RPC_COMMAND_FORMS
};

// "make_uri"
struct COMMAND_RPC_MAKE_URI
{
  // The parts of the link arrive as separate fields. Those left out stay empty, or 0 for amount,
  // so a handler cannot tell an amount of 0 from a missing one.
  struct request_t
  {
    std::string address;
    std::string payment_id;
    uint64_t amount = 0;
    std::string tx_description;
    std::string recipient_name;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(address)
      HOXA_KV(payment_id)
      HOXA_KV(amount)
      HOXA_KV(tx_description)
      HOXA_KV(recipient_name)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string uri;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(uri)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

// "parse_uri"
struct COMMAND_RPC_PARSE_URI
{
  struct request_t
  {
    std::string uri;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(uri)
    HOXA_KV_MAP_END
  };

  // The key uri is text in the request but a structured uri_spec here, so the same name has two
  // shapes. unknown_parameters sits outside it, which lets a client notice leftovers without
  // losing the parsed part.
  struct response_t
  {
    uri_spec uri;
    std::vector<std::string> unknown_parameters;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(uri)
      HOXA_KV(unknown_parameters)
    HOXA_KV_MAP_END
  };

  VORN_RPC_COMMAND_FORMS
};

}  // namespace tools::wallet_rpc

// Must stay in step with the list in address_book.cpp, which defines what is declared here.
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_GET_ADDRESS_BOOK_ENTRY::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_ADD_ADDRESS_BOOK_ENTRY::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_EDIT_ADDRESS_BOOK_ENTRY::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_DELETE_ADDRESS_BOOK_ENTRY::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_MAKE_URI::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_MAKE_URI::response)
VORN_RPC_REQUEST_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_PARSE_URI::request)
VORN_RPC_RESPONSE_INSTANCE(extern, tools::wallet_rpc::COMMAND_RPC_PARSE_URI::response)
