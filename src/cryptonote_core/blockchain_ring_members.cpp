/*
 * Reads outputs from the store for ring checks: their keys and commitments, whether they are
 * unlocked, and how many of an amount are old enough.
 */
#include "cryptonote_core/blockchain_internal.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// Outputs count as mature this many blocks after theirs.
constexpr std::uint64_t mature_after_blocks = 10;
} // namespace

void Blockchain::output_scan_worker(std::uint64_t amount, const std::vector<std::uint64_t> &offsets,
                                    std::vector<output_data_t> &outputs) const
{
  // No exception leaves the worker and nothing is returned, so a caller can learn of a failure
  // only from the contents of outputs.
  try
  {
    m_db->get_output_key(hoxa::span<const std::uint64_t>(&amount, 1), offsets, outputs, true);
  }
  catch (const std::exception &e)
  {
    MLOG_ERROR("verify", "EXCEPTION: " << e.what());
  }
  catch (...)
  {
  }
}

void Blockchain::get_output_key_mask_unlocked(const std::uint64_t &amount, const std::uint64_t &index,
                                              crypto::public_key &key, rct::key &mask, bool &unlocked) const
{
  const output_data_t data = m_db->get_output_key(amount, index, true);
  key = data.pubkey;
  mask = data.commitment;
  const tx_out_index where = m_db->get_output_tx_and_index(amount, index);
  unlocked = is_tx_spendtime_unlocked(m_db->get_tx_unlock_time(where.tx_hash), m_hardfork->get_current_version());
}

crypto::public_key Blockchain::get_output_key(std::uint64_t amount, std::uint64_t global_index) const
{
  return m_db->get_output_key(amount, global_index, true).pubkey;
}

std::uint64_t Blockchain::get_num_mature_outputs(std::uint64_t amount) const
{
  std::uint64_t n = m_db->get_num_outputs(amount);
  const std::uint64_t h = m_db->height();
  // Walks back from the newest output and stops at the first mature one, which relies on indexes
  // following block order. At height 100 an output from block 90 counts, one from block 91 does
  // not.
  while (n > 0)
  {
    const tx_out_index where = m_db->get_output_tx_and_index(amount, n - 1);
    if (h >= m_db->get_tx_block_height(where.tx_hash) + mature_after_blocks)
      break;
    --n;
  }
  return n;
}
} // namespace cryptonote
