// The pool's relay check and relay marking over stored rows of real
// transactions, on the test clock; stored records are read back through the
// chain object and, byte by byte, with python3-lmdb.
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

#include "crypto/pyref.h"
#include "dns/log_capture.h"
#include "tx_pool/pool_fixture.h"

namespace
{
using namespace cryptonote;
using pooltest::meta_of;
using candidates = std::vector<std::tuple<crypto::hash, blobdata, relay_method>>;

constexpr std::time_t start = 1700000000;
// As a row's relay_time this means it has not been relayed yet.
constexpr std::uint64_t never = ~std::uint64_t(0);

// One row of the store as python3-lmdb decodes it.
struct stored_row
{
  // The names follow the columns printed by the script; bits is the raw flag byte, whose values
  // the markers table below spells out.
  unsigned kept = 0, relayed = 0, do_not_relay = 0, bits = 0;
  std::uint64_t relay_time = 0, received = 0, fee = 0, weight = 0;
  bool reserved_zero = false;
};

// Expects ten columns a line and keys the rows by the id in hex, the form hex() gives. Reading the
// store through the script means an error shared by the pool's own writer and reader cannot hide.
std::map<std::string, stored_row> read_rows(const std::string &dir)
{
  std::map<std::string, stored_row> rows;
  for (const std::string &line : testref::run_script(VORN_FILL_REF, "meta " + dir))
  {
    std::istringstream in(line);
    std::string id;
    stored_row r;
    // Starts at 0, so a line that breaks off early leaves reserved_zero false and fails the test.
    int zero = 0;
    in >> id >> r.kept >> r.relayed >> r.do_not_relay >> r.bits >> r.relay_time >> r.received >> r.fee >> r.weight >>
        zero;
    r.reserved_zero = zero == 1;
    rows[id] = r;
  }
  return rows;
}

std::string hex(const crypto::hash &h)
{
  return testref::hex(&h, sizeof(h));
}

// Fixture with a clock that stands still unless a test moves it. The ids are those of a, b and
// stake in that order, the same order in which put_all stores them.
class relay : public pooltest::pool_test
{
protected:
  void SetUp() override
  {
    // Set before the base fixture runs, so that anything it reads from the clock is already start.
    chaintest::test_now = start;
    pool_test::SetUp();
    const pooltest::pool_txs &txs = pooltest::pool_txs::get();
    for (const transaction *tx : {&txs.a, &txs.b, &txs.stake})
      ids.push_back(get_transaction_hash(*tx));
  }
  // The clock is shared by the whole process, so it must not stay at this test's time.
  void TearDown() override { chaintest::test_now = 0; }

  // Overwrites the record directly in the store, past the pool's own marking rules, so that a test
  // can set up any state. The update needs the commit to last.
  void set_meta(const crypto::hash &id, const txpool_tx_meta_t &meta)
  {
    LockedTXN txn(chain().get_db());
    chain().update_txpool_tx(id, meta);
    ASSERT_TRUE(txn.commit());
  }
  // A missing row fails the test but does not stop it; the caller then gets a zeroed record.
  txpool_tx_meta_t meta(const crypto::hash &id)
  {
    txpool_tx_meta_t m{};
    EXPECT_TRUE(chain().get_txpool_tx_meta(id, m));
    return m;
  }
  void put_all(relay_method method)
  {
    const pooltest::pool_txs &txs = pooltest::pool_txs::get();
    for (const transaction *tx : {&txs.a, &txs.b, &txs.stake})
      put_tx(*tx, meta_of(1500, 30000, method));
  }
  // The relay check at `now`; empty when it was not due.
  std::optional<candidates> check_at(std::time_t now)
  {
    // The clock stays at this time after the call. The two empty answers differ: nullopt means the
    // check was not due, an empty list that it ran and found nothing to offer.
    chaintest::test_now = now;
    candidates out;
    if (!pool().get_relayable_transactions(out))
      return std::nullopt;
    return out;
  }
  std::vector<bool> mark(std::vector<crypto::hash> which, relay_method method)
  {
    // Filled with seven true values beforehand, so an answer that is not resized and rewritten for
    // the ids passed would show.
    std::vector<bool> became_public{true, true, true, true, true, true, true};
    pool().set_relayed({which.data(), which.size()}, method, became_public);
    return became_public;
  }

