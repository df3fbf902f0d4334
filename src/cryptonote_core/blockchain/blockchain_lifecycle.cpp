/*
 * Brings the chain object up over an opened store and takes it down again, with the locks, sync
 * settings and hard fork queries used in between. init picks the rules for the network, fills the
 * fork schedule, adds a genesis block to an empty store, starts the async worker and pops top
 * blocks whose version the schedule contradicts, then refreshes the values derived from the chain.
 * deinit stops the worker and deletes both the store and the hard fork object, so calls that reach
 * through either belong between the two. Where both locks are needed, the pool's comes before the
 * chain's.
 */
#include <chrono>
#include <cstdio>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/startup.h"
#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_basic/cryptonote_config.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/blockchain/chain_lock_order.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "cryptonote_core/log_categories.h"
#include "hardforks/hardforks.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// The age shown when the top block carries no timestamp.
constexpr std::time_t unstamped_epoch = 1397818133;

// Splits a number of seconds into days, hours, minutes and seconds by taking remainders. For
// 93784, one day leaves 7384, which is two hours, three minutes and four seconds: "d1.h2.m3.s4".
std::string age_text(std::uint64_t age)
{
  char buffer[64] = {0};
  std::snprintf(buffer, 63, "d%d.h%d.m%d.s%d", static_cast<int>(age / 86400), static_cast<int>(age % 86400 / 3600),
                static_cast<int>(age % 3600 / 60), static_cast<int>(age % 60));
  return buffer;
}
} // namespace

void lock_pool_then_chain(const tx_memory_pool &pool, std::recursive_mutex &chain)
{
  pool.lock();
  try
  {
    lock_chain_after_pool(chain);
  }
  catch (...)
  {
    // The pool lock has to be given back here: when this runs from the constructor of
    // pool_then_chain_lock, a throw means the object never existed and its destructor won't run.
    pool.unlock();
    throw;
  }
}

pool_then_chain_lock::pool_then_chain_lock(const tx_memory_pool &pool, std::recursive_mutex &chain)
  : pool(pool), chain(chain)
{
  lock_pool_then_chain(pool, chain);
}

pool_then_chain_lock::~pool_then_chain_lock()
{
  chain.unlock();
  pool.unlock();
}

// Keeps a reference to the pool, not a copy, so the pool must outlive the chain object. No store
// is attached until init.
Blockchain::Blockchain(tx_memory_pool &tx_pool) : m_tx_pool(tx_pool)
{
  MLOG_TRACE(blockchain_log, "Blockchain::Blockchain");
}

Blockchain::~Blockchain()
{
  // Covers an owner that never called deinit. After an explicit call the store and hard fork
  // pointers are already null, so this second run has nothing to close or delete.
  deinit();
}

