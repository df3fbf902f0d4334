/*
 * Decides whether the inputs of a transaction may be spent on the current chain. The overload that
 * reports a block id takes the chain lock, sends native staking transactions to their own
 * validators and passes the others to the overload above it. That one applies the cheap structural
 * rules first, then walks the inputs, collecting the ring keys of each into a table, and last
 * verifies signatures against that table: ring signatures input by input for version 1, ringct
 * signatures as a whole for version 2. Key images are looked up in the store, and for a block
 * under check also among those it has already used.
 */
#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <typeinfo>

#include <sodium/crypto_verify_32.h>

#include "blockchain_db/lmdb/db_lmdb.h"
#include "common/perf_timer.h"
#include "common/threadpool.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "cryptonote_basic/money_format.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "cryptonote_core/staking/twem_native_chain_writer.h"
#include "cryptonote_core/staking/twem_staking.h"
#include "cryptonote_core/staking/twem_staking_chain.h"
#include "cryptonote_core/staking/twem_staking_funding.h"
#include "hoxa/hex.h"
#include "hoxa/varint.h"
#include "logging/log.h"
#include "ringct/rctSigs.h"

namespace cryptonote
{
namespace
{
using config::CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE;
// Ring members must be the spendable age old from this version on.
constexpr std::uint8_t hf_min_spend_age = 12;
constexpr std::uint8_t hf_min_two_outputs = 12;
constexpr std::uint8_t hf_sorted_key_images = 7;
constexpr std::uint8_t hf_exact_ring_size = 8;
constexpr std::uint8_t hf_constant_ring_size = 12;
constexpr std::uint8_t hf_ring_16 = 15;
// Together with the next line: version 2 transactions are accepted from fork 4 and required from
// fork 6, so forks 4 and 5 take both kinds. An unmixable input keeps version 1 acceptable after
// that.
constexpr std::uint8_t hf_min_tx_version_2 = 6;
constexpr std::uint8_t hf_max_tx_version_2 = 4;
constexpr std::uint8_t hf_multi_output_bulletproofs = 8;
constexpr std::uint8_t hf_native_staking = 17;

// The smallest ring mixin (ring size less one) each fork version asks for.
std::uint64_t min_mixin(std::uint8_t hf_version)
{
  // Tested from the newest fork down, so the first hit decides: fork 7 gives 6, forks 8 to 14 give
  // 10.
  if (hf_version >= hf_ring_16)
    return 15;
  if (hf_version >= hf_exact_ring_size)
    return 10;
  if (hf_version >= 7)
    return 6;
  if (hf_version >= 6)
    return 4;
  return 2;
}

// The libsodium call returns 0 for equal keys and runs in constant time.
bool same_key(const rct::key &a, const rct::key &b)
{
  return crypto_verify_32(a.bytes, b.bytes) == 0;
}

// A byte copy between two unrelated types of the same size, so that key images can go through
// same_key.
rct::key as_key(const crypto::key_image &image)
{
  rct::key k;
  std::memcpy(k.bytes, &image, sizeof(k.bytes));
  return k;
}

std::string plain_hex(const crypto::key_image &image)
{
  return hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(&image), sizeof(image)});
}
} // namespace

