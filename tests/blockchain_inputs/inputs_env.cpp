/*
 * Builds a test chain in memory, constructs transactions against it and writes it to disk as three
 * stores of growing length. The environment is made once, on first use, and its constructor runs
 * in a fixed order: blocks paying Alice, block 80 with its transactions, spends that refer to
 * those outputs, then the remaining blocks and the stores. Ring spends are assembled by hand, so
 * the caller decides which outputs appear in them. A started node works on its own copy of a
 * store, which leaves the shared ones unchanged for other tests.
 */
#include "blockchain_inputs/inputs_env.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"

namespace inputstest
{
// Copies the directory's entries without descending into subdirectories, replacing files of the
// same name. The source store should be closed first, as the constructor below does, so that the
// files are complete.
void started_node::copy(const temp_dir &from, const temp_dir &to)
{
  for (const auto &entry : std::filesystem::directory_iterator(from.path()))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(to.path()) / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

namespace
{

// Finds Alice's output by trying to open each one with her keys: a runtime_error means the output
// is not hers and the search goes on. The first that opens is returned, and finding none is an
// error.
std::size_t alice_output(const testnode::chain_builder &chain, const cryptonote::account_keys &keys,
                         std::uint64_t height, std::size_t tx)
{
  for (std::size_t out = 0; out < chain.tx_at({height, tx, 0}).vout.size(); ++out)
  {
    try
    {
      chain.open_output(keys, {height, tx, out});
      return out;
    }
    catch (const std::runtime_error &)
    {
    }
  }
  throw std::runtime_error("no output of Alice's");
}
} // namespace

// The static is constructed on the first call and shared afterwards. Its members are public, so a
// test that alters one alters it for later tests too.
inputs_env &inputs_env::get()
{
  static inputs_env env;
  return env;
}

// Alice's keys must exist before the first blocks are mined to her. Her outputs of blocks 1 to 6
// are the funds for the transactions below.
inputs_env::inputs_env()
{
  alice.generate();
  const cryptonote::account_keys &keys = alice.get_keys();
  builder.add_blocks(6, keys.m_account_address);
  // Fills up to a height of 80, so that the next block added is number 80.
  builder.add_blocks(newest_member_height - builder.height(), testnode::throwaway_address());

  const auto mined = [this](std::uint64_t h) { return builder.block_at(h).blk.miner_tx.vout[0].amount; };
  // The two destinations add up to the block 1 reward less one hundredth.
  paid = builder
             .transfer(keys, 1, 0,
                       {testnode::to(testnode::throwaway_address(), mined(1) / 4),
                        testnode::to(keys.m_account_address, mined(1) - mined(1) / 4 - mined(1) / 100)},
                       keys.m_account_address)
             .tx;
  // Locked by time until 60 s past the adjusted time of the full chain:
  // block h is stamped 1600000000 + 120 h, so that time is the median of
  // blocks 40 to 99 (the mean of 69 and 70) plus 1830 s, below the newest
  // stamp plus 60 s. The store keeps what the block carries, signatures aside.
  const std::uint64_t stamp_69_70 = 1600000000 + 120 * 69 + 60;
  // In numbers: the median side is 1600008340 + 1830 = 1600010170, the newest-stamp side
  // 1600011940. The smaller plus 60 gives 1600010230.
  timed_unlock = std::min<std::uint64_t>(stamp_69_70 + 1830, 1600000000 + 120 * (chain_height - 1) + 60) + 60;
  timed = builder.transfer(keys, 2, 0, {testnode::to(testnode::throwaway_address(), mined(2) / 2)}, {}).tx;
  timed.unlock_time = timed_unlock;
  // The lock time is set after construction, so a hash cached before that would be stale and block
  // 80 could record the wrong one.
  timed.invalidate_hashes();
  timed_later = builder.transfer(keys, 4, 0, {testnode::to(testnode::throwaway_address(), mined(4) / 2)}, {}).tx;
  timed_later.unlock_time = timed_unlock + 1;
  timed_later.invalidate_hashes();
  builder.add_block(testnode::throwaway_address(), {paid, timed, timed_later});
  // Index 0 in a block is the miner transaction, so `paid`, first in the list above, is
  // transaction 1.
  paid_to_alice = {newest_member_height, 1, alice_output(builder, keys, newest_member_height, 1)};

  // Fifteen miner outputs, which with the real one make rings of 16. Blocks 7 to 21 lie above
  // Alice's blocks, so none of them is an output she spends.
  std::vector<std::uint64_t> decoys;
  for (std::uint64_t h = 7; h <= 21; ++h)
    decoys.push_back(global_index({h, 0, 0}));
  // Has to come after block 80 was added, because the output of `paid` has no global index until
  // then.
  two_in = spend_with_rings(builder, keys, {{3, 0, 0}, paid_to_alice}, decoys, testnode::throwaway_address(),
                            mined(3) / 100);
  two_in_other = spend_with_rings(builder, keys, {{6, 0, 0}, {3, 0, 0}}, decoys, testnode::throwaway_address(),
                                  mined(6) / 100);
  stake = builder.stake(keys, {5, 0, 0}, mined(5) / 2, 30, mined(5) / 100).tx;
  respend = spend_with_rings(builder, keys, {{1, 0, 0}}, decoys, testnode::throwaway_address(), mined(1) / 100);

  builder.add_blocks(chain_height - builder.height(), testnode::throwaway_address());
  const std::vector<cryptonote::difficulty_type> cumulative = chaintest::unit_difficulties(chain_height);
  {
    // The store is closed before its directory is copied below. Block ranges exclude their end, so
    // this writes blocks 0 to 88.
    const auto store = chaintest::open_store(at_89.path());
    chaintest::write_blocks(*store, builder, 0, 89, cumulative);
    store->close();
  }
  // Each longer store starts as a copy of the shorter one and receives just the blocks it lacks.
  started_node::copy(at_89, at_90);
  {
    const auto store = chaintest::open_store(at_90.path());
    chaintest::write_blocks(*store, builder, 89, 90, cumulative);
    store->close();
  }
  started_node::copy(at_90, at_100);
  const auto store = chaintest::open_store(at_100.path());
  chaintest::write_blocks(*store, builder, 90, chain_height, cumulative);
  store->close();
}

// The at() calls throw for a transaction or output the block does not have.
std::uint64_t inputs_env::global_index(const testnode::output_ref &ref) const
{
  return builder.block_at(ref.height).output_indices.at(ref.tx).at(ref.out);
}

// Sorting comes first because the offsets are stored as differences: 9, 5, 6 becomes 5, 6, 9 and
// then 5, 1, 3. The vector is taken by value, so the caller's order is kept.
cryptonote::txin_to_key inputs_env::ring(std::vector<std::uint64_t> members, unsigned char image_byte)
{
  std::sort(members.begin(), members.end());
  cryptonote::txin_to_key in;
  in.key_offsets = cryptonote::absolute_output_offsets_to_relative(members);
  std::memset(&in.k_image, image_byte, sizeof(in.k_image));
  return in;
}

// Opens each output with the sender's keys to learn its amount and mask, surrounds it with the
// decoys and has the whole signed. It throws if an output cannot be opened, a ring member does not
// exist or construction fails.
cryptonote::transaction spend_with_rings(const testnode::chain_builder &chain, const cryptonote::account_keys &from,
                                         const std::vector<testnode::output_ref> &outs,
                                         const std::vector<std::uint64_t> &decoys,
                                         const cryptonote::account_public_address &to, std::uint64_t fee)
{
  cryptonote::subaddress_map subaddresses;
  // Only the main address is registered, so the outputs spent must have been sent to it.
  subaddresses[from.m_account_address.m_spend_public_key] = {0, 0};
  std::vector<cryptonote::tx_source_entry> sources;
  std::uint64_t total = 0;
  for (const testnode::output_ref &ref : outs)
  {
    const cryptonote::transaction &tx = chain.tx_at(ref);
    const std::uint64_t real = chain.block_at(ref.height).output_indices.at(ref.tx).at(ref.out);
    cryptonote::tx_source_entry src;
    const auto opened = chain.open_output(from, ref);
    src.amount = opened.first;
    src.mask = opened.second;
    src.rct = true;
    src.real_out_tx_key = cryptonote::get_tx_pub_key_from_extra(tx);
    src.real_out_additional_tx_keys = cryptonote::get_additional_tx_pub_keys_from_extra(tx);
    src.real_output_in_tx_index = ref.out;
    std::vector<std::uint64_t> members{real};
    // A decoy equal to the real output is skipped, which makes the ring one smaller: real 5 with
    // decoys 4, 5, 6 gives three members. Repeats among the decoys themselves are not removed.
    for (const std::uint64_t d : decoys)
      if (d != real)
        members.push_back(d);
    std::sort(members.begin(), members.end());
    for (std::size_t m = 0; m < members.size(); ++m)
    {
      const testnode::chain_output *o = chain.output(0, members[m]);
      if (!o)
        throw std::runtime_error("no such ring member");
      rct::ctkey k;
      std::memcpy(k.dest.bytes, &o->key, 32);
      k.mask = o->commitment;
      src.outputs.push_back({members[m], k});
      // The real output's position is known only after sorting; in 4, 5, 6 with real 5 it is 1.
      if (members[m] == real)
        src.real_output = m;
    }
    total += src.amount;
    sources.push_back(std::move(src));
  }
  // The second destination takes the remainder, so an odd amount loses nothing: 101 less a fee of
  // 10 splits into 45 and 46. The fee must not exceed the total, or the unsigned subtraction
  // wraps.
  std::vector<cryptonote::tx_destination_entry> dests{testnode::to(to, (total - fee) / 2),
                                                      testnode::to(from.m_account_address, total - fee - (total - fee) / 2)};
  rct::RCTConfig cfg;
  cfg.range_proof_type = rct::RangeProofType::padded_bulletproof;
  cfg.bp_version = 4;
  cryptonote::transaction tx;
  crypto::secret_key tx_key;
  std::vector<crypto::secret_key> additional;
  if (!cryptonote::construct_tx_and_get_tx_key(from, subaddresses, sources, dests, from.m_account_address, {}, tx,
                                               tx_key, additional, true, cfg, true))
    throw std::runtime_error("transfer could not be built");
  return tx;
}

// Copying comes before the chain object opens the directory. A failed start throws, so a test does
// not go on with a chain that is not running.
started_node::started_node(const temp_dir &store)
{
  started_node::copy(store, dir);
  node = std::make_unique<chaintest::node>(dir.path());
  if (!node->start(cryptonote::TESTNET))
    throw std::runtime_error("chain object did not start");
}
} // namespace inputstest
