// Every field of a replay state, and the answers of the public operations
// that replay, as text: two paths agree when their texts are equal, and a
// difference reads as a line of the text.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "htp/htp_fixture.h"

namespace replaytest
{
using namespace htptest;

// Two states give the same text only if their lists also hold the same values in the same order,
// since each list is written in the order it is stored. The labels keep neighbouring lists apart:
// a value that moves from round_times to difficulty_window changes the text.
inline std::string describe(const State &s)
{
  std::ostringstream o;
  o << "height " << s.height << " rounds " << s.rounds << " last_round_time " << s.last_round_time
    << " last_median_time " << s.last_median_time << " last_mask " << s.last_mask << " work_clock " << s.work_clock
    << "\nmonths " << s.first_month << ' ' << s.month << ' ' << s.cycle << " issued " << s.month_issued << ' '
    << s.cycle_issued << " cap " << s.cycle_cap << " cycle_month " << s.cycle_month << "\nround_times";
  for (std::uint64_t t : s.round_times)
    o << ' ' << t;
  o << "\ndifficulties";
  for (const uint512 &d : s.difficulty_window)
    o << ' ' << hex(d);
  for (const AlgorithmState &a : s.algorithms)
  {
    o << "\nalgorithm " << hex(a.target) << ' ' << a.last_full_round << ' ' << a.clock_at_last_full << " intervals";
    for (std::uint64_t i : a.intervals)
      o << ' ' << i;
  }
  for (const ManaAnchor &a : s.anchors)
  {
    o << "\nanchor " << hex(a.hash) << ' ' << a.height << ' ' << a.time << ' ' << a.month << ' ' << a.gate_open;
    for (const std::string &id : a.claimed)
      o << ' ' << hex(id);
  }
  for (const auto &[payee, left] : s.carry)
    o << "\ncarry " << hex(payee) << ' ' << left;
  return o.str();
}

// The values carry no labels, so a difference is traced by position: the third number, for
// instance, is samples.
inline std::string describe(const mana_gate &g)
{
  std::ostringstream o;
  o << g.median_difficulty << ' ' << g.open << ' ' << g.samples << ' ' << g.last_median_time << ' ' << g.last_mask
    << ' ' << g.last_reduction << ' ' << g.reduction << ' ' << g.median_time << ' ' << g.month_issued << ' '
    << g.cycle_issued << ' ' << g.cycle_cap << ' ' << g.cycle_month;
  return o.str();
}

// Each block is its whole serialized blob in hex on a line of its own, so one changed byte shows,
// and the line tells which block of the round it is in.
inline std::string describe(const std::vector<block> &blocks)
{
  std::string o;
  for (const block &b : blocks)
    o += hex(block_to_blob(b)) + "\n";
  return o;
}

// An empty list gives an empty text.
inline std::string describe(const std::vector<work_value> &work)
{
  std::ostringstream o;
  for (const work_value &w : work)
    o << w << ' ';
  return o.str();
}

inline std::string describe(const std::vector<mining_member> &members)
{
  std::string o;
  for (const mining_member &m : members)
    o += std::to_string(m.algorithm) + ' ' + hex(m.commitment) + ' ' + m.target + "\n";
  return o;
}

// The replay's state up to a parent, through load_parent.
inline std::string replayed(BlockchainDB &db, const crypto::hash &parent)
{
  State s;
  // On failure whatever the call left in s is dropped. "false" can't be taken for a state, whose
  // text starts with "height", but two refusals compare equal, so a test that needs a success must
  // rule "false" out itself.
  const bool ok = load_parent(db, parent, s);
  return ok ? describe(s) : "false";
}

// The same through the reference path.
inline std::string replayed_fully(BlockchainDB &db, const crypto::hash &parent)
{
  State s;
  const bool ok = full_replay(db, parent, s);
  return ok ? describe(s) : "false";
}

inline std::string gate_answer(BlockchainDB &db, const crypto::hash &parent)
{
  mana_gate g;
  const bool ok = read_mana_gate(db, parent, g);
  return ok ? describe(g) : "false";
}

inline std::string receipt_answer(BlockchainDB &db, const std::string &receipt, std::uint64_t now)
{
  // Both outputs start from known values, so a call that returns without setting them still gives
  // a fixed text, and a status left alone differs from one set to empty.
  std::string status = "untouched";
  crypto::hash id{};
  const bool ok = check_mana_receipt(db, receipt, now, status, id);
  return std::to_string(ok) + ' ' + status + ' ' + hex(id);
}

// The round is taken by value, so the caller's blocks stay as they were. The copy is described
// after a refusal too, which makes any edits left behind part of the answer.
inline std::string receipts_answer(std::vector<block> blocks, BlockchainDB &db, const std::vector<std::string> &receipts)
{
  const bool ok = add_mana_receipts(blocks, db, receipts);
  return std::to_string(ok) + "\n" + describe(blocks);
}

inline std::string verify_answer(const std::vector<block> &blocks, BlockchainDB &db, std::uint64_t now)
{
  std::vector<work_value> work;
  // Work values gathered before a refusal count as well: accepted with 5 and 7 reads "1 5 7 ",
  // refused with none reads "0 ".
  const bool ok = verify_round(blocks, db, now, work);
  return std::to_string(ok) + ' ' + describe(work);
}

inline std::string describe_answer(std::vector<block> blocks, BlockchainDB &db, std::uint64_t now, std::uint32_t mask)
{
  std::vector<mining_member> members;
  const bool ok = describe_mining_round(blocks, db, now, mask, members, {});
  return std::to_string(ok) + "\n" + describe(members) + describe(blocks);
}

// The property test runs this once with kept states and once without, so equal texts need the
// mining to end in identical blocks for the same input.
inline std::string mine_answer(std::vector<block> blocks, BlockchainDB &db, std::uint64_t now, std::uint32_t mask)
{
  const bool ok = mine_regtest_round(blocks, db, now, 0, 0, mask);
  return std::to_string(ok) + "\n" + describe(blocks);
}
}  // namespace replaytest
