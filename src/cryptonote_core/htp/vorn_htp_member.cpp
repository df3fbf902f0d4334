// The member record at the end of a miner transaction's extra, rounds of
// members, and the commitment a member's proof covers.
#include <array>
#include <cstring>

#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/htp/vorn_htp_internal.h"

namespace cryptonote
{
namespace vorn_htp
{
namespace
{
constexpr char commitment_domain[] = "VORN HTP mainnet member v1";

// The block hash depends on the miner transaction, so both caches go together. Editing a field
// directly does not clear them, and a stale hash would link the next member wrongly.
void drop_cached_hashes(block &b)
{
  b.miner_tx.invalidate_hashes();
  b.invalidate_hashes();
}
}  // namespace

// Lowest byte first: 0x0102 with width 2 gives 02 01. Higher bytes are dropped, and the width must
// not exceed 8.
void put_le(std::string &out, std::uint64_t value, unsigned width)
{
  for (unsigned i = 0; i < width; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::string hash_bytes(const crypto::hash &h) { return std::string(h.data, sizeof(h.data)); }

bool coinbase_height(const block &b, std::uint64_t &height)
{
  if (b.miner_tx.vin.size() != 1)
    return false;
  const txin_gen *in = std::get_if<txin_gen>(&b.miner_tx.vin[0]);
  if (!in)
    return false;
  height = in->height;
  return true;
}

bool parse_extra(const block &b, extra_fields &fields) { return parse_tx_extra(b.miner_tx.extra, fields); }

bool parse_member(const block &b, Member &m)
{
  extra_fields fields;
  return parse_member_into(b, fields, m);
}

// Leaves the parsed fields with the caller, who can use them again without a second parse. The
// cheap tests run before the parse.
bool parse_member_into(const block &b, extra_fields &fields, Member &m)
{
  if (b.nonce != 0 || b.miner_tx.extra.size() < record_field_size || !parse_extra(b, fields))
    return false;
  return parse_member(b, fields, m);
}

// The fields must come from this same block. The record has to be the last field and also the last
// bytes of the extra.
bool parse_member(const block &b, const extra_fields &fields, Member &m)
{
  const std::vector<std::uint8_t> &extra = b.miner_tx.extra;
  if (b.nonce != 0 || extra.size() < record_field_size || fields.empty())
    return false;
  const tx_extra_nonce *last = std::get_if<tx_extra_nonce>(&fields.back());
  if (!last || last->nonce.size() != record_size || last->nonce.compare(0, 5, witness_magic, 5) != 0)
    return false;
  const std::size_t at = extra.size() - record_field_size;
  // Compares the raw bytes with the parsed field, so that the offset found by counting back from
  // the end is truly where the record's tag stands. Commitments are cut at this offset.
  if (extra[at] != TX_EXTRA_NONCE || extra[at + 1] != record_size ||
      std::memcmp(extra.data() + at + 2, last->nonce.data(), record_size) != 0)
    return false;
  const std::string &r = last->nonce;
  m.offset = at;
  // Record layout: magic in bytes 0 to 4, mask at 5, algorithm at 6, time at 7, nonce at 15, extra
  // nonce at 19. attach_mining_proofs writes the same order.
  m.mask = static_cast<unsigned char>(r[5]);
  m.algorithm = static_cast<unsigned char>(r[6]);
  // The algorithm is bounded before it is used as a shift. With mask 6, algorithm 0 is refused
  // because its bit is not set.
  if (!valid_mask(m.mask) || m.algorithm > 2 || !(m.mask & (1u << m.algorithm)))
    return false;
  m.time = get_le(r, 7, 8);
  m.nonce = static_cast<std::uint32_t>(get_le(r, 15, 4));
  m.extra_nonce = get_le(r, 19, 8);
  // The RandomX blob has no place for the extra nonce, so a nonzero value would alter the block
  // without altering its proof hash.
  return m.algorithm != 2 || m.extra_nonce == 0;
}

// With linked set, the caller vouches for the prev_id chain and the hashing is skipped. Fields
// come from parsed if given, else they are parsed into parse_into, else into a temporary. The
// arrays need count entries, and round may be partly filled on failure.
bool decode_members(const block *const *blocks, std::size_t count, Round &round, Member *members, bool linked,
                    const extra_fields *parsed, extra_fields *parse_into)
{
  if (count < 2 || count > 3)
    return false;
  crypto::hash expected = blocks[0]->prev_id;
  std::uint32_t previous_algorithm = 0;
  for (std::size_t i = 0; i < count; ++i)
  {
    const block &b = *blocks[i];
    if ((!linked && b.prev_id != expected) || b.timestamp != blocks[0]->timestamp)
      return false;
    Member &m = members[i];
    if (!(parsed ? parse_member(b, parsed[i], m) : parse_into ? parse_member_into(b, parse_into[i], m) : parse_member(b, m)))
      return false;
    // Only the last member of a round may carry transactions.
    if (i + 1 < count && !b.tx_hashes.empty())
      return false;
    if (i == 0)
    {
      round.mask = m.mask;
      // The mask has as many bits as there are blocks, and below the algorithms must rise and lie
      // in the mask. Together this makes each set bit appear exactly once: mask 7 can only be 0,
      // 1, 2.
      if (mask_bits(round.mask) != count)
        return false;
    }
    else if (m.mask != round.mask || m.algorithm <= previous_algorithm)
      return false;
    previous_algorithm = m.algorithm;
    round.proofs[m.algorithm] = {m.time, m.nonce, m.extra_nonce};
    if (!linked && i + 1 < count)
      expected = get_block_hash(b);
  }
  return true;
}

// Decodes into a local array first, so members gains entries only on success. If fields is given,
// it needs one entry per block.
bool decode_round(const std::vector<block> &blocks, Round &round, std::vector<Member> &members,
                  const std::vector<extra_fields> *fields)
{
  if (blocks.size() < 2 || blocks.size() > 3)
    return false;
  const block *in_order[3] = {&blocks[0], &blocks[1], blocks.size() > 2 ? &blocks[2] : nullptr};
  std::array<Member, 3> decoded;
  if (!decode_members(in_order, blocks.size(), round, decoded.data(), false, fields ? fields->data() : nullptr,
                      nullptr))
    return false;
  members.insert(members.end(), decoded.begin(), decoded.begin() + blocks.size());
  return true;
}

// Works on a copy. prev_id is cleared because a member's predecessor gets its final hash only when
// its proof is attached, and miners need the commitment before that. The extra is cut to leave out
// the record, which holds the proof itself. extra_length must not exceed the present size, or
// resize would pad with zeros.
crypto::hash block_commitment(block b, std::uint64_t extra_length)
{
  b.prev_id = crypto::hash{};
  b.miner_tx.extra.resize(extra_length);
  drop_cached_hashes(b);
  std::string data(commitment_domain, sizeof(commitment_domain) - 1);
  data += block_to_blob(b);
  return crypto::cn_fast_hash(data.data(), data.size());
}

// Links the blocks as it goes: with mask 6, blocks[0] gets algorithm 1 and blocks[1] gets
// algorithm 2. The first keeps its prev_id. A failure midway leaves earlier blocks changed.
bool attach_mining_proofs(std::vector<block> &blocks, const Round &round)
{
  // The records go to the blocks in bit order: one block per bit, no more.
  if (blocks.empty() || mask_bits(round.mask) != blocks.size())
    return false;
  crypto::hash previous = blocks[0].prev_id;
  std::size_t next = 0;
  for (std::uint32_t index = 0; index < 3; ++index)
  {
    if (!(round.mask & (1u << index)))
      continue;
    block &b = blocks[next++];
    b.prev_id = previous;
    drop_cached_hashes(b);
    std::string record(witness_magic, 5);
    record.push_back(static_cast<char>(round.mask));
    record.push_back(static_cast<char>(index));
    put_le(record, round.proofs[index].time, 8);
    put_le(record, round.proofs[index].nonce, 4);
    put_le(record, round.proofs[index].extra_nonce, 8);
    if (!add_extra_nonce_to_tx_extra(b.miner_tx.extra, record))
      return false;
    drop_cached_hashes(b);
    // Hashed only after the record is in the extra, since the record is part of what the next
    // block's prev_id names.
    previous = get_block_hash(b);
  }
  return true;
}

// Takes solutions in the bit order of the mask, for blocks that still share one parent and
// timestamp as prepare_mining_work leaves them. It checks shape only and computes no proof hash.
bool attach_submitted_mining_proofs(std::vector<block> &blocks, std::uint32_t mask,
                                    const std::vector<mining_solution> &solutions)
{
  if (!valid_mask(mask))
    return false;
  const std::size_t n = mask_bits(mask);
  if (blocks.size() != n || solutions.size() != n)
    return false;
  for (const block &b : blocks)
    if (b.prev_id != blocks[0].prev_id || b.timestamp != blocks[0].timestamp || b.nonce != 0)
      return false;
  Round round;
  round.mask = mask;
  std::size_t next = 0;
  for (std::uint32_t index = 0; index < 3; ++index)
  {
    if (!(mask & (1u << index)))
      continue;
    const mining_solution &s = solutions[next++];
    if (index == 2 && s.extra_nonce != 0)
      return false;
    // The time is that of the template, since a solution brings only its nonces.
    round.proofs[index] = {blocks[0].timestamp, s.nonce, s.extra_nonce};
  }
  return attach_mining_proofs(blocks, round);
}

// Gives empty text for a block without a valid member record.
std::string block_algorithm(const block &b)
{
  Member m;
  return parse_member(b, m) ? labels[m.algorithm] : "";
}
}  // namespace vorn_htp
}  // namespace cryptonote
