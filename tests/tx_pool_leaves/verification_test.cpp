// Weight limits, the cache key against an outside Keccak, range proofs in one
// batch and the cached ring check, over real type-6 transactions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/log_capture.h"
#include "crypto/pyref.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "cryptonote_basic/format_text.h"
#include "cryptonote_core/node/tx_verification_utils.h"
#include "device/device.h"
#include "leaves_fixture.h"
#include "ringct/rctOps.h"
#include "ringct/rctSigs.h"

namespace
{
using cryptonote::transaction;
using el::Level;

// Silences the other categories below FATAL and opens `verify` down to Debug, because the tests
// count both its Error lines and the Debug lines about the ring cache.
constexpr const char *verify_debug = "*:FATAL,verify:DEBUG";

TEST(TxVerification, WeightLimitByForkVersion)
{
  // The versions sit on both sides of each step: from 1 to 2 the limit rises from 19400 to 59400,
  // from 4 to 5 it rises to 299400, and from 7 to 8 it falls to 149400.
  const struct
  {
    std::uint8_t version;
    std::uint64_t limit;
  } rows[] = {{0, 19400}, {1, 19400}, {2, 59400}, {4, 59400}, {5, 299400}, {7, 299400}, {8, 149400}, {16, 149400}};
  // The version is a std::uint8_t, which a stream would print as a character; int() makes the
  // failure text show the number.
  for (const auto &r : rows)
    EXPECT_EQ(r.limit, cryptonote::get_transaction_weight_limit(r.version)) << int(r.version);
}

TEST(TxVerification, CacheKeyMatchesAnOutsideKeccak)
{
  const crypto::hash txid = crypto::cn_fast_hash("txid", 4);
  // 0 rings; one of 16 members; one of 130 (a two-byte size); both.
  const std::vector<std::vector<std::size_t>> shapes = {{}, {16}, {130}, {16, 130}};
  // The seed runs on across rings and shapes, so no two members are made from the same seed.
  unsigned seed = 1;
  for (const auto &shape : shapes)
  {
    rct::ctkeyM rings;
    // The outside program reads the id in hex, then the ring count, then one line per ring. The
    // empty shape therefore ends after "0", while {16, 130} adds two lines with 16 and 130
    // members.
    std::string input = testref::hex(&txid, 32) + "\n" + std::to_string(shape.size()) + "\n";
    for (std::size_t size : shape)
    {
      rct::ctkeyV ring(size);
      for (rct::ctkey &m : ring)
      {
        // One 64-byte pattern fills a whole member: bytes 0 to 31 become dest and 32 to 63 become
        // mask. The text gets the same bytes in the same order, 128 hex digits and a space, so
        // both sides hash equal data.
        const std::vector<std::uint8_t> bytes = testref::pattern(64, seed++);
        std::memcpy(m.dest.bytes, bytes.data(), 32);
        std::memcpy(m.mask.bytes, bytes.data() + 32, 32);
        input += testref::hex(bytes.data(), 64) + " ";
      }
      input += "\n";
      rings.push_back(ring);
    }
    const std::vector<std::string> out = testref::run("cache_key", input);
    ASSERT_EQ(1u, out.size());
    const crypto::hash key = cryptonote::get_rct_ver_cache_key(txid, rings);
    EXPECT_EQ(out[0], testref::hex(&key, 32)) << shape.size() << " rings";
  }
}

// The pointers lead into the caller's vector, which must outlive the result and must not grow or
// be reassigned meanwhile. The tests here build the list inside the call that uses it.
std::vector<const rct::rctSig *> sigs_of(const std::vector<transaction> &txs)
{
  std::vector<const rct::rctSig *> v;
  for (const transaction &tx : txs)
    v.push_back(&tx.rct_signatures);
  return v;
}

TEST(TxVerification, RangeProofsOfManyTransactionsInOneBatch)
{
  const leaves::ringct_txs &f = leaves::shared_txs();
  // The changes below reach into bulletproofs_plus[0], so a fixture of another type must stop the
  // test here.
  ASSERT_EQ(rct::type_bulletproof_plus, f.txs[0].rct_signatures.type);
  // An empty list holds nothing that could fail, so it counts as valid.
  EXPECT_TRUE(cryptonote::ver_mixed_rct_semantics({}));
  EXPECT_TRUE(cryptonote::ver_mixed_rct_semantics(sigs_of(f.txs)));

  // One flipped byte in the second transaction's proof fails the batch.
  std::vector<transaction> txs = {leaves::copy_tx(0), leaves::copy_tx(1), leaves::copy_tx(2)};
  // Only one bit of a proof value changes. The number of proofs and commitments stays as it was,
  // so the layout test lets it through and the failure has to come from the batch.
  txs[1].rct_signatures.p.bulletproofs_plus[0].r1.bytes[3] ^= 0x20;
  test::log_capture log(verify_debug);
  EXPECT_FALSE(cryptonote::ver_mixed_rct_semantics(sigs_of(txs)));
  EXPECT_EQ(1u, log.count(Level::Error, "verify",
                          "rct signature semantics check failed: simple-style batch verification failed"));
}

TEST(TxVerification, RangeProofLayoutAndTypesRefusedBeforeAnyBatch)
{
  const transaction good = leaves::copy_tx(0);
  // This proof is wrong in value but correct in layout. It is placed first in each list below to
  // show whether the batch ran.
  const transaction bad_proof = [] {
    transaction tx = leaves::copy_tx(1);
    tx.rct_signatures.p.bulletproofs_plus[0].A.bytes[0] ^= 1;
    return tx;
  }();
  // Refers into `good`, which stays unchanged for the whole test; the "two proofs" row appends a
  // copy of it.
  const rct::BulletproofPlus &proof = good.rct_signatures.p.bulletproofs_plus[0];
  const struct
  {
    const char *name;
    std::function<void(rct::rctSig &)> change;
    // The message tells the reasons for refusal apart. Switching to the CLSAG type leaves
    // bulletproofs_plus filled but makes the check look for a plain Bulletproof, hence the name
    // without "plus" in that row.
    const char *message;
  } rows[] = {
      {"two proofs", [&](rct::rctSig &s) { s.p.bulletproofs_plus.push_back(proof); },
       "Bulletproof_plus does not have canonical form"},
      {"no proof", [](rct::rctSig &s) { s.p.bulletproofs_plus.clear(); },
       "Bulletproof_plus does not have canonical form"},
      {"0 commitments", [](rct::rctSig &s) { s.p.bulletproofs_plus[0].V.clear(); },
       "Bulletproof_plus does not have canonical form"},
      {"17 commitments", [](rct::rctSig &s) { s.p.bulletproofs_plus[0].V.resize(17, s.outPk[0].mask); },
       "Bulletproof_plus does not have canonical form"},
      {"CLSAG type without a Bulletproof",
       [](rct::rctSig &s) { s.type = rct::type_clsag; }, "Bulletproof does not have canonical form"},
      {"null type", [](rct::rctSig &s) { s.type = rct::type_none; }, "Unexpected Null rctSig type"},
      {"unknown type", [](rct::rctSig &s) { s.type = 9; }, "Unknown rct type: 9"},
  };
  for (const auto &r : rows)
  {
    SCOPED_TRACE(r.name);
    // A fresh copy for every row keeps one row's change from leaking into the next.
    transaction odd = leaves::copy_tx(2);
    r.change(odd.rct_signatures);
    // The broken proof comes first: only a batch would notice it.
    std::vector<const rct::rctSig *> list = {&bad_proof.rct_signatures, &good.rct_signatures,
                                             &odd.rct_signatures};
    test::log_capture log(verify_debug);
    EXPECT_FALSE(cryptonote::ver_mixed_rct_semantics(list));
    EXPECT_EQ(1u, log.count(Level::Error, "verify", r.message));
    // Both this count of zero and the layout or type message are needed: a false result alone
    // could also come from the broken first proof.
    EXPECT_EQ(0u, log.count(Level::Error, "verify",
                            "rct signature semantics check failed: simple-style batch verification failed"));
  }

  // 16 commitments pass the layout test and reach the batch.
  transaction sixteen = leaves::copy_tx(2);
  // resize keeps the commitments already there and pads with copies of the first output's mask.
  // Sixteen is the largest count accepted, against 17 refused above, but the proof was not made
  // for these values, so the batch rejects it.
  sixteen.rct_signatures.p.bulletproofs_plus[0].V.resize(16, sixteen.rct_signatures.outPk[0].mask);
  test::log_capture log(verify_debug);
  EXPECT_FALSE(cryptonote::ver_mixed_rct_semantics({&sixteen.rct_signatures}));
  EXPECT_EQ(0u, log.count(Level::Error, "verify", "Bulletproof_plus does not have canonical form"));
  EXPECT_EQ(1u, log.count(Level::Error, "verify",
                          "rct signature semantics check failed: simple-style batch verification failed"));
}

// A type-2 signature (Borromean range proofs): one input in a ring of 4,
// two outputs and a fee.
rct::rctSig simple_signature()
{
  const std::vector<rct::zqv_amount> outs = {1000, 2000};
  // The amounts must balance: 1000 + 2000 + 30 = 3030.
  const rct::zqv_amount fee = 30, in_amount = 3030;
  rct::ctkeyM rings(1, rct::ctkeyV(4));
  for (rct::ctkey &m : rings[0])
  {
    // All four members start as random points; the one at index 1 is then overwritten with the
    // output really spent.
    m.dest = rct::pkGen();
    m.mask = rct::pkGen();
  }
  rct::ctkey sk;
  // Writes the public key into the ring and keeps its secret in `sk`, so the signer owns member 1.
  rct::skpkGen(sk.dest, rings[0][1].dest);
  sk.mask = rct::skGen();
  // The commitment uses the same mask as `sk` and the full input amount; otherwise the signature
  // could not prove that inputs equal outputs plus fee.
  rings[0][1].mask = rct::commit(in_amount, sk.mask);
  rct::RCTConfig config;
  config.range_proof_type = rct::RangeProofType::borromean;
  rct::ctkeyV out_sk;
  // The {1} near the end names the real member's position and has to agree with the slot filled
  // above. The message, destinations and amount keys are random, as the tests only check the
  // signature itself.
  rct::rctSig rv = rct::genRctSimple(rct::skGen(), {sk}, {rct::pkGen(), rct::pkGen()}, {in_amount}, outs, fee, rings,
                                     {rct::skGen(), rct::skGen()}, {1}, out_sk, config, hw::get_device("default"));
  return rv;
}

TEST(TxVerification, SimpleSignaturesAreCheckedAloneBeforeTheBatch)
{
  const rct::rctSig simple = simple_signature();
  ASSERT_EQ(rct::type_simple, simple.type);
  const transaction plus = leaves::copy_tx(0);
  transaction bad_plus = leaves::copy_tx(1);
  bad_plus.rct_signatures.p.bulletproofs_plus[0].d1.bytes[5] ^= 4;
  rct::rctSig bad_simple = simple;
  // Index 1 is the range proof of the second output, so the check must go beyond the first one to
  // notice the damage.
  bad_simple.p.rangeSigs[1].asig.ee.bytes[0] ^= 1;

  EXPECT_TRUE(cryptonote::ver_mixed_rct_semantics({&simple, &plus.rct_signatures}));
  const std::string simple_failed = "rct signature semantics check failed: type simple";
  const std::string batch_failed = "rct signature semantics check failed: simple-style batch verification failed";
  {
    // The type-2 entry fails on its own; the batch never runs.
    test::log_capture log(verify_debug);
    // The damaged type-6 entry stands first in the list, yet the type-2 failure is the one
    // reported: the order of checks does not follow the order of the list.
    EXPECT_FALSE(cryptonote::ver_mixed_rct_semantics({&bad_plus.rct_signatures, &bad_simple}));
    EXPECT_EQ(1u, log.count(Level::Error, "verify", simple_failed));
    EXPECT_EQ(0u, log.count(Level::Error, "verify", batch_failed));
  }
  {
    // A good type-2 entry passes; the batch then holds only the type-6 one.
    test::log_capture log(verify_debug);
    EXPECT_FALSE(cryptonote::ver_mixed_rct_semantics({&bad_plus.rct_signatures, &simple}));
    EXPECT_EQ(0u, log.count(Level::Error, "verify", simple_failed));
    EXPECT_EQ(1u, log.count(Level::Error, "verify", batch_failed));
  }
}

// Builds the exact Debug line for one lookup; `what` is "missed", "hit" or "skipped".
std::string cache_line(const transaction &tx, const char *what)
{
  return "RCT cache: tx " + cryptonote::key_text(cryptonote::get_transaction_hash(tx)) + " " + what;
}

TEST(TxVerification, CachedRingCheckMissesThenHitsAndAHitSkipsTheCheck)
{
  const leaves::ringct_txs &f = leaves::shared_txs();
  auto cache = std::make_unique<cryptonote::rct_ver_cache_t>();
  transaction tx = leaves::copy_tx(0);
  // The same key the cached check derives from the id and the ring, worked out here so that the
  // test can look into the cache directly.
  const crypto::hash key = cryptonote::get_rct_ver_cache_key(cryptonote::get_transaction_hash(tx), f.rings[0]);
  {
    test::log_capture log(verify_debug);
    // The first call misses, runs the full check and stores the key; the second finds it. One
    // "missed" and one "hit" line confirm that the two calls took different paths.
    EXPECT_TRUE(cryptonote::ver_rct_non_semantics_simple_cached(tx, f.rings[0], *cache, rct::type_bulletproof_plus));
    EXPECT_TRUE(cache->has(key));
    EXPECT_TRUE(cryptonote::ver_rct_non_semantics_simple_cached(tx, f.rings[0], *cache, rct::type_bulletproof_plus));
    EXPECT_EQ(1u, log.count(Level::Debug, "verify", cache_line(tx, "missed")));
    EXPECT_EQ(1u, log.count(Level::Debug, "verify", cache_line(tx, "hit")));
  }

  // A flipped signature byte: a hit does not look at it, a miss refuses it.
  // The hash is taken first, so the key still names the verified transaction.
  transaction flipped = leaves::copy_tx(0);
  EXPECT_EQ(cryptonote::get_transaction_hash(tx), cryptonote::get_transaction_hash(flipped));
  flipped.rct_signatures.p.CLSAGs[0].s[0].bytes[0] ^= 1;
  EXPECT_TRUE(cryptonote::ver_rct_non_semantics_simple_cached(flipped, f.rings[0], *cache, rct::type_bulletproof_plus));
  // An empty cache forces the full check on the same damaged transaction, which proves that the
  // pass above came from the stored key alone.
  auto fresh = std::make_unique<cryptonote::rct_ver_cache_t>();
  EXPECT_FALSE(cryptonote::ver_rct_non_semantics_simple_cached(flipped, f.rings[0], *fresh, rct::type_bulletproof_plus));
  // A failed check must leave no key behind, or the next call would accept the transaction as a
  // hit.
  EXPECT_FALSE(fresh->has(key));

  // Other ring members make another key: a miss, and the signature fails.
  rct::ctkeyM other = f.rings[0];
  other[0][0] = f.stranger;
  // This copy has the same id as the verified one, so the replaced ring member is the only thing
  // that changes the key.
  transaction again = leaves::copy_tx(0);
  test::log_capture log(verify_debug);
  EXPECT_FALSE(cryptonote::ver_rct_non_semantics_simple_cached(again, other, *cache, rct::type_bulletproof_plus));
  EXPECT_EQ(1u, log.count(Level::Debug, "verify", cache_line(again, "missed")));
  EXPECT_FALSE(cache->has(cryptonote::get_rct_ver_cache_key(cryptonote::get_transaction_hash(again), other)));
}

TEST(TxVerification, CachedRingCheckSkipsOtherTypesAndRefusesUnknownOnes)
{
  const leaves::ringct_txs &f = leaves::shared_txs();
  auto cache = std::make_unique<cryptonote::rct_ver_cache_t>();
  transaction tx = leaves::copy_tx(1);
  const crypto::hash key = cryptonote::get_rct_ver_cache_key(cryptonote::get_transaction_hash(tx), f.rings[1]);
  {
    test::log_capture log(verify_debug);
    // The last argument names the type whose results are cached. The transaction is type 6, so
    // asking for CLSAG verifies it without reading or filling the cache.
    EXPECT_TRUE(cryptonote::ver_rct_non_semantics_simple_cached(tx, f.rings[1], *cache, rct::type_clsag));
    EXPECT_EQ(1u, log.count(Level::Debug, "verify", cache_line(tx, "skipped")));
    EXPECT_FALSE(cache->has(key));
    // Verified in full: a wrong member still fails when skipped.
    rct::ctkeyM other = f.rings[1];
    other[0][3] = f.stranger;
    EXPECT_FALSE(cryptonote::ver_rct_non_semantics_simple_cached(tx, other, *cache, rct::type_clsag));
  }

  transaction staking = leaves::copy_tx(1);
  staking.version = 3;
  transaction future = leaves::copy_tx(1);
  future.rct_signatures.type = 7;
  // One differs only in its version, the other only in its signature type; either is enough to be
  // refused with an error.
  for (transaction *t : {&staking, &future})
  {
    test::log_capture log(verify_debug);
    EXPECT_FALSE(cryptonote::ver_rct_non_semantics_simple_cached(*t, f.rings[1], *cache, rct::type_bulletproof_plus));
    EXPECT_EQ(1u, log.count(Level::Error, "verify",
                            "Unknown TX type. Make sure RCT cache works correctly with this type and then enable "
                            "it in the code here."));
  }
}

TEST(TxVerification, PrunedTransactionPassesOnlyFromTheCache)
{
  const leaves::ringct_txs &f = leaves::shared_txs();
  auto cache = std::make_unique<cryptonote::rct_ver_cache_t>();
  transaction pruned = leaves::copy_tx(2);
  // The id is taken while the transaction is still whole and is used for the key added below.
  const crypto::hash txid = cryptonote::get_transaction_hash(pruned);
  pruned.pruned = true;
  {
    test::log_capture log(verify_debug);
    EXPECT_FALSE(cryptonote::ver_rct_non_semantics_simple_cached(pruned, f.rings[2], *cache, rct::type_bulletproof_plus));
    EXPECT_EQ(1u, log.count(Level::Error, "verify", "Pruned transaction will not pass verRctNonSemanticsSimple"));
  }
  // Adding the key by hand plays the part of an earlier full check, after which the missing data
  // is no longer needed.
  cache->add(cryptonote::get_rct_ver_cache_key(txid, f.rings[2]));
  EXPECT_TRUE(cryptonote::ver_rct_non_semantics_simple_cached(pruned, f.rings[2], *cache, rct::type_bulletproof_plus));
}
}  // namespace
