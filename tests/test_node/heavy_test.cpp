// A chain heavier than one reply may carry: the node keeps each reply within
// the cap, and a wallet following "block_ids" reaches the top in batches.
#include <gtest/gtest.h>

#include "hoxa/net/http_client.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "rpc/core_rpc_bin_commands.h"
#include "support/test_node.h"

namespace
{
using namespace std::chrono_literals;
using namespace testnode;
using blocks_cmd = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
namespace ser = hoxa::serialization;
// The GUI's node bridge drops larger replies.
constexpr std::size_t reply_cap = 16777216;

TEST(HeavyChain, RepliesStayWithinTheCapAndBatchesReachTheTop)
{
  chain_builder chain(cryptonote::MAINNET);
  chain.add_blocks(2, throwaway_address());
  // About 17.5 MiB of blocks, a little over 1 MiB each.
  chain.add_bulk_blocks(16, 100);
  std::size_t total = 0;
  for (std::uint64_t h = 0; h < chain.height(); ++h)
  {
    total += chain.block_at(h).blob.size();
    for (const std::string &tx : chain.block_at(h).tx_blobs)
      total += tx.size();
  }
  ASSERT_GT(total, reply_cap);

  test_node node(chain);
  ASSERT_TRUE(node.start());
  hoxa::net_utils::http::http_simple_client client;
  client.set_server("127.0.0.1", std::to_string(node.port()), std::nullopt,
                    hoxa::net_utils::ssl_options_t{hoxa::net_utils::ssl_support_t::disabled});
  std::vector<crypto::hash> held{chain.block_at(0).id};
  std::size_t batches = 0;
  for (; batches < 10; ++batches)
  {
    blocks_cmd::request req{};
    // Newest first, the genesis last, as a wallet sends them.
    req.block_ids = {held.back(), held.front()};
    std::string body;
    ser::portable_storage stg;
    req.store(stg);
    ASSERT_TRUE(stg.store_to_binary(body));
    const hoxa::net_utils::http::http_response_info *info = nullptr;
    ASSERT_TRUE(client.invoke_post("/getblocks.bin", body, 60s, &info));
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(200, info->m_status_code);
    EXPECT_LE(info->m_body.size(), reply_cap);
    blocks_cmd::response resp;
    ASSERT_TRUE(ser::load_t_from_binary(resp, info->m_body));
    ASSERT_EQ(chain.height(), resp.current_height);
    ASSERT_EQ(held.size() - 1, resp.start_height);
    ASSERT_FALSE(resp.blocks.empty());
    for (std::size_t i = 1; i < resp.blocks.size(); ++i)
      held.push_back(chain.block_at(resp.start_height + i).id);
    if (resp.start_height + resp.blocks.size() == resp.current_height)
      break;
  }
  EXPECT_EQ(chain.height(), held.size());
  EXPECT_GE(batches, 1u);
}
}  // namespace
