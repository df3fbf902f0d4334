/*
 * Checks the message hash that rct::get_pre_mlsag_hash computes by building the same bytes a
 * second way and comparing. make_sig fills a random signature of a given type, hand_base and
 * hand_proof_keys lay out its two hashed parts by plain concatenation, and keccak hashes them. A
 * recording_device shows the blob, the counts and the hash list that reach the device. The other
 * tests edit a signature and look at whether the hash moves, which input count is passed on, or
 * whether the call is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "dns/log_capture.h"
#include "helpers.h"

namespace
{
using dnstest::log_capture;
using rcttest::recording_device;
using rcttest::thrown_text;

rct::key keccak(const std::string &bytes)
{
  rct::key k;
  rct::cn_fast_hash(k, bytes.data(), bytes.size());
  return k;
}

std::string raw(const rct::key &k) { return std::string(reinterpret_cast<const char *>(k.bytes), 32); }

// A signature of the given type with 2 inputs and 3 outputs, proofs and all.
rct::rctSig make_sig(std::uint8_t type)
{
  rct::rctSig rv;
  rv.type = type;
  rv.message = rct::skGen();
  rv.txnFee = 300;  // two varint bytes
  // One row per input, each with four ring members. The full layout is transposed and replaces
  // this at the end of the function.
  rv.mixRing.assign(2, rct::ctkeyV(4));
  for (rct::ctkeyV &ring : rv.mixRing)
    for (rct::ctkey &k : ring)
      k = {rct::pkGen(), rct::pkGen()};
  for (int i = 0; i < 3; ++i)
  {
    rv.ecdhInfo.push_back({rct::skGen(), rct::skGen()});
    rv.outPk.push_back({rct::pkGen(), rct::pkGen()});
  }
  // The pseudo-outputs have two homes: the base for rct_type_simple, the prunable part from
  // rct_type_bulletproof on. Only those in the base enter the hash, so filling the wrong one would
  // spoil the comparison.
  if (type == rct::rct_type_simple)
    rv.pseudoOuts = {rct::pkGen(), rct::pkGen()};
  if (type >= rct::rct_type_bulletproof)
    rv.p.pseudoOuts = {rct::pkGen(), rct::pkGen()};
  if (rct::is_rct_bulletproof(type))
  {
    rct::Bulletproof p;
    p.V = rct::keyV(3, rct::pkGen());
    p.A = rct::pkGen(), p.S = rct::pkGen(), p.T1 = rct::pkGen(), p.T2 = rct::pkGen();
    p.taux = rct::skGen(), p.mu = rct::skGen();
    for (int i = 0; i < 8; ++i)
    {
      p.L.push_back(rct::pkGen());
      p.R.push_back(rct::pkGen());
    }
    p.a = rct::skGen(), p.b = rct::skGen(), p.t = rct::skGen();
    rv.p.bulletproofs.push_back(p);
  }
  if (type == rct::rct_type_bulletproof_plus)
  {
    rct::BulletproofPlus p;
    p.V = rct::keyV(3, rct::pkGen());
    p.A = rct::pkGen(), p.A1 = rct::pkGen(), p.B = rct::pkGen();
    p.r1 = rct::skGen(), p.s1 = rct::skGen(), p.d1 = rct::skGen();
    for (int i = 0; i < 8; ++i)
    {
      p.L.push_back(rct::pkGen());
      p.R.push_back(rct::pkGen());
    }
    rv.p.bulletproofs_plus.push_back(p);
  }
  if (rct::is_rct_borromean(type))
  {
    rv.p.rangeSigs.resize(3);
    for (rct::rangeSig &r : rv.p.rangeSigs)
    {
      for (int i = 0; i < 64; ++i)
      {
        r.asig.s0[i] = rct::skGen();
        r.asig.s1[i] = rct::skGen();
        r.Ci[i] = rct::pkGen();
      }
      r.asig.ee = rct::skGen();
    }
  }
  // The older types store one row per ring member, one column per input.
  if (!rct::is_rct_simple(type))
    rv.mixRing.assign(4, rct::ctkeyV(2, {rct::pkGen(), rct::pkGen()}));
  return rv;
}

// The transmitted base and the range-proof keys, laid out by hand.
std::string hand_base(const rct::rctSig &rv)
{
  std::string b(1, static_cast<char>(rv.type));
  if (rv.type == 0)
    return b;
  // Low seven bits first: 300 & 0x7f is 0x2c, and the continuation bit makes it 0xac; 300 >> 7 is
  // 0x02. The bytes are fixed, so this layout holds only while make_sig sets the fee to 300.
  b += "\xac\x02";  // 300
  if (rv.type == rct::rct_type_simple)
    for (const rct::key &k : rv.pseudoOuts)
      b += raw(k);
  // From rct_type_bulletproof2 on, an output takes just the first 8 bytes of its amount and no
  // mask. Earlier types take mask and amount in full, 64 bytes per output.
  for (const rct::ecdhTuple &e : rv.ecdhInfo)
    b += rv.type >= rct::rct_type_bulletproof2 ? raw(e.amount).substr(0, 8) : raw(e.mask) + raw(e.amount);
  // Only the commitment is written. The destination key is left out, so editing it must not move
  // the hash.
  for (const rct::ctkey &k : rv.outPk)
    b += raw(k.mask);
  return b;
}

// Joins the proof keys in hashing order, with no counts or separators between them. V and the
// prunable pseudo-outputs are left out on purpose; what_enters_the_message checks that editing
// them changes nothing. The type alone picks the list that is read, so proofs stored for another
// type have no effect.
std::string hand_proof_keys(const rct::rctSig &rv)
{
  std::string b;
  if (rct::is_rct_bulletproof(rv.type))
    for (const rct::Bulletproof &p : rv.p.bulletproofs)
    {
      for (const rct::key &k : {p.A, p.S, p.T1, p.T2, p.taux, p.mu})
        b += raw(k);
      for (const rct::key &k : p.L)
        b += raw(k);
      for (const rct::key &k : p.R)
        b += raw(k);
      for (const rct::key &k : {p.a, p.b, p.t})
        b += raw(k);
    }
  else if (rv.type == rct::rct_type_bulletproof_plus)
    for (const rct::BulletproofPlus &p : rv.p.bulletproofs_plus)
    {
      for (const rct::key &k : {p.A, p.A1, p.B, p.r1, p.s1, p.d1})
        b += raw(k);
      for (const rct::key &k : p.L)
        b += raw(k);
      for (const rct::key &k : p.R)
        b += raw(k);
    }
  else
    for (const rct::rangeSig &r : rv.p.rangeSigs)
    {
      const std::size_t before = b.size();
      for (int i = 0; i < 64; ++i)
        b += raw(r.asig.s0[i]);
      for (int i = 0; i < 64; ++i)
        b += raw(r.asig.s1[i]);
      b += raw(r.asig.ee);
      for (int i = 0; i < 64; ++i)
        b += raw(r.Ci[i]);
      // 64 keys in s0, 64 in s1, one ee and 64 in Ci make 193 keys, or 6176 bytes per range
      // signature.
      EXPECT_EQ(193u * 32u, b.size() - before);
    }
  return b;
}

// Hashes through the default device, which gives a second result to hold against the recording
// one.
rct::key prehash(const rct::rctSig &rv)
{
  return rct::get_pre_mlsag_hash(rv, hw::get_device("default"));
}

TEST(pre_hash, matches_the_hand_built_message_for_every_type)
{
  for (std::uint8_t type = 0; type <= 6; ++type)
  {
    // The cast makes the trace print a number; a uint8_t would be streamed as a character.
    SCOPED_TRACE(int(type));
    const rct::rctSig rv = make_sig(type);
    recording_device dev;
    const rct::key got = rct::get_pre_mlsag_hash(rv, dev);
    EXPECT_EQ(1u, dev.calls("mlsag_prehash"));
    // The journal holds this one entry, so hashing the message must not set off any other
    // journaled device step.
    EXPECT_EQ(std::vector<std::string>{"mlsag_prehash"}, dev.journal());
    const std::string base = hand_base(rv);
    EXPECT_EQ(base, dev.prehash_blob);
    EXPECT_EQ(2u, dev.prehash_inputs);
    EXPECT_EQ(3u, dev.prehash_outputs);
    // The order is part of the format: message, hash of the base, hash of the proof keys.
    const rct::keyV expected_list{rv.message, keccak(base), keccak(hand_proof_keys(rv))};
    EXPECT_EQ(expected_list, dev.prehash_hashes);
    // The final hash runs over the three 32-byte values joined together, 96 bytes in all. It is
    // worked out here without the device, so a wrong hash inside the device would show as well.
    EXPECT_EQ(keccak(raw(rv.message) + raw(keccak(base)) + raw(keccak(hand_proof_keys(rv)))), got);
    EXPECT_EQ(got, prehash(rv));
  }
}

TEST(pre_hash, empty_proof_lists_hash_the_empty_input)
{
  rct::rctSig zero = make_sig(0);
  zero.p.rangeSigs.clear();
  zero.p.bulletproofs = make_sig(5).p.bulletproofs;  // another type's proofs are ignored
  recording_device dev;
  rct::get_pre_mlsag_hash(zero, dev);
  EXPECT_EQ(std::string(1, '\0'), dev.prehash_blob);
  EXPECT_EQ(keccak(""), dev.prehash_hashes[2]);

  rct::rctSig plus = make_sig(6);
  plus.p.bulletproofs_plus.clear();
  plus.p.rangeSigs = make_sig(1).p.rangeSigs;
  // The same recorder can be used again because mlsag_prehash assigns its fields instead of
  // appending to them.
  rct::get_pre_mlsag_hash(plus, dev);
  EXPECT_EQ(keccak(""), dev.prehash_hashes[2]);
}

TEST(pre_hash, what_enters_the_message)
{
  struct change
  {
    const char *what;
    std::uint8_t type;
    std::function<void(rct::rctSig &)> edit;
    bool changes;
  };
  // Rows marked false name fields outside the hash, rows marked true name fields inside it. Amount
  // bytes 7 and 8 sit on either side of the 8-byte cut, while for type 3 even byte 31 counts.
  // Flipping a bit with ^= 1 is certain to alter the byte.
  const change changes[] = {
      {"outPk dest", 6, [](rct::rctSig &rv) { rv.outPk[1].dest = rct::pkGen(); }, false},
      {"mixRing key", 6, [](rct::rctSig &rv) { rv.mixRing[1][2].dest = rct::pkGen(); }, false},
      {"mixRing commitment", 2, [](rct::rctSig &rv) { rv.mixRing[0][0].mask = rct::pkGen(); }, false},
      {"bulletproof V", 5, [](rct::rctSig &rv) { rv.p.bulletproofs[0].V[0] = rct::pkGen(); }, false},
      {"bulletproof+ V", 6, [](rct::rctSig &rv) { rv.p.bulletproofs_plus[0].V[2] = rct::pkGen(); }, false},
      {"prunable pseudoOuts type 3", 3, [](rct::rctSig &rv) { rv.p.pseudoOuts[0] = rct::pkGen(); }, false},
      {"prunable pseudoOuts type 6", 6, [](rct::rctSig &rv) { rv.p.pseudoOuts[1] = rct::pkGen(); }, false},
      {"ecdh amount byte 8, type 4", 4, [](rct::rctSig &rv) { rv.ecdhInfo[0].amount.bytes[8] ^= 1; }, false},
      {"ecdh amount byte 31, type 6", 6, [](rct::rctSig &rv) { rv.ecdhInfo[2].amount.bytes[31] ^= 1; }, false},
      {"ecdh mask, type 5", 5, [](rct::rctSig &rv) { rv.ecdhInfo[1].mask = rct::skGen(); }, false},
      {"fee", 6, [](rct::rctSig &rv) { rv.txnFee += 1; }, true},
      {"output commitment", 6, [](rct::rctSig &rv) { rv.outPk[0].mask = rct::pkGen(); }, true},
      {"bulletproof+ L", 6, [](rct::rctSig &rv) { rv.p.bulletproofs_plus[0].L[3] = rct::pkGen(); }, true},
      {"bulletproof+ d1", 6, [](rct::rctSig &rv) { rv.p.bulletproofs_plus[0].d1 = rct::skGen(); }, true},
      {"bulletproof t", 5, [](rct::rctSig &rv) { rv.p.bulletproofs[0].t = rct::skGen(); }, true},
      {"borromean ee", 2, [](rct::rctSig &rv) { rv.p.rangeSigs[1].asig.ee = rct::skGen(); }, true},
      {"borromean Ci", 1, [](rct::rctSig &rv) { rv.p.rangeSigs[2].Ci[63] = rct::pkGen(); }, true},
      {"ecdh amount byte 7, type 6", 6, [](rct::rctSig &rv) { rv.ecdhInfo[0].amount.bytes[7] ^= 1; }, true},
      {"ecdh amount byte 31, type 3", 3, [](rct::rctSig &rv) { rv.ecdhInfo[0].amount.bytes[31] ^= 1; }, true},
      {"ecdh mask, type 2", 2, [](rct::rctSig &rv) { rv.ecdhInfo[0].mask.bytes[20] ^= 1; }, true},
      {"ecdh mask, type 1", 1, [](rct::rctSig &rv) { rv.ecdhInfo[2].mask.bytes[0] ^= 1; }, true},
      {"base pseudoOuts type 2", 2, [](rct::rctSig &rv) { rv.pseudoOuts[1] = rct::pkGen(); }, true},
      {"message", 6, [](rct::rctSig &rv) { rv.message.bytes[0] ^= 1; }, true},
  };
  for (const change &c : changes)
  {
    SCOPED_TRACE(c.what);
    rct::rctSig rv = make_sig(c.type);
    // Taken from the same object before the edit, since a second make_sig would differ in every
    // random key.
    const rct::key before = prehash(rv);
    c.edit(rv);
    EXPECT_EQ(c.changes, before != prehash(rv));
  }
}

TEST(pre_hash, full_type_counts_inputs_by_the_first_row)
{
  rct::rctSig rv = make_sig(1);
  // Full signatures keep ring members in rows and inputs in columns. Eleven rows of one column are
  // therefore one input with eleven members, and counting rows would give 11.
  rv.mixRing.assign(11, rct::ctkeyV(1, {rct::pkGen(), rct::pkGen()}));
  recording_device dev;
  rct::get_pre_mlsag_hash(rv, dev);
  EXPECT_EQ(1u, dev.prehash_inputs);
}

TEST(pre_hash, refusals)
{
  struct row
  {
    const char *what;
    std::uint8_t type;
    std::function<void(rct::rctSig &)> edit;
    const char *error;
  };
  // The empty ring is refused for type 0 too, although its base is a single byte. The length rows
  // cover lists that are too short and one that is too long.
  const row rows[] = {
      {"empty mixRing", 6, [](rct::rctSig &rv) { rv.mixRing.clear(); }, "Empty mixRing"},
      {"empty mixRing, type 0", 0, [](rct::rctSig &rv) { rv.mixRing.clear(); }, "Empty mixRing"},
      {"type 7", 6, [](rct::rctSig &rv) { rv.type = 7; }, "Failed to serialize rctSigBase"},
      {"type 2 pseudoOuts one short", 2, [](rct::rctSig &rv) { rv.pseudoOuts.pop_back(); },
       "Failed to serialize rctSigBase"},
      {"outPk one short", 6, [](rct::rctSig &rv) { rv.outPk.pop_back(); }, "Failed to serialize rctSigBase"},
      {"outPk one long", 4, [](rct::rctSig &rv) { rv.outPk.push_back({}); }, "Failed to serialize rctSigBase"},
  };
  for (const row &w : rows)
  {
    SCOPED_TRACE(w.what);
    rct::rctSig rv = make_sig(w.type);
    w.edit(rv);
    recording_device dev;
    // A fresh capture for each row, so a message logged by an earlier row cannot satisfy this one.
    log_capture log;
    EXPECT_EQ(w.error, thrown_text([&] { rct::get_pre_mlsag_hash(rv, dev); }));
    EXPECT_NE(std::string::npos, log.text().find(w.error));
    // The refusal has to come before the device is asked for anything.
    EXPECT_EQ(0u, dev.calls("mlsag_prehash"));
  }
}
} // namespace
