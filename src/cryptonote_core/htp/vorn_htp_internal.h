// Records, state and steps of the HTP consensus shared by its files and
// reached by the tests; not part of the library's interface.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include <boost/multiprecision/cpp_int.hpp>

#include "cryptonote_basic/account_address.h"
#include "cryptonote_basic/cryptonote_basic.h"
#include "cryptonote_basic/tx_extra.h"
#include "cryptonote_core/htp/vorn_htp.h"

namespace cryptonote
{
namespace vorn_htp
{
// Wraps around modulo 2^512.
using uint512 = boost::multiprecision::uint512_t;

constexpr char witness_magic[] = "VHTP\x02";
constexpr std::size_t record_size = 27;
constexpr std::size_t record_field_size = record_size + 2;
constexpr const char *labels[3] = {"sha256d", "scrypt", "randomx"};

constexpr std::uint64_t latest_time = 253402300799ull;
constexpr std::uint64_t future_limit = 120;
constexpr std::uint64_t min_partial_spacing = 180;
constexpr std::uint64_t expected_interval = 154980;
constexpr std::size_t interval_window = 8;
constexpr std::size_t min_intervals = 4;
constexpr std::size_t trim_intervals = 6;
constexpr std::size_t round_time_window = 11;
constexpr std::size_t difficulty_window_size = 11;

constexpr std::uint64_t gate_height = 144;
constexpr std::uint64_t gate_difficulty = 5000000000ull;
constexpr std::size_t max_anchors = 24;
constexpr std::int32_t cycle_months = 36;
constexpr std::uint64_t cycle_allowance = 100000000000000ull;
constexpr std::uint64_t difficulty_per_unit = 2600;
constexpr std::size_t max_claims = 16;
constexpr std::size_t job_size = 116;
constexpr std::size_t claim_size = 164;

inline unsigned mask_bits(std::uint32_t mask)
{
  return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
}
inline bool valid_mask(std::uint32_t mask) { return mask <= 7 && mask_bits(mask) >= 2; }

const uint512 &initial_outcomes();
const uint512 &lowest_target();
const uint512 &highest_target();

// The limbs of a value below 2^256, least significant first; false above.
bool read_limbs(const uint512 &v, std::uint64_t (&out)[4]);
// floor(target * numerator / denominator) with uint512's wrap-around.
uint512 scale_target(const uint512 &target, std::uint64_t numerator, std::uint64_t denominator);
// floor(2^256 / target): a difficulty sample.
uint512 difficulty_of(const uint512 &target);
// floor(2^286 / (target + 1)), before its cut to 128 bits.
uint512 work_of(const uint512 &target);

struct Member
{
  std::uint32_t mask = 0;
  std::uint32_t algorithm = 0;
  std::uint64_t time = 0;
  std::uint32_t nonce = 0;
  std::uint64_t extra_nonce = 0;
  std::uint64_t offset = 0;
};

struct Proof
{
  std::uint64_t time = 0;
  std::uint32_t nonce = 0;
  std::uint64_t extra_nonce = 0;
};

struct Round
{
  std::uint32_t mask = 0;
  std::array<Proof, 3> proofs{};
};

struct Claim
{
  std::string record;
  std::string job;
  crypto::hash anchor{};
  std::uint64_t time = 0;
  std::uint32_t nonce = 0;
};

struct ManaAnchor
{
  crypto::hash hash{};
  std::uint64_t height = 0;
  std::uint64_t time = 0;
  std::int32_t month = 0;
  bool gate_open = false;
  std::set<std::string> claimed;
};

struct CheckedClaim
{
  ManaAnchor *anchor = nullptr;
  std::string id;
  std::uint64_t difficulty = 0;
};

struct AlgorithmState
{
  uint512 target = initial_outcomes();
  std::uint64_t last_full_round = 0;
  std::uint64_t clock_at_last_full = 0;
  std::vector<std::uint64_t> intervals;
};

struct State
{
  std::deque<ManaAnchor> anchors;
  std::map<std::string, std::uint64_t> carry;
  std::int32_t first_month = -1;
  std::int32_t month = -1;
  std::int32_t cycle = -1;
  std::uint64_t month_issued = 0;
  std::uint64_t cycle_issued = 0;
  std::uint64_t cycle_cap = 0;
  std::uint32_t cycle_month = 0;
  std::uint64_t height = 1;
  std::vector<uint512> difficulty_window;
  std::uint64_t rounds = 0;
  std::uint64_t last_round_time = 0;
  std::uint64_t last_median_time = 0;
  std::uint32_t last_mask = 0;
  std::uint64_t work_clock = 0;
  std::vector<std::uint64_t> round_times{0};
  std::array<AlgorithmState, 3> algorithms{};
};

using payouts_t = std::map<std::string, std::uint64_t>;

// The UTC civil date of a time. The year is 64-bit so that every u64 time
// has a defined date.
struct civil_date
{
  std::int64_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
};
civil_date utc_date(std::uint64_t time);
// Month and day of Easter Sunday (Gregorian) of a year.
void easter(std::int64_t year, std::int32_t &month, std::int32_t &day);

// Little-endian integers in records.
void put_le(std::string &out, std::uint64_t value, unsigned width);
// Inline: every replayed member reads its record through it.
inline std::uint64_t get_le(const std::string &in, std::size_t offset, unsigned width)
{
  std::uint64_t v = 0;
  for (unsigned i = 0; i < width; ++i)
    v |= std::uint64_t(static_cast<unsigned char>(in[offset + i])) << (8 * i);
  return v;
}
std::string hash_bytes(const crypto::hash &h);

// Coinbase height of a block without logging; false when the miner
// transaction has not exactly one generating input.
bool coinbase_height(const block &b, std::uint64_t &height);

// A miner transaction's extra parsed once for every reader of the block.
using extra_fields = std::vector<tx_extra_field>;
bool parse_extra(const block &b, extra_fields &fields);

// Members and rounds. The forms that take fields take the parsed extra of
// the same block (or of each block, in order).
bool parse_member(const block &b, Member &m);
bool parse_member(const block &b, const extra_fields &fields, Member &m);
// parse_member that leaves the block's parsed extra in `fields`.
bool parse_member_into(const block &b, extra_fields &fields, Member &m);
bool decode_round(const std::vector<block> &blocks, Round &round, std::vector<Member> &members,
                  const std::vector<extra_fields> *fields = nullptr);
// decode_round over `count` blocks in order into `members` (room for three);
// `linked` when the store already holds each block on top of the one before
// it, so the hashes need no recomputing. Each block's extra comes parsed in
// `parsed`, or is parsed into `parse_into`, or, with neither, parsed and
// dropped.
bool decode_members(const block *const *blocks, std::size_t count, Round &round, Member *members, bool linked,
                    const extra_fields *parsed, extra_fields *parse_into);
crypto::hash block_commitment(block b, std::uint64_t extra_length);
bool attach_mining_proofs(std::vector<block> &blocks, const Round &round);

// Targets, times and proofs.
std::uint32_t compact_target(const uint512 &target);
uint512 decode_compact(std::uint32_t compact);
uint512 target_for(const State &state, std::uint32_t algorithm, std::uint32_t reduction);
bool meets_target(const crypto::hash &h, const uint512 &target);
std::string bitcoin_transaction(const crypto::hash &commitment, const Proof &proof);
std::string bitcoin_header(std::uint32_t algorithm, const Proof &proof, const uint512 &target,
                           const crypto::hash &previous, const crypto::hash &commitment);
std::string randomx_blob(const Proof &proof, const crypto::hash &previous, const crypto::hash &commitment);
crypto::hash proof_hash(std::uint32_t algorithm, const Proof &proof, const uint512 &target,
                        const crypto::hash &previous, const crypto::hash &commitment, const crypto::hash &seed);
// proof_hash for checking a proof: a RandomX proof whose seed and blob were
// hashed lately in this process is answered from that hash.
crypto::hash checked_proof_hash(std::uint32_t algorithm, const Proof &proof, const uint512 &target,
                                const crypto::hash &previous, const crypto::hash &commitment, const crypto::hash &seed);
std::uint64_t median_time(const State &state);
bool check_times(const State &state, const Round &round, std::uint64_t round_time);
std::string target_text(const uint512 &target);

// Mana records, templates and commitments.
bool read_address(const std::string &text, std::uint64_t offset, account_public_address &address);
bool valid_job(const std::string &job);
bool read_claim(const std::string &text, Claim &claim);
bool collect_claims(const block &b, std::vector<std::string> &claims);
bool collect_claims(const extra_fields &fields, std::vector<std::string> &claims);
bool derive_out(const std::string &key_material, const account_public_address &address, std::uint64_t index,
                std::uint64_t amount, crypto::public_key &key, tx_out &out);
bool portable_template(const crypto::hash &anchor, std::uint64_t height, std::uint64_t time, const std::string &job,
                       block &b);
bool mining_commitment(const block &b, std::uint64_t record_offset, std::uint32_t algorithm,
                       const crypto::hash &parent, std::uint64_t chain_height, crypto::hash &commitment);

// Anchors, gate and settlement.
mana_gate describe_gate(const State &state);
bool gate_open(const State &state);
void enter_mana_anchor(State &state, const crypto::hash &anchor);
bool inspect_claim(State &state, const Claim &claim, const crypto::hash &seed, std::uint64_t time_limit, bool full,
                   CheckedClaim &checked);
bool settle_claims(State &state, const std::vector<std::string> &claims, const crypto::hash &seed,
                   std::uint64_t time_limit, bool full, payouts_t &payouts);
bool apply_outputs(block &b, const payouts_t &payouts, const crypto::hash &parent, bool build);
bool record_round(State &state, const std::vector<block> &blocks, const crypto::hash &seed, bool full,
                  const std::vector<extra_fields> *fields = nullptr);
bool record_round(State &state, const block *const *blocks, std::size_t count, const crypto::hash &seed, bool full,
                  const extra_fields *fields);

// Replay.
bool load_parent(BlockchainDB &db, const crypto::hash &parent, State &state);
// The reference path: every round from genesis, whatever states are kept.
bool full_replay(BlockchainDB &db, const crypto::hash &parent, State &state);
// `fields`, when given, holds each member's parsed extra after success.
bool load_round_members(BlockchainDB &db, std::uint64_t start, std::uint64_t end, std::vector<block> &blocks,
                        Round &round, std::vector<extra_fields> *fields = nullptr);
void adjust_targets(State &state);
// No member counts for more than twice the next best of the values from
// `first` on.
void cap_work(std::vector<work_value> &work, std::size_t first);

// Replay states kept for a store.
struct replay_cache::states
{
  struct entry
  {
    crypto::hash hash{};  // of the block the state ends at
    State state;
    bool spaced = false;
    std::uint64_t stamp = 0;
  };

