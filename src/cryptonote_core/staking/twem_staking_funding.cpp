#include "cryptonote_core/staking/twem_staking_funding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <set>
#include <utility>

#include "common/threadpool.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"

namespace cryptonote::twem_staking
{
namespace
{
constexpr std::size_t ring_size = 16;

std::size_t proof_rounds(std::size_t outputs)
{
  std::size_t log2 = 0;
  while ((std::size_t(1) << log2) < outputs)
    ++log2;
  return 6 + log2;
}

bool ringct_shape_ok(const rct::rctSig &rv, std::size_t inputs, std::size_t outputs)
{
  const rct::rctSigPrunable &p = rv.p;
  if (p.bulletproofs_plus.size() != 1 || !p.bulletproofs.empty() || !p.rangeSigs.empty() || !p.MGs.empty() ||
      !rv.pseudoOuts.empty())
    return false;
  if (p.CLSAGs.size() != inputs || p.pseudoOuts.size() != inputs || rv.ecdhInfo.size() != outputs)
    return false;
  const std::size_t rounds = proof_rounds(outputs);
  return p.bulletproofs_plus[0].L.size() == rounds && p.bulletproofs_plus[0].R.size() == rounds;
}

// The prime-order check of one ring member's key or commitment, in the
// rule's order.
struct point_check
{
  std::array<std::uint8_t, 32> bytes;
  bool owner;  // valid_owner of the key, else the commitment's subgroup check
};

constexpr std::size_t checks_per_job = 32;

// The checks run on the compute pool; the index of the first that fails, or
// the count when all pass.
std::size_t first_failed_check(const std::vector<point_check> &checks)
{
  // One byte per flag: jobs on different threads write neighbouring flags.
  std::vector<std::uint8_t> passed(checks.size(), 0);
  tools::threadpool &pool = tools::threadpool::getInstanceForCompute();
  tools::threadpool::waiter waiter(pool);
  try
  {
    for (std::size_t from = 0; from < checks.size(); from += checks_per_job)
      pool.submit(&waiter, [&checks, &passed, from] {
        const std::size_t to = std::min(checks.size(), from + checks_per_job);
        for (std::size_t i = from; i < to; ++i)
        {
          const point_check &c = checks[i];
          crypto::public_key key;
          std::memcpy(key.data, c.bytes.data(), 32);
          ge_p3 point;
          passed[i] = c.owner ? valid_owner(key) : rct::toPointCheckOrder(&point, c.bytes.data());
        }
      }, true);
  }
  catch (...)
  {
    // Jobs already queued still read the checks and write the flags.
    waiter.wait();
    throw;
  }
  waiter.wait();
  return static_cast<std::size_t>(std::find(passed.begin(), passed.end(), 0) - passed.begin());
}

// Walks the rings on the caller's thread (the ledger answers only there); the
// members' prime-order checks, the costly part, run together afterwards. The
// ledger may so be read past a member that fails them, but the result is
// still the first failing step's: a failing check always comes before the
// step that ended the walk.
result fund_rings(transaction &copy, const funding_ledger &ledger)
{
  std::vector<point_check> checks;
  checks.reserve(copy.vin.size() * ring_size * 2);
  // Rings of one transaction often share members: a point is checked where
  // it first appears, the only place its failure can decide the result.
  std::set<std::pair<std::array<std::uint8_t, 32>, bool>> registered;
  const auto check_once = [&](const char *bytes, bool owner) {
    point_check c{{}, owner};
    std::memcpy(c.bytes.data(), bytes, 32);
    if (registered.emplace(c.bytes, owner).second)
      checks.push_back(c);
  };
  std::optional<result> walk;
  try
  {
    walk = [&]() -> std::optional<result> {
      std::set<std::array<std::uint8_t, 32>> seen;
      const crypto::key_image *previous = nullptr;
      for (std::size_t j = 0; j < copy.vin.size(); ++j)
      {
        const auto *in = std::get_if<txin_to_key>(&copy.vin[j]);
        if (in == nullptr)
          return result::malformed;
        if (in->amount != 0 || in->key_offsets.size() != ring_size ||
            copy.rct_signatures.p.CLSAGs[j].s.size() != ring_size)
          return result::malformed;
        std::array<std::uint8_t, 32> image;
        std::memcpy(image.data(), in->k_image.data, 32);
        if (!seen.insert(image).second)
          return result::duplicate_key_image;
        if (previous != nullptr && std::memcmp(previous->data, in->k_image.data, 32) <= 0)
          return result::malformed;
        previous = &in->k_image;
        crypto::public_key image_point;
        std::memcpy(image_point.data, in->k_image.data, 32);
        if (!valid_owner(image_point))
          return result::invalid_owner;
        if (ledger.key_image_spent(in->k_image))
          return result::double_spend;

        std::uint64_t index = in->amount;
        rct::ctkeyV &ring = copy.rct_signatures.mixRing[j];
        for (std::size_t k = 0; k < in->key_offsets.size(); ++k)
        {
          const std::uint64_t offset = in->key_offsets[k];
          if (k != 0 && offset == 0)
            return result::malformed;
          if (index > UINT64_MAX - offset)
            return result::overflow;
          index += offset;
          funding_output record{};
          if (!ledger.read_output(index, record))
            return result::missing_output;
          if (!record.unlocked || record.staked)
            return result::locked_output;
          check_once(record.key.data, true);
          check_once(reinterpret_cast<const char *>(record.commitment.bytes), false);
          rct::ctkey member;
          std::memcpy(member.dest.bytes, record.key.data, 32);
          member.mask = record.commitment;
          ring.push_back(member);
        }
        std::memcpy(copy.rct_signatures.p.CLSAGs[j].I.bytes, in->k_image.data, 32);
      }
      return std::nullopt;
    }();
  }
  catch (const std::exception &)
  {
    walk = result::invalid_terms;
  }
  const std::size_t failed = first_failed_check(checks);
  if (failed < checks.size())
    return checks[failed].owner ? result::invalid_owner : result::commitment_mismatch;
  return walk ? *walk : result::ok;
}

// Reads the rings and checks the signatures; any exception becomes invalid_terms.
result fund_and_verify(transaction &copy, const funding_ledger &ledger)
{
  const result funded = fund_rings(copy, ledger);
  if (funded != result::ok)
    return funded;

  if (!expand_transaction_1(copy, false))
    return result::invalid_ringct;
  crypto::hash prefix_hash = get_transaction_prefix_hash(copy);
  std::memcpy(copy.rct_signatures.message.bytes, prefix_hash.data, 32);
  if (!rct::verRctSemanticsSimple(copy.rct_signatures) || !rct::verRctNonSemanticsSimple(copy.rct_signatures))
    return result::invalid_ringct;
  return result::ok;
}
}  // namespace

result validate_funded_deposit(const transaction &tx, const context &ctx, std::uint64_t remaining_reserve,
                               const funding_ledger &ledger, std::vector<lock_candidate> &candidates)
{
  if (!ledger.read_output || !ledger.key_image_spent)
    return result::invalid_terms;
  if (tx.vin.size() > max_stake_outputs || tx.vout.size() < 2 || tx.vout.size() > max_stake_outputs ||
      tx.extra.size() > max_claim_extra || !tx.signatures.empty())
    return result::malformed;

  std::vector<lock_candidate> found;
  const result outputs = validate_deposit_outputs(tx, ctx, remaining_reserve, found);
  if (outputs != result::ok)
    return outputs;

  transaction copy(tx);
  copy.invalidate_hashes();
  if (!ringct_shape_ok(copy.rct_signatures, copy.vin.size(), copy.vout.size()))
    return result::malformed;
  copy.rct_signatures.mixRing.assign(copy.vin.size(), rct::ctkeyV{});
  for (auto &ring : copy.rct_signatures.mixRing)
    ring.reserve(ring_size);

  try
  {
    const result funded = fund_and_verify(copy, ledger);
    if (funded != result::ok)
      return funded;
  }
  catch (const std::exception &)
  {
    return result::invalid_terms;
  }
  candidates = std::move(found);
  return result::ok;
}
}  // namespace cryptonote::twem_staking