// Takes no lock itself; the overload below holds the chain lock around it. Several refusals set no
// flag in tvc, so the return value is what a caller must go by. The transaction is not const
// because full ringct signatures are expanded in place.
bool Blockchain::check_tx_inputs(transaction &tx, tx_verification_context &tvc,
                                 std::uint64_t *pmax_used_block_height) const
{
  if (twem_staking::has_native_features(tx))
  {
    tvc.m_invalid_input = true;
    return false;
  }
  tools::LoggingPerformanceTimer timer("check_tx_inputs", "perf.blockchain", 1000000);
  // Stands in for a null pointer: the age rule further down needs the height even when the caller
  // does not want it.
  std::uint64_t local_max_used_block_height = 0;
  if (!pmax_used_block_height)
    pmax_used_block_height = &local_max_used_block_height;
  *pmax_used_block_height = 0;

  // Computed once, since the signatures of all inputs are checked against the same prefix hash.
  const crypto::hash tx_prefix_hash = get_transaction_prefix_hash(tx);
  const std::uint8_t hf_version = m_hardfork->get_current_version();

  if (hf_version >= hf_min_two_outputs && tx.version >= 2 && tx.vout.size() < 2)
  {
    MLOG_ERROR("verify", "Tx " << key_text(get_transaction_hash(tx)) << " has fewer than two outputs");
    tvc.m_too_few_outputs = true;
    return false;
  }

  if (hf_version >= 2)
  {
    const std::uint64_t mixin_floor = min_mixin(hf_version);
    std::uint64_t n_unmixable = 0;
    std::uint64_t n_mixable = 0;
    // Without any key input the two stay at opposite extremes. Forks from 12 on then refuse the
    // transaction as varying, and forks 8 to 11 because the smallest ring is not the exact size.
    std::uint64_t min_actual_mixin = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t max_actual_mixin = 0;
    for (const txin_v &in : tx.vin)
    {
      const txin_to_key *key = std::get_if<txin_to_key>(&in);
      if (!key)
        continue;
      // Inputs of amount 0 count as mixable without a lookup. For other amounts the store must
      // hold enough outputs of that same amount.
      if (key->amount == 0)
        ++n_mixable;
      else
      {
        const std::uint64_t available = m_db->get_num_outputs(key->amount);
        MLOG_DEBUG("blockchain", "output size " << print_money(key->amount) << ": " << available << " available");
        // The ring has one member more than the mixin, hence the strict comparison: for a floor of
        // 10, eleven outputs are enough and ten are not.
        if (available > mixin_floor)
          ++n_mixable;
        else
          ++n_unmixable;
      }
      // An empty ring wraps to the largest mixin; it is refused by name below.
      const std::uint64_t mixin = static_cast<std::uint64_t>(key->key_offsets.size()) - 1;
      min_actual_mixin = std::min(min_actual_mixin, mixin);
      max_actual_mixin = std::max(max_actual_mixin, mixin);
    }
    MLOG_DEBUG("blockchain", "Mixin: " << min_actual_mixin << "-" << max_actual_mixin);

    // Before fork 12 the rings of one transaction may differ in size, and the rules below then
    // measure only the smallest.
    if (hf_version >= hf_constant_ring_size && min_actual_mixin != max_actual_mixin)
    {
      MLOG_ERROR("verify", "Tx " << key_text(get_transaction_hash(tx)) << " has varying ring size ("
                                 << min_actual_mixin + 1 << "-" << max_actual_mixin + 1
                                 << "), it should be constant");
      tvc.m_low_mixin = true;
      return false;
    }
    // Rings of 11 keep passing for one version after 16 became the rule.
    const bool grace = hf_version == hf_ring_16 && min_actual_mixin == 10;
    // A ring that is too small passes only beside an unmixable input and with at most one mixable
    // input. At fork 8, a lone input with a ring of 3 passes if just five outputs of its amount
    // exist, and fails if there are eleven.
    if (min_actual_mixin < mixin_floor && !grace)
    {
      if (n_unmixable == 0)
      {
        MLOG_ERROR("verify", "Tx " << key_text(get_transaction_hash(tx)) << " has too low ring size ("
                                   << min_actual_mixin + 1 << "), and no unmixable inputs");
        tvc.m_low_mixin = true;
        return false;
      }
      if (n_mixable > 1)
      {
        MLOG_ERROR("verify", "Tx " << key_text(get_transaction_hash(tx)) << " has too low ring size ("
                                   << min_actual_mixin + 1
                                   << "), and more than one mixable input with unmixable inputs");
        tvc.m_low_mixin = true;
        return false;
      }
    }
    else if (min_actual_mixin >= mixin_floor && hf_version >= hf_exact_ring_size)
    {
      // From fork 8 a larger ring is refused as well: the smallest one has to be exactly 11, or 16
      // from fork 15 on.
      const std::uint64_t exact_mixin = hf_version >= hf_ring_16 ? 15 : 10;
      if (min_actual_mixin != exact_mixin)
      {
        MLOG_ERROR("verify", "Tx " << key_text(get_transaction_hash(tx)) << " has invalid ring size ("
                                   << min_actual_mixin + 1 << "), it should be " << mixin_floor + 1);
        tvc.m_low_mixin = true;
        return false;
      }
    }

    const std::size_t max_tx_version = hf_version >= hf_max_tx_version_2 ? 2 : 1;
    if (tx.version > max_tx_version)
    {
      MLOG_ERROR("verify", "transaction version " << tx.version << " is higher than max accepted version "
                                                  << max_tx_version);
      tvc.m_verification_failed = true;
      return false;
    }
    const std::size_t min_tx_version = (n_unmixable > 0 || hf_version < hf_min_tx_version_2) ? 1 : 2;
    if (tx.version < min_tx_version)
    {
      MLOG_ERROR("verify", "transaction version " << tx.version << " is lower than min accepted version "
                                                  << min_tx_version);
      tvc.m_verification_failed = true;
      return false;
    }
  }

  if (hf_version >= hf_sorted_key_images)
  {
    // Key images must strictly descend in byte order. Equal neighbours fail too, so this also
    // catches one key image used twice within the transaction.
    const crypto::key_image *last = nullptr;
    for (const txin_v &in : tx.vin)
    {
      const txin_to_key *key = std::get_if<txin_to_key>(&in);
      if (!key)
        continue;
      if (last && std::memcmp(&key->k_image, last, sizeof(*last)) >= 0)
      {
        MLOG_ERROR("verify", "transaction has unsorted inputs");
        tvc.m_verification_failed = true;
        return false;
      }
      last = &key->k_image;
    }
  }

  // Both tables get their full size before any job starts and are never resized, so references
  // into them stay valid. Each job writes only the element of its own input, which is why no lock
  // is needed.
  std::vector<std::vector<rct::ctkey>> pubkeys(tx.vin.size());
  std::vector<std::uint64_t> results(tx.vin.size(), 0);
  tools::threadpool &tpool = tools::threadpool::getInstanceForCompute();
  tools::threadpool::waiter waiter(tpool);
  const unsigned threads = tpool.get_max_concurrency();
  // Only ring signatures of version 1 go to the thread pool here; ringct is verified in one go
  // after the loop.
  const bool parallel_v1 = tx.version == 1 && threads > 1;
  // Jobs read the tables above: wait for them before any return.
  const auto fail = [&] {
    if (parallel_v1)
      waiter.wait();
    return false;
  };

  // Version 2 keeps its signatures in rct_signatures, so its inputs are given this empty list.
  const std::vector<crypto::signature> no_signatures;
  std::size_t sig_index = 0;
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *key = std::get_if<txin_to_key>(&in);
    if (!key)
    {
      MLOG_ERROR("blockchain", "wrong type id in tx input at Blockchain::check_tx_inputs");
      return fail();
    }
    if (key->key_offsets.empty())
    {
      MLOG_ERROR("blockchain",
                 "empty in_to_key.key_offsets in transaction with id " << key_text(get_transaction_hash(tx)));
      return fail();
    }
    // A store lookup costs far less than verifying a signature, so spent key images are turned
    // away first.
    if (have_tx_keyimg_as_spent(key->k_image))
    {
      MLOG_ERROR("verify", "Key image already spent in blockchain: " << plain_hex(key->k_image));
      tvc.m_double_spend = true;
      return fail();
    }
    // Version 1 needs one signature list per input; the index has to be checked before the next
    // line reads it.
    if (tx.version == 1 && sig_index >= tx.signatures.size())
    {
      MLOG_ERROR("blockchain", "wrong transaction: not signature entry for input with index= " << sig_index);
      return fail();
    }
    const std::vector<crypto::signature> &signatures = tx.version == 1 ? tx.signatures[sig_index] : no_signatures;
    // Fills this input's row of the key table, which the signature checks below read, and keeps
    // the highest block height used so far.
    if (!check_tx_input(tx.version, *key, tx_prefix_hash, signatures, tx.rct_signatures, pubkeys[sig_index],
                        pmax_used_block_height, hf_version))
    {
      MLOG_ERROR("verify", "Failed to check ring signature for tx " << key_text(get_transaction_hash(tx))
                                                                    << "  vin key with k_image: "
                                                                    << key_text(key->k_image)
                                                                    << "  sig_index: " << sig_index);
      MLOG_ERROR("verify", "  *pmax_used_block_height: " << *pmax_used_block_height);
      return fail();
    }
    if (tx.version == 1)
    {
      if (parallel_v1)
      {
        // The key pointer and the index are captured by value because both change on the next turn
        // of the loop. What is captured by reference lives in tx or in the tables and outlasts the
        // jobs.
        tpool.submit(&waiter, [this, &tx_prefix_hash, key, &pubkeys, &signatures, &results, sig_index] {
          check_ring_signature(tx_prefix_hash, key->k_image, pubkeys[sig_index], signatures, results[sig_index]);
        }, true);
      }
      else
      {
        // On a single thread the first bad signature ends the check at once; with workers it shows
        // only after the wait below.
        check_ring_signature(tx_prefix_hash, key->k_image, pubkeys[sig_index], signatures, results[sig_index]);
        if (!results[sig_index])
        {
          MLOG_ERROR("verify", "Failed to check ring signature for tx " << key_text(get_transaction_hash(tx))
                                                                        << "  vin key with k_image: "
                                                                        << key_text(key->k_image)
                                                                        << "  sig_index: " << sig_index);
          MLOG_ERROR("verify", "*pmax_used_block_height: " << *pmax_used_block_height);
          return false;
        }
      }
    }
    ++sig_index;
  }

  // The results may not be read before this wait, as jobs could still be writing them.
  if (parallel_v1 && !waiter.wait())
    return false;

  // Tested once, on the highest block used, which covers all the older ones. If that is 500, the
  // chain height must be at least 500 plus the spendable age, and equality passes.
  if (hf_version >= hf_min_spend_age && m_db->height() < *pmax_used_block_height + CRYPTONOTE_DEFAULT_TX_SPENDABLE_AGE)
  {
    MLOG_ERROR("blockchain", "Transaction spends at least one output which is too young");
    return false;
  }

  const std::uint8_t rct_type = tx.rct_signatures.type;
  if (rct_type > rct::type_bulletproof_plus)
    MLOG_WARNING("blockchain", "RCT cache is not caching new verification results. Please update RCT_CACHE_TYPE!");

  if (tx.version == 1)
  {
    // An element still at 0 belongs to an input whose ring signature did not verify.
    if (parallel_v1 && std::find(results.begin(), results.end(), 0) != results.end())
    {
      MLOG_ERROR("verify", "Failed to check ring signatures!");
      return false;
    }
    return true;
  }

  rct::rctSig &rv = tx.rct_signatures;
  switch (rct_type)
  {
  case rct::type_none:
    MLOG_ERROR("verify", "Null rct signature on non-coinbase tx");
    return false;
  case rct::type_simple:
  case rct::type_bulletproof:
  case rct::type_bulletproof_compact:
  case rct::type_clsag:
  case rct::type_bulletproof_plus:
    if (!ver_rct_non_semantics_simple_cached(tx, pubkeys, m_rct_verification_cache, rct::type_bulletproof_plus))
    {
      MLOG_ERROR("verify", "Failed to check ringct signatures!");
      return false;
    }
    break;
  case rct::type_full:
  {
    // The call to verRct looks at rv alone. The comparisons before it tie the ring keys,
    // commitments and key images in rv to this transaction's inputs; without them a signature
    // valid for other keys could be accepted.
    if (!expand_transaction_2(tx, tx_prefix_hash, pubkeys))
    {
      MLOG_ERROR("verify", "Failed to expand rct signatures!");
      return false;
    }
    // Full signatures hold the ring by member first, then by input.
    bool size_matches = true;
    // Two inputs with rings of 11 give two rows of 11 in pubkeys and 11 rows of two in mixRing.
    // The shapes have to agree before the loops below index one table with the other's positions.
    for (const std::vector<rct::ctkey> &ring : pubkeys)
      size_matches = size_matches && ring.size() == rv.mixRing.size();
    for (const rct::ctkeyV &row : rv.mixRing)
      size_matches = size_matches && row.size() == pubkeys.size();
    if (!size_matches)
    {
      MLOG_ERROR("verify", "Failed to check ringct signatures: mismatched pubkeys/mixRing size");
      return false;
    }
    for (std::size_t n = 0; n < pubkeys.size(); ++n)
    {
      for (std::size_t m = 0; m < pubkeys[n].size(); ++m)
      {
        if (!same_key(pubkeys[n][m].dest, rv.mixRing[m][n].dest))
        {
          MLOG_ERROR("verify", "Failed to check ringct signatures: mismatched pubkey at vin " << n << ", index "
                                                                                               << m);
          return false;
        }
        if (!same_key(pubkeys[n][m].mask, rv.mixRing[m][n].mask))
        {
          MLOG_ERROR("verify", "Failed to check ringct signatures: mismatched commitment at vin " << n << ", index "
                                                                                                   << m);
          return false;
        }
      }
    }
    // One signature covers all inputs of this type, and its presence must be certain before
    // element 0 is read.
    if (rv.p.MGs.size() != 1)
    {
      MLOG_ERROR("verify", "Failed to check ringct signatures: Bad MGs size");
      return false;
    }
    // The size is compared first so that the loop cannot run past II. The std::get inside cannot
    // throw, because the input loop above has refused every other input type.
    bool images_match = rv.p.MGs[0].II.size() == tx.vin.size();
    for (std::size_t n = 0; images_match && n < tx.vin.size(); ++n)
      images_match = same_key(rv.p.MGs[0].II[n], as_key(std::get<txin_to_key>(tx.vin[n]).k_image));
    if (!images_match)
    {
      MLOG_ERROR("verify", "Failed to check ringct signatures: mismatched II/vin sizes");
      return false;
    }
    if (!rct::verRct(rv, false))
    {
      MLOG_ERROR("verify", "Failed to check ringct signatures!");
      return false;
    }
    break;
  }
  // A type not listed is refused, so a new one has to be added here before it can be spent.
  default:
    MLOG_ERROR("verify", "Unsupported rct type: " << rct_type_text(rct_type));
    return false;
  }

  // Before fork 8 each bulletproof may cover a single output only, so a proof with two entries in
  // V is refused.
  if (rct::is_rct_bulletproof(rv.type) && hf_version < hf_multi_output_bulletproofs)
  {
    for (const rct::Bulletproof &proof : rv.p.bulletproofs)
    {
      if (proof.V.size() > 1)
      {
        MLOG_ERROR("verify", "Multi output bulletproofs are invalid before v8");
        return false;
      }
    }
  }
  return true;
}