  std::uint64_t spacing = 0;
  std::size_t spaced_kept = 0;
  std::size_t tips_kept = 0;
  mutable std::shared_mutex lock;
  // By the number of blocks the state covers.
  std::map<std::uint64_t, entry> entries;
  std::uint64_t next_stamp = 0;
};

// A state a successful replay passed through, after `blocks` blocks.
struct passed_state
{
  std::uint64_t blocks = 0;
  crypto::hash hash{};
  State state;
  bool spaced = false;
};

std::shared_ptr<replay_cache::states> attached_states(const BlockchainDB &db);
// Copies the latest kept state still on the store's chain of `top` blocks,
// whose last block the caller read as `tip` (in the caller's read
// transaction); answers the number of blocks it covers, 0 when there is
// none.
std::uint64_t resume_state(const replay_cache::states &kept, const BlockchainDB &db, std::uint64_t top,
                           const crypto::hash &tip, State &state);
void keep_states(replay_cache::states &kept, std::vector<passed_state> &passed);

// Mining.
bool prepare_mining_work(std::vector<block> &blocks, BlockchainDB &db, std::uint64_t now,
                         std::uint64_t time_override, std::uint32_t mask, State &state, Round &round,
                         std::uint64_t &round_time);
}  // namespace vorn_htp
}  // namespace cryptonote
