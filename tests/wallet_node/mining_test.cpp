// Credit mining against a scripted paid node: which nonces are hashed and
// submitted, how the node's answers steer the search, and the faults of a
// failed hashing job and an unknown thread count.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/log_capture.h"
#include "crypto/pow/rx_slow_hash.h"
#include "cryptonote_basic/difficulty.h"
#include "hoxa/hex.h"
#include "mining_seam.h"
#include "scripted_node.h"
#include "wallet/wallet2.h"

namespace
{
using wallet_node_test::scripted_node;

// Hands the wallet its scripted node and keeps a raw pointer to the first one made, so a test can
// script it. The wallet owns the client, so the pointer is good only while the wallet keeps it;
// later clients do not replace it.
class one_node_factory : public hoxa::net_utils::http::http_client_factory
{
public:
  explicit one_node_factory(scripted_node *&made) : made(made) {}
  std::unique_ptr<hoxa::net_utils::http::abstract_http_client> create() override
  {
    // The wallet's node client is the first it makes.
    auto node = std::make_unique<scripted_node>();
    if (!made)
      made = node.get();
    return node;
  }

private:
  scripted_node *&made;
};

// A 76-byte blob of major version 16 (RandomX), nonce bytes zero.
std::string blob_hex()
{
  std::string blob(76, '\x05');
  blob[0] = 16;
  return hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(blob.data()), blob.size()});
}
const std::string seed_hex(64, '7');

// A wallet joined to a scripted node, with a record of what the search submitted and reported.
// node must stay declared before wallet: building the wallet fills it through the factory's
// reference, and a later null initializer would wipe it again.
struct miner
{
  scripted_node *node = nullptr;
  tools::wallet2 wallet{cryptonote::TESTNET, 1, true, std::make_unique<one_node_factory>(node)};
  std::vector<std::uint32_t> submitted;
  std::vector<unsigned> continues;
  std::vector<std::string> errors;
  std::uint64_t balance = 0;
  std::int64_t step = 3; // credits added per submission

  explicit miner(std::uint64_t diff)
  {
    node->results["rpc_access_info"] = R"({"status":"OK","diff":)" + std::to_string(diff) +
                                       R"(,"credits_per_hash_found":3,"hashing_blob":")" + blob_hex() +
                                       R"(","seed_hash":")" + seed_hex + R"(","next_seed_hash":"","cookie":7,)"
                                       R"("height":50,"seed_height":0})";
    // Records each nonce and answers with a running balance moved by step. A step of -18 is a
    // marker instead: the node then returns that error code and the balance stays.
    node->handlers["rpc_access_submit_nonce"] = [this](const std::string &body) {
      static const std::regex nonce_re("\"nonce\":\\s*([0-9]+)");
      std::smatch m;
      if (std::regex_search(body, m, nonce_re))
        submitted.push_back(static_cast<std::uint32_t>(std::stoul(m[1])));
      if (step == -18)
        return std::string(R"(error:{"code":-18,"message":"stale"})");
      balance = static_cast<std::uint64_t>(static_cast<std::int64_t>(balance) + step);
      return R"({"status":"OK","top_hash":"t","credits":)" + std::to_string(balance) + "}";
    };
  }

  // Stops at stop_at hashes or after max_calls progress calls.
  bool search(std::uint32_t threads, unsigned stop_at, const std::function<bool(std::uint64_t)> &found = nullptr,
              std::size_t max_calls = 100)
  {
    // The target of a million credits is out of reach, so the progress callback ends the search.
    // max_calls covers searches whose hash count never grows.
    return wallet.search_for_rpc_payment(
        1000000, threads, [](std::uint64_t, std::uint64_t) { return true; },
        [&](unsigned n) {
          continues.push_back(n);
          return n < stop_at && continues.size() < max_calls;
        },
        found ? found : [](std::uint64_t) { return true; },
        [&](const std::string &e) { errors.push_back(e); });
  }
};

// Returns the script's output without trailing newlines. If the pipe cannot be opened the result
// is empty, which the caller's length check catches.
std::string run_mining_ref(const std::string &args)
{
  const std::string command = std::string(VORN_REF_PYTHON) + " " + SIG_REF_SCRIPT + " " + args;
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buf[512];
  while (pipe && fgets(buf, sizeof(buf), pipe.get()))
    out += buf;
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  return out;
}

