/*
 * Grows a real chain inside a node core for tests and reads it back as blocks and outputs.
 * Construction picks a folder, copies a store into it if asked, starts the core and settles the
 * time of the next block. Mining then repeats one path: bring the next time up to date, set the
 * core's clock to it, build the blocks, hand them to the core, move the next time on. Transactions
 * go into the pool first, and block building takes them from there. The block, output and
 * ring-count readers share caches under one lock, checked against the store's top hash before use.
 */
#include "support/core_chain.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/parsers.hpp>

#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/block_reward.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/miner.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "cryptonote_core/htp/vorn_htp.h"
#include "ringct/rctOps.h"

namespace testnode
{
std::atomic<std::time_t> core_clock{0};

// The vector holds options alone, with no program name in front. An option that init_options did
// not register makes the parser throw.
boost::program_options::variables_map parse_core_options(const std::vector<std::string> &args)
{
  boost::program_options::options_description desc;
  cryptonote::core::init_options(desc);
  boost::program_options::variables_map vm;
  boost::program_options::store(boost::program_options::command_line_parser(args).options(desc).run(), vm);
  // store only fills the map; required options are checked and notifiers run here.
  boost::program_options::notify(vm);
  return vm;
}

namespace
{
constexpr std::uint64_t round_spacing = 180;
constexpr std::uint64_t block_spacing = 120;

std::string make_temp_dir()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "vorn-core-chain-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern must be writable and afterwards holds the real
  // folder name.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("no temporary folder for the chain");
  return pattern;
}

cryptonote::network_type nettype_of(core_mode mode)
{
  switch (mode)
  {
  case core_mode::testnet:
    return cryptonote::TESTNET;
  case core_mode::regtest:
    return cryptonote::FAKECHAIN;
  default:
    return cryptonote::MAINNET;
  }
}

// Copies a file's data extents only: a store's map is mostly a hole, and
// writing it out whole would cost each copy its full map size of disk.
void copy_sparse(const std::filesystem::path &from, const std::filesystem::path &to)
{
  const int in = ::open(from.c_str(), O_RDONLY);
  if (in < 0)
    throw std::runtime_error("cannot read " + from.string());
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0)
  {
    ::close(in);
    throw std::runtime_error("cannot write " + to.string());
  }
  const off_t size = ::lseek(in, 0, SEEK_END);
  std::vector<char> buf(1 << 20);
  // Setting the full length first leaves every range not written below as a hole that reads as
  // zeros. A 1 GiB map with data in its first 2 MiB is copied by two writes of 1 MiB and still has
  // its full length.
  bool ok = size >= 0 && ::ftruncate(out, size) == 0;
  for (off_t at = 0; ok && at < size;)
  {
    const off_t data = ::lseek(in, at, SEEK_DATA);
    if (data < 0)
      break;  // only a hole is left
    // The end of the file counts as a hole, so the last extent stops at size even when data runs
    // to the end.
    const off_t hole = ::lseek(in, data, SEEK_HOLE);
    for (at = data; ok && at < hole;)
    {
      // Reads go up to 1 MiB at a time. A short read is fine, since the position moves on by what
      // was read; an empty read or a short write ends the copy as failed.
      const ssize_t n = ::pread(in, buf.data(), std::min<off_t>(hole - at, buf.size()), at);
      ok = n > 0 && ::pwrite(out, buf.data(), n, at) == n;
      at += n;
    }
  }
  ::close(in);
  // close stands first in the condition so that the file is closed after a failed copy too; its
  // own result counts because a write error may show up only then.
  if (::close(out) != 0 || !ok)
    throw std::runtime_error("cannot copy " + from.string());
}

void copy_store(const std::filesystem::path &from, const std::filesystem::path &to)
{
  // The iterator gives a folder before its contents, so subfolders exist by the time their files
  // are opened. The target folder itself should exist beforehand, for files at the top level.
  for (const auto &entry : std::filesystem::recursive_directory_iterator(from))
  {
    const std::filesystem::path target = to / std::filesystem::relative(entry.path(), from);
    if (entry.is_directory())
      std::filesystem::create_directories(target);
    else if (entry.is_regular_file())
      copy_sparse(entry.path(), target);
  }
}

