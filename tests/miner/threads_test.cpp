// Starting, stopping and the hashing threads over a handler without a chain.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <set>

#include <boost/program_options.hpp>

#include "dns/log_capture.h"
#include "miner/miner_fixture.h"

namespace
{
using minertest::fake_handler;
using minertest::hash_probe;
using minertest::scratch;
using minertest::wait_until;

crypto::hash filled(std::uint8_t byte)
{
  crypto::hash h;
  std::memset(&h, byte, sizeof(h));
  return h;
}

cryptonote::account_public_address address_of(std::uint8_t byte)
{
  cryptonote::account_public_address a;
  std::memset(&a.m_spend_public_key, byte, sizeof(a.m_spend_public_key));
  std::memset(&a.m_view_public_key, byte, sizeof(a.m_view_public_key));
  return a;
}

struct rig
{
  fake_handler handler;
  hash_probe probe;
  // Declared last, so it is destroyed first, while the handler and the probe it was built with
  // still exist.
  std::unique_ptr<cryptonote::miner> miner;
  rig()
  {
    // A hash of all 0xff bytes is the largest there is and meets no difficulty above 1. Tests that
    // want blocks set the handler's difficulty to 1, where even this hash is good enough.
    probe.set_result(filled(0xff));
    miner = std::make_unique<cryptonote::miner>(handler, probe.fn());
    probe.watch(*miner);
  }
};

// Initialises the miner on the test network with the given messages file.
bool init_with_messages(cryptonote::miner &miner, const std::string &messages)
{
  boost::program_options::options_description desc;
  cryptonote::miner::init_options(desc);
  boost::program_options::variables_map vm;
  const char *argv[] = {"vornd", "--extra-messages-file", messages.c_str()};
  boost::program_options::store(boost::program_options::parse_command_line(3, argv, desc), vm);
  return miner.init(vm, cryptonote::TESTNET);
}

// Reads the index through Python's json module, so the file is checked by a parser other than the
// miner's. The result keeps the newline added by print, which is why callers compare with "1\n",
// and it is empty when the command could not be run.
std::string python_json_index(const std::string &path)
{
  const std::string cmd = std::string(VORN_PYTHON) +
                          " -c 'import json,sys; print(json.load(open(sys.argv[1]))[\"current_extra_message_index\"])' " +
                          path;
  // The deleter closes the pipe and waits for the child to end; unique_ptr does not call it when
  // popen returned null.
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(cmd.c_str(), "r"), ::pclose);
  std::array<char, 128> buf{};
  std::string out;
  while (pipe && std::fgets(buf.data(), int(buf.size()), pipe.get()))
    out += buf.data();
  return out;
}

