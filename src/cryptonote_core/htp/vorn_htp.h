// HTP round consensus: rounds of two or three blocks, each member proven by
// its own algorithm (SHA-256d, scrypt, RandomX), with holiday-eased targets
// and mana paid for RandomX work. Every operation replays the stored chain
// itself and keeps no state that can change an answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include "crypto/hash.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_core/htp/vorn_htp_replay_cache.h"

namespace cryptonote
{
class BlockchainDB;
struct block;
struct account_public_address;

namespace vorn_htp
{
using work_value = boost::multiprecision::uint128_t;

// A proof handed in by an outside miner.
struct mining_solution
{
  std::uint32_t nonce = 0;
  std::uint64_t extra_nonce = 0;
};

// What an outside miner needs for one member of a round.
struct mining_member
{
  std::uint32_t algorithm = 0;
  crypto::hash commitment{};
  std::string target;  // 64 lower-case hex digits
};

struct mana_gate
{
  std::string median_difficulty;
  bool open = false;
  std::uint32_t samples = 0;
  std::uint64_t last_median_time = 0;
  std::uint32_t last_mask = 0;
  std::uint32_t last_reduction = 0;
  std::uint32_t reduction = 0;
  std::uint64_t median_time = 0;
  std::uint64_t month_issued = 0;
  std::uint64_t cycle_issued = 0;
  std::uint64_t cycle_cap = 0;
  std::uint32_t cycle_month = 0;
};

// Percent by which a round on that UTC day is eased: 18, 30, 25 or 0.
std::uint32_t holiday_reduction(std::uint64_t time);

// "sha256d", "scrypt", "randomx", or "" for a block that is no member.
std::string block_algorithm(const block &b);

bool attach_submitted_mining_proofs(std::vector<block> &blocks, std::uint32_t mask,
                                    const std::vector<mining_solution> &solutions);

bool bind_mana_job(block &member_template, BlockchainDB &db, const account_public_address &payout,
                   std::uint64_t difficulty, std::uint64_t job_tag, std::uint64_t now, std::string &claim,
                   crypto::hash &commitment, block &portable);

std::uint64_t verified_mana_amount(const block &b);

bool read_closed_round(BlockchainDB &db, std::uint64_t start_height, std::vector<block> &blocks);
bool can_pop_blocks(BlockchainDB &db, std::uint64_t count);
bool verify_round(const std::vector<block> &blocks, BlockchainDB &db, std::uint64_t now,
                  std::vector<work_value> &work);

bool add_mana_receipts(std::vector<block> &blocks, BlockchainDB &db, const std::vector<std::string> &receipts);
bool read_mana_gate(BlockchainDB &db, const crypto::hash &parent, mana_gate &gate);
bool check_mana_receipt(BlockchainDB &db, const std::string &receipt, std::uint64_t now, std::string &status,
                        crypto::hash &id);

bool describe_mining_round(std::vector<block> &blocks, BlockchainDB &db, std::uint64_t now, std::uint32_t mask,
                           std::vector<mining_member> &members, const std::vector<std::string> &receipts);
bool mine_regtest_round(std::vector<block> &blocks, BlockchainDB &db, std::uint64_t now, std::uint32_t first_nonce,
                        std::uint64_t time_override, std::uint32_t mask);
}  // namespace vorn_htp
}  // namespace cryptonote