bool Blockchain::init(BlockchainDB *db, network_type nettype, bool offline, const test_options *test_opts,
                      difficulty_type fixed_difficulty, const GetCheckpointsCallback &)
{
  MLOG_TRACE(blockchain_log, "Blockchain::init");
  // Later steps read test_opts without a null check whenever the network is FAKECHAIN, so that
  // pairing is settled before anything else.
  if (nettype == FAKECHAIN && !test_opts)
  {
    MLOG_ERROR(blockchain_log, "fake chain network type used without options");
    return false;
  }

  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);

  if (!db)
  {
    MLOG_ERROR(blockchain_log, "Attempted to init Blockchain with null DB");
    return false;
  }
  if (!db->is_open())
  {
    MLOG_ERROR(blockchain_log, "Attempted to init Blockchain with unopened DB");
    // An unopened store is deleted here, so the caller's pointer is dead after this refusal. The
    // refusal for missing options above leaves the store with the caller.
    delete db;
    return false;
  }
  // From here on the chain object owns the store: a later return of false leaves it in m_db, and
  // deinit closes and deletes it.
  m_db = db;
  m_vorn_replay_cache.attach(*m_db);

  // Null for any other kind of store. The test modes other than 0 and mainnet refuse that below;
  // the remaining cases go on without setting a policy.
  auto *lmdb = dynamic_cast<BlockchainLMDB *>(db);
  const std::uint32_t test_mode = test_opts ? test_opts->twem_test_mode : 0;
  if (test_opts)
  {
    if (test_mode != 0)
    {
      if (nettype != FAKECHAIN || !lmdb)
      {
        MLOG_ERROR(blockchain_log, "TWEM staking tests require FAKECHAIN with LMDB");
        return false;
      }
      if (test_mode == 1 && !offline)
      {
        MLOG_ERROR(blockchain_log, "Custom TWEM staking fixtures require offline mode");
        return false;
      }
    }
    // Mode 2 must come without a schedule and the other modes must bring one. This is what lets
    // the FAKECHAIN loop further down walk hard_forks without testing it for null.
    if ((test_mode == 2) != (test_opts->hard_forks == nullptr))
    {
      MLOG_ERROR(blockchain_log, "Network regtest uses the fixed TWEM fork schedule");
      return false;
    }
    // Any test options turn the network into FAKECHAIN, whatever the caller passed. Mode 0 leaves
    // both TWEM switches off, mode 1 turns on the branch alone, and modes 2 and 3 turn on branch
    // and staking.
    nettype = FAKECHAIN;
    m_twem_branch_enabled = test_mode != 0;
    m_twem_staking_enabled = test_mode == 2 || test_mode == 3;
  }
  else if (nettype == MAINNET)
  {
    if (!lmdb)
    {
      MLOG_ERROR(blockchain_log, "TWEM mainnet requires an LMDB policy store");
      return false;
    }
    m_twem_branch_enabled = true;
    m_twem_staking_enabled = true;
  }
  else
  {
    m_twem_branch_enabled = false;
    m_twem_staking_enabled = false;
  }

  m_nettype = nettype;
  if (lmdb)
  {
    switch (nettype)
    {
    case MAINNET:
      lmdb->set_mainnet_policy(true);
      break;
    case FAKECHAIN:
      // Works out as true for mode 0, where the branch is off, and for mode 3; modes 1 and 2 get
      // false.
      lmdb->set_mainnet_policy(!m_twem_branch_enabled || test_mode == 3);
      break;
    default:
      lmdb->set_mainnet_policy(false);
      break;
    }
  }
  m_offline = offline;
  m_fixed_difficulty = fixed_difficulty;

  // A hard fork object handed in through the other init overload is kept, and the schedule below
  // is added to it.
  if (!m_hardfork)
  {
    const std::uint64_t version_1_till = nettype == MAINNET   ? mainnet_hard_fork_version_1_till
                                         : nettype == TESTNET ? testnet_hard_fork_version_1_till
                                                              : 0;
    m_hardfork = new HardFork(*m_db, 1, version_1_till, 31557600, 15778800, 10080, 80);
  }
  if (test_mode == 2)
  {
    m_hardfork->add_fork(1, 0, 0, 1);
    m_hardfork->add_fork(16, 1, 0, 2);
    m_hardfork->add_fork(17, 10000, 0, 3);
  }
  else if (nettype == FAKECHAIN)
  {
    std::int64_t position = 1;
    // The list ends at an entry whose version is 0. Its entries carry no times, so their position
    // (1, 2, 3 and so on) stands in and keeps the order rising.
    for (const auto *fork = test_opts->hard_forks; fork->first != 0; ++fork, ++position)
      m_hardfork->add_fork(fork->first, fork->second, 0, position);
  }
  else
  {
    const hardfork_t *forks = nettype == TESTNET   ? testnet_hard_forks
                              : nettype == STAGENET ? stagenet_hard_forks
                                                    : mainnet_hard_forks;
    const std::size_t count = nettype == TESTNET   ? num_testnet_hard_forks
                              : nettype == STAGENET ? num_stagenet_hard_forks
                                                    : num_mainnet_hard_forks;
    for (std::size_t n = 0; n < count; ++n)
      m_hardfork->add_fork(forks[n].version, forks[n].height, forks[n].threshold, forks[n].time);
  }
  m_hardfork->init();
  m_db->set_hard_fork(m_hardfork);

  // Only an empty store gets a genesis block. The schedule is already in place by now, as adding a
  // block depends on it.
  if (m_db->height() == 0)
  {
    MLOG_INFO(blockchain_log, "Blockchain not loaded, generating genesis block.");
    const network_config &config = get_config(m_nettype);
    block genesis;
    generate_genesis_block(genesis, config.GENESIS_TX, config.GENESIS_NONCE);
    block_verification_context bvc{};
    db_wtxn_guard wtxn(*m_db);
    add_new_block(genesis, bvc);
    if (bvc.m_verification_failed)
    {
      MLOG_ERROR(blockchain_log, "Failed to add genesis block to blockchain");
      return false;
    }
  }

  if (nettype == TESTNET || nettype == STAGENET)
    m_db->fixup();

  {
    db_rtxn_guard rtxn(*m_db);
    const std::uint64_t top_timestamp = m_db->get_top_block_timestamp();
    const std::time_t now = chain_core_now();
    // A zero timestamp would give an age counted from 1970, so the fixed epoch replaces it.
    const std::time_t age = now - (top_timestamp ? static_cast<std::time_t>(top_timestamp) : unstamped_epoch);
    // A service stopped by an earlier deinit runs again only after a restart.
    m_async_service.restart();
    // The work guard keeps run() from returning while nothing is queued; without it the worker
    // thread would end as soon as it started. deinit drops the guard to let the thread finish.
    m_async_work_idle = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
        m_async_service.get_executor());
    m_async_pool.create_thread([this] { m_async_service.run(); });
    MLOG_INFO(blockchain_log,
              "Blockchain initialized. last block: "
                  << m_db->height() - 1 << ", " << age_text(static_cast<std::uint64_t>(age))
                  << " time ago, current difficulty: " << difficulty_text(get_difficulty_for_next_block()));
    rtxn.stop();
  }

  std::uint64_t popped = 0;
  // Walks down from the top until a block's version agrees with the schedule or the schedule asks
  // for version 1 or less. With the mode 2 schedule, a version 16 block on top at height 10000 is
  // popped because 17 starts there. A read-only store can't be popped, so the loop is skipped for
  // it.
  while (!m_db->is_read_only())
  {
    std::uint64_t top_height = 0;
    const crypto::hash top_id = m_db->top_block_hash(&top_height);
    const block top_block = m_db->get_top_block();
    const std::uint8_t ideal = m_hardfork->get_ideal_version(top_height);
    if (ideal <= 1 || ideal == top_block.major_version)
    {
      if (popped > 0)
        MLOG_INFO("global", "Initial popping done, top block: " << top_id << ", top height: " << top_height
                                                                << ", block version: "
                                                                << static_cast<unsigned>(top_block.major_version));
      break;
    }
    if (popped == 0)
      MLOG_INFO("global", "Current top block " << top_id << " at height " << top_height << " has version "
                                               << static_cast<unsigned>(top_block.major_version)
                                               << " which disagrees with the ideal version "
                                               << static_cast<unsigned>(ideal));
    // Logs progress on the first pop and then once per hundred.
    if (popped % 100 == 0)
      MLOG_INFO(blockchain_log, "Popping blocks... " << top_height);
    block popped_block;
    std::vector<transaction> popped_txs;
    pop_store_block(*m_db, popped_block, popped_txs);
    ++popped;
  }
  if (popped > 0)
  {
    // Blocks went away beneath values worked out earlier: the cached timestamps and difficulties
    // are marked for rebuilding, the fork state is recomputed from the new height, and the pool is
    // told the new top.
    m_timestamps_and_difficulties_height = 0;
    m_reset_timestamps_and_difficulties_height = true;
    m_hardfork->reorganize_from_chain_height(get_current_blockchain_height());
    std::uint64_t top_height = 0;
    const crypto::hash top_id = get_tail_id(top_height);
    m_tx_pool.on_blockchain_dec(top_height, top_id);
  }

  if (test_opts && test_opts->long_term_block_weight_window)
  {
    m_long_term_block_weights_window = test_opts->long_term_block_weight_window;
    // The rolling median is built for a fixed window size, so a changed window needs a new one.
    m_long_term_block_weights_cache_rolling_median =
        hoxa::misc_utils::rolling_median_t<std::uint64_t>(m_long_term_block_weights_window);
  }

  const std::pair<bool, std::uint64_t> checkpoints_ok = check_difficulty_checkpoints();
  if (!checkpoints_ok.first)
  {
    MLOG_ERROR(blockchain_log, "Difficulty drift detected!");
    // The second half of the result goes straight on as the argument for the recalculation, and is
    // used only when the check failed.
    recalculate_difficulties(checkpoints_ok.second);
  }

  {
    db_txn_guard txn(*m_db, m_db->is_read_only());
    update_next_cumulative_weight_limit();
  }

  if (m_hardfork->get_current_version() > 11)
  {
    // The store's height is that of the next block, so the seed chosen is the one that block will
    // need. A null id means there is no seed block to load.
    const crypto::hash seed_id = get_block_id_by_height(rx_seedheight(m_db->height()));
    if (seed_id != crypto::null_hash)
      rx_set_main_seedhash(seed_id.data, tools::get_max_concurrency());
  }
  return true;
}