TEST(MinerProcessorTime, PercentOfTotalRoundsUp)
{
  // In single precision 0.99 lies just above itself, so 99 of 100 reads 100.
  const std::array<std::array<std::uint64_t, 3>, 6> cases{{
      {1, 3, 34}, {0, 5, 0}, {5, 5, 100}, {2, 3, 67}, {545, 1000, 55}, {99, 100, 100}}};
  for (const auto &c : cases)
    EXPECT_EQ(cryptonote::miner::get_percent_of_total(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST(MinerThreads, FourThreadsPartitionTheNonces)
{
  rig r;
  // With nothing to spend, each thread blocks inside its first hash call. wait_spent(4) therefore
  // returns true once all four threads are running and waiting, and the counts below are exact
  // instead of depending on timing.
  r.probe.set_budget(0);
  ASSERT_TRUE(r.miner->start(address_of(1), 4));
  ASSERT_TRUE(r.probe.wait_spent(4));
  r.probe.add_tokens(80);
  ASSERT_TRUE(r.probe.wait_spent(4));
  EXPECT_TRUE(r.miner->stop());

  const auto nonces = r.probe.nonces();
  ASSERT_EQ(nonces.size(), 4u);
  std::set<std::uint32_t> firsts;
  std::size_t total = 0;
  for (const auto &[id, seq] : nonces)
  {
    firsts.insert(seq.front());
    total += seq.size();
    // Each thread steps by the number of threads, so no two try the same nonce: from starts 10 to
    // 13 the first tries 10, 14, 18. The cast to 32 bits keeps the difference at 4 when a nonce
    // wraps past the largest value.
    for (std::size_t i = 1; i < seq.size(); ++i)
      EXPECT_EQ(std::uint32_t(seq[i] - seq[i - 1]), 4u);
  }
  // 80 tokens and one call per thread still waiting when the budget ran out.
  EXPECT_EQ(total, 84u);
  // Four neighbours, whichever of them is the start (they may wrap past the
  // largest nonce).
  bool neighbours = false;
  // The set is sorted, so a wrapped run such as 4294967295, 0, 1, 2 does not begin with its
  // smallest member. Each member is tried as the start instead. A run has four different numbers,
  // so two threads sharing a first nonce fail the comparison too.
  for (const std::uint32_t s : firsts)
  {
    std::set<std::uint32_t> run;
    for (std::uint32_t i = 0; i < 4; ++i)
      run.insert(std::uint32_t(s + i));
    neighbours = neighbours || run == firsts;
  }
  EXPECT_TRUE(neighbours);
  // Version 1 templates never register a thread with RandomX.
  for (const auto &[id, number] : r.probe.rx_numbers())
    EXPECT_EQ(number, 0u);
}

TEST(MinerThreads, RandomxTemplatesRegisterEachThreadOnce)
{
  rig r;
  // Version 16 templates are hashed with RandomX. Each thread must then hold a number of its own
  // counted from 1, since 0 is what an unregistered thread shows.
  r.handler.major_version = 16;
  r.probe.set_budget(0);
  ASSERT_TRUE(r.miner->start(address_of(1), 3));
  ASSERT_TRUE(r.probe.wait_spent(3));
  r.probe.add_tokens(9);
  ASSERT_TRUE(r.probe.wait_spent(3));
  EXPECT_TRUE(r.miner->stop());
  std::set<std::uint32_t> numbers;
  for (const auto &[id, number] : r.probe.rx_numbers())
    numbers.insert(number);
  EXPECT_EQ(numbers, (std::set<std::uint32_t>{1, 2, 3}));
}

TEST(MinerThreads, NewTemplateRestartsEveryThreadAtAFreshStart)
{
  rig r;
  r.probe.set_budget(0);
  ASSERT_TRUE(r.miner->start(address_of(1), 1));
  ASSERT_TRUE(r.probe.wait_spent(1));
  r.probe.add_tokens(3);
  ASSERT_TRUE(r.probe.wait_spent(1));
  cryptonote::block b;
  b.major_version = 1;
  b.timestamp = 77;
  // The shift is done in difficulty_type, because shifting a plain int by 64 bits is undefined. At
  // 2^64 the all-0xff hash fails, so no found block disturbs the sequence of nonces.
  r.miner->set_block_template(b, cryptonote::difficulty_type(1) << 64, 9, 5);
  r.probe.add_tokens(3);
  ASSERT_TRUE(r.probe.wait_spent(1));
  r.miner->stop();
  const auto seq = r.probe.nonces().begin()->second;
  // Call 0 waits for a token. The first three tokens finish calls 0 to 2 and leave call 3 waiting
  // on the old template; the next three finish calls 3 to 5 and leave call 6 waiting, which makes
  // seven.
  ASSERT_EQ(seq.size(), 7u);
  // Calls 0..3 run on the first template; the one after the set starts anew.
  EXPECT_EQ(std::uint32_t(seq[3] - seq[2]), 1u);
  EXPECT_NE(std::uint32_t(seq[4] - seq[3]), 1u);
  EXPECT_EQ(std::uint32_t(seq[5] - seq[4]), 1u);
}

TEST(MinerThreads, RefusedStartChangesNothing)
{
  rig r;
  r.probe.set_budget(0);
  ASSERT_TRUE(r.miner->start(address_of(1), 2));
  ASSERT_TRUE(r.probe.wait_spent(2));
  {
    dnstest::log_capture log;
    // The second start differs in address, thread count and battery flag, so anything it stored
    // before being refused would show in the getters below.
    EXPECT_FALSE(r.miner->start(address_of(2), 5, false, true));
    EXPECT_NE(log.text().find("Starting miner but it's already started"), std::string::npos);
  }
  EXPECT_EQ(r.miner->get_mining_address(), address_of(1));
  EXPECT_EQ(r.miner->get_threads_count(), 2u);
  EXPECT_FALSE(r.miner->get_ignore_battery());
  // The next template still pays the first address.
  EXPECT_TRUE(r.miner->on_block_chain_update());
  const auto addresses = r.handler.addresses();
  // Entry 0 comes from the first start and entry 1 from the chain update. A third entry would mean
  // that the refused start had asked for a template.
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_EQ(addresses[1], address_of(1));
  EXPECT_TRUE(r.miner->stop());
}

TEST(MinerThreads, StopStartAgainAndAutodetectStart)
{
  rig r;
  {
    dnstest::log_capture log;
    // Stopping a miner that is not running counts as success and is only logged.
    EXPECT_TRUE(r.miner->stop());
    EXPECT_NE(log.text().find("Not mining - nothing to stop"), std::string::npos);
  }
  // The second round shows that a stopped miner can start again. Each round captures its own log,
  // so lines from the first cannot satisfy the checks of the second.
  for (int round = 0; round < 2; ++round)
  {
    dnstest::log_capture log;
    r.probe.set_budget(0);
    // A thread count of 0 asks for autodetection, which begins with one thread, so the getter
    // below reads 1 and not 0.
    ASSERT_TRUE(r.miner->start(address_of(3), 0));
    EXPECT_TRUE(r.miner->is_mining());
    EXPECT_EQ(r.miner->get_threads_count(), 1u);
    ASSERT_TRUE(r.probe.wait_spent(1));
    EXPECT_TRUE(r.miner->stop());
    EXPECT_FALSE(r.miner->is_mining());
    const std::string text = log.text();
    EXPECT_NE(text.find("Mining has started, autodetecting optimal number of threads, good luck!"),
              std::string::npos);
    EXPECT_NE(text.find("Miner thread was started [0]"), std::string::npos);
    EXPECT_EQ(text.find("Miner thread was started [1]"), std::string::npos);
    EXPECT_NE(text.find("Mining has been stopped, 1 finished"), std::string::npos);
  }
}

TEST(MinerThreads, PauseHoldsTheThreadsAndNests)
{
  rig r;
  {
    dnstest::log_capture log;
    r.miner->pause();
    r.miner->pause();
    r.miner->resume();
    const std::string text = log.text();
    EXPECT_NE(text.find("miner::pause: 0 -> 1"), std::string::npos);
    EXPECT_NE(text.find("miner::pause: 1 -> 2"), std::string::npos);
    EXPECT_NE(text.find("miner::resume: 2 -> 1"), std::string::npos);
    // Not mining: no paused or resumed lines.
    EXPECT_EQ(text.find("MINING PAUSED"), std::string::npos);
    EXPECT_EQ(text.find("MINING RESUMED"), std::string::npos);
  }
  // A pause taken while stopped still holds the threads.
  ASSERT_TRUE(r.miner->start(address_of(1), 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Two pauses and one resume leave the count at 1, so the start succeeds but no thread may hash
  // yet.
  EXPECT_EQ(r.probe.calls(), 0u);
  {
    dnstest::log_capture log;
    r.miner->resume();
    EXPECT_TRUE(wait_until([&] { return r.probe.calls() > 0; }, std::chrono::seconds(2)));
    r.miner->pause();
    r.miner->resume();
    // The first resume took the count from 1 to 0, and the pause and resume after it went to 1 and
    // back, so this one has no pause to undo. It must log the error and still resume, which is why
    // the last search begins at the position of the error.
    r.miner->resume();
    const std::string text = log.text();
    EXPECT_NE(text.find("MINING RESUMED"), std::string::npos);
    EXPECT_NE(text.find("MINING PAUSED"), std::string::npos);
    const std::size_t error = text.find("Unexpected miner::resume() called");
    ASSERT_NE(error, std::string::npos);
    EXPECT_NE(text.find("MINING RESUMED", error), std::string::npos);
  }
  EXPECT_TRUE(r.miner->stop());
}

TEST(MinerThreads, NoTemplateNoHashes)
{
  rig r;
  r.handler.refuse_templates = true;
  dnstest::log_capture log;
  // A handler that refuses templates does not make start fail: the thread runs and waits for a
  // template. That no hash happens can only be shown by giving it time.
  ASSERT_TRUE(r.miner->start(address_of(1), 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(r.probe.calls(), 0u);
  EXPECT_TRUE(r.miner->stop());
  EXPECT_NE(log.text().find("Block template not set yet"), std::string::npos);
  // While stopped a chain update asks the handler nothing.
  const std::size_t asked = r.handler.addresses().size();
  EXPECT_TRUE(r.miner->on_block_chain_update());
  EXPECT_EQ(r.handler.addresses().size(), asked);
}

TEST(MinerThreads, FoundBlocksMoveTheMessageIndexAndWriteTheConfiguration)
{
  scratch dir;
  dir.write("messages.txt", "QUJD\nREVG\n");
  dir.write("miner_conf.json", "{}");
  rig r;
  r.handler.difficulty = 1;
  bool accept = true;
  // accept is captured by reference, so changing it later changes the verdict on the next block.
  // The return value stays true throughout, which leaves m_added_to_main_chain alone to decide
  // whether the index moves.
  r.handler.on_found = [&](cryptonote::block &, cryptonote::block_verification_context &bvc) {
    bvc.m_added_to_main_chain = accept;
    return true;
  };
  ASSERT_TRUE(init_with_messages(*r.miner, dir.path("messages.txt")));

  r.probe.set_budget(0);
  dnstest::log_capture log;
  ASSERT_TRUE(r.miner->start(address_of(1), 1));
  ASSERT_TRUE(r.probe.wait_spent(1));
  r.probe.add_tokens(1);
  // The thread asks for another hash only after it has dealt with the block it found, so once the
  // budget is spent again the configuration file can be read without a race.
  ASSERT_TRUE(r.probe.wait_spent(1));
  EXPECT_EQ(r.handler.found(), 1u);
  EXPECT_EQ(python_json_index(dir.path("miner_conf.json")), "1\n");
  // The next template carries the second message.
  EXPECT_TRUE(r.miner->on_block_chain_update());
  EXPECT_EQ(r.handler.extra_nonces().back(), "DEF");

  // From here blocks are found but not added to the main chain. The index, the file and the
  // message in the next template must all stay as they were.
  accept = false;
  const std::string before = dir.read("miner_conf.json");
  r.probe.add_tokens(1);
  ASSERT_TRUE(r.probe.wait_spent(1));
  EXPECT_EQ(r.handler.found(), 2u);
  EXPECT_EQ(dir.read("miner_conf.json"), before);
  EXPECT_TRUE(r.miner->on_block_chain_update());
  EXPECT_EQ(r.handler.extra_nonces().back(), "DEF");
  EXPECT_TRUE(r.miner->stop());
  const std::string text = log.text();
  EXPECT_NE(text.find("Found block <"), std::string::npos);
  EXPECT_NE(text.find("> at height 5 for difficulty: 1"), std::string::npos);
}

TEST(MinerThreads, BlocksFoundAtOnceByManyThreadsEachMoveTheIndex)
{
  scratch dir;
  dir.write("messages.txt", "QUJD\n");
  dir.write("miner_conf.json", "{}");
  rig r;
  r.handler.difficulty = 1;
  r.handler.on_found = [](cryptonote::block &, cryptonote::block_verification_context &bvc) {
    bvc.m_added_to_main_chain = true;
    return true;
  };
  ASSERT_TRUE(init_with_messages(*r.miner, dir.path("messages.txt")));
  r.probe.set_budget(0);
  ASSERT_TRUE(r.miner->start(address_of(1), 4));
  ASSERT_TRUE(r.probe.wait_spent(4));
  r.probe.add_tokens(400);
  ASSERT_TRUE(r.probe.wait_spent(4));
  EXPECT_TRUE(r.miner->stop());
  // The four calls waiting at the stop still return a hash, and find a block.
  EXPECT_EQ(r.handler.found(), 404u);
  // One message but 404 accepted blocks: the index counts blocks and is neither wrapped nor held
  // at the number of slots. If two threads overwrote each other's step, the number would be lower.
  EXPECT_EQ(python_json_index(dir.path("miner_conf.json")), "404\n");
}

TEST(MinerThreads, ConfigurationRecordsNoOtherThreadsPendingBlock)
{
  scratch dir;
  dir.write("messages.txt", "QUJD\n");
  dir.write("miner_conf.json", "{}");
  rig r;
  r.handler.difficulty = 1;
  std::atomic<int> calls{0};
  // The first block is accepted only after a second one had its chance to
  // arrive; every later one is refused.
  r.handler.on_found = [&](cryptonote::block &, cryptonote::block_verification_context &bvc) {
    if (++calls == 1)
      wait_until([&] { return r.handler.found() >= 2; }, std::chrono::milliseconds(300));
    // When blocks are handled one after the other, the wait above runs out, found() is still 1 and
    // the first block is accepted; the second then sees 2 and is refused. That leaves one accepted
    // block, so the file must hold 1.
    bvc.m_added_to_main_chain = r.handler.found() == 1 || calls == 1;
    return true;
  };
  ASSERT_TRUE(init_with_messages(*r.miner, dir.path("messages.txt")));
  r.probe.set_budget(0);
  ASSERT_TRUE(r.miner->start(address_of(1), 2));
  ASSERT_TRUE(r.probe.wait_spent(2));
  r.probe.add_tokens(2);
  ASSERT_TRUE(r.probe.wait_spent(2));
  EXPECT_EQ(r.handler.found(), 2u);
  EXPECT_EQ(python_json_index(dir.path("miner_conf.json")), "1\n");
  EXPECT_TRUE(r.miner->stop());
}

TEST(MinerThreads, HashRateMergesEveryTwoSecondsAndReadsZeroWhenStopped)
{
  rig r;
  r.miner->do_print_hashrate(true);
  dnstest::log_capture log;
  ASSERT_TRUE(r.miner->start(address_of(1), 1));
  // The first merge only starts the clock.
  r.miner->on_idle();
  EXPECT_EQ(r.miner->get_speed(), 0u);
  // Slightly longer than the two-second interval, so that the next on_idle is due for a merge.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  r.miner->on_idle();
  const std::uint64_t speed = r.miner->get_speed();
  EXPECT_GT(speed, 0u);
  EXPECT_TRUE(r.miner->stop());
  EXPECT_EQ(r.miner->get_speed(), 0u);
  const std::string text = log.text();
  const std::size_t line = text.find("hashrate: ");
  ASSERT_NE(line, std::string::npos) << text;
  // "hashrate: " is 10 characters long, so the number starts at line + 10 and runs to the end of
  // that line.
  const std::string value = text.substr(line + 10, text.find('\n', line) - line - 10);
  ASSERT_NE(value.find('.'), std::string::npos) << value;
  // The difference counts the point itself, so 5 means four decimals: 12.3456 has 7 characters
  // with the point at 2.
  EXPECT_EQ(value.size() - value.find('.'), 5u) << value;
  // The tolerance grows with the speed, as a fixed one would not suit both slow and fast machines:
  // at 2000000 it is 2.
  EXPECT_NEAR(std::stod(value), double(speed), double(speed) * 1e-6) << value;
}
} // namespace
