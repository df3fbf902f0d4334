/*
 * Builds an in-memory chain and the transactions to put in it. A block starts in add_block, which
 * sets its header and miner transaction; append then derives blob, id and weight and has
 * index_outputs give every output a place in m_outputs, the per-amount lists that rings draw on.
 * Transfers, stakes and claims read those lists and the stored blocks but change neither, so a
 * built transaction counts for nothing until it is passed to add_block. pop_to undoes append from
 * the tip down, which keeps the lists, the generated total and the blocks in step.
 */
#include "support/chain_builder.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>
#include <limits>
#include <stdexcept>
#include <variant>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"
#include "hoxa/misc_utils.h"
#include "hoxa/memwipe.h"
#include "device/device.h"
#include "hardforks/hardforks.h"

namespace testnode
{
namespace
{
// Stakes get a list of their own at the top value, apart from the amount-0 list, so a global index
// drawn for a ring can't land on a stake.
constexpr std::uint64_t stake_amount_key = std::numeric_limits<std::uint64_t>::max();

// Any network other than testnet and stagenet falls back to the mainnet table.
std::vector<std::pair<std::uint8_t, std::uint64_t>> forks_of(cryptonote::network_type nettype)
{
  const hardfork_t *table = mainnet_hard_forks;
  std::size_t n = num_mainnet_hard_forks;
  if (nettype == cryptonote::TESTNET)
  {
    table = testnet_hard_forks;
    n = num_testnet_hard_forks;
  }
  else if (nettype == cryptonote::STAGENET)
  {
    table = stagenet_hard_forks;
    n = num_stagenet_hard_forks;
  }
  std::vector<std::pair<std::uint8_t, std::uint64_t>> out;
  for (std::size_t i = 0; i < n; ++i)
    out.emplace_back(table[i].version, table[i].height);
  return out;
}

std::uint64_t weight_of(const cryptonote::transaction &tx)
{
  return cryptonote::get_transaction_weight(tx);
}
}  // namespace

cryptonote::tx_destination_entry to(const cryptonote::account_public_address &addr, std::uint64_t amount, bool sub)
{
  cryptonote::tx_destination_entry d;
  d.addr = addr;
  d.amount = amount;
  d.is_subaddress = sub;
  return d;
}

// The account is a local of the initialiser, so its secret keys go with it and only the address is
// kept. The static runs once per process: all callers get the same address.
cryptonote::account_public_address throwaway_address()
{
  static const cryptonote::account_public_address addr = [] {
    cryptonote::account_base acc;
    acc.generate();
    return acc.get_keys().m_account_address;
  }();
  return addr;
}

// Genesis goes through append like any other block, so its outputs are indexed and add_block can
// rely on a previous block being there.
chain_builder::chain_builder(cryptonote::network_type nettype, clock_fn clock)
  : m_nettype(nettype), m_clock(std::move(clock)), m_forks(forks_of(nettype))
{
  const cryptonote::network_config &cfg = cryptonote::get_config(nettype);
  chain_block g;
  if (!cryptonote::generate_genesis_block(g.blk, cfg.GENESIS_TX, cfg.GENESIS_NONCE))
    throw std::runtime_error("genesis block could not be built");
  append(std::move(g));
}

// The last entry at or below the height wins, so the table must be in ascending height order. With
// entries (1, 0) and (7, 100), height 99 gives 1 and height 100 gives 7; below the first entry the
// answer is 1.
std::uint8_t chain_builder::version_at(std::uint64_t height) const
{
  std::uint8_t v = 1;
  for (const auto &f : m_forks)
    if (f.second <= height)
      v = f.first;
  return v;
}

std::int64_t chain_builder::height_of(const crypto::hash &id) const
{
  // Searches from the tip down. The test comes before the decrement, so the unsigned index ends
  // after 0 instead of wrapping.
  for (std::size_t i = m_blocks.size(); i-- > 0;)
    if (m_blocks[i].id == id)
      return static_cast<std::int64_t>(i);
  return -1;
}

// The reference returned points into m_blocks, and adding another block may move that storage:
// copy what you need before the next call. The transactions are taken as they are, with no check
// that their inputs are unspent.
const chain_block &chain_builder::add_block(const cryptonote::account_public_address &miner,
                                            std::vector<cryptonote::transaction> txs)
{
  const std::uint64_t h = m_blocks.size();
  const std::uint8_t version = version_at(h);
  chain_block b;
  b.blk.major_version = version;
  b.blk.minor_version = version;
  const std::uint64_t prev_time = m_blocks.back().blk.timestamp;
  // Without a clock each block stands 120 seconds after the one before, so timestamps depend only
  // on genesis and the number of blocks.
  b.blk.timestamp = m_clock ? m_clock() : prev_time + 120;
  b.blk.prev_id = m_blocks.back().id;
  std::uint64_t fee = 0, txs_weight = 0;
  for (const cryptonote::transaction &tx : txs)
  {
    fee += cryptonote::get_tx_fee(tx);
    txs_weight += weight_of(tx);
  }
  // A median that holds the block keeps the full reward: no penalty on this chain.
  const std::size_t median = std::max<std::uint64_t>(300000, txs_weight);
  if (!cryptonote::construct_miner_tx(h, median, m_generated, txs_weight, fee, miner, b.blk.miner_tx, "", 11,
                                      version))
    throw std::runtime_error("miner transaction could not be built at height " + std::to_string(h));
  // Hashes are taken before the list is moved into the block, and in the same order, so
  // tx_hashes[i] belongs to txs[i]. find_tx and tx_at rely on that match.
  for (const cryptonote::transaction &tx : txs)
    b.blk.tx_hashes.push_back(cryptonote::get_transaction_hash(tx));
  b.txs = std::move(txs);
  append(std::move(b));
  return m_blocks.back();
}

void chain_builder::add_blocks(std::size_t count, const cryptonote::account_public_address &miner)
{
  for (std::size_t i = 0; i < count; ++i)
    add_block(miner);
}

namespace
{
// Unlike the throwaway account this one keeps its keys, because spend has to sign with them. It is
// shared by all builders in the process.
const cryptonote::account_base &bulk_sender()
{
  static const cryptonote::account_base acc = [] {
    cryptonote::account_base a;
    a.generate();
    return a;
  }();
  return acc;
}

// The device in measuring mode for one scope, back to normal on every path.
struct measuring_mode
{
  hw::device &dev;
  // Remembered so that the destructor restores whatever mode was set, not a fixed default.
  hw::device::device_mode before;
  explicit measuring_mode(hw::device &d) : dev(d), before(d.get_mode()) { dev.set_mode(hw::device::MODE_CREATE_TRIAL); }
  ~measuring_mode() { dev.set_mode(before); }
};
}  // namespace

// First makes sure the bulk sender has enough miner outputs, then for each block builds the
// transactions in parallel and adds them. The chain grows by more than `count`: 16 filler blocks
// come first on every call, plus one block for each source still lacking.
void chain_builder::add_bulk_blocks(std::size_t count, std::size_t txs_per_block, std::size_t ins_per_tx,
                                    const std::vector<cryptonote::transaction> &mixed_in)
{
  // Each block takes at most one mixed-in transaction, and that one displaces a bulk transaction,
  // so there must be a block for each and at least one slot in it.
  if (mixed_in.size() > count || (!mixed_in.empty() && txs_per_block == 0))
    throw std::invalid_argument("no room in the bulk blocks for the transactions to mix in");
  const cryptonote::account_keys &keys = bulk_sender().get_keys();
  // Sources stay in m_bulk_sources between calls, so a later call mines only the difference. Each
  // is output 0 of the miner transaction just added, whose block is at height() - 1.
  while (m_bulk_sources.size() < ins_per_tx)
  {
    add_block(keys.m_account_address);
    m_bulk_sources.push_back({height() - 1, 0, 0});
  }
  // Rings need 16 members.
  add_blocks(16, throwaway_address());
  const cryptonote::account_public_address payee = throwaway_address();
  std::vector<output_ref> ins(m_bulk_sources.begin(), m_bulk_sources.begin() + ins_per_tx);
  std::uint64_t amount = 0;
  for (const output_ref &src : ins)
    amount += tx_at(src).vout.at(src.out).amount;
  // Inputs carry most bytes for the least work: a ring and its signature each.
  std::vector<cryptonote::tx_destination_entry> dests(2);
  for (cryptonote::tx_destination_entry &d : dests)
  {
    d.addr = payee;
    // Two payments of a third each, with no change address, leave the rest as fee: from 10 units,
    // 3 and 3 are paid and 4 is the fee.
    d.amount = amount / 3;
  }
  const std::size_t workers = std::max(2u, hoxa::misc_utils::usable_cores());
  // With 10 blocks and 3 transactions to mix in, mix_every is 3 and blocks 1, 4 and 7 take them.
  // The division is at least 1, since there are no more transactions than blocks.
  const std::size_t mix_every = mixed_in.empty() ? 0 : count / mixed_in.size();
  std::size_t mixed = 0;
  for (std::size_t b = 0; b < count; ++b)
  {
    std::vector<cryptonote::transaction> txs(txs_per_block);
    // The middle block of each run of mix_every takes the next one.
    const bool mixes = mix_every && b % mix_every == mix_every / 2 && mixed < mixed_in.size();
    const std::size_t bulk = mixes ? txs_per_block - 1 : txs_per_block;
    {
      // Declared before the jobs, so it is destroyed after them. Should a job throw, the remaining
      // futures wait for their threads in their destructors, and the device leaves measuring mode
      // only when no thread is building.
      const measuring_mode mode(keys.get_device());
      std::vector<std::future<void>> jobs;
      for (std::size_t w = 0; w < workers; ++w)
        jobs.push_back(std::async(std::launch::async, [&, w] {
          // Workers stride through the slots, so no two write the same one and no lock is needed:
          // with 4 workers and 10 slots, worker 1 builds 1, 5 and 9. They only read the chain,
          // which doesn't change until add_block runs after they finish.
          for (std::size_t t = w; t < bulk; t += workers)
            txs[t] = spend(keys, ins, dests, std::nullopt).tx;
        }));
      // get() also rethrows here what a worker threw.
      for (std::future<void> &j : jobs)
        j.get();
    }
    // The workers stopped one short in such a block, so the last slot is still empty.
    if (mixes)
      txs.back() = mixed_in[mixed++];
    add_block(throwaway_address(), std::move(txs));
  }
}

// Expects a finished block: blob and id are taken from it as it stands. The block enters m_blocks
// only at the end, so until then the size of m_blocks is the new block's own height.
void chain_builder::append(chain_block b)
{
  b.blob = cryptonote::block_to_blob(b.blk);
  b.id = cryptonote::get_block_hash(b.blk);
  b.weight = weight_of(b.blk.miner_tx);
  m_generated += cryptonote::get_outs_money_amount(b.blk.miner_tx);
  const std::uint64_t h = m_blocks.size();
  // The miner transaction goes first, then the others in block order, so that output_indices lines
  // up with the numbering of output_ref::tx.
  index_outputs(b, h, b.blk.miner_tx, 1);
  for (const cryptonote::transaction &tx : b.txs)
  {
    b.tx_blobs.push_back(cryptonote::tx_to_blob(tx));
    b.weight += weight_of(tx);
    index_outputs(b, h, tx, 1);
  }
  m_blocks.push_back(std::move(b));
}

// The amount an output is counted under: its own for version-1 clear
// outputs, 0 for RingCT, version-2 miner and version-3 outputs, the top
// value for a stake.
void chain_builder::index_outputs(chain_block &b, std::uint64_t height, const cryptonote::transaction &tx, int sign)
{
  std::vector<std::uint64_t> indices;
  // Removal needs no id, so it skips the hashing.
  const crypto::hash txid = sign > 0 ? cryptonote::get_transaction_hash(tx) : crypto::hash{};
  for (std::size_t i = 0; i < tx.vout.size(); ++i)
  {
    const cryptonote::tx_out &out = tx.vout[i];
    std::uint64_t key = 0;
    if (std::holds_alternative<cryptonote::txout_to_stake>(out.target))
      key = stake_amount_key;
    else if (tx.version == 1)
      key = out.amount;
    std::vector<chain_output> &list = m_outputs[key];
    if (sign < 0)
    {
      // Removing the last entry is right only because blocks leave from the tip: the newest
      // entries of a list are those of the block being dropped.
      list.pop_back();
      continue;
    }
    chain_output o;
    cryptonote::get_output_public_key(out, o.key);
    // Only a non-miner transaction with an outPk entry for this output has a hidden amount.
    const bool ringct = tx.version >= 2 && !tx.vin.empty() &&
                        !std::holds_alternative<cryptonote::txin_gen>(tx.vin[0]) &&
                        i < tx.rct_signatures.outPk.size();
    // A clear amount gets the commitment anyone can compute, with mask 1. open_output returns the
    // matching mask, rct::I, for such outputs.
    o.commitment = ringct ? tx.rct_signatures.outPk[i].mask : rct::zeroCommit(out.amount);
    o.height = height;
    o.txid = txid;
    // The list's size before the push is the new output's global index.
    indices.push_back(list.size());
    list.push_back(o);
  }
  if (sign > 0)
    b.output_indices.push_back(std::move(indices));
}

std::uint64_t chain_builder::output_count(std::uint64_t amount) const
{
  const auto it = m_outputs.find(amount);
  return it == m_outputs.end() ? 0 : it->second.size();
}

// The result has last + 1 entries, one per height from 0. Outputs above `last` are skipped rather
// than ending the walk, so the order of heights doesn't matter; only a null output ends it.
std::vector<std::uint64_t> chain_view::outputs_per_height(std::uint64_t amount, std::uint64_t last) const
{
  std::vector<std::uint64_t> per_height(last + 1, 0);
  for (std::uint64_t i = 0;; ++i)
  {
    const chain_output *o = output(amount, i);
    if (!o)
      break;
    if (o->height <= last)
      ++per_height[o->height];
  }
  return per_height;
}

// The pointer leads into the amount's list and holds until a block is added or dropped.
const chain_output *chain_builder::output(std::uint64_t amount, std::uint64_t index) const
{
  const auto it = m_outputs.find(amount);
  if (it == m_outputs.end() || index >= it->second.size())
    return nullptr;
  return &it->second[index];
}

built_transfer chain_builder::transfer(const cryptonote::account_keys &from, std::uint64_t height, std::size_t out,
                                       std::vector<cryptonote::tx_destination_entry> dests,
                                       const std::optional<cryptonote::account_public_address> &change,
                                       const std::vector<std::uint8_t> &extra, bool view_tags) const
{
  spend_options options;
  options.extra = extra;
  options.view_tags = view_tags;
  // The 0 in the reference picks the block's miner transaction.
  return spend(from, {output_ref{height, 0, out}}, std::move(dests), change, options);
}

const cryptonote::transaction &chain_builder::tx_at(const output_ref &ref) const
{
  const chain_block &b = block_at(ref.height);
  // Transaction 0 is the miner's, so number n sits at txs[n - 1]. A height or number out of range
  // throws.
  return ref.tx == 0 ? b.blk.miner_tx : b.txs.at(ref.tx - 1);
}

std::optional<output_ref> chain_builder::find_tx(const crypto::hash &txid) const
{
  for (std::uint64_t h = 0; h < height(); ++h)
  {
    const chain_block &b = block_at(h);
    if (cryptonote::get_transaction_hash(b.blk.miner_tx) == txid)
      return output_ref{h, 0, 0};
    // The numbering is shifted for the miner transaction: a match at tx_hashes[2] gives tx 3. The
    // `out` of the answer is just 0, for the caller to set.
    for (std::size_t i = 0; i < b.blk.tx_hashes.size(); ++i)
      if (b.blk.tx_hashes[i] == txid)
        return output_ref{h, i + 1, 0};
  }
  return std::nullopt;
}

// Works as a wallet does on receipt: derives the shared secret from the transaction's public keys
// and the sender's view key, checks that the output is the sender's, then reads or decrypts the
// amount.
std::pair<std::uint64_t, rct::key> chain_builder::open_output(const cryptonote::account_keys &from,
                                                              const output_ref &ref,
                                                              const cryptonote::subaddress_map &subaddresses) const
{
  const cryptonote::transaction &tx = tx_at(ref);
  const cryptonote::tx_out &out = tx.vout.at(ref.out);
  crypto::public_key key;
  cryptonote::get_output_public_key(out, key);
  hw::device &hwdev = from.get_device();
  crypto::key_derivation derivation;
  if (!hwdev.generate_key_derivation(cryptonote::get_tx_pub_key_from_extra(tx), from.m_view_secret_key, derivation))
    throw std::runtime_error("no key derivation for the output's transaction");
  std::vector<crypto::key_derivation> additional;
  // A transaction paying subaddresses may carry one public key per output, so a derivation from
  // each is offered to the ownership check.
  for (const crypto::public_key &k : cryptonote::get_additional_tx_pub_keys_from_extra(tx))
  {
    additional.emplace_back();
    if (!hwdev.generate_key_derivation(k, from.m_view_secret_key, additional.back()))
      throw std::runtime_error("no key derivation for an additional key");
  }
  cryptonote::subaddress_map subs = subaddresses;
  // The main address is added here, so callers list only subaddresses.
  subs[from.m_account_address.m_spend_public_key] = {0, 0};
  const auto info = cryptonote::is_out_to_acc_precomp(subs, key, derivation, additional, ref.out, hwdev);
  if (!info)
    throw std::runtime_error("the output does not belong to the sender");
  // A stake states its amount in the target, so it is answered before the other cases look at
  // out.amount or the RingCT data.
  if (const auto *stake = std::get_if<cryptonote::txout_to_stake>(&out.target))
    return {stake->principal, rct::I};
  if (tx.version != 2 || cryptonote::is_coinbase(tx) || tx.rct_signatures.type == rct::type_none)
    return {out.amount, rct::I};
  crypto::ec_scalar scalar;
  // Uses the derivation that matched the output, which may be one of the additional ones; the main
  // one would decode a wrong amount.
  hwdev.derivation_to_scalar(info->derivation, ref.out, scalar);
  rct::key sk;
  std::memcpy(sk.bytes, &scalar, 32);
  rct::key mask;
  const std::uint64_t amount = rct::decodeRctSimple(tx.rct_signatures, sk, static_cast<unsigned>(ref.out), mask, hwdev);
  memwipe(&scalar, sizeof(scalar));
  memwipe(&sk, sizeof(sk));
  return {amount, mask};
}

// For each output it finds the global index, opens it and fills a ring around it; then one
// construction call signs for all inputs. Throws rather than returning a half-built transfer.
built_transfer chain_builder::spend(const cryptonote::account_keys &from, const std::vector<output_ref> &outs,
                                    std::vector<cryptonote::tx_destination_entry> dests,
                                    const std::optional<cryptonote::account_public_address> &change,
                                    const spend_options &options) const
{
  constexpr std::size_t ring_size = 16;
  // Virtual, so a derived chain can limit which outputs serve as decoys. Ring picks stay below
  // this count.
  const std::uint64_t zero_count = ring_output_count();
  if (zero_count < ring_size)
    throw std::runtime_error("fewer than 16 outputs on the chain");
  cryptonote::subaddress_map subaddresses = options.subaddresses;
  subaddresses[from.m_account_address.m_spend_public_key] = {0, 0};

  built_transfer t;
  for (const output_ref &ref : outs)
  {
    const cryptonote::transaction &tx = tx_at(ref);
    // Version-1 outputs are listed under their own amounts, where their index would mean nothing
    // in the amount-0 ring built below.
    if (tx.version < 2)
      throw std::runtime_error("only outputs counted under amount 0 are spent here");
    if (std::holds_alternative<cryptonote::txout_to_stake>(tx.vout.at(ref.out).target))
      throw std::runtime_error("a stake is claimed, not spent in a ring");
    const std::uint64_t real_global = block_at(ref.height).output_indices.at(ref.tx).at(ref.out);
    cryptonote::tx_source_entry src;
    const auto opened = open_output(from, ref, subaddresses);
    src.amount = opened.first;
    src.mask = opened.second;
    // Every output spent here lives under amount 0, so the input states none.
    src.rct = true;
    src.real_out_tx_key = cryptonote::get_tx_pub_key_from_extra(tx);
    src.real_out_additional_tx_keys = cryptonote::get_additional_tx_pub_keys_from_extra(tx);
    src.real_output_in_tx_index = ref.out;
    // Decoys spread over the whole chain, the real one in its sorted place.
    std::vector<std::uint64_t> members{real_global};
    const auto add = [&members](std::uint64_t pick) {
      if (std::find(members.begin(), members.end(), pick) == members.end())
        members.push_back(pick);
    };
    // With 100 outputs the step is 6: picks go 0, 6, 12 and so on to 84, fifteen decoys beside the
    // real output. If the real index is itself a pick, say 48, it isn't added twice and the walk
    // goes on to 90. As zero_count is at least 16, sixteen steps always fit below it.
    const std::uint64_t step = std::max<std::uint64_t>(1, zero_count / ring_size);
    for (std::uint64_t pick = 0; members.size() < ring_size && pick < zero_count; pick += step)
      add(pick);
    for (std::uint64_t pick = 0; members.size() < ring_size; ++pick)
      add(pick);
    // Inputs store ring members as offsets from one to the next, so the indices must ascend. The
    // real output's position is known only after the sort.
    std::sort(members.begin(), members.end());
    for (std::size_t m = 0; m < members.size(); ++m)
    {
      const chain_output &o = *output(0, members[m]);
      rct::ctkey k;
      std::memcpy(k.dest.bytes, &o.key, 32);
      k.mask = o.commitment;
      src.outputs.push_back({members[m], k});
      if (members[m] == real_global)
        src.real_output = m;
    }
    t.sources.push_back(std::move(src));
  }

  rct::RCTConfig cfg;
  cfg.range_proof_type = rct::RangeProofType::padded_bulletproof;
  cfg.bp_version = 4;
  std::vector<cryptonote::tx_source_entry> sources = t.sources;
  bool ok;
  // One entry in stake_terms is enough to choose the staking construction, even if it is 0.
  if (options.stake_terms.empty())
    ok = cryptonote::construct_tx_and_get_tx_key(from, subaddresses, sources, dests, change, options.extra, t.tx,
                                                 t.tx_key, t.additional_keys, true, cfg, options.view_tags);
  else
  {
    crypto::public_key pub;
    // The staking call takes its transaction key ready-made, so a fresh one is drawn first.
    // additional_keys stays empty on this path.
    crypto::generate_keys(pub, t.tx_key);
    ok = cryptonote::construct_staking_tx_with_tx_key(from, subaddresses, sources, dests, change, options.extra, t.tx,
                                                      t.tx_key, {}, true, cfg, true, options.view_tags,
                                                      options.stake_terms);
  }
  if (!ok)
    throw std::runtime_error("transfer could not be built");
  // Keeps the list the construction call worked on, so any change it made to the order reaches the
  // caller.
  t.sources = std::move(sources);
  return t;
}

built_transfer chain_builder::stake(const cryptonote::account_keys &from, const output_ref &source,
                                    std::uint64_t principal, std::uint16_t term_days, std::uint64_t fee) const
{
  const std::uint64_t amount = open_output(from, source).first;
  // Comparing in two steps keeps the unsigned subtraction from wrapping. An output of 100 with
  // principal 90 leaves 10: a fee of 4 gives 6 back, a fee of 15 throws.
  if (amount < principal || amount - principal < fee)
    throw std::runtime_error("the output cannot fund the stake");
  std::vector<cryptonote::tx_destination_entry> dests(2);
  dests[0].amount = principal;
  dests[0].addr = from.m_account_address;
  dests[1].amount = amount - principal - fee;
  dests[1].addr = from.m_account_address;
  spend_options options;
  // Terms follow the order of dests: the first destination is staked, the second, with term 0, is
  // a plain payment back. Both amounts and the fee add up to the whole output.
  options.stake_terms = {term_days, 0};
  return spend(from, {source}, std::move(dests), from.m_account_address, options);
}

// Built by hand rather than through spend: the input names the deposit openly by transaction id
// and output place, with no ring, and the one output shows its amount. The reward is taken as
// given, not worked out from the term.
built_transfer chain_builder::withdraw(const cryptonote::account_keys &owner, const output_ref &stake_out,
                                       std::uint64_t reward, std::uint64_t fee,
                                       const cryptonote::subaddress_map &subaddresses) const
{
  const cryptonote::transaction &deposit = tx_at(stake_out);
  const auto *stake = std::get_if<cryptonote::txout_to_stake>(&deposit.vout.at(stake_out.out).target);
  if (!stake)
    throw std::runtime_error("not a stake output");
  if (stake->principal + reward < fee)
    throw std::runtime_error("the fee exceeds the claim");
  cryptonote::subaddress_map subs = subaddresses;
  subs[owner.m_account_address.m_spend_public_key] = {0, 0};
  cryptonote::keypair eph;
  crypto::key_image ki;
  // Recovers the one-time key pair of the stake output; its secret half signs the claim below.
  if (!cryptonote::generate_key_image_helper(owner, subs, stake->key, cryptonote::get_tx_pub_key_from_extra(deposit),
                                             cryptonote::get_additional_tx_pub_keys_from_extra(deposit),
                                             stake_out.out, eph, ki, owner.get_device()))
    throw std::runtime_error("the stake does not belong to the owner");
  // Set up as soon as the secret exists, so it is wiped on the throwing paths below as well as on
  // return.
  const auto wipe = hoxa::misc_utils::create_scope_leave_handler([&eph] { memwipe(&eph.sec, sizeof(eph.sec)); });

  built_transfer t;
  cryptonote::transaction &tx = t.tx;
  tx.version = 3;
  tx.staking_fee = fee;
  cryptonote::txin_from_stake in;
  in.transaction_id = cryptonote::get_transaction_hash(deposit);
  in.output_index = stake_out.out;
  tx.vin.push_back(in);
  crypto::public_key tx_pub;
  crypto::generate_keys(tx_pub, t.tx_key);
  cryptonote::add_tx_pub_key_to_extra(tx, tx_pub);
  crypto::key_derivation derivation;
  // The owner's wallet reaches the same secret from the transaction's public key and its view
  // secret key, and so finds the output. Index 0 is used for the key and the view tag because the
  // claim has a single output.
  if (!crypto::generate_key_derivation(owner.m_account_address.m_view_public_key, t.tx_key, derivation))
    throw std::runtime_error("no key derivation for the claim");
  crypto::public_key out_key;
  crypto::derive_public_key(derivation, 0, owner.m_account_address.m_spend_public_key, out_key);
  crypto::view_tag tag;
  crypto::derive_view_tag(derivation, 0, tag);
  cryptonote::tx_out out;
  // Principal 100 with reward 5 and fee 2 pays out 102. The earlier check on the fee keeps this
  // from going below zero.
  cryptonote::set_tx_out(stake->principal + reward - fee, out_key, true, tag, out);
  tx.vout.push_back(out);
  const cryptonote::twem_staking::context ctx =
      cryptonote::twem_staking::make_context(m_nettype, block_at(0).id, cryptonote::twem_staking::first_staking_version, 0);
  // Signed last, when version, fee, input, extra and output are all in place.
  if (!cryptonote::twem_staking::sign_claim_input(tx, 0, ctx, eph.pub, eph.sec))
    throw std::runtime_error("the claim does not sign");
  return t;
}

// Two layers: the id is first packed into a nonce marked as an encrypted payment id, then the
// nonce into the extra field. The id itself is not encrypted at this point.
std::vector<std::uint8_t> extra_with_payment_id(const crypto::hash8 &id)
{
  cryptonote::blobdata nonce;
  cryptonote::set_encrypted_payment_id_to_tx_extra_nonce(nonce, id);
  std::vector<std::uint8_t> extra;
  cryptonote::add_extra_nonce_to_tx_extra(extra, nonce);
  return extra;
}

// Same packing, with the nonce marked as a clear 32-byte id.
std::vector<std::uint8_t> extra_with_payment_id(const crypto::hash &id)
{
  cryptonote::blobdata nonce;
  cryptonote::set_payment_id_to_tx_extra_nonce(nonce, id);
  std::vector<std::uint8_t> extra;
  cryptonote::add_extra_nonce_to_tx_extra(extra, nonce);
  return extra;
}

// The argument is the number of blocks left, not the last height kept: pop_to(7) leaves heights 0
// to 6. A height at or above the current one does nothing.
void chain_builder::pop_to(std::uint64_t height)
{
  if (height == 0)
    height = 1;
  while (m_blocks.size() > height)
  {
    chain_block &b = m_blocks.back();
    // The order within a block doesn't matter, since each amount's list loses exactly as many
    // entries as the block added to it.
    for (const cryptonote::transaction &tx : b.txs)
      index_outputs(b, 0, tx, -1);
    index_outputs(b, 0, b.blk.miner_tx, -1);
    // The next miner reward is computed from this total, so a new branch must start from the value
    // it had at this height.
    m_generated -= cryptonote::get_outs_money_amount(b.blk.miner_tx);
    m_blocks.pop_back();
  }
}
}  // namespace testnode