  std::vector<crypto::hash> ids;
};

TEST_F(relay, the_first_check_runs_at_once_then_every_two_minutes)
{
  // The entry put in beforehand shows that the check adds to the caller's list and does not clear
  // it, both when it runs and when it is not due.
  candidates out{{crypto::hash{}, "kept", relay_method::none}};
  ASSERT_TRUE(pool().get_relayable_transactions(out));
  EXPECT_EQ(1u, out.size());

  chaintest::test_now = start + 119;
  EXPECT_FALSE(pool().get_relayable_transactions(out));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ("kept", std::get<1>(out[0]));
  // The interval counts from the last check that ran: after the one at 120 the next is due at 240,
  // so 239 is still too early.
  EXPECT_TRUE(check_at(start + 120));
  EXPECT_FALSE(check_at(start + 239));
}

// One row at a time: its method, receive and last relay times, flags, and
// whether the check at `now` offers it.
TEST_F(relay, offers_what_is_due_by_method_delay_and_age)
{
  struct row_case
  {
    const char *what;
    relay_method method;
    std::int64_t received;  // seconds before now
    std::int64_t relayed;   // seconds before now; never when absent
    bool offered;
    std::uint64_t fee = 30000;
    bool pruned = false;
  };
  // A value of its own is needed because 0 is a real case here, an embargo that ends at this very
  // second.
  constexpr std::int64_t unrelayed = std::numeric_limits<std::int64_t>::min();
  // The delay is the time from arrival to last relay, taken up to the next multiple of 300 and
  // capped at 14400; a row goes only when more than that has passed. Received 310 s and relayed
  // 300 s ago gives 10, so a delay of 300, and 301 is the first second that passes. A gap of 300
  // gives 600, and 5000 gives 5100. Age ends at 129600 s, or 302400 for a block's transaction.
  // Embargoed rows go by their stored end time instead.
  const row_case cases[] = {
      {"fluff relayed 10 s after arrival, 300 s ago", relay_method::broadcast, 310, 300, false},
      {"fluff relayed 10 s after arrival, 301 s ago", relay_method::broadcast, 311, 301, true},
      {"fluff relayed 300 s after arrival waits 600 s", relay_method::broadcast, 900, 600, false},
      {"fluff relayed 300 s after arrival, 601 s ago", relay_method::broadcast, 901, 601, true},
      {"fluff relayed 5000 s after arrival waits 5100 s", relay_method::broadcast, 10100, 5100, false},
      {"fluff relayed 5000 s after arrival, 5101 s ago", relay_method::broadcast, 10101, 5101, true},
      {"the delay stops at four hours", relay_method::broadcast, 64400, 14400, false},
      {"four hours and a second", relay_method::broadcast, 64401, 14401, true},
      {"local waits as fluff does", relay_method::local, 310, 300, false},
      {"local is due", relay_method::local, 311, 301, true},
      {"block is due", relay_method::block, 311, 301, true},
      {"never relayed fluff", relay_method::broadcast, 5000, unrelayed, false},
      {"never relayed block", relay_method::block, 5000, unrelayed, false},
      {"fee 0", relay_method::broadcast, 311, 301, false, 0},
      {"pruned", relay_method::broadcast, 311, 301, false, 30000, true},
      {"none", relay_method::none, 311, 301, false},
      {"fluff at the age limit", relay_method::broadcast, 129600, 15000, true},
      {"fluff past the age limit", relay_method::broadcast, 129601, 15000, false},
      {"block 200000 s old", relay_method::block, 200000, 15000, true},
      {"block past its age limit", relay_method::block, 302401, 15000, false},
      {"stem whose embargo ends now", relay_method::embargo, 100, 0, true},
      {"forward whose embargo passed", relay_method::forward, 100, 1, true},
      {"forward past the age limit", relay_method::forward, 129601, 1, false},
  };
  put_tx(pooltest::pool_txs::get().a, meta_of(1500, 30000, relay_method::broadcast));
  const crypto::hash a = ids[0];
  std::time_t now = start;
  for (const row_case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // A step far above the two minutes between checks, so every case finds the check due.
    now += 1000000;
    txpool_tx_meta_t m = meta_of(1500, c.fee, c.method, false, now - c.received);
    m.relay_time = c.relayed == unrelayed ? never : static_cast<std::uint64_t>(now - c.relayed);
    m.pruned = c.pruned;
    // One row is rewritten for each case, so nothing but its record differs between them.
    set_meta(a, m);
    const std::optional<candidates> out = check_at(now);
    ASSERT_TRUE(out);
    ASSERT_EQ(c.offered ? 1u : 0u, out->size());
    if (c.offered)
    {
      EXPECT_EQ(a, std::get<0>((*out)[0]));
      EXPECT_EQ(tx_to_blob(pooltest::pool_txs::get().a), std::get<1>((*out)[0]));
      EXPECT_EQ(c.method, std::get<2>((*out)[0]));
    }
    const txpool_tx_meta_t after = meta(a);
    if (c.method == relay_method::embargo || c.method == relay_method::forward)
    {
      // The embargo moves on by the relay delay, whether or not the row is
      // still young enough to go.
      const std::uint64_t delay = std::min<std::uint64_t>((c.received - c.relayed + 300) / 300 * 300, 14400);
      // Received 100 s ago with the embargo ending now, the gap is 100 and the new embargo ends at
      // now + 300. For the forward row past the age limit the gap is 129600, and the cap of 14400
      // applies.
      EXPECT_EQ(static_cast<std::uint64_t>(now) + delay, after.relay_time);
    }
    else
    {
      // For the other methods offering a row writes nothing: the time moves only when the caller
      // marks it with set_relayed. The whole record is compared, so a change in any field shows.
      EXPECT_EQ(0, std::memcmp(&m, &after, sizeof(m)));
    }
  }
}

TEST_F(relay, a_flag_mix_that_names_no_method_counts_as_fluff_but_do_not_relay_holds)
{
  put_tx(pooltest::pool_txs::get().a, meta_of(1500, 30000, relay_method::broadcast));
  txpool_tx_meta_t m = meta_of(1500, 30000, relay_method::local, false, start - 1000);
  m.do_not_relay = 1;
  // Relayed 100 s after arrival and 900 s ago, the row is well past its delay of 300, so only
  // do_not_relay can hold it back.
  m.relay_time = start - 900;
  ASSERT_EQ(relay_method::broadcast, m.get_relay_method());
  set_meta(ids[0], m);
  const std::optional<candidates> out = check_at(start);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->empty());
}

