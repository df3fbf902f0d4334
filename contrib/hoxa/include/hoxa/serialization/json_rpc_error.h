// The JSON-RPC error object {code, message}.
#pragma once

#include <cstdint>
#include <string>

#include "hoxa/serialization/keyvalue_serialization.h"

namespace hoxa::json_rpc
{
struct error
{
  int64_t code = 0;
  std::string message;

  HOXA_KV_MAP_BEGIN
    HOXA_KV(code)
    HOXA_KV(message)
  HOXA_KV_MAP_END
};
}  // namespace hoxa::json_rpc