// Computes independently the hash the search should get for a nonce. The nonce goes into bytes 39
// to 42, lowest byte first: 258 puts 2 in byte 39 and 1 in byte 40.
crypto::hash rx_hash_of(std::uint32_t nonce)
{
  std::string blob;
  hoxa::from_hex::to_string(blob, blob_hex());
  for (int b = 0; b < 4; ++b)
    blob[39 + b] = static_cast<char>((nonce >> (8 * b)) & 0xff);
  crypto::hash seed;
  hoxa::from_hex::to_buffer({reinterpret_cast<std::uint8_t *>(&seed), 32}, seed_hex);
  crypto::hash h;
  rx_slow_hash(seed.data, blob.data(), blob.size(), h.data);
  return h;
}

TEST(credit_mining, FirstBatchOrderAndEverySubmittedNonceMeetsTheDifficulty)
{
  // From zero, the first batch of six takes nonces 1 to 6, the range judged below.
  mining_seam::counter = 0;
  miner m(2);
  EXPECT_TRUE(m.search(6, 6));
  // The search asks before each batch: at 0 hashes it goes on, and at 6 it stops, after a single
  // batch.
  EXPECT_EQ(m.continues, (std::vector<unsigned>{0, 6}));
  // Which of the batch's nonces meet the difficulty, judged in Python.
  std::string args = "meets 2";
  for (std::uint32_t nonce = 1; nonce <= 6; ++nonce)
  {
    const crypto::hash h = rx_hash_of(nonce);
    args += " " + hoxa::to_hex::string({reinterpret_cast<const std::uint8_t *>(&h), 32});
  }
  const std::string verdicts = run_mining_ref(args);
  ASSERT_EQ(verdicts.size(), 6u) << verdicts;
  std::set<std::uint32_t> met;
  for (std::uint32_t nonce = 1; nonce <= 6; ++nonce)
  {
    // The library's own difficulty check must agree with the script on each nonce, met or not.
    EXPECT_EQ(verdicts[nonce - 1] == '1', cryptonote::check_hash(rx_hash_of(nonce), 2)) << nonce;
    if (verdicts[nonce - 1] == '1')
      met.insert(nonce);
  }
  // Job 0 took the highest nonce, so the slots come out highest first.
  std::vector<std::uint32_t> expected(met.rbegin(), met.rend());
  EXPECT_EQ(m.submitted, expected);
  EXPECT_EQ(mining_seam::counter.load(), 6u);
}

TEST(credit_mining, ThreadCountFromTheMachine)
{
  // Asking for 0 threads takes the machine's count as the batch size, so 4 gives steps of four
  // hashes. An unknown count of 0 falls back to one.
  struct
  {
    unsigned hardware;
    std::vector<unsigned> continues;
  } cases[] = {{4, {0, 4, 8}}, {0, {0, 1, 2}}};
  for (const auto &c : cases)
  {
    mining_seam::hardware = c.hardware;
    // At the highest difficulty practically no hash qualifies, so only the progress calls are
    // seen.
    miner m(~0ull);
    EXPECT_TRUE(m.search(0, c.continues.back()));
    EXPECT_EQ(m.continues, c.continues) << c.hardware;
    EXPECT_TRUE(m.submitted.empty());
  }
  // The seam's variables are shared by the whole process, so the default is put back for later
  // tests.
  mining_seam::hardware = 4;
}

