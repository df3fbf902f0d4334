// One testnet chain of 100 blocks for the input checks, with transactions
// built against it whose rings are chosen here: block 80 holds a transfer of
// Alice's and two transactions whose outputs are time-locked; the 2-in
// transfer and the stake are not in the chain. Stores of the first 89, 90
// and all 100 blocks are written once; tests copy the one they change.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "blockchain/chain_fixture.h"
#include "cryptonote_basic/account.h"

namespace inputstest
{
using chaintest::temp_dir;

// Where the 2-in transfer's newest ring member was mined.
constexpr std::uint64_t newest_member_height = 80;
constexpr std::uint64_t chain_height = 100;

class inputs_env
{
public:
  static inputs_env &get();

  std::uint64_t next_time = 1600000000;
  testnode::chain_builder builder{cryptonote::TESTNET, [this] { return next_time += 120; }};
  cryptonote::account_base alice;

  // In block 80: spends Alice's output of block 1.
  cryptonote::transaction paid;
  // The output of `paid` that Alice owns.
  testnode::output_ref paid_to_alice;
  // In block 80, outputs locked until `timed_unlock` and one second later.
  std::uint64_t timed_unlock = 0;
  cryptonote::transaction timed, timed_later;

  // Not in the chain: a type-6 transfer spending Alice's output of block 3
  // and her output of `paid`, rings of 16 from miner outputs of blocks 7 to
  // 21.
  cryptonote::transaction two_in;
  // Not in the chain: a stake deposit from her output of block 5.
  cryptonote::transaction stake;
  // Not in the chain: a transfer again spending her output of block 1.
  cryptonote::transaction respend;

  temp_dir at_89, at_90, at_100;

  // The global amount-0 index of an output.
  std::uint64_t global_index(const testnode::output_ref &ref) const;
  // A ring input over these global amount-0 indices (sorted here) with a
  // key image of our choosing; nothing else is checked by the ring reads.
  static cryptonote::txin_to_key ring(std::vector<std::uint64_t> members, unsigned char image_byte = 1);

private:
  inputs_env();
};

// A version-2 transfer of `from` spending `outs`, each in a ring of its real
// output and the given decoys (global amount-0 indices).
cryptonote::transaction spend_with_rings(const testnode::chain_builder &chain, const cryptonote::account_keys &from,
                                         const std::vector<testnode::output_ref> &outs,
                                         const std::vector<std::uint64_t> &decoys,
                                         const cryptonote::account_public_address &to, std::uint64_t fee);

// A started chain object over a copy of one of the stores.
struct started_node
{
  explicit started_node(const temp_dir &store);
  static void copy(const temp_dir &from, const temp_dir &to);
  temp_dir dir;
  std::unique_ptr<chaintest::node> node;
  cryptonote::Blockchain &chain() { return node->chain; }
};
} // namespace inputstest