std::filesystem::path find_store(const std::filesystem::path &dir)
{
  // Takes the first data.mdb found at any depth; without one the path is empty, and so is the
  // string store_dir gives.
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.path().filename() == "data.mdb")
      return entry.path().parent_path();
  return {};
}

// A miner transaction paying the member's subsidy (plus the round's fees on
// the last member) to the miner.
cryptonote::transaction member_coinbase(std::uint64_t height, std::size_t median, std::uint64_t generated,
                                        std::size_t weight, std::uint64_t fee, std::uint8_t version,
                                        const cryptonote::account_public_address &miner)
{
  cryptonote::transaction tx;
  if (!cryptonote::construct_miner_tx(height, median, generated, weight, fee, miner, tx, "", 11, version, nullptr,
                                      nullptr, cryptonote::vorn_htp::subsidy(height)))
    throw std::runtime_error("no miner transaction at height " + std::to_string(height));
  return tx;
}
}  // namespace

std::string refusal_of(const cryptonote::tx_verification_context &c)
{
  std::string why;
  const std::pair<bool, const char *> flags[] = {
      {c.m_verification_failed, "verification_failed"}, {c.m_pool_rule_rejected, "pool_rule_rejected"},
      {c.m_verification_impossible, "verification_impossible"}, {c.m_low_mixin, "low_mixin"},
      {c.m_double_spend, "double_spend"}, {c.m_invalid_input, "invalid_input"},
      {c.m_invalid_output, "invalid_output"}, {c.m_too_big, "too_big"}, {c.m_overspend, "overspend"},
      {c.m_fee_too_low, "fee_too_low"}, {c.m_too_few_outputs, "too_few_outputs"},
      {c.m_tx_extra_too_big, "tx_extra_too_big"}, {c.m_nonzero_unlock_time, "nonzero_unlock_time"},
      {c.m_added_to_pool, "added_to_pool"}};
  // Names come out in table order, parted by spaces: a context with m_double_spend and
  // m_verification_failed set reads "verification_failed double_spend". "no flag" covers a refusal
  // that set none of these.
  for (const auto &[set, name] : flags)
    if (set)
      why += std::string(why.empty() ? "" : " ") + name;
  return why.empty() ? "no flag" : why;
}

core_chain_options copy_of(const core_chain &built)
{
  // The other options keep their defaults: the copy runs in a temporary folder of its own and sets
  // core_clock, even if the built chain used set_clock or followed the system's clock.
  core_chain_options o;
  o.mode = built.mode();
  o.copy_from = built.data_dir();
  o.first_time = built.next_time();
  return o;
}

// The mode is read for the base class before options is moved from, as bases are initialised
// first. m_own_dir reads m_options, so m_options must stay declared ahead of it.
core_chain::core_chain(core_chain_options options)
  : chain_builder(nettype_of(options.mode)), m_options(std::move(options)), m_own_dir(m_options.data_dir.empty())
{
  m_dir = m_own_dir ? make_temp_dir() : m_options.data_dir;
  if (m_options.mode == core_mode::regtest)
    set_fork_table({{1, 0}, {16, 1}, {17, 61}});
  // The copy has to be in place before start, which opens whatever store the folder holds.
  if (!m_options.copy_from.empty())
    copy_store(m_options.copy_from, m_dir);
  start();
  // The spacing also sets how far back a new chain is dated: 200 rounds of 180 seconds are 36000
  // seconds, or ten hours, and 200 testnet blocks of 120 are 24000.
  const std::uint64_t spacing = m_options.mode == core_mode::testnet ? block_spacing : round_spacing;
  const std::uint64_t top_time = m_core->get_blockchain_storage().get_db().get_top_block_timestamp();
  // A first_time too close to the top gives way to the spacing. With the top at 1000 and a spacing
  // of 180, a first_time of 1100 becomes 1180, while 5000 stays 5000.
  m_next_time = m_options.first_time ? std::max(m_options.first_time, time_after(top_time, spacing))
                                      : time_after(top_time, spacing);
  // A new chain of up to 200 rounds or blocks ends near the real time, so a
  // wallet created during the test scans all of it.
  if (!m_options.first_time && height() == 1)
    m_next_time = static_cast<std::uint64_t>(std::time(nullptr)) - 200 * spacing;
  // One clock serves every chain of the process: it follows the newest, so
  // the core's own miner stamps its blocks after this chain's top.
  set_time(m_next_time);
}

