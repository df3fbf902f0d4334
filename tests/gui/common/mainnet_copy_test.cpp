// The desktop wallet's generated main-network values against the service's
// network identity, rebuilt from the recorded genesis transaction and nonce.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/network_identity.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "gui/common/vorn_mainnet.h"
#include "hoxa/hex.h"

namespace
{
// Rebuilds the genesis block from the inputs recorded for network 0, hashes it and its miner
// transaction, and compares the results with the wallet's constants as hex text. The founder and
// altar addresses are parsed and then encoded again, which has to give back the same text. The
// cases share no state; within each, ASSERT guards what later lines rely on, while EXPECT lets the
// remaining checks still report.
std::string hex(const void *data, size_t size)
{
  return hoxa::to_hex::string({static_cast<const std::uint8_t *>(data), size});
}

// Uppercase digits fail as well: 64 characters with a single "A" among them give false.
bool lower_hex64(const char *text)
{
  return std::strlen(text) == 64 && std::string(text).find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(VornMainnetCopy, GenesisBlockAndTransactionMatchTheNetworkIdentity)
{
  const cryptonote::network_identity &main = cryptonote::network_identity_of(0);
  cryptonote::block b;
  ASSERT_TRUE(cryptonote::generate_genesis_block(b, main.genesis_tx, main.genesis_nonce));
  const crypto::hash id = cryptonote::get_block_hash(b);
  EXPECT_EQ(vorn_mainnet::genesis, hex(id.data, sizeof id.data));
  // Both sides are C strings, so EXPECT_EQ would compare pointers; above, hex returns a
  // std::string and the text is compared.
  EXPECT_STREQ(vorn_mainnet::genesis, main.genesis_block_id);
  crypto::hash tx_hash;
  ASSERT_TRUE(cryptonote::get_transaction_hash(b.miner_tx, tx_hash));
  EXPECT_EQ(vorn_mainnet::genesis_transaction, hex(tx_hash.data, sizeof tx_hash.data));
  // Fatal on a mismatch, since vout[0] below would read past an empty vector.
  ASSERT_EQ(1u, b.miner_tx.vout.size());
  EXPECT_EQ(static_cast<std::uint64_t>(vorn_mainnet::genesis_reward), b.miner_tx.vout[0].amount);
}

TEST(VornMainnetCopy, FounderIsAStandardMainNetworkAddressAndTheMigrationNamesAHash)
{
  ASSERT_EQ(95u, std::strlen(vorn_mainnet::founder));
  cryptonote::address_parse_info info{};
  ASSERT_TRUE(cryptonote::get_account_address_from_str(info, cryptonote::MAINNET, vorn_mainnet::founder));
  EXPECT_FALSE(info.is_subaddress);
  EXPECT_FALSE(info.has_payment_id);
  EXPECT_EQ(vorn_mainnet::founder, cryptonote::get_account_address_as_str(cryptonote::MAINNET, false, info.address));
  // These parses reuse info, so the checks on the main-network result come before them.
  for (const cryptonote::network_type other : {cryptonote::TESTNET, cryptonote::STAGENET})
    EXPECT_FALSE(cryptonote::get_account_address_from_str(info, other, vorn_mainnet::founder));
  EXPECT_TRUE(lower_hex64(vorn_mainnet::founder_migration));
  EXPECT_EQ(1, vorn_mainnet::founder_migration_height);
}

// The build setting: none (the altar offers nothing), or an address that parses.
TEST(VornMainnetCopy, AltarRecipientIsNoneOrAnotherStandardMainNetworkAddress)
{
  // An empty recipient ends the case as passed; the length check below would fail on it.
  if (vorn_altar::recipient[0] == '\0')
    return;
  ASSERT_EQ(95u, std::strlen(vorn_altar::recipient));
  cryptonote::address_parse_info info{};
  ASSERT_TRUE(cryptonote::get_account_address_from_str(info, cryptonote::MAINNET, vorn_altar::recipient));
  EXPECT_FALSE(info.is_subaddress);
  EXPECT_FALSE(info.has_payment_id);
  EXPECT_EQ(vorn_altar::recipient, cryptonote::get_account_address_as_str(cryptonote::MAINNET, false, info.address));
  EXPECT_STRNE(vorn_mainnet::founder, vorn_altar::recipient);
}
}  // namespace