bool Blockchain::check_tx_inputs(transaction &tx, std::uint64_t &max_used_block_height,
                                 crypto::hash &max_used_block_id, tx_verification_context &tvc, bool) const
{
  MLOG_TRACE("blockchain", "Blockchain::check_tx_inputs");
  // Held to the end, so that the height and the block id handed back describe the same chain state
  // the inputs were checked against.
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);

  if (twem_staking::has_native_features(tx))
  {
    // An equality, not a lower bound: native transactions pass at fork 17 only, and only with
    // staking enabled.
    if (m_hardfork->get_current_version() != hf_native_staking || !m_twem_staking_enabled)
      return false;
    if (tx.pruned)
      return false;
    twem_staking::chain_funding_view view(*m_db);
    const twem_staking::context ctx = view.candidate_context(m_nettype, hf_native_staking);
    twem_staking::result verdict;
    // Version 3 is checked as a claim against stakes looked up in the store, any other native
    // transaction as a funded deposit. The totals and candidates filled in on the way are dropped,
    // as only the verdict matters here.
    if (tx.version == 3)
    {
      const BlockchainLMDB *lmdb = dynamic_cast<const BlockchainLMDB *>(m_db);
      const twem_staking::stake_lookup lookup = [lmdb](const crypto::hash &deposit_txid, std::uint64_t output_index,
                                                       twem_staking::stake_record &record) {
        // Staking runs only over the LMDB store; any other holds no stakes.
        return lmdb && twem_staking::native_chain_writer::lookup_claim(*lmdb, deposit_txid, output_index, record);
      };
      twem_staking::claim_totals totals;
      verdict = twem_staking::validate_claim(tx, ctx, lookup, totals);
    }
    else
    {
      std::vector<twem_staking::lock_candidate> candidates;
      verdict = twem_staking::validate_funded_deposit(tx, ctx, twem_staking_reserve(), view.ledger(), candidates);
    }
    // On this path tvc stays untouched, so the return value alone reports the refusal.
    if (verdict != twem_staking::result::ok)
      return false;
    // There is no ring whose newest member could be named. The verdict rests on the state at the
    // tip, so the tip is reported as the block depended on.
    max_used_block_height = view.height() - 1;
    max_used_block_id = view.tip();
    return true;
  }

  const auto start = std::chrono::steady_clock::now();
  const bool ok = check_tx_inputs(tx, tvc, &max_used_block_height);
  if (m_show_time_stats)
  {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const txin_to_key *first = tx.vin.empty() ? nullptr : std::get_if<txin_to_key>(&tx.vin[0]);
    MLOG_INFO("blockchain", "HASH: " << key_text(get_transaction_hash(tx)) << " I/M/O: " << tx.vin.size() << "/"
                                     << (first ? first->key_offsets.size() : 0) << "/" << tx.vout.size()
                                     << " H: " << max_used_block_height
                                     << " ms: " << static_cast<std::uint64_t>(ms) + m_prepared_scan_time_ms
                                     << " B: " << get_transaction_blob_size(tx)
                                     << " W: " << get_transaction_weight(tx));
  }
  if (!ok)
    return false;

  const std::uint64_t chain_height = m_db->height();
  // The hash lookup below needs a block that exists, so a height at or past the end of the chain
  // is refused before it.
  if (max_used_block_height >= chain_height)
  {
    MLOG_ERROR("blockchain", "internal error: max used block index=" << max_used_block_height
                                                                      << " is not less then blockchain size = "
                                                                      << chain_height);
    return false;
  }
  max_used_block_id = m_db->get_block_hash_from_height(max_used_block_height);
  return true;
}