core_chain::~core_chain()
{
  // The core must be shut down and gone before its folder is removed, because it holds the store
  // open there.
  m_core->stop();
  m_core->deinit();
  m_core.reset();
  // With an error code remove_all reports a failure instead of throwing, which a destructor must
  // not do.
  std::error_code ec;
  if (m_own_dir)
    std::filesystem::remove_all(m_dir, ec);
}

void core_chain::start()
{
  // The asynchronous sync mode makes growth cheap, but the files may lag behind the chain until
  // the store is closed. This is why a store is copied after a restart.
  std::vector<std::string> args = {"--data-dir", m_dir, "--check-updates", "disabled", "--offline",
                                   "--db-sync-mode", "fastest:async:1000000"};
  if (m_options.mode == core_mode::testnet)
    args.insert(args.end(), {"--testnet", "--fixed-difficulty", "1"});
  else if (m_options.mode == core_mode::regtest)
    args.push_back("--regtest");
  m_core = std::make_unique<cryptonote::core>(nullptr);
  if (!m_core->init(parse_core_options(args), nullptr, nullptr, false))
    throw std::runtime_error("the chain core did not start");
}

void core_chain::restart()
{
  {
    // The lock covers the caches alone and is released before the core goes down. Block references
    // and output pointers handed out earlier are dead from here on.
    std::lock_guard<std::mutex> lock(m_cache_lock);
    m_blocks_cache.clear();
    m_outputs_cache.clear();
    // No real top has the null hash, and a cached height of 0 cannot pass as growth, so the next
    // sync_cache starts afresh.
    m_cached_top = crypto::null_hash;
    m_cached_height = 0;
    m_ring_count = 0;
  }
  m_core->stop();
  m_core->deinit();
  m_core.reset();
  start();
}

void core_chain::copy_store_to(const std::string &dir)
{
  // Closing the store brings the files up to date; the copy is then read while the reopened core
  // is idle, so nothing should use the chain meanwhile. Files of the same name in the target are
  // overwritten.
  restart();
  copy_store(m_dir, dir);
}

std::string core_chain::store_dir() const
{
  return find_store(m_dir).string();
}

void core_chain::set_time(std::uint64_t t)
{
  // set_clock replaces core_clock rather than adding to it, so chains with their own setter do not
  // disturb the shared clock.
  if (m_options.set_clock)
    m_options.set_clock(static_cast<std::time_t>(t));
  else
    core_clock = static_cast<std::time_t>(t);
}

std::uint64_t core_chain::time_after(std::uint64_t t, std::uint64_t spacing) const
{
  // A round must come after its parent's time, which is above the medians of
  // the last rounds and blocks too.
  return t + (m_options.follow_clock ? 1 : spacing);
}

void core_chain::catch_up_with_clock()
{
  // Taking the larger value means time never steps back: a chain that has run ahead of the
  // system's clock keeps its own next time.
  if (m_options.follow_clock)
    m_next_time = std::max<std::uint64_t>(m_next_time, static_cast<std::uint64_t>(std::time(nullptr)));
}

void core_chain::advance(std::uint64_t seconds)
{
  m_next_time += seconds;
  // The core's clock moves at once, so the core sees the later time even before another block is
  // mined.
  set_time(m_next_time);
}

bool core_chain::submit(const cryptonote::transaction &tx, cryptonote::tx_verification_context *tvc)
{
  cryptonote::tx_verification_context ctx{};
  const cryptonote::blobdata blob = cryptonote::tx_to_blob(tx);
  // All three conditions are needed: a transaction that the call takes without adding it to the
  // pool counts as refused here.
  const bool ok = m_core->handle_incoming_tx(blob, ctx, cryptonote::relay_method::local, false) &&
                  !ctx.m_verification_failed && ctx.m_added_to_pool;
  if (ok)
    m_core->on_transactions_relayed(hoxa::span<const cryptonote::blobdata>(&blob, 1),
                                    cryptonote::relay_method::broadcast);
  if (tvc)
    *tvc = ctx;
  return ok;
}

