/*
 * Gets ring signatures ready for checking. For a version 2 transaction it puts back the parts of
 * the signature data that follow from the rest: the signed message, the ring members and the key
 * images. Older signatures are checked directly, one input at a time. Both paths take ring members
 * that the caller has already looked up.
 */
#include <cstring>
#include <variant>

#include "common/perf_timer.h"
#include "crypto/crypto.h"
#include "cryptonote_core/blockchain/blockchain_internal.h"
#include "logging/log.h"

namespace cryptonote
{
namespace
{
// Input n must be a txin_to_key, as std::get throws for another kind.
rct::key key_image_as_key(const transaction &tx, std::size_t n)
{
  rct::key k;
  std::memcpy(k.bytes, &std::get<txin_to_key>(tx.vin[n]).k_image, sizeof(k.bytes));
  return k;
}
} // namespace

std::string rct_type_text(std::uint8_t type)
{
  // The type comes from the peer: one raw character, but never a line break
  // that could forge a log line of its own.
  if (type == '\r')
    return "\\r";
  if (type == '\n')
    return "\\n";
  return std::string(1, static_cast<char>(type));
}

// Works on tx in place, and a false return can leave it partly filled.
bool Blockchain::expand_transaction_2(transaction &tx, const crypto::hash &tx_prefix_hash,
                                      const std::vector<std::vector<rct::ctkey>> &pubkeys)
{
  tools::LoggingPerformanceTimer timer("expand_transaction_2", "perf.blockchain", 1000000);
  if (tx.version != 2)
  {
    MLOG_ERROR("blockchain", "Transaction version is not 2");
    return false;
  }
  rct::rctSig &rv = tx.rct_signatures;
  // The message is taken from the prefix hash given by the caller, which ties the signatures to
  // this prefix.
  std::memcpy(rv.message.bytes, &tx_prefix_hash, sizeof(rv.message.bytes));

  // Relies on the simple types having consecutive numbers from type_simple to
  // type_bulletproof_plus; a type numbered outside that range is refused below.
  const bool simple = rv.type >= rct::type_simple && rv.type <= rct::type_bulletproof_plus;
  if (rv.type != rct::type_full && !simple)
  {
    MLOG_ERROR("blockchain", "Unsupported rct tx type: " << rct_type_text(rv.type));
    return false;
  }
  if (pubkeys.empty() || pubkeys[0].empty())
  {
    MLOG_ERROR("blockchain", "empty pubkeys");
    return false;
  }
  if (rv.type == rct::type_full)
  {
    // Full signatures index the ring by member first, then by input.
    rv.mixRing.assign(pubkeys[0].size(), rct::ctkeyV{});
    // Turns rows into columns: two inputs with rings a0, a1, a2 and b0, b1, b2 become a0 b0, a1 b1
    // and a2 b2.
    for (const std::vector<rct::ctkey> &ring : pubkeys)
    {
      // mixRing has as many rows as the first ring has members, so a longer ring would write past
      // its end.
      if (ring.size() > pubkeys[0].size())
      {
        MLOG_ERROR("blockchain", "More inputs that first ring");
        return false;
      }
      for (std::size_t m = 0; m < ring.size(); ++m)
        rv.mixRing[m].push_back(ring[m]);
    }
  }
  else
    rv.mixRing = pubkeys;

  // Pruning drops the ring signatures, so there is nowhere to put the key images.
  if (tx.pruned)
    return true;

  if (rv.type == rct::type_full)
  {
    // A full signature covers all inputs at once: a single MG holds every key image, where the
    // other types have one signature for each input.
    rv.p.MGs.resize(1);
    rv.p.MGs[0].II.resize(tx.vin.size());
    for (std::size_t n = 0; n < tx.vin.size(); ++n)
      rv.p.MGs[0].II[n] = key_image_as_key(tx, n);
  }
  else if (rct::is_rct_clsag(rv.type))
  {
    // The number of signatures came with the transaction, so it has to match the inputs before
    // they are used as an index.
    if (rv.p.CLSAGs.size() != tx.vin.size())
    {
      MLOG_ERROR("blockchain", "Bad CLSAGs size");
      return false;
    }
    for (std::size_t n = 0; n < tx.vin.size(); ++n)
      rv.p.CLSAGs[n].I = key_image_as_key(tx, n);
  }
  else
  {
    if (rv.p.MGs.size() != tx.vin.size())
    {
      MLOG_ERROR("blockchain", "Bad MGs size");
      return false;
    }
    for (std::size_t n = 0; n < tx.vin.size(); ++n)
      rv.p.MGs[n].II.assign(1, key_image_as_key(tx, n));
  }
  return true;
}

// Checks the signatures of a single input and reports through result, 1 for valid and 0 for not.
void Blockchain::check_ring_signature(const crypto::hash &tx_prefix_hash, const crypto::key_image &key_image,
                                      const std::vector<rct::ctkey> &pubkeys, const std::vector<crypto::signature> &sig,
                                      std::uint64_t &result) const
{
  // Given its full size at once because key_ptrs points into it; growing it later could move the
  // keys and leave the pointers dangling.
  std::vector<crypto::public_key> keys(pubkeys.size());
  std::vector<const crypto::public_key *> key_ptrs(pubkeys.size());
  for (std::size_t i = 0; i < pubkeys.size(); ++i)
  {
    std::memcpy(&keys[i], pubkeys[i].dest.bytes, sizeof(keys[i]));
    key_ptrs[i] = &keys[i];
  }
  // One signature per member; a short list would be read past its end.
  result = sig.size() == keys.size() &&
                   crypto::check_ring_signature(tx_prefix_hash, key_image, key_ptrs.data(), key_ptrs.size(), sig.data())
               ? 1
               : 0;
}
} // namespace cryptonote
