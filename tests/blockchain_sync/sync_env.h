// One testnet chain per program for the sync reads: a known account's
// blocks, a block holding a real RingCT transfer, and blocks after it as far
// as a test needs; stores of any leading part of it, written on first use.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "blockchain/chain_env.h"
#include "cryptonote_basic/account.h"

namespace synctest
{
class sync_env
{
public:
  static sync_env &get();

  static constexpr std::uint64_t full_height = 1000;
  // Past the most hashes one supplement lists.
  static constexpr std::uint64_t long_height = 10050;

  std::uint64_t next_time = 1600000000;
  testnode::chain_builder builder{cryptonote::TESTNET, [this] { return next_time += 120; }};
  cryptonote::account_base alice;
  crypto::hash transfer_id{};
  std::uint64_t transfer_height = 0;

  // A directory holding a store of blocks [0, height) of the chain, which
  // grows to that height first.
  std::string store_of(std::uint64_t height);
  // The height of a block id of the chain, -1 for none.
  std::int64_t height_of(const crypto::hash &id) const { return builder.height_of(id); }

private:
  sync_env();
  std::map<std::uint64_t, std::unique_ptr<chaintest::temp_dir>> m_stores;
};

// A chain object over a copy of the store of the first `height` blocks.
class synced_chain
{
public:
  explicit synced_chain(std::uint64_t height);
  cryptonote::Blockchain &chain() { return node->chain; }

private:
  chaintest::temp_dir dir;
  std::unique_ptr<chaintest::node> node;
};

// The first 100 blocks, opened once for a suite's tests.
class chain_of_100 : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { chain = new synced_chain(100); }
  static void TearDownTestSuite()
  {
    delete chain;
    chain = nullptr;
  }
  static cryptonote::Blockchain &bc() { return chain->chain(); }
  static synced_chain *chain;
};
} // namespace synctest