const chain_block &core_chain::add_block(const cryptonote::account_public_address &miner,
                                         std::vector<cryptonote::transaction> txs)
{
  // The transactions go in one by one, in the given order. If one is refused, those before it stay
  // in the pool and a later block may pick them up.
  for (const cryptonote::transaction &tx : txs)
  {
    cryptonote::tx_verification_context tvc{};
    if (!submit(tx, &tvc))
      throw std::runtime_error("the core refused a transaction of the block: " + refusal_of(tvc));
  }
  if (m_options.mode == core_mode::testnet)
    add_template_block(miner);
  else
    append_round(mine_round(miner));
  return block_at(height() - 1);
}

void core_chain::add_blocks(std::size_t count, const cryptonote::account_public_address &miner)
{
  // The target is a height, and a round may overshoot it: from height 1 with a count of 4 the
  // target is 5, and two rounds bring the chain to 7.
  const std::uint64_t target = height() + count;
  while (height() < target)
    add_block(miner);
}

// The round is built on the current tip without being added, so two calls in a row give two rival
// rounds for the same heights.
std::vector<cryptonote::block> core_chain::mine_round(const cryptonote::account_public_address &miner)
{
  if (m_options.mode == core_mode::testnet)
    throw std::logic_error("testnet grows by single blocks");
  cryptonote::Blockchain &chain = m_core->get_blockchain_storage();
  cryptonote::BlockchainDB &db = chain.get_db();
  catch_up_with_clock();
  const std::uint64_t h = chain.get_current_blockchain_height();
  const crypto::hash parent = chain.get_tail_id();
  const std::size_t median = std::max<std::uint64_t>(chain.get_current_cumulative_block_weight_median(), 300000);
  // Coins issued up to the parent; the loop carries the sum on, so that each member's reward is
  // worked out from the coins issued before it.
  std::uint64_t generated = db.get_block_already_generated_coins(h - 1);

  std::vector<cryptonote::block> members(3);
  for (std::size_t i = 0; i < members.size(); ++i)
  {
    cryptonote::block &b = members[i];
    const std::uint8_t version = m_core->get_ideal_hard_fork_version(h + i);
    b.major_version = version;
    b.minor_version = version;
    // The three members get one time and one parent, the tip before the round. append_round relies
    // on the shared time when it reads just the first member's.
    b.timestamp = m_next_time;
    b.prev_id = parent;
    std::size_t weight = 0;
    std::uint64_t fee = 0;
    // The first two members take nothing from the pool, so their weight and fee stay 0.
    if (i + 1 == members.size())
    {
      std::uint64_t expected = 0;
      // This must come before the miner transaction is built, which needs the weight and fee set
      // here.
      if (!m_core->get_pool().fill_block_template(b, median, generated, weight, fee, expected, version, nullptr,
                                                  cryptonote::vorn_htp::subsidy(h + i)))
        throw std::runtime_error("the pool filled no template");
    }
    b.miner_tx = member_coinbase(h + i, median, generated, weight, fee, version, miner);
    // Fees are coins already in circulation, so they are taken off again: a subsidy of 100 with
    // fees of 5 pays out 105 but adds 100.
    generated += cryptonote::get_outs_money_amount(b.miner_tx) - fee;
  }
  // append_round does not set the clock, so the core judges the round by the time set here, unless
  // advance moves it in between.
  set_time(m_next_time);
  if (!cryptonote::vorn_htp::mine_regtest_round(members, db, m_next_time, 0, 0, 7))
    throw std::runtime_error("round at height " + std::to_string(h) + " not mined");
  return members;
}

void core_chain::append_round(const std::vector<cryptonote::block> &members)
{
  if (!m_core->get_blockchain_storage().append_vorn_round(members, {}))
    throw std::runtime_error("round at height " + std::to_string(height()) + " refused");
  // A chain with fixed spacing steps on from m_next_time and so keeps an advance made after
  // mining: mined at 1000, advanced by 50, it goes to 1230. A chain following the clock goes to
  // 1001 and catches up at the next round.
  m_next_time = m_options.follow_clock ? time_after(members.front().timestamp, round_spacing)
                                      : m_next_time + round_spacing;
}