TEST_F(relay, an_embargo_not_yet_over_brings_the_next_check_forward)
{
  put_all(relay_method::broadcast);
  txpool_tx_meta_t stem = meta_of(1500, 30000, relay_method::embargo, false, start - 10);
  stem.relay_time = start + 50;
  set_meta(ids[0], stem);
  txpool_tx_meta_t forward = meta_of(1500, 30000, relay_method::forward, false, start - 10);
  forward.relay_time = start + 80;
  set_meta(ids[1], forward);

  std::optional<candidates> out = check_at(start);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->empty());
  // A check before the end leaves the embargo as it was; only one that has run out is renewed.
  EXPECT_EQ(start + 50, static_cast<std::time_t>(meta(ids[0]).relay_time));
  // Without the embargo the next check would be due at start + 120; it now waits for the earliest
  // end, start + 50.
  EXPECT_FALSE(check_at(start + 49));
  out = check_at(start + 50);
  ASSERT_TRUE(out);
  ASSERT_EQ(1u, out->size());
  EXPECT_EQ(ids[0], std::get<0>((*out)[0]));
  EXPECT_EQ(relay_method::embargo, std::get<2>((*out)[0]));
  // Offered once, it waits out the relay delay of its new embargo.
  EXPECT_EQ(static_cast<std::uint64_t>(start + 50 + 300), meta(ids[0]).relay_time);
  // The stem row's gap was 60, from start - 10 to start + 50, which rounds up to 300, so its new
  // embargo ends at start + 350. The forward row's end at start + 80 is therefore the earliest and
  // sets the next check, ahead of start + 170.
  EXPECT_FALSE(check_at(start + 79));
  out = check_at(start + 80);
  ASSERT_TRUE(out);
  ASSERT_EQ(1u, out->size());
  EXPECT_EQ(ids[1], std::get<0>((*out)[0]));
  EXPECT_EQ(relay_method::forward, std::get<2>((*out)[0]));
}

