/*
 * Turns the ring offsets of a transaction input into the output keys and commitments they refer
 * to, and answers smaller questions about stored outputs. check_tx_input builds a visitor over the
 * caller's key vector and passes it to scan_outputkeys_for_indexes, which takes members from
 * m_scan_table where it can and from the store otherwise. The visitor refuses a member that is
 * still locked, which ends the scan. Positions matter throughout: the outputs must stay in the
 * order of the absolute offsets.
 */
#include <cstring>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
using config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE;

// Collects ring members that may be spent at the given fork version.
class outputs_visitor
{
public:
  outputs_visitor(std::vector<rct::ctkey> &output_keys, const Blockchain &chain, std::uint8_t hf_version)
    : m_output_keys(output_keys), m_chain(chain), m_hf_version(hf_version)
  {
  }

  // Returning false stops the whole scan, so one locked member fails the input. Keys accepted
  // before that stay in the vector.
  bool handle_output(std::uint64_t unlock_time, const crypto::public_key &pubkey, const rct::key &commitment)
  {
    if (!m_chain.is_tx_spendtime_unlocked(unlock_time, m_hf_version))
    {
      MLOG_ERROR("verify", "One of outputs for one of inputs has wrong tx.unlock_time = " << unlock_time);
      return false;
    }
    rct::ctkey member;
    // The two key types hold the same raw bytes but do not convert to each other, hence the byte
    // copy.
    std::memcpy(member.dest.bytes, &pubkey, sizeof(member.dest.bytes));
    member.mask = commitment;
    m_output_keys.push_back(member);
    return true;
  }

private:
  // Held by reference, so both the vector and the chain must outlive the visitor; check_tx_input
  // keeps it on its own stack.
  std::vector<rct::ctkey> &m_output_keys;
  const Blockchain &m_chain;
  std::uint8_t m_hf_version;
};
} // namespace

// Resolves the members in three stages: the prepared table, one bulk read for what is missing
// there, and single reads as a last resort. It returns false when a member can't be read or the
// visitor refuses one.
template <class visitor_t>
bool Blockchain::scan_outputkeys_for_indexes(std::size_t, const txin_to_key &tx_in_to_key, visitor_t &vis,
                                             const crypto::hash &tx_prefix_hash,
                                             std::uint64_t *pmax_related_block_height) const
{
  MLOG_TRACE("blockchain", "Blockchain::scan_outputkeys_for_indexes");
  if (tx_in_to_key.key_offsets.empty())
    return false;
  // Offsets are stored as differences: 100, 5, 20 stands for the outputs 100, 105 and 125.
  const std::vector<std::uint64_t> absolute_offsets = relative_output_offsets_to_absolute(tx_in_to_key.key_offsets);
  // A span of one amount, shared by all the offsets in the bulk read.
  const hoxa::span<const std::uint64_t> amount(&tx_in_to_key.amount, 1);

  std::vector<output_data_t> outputs;
  bool found = false;
  // Prepared outputs are filed by transaction prefix hash and then by key image, which tells the
  // inputs of one transaction apart.
  const auto by_tx = m_scan_table.find(tx_prefix_hash);
  if (by_tx != m_scan_table.end())
  {
    const auto by_image = by_tx->second.find(tx_in_to_key.k_image);
    if (by_image != by_tx->second.end())
    {
      found = true;
      outputs = by_image->second;
    }
  }

  // Reads the members from `first` on in one call and appends them.
  const auto bulk_read = [&](std::size_t first) {
    try
    {
      // Starting at the number of outputs already held keeps outputs[i] paired with
      // absolute_offsets[i].
      const std::vector<std::uint64_t> wanted(absolute_offsets.begin() + first, absolute_offsets.end());
      std::vector<output_data_t> read;
      m_db->get_output_key(amount, wanted, read, true);
      // A read may come back short without throwing, so the count is compared too. The separate
      // vector keeps such a partial result out of outputs.
      if (read.size() != wanted.size())
      {
        MLOG_ERROR("verify", "Output does not exist! amount = " << tx_in_to_key.amount);
        return false;
      }
      outputs.insert(outputs.end(), read.begin(), read.end());
      return true;
    }
    catch (...)
    {
      MLOG_ERROR("verify", "Output does not exist! amount = " << tx_in_to_key.amount);
      return false;
    }
  };
  if (found)
  {
    // With 16 offsets and 10 prepared outputs, the bulk read fetches positions 10 to 15. An entry
    // that was found but is empty skips this step, and the loop below then reads its members one
    // at a time.
    if (!outputs.empty() && outputs.size() < absolute_offsets.size())
    {
      MLOG_DEBUG("blockchain", "Additional outputs needed: " << absolute_offsets.size() - outputs.size());
      if (!bulk_read(outputs.size()))
        return false;
    }
  }
  else if (!bulk_read(0))
    return false;

  std::size_t count = 0;
  for (const std::uint64_t offset : absolute_offsets)
  {
    try
    {
      // The single read happens only when outputs is shorter than the offset list, as with an
      // empty table entry.
      const output_data_t member =
          count < outputs.size() ? outputs[count] : m_db->get_output_key(tx_in_to_key.amount, offset, true);
      if (!vis.handle_output(member.unlock_time, member.pubkey, member.commitment))
      {
        MLOG_ERROR("verify", "Failed to handle_output for output no = " << count << ", with absolute offset "
                                                                        << offset);
        return false;
      }
      // Counted up before the test below, so that count equals the list size exactly on the last
      // member. The caller's height is only ever raised, which lets one variable gather the
      // maximum over several inputs.
      ++count;
      // The last member has the highest offset, so it is the newest.
      if (count == absolute_offsets.size() && pmax_related_block_height && member.height > *pmax_related_block_height)
        *pmax_related_block_height = member.height;
    }
    catch (...)
    {
      MLOG_ERROR("verify", "Output does not exist! amount = " << tx_in_to_key.amount << ", absolute_offset = "
                                                              << offset);
      return false;
    }
  }
  return true;
}