void core_chain::add_template_block(const cryptonote::account_public_address &miner)
{
  catch_up_with_clock();
  set_time(m_next_time);
  cryptonote::block b;
  cryptonote::difficulty_type diff;
  std::uint64_t h = 0, reward = 0, seed_height = 0;
  crypto::hash seed_hash{};
  if (!m_core->get_block_template(b, miner, diff, h, reward, {}, seed_height, seed_hash))
    throw std::runtime_error("no block template");
  // The template may already carry a later time, which is kept. No nonce is searched for after
  // this change, as any hash meets a difficulty of 1.
  b.timestamp = std::max<std::uint64_t>(b.timestamp, m_next_time);
  cryptonote::block_verification_context bvc{};
  // Acceptance alone is not enough: a block taken onto a side branch would leave the height as it
  // was.
  if (!m_core->handle_block_found(b, bvc) || !bvc.m_added_to_main_chain)
    throw std::runtime_error("block at height " + std::to_string(h) + " refused");
  m_next_time = m_options.follow_clock ? time_after(b.timestamp, block_spacing) : m_next_time + block_spacing;
}

void core_chain::pop_to(std::uint64_t target)
{
  cryptonote::Blockchain &chain = m_core->get_blockchain_storage();
  std::uint64_t h = chain.get_current_blockchain_height();
  // A height of 1 is the genesis block alone, so a target of 0 is raised to it.
  if (target < 1)
    target = 1;
  if (h <= target)
    return;
  // Round chains pop whole rounds: down to the start of the round holding target.
  std::uint64_t count = h - target;
  // Rounds start at heights 1, 4, 7 and so on, so the height left must be one more than a multiple
  // of 3. From height 10 with a target of 6, the count grows from 4 to 6 and the chain ends at 4,
  // since block 6 belongs to the round from 4 to 6.
  if (m_options.mode != core_mode::testnet)
    while ((h - count - 1) % 3 != 0)
      ++count;
  if (!chain.pop_blocks(count))
    throw std::runtime_error("blocks could not be popped");
  const std::uint64_t spacing = m_options.mode == core_mode::testnet ? block_spacing : round_spacing;
  // The next time does not go back with the chain, so blocks mined after a pop are dated later
  // than the ones they replace. The caches need no clearing here, as sync_cache notices the new
  // top.
  m_next_time = std::max(m_next_time, time_after(chain.get_db().get_top_block_timestamp(), spacing));
}

void core_chain::sync_cache() const
{
  const cryptonote::BlockchainDB &db = m_core->get_blockchain_storage().get_db();
  const std::uint64_t h = db.height();
  const crypto::hash top = db.top_block_hash();
  // A block's hash fixes all blocks below it, so an equal top means that nothing read so far has
  // changed.
  if (top == m_cached_top)
    return;
  // A chain that only grew keeps what was read of it; any other change drops it all.
  const bool grew = m_cached_height > 0 && h > m_cached_height &&
                    db.get_block_hash_from_height(m_cached_height - 1) == m_cached_top;
  // Growth from height 10 to 13 is recognised by block 9 still having the cached top's hash. After
  // a pop and regrowth past 10, block 9 differs and everything is read anew.
  if (!grew)
  {
    m_blocks_cache.clear();
    m_outputs_cache.clear();
    m_ring_count = 0;
  }
  m_cached_top = top;
  m_cached_height = h;
}

std::uint64_t core_chain::height() const
{
  return m_core->get_current_blockchain_height();
}

