// Mana jobs, claims and the portable template a bound RandomX member proves
// over; the commitment of any member.
#include <cstring>

#include "crypto/crypto.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "blockchain_db/blockchain_db.h"
#include "cryptonote_basic/hardfork.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"
#include "hoxa/memwipe.h"

namespace cryptonote
{
namespace vorn_htp
{
namespace
{
constexpr char template_key_domain[] = "VORN-MANA-TEMPLATE-KEY/2";

// Text shorter than four bytes compares unequal, so no length check is needed before the call.
bool begins(const std::string &text, const char *magic) { return text.compare(0, 4, magic, 4) == 0; }
}  // namespace

// Reads 64 bytes, the spend key and then the view key, and accepts them only if both pass
// check_key. The address is already overwritten when that test fails, so use it only after a true
// result.
bool read_address(const std::string &text, std::uint64_t offset, account_public_address &address)
{
  // The offset is tested first because the subtraction is unsigned and would wrap for an offset
  // past the end.
  if (offset > text.size() || text.size() - offset < 64)
    return false;
  std::memcpy(address.m_spend_public_key.data, text.data() + offset, 32);
  std::memcpy(address.m_view_public_key.data, text.data() + offset + 32, 32);
  return crypto::check_key(address.m_spend_public_key) && crypto::check_key(address.m_view_public_key);
}

// Job layout: magic at 0, address at 4, difficulty at 68, job tag at 76, and at 84 the 32-byte
// commitment of the member it was bound to, 116 bytes in all. The size test stands first so that
// the later reads stay in range. A zero difficulty is refused.
bool valid_job(const std::string &job)
{
  account_public_address address;
  return job.size() == job_size && begins(job, "VMB2") && get_le(job, 68, 8) != 0 && read_address(job, 4, address);
}

// A claim is the magic, the anchor at 4, the time at 36, the job at 44 and the nonce at 160. The
// first 160 bytes are what bind_mana_job returns, with the four nonce bytes added behind them. The
// fields are filled before the job is checked, so a false result can leave them set.
bool read_claim(const std::string &text, Claim &claim)
{
  if (text.size() != claim_size || !begins(text, "VMR2"))
    return false;
  claim.record = text;
  std::memcpy(claim.anchor.data, text.data() + 4, 32);
  claim.time = get_le(text, 36, 8);
  claim.job = text.substr(44, job_size);
  claim.nonce = static_cast<std::uint32_t>(get_le(text, 160, 4));
  return valid_job(claim.job);
}

bool collect_claims(const block &b, std::vector<std::string> &claims)
{
  extra_fields fields;
  return parse_extra(b, fields) && collect_claims(fields, claims);
}

// Picks the claims out of the extra nonces and skips nonces with another magic. A nonce that
// starts as a claim but has the wrong size fails the whole call instead of being skipped.
bool collect_claims(const extra_fields &fields, std::vector<std::string> &claims)
{
  for (const tx_extra_field &f : fields)
  {
    const tx_extra_nonce *n = std::get_if<tx_extra_nonce>(&f);
    if (!n || n->nonce.size() < 4 || !begins(n->nonce, "VMR2"))
      continue;
    // Claims must rise strictly in byte order, which also rules out duplicates: an equal neighbour
    // is not less than the next one.
    if (n->nonce.size() != claim_size || claims.size() >= max_claims ||
        (!claims.empty() && !(claims.back() < n->nonce)))
      return false;
    claims.push_back(n->nonce);
  }
  return true;
}

// The transaction secret is a hash of the key material instead of a random number, so equal
// arguments give the same key and output wherever they are computed. mining_commitment depends on
// this to rebuild a template.
bool derive_out(const std::string &key_material, const account_public_address &address, std::uint64_t index,
                std::uint64_t amount, crypto::public_key &key, tx_out &out)
{
  crypto::secret_key r;
  crypto::hash_to_scalar(key_material.data(), key_material.size(), r);
  if (!crypto::secret_key_to_public_key(r, key))
    return false;
  crypto::key_derivation derivation;
  crypto::public_key one_time;
  if (!crypto::generate_key_derivation(address.m_view_public_key, r, derivation) ||
      !crypto::derive_public_key(derivation, index, address.m_spend_public_key, one_time))
    return false;
  crypto::view_tag tag;
  crypto::derive_view_tag(derivation, index, tag);
  set_tx_out(amount, one_time, true, tag, out);
  return true;
}

// Builds the block from its arguments alone, without the database, so that bind_mana_job and
// mining_commitment arrive at identical bytes. Pass a fresh block: the input and the output are
// appended to whatever it already holds.
bool portable_template(const crypto::hash &anchor, std::uint64_t height, std::uint64_t time, const std::string &job,
                       block &b)
{
  account_public_address address;
  if (!valid_job(job) || !read_address(job, 4, address))
    return false;
  b.major_version = 16;
  b.minor_version = 16;
  b.timestamp = time;
  b.prev_id = anchor;
  b.nonce = 0;
  b.miner_tx.version = 2;
  // For height 1000 the coinbase height is 1002 and the unlock time 1062, the same distance of 60
  // that bind_mana_job demands of the member.
  b.miner_tx.vin.push_back(txin_gen{height + 2});
  b.miner_tx.unlock_time = height + 62;

  // Anchor, job, coinbase height and time all enter the material, so a change in one of them
  // changes the output key. Order and widths are part of the result.
  std::string material(template_key_domain, sizeof(template_key_domain) - 1);
  material += hash_bytes(anchor);
  material += job;
  put_le(material, height + 2, 8);
  put_le(material, time, 8);
  crypto::public_key r;
  tx_out out;
  const bool derived = derive_out(material, address, 0, subsidy(height + 2), r, out);
  // Wiped before the result is tested, so that the failing path clears it too.
  memwipe(&material[0], material.size());
  if (!derived)
    return false;
  // The job goes in under another magic, so mining_commitment does not take the portable block
  // itself for a bound member.
  if (!add_tx_pub_key_to_extra(b.miner_tx.extra, r) ||
      !add_extra_nonce_to_tx_extra(b.miner_tx.extra, "VMT2" + job.substr(4)))
    return false;
  b.miner_tx.vout.push_back(out);
  b.miner_tx.invalidate_hashes();
  b.invalidate_hashes();
  return true;
}

// Ties a RandomX member template to a payout address and difficulty. The template must extend the
// current top block and carry coinbase height h + 2, the third place in a round that starts at h.
// It is changed only after the portable block has been built.
bool bind_mana_job(block &member_template, BlockchainDB &db, const account_public_address &payout,
                   std::uint64_t difficulty, std::uint64_t job_tag, std::uint64_t now, std::string &claim,
                   crypto::hash &commitment, block &portable)
{
  const std::uint64_t h = db.height();
  if (difficulty == 0 || h <= gate_height)
    return false;
  const block &t = member_template;
  std::uint64_t coinbase = 0;
  if (t.prev_id != db.get_block_hash_from_height(h - 1) || t.major_version != 16 || t.minor_version != 16 ||
      t.nonce != 0 || !coinbase_height(t, coinbase) || coinbase != h + 2)
    return false;
  if (t.timestamp <= db.get_block_timestamp(h - 1) || t.timestamp > now + future_limit)
    return false;
  if (t.miner_tx.vout.size() != 1 || t.miner_tx.unlock_time != coinbase + 60)
    return false;

  // Taken before the job is appended, because the job contains this value. mining_commitment
  // repeats it by cutting the extra off in front of the job field.
  const crypto::hash own = block_commitment(t, t.miner_tx.extra.size());
  std::string job("VMB2");
  job.append(payout.m_spend_public_key.data, 32);
  job.append(payout.m_view_public_key.data, 32);
  put_le(job, difficulty, 8);
  put_le(job, job_tag, 8);
  job += hash_bytes(own);
  if (!portable_template(t.prev_id, h, t.timestamp, job, portable))
    return false;
  if (!add_extra_nonce_to_tx_extra(member_template.miner_tx.extra, job))
    return false;
  member_template.miner_tx.invalidate_hashes();
  member_template.invalidate_hashes();
  // The miner's proof covers the portable block, not the member. The member is reached through its
  // own commitment inside the job.
  commitment = block_commitment(portable, portable.miner_tx.extra.size());
  claim = "VMR2" + hash_bytes(member_template.prev_id);
  put_le(claim, member_template.timestamp, 8);
  claim += job;
  return true;
}

// record_offset is where the member record starts, or the size of the extra while there is no
// record yet. Both give the same commitment, so work handed out earlier still matches after the
// record is attached.
bool mining_commitment(const block &b, std::uint64_t record_offset, std::uint32_t algorithm,
                       const crypto::hash &parent, std::uint64_t chain_height, crypto::hash &commitment)
{
  const std::vector<std::uint8_t> &extra = b.miner_tx.extra;
  const std::uint64_t p = record_offset;
  if (p > extra.size())
    return false;
  // A bound job is the field that ends exactly at p: tag, length byte and 116 bytes of job. With p
  // = 150 the tag is at 32, the length at 33 and the job at 34 to 149. The test p > 117 keeps the
  // subtractions from wrapping.
  const bool bound = p > 117 && extra[p - 118] == TX_EXTRA_NONCE && extra[p - 117] == job_size &&
                     std::memcmp(extra.data() + p - 116, "VMB2", 4) == 0;
  if (!bound)
  {
    commitment = block_commitment(b, p);
    return true;
  }
  std::uint64_t coinbase = 0;
  if (algorithm != 2 || !coinbase_height(b, coinbase) || coinbase != chain_height + 2 || chain_height <= gate_height)
    return false;
  const std::string job(reinterpret_cast<const char *>(extra.data() + p - 116), job_size);
  // A job copied into a different block fails here, since the commitment recomputed without the
  // job field no longer equals the stored one.
  if (job.compare(84, 32, hash_bytes(block_commitment(b, p - 118))) != 0)
    return false;
  block portable;
  if (!portable_template(parent, chain_height, b.timestamp, job, portable))
    return false;
  commitment = block_commitment(portable, portable.miner_tx.extra.size());
  return true;
}

// Sums the outputs after the first, which is left out. The result is zero unless the block carries
// at least one claim and its claims pass the size and order rules of collect_claims.
std::uint64_t verified_mana_amount(const block &b)
{
  if (b.miner_tx.vout.size() <= 1)
    return 0;
  std::vector<std::string> claims;
  if (!collect_claims(b, claims) || claims.empty())
    return 0;
  std::uint64_t sum = 0;
  for (std::size_t i = 1; i < b.miner_tx.vout.size(); ++i)
    sum += b.miner_tx.vout[i].amount;
  return sum;
}
}  // namespace vorn_htp
}  // namespace cryptonote
