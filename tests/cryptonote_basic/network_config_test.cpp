/*
 * Pins the constants of the network records, namely address prefixes, ports and genesis data,
 * together with the size limits of the chain. Records are taken by reference from get_config and
 * compared with literal values or with one another. Network types outside the known set must throw
 * instead of falling back to some record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "cryptonote_basic/cryptonote_config.h"

using namespace cryptonote;

TEST(network_config, records)
{
  const network_config &stage = get_config(STAGENET);
  const network_config &main = get_config(MAINNET);
  const network_config &test = get_config(TESTNET);
  // Comparing addresses proves that FAKECHAIN shares the mainnet record itself, not an equal copy.
  EXPECT_EQ(&main, &get_config(FAKECHAIN));
  EXPECT_EQ(&main, &get_config(MAINNET));
  EXPECT_EQ(162u, main.GENESIS_TX.size());
  EXPECT_EQ(test.GENESIS_TX, stage.GENESIS_TX);
  EXPECT_NE(main.GENESIS_TX, test.GENESIS_TX);
  EXPECT_NE(0, std::memcmp(test.NETWORK_ID, stage.NETWORK_ID, 16));
  EXPECT_NE(0, std::memcmp(main.NETWORK_ID, test.NETWORK_ID, 16));
  EXPECT_NE(test.GENESIS_NONCE, stage.GENESIS_NONCE);

  const struct
  {
    const network_config &c;
    uint64_t prefix;
    uint16_t port;
  } rows[] = {{main, 66, 32880}, {test, 121, 41780}, {stage, 124, 51780}};
  for (const auto &r : rows)
  {
    EXPECT_EQ(r.prefix, r.c.ADDRESS_PREFIX);
    EXPECT_EQ(r.prefix + 1, r.c.INTEGRATED_ADDRESS_PREFIX);
    EXPECT_EQ(r.prefix + 2, r.c.SUBADDRESS_PREFIX);
    EXPECT_EQ(r.port, r.c.P2P_PORT);
    EXPECT_EQ(r.port + 1, r.c.RPC_PORT);
    EXPECT_EQ(r.port + 2, r.c.ZMQ_PORT);
  }
}

TEST(network_config, invalid_types_throw)
{
  for (int t : {4, 255})
  {
    try
    {
      get_config(static_cast<network_type>(t));
      FAIL() << t;
    }
    catch (const std::runtime_error &e)
    {
      EXPECT_STREQ("Invalid network type", e.what());
    }
  }
}

TEST(network_config, chain_limits)
{
  const struct
  {
    // The rows straddle the steps: version 2 raises the weight from 20000 to 60000, and version 5
    // raises it to 300000.
    uint8_t version;
    uint64_t weight;
  } rows[] = {{0, 20000}, {1, 20000}, {2, 60000}, {4, 60000}, {5, 300000}, {255, 300000}};
  for (const auto &r : rows)
    EXPECT_EQ(r.weight, get_min_block_weight(r.version)) << int(r.version);
  EXPECT_EQ(1000000u, get_max_tx_size());
}
