// Bodies exchanged with the node: the mining start request the service
// writes, and the replies it reads.
#include <gtest/gtest.h>

#include "log_watch.h"
#include "rpc/node_replies.h"
#include "rpc_test_util.h"

namespace
{
using namespace rpctest;
using hoxa::serialization::load_t_from_json;
using hoxa::serialization::store_t_to_json;

TEST(NodeBodies, StartMiningBodyHasNoEnvelope)
{
  cryptonote::COMMAND_RPC_START_MINING::request body{};
  body.miner_address = "addr";
  body.threads_count = 1;
  body.do_background_mining = true;
  body.ignore_battery = false;
  std::string text;
  ASSERT_TRUE(store_t_to_json(body, text, 0, true));
  EXPECT_EQ(text, "{\r\n  \"do_background_mining\": true,\r\n  \"ignore_battery\": false,\r\n"
                  "  \"miner_address\": \"addr\",\r\n  \"threads_count\": 1\r\n}");
}

TEST(NodeBodies, MiningStatusReads)
{
  cryptonote::COMMAND_RPC_MINING_STATUS::response status{};
  ASSERT_TRUE(load_t_from_json(status, R"({"status":"OK"})"));
  EXPECT_EQ(status.status, "OK");
  EXPECT_FALSE(status.active);
  EXPECT_EQ(status.threads_count, 0u);
  EXPECT_EQ(status.bg_target, 0u);

  ASSERT_TRUE(load_t_from_json(status, R"({"status":"OK","untrusted":false,"active":true,"speed":10,
      "threads_count":4294967295,"address":"a","pow_algorithm":"RandomX","is_background_mining_enabled":true,
      "bg_idle_threshold":255,"bg_min_idle_seconds":0,"bg_ignore_battery":true,"bg_target":100,
      "block_target":120,"block_reward":"18446744073709551615","difficulty":7,"wide_difficulty":"0x7",
      "difficulty_top64":0})"));
  EXPECT_TRUE(status.active);
  EXPECT_TRUE(status.is_background_mining_enabled);
  EXPECT_EQ(status.threads_count, 4294967295u);
  EXPECT_EQ(status.bg_idle_threshold, 255u);
  EXPECT_EQ(status.bg_target, 100u);
  EXPECT_EQ(status.block_reward, 18446744073709551615ull);
  EXPECT_EQ(status.wide_difficulty, "0x7");
}

TEST(NodeBodies, MiningStatusRefusals)
{
  struct refusal
  {
    const char *body;
    const char *error;  // null when the body is no JSON at all
  };
  const std::vector<refusal> cases = {
      {R"({"status":"OK","threads_count":5000000000})",
       "uint value overhead: try to set value 5000000000 to type j with max possible value = 4294967295"},
      {R"({"status":"OK","bg_target":300})",
       "uint value overhead: try to set value 300 to type h with max possible value = 255"},
      {R"({"status":"OK","active":"true"})",
       "WRONG DATA CONVERSION: from type=NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE to type b"},
      {R"({"status":"OK","bg_idle_threshold":-1})",
       "unexpected int value with signed storage value less than 0, and unsigned receiver value"},
      {"<html><body>502 Bad Gateway</body></html>", nullptr},
      {"Service Unavailable", nullptr},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.body);
    cryptonote::COMMAND_RPC_MINING_STATUS::response status{};
    status.status = "before";
    status.active = true;
    log_watch logs("net.http:ERROR");
    EXPECT_FALSE(load_t_from_json(status, c.body));
    if (c.error)
      EXPECT_TRUE(logs.has("net.http", el::Level::Error, std::string("Exception on unserializing: ") + c.error));
    else
    {
      EXPECT_EQ(status.status, "before");
      EXPECT_TRUE(status.active);
    }
  }
}

TEST(NodeBodies, HeightAndMiningReplies)
{
  cryptonote::COMMAND_RPC_GET_HEIGHT::response height{};
  ASSERT_TRUE(load_t_from_json(height, R"({"status":"OK","untrusted":false,"height":1234,"hash":"ab"})"));
  EXPECT_EQ(height.status, "OK");
  EXPECT_EQ(height.height, 1234u);
  EXPECT_EQ(height.hash, "ab");
  EXPECT_FALSE(load_t_from_json(height, R"({"height":-1})"));

  cryptonote::COMMAND_RPC_STOP_MINING::response stop{};
  ASSERT_TRUE(load_t_from_json(stop, R"({"status":"OK","untrusted":true})"));
  EXPECT_EQ(stop.status, "OK");
  EXPECT_TRUE(stop.untrusted);
  cryptonote::COMMAND_RPC_START_MINING::response start{};
  ASSERT_TRUE(load_t_from_json(start, R"({"status":"BUSY"})"));
  EXPECT_EQ(start.status, "BUSY");
  EXPECT_FALSE(start.untrusted);
  EXPECT_FALSE(load_t_from_json(start, R"({"untrusted":1})"));
}
}  // namespace
