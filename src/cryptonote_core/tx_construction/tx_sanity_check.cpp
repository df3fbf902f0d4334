/*
 * Judges whether the ring members of a transaction look plausibly chosen. The blob overload parses
 * the transaction, gathers the global indices its RingCT inputs refer to and passes them to the
 * overload that applies the thresholds. Small samples and short chains pass unjudged.
 */
#include "cryptonote_core/tx_construction/tx_sanity_check.h"

#include <variant>
#include <vector>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_core/log_categories.h"
#include "hoxa/misc_utils.h"
#include "logging/log.h"

namespace cryptonote
{
bool tx_sanity_check(const std::set<std::uint64_t> &unique_indices, std::size_t n_indices,
                     std::uint64_t rct_outs_available)
{
  if (n_indices <= 10)
  {
    MLOG_DEBUG(verify_log, "n_indices is only " << n_indices << ", not checking");
    return true;
  }
  if (rct_outs_available < 10000)
    return true;
  // `n_indices` counts repeats, the set does not. Of 100 references at least 80 must be distinct;
  // division rounds down, so 11 need only 8.
  if (unique_indices.size() < std::uint64_t{n_indices} * 8 / 10)
  {
    MLOG_ERROR(verify_log, "amount of unique indices is too low (amount of rct indices is "
                               << unique_indices.size() << ", out of total " << n_indices << "indices.");
    return false;
  }
  std::vector<std::uint64_t> offsets(unique_indices.begin(), unique_indices.end());
  const std::uint64_t median = hoxa::misc_utils::median(offsets);
  // Higher indices are newer outputs. With 1000000 available, the median must be at least 600000.
  if (median < rct_outs_available * 6 / 10)
  {
    MLOG_ERROR(verify_log, "median offset index is too low (median is "
                               << median << " out of total " << rct_outs_available
                               << "offsets). Transactions should contain a higher fraction of recent outputs.");
    return false;
  }
  return true;
}

bool tx_sanity_check(const std::string &tx_blob, std::uint64_t rct_outs_available)
{
  transaction tx;
  if (!parse_and_validate_tx_from_blob(tx_blob, tx))
  {
    MLOG_ERROR(verify_log, "Failed to parse transaction");
    return false;
  }
  if (is_coinbase(tx))
  {
    MLOG_ERROR(verify_log, "Transaction is coinbase");
    return false;
  }
  std::set<std::uint64_t> rct_indices;
  std::size_t n_indices = 0;
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *key = std::get_if<txin_to_key>(&in);
    // Amount 0 marks a RingCT input. Other inputs index outputs of their own amount, which cannot
    // be compared with this range.
    if (!key || key->amount != 0)
      continue;
    // Offsets are stored as differences: 100, 5, 20 stands for 100, 105, 125.
    const std::vector<std::uint64_t> absolute = relative_output_offsets_to_absolute(key->key_offsets);
    rct_indices.insert(absolute.begin(), absolute.end());
    n_indices += absolute.size();
  }
  return tx_sanity_check(rct_indices, n_indices, rct_outs_available);
}
} // namespace cryptonote