// Asks the store only; key images of transactions waiting in the pool are not seen.
bool Blockchain::have_tx_keyimg_as_spent(const crypto::key_image &key_im) const
{
  return m_db->has_key_image(key_im);
}

// True also for an input that spends no key, txin_gen included: what cannot be looked up counts as
// spent.
bool Blockchain::have_tx_keyimges_as_spent(const transaction &tx) const
{
  for (const txin_v &in : tx.vin)
  {
    const txin_to_key *key = std::get_if<txin_to_key>(&in);
    if (!key)
    {
      MLOG_ERROR("blockchain", "wrong variant type: " << alternative_name(in) << ", expected "
                                                      << typeid(txin_to_key).name());
      return true;
    }
    if (have_tx_keyimg_as_spent(key->k_image))
      return true;
  }
  return false;
}

// True means that no double spend was found. The caller passes the same set for every transaction
// of a block, so a repeat is caught across transactions as well as within one.
bool Blockchain::check_for_double_spend(const transaction &tx, key_images_container &keys_this_block) const
{
  MLOG_TRACE("blockchain", "Blockchain::check_for_double_spend");
  const std::lock_guard<std::recursive_mutex> lock(m_blockchain_lock);
  for (const txin_v &in : tx.vin)
  {
    if (std::holds_alternative<txin_gen>(in))
      continue;
    const txin_to_key *key = std::get_if<txin_to_key>(&in);
    // The insertion comes before the store lookup, and images added before a refusal stay in the
    // set. After a false result it no longer matches the accepted transactions and should not be
    // used further.
    if (!key || !keys_this_block.insert(key->k_image).second || m_db->has_key_image(key->k_image))
    {
      MLOG_ERROR("blockchain", "Double spend detected!");
      return false;
    }
  }
  return true;
}

// Reads only the varint at the front, so the rest of the blob need not be valid: a first byte of 2
// gives version 2. When no byte can be read as a varint, as with an empty blob, it throws.
std::uint64_t Blockchain::get_transaction_version(const std::string &blob)
{
  std::uint64_t version = 0;
  if (hoxa::read_varint(reinterpret_cast<const std::uint8_t *>(blob.data()), blob.size(), version) == 0)
    throw std::runtime_error("Internal error getting transaction version");
  return version;
}
} // namespace cryptonote
