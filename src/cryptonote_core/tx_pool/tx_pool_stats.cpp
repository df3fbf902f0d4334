/*
 * Sums up the pool for a query: counts, weights, fees and a histogram of how long transactions
 * have waited. One walk over the rows the caller may see fills the totals and a table of ages,
 * which then feeds the histogram. From 50 transactions up, the oldest 2% are set apart in the last
 * of ten buckets; a smaller pool spreads its whole age range evenly. Both locks are held
 * throughout, so the count and the walk see the same pool.
 */
#include <algorithm>
#include <map>
#include <utility>

#include "cryptonote_core/blockchain/blockchain_clock.h"
#include "cryptonote_core/tx_pool/tx_pool_internal.h"
#include "cryptonote_core/tx_pool/tx_pool_records.h"
#include "hoxa/misc_utils.h"

namespace cryptonote
{
namespace
{
constexpr std::uint64_t histogram_buckets = 10;

// Transactions and their weight per age in seconds.
using age_table = std::map<std::uint64_t, std::pair<std::uint32_t, std::uint64_t>>;

// A receive time after now (the clock stepped back) wraps its age; such an
// age may not put a bucket past the list.
std::size_t bucket_of(std::uint64_t age, std::uint64_t buckets, std::uint64_t delta)
{
  // Taking 1 off keeps an age equal to delta in the last bucket: with 9 buckets and a delta of
  // 100, age 100 gives 899 / 100 = 8. The age must be at least 1, or the subtraction wraps.
  return static_cast<std::size_t>(std::min((age * buckets - 1) / delta, buckets - 1));
}

void add_to(txpool_histo &bucket, const age_table::value_type &entry)
{
  bucket.tx_count += entry.second.first;
  bucket.total_weight += entry.second.second;
}
} // namespace

void tx_memory_pool::get_transaction_stats(txpool_stats &stats, bool include_sensitive) const
{
  const std::lock_guard<std::recursive_mutex> lock(m_transactions_lock);
  const chain_lock_scope chain_lock(m_blockchain);
  const std::uint64_t now = static_cast<std::uint64_t>(chain_core_now());
  stats.tx_count = static_cast<std::uint32_t>(m_blockchain.get_txpool_tx_count(include_sensitive));
  std::vector<std::uint32_t> weights;
  weights.reserve(stats.tx_count);
  age_table ages;
  m_blockchain.for_all_txpool_txes(
      [&](const crypto::hash &, const txpool_tx_meta_t &meta, const blobdata_ref *) {
        const std::uint64_t weight = meta.weight;
        weights.push_back(static_cast<std::uint32_t>(weight));
        stats.total_weight += weight;
        if (stats.min_weight == 0 || weight < stats.min_weight)
          stats.min_weight = static_cast<std::uint32_t>(weight);
        if (weight > stats.max_weight)
          stats.max_weight = static_cast<std::uint32_t>(weight);
        if (!meta.relayed)
          ++stats.not_relayed_count;
        stats.total_fee += meta.fee;
        if (stats.oldest_receive_time == 0 || meta.received_time < stats.oldest_receive_time)
          stats.oldest_receive_time = meta.received_time;
        if (meta.received_time < now - 600)
          ++stats.older_than_10_min_count;
        if (meta.last_failed_height)
          ++stats.failing_count;
        // A transaction received this very second counts as age 1, since bucket_of cannot take 0.
        const std::uint64_t age = now - meta.received_time + (now == meta.received_time);
        std::pair<std::uint32_t, std::uint64_t> &at_age = ages[age];
        ++at_age.first;
        at_age.second += weight;
        if (meta.double_spend_seen)
          ++stats.double_spend_count;
        return true;
      },
      false, visible_category(include_sensitive));

  stats.median_weight = hoxa::misc_utils::median(weights);
  if (stats.tx_count <= 1 || ages.empty())
    return;

  // Integer division: 49 transactions give 0 and take the even spread below, 120 give 2.
  const std::uint64_t cut = stats.tx_count / 50;
  if (cut > 0)
  {
    // From the oldest down, until the oldest 2% are counted; the youngest
    // age bounds the walk.
    auto boundary = ages.end();
    std::uint64_t counted = 0;
    // With 120 transactions aged 1 to 120, the walk counts those aged 120 and 119 and stops with
    // the boundary at 119. If all share one age, it stops there before counting any.
    do
    {
      --boundary;
      if (boundary == ages.begin())
        break;
      counted += boundary->second.first;
    } while (counted < cut);

    stats.age_98th_percentile = boundary->first;
    stats.age_histogram.resize(histogram_buckets);
    const std::uint64_t delta = boundary->first ? boundary->first : 1;
    for (auto it = ages.begin(); it != ages.end(); ++it)
    {
      // Ages from the boundary up go to the last bucket and younger ones to the nine before it:
      // with a boundary of 119, age 60 lands in 539 / 119 = 4.
      const std::size_t bucket =
          it->first < boundary->first ? bucket_of(it->first, histogram_buckets - 1, delta) : histogram_buckets - 1;
      add_to(stats.age_histogram[bucket], *it);
    }
    return;
  }

  stats.age_98th_percentile = 0;
  // No more buckets than transactions. With four, the oldest 100 seconds old, one aged 30 goes to
  // 119 / 100 = 1 and the oldest to 399 / 100 = 3.
  const std::uint64_t buckets = std::min<std::uint64_t>(stats.tx_count, histogram_buckets);
  stats.age_histogram.resize(buckets);
  const std::uint64_t span = now - stats.oldest_receive_time;
  const std::uint64_t delta = span ? span : 1;
  for (const age_table::value_type &entry : ages)
    add_to(stats.age_histogram[bucket_of(entry.first, buckets, delta)], entry);
}
} // namespace cryptonote
