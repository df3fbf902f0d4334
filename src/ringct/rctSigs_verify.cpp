/*
 * Checks RingCT signatures in two separate parts: semantics, meaning shapes, range proofs and
 * balance, and non-semantics, meaning the ring signatures over the mix ring. Full-type signatures
 * go through one function with a mode switch, while the simple types have a batch function for
 * semantics and a per-signature function for the rest. Range proofs of the older kind and
 * simple-type ring signatures run as pool tasks that each write one flag, and the flags are read
 * after the waiter returns. Aggregated proofs are gathered over the batch and verified on the
 * calling thread. Exceptions during these checks turn into a false result.
 */
#include <deque>
#include <string>

#include "common/perf_timer.h"
#include "common/threadpool.h"
#include "device/device.h"
#include "logging/log.h"
#include "ringct/bulletproofs.h"
#include "ringct/bulletproofs_plus.h"
#include "ringct/rctSigs.h"

namespace rct
{
namespace
{
constexpr const char *category = "ringct";

// Used for input of the wrong type or shape; reject_info is for proofs, sums or signatures that
// fail, and for caught exceptions.
bool reject_error(const std::string &text)
{
  MLOG_ERROR(category, text);
  return false;
}

bool reject_info(const std::string &text)
{
  MLOG_INFO(category, text);
  return false;
}

// One byte per flag: tasks on different threads write neighbouring flags.
using flags_t = std::deque<bool>;

// Returns the index of the first false flag, or flags.size().
std::size_t first_false(const flags_t &flags)
{
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (!flags[i])
      return i;
  // An empty set gives 0, which equals its size, so callers read it as having no failure.
  return flags.size();
}
} // namespace

bool verBulletproof(const Bulletproof &proof)
{
  try
  {
    return bulletproof_VERIFY(proof);
  }
  catch (...)
  {
    return false;
  }
}

// One result covers the whole set, so a failure does not tell which proof was bad.
bool verBulletproof(const std::vector<const Bulletproof *> &proofs)
{
  try
  {
    return bulletproof_VERIFY(proofs);
  }
  catch (...)
  {
    return false;
  }
}

bool verBulletproofPlus(const BulletproofPlus &proof)
{
  try
  {
    return bulletproof_plus_VERIFY(proof);
  }
  catch (...)
  {
    return false;
  }
}

bool verBulletproofPlus(const std::vector<const BulletproofPlus *> &proofs)
{
  try
  {
    return bulletproof_plus_VERIFY(proofs);
  }
  catch (...)
  {
    return false;
  }
}

// With semantics set, only sizes and range proofs are checked; without it, only the MLSAG
// signature. A true result from one mode says nothing about the other, so a full check needs both
// calls.
bool verRct(const rctSig &rv, bool semantics)
{
  tools::LoggingPerformanceTimer timer("verRct", "perf.ringct", 1000000);
  if (rv.type != rct_type_full)
    return reject_error("verRct called on non-full rctSig");
  if (semantics)
  {
    // The tasks index outPk and rangeSigs with the same i, so the sizes must agree before anything
    // is submitted.
    if (rv.outPk.size() != rv.p.rangeSigs.size())
      return reject_error("Mismatched sizes of outPk and rv.p.rangeSigs");
    if (rv.outPk.size() != rv.ecdhInfo.size())
      return reject_error("Mismatched sizes of outPk and rv.ecdhInfo");
    if (rv.p.MGs.size() != 1)
      return reject_error("full rctSig has not one MG");
  }
  else if (rv.p.MGs.empty())
  {
    // Only the semantic mode guarantees the signature exists.
    return reject_error("full rctSig has not one MG");
  }

  // Declared before the waiter: its tasks write here until the waiter is gone.
  flags_t results;
  try
  {
    if (semantics)
    {
      tools::threadpool &tpool = tools::threadpool::getInstanceForCompute();
      tools::threadpool::waiter waiter(tpool);
      // All flags exist before the first task starts, and start as false so that a proof which was
      // never checked cannot pass.
      results.assign(rv.outPk.size(), false);
      try
      {
        for (std::size_t i = 0; i < rv.outPk.size(); ++i)
          tpool.submit(&waiter, [&rv, &results, i] { results[i] = verRange(rv.outPk[i].mask, rv.p.rangeSigs[i]); });
      }
      catch (...)
      {
        // Tasks submitted before the exception still hold references to rv and results, so they
        // must finish before unwinding goes on.
        waiter.wait();
        throw;
      }
      if (!waiter.wait())
        return false;
      const std::size_t k = first_false(results);
      if (k < results.size())
        return reject_info("Range proof verified failed for proof " + std::to_string(k));
      return true;
    }
    // The fee is public and commits as fee * H without a mask. It has to be the same key the
    // signer subtracted in the balance row.
    const key txnFeeKey = scalarmultH(d2h(rv.txnFee));
    const key message = get_pre_mlsag_hash(rv, hw::get_device("default"));
    if (!verRctMG(rv.p.MGs[0], rv.mixRing, rv.outPk, txnFeeKey, message))
      return reject_info("MG signature verification failed");
    return true;
  }
  catch (const std::exception &e)
  {
    return reject_info(std::string("Error in verRct: ") + e.what());
  }
  catch (...)
  {
    return reject_info("Error in verRct, but not an actual exception");
  }
}

namespace
{
// Checks the shape of one signature without any curve work and adds its older range proofs to
// borromean. The batch runs this over every signature first, so later loops can index freely and
// the flag count is known.
bool first_pass(const rctSig *rvp, std::size_t &borromean)
{
  if (!rvp)
    return reject_error("rctSig pointer is NULL");
  const rctSig &rv = *rvp;
  // This range test relies on the order of the type constants: the simple types must lie between
  // these two values.
  if (rv.type < rct_type_simple || rv.type > rct_type_bulletproof_plus)
    return reject_error("verRctSemanticsSimple called on non simple rctSig");
  const bool bp = is_rct_bulletproof(rv.type);
  const bool bpp = is_rct_bulletproof_plus(rv.type);
  const std::size_t n = rv.outPk.size();
  if (bp || bpp)
  {
    if (bpp)
    {
      // Compares amounts rather than proofs, because one aggregated proof can cover several
      // outputs.
      if (n != n_bulletproof_plus_amounts(rv.p.bulletproofs_plus))
        return reject_error("Mismatched sizes of outPk and bulletproofs_plus");
    }
    else if (n != n_bulletproof_amounts(rv.p.bulletproofs))
      return reject_error("Mismatched sizes of outPk and bulletproofs");
    // A bulletproof type carries either CLSAG or MLSAG signatures. The list it does not use must
    // be empty, and the one it uses needs one entry per pseudo output.
    if (is_rct_clsag(rv.type))
    {
      if (!rv.p.MGs.empty())
        return reject_error("MGs are not empty for CLSAG");
      if (rv.p.pseudoOuts.size() != rv.p.CLSAGs.size())
        return reject_error("Mismatched sizes of rv.p.pseudoOuts and rv.p.CLSAGs");
    }
    else
    {
      if (!rv.p.CLSAGs.empty())
        return reject_error("CLSAGs are not empty for MLSAG");
      if (rv.p.pseudoOuts.size() != rv.p.MGs.size())
        return reject_error("Mismatched sizes of rv.p.pseudoOuts and rv.p.MGs");
    }
    // Pseudo outputs sit in rv.p for the bulletproof types and in rv itself for the others. The
    // unused place must be empty, so there is no doubt which list the sum check reads.
    if (!rv.pseudoOuts.empty())
      return reject_error("rv.pseudoOuts is not empty");
  }
  else
  {
    if (rv.p.rangeSigs.size() != n)
      return reject_error("Mismatched sizes of outPk and rv.p.rangeSigs");
    if (rv.pseudoOuts.size() != rv.p.MGs.size())
      return reject_error("Mismatched sizes of rv.pseudoOuts and rv.p.MGs");
    if (!rv.p.pseudoOuts.empty())
      return reject_error("rv.p.pseudoOuts is not empty");
  }
  if (n != rv.ecdhInfo.size())
    return reject_error("Mismatched sizes of outPk and rv.ecdhInfo");
  if (!bp && !bpp)
    borromean += rv.p.rangeSigs.size();
  return true;
}

// The body of the batch check; the caller owns the flags and the waiter so
// that every return path can wait before they are released.
bool semantics_batch(const std::vector<const rctSig *> &rvv, tools::threadpool &tpool,
                     tools::threadpool::waiter &waiter, flags_t &results)
{
  std::size_t borromean = 0;
  for (const rctSig *rvp : rvv)
    if (!first_pass(rvp, borromean))
      return false;
  // Sized once for the whole batch. It must not be resized after the first submit, since tasks
  // hold a reference to it.
  results.assign(borromean, false);

  std::vector<const BulletproofPlus *> plus_proofs;
  std::vector<const Bulletproof *> proofs;
  // First flag of the current signature. With 2 and then 3 older range proofs there are 5 flags,
  // the second signature starts at offset 2, and its proof 1 writes flag 3.
  std::size_t offset = 0;
  for (const rctSig *rvp : rvv)
  {
    const rctSig &rv = *rvp;
    const bool bp = is_rct_bulletproof(rv.type);
    const bool bpp = is_rct_bulletproof_plus(rv.type);
    const keyV &pseudoOuts = (bp || bpp) ? rv.p.pseudoOuts : rv.pseudoOuts;

    keyV masks(rv.outPk.size());
    for (std::size_t i = 0; i < rv.outPk.size(); ++i)
      masks[i] = rv.outPk[i].mask;
    // The pseudo outputs must sum to the output commitments plus fee * H, for example 10 = 7 + 2 +
    // 1, with the masks balancing too. This shows no amount was created, provided the range proofs
    // hold as well.
    const key sumOut = addKeys(addKeys(masks), scalarmultH(d2h(rv.txnFee)));
    const key sumPseudo = addKeys(pseudoOuts);
    if (!equalKeys(sumPseudo, sumOut))
      return reject_info("Sum check failed");

    // Only pointers are gathered, so the signatures in rvv must stay alive until the aggregate
    // checks after the loop.
    if (bpp)
      for (const BulletproofPlus &proof : rv.p.bulletproofs_plus)
        plus_proofs.push_back(&proof);
    else if (bp)
      for (const Bulletproof &proof : rv.p.bulletproofs)
        proofs.push_back(&proof);
    else
    {
      // offset is captured by value because it moves on for the next signature while these tasks
      // may still be waiting to run.
      for (std::size_t i = 0; i < rv.p.rangeSigs.size(); ++i)
        tpool.submit(&waiter, [&rv, &results, offset, i] {
          results[offset + i] = verRange(rv.outPk[i].mask, rv.p.rangeSigs[i]);
        });
      offset += rv.p.rangeSigs.size();
    }
  }
  // Runs on this thread while the pool may still be working on the older range proofs.
  if (!plus_proofs.empty() && !verBulletproofPlus(plus_proofs))
  {
    MLOG_INFO(category, "Aggregate range proof verified failed");
    waiter.wait();
    return false;
  }
  if (!proofs.empty() && !verBulletproof(proofs))
  {
    MLOG_INFO(category, "Aggregate range proof verified failed");
    waiter.wait();
    return false;
  }
  // The flags may be read only after this wait; a false return rejects the batch without looking
  // at them.
  if (!waiter.wait())
    return false;
  const std::size_t k = first_false(results);
  // k counts across the whole batch, so it is not an index within a single signature.
  if (k < results.size())
    return reject_info("Range proof verified failed for proof " + std::to_string(k));
  return true;
}
} // namespace

// Owns the flags and the waiter for semantics_batch. The ring signatures are not examined here;
// verRctNonSemanticsSimple does that for each signature.
bool verRctSemanticsSimple(const std::vector<const rctSig *> &rvv)
{
  tools::LoggingPerformanceTimer timer("verRctSemanticsSimple", "perf.ringct", 1000000);
  flags_t results;
  try
  {
    tools::threadpool &tpool = tools::threadpool::getInstanceForCompute();
    tools::threadpool::waiter waiter(tpool);
    bool ok = false;
    try
    {
      ok = semantics_batch(rvv, tpool, waiter, results);
    }
    catch (...)
    {
      // Tasks already queued still reference the batch and the flags.
      waiter.wait();
      throw;
    }
    // Early rejections may leave tasks behind; they finish before the flags go.
    waiter.wait();
    return ok;
  }
  catch (const std::exception &e)
  {
    return reject_info(std::string("Error in verRctSemanticsSimple: ") + e.what());
  }
  catch (...)
  {
    return reject_info("Error in verRctSemanticsSimple, but not an actual exception");
  }
}

bool verRctSemanticsSimple(const rctSig &rv)
{
  return verRctSemanticsSimple(std::vector<const rctSig *>{&rv});
}

// Checks one ring signature per input against the mix ring and that input's pseudo output. Balance
// and range proofs are left to verRctSemanticsSimple, so both must pass.
bool verRctNonSemanticsSimple(const rctSig &rv)
{
  tools::LoggingPerformanceTimer timer("verRctNonSemanticsSimple", "perf.ringct", 1000000);
  flags_t results;
  try
  {
    if (rv.type < rct_type_simple || rv.type > rct_type_bulletproof_plus)
      return reject_error("verRctNonSemanticsSimple called on non simple rctSig");
    const bool bp = is_rct_bulletproof(rv.type);
    const bool bpp = is_rct_bulletproof_plus(rv.type);
    // Each task reads pseudoOuts, the signature list and mixRing at the same input index, so the
    // three sizes must be equal.
    if ((bp || bpp) && rv.p.pseudoOuts.size() != rv.mixRing.size())
      return reject_error("Mismatched sizes of rv.p.pseudoOuts and mixRing");
    if (!bp && !bpp && rv.pseudoOuts.size() != rv.mixRing.size())
      return reject_error("Mismatched sizes of rv.pseudoOuts and mixRing");
    // Only a semantically checked signature guarantees one signature per ring.
    const bool clsag_type = is_rct_clsag(rv.type);
    if (clsag_type && rv.p.CLSAGs.size() != rv.mixRing.size())
      return reject_error("Mismatched sizes of rv.p.CLSAGs and mixRing");
    if (!clsag_type && rv.p.MGs.size() != rv.mixRing.size())
      return reject_error("Mismatched sizes of rv.p.MGs and mixRing");

    tools::threadpool &tpool = tools::threadpool::getInstanceForCompute();
    tools::threadpool::waiter waiter(tpool);
    const keyV &pseudoOuts = (bp || bpp) ? rv.p.pseudoOuts : rv.pseudoOuts;
    // Computed once, before any submit, because all inputs sign the same message and the tasks
    // share it by reference.
    const key message = get_pre_mlsag_hash(rv, hw::get_device("default"));
    results.assign(rv.mixRing.size(), false);
    try
    {
      // i is copied into each task since the loop changes it; everything else is captured by
      // reference and stays alive until the wait.
      for (std::size_t i = 0; i < rv.mixRing.size(); ++i)
        tpool.submit(&waiter, [&, i] {
          if (clsag_type)
            results[i] = verRctCLSAGSimple(message, rv.p.CLSAGs[i], rv.mixRing[i], pseudoOuts[i]);
          else
            results[i] = verRctMGSimple(message, rv.p.MGs[i], rv.mixRing[i], pseudoOuts[i]);
        });
    }
    catch (...)
    {
      waiter.wait();
      throw;
    }
    if (!waiter.wait())
      return false;
    const std::size_t i = first_false(results);
    // Each flag belongs to one input, so this index names the first input that failed, whatever
    // order the tasks ended in.
    if (i < results.size())
      return reject_info("verRctMGSimple/verRctCLSAGSimple failed for input " + std::to_string(i));
    return true;
  }
  catch (const std::exception &e)
  {
    return reject_info(std::string("Error in verRctNonSemanticsSimple: ") + e.what());
  }
  catch (...)
  {
    return reject_info("Error in verRctNonSemanticsSimple, but not an actual exception");
  }
}
} // namespace rct
