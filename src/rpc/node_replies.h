// Node commands whose bodies the wallet service writes or reads itself: the
// mining start, stop and status routes and the chain height route.
#pragma once

#include <cstdint>
#include <string>

#include "hoxa/serialization/keyvalue_serialization.h"

namespace cryptonote
{
// "/start_mining"
struct COMMAND_RPC_START_MINING
{
  struct request_t
  {
    std::string miner_address;
    uint64_t threads_count = 0;
    bool do_background_mining = false;
    bool ignore_battery = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(miner_address)
      HOXA_KV(threads_count)
      HOXA_KV(do_background_mining)
      HOXA_KV(ignore_battery)
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string status;
    bool untrusted = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(status)
      HOXA_KV(untrusted)
    HOXA_KV_MAP_END
  };

  using request = hoxa::misc_utils::struct_init<request_t>;
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/stop_mining"
struct COMMAND_RPC_STOP_MINING
{
  struct request_t
  {
    HOXA_KV_MAP_BEGIN
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string status;
    bool untrusted = false;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(status)
      HOXA_KV(untrusted)
    HOXA_KV_MAP_END
  };

  using request = hoxa::misc_utils::struct_init<request_t>;
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/mining_status"
struct COMMAND_RPC_MINING_STATUS
{
  struct request_t
  {
    HOXA_KV_MAP_BEGIN
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string status;
    bool untrusted = false;
    bool active = false;
    uint64_t speed = 0;
    uint32_t threads_count = 0;
    std::string address;
    std::string pow_algorithm;
    bool is_background_mining_enabled = false;
    uint8_t bg_idle_threshold = 0;
    uint8_t bg_min_idle_seconds = 0;
    bool bg_ignore_battery = false;
    uint8_t bg_target = 0;
    uint32_t block_target = 0;
    uint64_t block_reward = 0;
    uint64_t difficulty = 0;
    std::string wide_difficulty;
    uint64_t difficulty_top64 = 0;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(status)
      HOXA_KV(untrusted)
      HOXA_KV(active)
      HOXA_KV(speed)
      HOXA_KV(threads_count)
      HOXA_KV(address)
      HOXA_KV(pow_algorithm)
      HOXA_KV(is_background_mining_enabled)
      HOXA_KV(bg_idle_threshold)
      HOXA_KV(bg_min_idle_seconds)
      HOXA_KV(bg_ignore_battery)
      HOXA_KV(bg_target)
      HOXA_KV(block_target)
      HOXA_KV(block_reward)
      HOXA_KV(difficulty)
      HOXA_KV(wide_difficulty)
      HOXA_KV(difficulty_top64)
    HOXA_KV_MAP_END
  };

  using request = hoxa::misc_utils::struct_init<request_t>;
  using response = hoxa::misc_utils::struct_init<response_t>;
};

// "/getheight"
struct COMMAND_RPC_GET_HEIGHT
{
  struct request_t
  {
    HOXA_KV_MAP_BEGIN
    HOXA_KV_MAP_END
  };

  struct response_t
  {
    std::string status;
    bool untrusted = false;
    uint64_t height = 0;
    std::string hash;

    HOXA_KV_MAP_BEGIN
      HOXA_KV(status)
      HOXA_KV(untrusted)
      HOXA_KV(height)
      HOXA_KV(hash)
    HOXA_KV_MAP_END
  };

  using request = hoxa::misc_utils::struct_init<request_t>;
  using response = hoxa::misc_utils::struct_init<response_t>;
};
}  // namespace cryptonote

// The readers and writers are compiled once, in the library.
#define VORN_NODE_REPLY_INSTANCES(prefix, T)                                                            \
  prefix template bool T::load<::hoxa::serialization::portable_storage>(::hoxa::serialization::portable_storage &, \
                                                                         ::hoxa::serialization::section *);        \
  prefix template bool T::serialize_map<true, ::hoxa::serialization::portable_storage>(                            \
      ::hoxa::serialization::portable_storage &, ::hoxa::serialization::section *);
VORN_NODE_REPLY_INSTANCES(extern, cryptonote::COMMAND_RPC_START_MINING::request_t)
VORN_NODE_REPLY_INSTANCES(extern, cryptonote::COMMAND_RPC_START_MINING::response_t)
VORN_NODE_REPLY_INSTANCES(extern, cryptonote::COMMAND_RPC_STOP_MINING::response_t)
VORN_NODE_REPLY_INSTANCES(extern, cryptonote::COMMAND_RPC_MINING_STATUS::response_t)
VORN_NODE_REPLY_INSTANCES(extern, cryptonote::COMMAND_RPC_GET_HEIGHT::response_t)