// Lets the caller supply the hard fork object or receive the one init made. Either way deinit
// deletes it, so the caller must not, and hf must not be used after that. When init refuses early,
// hf can still come back null.
bool Blockchain::init(BlockchainDB *db, HardFork *&hf, network_type nettype, bool offline)
{
  if (hf)
    m_hardfork = hf;
  const bool res = init(db, nettype, offline, nullptr, 0, nullptr);
  if (!hf)
    hf = m_hardfork;
  return res;
}

bool Blockchain::reset_and_set_genesis_block(const block &b)
{
  MLOG_TRACE(blockchain_log, "Blockchain::reset_and_set_genesis_block");
  // Adding the block takes the pool lock: taken first here, as everywhere.
  const pool_then_chain_lock locks(m_tx_pool, m_blockchain_lock);
  m_reset_timestamps_and_difficulties_height = true;
  m_timestamps_and_difficulties_height = 0;
  // Template, store, replay cache and alternative blocks are all emptied before the new genesis
  // goes in, so nothing from the old chain is left to be read while it is added.
  invalidate_block_template_cache();
  m_db->reset();
  m_vorn_replay_cache.clear();
  m_db->drop_alt_blocks();
  m_hardfork->init();

  block_verification_context bvc{};
  db_wtxn_guard wtxn(*m_db);
  pool_supplement supplement;
  add_new_block(b, bvc, supplement);
  update_next_cumulative_weight_limit();
  wtxn.stop();
  // Success needs both flags: a block that passed verification but did not land on the main chain
  // counts as failure.
  return bvc.m_added_to_main_chain && !bvc.m_verification_failed;
}

