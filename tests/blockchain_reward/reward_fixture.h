// What the reward tests share: the Python reference, the log of one call,
// miner transactions to change, and a store whose policy counters a test sets.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blockchain/chain_fixture.h"
#include "common/scratch_dir.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "dns/log_capture.h"

namespace rewardtest
{
// One answer line of the Python reference per command line.
inline std::vector<std::string> reference(const std::vector<std::string> &commands)
{
  test::scratch_dir dir;
  const std::string in = dir.file("in.txt");
  {
    std::ofstream out(in);
    for (const std::string &c : commands)
      out << c << "\n";
  }
  int status = 0;
  const std::string out =
      test::run_command(std::string(VORN_PYTHON) + " " + VORN_REWARD_REF + " < " + in, &status);
  EXPECT_EQ(0, status) << out;
  std::vector<std::string> lines;
  std::istringstream s(out);
  for (std::string line; std::getline(s, line);)
    lines.push_back(line);
  EXPECT_EQ(commands.size(), lines.size()) << out;
  lines.resize(commands.size());
  return lines;
}

// The block with its miner transaction changed; cached ids dropped.
template <class Change> cryptonote::block changed(cryptonote::block b, Change &&change)
{
  change(b.miner_tx);
  b.miner_tx.invalidate_hashes();
  b.invalidate_hashes();
  return b;
}

// The miner transaction's outputs as the given amounts, keeping the first
// output's key and tagging.
inline void pay(cryptonote::transaction &tx, const std::vector<std::uint64_t> &amounts)
{
  crypto::public_key key;
  cryptonote::get_output_public_key(tx.vout.at(0), key);
  const bool tagged = std::holds_alternative<cryptonote::txout_to_tagged_key>(tx.vout.at(0).target);
  tx.vout.clear();
  for (const std::uint64_t a : amounts)
  {
    cryptonote::tx_out out;
    cryptonote::set_tx_out(a, key, tagged, crypto::view_tag{0}, out);
    tx.vout.push_back(out);
  }
}

// An LMDB store that answers the policy counters a test gives it, and
// records the height asked for.
class counters_store : public cryptonote::BlockchainLMDB
{
public:
  std::optional<cryptonote::twem_policy::counters> given;
  mutable std::optional<std::uint64_t> asked;

  cryptonote::twem_policy::counters get_block_twem_policy_counters(const std::uint64_t &height) const override
  {
    asked = height;
    if (given)
      return *given;
    return cryptonote::BlockchainLMDB::get_block_twem_policy_counters(height);
  }
};
} // namespace rewardtest