TEST(credit_mining, NodeAnswers)
{
  struct
  {
    const char *name;
    std::int64_t step;
    bool result;
    std::string error;
  } cases[] = {
      {"two credits for three", 2, false, "Found nonce, but daemon did not credit us with the expected amount"},
      {"stale", -18, true, "Found nonce, but daemon errored out with error -18: Stale payment, continuing"},
      {"falling balance", -1, true, ""},
  };
  for (const auto &c : cases)
  {
    miner m(1);
    std::uint64_t earned, balance;
    // Raises the balance to 10 first, so that the step of -1 brings it to 9 and does not wrap
    // below zero.
    m.step = 10;
    ASSERT_TRUE(m.wallet.make_rpc_payment(1, 7, earned, balance));
    m.step = c.step;
    // Difficulty 1 is met by every hash, so the one nonce tried is submitted. Only the short
    // credit ends the search with false; the other two answers are reported and passed over.
    EXPECT_EQ(m.search(1, 1), c.result) << c.name;
    ASSERT_FALSE(m.errors.empty()) << c.name;
    if (!c.error.empty())
      EXPECT_EQ(m.errors.front(), c.error) << c.name;
    else
    {
      EXPECT_EQ(m.errors.front().rfind("Found nonce, but daemon errored out with: '", 0), 0u) << m.errors.front();
      EXPECT_NE(m.errors.front().find("RPC payment did not increase balance"), std::string::npos);
      // The last 13 characters are the closing quote and ", continuing", which wrap the text of
      // the inner error.
      EXPECT_EQ(m.errors.front().substr(m.errors.front().size() - 13), "', continuing");
    }
  }
}

// Both nonces of the batch qualify, but the callback's false after the first keeps the second from
// being submitted. The search still succeeds and counts both hashes.
TEST(credit_mining, FoundCallbackStopsTheBatch)
{
  miner m(1);
  int found = 0;
  EXPECT_TRUE(m.search(2, 2, [&](std::uint64_t credits) {
    EXPECT_EQ(credits, 3u);
    ++found;
    return false;
  }));
  EXPECT_EQ(found, 1);
  EXPECT_EQ(m.submitted.size(), 1u);
  EXPECT_EQ(m.continues, (std::vector<unsigned>{0, 2}));
}

TEST(credit_mining, CounterWraps)
{
  // The batch takes 4294967295, then 0 and 1 past the wrap, and submits them last taken first.
  mining_seam::counter = 4294967294u;
  miner m(1);
  EXPECT_TRUE(m.search(3, 3));
  EXPECT_EQ(m.submitted, (std::vector<std::uint32_t>{1, 0, 4294967295u}));
}

TEST(credit_mining, FailedJobDropsTheBatch)
{
  test::log_capture capture("*:ERROR");
  mining_seam::fail_jobs = true;
  miner m(1);
  // A dropped batch adds no hashes, so both progress calls see 0 and the limit of two calls is
  // what ends the search.
  EXPECT_TRUE(m.search(2, 1, nullptr, 2));
  mining_seam::fail_jobs = false;
  EXPECT_TRUE(m.submitted.empty());
  EXPECT_EQ(m.continues, (std::vector<unsigned>{0, 0}));
  EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2.rpc_payments", "A hashing job failed, dropping the batch"),
            1u);
}

// The first answer changes the top hash from empty to "t", which marks the parameters stale. The
// second repeats "t" and leaves the mark alone, while the balance still moves from 3 to 6.
TEST(credit_mining, TopHashMarksParametersStale)
{
  miner m(1);
  std::uint64_t earned, balance;
  ASSERT_TRUE(m.wallet.make_rpc_payment(5, 7, earned, balance));
  EXPECT_EQ(earned, 3u);
  EXPECT_TRUE(m.wallet.get_rpc_payment_state().stale);
  EXPECT_EQ(m.wallet.get_rpc_payment_state().top_hash, "t");
  EXPECT_TRUE(m.wallet.daemon_requires_payment()); // clears stale
  EXPECT_FALSE(m.wallet.get_rpc_payment_state().stale);
  m.wallet.make_rpc_payment(6, 7, earned, balance);
  EXPECT_FALSE(m.wallet.get_rpc_payment_state().stale); // same top hash
  EXPECT_EQ(m.wallet.get_rpc_payment_state().credits, 6u);
}

// The two wallets share nothing but the process-wide counter. Each submits all six of its nonces
// at difficulty 1, so twelve distinct values show that no nonce was handed out twice.
TEST(credit_mining, TwoSearchesNeverShareANonce)
{
  miner a(1), b(1);
  std::thread t([&] { a.search(2, 6); });
  b.search(2, 6);
  t.join();
  std::set<std::uint32_t> all(a.submitted.begin(), a.submitted.end());
  all.insert(b.submitted.begin(), b.submitted.end());
  EXPECT_EQ(a.submitted.size(), 6u);
  EXPECT_EQ(b.submitted.size(), 6u);
  EXPECT_EQ(all.size(), 12u);
}
} // namespace