// Collects and counts the ring members but does not verify signatures itself; the caller gets the
// keys in offset order for that. When it returns false, output_keys may be partly filled.
bool Blockchain::check_tx_input(std::size_t tx_version, const txin_to_key &txin, const crypto::hash &tx_prefix_hash,
                                const std::vector<crypto::signature> &sig, const rct::rctSig &,
                                std::vector<rct::ctkey> &output_keys, std::uint64_t *pmax_related_block_height,
                                std::uint8_t hf_version) const
{
  MLOG_TRACE("blockchain", "Blockchain::check_tx_input");
  // Keys left from an earlier input would break the count comparison below.
  output_keys.clear();
  outputs_visitor vis(output_keys, *this, hf_version);
  if (!scan_outputkeys_for_indexes(tx_version, txin, vis, tx_prefix_hash, pmax_related_block_height))
  {
    MLOG_ERROR("verify", "Failed to get output keys for tx with amount = " << print_money(txin.amount)
                                                                           << " and count indexes "
                                                                           << txin.key_offsets.size());
    return false;
  }
  if (txin.key_offsets.size() != output_keys.size())
  {
    MLOG_ERROR("verify", "Output keys for tx with amount = " << txin.amount << " and count indexes "
                                                             << txin.key_offsets.size() << " returned wrong keys count "
                                                             << output_keys.size());
    return false;
  }
  // Version 1 inputs carry one signature per ring member, so a ring of 5 needs 5 signatures. Later
  // versions skip this test.
  if (tx_version == 1 && sig.size() != output_keys.size())
  {
    MLOG_ERROR("blockchain", "internal error: tx signatures count=" << sig.size()
                                                                    << " mismatch with outputs keys count for inputs="
                                                                    << output_keys.size());
    return false;
  }
  return true;
}

// Lets no exception out, and has no return value to report a failure. A caller has to compare the
// size of outputs with that of offsets to learn whether the read was complete.
void Blockchain::output_scan_worker(std::uint64_t amount, const std::vector<std::uint64_t> &offsets,
                                    std::vector<output_data_t> &outputs) const
{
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

// Looks the output up twice: once for its key and commitment, and once for the transaction that
// created it, whose unlock time decides the flag. Store exceptions pass through to the caller.
void Blockchain::get_output_key_mask_unlocked(const std::uint64_t &amount, const std::uint64_t &index,
                                              crypto::public_key &key, rct::key &mask, bool &unlocked) const
{
  const output_data_t data = m_db->get_output_key(amount, index, true);
  key = data.pubkey;
  mask = data.commitment;
  const tx_out_index where = m_db->get_output_tx_and_index(amount, index);
  // Judged by the fork version in force now, unlike the ring scan, which uses the version its
  // caller passes in.
  unlocked = is_tx_spendtime_unlocked(m_db->get_tx_unlock_time(where.tx_hash), m_hardfork->get_current_version());
}

crypto::public_key Blockchain::get_output_key(std::uint64_t amount, std::uint64_t global_index) const
{
  return m_db->get_output_key(amount, global_index, true).pubkey;
}

// Walks back from the newest output until it meets one old enough, so the result is a count of
// leading outputs and the cost grows with the number of young ones. That works because outputs of
// an amount are numbered in chain order. No outputs gives 0.
std::uint64_t Blockchain::get_num_mature_outputs(std::uint64_t amount) const
{
  std::uint64_t n = m_db->get_num_outputs(amount);
  const std::uint64_t h = m_db->height();
  while (n > 0)
  {
    const tx_out_index where = m_db->get_output_tx_and_index(amount, n - 1);
    // If the required age were 10 and the store height 100, an output from block 91 would be
    // dropped and one from block 90 would end the walk.
    if (h >= m_db->get_tx_block_height(where.tx_hash) + CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE)
      break;
    --n;
  }
  return n;
}
} // namespace cryptonote