const chain_block &core_chain::block_at(std::uint64_t h) const
{
  const cryptonote::BlockchainDB &db = m_core->get_blockchain_storage().get_db();
  if (h >= height())
    throw std::out_of_range("no block at height " + std::to_string(h));
  std::lock_guard<std::mutex> lock(m_cache_lock);
  sync_cache();
  // The cache's index is the height, so it may have no gaps: asking for block 50 first reads all
  // the blocks below it that are not cached yet.
  for (std::uint64_t at = m_blocks_cache.size(); at <= h; ++at)
  {
    std::vector<std::pair<cryptonote::blobdata, cryptonote::block>> blocks;
    std::vector<cryptonote::blobdata> txs;
    if (!m_core->get_blocks(at, 1, blocks, txs) || blocks.size() != 1)
      throw std::runtime_error("the store lost block " + std::to_string(at));
    chain_block b;
    b.blob = std::move(blocks[0].first);
    b.blk = std::move(blocks[0].second);
    b.id = db.get_block_hash_from_height(at);
    b.weight = db.get_block_weight(at);
    std::vector<std::uint64_t> indices;
    if (!m_core->get_tx_outputs_gindexs(cryptonote::get_transaction_hash(b.blk.miner_tx), indices))
      throw std::runtime_error("no output indices for a miner transaction");
    // The miner transaction's indices come first, so those of txs[i] are at output_indices[i + 1].
    b.output_indices.push_back(std::move(indices));
    for (const crypto::hash &txid : b.blk.tx_hashes)
    {
      std::vector<cryptonote::transaction> found;
      std::vector<crypto::hash> missed;
      if (!m_core->get_transactions({txid}, found, missed) || found.size() != 1)
        throw std::runtime_error("the store lost a transaction");
      b.tx_blobs.push_back(cryptonote::tx_to_blob(found[0]));
      b.txs.push_back(std::move(found[0]));
      if (!m_core->get_tx_outputs_gindexs(txid, indices))
        throw std::runtime_error("no output indices for a transaction");
      b.output_indices.push_back(std::move(indices));
    }
    // A block enters the cache only when complete. If a read above throws, the next call tries the
    // same height again.
    m_blocks_cache.push_back(std::move(b));
  }
  // Appending to a deque does not move its elements, so the reference holds while the chain grows,
  // until sync_cache or restart drops the cache.
  return m_blocks_cache[h];
}

std::int64_t core_chain::height_of(const crypto::hash &id) const
{
  std::uint64_t h = 0;
  if (!m_core->get_blockchain_storage().get_db().block_exists(id, &h))
    return -1;
  return static_cast<std::int64_t>(h);
}

std::uint8_t core_chain::version_at(std::uint64_t h) const
{
  return m_core->get_hard_fork_version(h);
}

std::uint64_t core_chain::output_count(std::uint64_t amount) const
{
  return m_core->get_blockchain_storage().get_db().get_num_outputs(amount);
}

std::uint64_t core_chain::ring_output_count() const
{
  const cryptonote::Blockchain &chain = m_core->get_blockchain_storage();
  const cryptonote::BlockchainDB &db = chain.get_db();
  // Unlocking is judged by the rules of the top block's version.
  const std::uint8_t version = version_at(height() - 1);
  std::lock_guard<std::mutex> lock(m_cache_lock);
  sync_cache();
  // Outputs of the newest coinbases stay locked while later transfers' are
  // not, so the count ends at the first locked output. A chain that only
  // grew unlocks more, never fewer: the scan goes on from the last count.
  const std::uint64_t n = db.get_num_outputs(0);
  // With outputs 0 to 7 unlocked, 8 locked and 9 unlocked, the count is 8: it can be used as an
  // upper bound for ring indices.
  while (m_ring_count < n &&
         chain.is_tx_spendtime_unlocked(db.get_output_key(0, m_ring_count, false).unlock_time, version))
    ++m_ring_count;
  return m_ring_count;
}

const chain_output *core_chain::output(std::uint64_t amount, std::uint64_t index) const
{
  const cryptonote::BlockchainDB &db = m_core->get_blockchain_storage().get_db();
  if (index >= db.get_num_outputs(amount))
    return nullptr;
  std::lock_guard<std::mutex> lock(m_cache_lock);
  sync_cache();
  const auto key = std::make_pair(amount, index);
  const auto it = m_outputs_cache.find(key);
  if (it != m_outputs_cache.end())
    return &it->second;
  const cryptonote::output_data_t data = db.get_output_key(amount, index);
  chain_output o;
  o.key = data.pubkey;
  // Outputs stored under amount 0 hide their amount and bring their own commitment; for a plain
  // amount it is computed from the amount itself.
  o.commitment = amount == 0 ? data.commitment : rct::zeroCommit(amount);
  o.height = data.height;
  o.txid = db.get_output_tx_and_index(amount, index).tx_hash;
  // Map entries stay in place when others are added, so the pointer holds until the cache is
  // dropped. The chain owns it.
  return &m_outputs_cache.emplace(key, o).first->second;
}
}  // namespace testnode