bool Blockchain::deinit()
{
  MLOG_TRACE(blockchain_log, "Blockchain::deinit");
  MLOG_TRACE(blockchain_log, "Stopping blockchain read/write activity");
  // The order matters: the worker's run() returns only once the guard is gone, so joining first
  // would wait forever. Joining before the store is closed also means no queued work is still
  // using it.
  m_async_work_idle.reset();
  m_async_pool.join_all();
  m_async_service.stop();

  if (m_db)
  {
    try
    {
      m_db->close();
      MLOG_TRACE(blockchain_log, "Local blockchain read/write activity stopped successfully");
    }
    catch (const std::exception &e)
    {
      // A failed close is logged and not passed on, so the deletes below still happen and the
      // destructor doesn't throw.
      MLOG_ERROR(blockchain_log, "Error closing blockchain db: " << e.what());
    }
    catch (...)
    {
      MLOG_ERROR(blockchain_log,
                 "There was an issue closing/storing the blockchain, shutting down now to prevent issues!");
    }
  }
  // The cache was attached to the store in init, so it lets go before the store is deleted.
  m_vorn_replay_cache.detach();
  m_vorn_replay_cache.clear();
  delete m_hardfork;
  m_hardfork = nullptr;
  delete m_db;
  m_db = nullptr;
  return true;
}