// Every stored method marked by every relay method: the stored markers, the
// relay flag and time, and whether the transaction became public, as
// python3-lmdb reads the records.
TEST_F(relay, marking_raises_the_method_and_stamps_the_time)
{
  // Listed from weakest to strongest, the order of the enum's values that std::max relies on
  // below. Marking starts from index 1, so none appears only as a stored method.
  const relay_method methods[] = {relay_method::none,      relay_method::local,     relay_method::forward,
                                  relay_method::embargo,   relay_method::broadcast, relay_method::block};
  // The markers of each method: kept_by_block, do_not_relay and the flag byte.
  const auto markers = [](relay_method m) -> std::array<unsigned, 3> {
    switch (m)
    {
    case relay_method::none:
      // The one method kept by do_not_relay; fluff, under default, has no marker at all.
      return {0, 1, 0};
    case relay_method::local:
      return {0, 0, 4};
    case relay_method::forward:
      return {0, 0, 16};
    case relay_method::embargo:
      return {0, 0, 8};
    case relay_method::block:
      return {1, 0, 0};
    default:
      return {0, 0, 0};
    }
  };
  const pooltest::pool_txs &txs = pooltest::pool_txs::get();
  std::time_t now = start;
  for (const relay_method stored : methods)
  {
    // Only three transactions are at hand, so the five marking methods are tried in two rounds:
    // local, forward and embargo, then broadcast and block.
    for (std::size_t first = 1; first < 6; first += 3)
    {
      // A new time for each round, so a stamp left from an earlier one cannot pass for this one's.
      now += 1000;
      chaintest::test_now = now;
      std::vector<relay_method> by;
      for (std::size_t i = first; i < std::min<std::size_t>(first + 3, 6); ++i)
        by.push_back(methods[i]);
      for (const transaction *tx : {&txs.a, &txs.b, &txs.stake})
        put_tx(*tx, meta_of(1500, 30000, stored, false, now - 100));
      std::vector<bool> became;
      for (std::size_t i = 0; i < by.size(); ++i)
        became.push_back(mark({ids[i]}, by[i]).at(0));

      const std::map<std::string, stored_row> rows = read_rows(dir.path());
      for (std::size_t i = 0; i < by.size(); ++i)
      {
        SCOPED_TRACE(std::to_string(unsigned(stored)) + " marked " + std::to_string(unsigned(by[i])));
        // Marking can raise a method but not lower it: embargo marked broadcast becomes broadcast,
        // while block marked local stays block.
        const relay_method expected = std::max(stored, by[i]);
        const stored_row &r = rows.at(hex(ids[i]));
        const std::array<unsigned, 3> want = markers(expected);
        EXPECT_EQ(want[0], r.kept);
        EXPECT_EQ(want[1], r.do_not_relay);
        EXPECT_EQ(want[2], r.bits);
        EXPECT_EQ(1u, r.relayed);
        EXPECT_TRUE(r.reserved_zero);
        EXPECT_EQ(static_cast<std::uint64_t>(now - 100), r.received);
        if (expected == relay_method::embargo)
        {
          // The length of the embargo is drawn at random, so only a range can be checked; its
          // distribution has a test of its own below.
          EXPECT_GE(r.relay_time, static_cast<std::uint64_t>(now));
          EXPECT_LT(r.relay_time, static_cast<std::uint64_t>(now + 400));
        }
        else
        {
          EXPECT_EQ(static_cast<std::uint64_t>(now), r.relay_time);
        }
        // True only for the step from private to public. Embargo marked broadcast answers true;
        // broadcast marked block answers false, although the method rises.
        const bool was_public = stored == relay_method::broadcast || stored == relay_method::block;
        const bool is_public = expected == relay_method::broadcast || expected == relay_method::block;
        EXPECT_EQ(!was_public && is_public, became[i]);
      }
      // The next round stores the same three transactions under another method, so all rows go,
      // including one that the shorter round did not mark.
      for (const crypto::hash &id : ids)
      {
        LockedTXN txn(chain().get_db());
        chain().remove_txpool_tx(id);
        ASSERT_TRUE(txn.commit());
      }
    }
  }
}

