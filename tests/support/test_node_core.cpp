// The node's answers when the chain it serves is a real node core's: its
// pool, intake, spent lists, blocks, distributions, chain state and miner.
#include <limits>
#include <list>

#include "blockchain_db/blockchain_db.h"
#include "blockchain_db/lmdb/db_lmdb.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/node/cryptonote_core.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"
#include "cryptonote_core/staking/twem_staking_chain.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "cryptonote_basic/difficulty.h"
#include "cryptonote_basic/miner.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "rpc/core_rpc_bin_commands.h"
#include "rpc/core_rpc_json_commands.h"
#include "rpc/node_replies.h"
#include "support/core_chain.h"
#include "support/reply_difficulty.h"
#include "support/test_node.h"

namespace testnode
{
namespace ser = hoxa::serialization;

// A time set by the test wins over the core's clock. 0 counts as unset, so the clock cannot be
// pinned to 0; with neither a set time nor a core the answer is 0.
std::uint64_t test_node::node_time() const
{
  if (const std::uint64_t t = m_daemon_time)
    return t;
  if (m_core)
    return static_cast<std::uint64_t>(cryptonote::chain_core_now());
  return 0;
}

// response must point to a COMMAND_RPC_GET_BLOCKS_FAST response, as the cast is unchecked. When
// the core cannot give its pool, the reply's pool fields stay as the caller left them.
void test_node::fill_core_pool(std::uint64_t since, void *response)
{
  using cmd = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
  auto &resp = *static_cast<cmd::response *>(response);
  std::vector<std::pair<crypto::hash, cryptonote::tx_memory_pool::tx_details>> added;
  std::vector<crypto::hash> remaining, removed;
  bool incremental = false;
  if (!m_core->core().get_pool_info(static_cast<std::time_t>(since), false, m_pool_blob_limit, added, remaining,
                                    removed, incremental))
    return;
  // The extent tells the client how to read the lists: as changes since the given time, or as the
  // whole pool replacing what it knew.
  resp.pool_info_extent = incremental ? cmd::INCREMENTAL : cmd::FULL;
  for (auto &a : added)
    resp.added_pool_txs.push_back(cmd::pool_tx_info{a.first, std::move(a.second.blob), a.second.double_spend_seen});
  resp.remaining_added_pool_txids = std::move(remaining);
  resp.removed_pool_txids = std::move(removed);
}

// True only when the pool took the transaction. The verification flags are copied into the reply
// either way, so a refusal carries both the "Failed" status and its cause.
bool test_node::core_send(const std::string &blob, bool do_not_relay, void *response)
{
  auto &resp = *static_cast<cryptonote::COMMAND_RPC_SEND_RAW_TX::response *>(response);
  cryptonote::core &core = m_core->core();
  cryptonote::tx_verification_context tvc{};
  const cryptonote::relay_method method = do_not_relay ? cryptonote::relay_method::none
                                                       : cryptonote::relay_method::local;
  const bool handled = core.handle_incoming_tx(blob, tvc, method, false);
  // The intake passes over a transaction the chain already holds without a
  // flag; its key images are spent there, which is a double spend.
  if (handled && !tvc.m_verification_failed && !tvc.m_added_to_pool)
  {
    cryptonote::transaction tx;
    crypto::hash id{};
    // The parse has to come first because it fills id; when it fails, the chain is not asked about
    // an id that was never computed.
    tvc.m_double_spend = cryptonote::parse_and_validate_tx_from_blob(blob, tx, id) &&
                         core.get_blockchain_storage().have_tx(id);
  }
  resp.double_spend = tvc.m_double_spend;
  resp.invalid_input = tvc.m_invalid_input;
  resp.invalid_output = tvc.m_invalid_output;
  resp.too_big = tvc.m_too_big;
  resp.overspend = tvc.m_overspend;
  resp.fee_too_low = tvc.m_fee_too_low;
  resp.too_few_outputs = tvc.m_too_few_outputs;
  resp.low_mixin = tvc.m_low_mixin;
  resp.tx_extra_too_big = tvc.m_tx_extra_too_big;
  resp.nonzero_unlock_time = tvc.m_nonzero_unlock_time;
  // Being handled without a failure is not enough. A transaction already in the chain has handled
  // true and m_verification_failed false, yet was not added, so it is refused here as a "double
  // spend".
  if (!handled || tvc.m_verification_failed || !tvc.m_added_to_pool)
  {
    resp.status = "Failed";
    // Only the first matching cause is named, double spend before low fee; the other flags are
    // still readable in the reply.
    if (resp.reason.empty())
      resp.reason = tvc.m_double_spend ? "double spend" : tvc.m_fee_too_low ? "fee too low" : "verification failed";
    return false;
  }
  resp.not_relayed = do_not_relay;
  // A node with peers would broadcast it now; that makes it public and minable.
  if (!do_not_relay)
    core.on_transactions_relayed(hoxa::span<const cryptonote::blobdata>(&blob, 1), cryptonote::relay_method::broadcast);
  return true;
}

// Appends one status for each image, in the order given: 1 spent in the chain, 2 spent in the
// pool, 0 unspent. The chain is looked at first, so an image found in both reports 1.
void test_node::core_key_images(const std::vector<crypto::key_image> &images, std::vector<int> &status) const
{
  const cryptonote::core &core = m_core->core();
  std::vector<bool> chain_spent, pool_spent;
  core.are_key_images_spent(images, chain_spent);
  core.are_key_images_spent_in_pool(images, pool_spent);
  // at() throws if the core answered with fewer flags than there are images, instead of reading
  // past the end.
  for (std::size_t i = 0; i < images.size(); ++i)
    status.push_back(chain_spent.at(i) ? 1 : pool_spent.at(i) ? 2 : 0);
}

bool test_node::core_pool_tx(const crypto::hash &id, std::string &blob, bool &double_spend_seen,
                             std::uint64_t &received) const
{
  std::vector<std::pair<crypto::hash, cryptonote::tx_memory_pool::tx_details>> txs;
  // A single id is asked for, so the first entry is the answer. On false the output arguments are
  // left untouched.
  if (!m_core->core().get_pool_transactions_info({id}, txs, false) || txs.empty())
    return false;
  blob = txs[0].second.blob;
  double_spend_seen = txs[0].second.double_spend_seen;
  received = static_cast<std::uint64_t>(txs[0].second.receive_time);
  return true;
}

namespace
{
// Room for the key-value framing of a block entry and its index lists.
std::size_t entry_size(const cryptonote::block_complete_entry &e, std::size_t output_lists)
{
  // An estimate for the budget, not the exact encoded size. A 1000-byte block with two 2000-byte
  // transactions comes with output_lists 3: 1000 + 128 + 16 * 4 = 1192, and each transaction adds
  // 2064, giving 5320.
  std::size_t size = e.block.size() + 128 + 16 * (output_lists + 1);
  for (const cryptonote::tx_blob_entry &t : e.txs)
    size += t.blob.size() + 64;
  return size;
}
}  // namespace

// Finds where the client's history meets the chain, then packs blocks from there until the byte
// budget is used up. Blocks and output_indices grow together, so entry i of one belongs to entry i
// of the other. False can also come midway, when output indices are lacking, and response is then
// partly filled.
bool test_node::core_blocks(const void *request, void *response)
{
  using cmd = cryptonote::COMMAND_RPC_GET_BLOCKS_FAST;
  const auto &req = *static_cast<const cmd::request *>(request);
  auto &resp = *static_cast<cmd::response *>(response);
  const cryptonote::core &core = m_core->core();
  const cryptonote::BlockchainDB &db = core.get_blockchain_storage().get_db();
  std::list<crypto::hash> history(req.block_ids.begin(), req.block_ids.end());
  // No history: the start height alone, counted from the genesis.
  if (history.empty())
    history.push_back(core.get_block_id_by_height(0));
  std::vector<cryptonote::Blockchain::block_supplement_entry> found;
  std::uint64_t total = 0, start = 0;
  // A request without a count gets at most 10000 blocks.
  const std::size_t max_count = req.max_block_count ? static_cast<std::size_t>(req.max_block_count) : 10000;
  // The last limit is left wide open, because the loop below does its own cutting by
  // m_blocks_budget.
  if (!core.find_blockchain_supplement(req.start_height, history, found, total, start, req.prune, true, max_count,
                                       std::numeric_limits<std::size_t>::max()))
    return false;
  resp.current_height = total;
  resp.start_height = start;
  // The wallet's own top block comes back first; one new block always follows
  // it, or a wallet behind a big block would never get past it.
  const bool from_history = req.start_height == 0 && !req.block_ids.empty();
  // With start 99 and total 101, block 100 is new, so two blocks must go out. With start 100 the
  // client already has the top and one is enough.
  const std::size_t at_least = from_history && start + 1 < total ? 2 : 1;
  const std::size_t budget = m_blocks_budget;
  std::size_t size = 0;
  for (std::size_t i = 0; i < found.size(); ++i)
  {
    auto &[head, txs] = found[i];
    const std::uint64_t h = start + i;
    cryptonote::block_complete_entry e;
    // Blobs are moved out of found, which is local and not read again for this block; head.second,
    // the hash, stays usable below.
    e.block = std::move(head.first);
    e.block_weight = db.get_block_weight(h);
    e.pruned = req.prune;
    for (auto &[id, blob] : txs)
    {
      cryptonote::tx_blob_entry t;
      t.blob = std::move(blob);
      // The prunable hash is looked up only for pruned replies, and the null hash stands in where
      // the database has none.
      if (req.prune && !db.get_prunable_tx_hash(id, t.prunable_hash))
        t.prunable_hash = crypto::null_hash;
      e.txs.push_back(std::move(t));
    }
    // Measured from e, since the blobs have left txs by now; the number of entries in txs is
    // unchanged by the moves. The extra one is the miner transaction's index list.
    const std::size_t this_size = entry_size(e, txs.size() + 1);
    // The budget counts only once at_least blocks are in. With a budget of 1000 and at_least 1,
    // blocks of 700 and 400 give one block, as 1100 is too much, while a first block of 5000 still
    // goes out alone.
    if (resp.blocks.size() >= at_least && size + this_size > budget)
      break;
    size += this_size;
    std::vector<std::vector<std::uint64_t>> indices;
    // Asks for the miner transaction, named by head.second, and the block's other transactions
    // after it. Any other number of lists would pair indices with the wrong transactions, so it
    // ends the reply.
    if (!core.get_tx_outputs_gindexs(head.second, txs.size() + 1, indices) || indices.size() != txs.size() + 1)
      return false;
    cmd::block_output_indices idx;
    // The miner's list is the first one; starting at 1 leaves it out when the client asked for no
    // miner transaction, and list 0 then belongs to the first ordinary transaction.
    for (std::size_t k = req.no_miner_tx ? 1 : 0; k < indices.size(); ++k)
      idx.indices.push_back(cmd::tx_output_indices{std::move(indices[k])});
    resp.blocks.push_back(std::move(e));
    resp.output_indices.push_back(std::move(idx));
  }
  return true;
}

// The core gives running totals, which are passed on as they are or turned into per-block counts.
// entry must point to a distribution record; it is written only after the last check, so false
// leaves it untouched.
bool test_node::core_distribution(std::uint64_t amount, std::uint64_t from, std::uint64_t to, bool cumulative_asked,
                                  void *entry)
{
  using cmd = cryptonote::COMMAND_RPC_GET_OUTPUT_DISTRIBUTION;
  auto &d = *static_cast<cmd::distribution *>(entry);
  const cryptonote::core &core = m_core->core();
  const std::uint64_t top = core.get_current_blockchain_height() - 1;
  // "to_height" 0 is the top here; the core reads 0 as its own rule.
  const std::uint64_t last = to && to < top ? to : top;
  std::uint64_t start = 0, base = 0;
  std::vector<std::uint64_t> cumulative;
  // Clear amounts come back counted from the asked height with those below
  // folded in: ask from 0 and cut, so the base stays apart.
  const std::uint64_t ask_from = amount ? 0 : from;
  if (!core.get_output_distribution(amount, ask_from, last, start, cumulative, base))
    return false;
  if (amount)
  {
    // Having asked from 0, a position in cumulative is a height. The range may not begin before
    // the asked height.
    start = std::max(start, from);
    // Keeps both ends of the cut inside the vector: an empty range or a last height beyond the
    // data is answered with false.
    if (start > last || last >= cumulative.size())
      return false;
    // The base is the total just below the first height. For totals 2, 5, 5, 9 with start 1 and
    // last 3, base is 2 and the cut is 5, 5, 9.
    base = start ? cumulative[start - 1] : 0;
    cumulative = std::vector<std::uint64_t>(cumulative.begin() + static_cast<std::ptrdiff_t>(start),
                                            cumulative.begin() + static_cast<std::ptrdiff_t>(last + 1));
  }
  d.amount = amount;
  d.start_height = start;
  d.base = base;
  if (cumulative_asked)
    d.distribution = std::move(cumulative);
  else
  {
    // Starting from base keeps earlier outputs out of the first count: base 2 with totals 5, 5, 9
    // gives 3, 0, 4, and base plus all counts is the last total again.
    std::uint64_t before = base;
    for (const std::uint64_t c : cumulative)
    {
      d.distribution.push_back(c - before);
      before = c;
    }
  }
  return true;
}
// Writes only the fields the core knows; the rest of the reply keeps what the caller put there.
void test_node::core_info(void *response)
{
  auto &resp = *static_cast<cryptonote::COMMAND_RPC_GET_INFO::response *>(response);
  cryptonote::core &core = m_core->core();
  cryptonote::Blockchain &chain = core.get_blockchain_storage();
  const cryptonote::BlockchainDB &db = chain.get_db();
  const std::uint64_t height = core.get_current_blockchain_height();
  const cryptonote::difficulty_type next = chain.get_difficulty_for_next_block();
  // height is a count of blocks, so the top block sits at height - 1.
  const cryptonote::difficulty_type cumulative = db.get_block_cumulative_difficulty(height - 1);
  resp.height = height;
  // The target is never reported below the node's own height, even if the core's target is lower.
  resp.target_height = std::max(core.get_target_blockchain_height(), height);
  set_difficulties(resp, next, cumulative);
  resp.target = chain.get_difficulty_target();
  // Takes off one miner transaction per block: 25 transactions in 10 blocks are reported as 15.
  resp.tx_count = core.get_blockchain_total_transactions() - height;
  resp.tx_pool_size = core.get_pool_transactions_count();
  resp.alt_blocks_count = core.get_alternative_blocks_count();
  // The older size fields carry the weight values too, so clients reading either name see the same
  // limit.
  resp.block_size_limit = resp.block_weight_limit = chain.get_current_cumulative_block_weight_limit();
  resp.block_size_median = resp.block_weight_median = chain.get_current_cumulative_block_weight_median();
  // Goes through node_time, so a time set by the test shows here as well.
  resp.adjusted_time = node_time();
  resp.start_time = static_cast<std::uint64_t>(core.get_start_time());
  resp.free_space = core.get_free_space();
  resp.offline = core.offline();
  resp.database_size = db.get_database_size();
  resp.synchronized = core.is_synchronized();
}

// Reports on the asked version, or on the top block's when asked is 0. resp.version is the current
// version in both cases, not the one asked about.
bool test_node::core_hard_fork_info(std::uint8_t asked, void *response)
{
  auto &resp = *static_cast<cryptonote::COMMAND_RPC_HARD_FORK_INFO::response *>(response);
  const cryptonote::core &core = m_core->core();
  const cryptonote::Blockchain &chain = core.get_blockchain_storage();
  const std::uint8_t current = core.get_hard_fork_version(core.get_current_blockchain_height() - 1);
  const std::uint8_t version = asked ? asked : current;
  resp.version = current;
  // With 16 current, asking about 15 or 16 gives true and asking about 17 gives false.
  resp.enabled = version <= current;
  resp.state = chain.get_hard_fork_state();
  return chain.get_hard_fork_voting_info(version, resp.window, resp.votes, resp.threshold, resp.earliest_height,
                                         resp.voting);
}

bool test_node::core_histogram(const void *request, void *response)
{
  using cmd = cryptonote::COMMAND_RPC_GET_OUTPUT_HISTOGRAM;
  const auto &req = *static_cast<const cmd::request *>(request);
  auto &resp = *static_cast<cmd::response *>(response);
  try
  {
    const auto counts = m_core->core().get_blockchain_storage().get_output_histogram(req.amounts, req.unlocked,
                                                                                     req.recent_cutoff, req.min_count);
    for (const auto &[amount, c] : counts)
    {
      const auto &[total, unlocked, recent] = c;
      // The limits apply to the count the client asked for, unlocked outputs or all of them. A
      // max_count of 0 means no upper limit; with limits 3 and 10, an amount with 12 outputs is
      // left out.
      const std::uint64_t n = req.unlocked ? unlocked : total;
      if (n >= req.min_count && (!req.max_count || n <= req.max_count))
        resp.histogram.push_back(cmd::entry{amount, total, unlocked, recent});
    }
  }
  catch (const std::exception &)
  {
    // A lookup that throws becomes a plain false, so the exception does not travel up into the
    // request handling.
    return false;
  }
  return true;
}

void test_node::core_backlog(void *response)
{
  auto &resp = *static_cast<cryptonote::COMMAND_RPC_GET_TRANSACTION_POOL_BACKLOG::response *>(response);
  m_core->core().get_txpool_backlog(resp.backlog);
}

// False means the path is none of the three mining routes, and r is then untouched. Failures are
// told in the status text of the body; the HTTP code is not changed here. A status other than "OK"
// is echoed and keeps the miner from being started or stopped.
bool test_node::core_mining_route(const std::string &path, const std::string &body, const std::string &status,
                                  reply &r)
{
  cryptonote::core &core = m_core->core();
  cryptonote::miner &miner = core.get_miner();
  if (path == "/start_mining")
  {
    cryptonote::COMMAND_RPC_START_MINING::request req;
    cryptonote::COMMAND_RPC_START_MINING::response resp;
    resp.status = status;
    cryptonote::address_parse_info info;
    // The checks run in this order because info is filled by the address parse. A body that is not
    // readable gets the same answer as a wrong address.
    if (!ser::load_t_from_json(req, body) ||
        !cryptonote::get_account_address_from_str(info, core.get_nettype(), req.miner_address))
      resp.status = "Failed, wrong address";
    else if (info.is_subaddress)
      resp.status = "Mining to subaddress isn't supported yet";
    else if (status == "OK" && !miner.start(info.address, static_cast<std::size_t>(req.threads_count),
                                            req.do_background_mining, req.ignore_battery))
      resp.status = "Failed, mining not started";
    ser::store_t_to_json(resp, r.body);
  }
  else if (path == "/stop_mining")
  {
    cryptonote::COMMAND_RPC_STOP_MINING::response resp;
    resp.status = status;
    if (status == "OK" && !miner.stop())
      resp.status = "Failed, mining not stopped";
    ser::store_t_to_json(resp, r.body);
  }
  else if (path == "/mining_status")
  {
    cryptonote::COMMAND_RPC_MINING_STATUS::response resp;
    resp.status = status;
    resp.active = miner.is_mining();
    resp.is_background_mining_enabled = miner.get_is_background_mining_enabled();
    resp.bg_idle_threshold = miner.get_idle_threshold();
    resp.bg_min_idle_seconds = static_cast<std::uint8_t>(miner.get_min_idle_seconds());
    resp.bg_ignore_battery = miner.get_ignore_battery();
    resp.bg_target = miner.get_mining_target();
    // Speed, threads and address are filled only while mining; an idle miner leaves them at their
    // defaults.
    if (resp.active)
    {
      resp.speed = miner.get_speed();
      resp.threads_count = miner.get_threads_count();
      resp.address = cryptonote::get_account_address_as_str(core.get_nettype(), false, miner.get_mining_address());
    }
    cryptonote::Blockchain &chain = core.get_blockchain_storage();
    const cryptonote::difficulty_type next = chain.get_difficulty_for_next_block();
    resp.pow_algorithm = "RandomX";
    resp.block_target = static_cast<std::uint32_t>(chain.get_difficulty_target());
    const std::uint64_t top = core.get_current_blockchain_height() - 1;
    // The reward is read from the top block itself, as the sum its miner transaction pays out, not
    // computed for the next block.
    resp.block_reward = cryptonote::get_outs_money_amount(m_chain.block_at(top).blk.miner_tx);
    resp.difficulty = static_cast<std::uint64_t>(next);
    // Holds the bits above the low 64, so it is 0 while the difficulty is below 2^64;
    // wide_difficulty carries the whole value as text.
    resp.difficulty_top64 = static_cast<std::uint64_t>(next >> 64);
    resp.wide_difficulty = cryptonote::hex(next);
    ser::store_t_to_json(resp, r.body);
  }
  else
    return false;
  return true;
}
// Sets chain_time whether or not a stake is found, since the client needs the clock either way.
// Without a record the remaining fields keep their defaults.
void test_node::core_stake(const crypto::hash &txid, std::uint64_t index, void *response)
{
  namespace ts = cryptonote::twem_staking;
  auto &resp = *static_cast<cryptonote::COMMAND_RPC_GET_TWEM_STAKE::response *>(response);
  cryptonote::BlockchainDB &db = m_core->core().get_blockchain_storage().get_db();
  // The clock a claim sent now is judged by: the next block's.
  try
  {
    resp.chain_time = ts::chain_funding_view(db).chain_time();
  }
  catch (const std::exception &)
  {
    // When the funding view cannot give a time, the top block's timestamp stands in, so the
    // request still gets an answer.
    resp.chain_time = db.get_top_block_timestamp();
  }
  const auto *store = dynamic_cast<const cryptonote::BlockchainLMDB *>(&db);
  ts::stake_record record;
  // The stake records are read through the LMDB store, so any other database type ends here as not
  // found.
  if (!store || !ts::native_chain_writer::lookup_claim(*store, txid, index, record))
    return;
  resp.found = true;
  resp.principal_atomic = std::to_string(record.principal);
  resp.agreed_reward_atomic = std::to_string(record.reward);
  resp.opened_height = db.get_tx_block_height(txid);
  resp.opened_at = record.opened_at;
  resp.unlock_at = record.unlock_at;
  resp.term_days = record.term_days;
  resp.settled = record.settled;
  // Needs chain_time from above. With unlock_at 1000 the reward is claimable from chain time 1000
  // on, not at 999, and no longer once the stake is settled.
  resp.reward_claimable = !record.settled && resp.chain_time >= record.unlock_at;
}

void test_node::core_staking_info(void *response)
{
  auto &resp = *static_cast<cryptonote::COMMAND_RPC_GET_INFO::response *>(response);
  const cryptonote::core &core = m_core->core();
  const std::uint64_t height = core.get_current_blockchain_height();
  // The height is a block count and so also the next block's height: with the top at 100 it is
  // 101. Staking is thus reported as the next block will see it, turning active one block before
  // the first staking block exists.
  const std::uint8_t next = core.get_ideal_hard_fork_version(height);
  resp.twem_staking_active = core.get_blockchain_storage().allows_twem_staking_pool(next);
  resp.vorn_staking_activation_height =
      core.get_earliest_ideal_height_for_version(cryptonote::twem_staking::first_staking_version);
  // The core runs the main network's first consensus rules; the other
  // networks report none.
  resp.vorn_rules_version = core.get_nettype() == cryptonote::MAINNET ? 1 : 0;
}
}  // namespace testnode