// Takes the chain lock alone. A thread that needs the pool lock too must already hold it. The
// mutex is recursive, so nested calls on one thread work if each has its own unlock.
void Blockchain::lock()
{
  m_blockchain_lock.lock();
}

void Blockchain::unlock()
{
  m_blockchain_lock.unlock();
}

// Holds the store's synchronization lock, not the chain lock, for the length of the sync. Failures
// are logged and rethrown, so the return value is true whenever there is one.
bool Blockchain::store_blockchain()
{
  MLOG_TRACE(blockchain_log, "Blockchain::store_blockchain");
  const std::lock_guard<std::recursive_mutex> sync_lock(m_db->synchronization_lock());
  const auto start = std::chrono::steady_clock::now();
  try
  {
    m_db->sync();
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR(blockchain_log,
               "Error syncing blockchain db: " << e.what() << "-- shutting down now to prevent issues!");
    throw;
  }
  catch (...)
  {
    MLOG_ERROR(blockchain_log, "There was an issue storing the blockchain, shutting down now to prevent issues!");
    throw;
  }
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  if (m_show_time_stats)
    MLOG_INFO(blockchain_log, "Blockchain stored OK, took: " << took << " ms");
  return true;
}

void Blockchain::set_user_options(std::uint64_t maxthreads, bool sync_on_blocks, std::uint64_t sync_threshold,
                                  blockchain_db_sync_mode sync_mode, bool)
{
  // The default is stored as db_async plus a flag, and that flag is what later lets safesyncmode
  // change the mode.
  if (sync_mode == db_defaultsync)
  {
    m_db_default_sync = true;
    sync_mode = db_async;
  }
  m_db_sync_mode = sync_mode;
  m_db_sync_on_blocks = sync_on_blocks;
  m_db_sync_threshold = sync_threshold;
  m_max_prepare_blocks_threads = maxthreads;
}

void Blockchain::safesyncmode(bool onoff)
{
  // Only a mode left at its default follows the node's safe-sync switch.
  if (!m_db_default_sync)
    return;
  m_db->safesyncmode(onoff);
  // Switching off goes back to db_async, the same mode set_user_options puts in place of the
  // default.
  m_db_sync_mode = onoff ? db_nosync : db_async;
}

HardFork::State Blockchain::get_hard_fork_state() const
{
  return m_hardfork->get_state();
}

bool Blockchain::get_hard_fork_voting_info(std::uint8_t version, std::uint32_t &window, std::uint32_t &votes,
                                           std::uint32_t &threshold, std::uint64_t &earliest_height,
                                           std::uint8_t &voting) const
{
  return m_hardfork->get_voting_info(version, window, votes, threshold, earliest_height, voting);
}

// The same at every height and fork version.
std::uint64_t Blockchain::get_difficulty_target() const
{
  return 60;
}

void Blockchain::cancel()
{
  // Takes no lock, so it can be called while another thread holds the chain lock.
  m_cancel.store(true);
}

void Blockchain::set_enforce_dns_checkpoints(bool enforce)
{
  m_enforce_dns_checkpoints = enforce;
}

void Blockchain::invalidate_block_template_cache()
{
  MLOG_DEBUG(blockchain_log, "Invalidating block template cache");
  // Only the flag changes; the cached template stays in memory but no longer counts as valid.
  m_template_valid = false;
}
} // namespace cryptonote