TEST_F(relay, marking_answers_per_id_and_moves_the_cookie)
{
  put_all(relay_method::embargo);
  crypto::hash unknown;
  std::memset(&unknown, 0x5a, sizeof(unknown));

  std::uint64_t cookie = pool().cookie();
  // The unknown id stands in the middle to show that it takes a false at its own place and does
  // not shift or stop the answers around it.
  EXPECT_EQ((std::vector<bool>{true, false, true}), mark({ids[0], unknown, ids[1]}, relay_method::broadcast));
  EXPECT_GT(pool().cookie(), cookie);
  EXPECT_EQ(relay_method::broadcast, meta(ids[0]).get_relay_method());
  // Public already: marking again says so.
  EXPECT_EQ(std::vector<bool>{false}, mark({ids[0]}, relay_method::broadcast));
  // Stem on a public transaction: only the time and the flag change.
  chaintest::test_now = start + 7;
  cookie = pool().cookie();
  EXPECT_EQ(std::vector<bool>{false}, mark({ids[0]}, relay_method::embargo));
  EXPECT_GT(pool().cookie(), cookie);
  EXPECT_EQ(relay_method::broadcast, meta(ids[0]).get_relay_method());
  EXPECT_EQ(static_cast<std::uint64_t>(start + 7), meta(ids[0]).relay_time);
  // No ids give no answers, even though mark() passes in a list of seven.
  EXPECT_TRUE(mark({}, relay_method::broadcast).empty());
  cookie = pool().cookie();
  EXPECT_EQ(std::vector<bool>{false}, mark({unknown}, relay_method::broadcast));
  // Nothing was stored, so the cookie stays; the repeated marks above did move it, since they
  // rewrote a row.
  EXPECT_EQ(cookie, pool().cookie());
}

TEST_F(relay, an_unknown_id_leaves_the_check_time_alone_a_stem_embargo_brings_it_forward)
{
  put_all(relay_method::broadcast);
  ASSERT_TRUE(check_at(start));
  crypto::hash unknown;
  std::memset(&unknown, 0x5a, sizeof(unknown));
  // A stem mark would normally set an embargo and with it an earlier check; without a row to carry
  // it, the check set for start + 120 must stay.
  EXPECT_EQ(std::vector<bool>{false}, mark({unknown}, relay_method::embargo));
  EXPECT_FALSE(check_at(start + 119));

  // A stem mark at start + 1; its embargo, start + 1 + k, is the next check
  // when it comes before start + 120.
  txpool_tx_meta_t stem = meta_of(1500, 30000, relay_method::embargo, false, start - 10);
  set_meta(ids[2], stem);
  chaintest::test_now = start + 1;
  EXPECT_EQ(std::vector<bool>{false}, mark({ids[2]}, relay_method::embargo));
  // Read back from the row because the draw cannot be known beforehand.
  const std::time_t embargo = static_cast<std::time_t>(meta(ids[2]).relay_time);
  ASSERT_GE(embargo, start + 1);
  // A draw of 119 or more ends no earlier than the check already planned, and then there is
  // nothing to see.
  if (embargo < start + 120)
  {
    // With a draw of 0 the second before would be start, earlier than the mark itself.
    if (embargo > start + 1)
    {
      EXPECT_FALSE(check_at(embargo - 1));
    }
    const std::optional<candidates> out = check_at(embargo);
    ASSERT_TRUE(out);
    ASSERT_EQ(1u, out->size());
    EXPECT_EQ(ids[2], std::get<0>((*out)[0]));
  }
}

