/*
 * Gives the staking rules a fixed view of the parent chain: its height, tip, genesis and a clock
 * computed from block timestamps. The view opens a database read guard and takes these values
 * once; later queries confirm that the thread, the guard and the tip are unchanged. Its ledger
 * answers output and key image queries through weak references, so it stops working once the view
 * closes. Store records that contradict their transaction raise DB_ERROR, while an unknown output
 * index simply returns false.
 */
#include "cryptonote_core/staking/twem_staking_chain.h"

#include <algorithm>
#include <cstring>

#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "ringct/rctOps.h"

namespace cryptonote::twem_staking
{
namespace
{
constexpr std::size_t clock_window = 60;
constexpr std::uint64_t median_lead = 1830;
constexpr std::uint64_t newest_lead = 60;
using config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE;
// Unlock times up to this value are read as block heights, larger ones as seconds.
constexpr std::uint64_t max_height_unlock = 499999999;

[[noreturn]] void fail(const char *message) { throw DB_ERROR(message); }

bool same_key(const void *a, const void *b) { return std::memcmp(a, b, 32) == 0; }

// Reads one amount-0 output and checks the store against its transaction.
bool read_funding_output(const chain_funding_view::state &s, std::uint64_t index, funding_output &out)
{
  // The view is checked before the reads and again after them, so an answer assembled from several
  // lookups belongs to a single parent. The result is filled in only after the second check.
  s.check();
  if (index >= s.db.get_num_outputs(0))
    return false;
  const output_data_t record = s.db.get_output_key(0, index, true);
  const tx_out_index where = s.db.get_output_tx_and_index(0, index);
  const transaction tx = s.db.get_pruned_tx(where.tx_hash);
  if (where.index >= tx.vout.size() || s.db.get_tx_block_height(where.tx_hash) != record.height ||
      record.unlock_time != tx.unlock_time)
    fail("Inconsistent native funding output origin");

  const tx_out &o = tx.vout[where.index];
  const crypto::public_key *key = nullptr;
  bool staked = false;
  if (const auto *s_out = std::get_if<txout_to_stake>(&o.target))
  {
    staked = true;
    key = &s_out->key;
  }
  else if (const auto *k = std::get_if<txout_to_key>(&o.target))
    key = &k->key;
  else if (const auto *t = std::get_if<txout_to_tagged_key>(&o.target))
    key = &t->key;
  else
    fail("Unsupported canonical funding output type");
  if (!same_key(key->data, record.pubkey.data))
    fail("Inconsistent native funding output key");

  // Coinbase and version 3 outputs show their amount, so their commitment is recomputed from it.
  // Other outputs hide it, and the stored commitment must equal the one in the transaction's
  // RingCT data.
  const bool transparent =
      (tx.vin.size() == 1 && std::holds_alternative<txin_gen>(tx.vin[0])) || tx.version == 3;
  if (transparent)
  {
    const rct::key expected = rct::zeroCommit(o.amount);
    if (!same_key(expected.bytes, record.commitment.bytes))
      fail("Inconsistent transparent native funding commitment");
  }
  else if (where.index >= tx.rct_signatures.outPk.size() ||
           !same_key(tx.rct_signatures.outPk[where.index].mask.bytes, record.commitment.bytes))
  {
    fail("Inconsistent confidential native funding commitment");
  }

  // A stake output is reported as locked whatever its age, because its key and commitment would
  // otherwise make it look like ordinary funding.
  const bool unlocked =
      !staked && canonical_funding_unlocked(record.height, record.unlock_time, s.height, s.chain_time);
  s.check();
  out.key = record.pubkey;
  out.commitment = record.commitment;
  out.unlocked = unlocked;
  out.staked = staked;
  return true;
}

// A strong hold on the view's state for one ledger query.
std::shared_ptr<chain_funding_view::state> hold(const std::weak_ptr<chain_funding_view::state> &weak)
{
  auto strong = weak.lock();
  if (!strong)
    fail("Expired native staking chain view");
  return strong;
}
}  // namespace

// Derives the clock from exactly 60 timestamps, in any order, as the smaller of median + 1830 and
// newest + 60. For stamps 0, 60, up to 3540 the middle pair is 1740 and 1800, the median 1770, and
// both sides give 3600. If the newest were 9999 instead, the median side would still hold the
// clock at 3600.
bool deterministic_parent_time(const std::vector<std::uint64_t> &timestamps, std::uint64_t &out)
{
  if (timestamps.size() != clock_window)
    return false;
  std::vector<std::uint64_t> sorted(timestamps);
  std::sort(sorted.begin(), sorted.end());
  const std::uint64_t lo = sorted[29], hi = sorted[30];
  // Halving the difference avoids the overflow that lo + hi could cause.
  const std::uint64_t median = lo + (hi - lo) / 2;
  const std::uint64_t newest = sorted.back();
  if (median > UINT64_MAX - median_lead || newest > UINT64_MAX - newest_lead)
    return false;
  out = std::min(median + median_lead, newest + newest_lead);
  return true;
}

bool canonical_funding_unlocked(std::uint64_t output_height, std::uint64_t unlock_time, std::uint64_t view_height,
                                std::uint64_t chain_time)
{
  // The first comparison must precede the subtraction, which would wrap for an output at or above
  // the view height.
  if (output_height >= view_height || view_height - output_height < CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE)
    return false;
  if (unlock_time <= max_height_unlock)
    return unlock_time <= view_height;
  // A time lock opens up to 60 seconds early: at chain time 600000000, an unlock time of 600000060
  // passes and 600000061 does not. Testing chain_time first keeps the subtraction from wrapping.
  return chain_time >= unlock_time || unlock_time - chain_time <= newest_lead;
}

chain_funding_view::state::state(BlockchainDB &db)
  : db(db), read_guard(std::make_unique<db_rtxn_guard>(db)), owner_thread(std::this_thread::get_id())
{
  // The read guard is already open here, so height, tip, genesis and timestamps come from one
  // snapshot. Fewer than 60 blocks cannot feed the clock and would make the loop's start wrap
  // below zero.
  height = db.height();
  if (height < clock_window)
    fail("Insufficient parent history for native staking clock");
  tip = db.top_block_hash();
  genesis = db.get_block_hash_from_height(0);
  std::vector<std::uint64_t> timestamps;
  timestamps.reserve(clock_window);
  for (std::uint64_t h = height - clock_window; h < height; ++h)
    timestamps.push_back(db.get_block_timestamp(h));
  if (!deterministic_parent_time(timestamps, chain_time))
    fail("Native staking parent clock overflow");
}

void chain_funding_view::state::check() const
{
  // The thread test comes first so that a call from another thread fails before it touches the
  // guard or the database.
  if (std::this_thread::get_id() != owner_thread)
    fail("Cross-thread native staking chain view");
  if (!read_guard)
    fail("Closed native staking chain view");
  if (db.height() != height || db.top_block_hash() != tip)
    fail("Native staking parent changed inside validation view");
}

chain_funding_view::chain_funding_view(BlockchainDB &db) : m_state(std::make_shared<state>(db)) {}

chain_funding_view::~chain_funding_view() { close(); }

void chain_funding_view::close()
{
  if (!m_state)
    return;
  // The guard is taken out of the state before the state is released. A query still holding the
  // state then finds no guard and fails in check, instead of keeping the read transaction open.
  // Closing twice is harmless, as the second call finds no state.
  std::unique_ptr<db_rtxn_guard> guard = std::move(m_state->read_guard);
  guard.reset();
  m_state.reset();
}

const chain_funding_view::state &chain_funding_view::open_state() const
{
  if (!m_state)
    fail("Closed chain view");
  m_state->check();
  return *m_state;
}

std::uint64_t chain_funding_view::height() const { return open_state().height; }
std::uint64_t chain_funding_view::chain_time() const { return open_state().chain_time; }
crypto::hash chain_funding_view::tip() const { return open_state().tip; }
crypto::hash chain_funding_view::genesis() const { return open_state().genesis; }

funding_ledger chain_funding_view::ledger() const
{
  // Called for its checks alone, so that a closed or stale view cannot hand out a ledger.
  open_state();
  // The callbacks hold weak references so that a ledger that outlives the view does not keep its
  // state alive; such a call throws from hold.
  const std::weak_ptr<state> weak = m_state;
  funding_ledger l;
  l.read_output = [weak](std::uint64_t index, funding_output &out) {
    const auto s = hold(weak);
    return read_funding_output(*s, index, out);
  };
  l.key_image_spent = [weak](const crypto::key_image &image) {
    const auto s = hold(weak);
    s->check();
    const bool spent = s->db.has_key_image(image);
    s->check();
    return spent;
  };
  return l;
}

context chain_funding_view::candidate_context(network_type network, std::uint8_t version) const
{
  const state &s = open_state();
  const network_config &cfg = get_config(network);
  // Rebuilds the genesis block from the network's configuration and compares hashes, so a database
  // of one network cannot be validated under another network's rules.
  block genesis_block;
  if (!generate_genesis_block(genesis_block, cfg.GENESIS_TX, cfg.GENESIS_NONCE) ||
      get_block_hash(genesis_block) != s.genesis)
    fail("Native funding view network/genesis mismatch");
  return make_context(network, s.genesis, version, s.chain_time);
}
}  // namespace cryptonote::twem_staking
