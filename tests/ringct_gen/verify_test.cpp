/*
 * Drives the RingCT verifiers with signatures that are generated whole and then damaged in one
 * chosen place, and checks both the returned bool and the text the refusal leaves in the log.
 * Small helpers build the signatures, record the log around a single call and pick the verifier a
 * table row names. The batch tests pin the order in which entries are refused, the numbering of
 * range proofs across entries and the waiting for queued pool work after an early failure. The
 * rest recompute the balance separately and call the verifiers from a leaf job and from several
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/threadpool.h"
#include "dns/log_capture.h"
#include "device/device.h"
#include "gen_helpers.h"

namespace
{
using gentest::config;
using gentest::generate;
using gentest::make_inputs;

// The pair (rpt, bpv) settles the layout that the tests then damage: (0, 0) carries rangeSigs and
// MGs, (2, 2) MGs with pseudoOuts in the prunable part, (1, 3) bulletproofs with CLSAGs, and (3,
// 4) bulletproofs_plus with CLSAGs.
rct::rctSig sig(std::int32_t rpt, std::int32_t bpv, std::size_t n_in, std::size_t n_out, std::size_t ring = 3)
{
  return generate(make_inputs(n_in, n_out, ring), config(rpt, bpv), hw::get_device("default"));
}

struct logged
{
  bool result;
  std::string log;
};

// The log is recorded only while f runs, so lines logged while a signature is being built stay out
// of the text. The text is copied out before cap is destroyed.
logged capture(const std::function<bool()> &f)
{
  dnstest::log_capture cap;
  const bool r = f();
  return {r, cap.text()};
}

// The search resumes one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count(const std::string &text, const std::string &what)
{
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// Expected to be absent wherever it is searched for: its presence would mean that a verifier left
// early without waiting for the tasks it had queued.
const char *const dtor_line = "wait should have been called before waiter dtor";

// The full type goes through verRct, whose bool argument picks the semantic or the ring half; the
// simple types have a separate function for each half.
enum class check
{
  semantics,
  non_semantics,
  full_semantics,
  full_ring
};

struct text_row
{
  const char *name;
  // An rpt of -2 is a marker used only by this table: it selects full_sig, and bpv is then
  // ignored.
  std::int32_t rpt, bpv;  // the signature spoiled
  check which;
  // Applied after the untouched signature has been verified, so that the refusal can be put down
  // to this change alone.
  std::function<void(rct::rctSig &)> spoil;
  // Matched as a substring of the whole captured log, not as a complete line.
  const char *text;
};

bool run(check which, const rct::rctSig &rv)
{
  switch (which)
  {
  case check::semantics:
    return rct::verRctSemanticsSimple(rv);
  case check::non_semantics:
    return rct::verRctNonSemanticsSimple(rv);
  case check::full_semantics:
    return rct::verRct(rv, true);
  // Leaves the switch for the final return, so control never runs off the end of the function.
  case check::full_ring:
    break;
  }
  return rct::verRct(rv, false);
}

// A signature of the full type with one input, two outputs and a ring of three. It calls genRct
// directly because that takes a key matrix rather than one ring per input.
rct::rctSig full_sig()
{
  const gentest::simple_inputs in = make_inputs(1, 2, 3);
  rct::ctkeyM matrix;
  // Each ring member becomes a column of its own holding one key, so the matrix has three columns
  // of one row.
  for (const rct::ctkey &m : in.mixRing[0])
    matrix.push_back({m});
  std::vector<rct::zqv_amount> amounts = in.outamounts;
  // The fee travels as an extra last amount: two destinations go with three amounts.
  amounts.push_back(in.fee);
  rct::ctkeyV outSk;
  return rct::genRct(in.message, in.inSk, in.destinations, amounts, matrix, in.amount_keys, in.index[0], outSk,
                     config(0, 0), hw::get_device("default"));
}

TEST(ringct_verify, rejection_texts)
{
  // Two inputs and two outputs give the simple rows an index 0 and an index 1 to damage. The
  // number in a text is that index: flipping a bit in rangeSigs[1] must name proof 1, and one in
  // CLSAGs[1] must name input 1.
  const text_row rows[] = {
      {"simple to verRct", 3, 4, check::full_semantics, [](rct::rctSig &) {}, "verRct called on non-full rctSig"},
      {"full rangeSigs", -2, 0, check::full_semantics, [](rct::rctSig &rv) { rv.p.rangeSigs.pop_back(); },
       "Mismatched sizes of outPk and rv.p.rangeSigs"},
      {"full ecdh", -2, 0, check::full_semantics, [](rct::rctSig &rv) { rv.ecdhInfo.pop_back(); },
       "Mismatched sizes of outPk and rv.ecdhInfo"},
      {"full two MGs", -2, 0, check::full_semantics, [](rct::rctSig &rv) { rv.p.MGs.push_back(rv.p.MGs[0]); },
       "full rctSig has not one MG"},
      {"full no MG", -2, 0, check::full_ring, [](rct::rctSig &rv) { rv.p.MGs.clear(); },
       "full rctSig has not one MG"},
      {"full bad range", -2, 0, check::full_semantics, [](rct::rctSig &rv) { rv.p.rangeSigs[1].asig.ee[0] ^= 1; },
       "Range proof verified failed for proof 1"},
      {"full bad MG", -2, 0, check::full_ring, [](rct::rctSig &rv) { rv.p.MGs[0].cc[0] ^= 1; },
       "MG signature verification failed"},
      {"full type to simple", -2, 0, check::semantics, [](rct::rctSig &) {},
       "verRctSemanticsSimple called on non simple rctSig"},
      {"bpp count", 3, 4, check::semantics, [](rct::rctSig &rv) { rv.outPk.pop_back(); },
       "Mismatched sizes of outPk and bulletproofs_plus"},
      {"bp count", 1, 3, check::semantics, [](rct::rctSig &rv) { rv.outPk.pop_back(); },
       "Mismatched sizes of outPk and bulletproofs"},
      {"MG on CLSAG", 1, 3, check::semantics, [](rct::rctSig &rv) { rv.p.MGs.emplace_back(); },
       "MGs are not empty for CLSAG"},
      {"CLSAG count", 3, 4, check::semantics, [](rct::rctSig &rv) { rv.p.CLSAGs.pop_back(); },
       "Mismatched sizes of rv.p.pseudoOuts and rv.p.CLSAGs"},
      {"CLSAG on MLSAG", 2, 2, check::semantics, [](rct::rctSig &rv) { rv.p.CLSAGs.emplace_back(); },
       "CLSAGs are not empty for MLSAG"},
      {"MG count", 2, 2, check::semantics, [](rct::rctSig &rv) { rv.p.MGs.pop_back(); },
       "Mismatched sizes of rv.p.pseudoOuts and rv.p.MGs"},
      {"base pseudoOuts on bpp", 3, 4, check::semantics, [](rct::rctSig &rv) { rv.pseudoOuts.push_back(rct::I); },
       "rv.pseudoOuts is not empty"},
      {"borromean count", 0, 0, check::semantics, [](rct::rctSig &rv) { rv.p.rangeSigs.pop_back(); },
       "Mismatched sizes of outPk and rv.p.rangeSigs"},
      {"borromean MG count", 0, 0, check::semantics, [](rct::rctSig &rv) { rv.p.MGs.pop_back(); },
       "Mismatched sizes of rv.pseudoOuts and rv.p.MGs"},
      {"prunable pseudoOuts on borromean", 0, 0, check::semantics,
       [](rct::rctSig &rv) { rv.p.pseudoOuts.push_back(rct::I); }, "rv.p.pseudoOuts is not empty"},
      {"ecdh count", 3, 4, check::semantics, [](rct::rctSig &rv) { rv.ecdhInfo.pop_back(); },
       "Mismatched sizes of outPk and rv.ecdhInfo"},
      {"sum", 3, 4, check::semantics, [](rct::rctSig &rv) { rv.txnFee += 1; }, "Sum check failed"},
      {"aggregate", 3, 4, check::semantics, [](rct::rctSig &rv) { rv.p.bulletproofs_plus[0].r1[0] ^= 1; },
       "Aggregate range proof verified failed"},
      {"borromean range", 0, 0, check::semantics, [](rct::rctSig &rv) { rv.p.rangeSigs[1].asig.ee[0] ^= 1; },
       "Range proof verified failed for proof 1"},
      {"undecodable point", 3, 4, check::semantics,
       [](rct::rctSig &rv) { rv.outPk[0].mask = rct::key{{2}}; }, "Error in verRctSemanticsSimple: "},
      {"full type to non-semantic", -2, 0, check::non_semantics, [](rct::rctSig &) {},
       "verRctNonSemanticsSimple called on non simple rctSig"},
      {"ring count bpp", 3, 4, check::non_semantics, [](rct::rctSig &rv) { rv.mixRing.pop_back(); },
       "Mismatched sizes of rv.p.pseudoOuts and mixRing"},
      {"ring count borromean", 0, 0, check::non_semantics, [](rct::rctSig &rv) { rv.mixRing.pop_back(); },
       "Mismatched sizes of rv.pseudoOuts and mixRing"},
      {"CLSAGs against rings", 3, 4, check::non_semantics, [](rct::rctSig &rv) { rv.p.CLSAGs.pop_back(); },
       "Mismatched sizes of rv.p.CLSAGs and mixRing"},
      {"MGs against rings", 2, 2, check::non_semantics, [](rct::rctSig &rv) { rv.p.MGs.pop_back(); },
       "Mismatched sizes of rv.p.MGs and mixRing"},
      {"bad CLSAG", 3, 4, check::non_semantics, [](rct::rctSig &rv) { rv.p.CLSAGs[1].c1[0] ^= 1; },
       "verRctMGSimple/verRctCLSAGSimple failed for input 1"},
      {"bad MLSAG", 0, 0, check::non_semantics, [](rct::rctSig &rv) { rv.p.MGs[0].cc[0] ^= 1; },
       "verRctMGSimple/verRctCLSAGSimple failed for input 0"},
  };
  for (const text_row &r : rows)
  {
    SCOPED_TRACE(r.name);
    rct::rctSig rv = r.rpt == -2 ? full_sig() : sig(r.rpt, r.bpv, 2, 2);
    const bool full_check = r.which == check::full_semantics || r.which == check::full_ring;
    // The baseline must pass only where the verifier suits the signature type. The three rows that
    // hand a signature to the wrong verifier have an empty spoil and are skipped here, since they
    // are refused even when undamaged.
    if ((rv.type == rct::rct_type_full) == full_check)
    {
      ASSERT_TRUE(run(r.which, rv));
    }
    r.spoil(rv);
    const logged got = capture([&] { return run(r.which, rv); });
    EXPECT_FALSE(got.result);
    EXPECT_NE(std::string::npos, got.log.find(r.text)) << got.log;
    // A refusal must not cut short the wait for pool tasks, whichever check it comes from.
    EXPECT_EQ(std::string::npos, got.log.find(dtor_line));
  }
}

TEST(ringct_verify, empty_batch_is_valid)
{
  // The vector type is spelled out to choose the batch overload; a bare pair of braces could also
  // stand for a single rctSig.
  EXPECT_TRUE(rct::verRctSemanticsSimple(std::vector<const rct::rctSig *>{}));
}

TEST(ringct_verify, null_entry_after_two_good_ones)
{
  const rct::rctSig a = sig(3, 4, 1, 2), b = sig(0, 0, 1, 1);
  rct::rctSig bad = sig(3, 4, 1, 2);
  // With ecdhInfo emptied its size no longer matches the two outputs, which gives this entry a
  // failure of its own ahead of the null.
  bad.ecdhInfo.clear();
  const logged got = capture([&] { return rct::verRctSemanticsSimple({&a, &b, nullptr}); });
  EXPECT_FALSE(got.result);
  EXPECT_NE(std::string::npos, got.log.find("rctSig pointer is NULL"));
  // The first failing entry decides the text.
  const logged first = capture([&] { return rct::verRctSemanticsSimple({&a, &bad, nullptr}); });
  EXPECT_NE(std::string::npos, first.log.find("Mismatched sizes of outPk and rv.ecdhInfo"));
  EXPECT_EQ(std::string::npos, first.log.find("rctSig pointer is NULL"));
}

// Failed range proofs are numbered over all Borromean outputs of the batch, not within one
// signature. Entry a holds proofs 0 and 1, so rangeSigs[1] of b is proof 2 + 1 = 3.
TEST(ringct_verify, range_proof_index_counts_across_the_batch)
{
  const rct::rctSig a = sig(0, 0, 1, 2);
  rct::rctSig b = sig(0, 0, 1, 3);
  const rct::rctSig c = sig(3, 4, 2, 2);
  ASSERT_TRUE(rct::verRctSemanticsSimple({&a, &b, &c}));
  b.p.rangeSigs[1].Ci[5][0] ^= 1;
  const logged got = capture([&] { return rct::verRctSemanticsSimple({&a, &b, &c}); });
  EXPECT_FALSE(got.result);
  // The newline ends the number, so that a longer one such as 30 could not match.
  EXPECT_NE(std::string::npos, got.log.find("Range proof verified failed for proof 3\n")) << got.log;
}

TEST(ringct_verify, failed_aggregate_skips_the_other_kind_and_still_waits)
{
  const rct::rctSig borromean = sig(0, 0, 1, 3);
  rct::rctSig plus = sig(3, 4, 1, 2);
  rct::rctSig older = sig(1, 3, 1, 2);
  // Both aggregate kinds are damaged, so running the second one as well would log the same text
  // twice and the count below would be 2.
  plus.p.bulletproofs_plus[0].d1[0] ^= 1;
  older.p.bulletproofs[0].t[0] ^= 1;
  const logged got = capture([&] { return rct::verRctSemanticsSimple({&borromean, &plus, &older}); });
  EXPECT_FALSE(got.result);
  // One line: the Bulletproof call never ran.
  EXPECT_EQ(1u, count(got.log, "Aggregate range proof verified failed"));
  EXPECT_EQ(0u, count(got.log, dtor_line));

  // A sum failure after the Borromean tasks of an earlier entry were queued.
  rct::rctSig unbalanced = sig(3, 4, 1, 1);
  // Dropping the fee upsets the balance only because the generated fee is not zero.
  unbalanced.txnFee = 0;
  const logged sum = capture([&] { return rct::verRctSemanticsSimple({&borromean, &unbalanced}); });
  EXPECT_FALSE(sum.result);
  EXPECT_EQ(1u, count(sum.log, "Sum check failed"));
  EXPECT_EQ(0u, count(sum.log, dtor_line));
}

// With no outputs there are no output masks for the pseudo output to match, so the single one must
// be the bare fee times H, without any blinding.
TEST(ringct_verify, no_outputs_balance_only_against_the_fee)
{
  const gentest::simple_inputs in = make_inputs(1, 0, 2);
  const rct::rctSig rv = generate(in, config(0, 0), hw::get_device("default"));
  EXPECT_EQ(rct::scalarmultH(rct::d2h(in.fee)), rv.pseudoOuts[0]);
  EXPECT_TRUE(rct::verRctSemanticsSimple(rv));
  rct::rctSig off = rv;
  // One unit more moves the fee side by H while the pseudo output stays put.
  off.txnFee += 1;
  EXPECT_FALSE(rct::verRctSemanticsSimple(off));
}

TEST(ringct_verify, balance_identity_recomputed_with_libsodium)
{
  const gentest::simple_inputs in = make_inputs(3, 2, 3);
  const rct::rctSig rv = generate(in, config(3, 4), hw::get_device("default"));
  // The reference input is plain text: H, the fee, then a line tagged P for each pseudo output and
  // one tagged C for each output commitment. Three inputs and two outputs make seven lines.
  std::string input = gentest::hex(rct::H) + "\n" + std::to_string(rv.txnFee) + "\n";
  for (const rct::key &p : rv.p.pseudoOuts)
    input += "P " + gentest::hex(p) + "\n";
  for (const rct::ctkey &o : rv.outPk)
    input += "C " + gentest::hex(o.mask) + "\n";
  const std::vector<std::string> sides = gentest::ref("balance", input);
  ASSERT_EQ(2u, sides.size());
  EXPECT_EQ(sides[0], sides[1]);
  // Equal sides alone could both be wrong in the same way, so the first is also tied to the sum
  // that the library itself computes.
  EXPECT_EQ(sides[0], gentest::hex(rct::addKeys(rv.p.pseudoOuts)));
}

TEST(ringct_verify, bulletproof_wrappers_turn_throws_into_false)
{
  rct::rctSig plus = sig(3, 4, 1, 1);
  rct::rctSig older = sig(1, 3, 1, 1);
  EXPECT_TRUE(rct::verBulletproofPlus(plus.p.bulletproofs_plus[0]));
  EXPECT_TRUE(rct::verBulletproof(older.p.bulletproofs[0]));
  // No curve point has y = 2, so decoding A fails inside the verifier.
  plus.p.bulletproofs_plus[0].A = rct::key{{2}};
  older.p.bulletproofs[0].A = rct::key{{2}};
  // The calls are joined with ||, so each runs only if the one before returned false. A single
  // false result therefore shows that all four ran and refused, and an exception from any of them
  // would fail the test.
  const logged got = capture([&] {
    return rct::verBulletproofPlus(plus.p.bulletproofs_plus[0]) ||
           rct::verBulletproofPlus(std::vector<const rct::BulletproofPlus *>{&plus.p.bulletproofs_plus[0]}) ||
           rct::verBulletproof(older.p.bulletproofs[0]) ||
           rct::verBulletproof(std::vector<const rct::Bulletproof *>{&older.p.bulletproofs[0]});
  });
  EXPECT_FALSE(got.result);
  EXPECT_EQ(std::string::npos, got.log.find("ringct")) << got.log;
}

// A leaf job may not use the pool itself, and the ring verifier needs it. The resulting error has
// to come back as false with a log line, not escape from the job.
TEST(ringct_verify, verifier_inside_a_leaf_job_is_refused)
{
  const rct::rctSig rv = sig(3, 4, 2, 1);
  tools::threadpool &pool = tools::threadpool::getInstanceForCompute();
  tools::threadpool::waiter waiter(pool);
  // Starts at -1 so that a job that never ran cannot pass for a refusal, which stores 0.
  std::atomic<int> result{-1};
  dnstest::log_capture cap;
  pool.submit(&waiter, [&] { result = rct::verRctNonSemanticsSimple(rv) ? 1 : 0; }, true);
  // The job refers to locals of this test and writes to the log, so it has to finish before result
  // and the captured text are read.
  ASSERT_TRUE(waiter.wait());
  EXPECT_EQ(0, result.load());
  EXPECT_NE(std::string::npos,
            cap.text().find("Error in verRctNonSemanticsSimple: A leaf routine is using a thread pool"));
}

TEST(ringct_verify, eight_threads_verify_different_batches)
{
  std::vector<std::vector<rct::rctSig>> batches(8);
  for (std::size_t t = 0; t < batches.size(); ++t)
  {
    batches[t].push_back(sig(0, 0, 1, 2));
    batches[t].push_back(sig(3, 4, 2, 2));
    batches[t].push_back(sig(2, 2, 1, 1));
    // Odd threads get a broken Borromean entry while even ones stay valid, so a result leaking
    // from one thread to another would show up as a wrong answer.
    if (t % 2)
      batches[t][0].p.rangeSigs[0].asig.ee[1] ^= 1;
  }
  // Each thread writes its own int. A vector<bool> would pack neighbouring results into shared
  // storage, and the writes would race.
  std::vector<int> semantic(8, -1), rings(8, -1);
  {
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while earlier threads are running; the
    // rest is shared by reference and outlives the joins.
    for (std::size_t t = 0; t < batches.size(); ++t)
      threads.emplace_back([&, t] {
        std::vector<const rct::rctSig *> batch;
        for (const rct::rctSig &rv : batches[t])
          batch.push_back(&rv);
        semantic[t] = rct::verRctSemanticsSimple(batch);
        bool ok = true;
        // The verifier stands to the left of &&, so every signature is still verified after one
        // has failed.
        for (const rct::rctSig &rv : batches[t])
          ok = rct::verRctNonSemanticsSimple(rv) && ok;
        rings[t] = ok;
      });
    for (std::thread &th : threads)
      th.join();
  }
  for (std::size_t t = 0; t < batches.size(); ++t)
  {
    EXPECT_EQ(t % 2 ? 0 : 1, semantic[t]) << t;
    // The range proofs are part of the signed message.
    EXPECT_EQ(t % 2 ? 0 : 1, rings[t]) << t;
  }
}
} // namespace