// Relay checks, markings and counts on four threads: every marking lands,
// the method only ever rises, and the check keeps answering.
TEST_F(relay, checks_and_markings_run_side_by_side)
{
  put_all(relay_method::local);
  std::atomic<bool> done{false};
  std::atomic<int> checks{0}, rounds{0};
  std::thread checker([&] {
    while (!done)
    {
      candidates out;
      if (pool().get_relayable_transactions(out))
        ++checks;
      // Adds a second kind of reader, which goes through the pool while the markers write.
      pool().get_transactions_count(true);
      ++rounds;
    }
  });
  // The markers start once the checker runs: on a busy machine they could
  // otherwise all end before it is first scheduled.
  for (int i = 0; i < 10000 && rounds.load() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto marker = [&](relay_method first, relay_method second) {
    // The two methods are captured by value because the parameters are gone once the lambda
    // returns, while the thread still runs. Each thread has its own answer vector; ids is shared
    // but only read.
    return std::thread([&, first, second] {
      std::vector<bool> became;
      for (int i = 0; i < 200; ++i)
        pool().set_relayed({&ids[i % 3], 1}, i % 2 ? second : first, became);
    });
  };
  // With i % 3 choosing the id and i % 2 the method, six steps in a row cover every pairing, so
  // 200 rounds mark each id with both methods of each thread. The second thread thus brings every
  // row to block.
  std::thread a = marker(relay_method::embargo, relay_method::broadcast);
  std::thread b = marker(relay_method::local, relay_method::block);
  // Moves the clock over 400 seconds while the others work, so that further checks can fall due
  // during the markings.
  std::thread c([&] {
    for (int i = 0; i < 400; ++i)
      chaintest::test_now = start + i;
  });
  a.join();
  b.join();
  c.join();
  // Set only after the other threads have ended, so the checker runs alongside all their markings
  // and then stops.
  done = true;
  checker.join();
  EXPECT_GT(checks.load(), 0);
  for (const crypto::hash &id : ids)
  {
    // Block is the strongest method, so it must be the result whatever the order in which the
    // threads got through.
    EXPECT_EQ(relay_method::block, meta(id).get_relay_method());
    EXPECT_EQ(1u, meta(id).relayed);
  }
}

// 200,000 stem embargoes drawn by marking: their lengths against the exact
// Poisson distribution of mean 39 (scipy's chi-square), the mean within 0.1.
TEST_F(relay, stem_embargoes_follow_poisson_39)
{
  put_all(relay_method::embargo);
  std::ostringstream draws;
  std::vector<bool> became;
  for (int i = 0; i < 200000; ++i)
  {
    const crypto::hash &id = ids[i % 3];
    pool().set_relayed({&id, 1}, relay_method::embargo, became);
    // The clock stands at start throughout, so the difference is the drawn length itself.
    draws << meta(id).relay_time - static_cast<std::uint64_t>(start) << '\n';
  }
  const std::vector<std::string> out = testref::run_script(VORN_FILL_REF, "poisson 39", draws.str());
  ASSERT_EQ(1u, out.size());
  std::istringstream in(out[0]);
  double pvalue = 0, mean = 0;
  std::size_t n = 0;
  in >> pvalue >> mean >> n;
  // The script counts what it read, which shows that no draw was lost on the way.
  EXPECT_EQ(200000u, n);
  // A correct sampler falls below this about once in 10000 runs. The mean's own spread is the root
  // of 39 / 200000, about 0.014, so the 0.1 allowed below is some seven times that.
  EXPECT_GT(pvalue, 1e-4) << out[0];
  EXPECT_NEAR(39.0, mean, 0.1) << out[0];
}

// A marking the store does not commit reports nothing as public, keeps the
// records and the cookie.
TEST(relay_failure, an_uncommitted_marking_changes_nothing)
{
  const pooltest::pool_txs &txs = pooltest::pool_txs::get();
  const crypto::hash a = get_transaction_hash(txs.a);
  // This test does not use the fixture above, so it sets the clock itself and puts it back at the
  // end.
  chaintest::test_now = start;
  pooltest::failing_pool_of_one fixture;
  // A failed assertion inside open() returns only from open(); this wrapper ends the test as well,
  // before the node is used.
  ASSERT_NO_FATAL_FAILURE(fixture.open(txs.a, relay_method::embargo));
  chaintest::node &node = *fixture.node;
  pooltest::failing_commit_store *store = fixture.store;
  const std::uint64_t cookie = fixture.cookie;

  // Holds for one commit only: the second marking below goes through without the flag being reset.
  store->fail_next = true;
  std::vector<bool> became;
  {
    dnstest::log_capture log;
    node.pool.set_relayed({&a, 1}, relay_method::broadcast, became);
    EXPECT_NE(std::string::npos, log.text().find("Failed to update txpool transaction metadata: ")) << log.text();
  }
  // Embargo to broadcast would answer true; it must not while the store still holds the old
  // method, since the caller would take the transaction for public.
  EXPECT_EQ(std::vector<bool>{false}, became);
  EXPECT_EQ(cookie, node.pool.cookie());
  txpool_tx_meta_t meta;
  ASSERT_TRUE(node.chain.get_txpool_tx_meta(a, meta));
  EXPECT_EQ(relay_method::embargo, meta.get_relay_method());
  EXPECT_EQ(0u, meta.relayed);

  // The same call again succeeds and answers true, so the failed attempt left nothing behind that
  // counts the transaction as already public.
  node.pool.set_relayed({&a, 1}, relay_method::broadcast, became);
  EXPECT_EQ(std::vector<bool>{true}, became);
  EXPECT_GT(node.pool.cookie(), cookie);
  chaintest::test_now = 0;
}
} // namespace
