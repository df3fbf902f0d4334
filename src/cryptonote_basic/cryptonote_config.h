// Per-network constants and the fixed chain limits the wallet side needs.
#pragma once

#include <cstdint>
#include <string>

namespace cryptonote
{
enum network_type : uint8_t
{
  MAINNET = 0,
  TESTNET,
  STAGENET,
  FAKECHAIN,
  UNDEFINED = 255
};

struct network_config
{
  uint64_t ADDRESS_PREFIX;
  uint64_t INTEGRATED_ADDRESS_PREFIX;
  uint64_t SUBADDRESS_PREFIX;
  uint16_t P2P_PORT;
  uint16_t RPC_PORT;
  uint16_t ZMQ_PORT;
  uint8_t NETWORK_ID[16];
  std::string GENESIS_TX;
  uint32_t GENESIS_NONCE;
};

// The same record on every call; the fake chain shares the main network's.
// Throws std::runtime_error "Invalid network type" for values above 3.
const network_config &get_config(network_type nettype);

uint64_t get_min_block_weight(uint8_t version);
uint64_t get_max_tx_size();

namespace config
{
constexpr unsigned CRYPTONOTE_DISPLAY_DECIMAL_POINT = 8;
constexpr uint64_t GENESIS_AMOUNT = 15000000000000000ull;
constexpr uint64_t CRYPTONOTE_MAX_TX_SIZE = 1000000;
constexpr uint64_t CRYPTONOTE_MAX_TX_PER_BLOCK = 0x10000000;
constexpr uint64_t TX_EXTRA_NONCE_MAX_COUNT = 255;
constexpr uint64_t TX_EXTRA_PADDING_MAX_COUNT = 255;
// Blocks an output's block must be below the top before the output may be
// spent or offered as a ring member.
constexpr uint64_t CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE = 10;
// Change pieces of at most this many atomic units are dust in transactions
// without RingCT, and in the coinbase of the first versions.
constexpr uint64_t DEFAULT_DUST_THRESHOLD = 200000;
// Domain prefix of the subaddress secret, terminating zero byte included.
constexpr char HASH_KEY_SUBADDRESS[] = "SubAddr";
// Domain of the Bulletproof generators, hashed without its terminator.
constexpr char HASH_KEY_BULLETPROOF_EXPONENT[] = "bulletproof";
// Domain bytes of the keys derived from a wallet-file key.
constexpr unsigned char HASH_KEY_CACHE_KEY = 0x8D;
constexpr unsigned char HASH_KEY_BACKGROUND_CACHE_KEY = 0x8E;
constexpr unsigned char HASH_KEY_BACKGROUND_KEYS_KEY = 0x8F;
// Salt of the ring database's IVs, terminating zero byte included.
constexpr char HASH_KEY_RINGDB[] = "tulvexa";
}  // namespace config
}  // namespace cryptonote
