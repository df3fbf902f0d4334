// One testnet chain per test program: a genesis, blocks mined to a known
// account, one block holding a real RingCT transfer, and blocks after it up
// to 70, written once into a temporary store that tests copy before they
// change it.
#pragma once

#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "blockchain/chain_fixture.h"
#include "cryptonote_basic/account.h"

namespace chaintest
{
// The chain core's "now" in this program: 0 follows the system clock.
extern std::atomic<std::time_t> test_now;

class chain_env
{
public:
  static chain_env &get();

  // Blocks two minutes apart from a time above the height range of unlock
  // times.
  std::uint64_t next_time = 1600000000;
  testnode::chain_builder builder{cryptonote::TESTNET, [this] { return next_time += 120; }};
  cryptonote::account_base alice;
  crypto::hash transfer_id{};
  std::uint64_t transfer_height = 0;
  temp_dir dir;

  // A copy of the store in a directory of the caller's.
  void copy_to(const std::string &to) const;

private:
  chain_env();
};
// A suite over one copy of the program's chain, its chain object started on
// testnet for the whole suite.
class testnet_suite : public ::testing::Test
{
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  cryptonote::Blockchain &chain() { return node->chain; }

  static temp_dir *dir;
  static chaintest::node *node;
};
} // namespace chaintest
