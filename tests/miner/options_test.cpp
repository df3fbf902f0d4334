// The miner's options, its extra-messages file and "miner_conf.json".
#include <gtest/gtest.h>

#include <boost/program_options.hpp>

#include "cryptonote_basic/account.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "dns/log_capture.h"
#include "miner/miner_fixture.h"

namespace
{
namespace po = boost::program_options;
using minertest::fake_handler;
using minertest::hash_probe;
using minertest::scratch;

// Builds the option set the miner registers and parses the arguments against it. A name the miner
// did not register makes parse_command_line throw, so a renamed option ends the calling test with
// an exception.
po::variables_map parse(const std::vector<std::string> &args)
{
  po::options_description desc;
  cryptonote::miner::init_options(desc);
  // parse_command_line skips argv[0] as the program name; without this entry the first real option
  // would be dropped.
  std::vector<const char *> argv{"vornd"};
  // The pointers borrow from the strings in args, so the loop takes references: a copy would be
  // gone at the end of each turn and leave its pointer dangling.
  for (const std::string &a : args)
    argv.push_back(a.c_str());
  po::variables_map vm;
  po::store(po::parse_command_line(int(argv.size()), argv.data(), desc), vm);
  po::notify(vm);
  return vm;
}

// Members are built in the order they are declared and destroyed in reverse, so the handler and
// the probe exist before the miner that takes them and outlive it. The probe is told to watch the
// miner in the constructor body, when the miner is complete.
struct miner_with_handler
{
  fake_handler handler;
  hash_probe probe;
  cryptonote::miner miner{handler, probe.fn()};
  miner_with_handler() { probe.watch(miner); }
};

TEST(MinerOptions, RegisteredInOrderWithTextsAndNoDefaults)
{
  po::options_description desc;
  cryptonote::miner::init_options(desc);
  // The order of this table is part of the check: entry i is compared with the i-th registered
  // option. A new option has to be added here at the place where it is registered.
  const std::pair<const char *, const char *> expected[] = {
      {"extra-messages-file", "Specify file for extra messages to include into coinbase transactions"},
      {"start-mining", "Specify wallet address to mining for"},
      {"mining-threads", "Specify mining threads count"},
      {"bg-mining-enable", "enable background mining"},
      {"bg-mining-ignore-battery", "if true, assumes plugged in when unable to query system power status"},
      {"bg-mining-min-idle-interval", "Specify min lookback interval in seconds for determining idle state"},
      {"bg-mining-idle-threshold", "Specify minimum avg idle percentage over lookback interval"},
      {"bg-mining-miner-target", "Specify maximum percentage cpu use by miner(s)"}};
  ASSERT_EQ(desc.options().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i)
  {
    const auto &opt = *desc.options()[i];
    EXPECT_EQ(opt.long_name(), expected[i].first);
    EXPECT_EQ(opt.description(), expected[i].second);
    boost::any def;
    // Entries 3 and 4 are the two switches. max_tokens is 0 for them because they take no value on
    // the command line, and 1 for the options that need one.
    const bool is_switch = i == 3 || i == 4;
    // Switches read false when absent; nothing else carries a default.
    EXPECT_EQ(opt.semantic()->apply_default(def), is_switch) << opt.long_name();
    EXPECT_EQ(opt.semantic()->max_tokens(), is_switch ? 0u : 1u) << opt.long_name();
  }

  dnstest::log_capture log;
  // Registering a second time into the same description must add nothing: the count stays at eight
  // and the duplicate name is logged.
  cryptonote::miner::init_options(desc);
  EXPECT_EQ(desc.options().size(), std::size(expected));
  EXPECT_NE(log.text().find("Argument already exists: extra-messages-file"), std::string::npos);
}

TEST(MinerOptions, BackgroundRangesKeepTheDefaultOutside)
{
  // One option given alone, with all three settings expected afterwards. The settings it does not
  // name must stay at their defaults, which are 10, 90 and 40.
  struct range_case
  {
    const char *option;
    const char *value;
    std::uint64_t min_idle, threshold, target;
  };
  // The accepted ranges are 10 to 3600 for the interval, 0 to 99 for the threshold and 1 to 100
  // for the target, and the rows sit on and just outside these limits. The value 300 would become
  // 44 if it were cut to eight bits, which is inside both percentage ranges, so those rows also
  // show that the full number is checked.
  const range_case cases[] = {
      {"--bg-mining-min-idle-interval", "9", 10, 90, 40},   {"--bg-mining-min-idle-interval", "10", 10, 90, 40},
      {"--bg-mining-min-idle-interval", "3600", 3600, 90, 40}, {"--bg-mining-min-idle-interval", "3601", 10, 90, 40},
      {"--bg-mining-idle-threshold", "0", 10, 0, 40},       {"--bg-mining-idle-threshold", "99", 10, 99, 40},
      {"--bg-mining-idle-threshold", "100", 10, 90, 40},    {"--bg-mining-idle-threshold", "300", 10, 90, 40},
      {"--bg-mining-miner-target", "0", 10, 90, 40},        {"--bg-mining-miner-target", "1", 10, 90, 1},
      {"--bg-mining-miner-target", "100", 10, 90, 100},     {"--bg-mining-miner-target", "101", 10, 90, 40},
      {"--bg-mining-miner-target", "300", 10, 90, 40},
  };
  for (const auto &c : cases)
  {
    // Each row gets a new miner, so a value accepted in one row cannot pass for the default in the
    // next.
    miner_with_handler m;
    // A value out of range is no reason for init to fail: it still returns true and the default
    // stays in place.
    EXPECT_TRUE(m.miner.init(parse({c.option, c.value}), cryptonote::TESTNET)) << c.option << " " << c.value;
    EXPECT_EQ(m.miner.get_min_idle_seconds(), c.min_idle) << c.option << " " << c.value;
    EXPECT_EQ(m.miner.get_idle_threshold(), c.threshold) << c.option << " " << c.value;
    EXPECT_EQ(m.miner.get_mining_target(), c.target) << c.option << " " << c.value;
  }
  // The setters share the ranges and report a refusal.
  miner_with_handler m;
  EXPECT_FALSE(m.miner.set_min_idle_seconds(9));
  EXPECT_FALSE(m.miner.set_min_idle_seconds(3601));
  EXPECT_TRUE(m.miner.set_min_idle_seconds(3600));
  EXPECT_FALSE(m.miner.set_idle_threshold(100));
  EXPECT_TRUE(m.miner.set_idle_threshold(0));
  EXPECT_FALSE(m.miner.set_mining_target(0));
  EXPECT_FALSE(m.miner.set_mining_target(101));
  EXPECT_TRUE(m.miner.set_mining_target(100));
  // These are the accepted values and all differ from the defaults, so they show that a setter
  // stores what it returns true for.
  EXPECT_EQ(m.miner.get_min_idle_seconds(), 3600u);
  EXPECT_EQ(m.miner.get_idle_threshold(), 0u);
  EXPECT_EQ(m.miner.get_mining_target(), 100u);
}

TEST(MinerOptions, SwitchesAndNoOptionAtAll)
{
  miner_with_handler plain;
  EXPECT_TRUE(plain.miner.init(parse({}), cryptonote::TESTNET));
  EXPECT_FALSE(plain.miner.get_is_background_mining_enabled());
  EXPECT_FALSE(plain.miner.get_ignore_battery());
  EXPECT_EQ(plain.miner.get_threads_count(), 0u);
  // Without --start-mining, reaching synchronisation must not start the miner. The empty address
  // list shows that the handler was not even asked for a template.
  plain.miner.on_synchronized();
  EXPECT_FALSE(plain.miner.is_mining());
  EXPECT_TRUE(plain.handler.addresses().empty());

  miner_with_handler both;
  EXPECT_TRUE(both.miner.init(parse({"--bg-mining-enable", "--bg-mining-ignore-battery"}), cryptonote::TESTNET));
  EXPECT_TRUE(both.miner.get_is_background_mining_enabled());
  EXPECT_TRUE(both.miner.get_ignore_battery());
}

TEST(MinerOptions, StartMiningAddress)
{
  cryptonote::account_base acc;
  acc.generate();
  const auto &address = acc.get_keys().m_account_address;
  // The four strings encode the same account and differ only in network and kind, so a refusal
  // below comes from the form of the address and not from its keys.
  const std::string standard = cryptonote::get_account_address_as_str(cryptonote::TESTNET, false, address);
  const std::string sub = cryptonote::get_account_address_as_str(cryptonote::TESTNET, true, address);
  const std::string integrated =
      cryptonote::get_account_integrated_address_as_str(cryptonote::TESTNET, address, crypto::hash8{{1, 2, 3}});
  const std::string mainnet = cryptonote::get_account_address_as_str(cryptonote::MAINNET, false, address);

  // The checks read args[0] and args[1], so every row needs at least two arguments. threads is the
  // count expected after init, and it stays 0 when the address is refused.
  struct address_case
  {
    std::vector<std::string> args;
    bool accepted;
    std::uint32_t threads;
  };
  // An explicit thread count of 0 is kept as 0, while leaving the option out gives 1. A subaddress
  // and an address of another network are refused just like text that is no address.
  const address_case cases[] = {
      {{"--start-mining", standard}, true, 1},
      {{"--start-mining", integrated}, true, 1},
      {{"--start-mining", standard, "--mining-threads", "0"}, true, 0},
      {{"--start-mining", standard, "--mining-threads", "3"}, true, 3},
      {{"--start-mining", sub}, false, 0},
      {{"--start-mining", mainnet}, false, 0},
      {{"--start-mining", "not an address"}, false, 0},
      // Without an address the thread count is not read.
      {{"--mining-threads", "7"}, true, 0},
  };
  for (const auto &c : cases)
  {
    miner_with_handler m;
    dnstest::log_capture log;
    EXPECT_EQ(m.miner.init(parse(c.args), cryptonote::TESTNET), c.accepted) << c.args[1];
    EXPECT_EQ(m.miner.get_threads_count(), c.threads) << c.args[1];
    const std::string text = log.text();
    if (!c.accepted)
    {
      EXPECT_NE(text.find("Target account address " + c.args[1] + " has wrong format, starting daemon canceled"),
                std::string::npos)
          << text;
      EXPECT_EQ(m.miner.get_mining_address(), cryptonote::account_public_address{});
    }
    else if (c.args[0] == "--start-mining")
    {
      // In the integrated row this compares with the plain account address, so the payment id must
      // not become part of what the miner pays to.
      EXPECT_EQ(m.miner.get_mining_address(), address);
    }
  }

  // Options that ask for mining start it once the node is synchronised, with
  // one thread by default.
  miner_with_handler m;
  // The pause comes before the start, so the threads are held from the beginning and the handler
  // sees just the one template request made by the start.
  m.miner.pause();
  ASSERT_TRUE(m.miner.init(parse({"--start-mining", integrated}), cryptonote::TESTNET));
  m.miner.on_synchronized();
  EXPECT_TRUE(m.miner.is_mining());
  EXPECT_EQ(m.miner.get_threads_count(), 1u);
  ASSERT_EQ(m.handler.addresses().size(), 1u);
  EXPECT_EQ(m.handler.addresses()[0], address);
  EXPECT_TRUE(m.miner.stop());
}

// The extra nonce each slot gives to a template, read by starting the miner
// with the index at that slot.
std::string nonce_at(const scratch &dir, const std::string &messages, std::uint64_t index, std::string *log_text)
{
  dir.write("messages.txt", messages);
  // The configuration has to be in place before init, which looks for it in the folder of the
  // messages file. Both files are rewritten on each call, so one folder serves every slot.
  dir.write("miner_conf.json", "{\"current_extra_message_index\": " + std::to_string(index) + "}");
  miner_with_handler m;
  // Threads held by the pause do not hash, so no block can be found that would move the index away
  // from the slot under test.
  m.miner.pause();
  dnstest::log_capture log;
  EXPECT_TRUE(m.miner.init(parse({"--extra-messages-file", dir.path("messages.txt")}), cryptonote::TESTNET));
  EXPECT_TRUE(m.miner.start(cryptonote::account_public_address{}, 1));
  EXPECT_TRUE(m.miner.stop());
  if (log_text)
    *log_text = log.text();
  const auto nonces = m.handler.extra_nonces();
  return nonces.empty() ? "<none>" : nonces.front();
}

TEST(MinerOptions, ExtraMessagesAreTrimmedBase64LinesWithEmptySlots)
{
  struct file_case
  {
    const char *text;
    std::vector<std::string> slots;
  };
  // The text after the last newline is a slot as well, so a file ending in a newline has one slot
  // more than it has lines: the first row has three lines and four slots, and an empty file has
  // one slot.
  const file_case cases[] = {
      {"QUJD\n\nMA==\n", {"ABC", "", "", ""}},
      {"", {""}},
      {" QUJD\r\n\tQUJDRA  \n", {"ABC", "ABCD", ""}},
      // Decoding stops at the first "=" or character outside the alphabet.
      {"QUI=QUJD\nQU*JD", {"AB", "A"}},
      {"MA\nMDA=", {"", "00"}},
  };
  scratch dir;
  for (const auto &c : cases)
  {
    for (std::size_t i = 0; i < c.slots.size(); ++i)
    {
      std::string log;
      EXPECT_EQ(nonce_at(dir, c.text, i, &log), c.slots[i]) << c.text << " slot " << i;
      // The logged count includes the empty slots, so the first row reports 4 although just one
      // slot yields a message.
      EXPECT_NE(log.find("Loaded " + std::to_string(c.slots.size()) + " extra messages, current index " +
                         std::to_string(i)),
                std::string::npos)
          << log;
    }
    // At or past the last slot templates carry no extra nonce.
    EXPECT_EQ(nonce_at(dir, c.text, c.slots.size(), nullptr), "") << c.text;
  }
}

TEST(MinerOptions, ConfigurationFileBesideTheMessages)
{
  struct conf_case
  {
    const char *conf; // nullptr: no file
    bool loads;
    const char *log;
  };
  // A missing key reads as index 0, but a key that is present with a negative, fractional, boolean
  // or text value makes init fail instead of falling back to 0.
  const conf_case cases[] = {
      {"{}", true, "current index 0"},
      {"{\"current_extra_message_index\": 2}", true, "current index 2"},
      {"{\"other\": 5}", true, "current index 0"},
      {"{\"current_extra_message_index\": -1}", false, "Exception on unserializing: "},
      {"{\"current_extra_message_index\": 1.5}", false, "Exception on unserializing: "},
      {"{\"current_extra_message_index\": true}", false, "Exception on unserializing: "},
      {"{\"current_extra_message_index\": \"two\"}", false, "Exception on unserializing: "},
      {"not json", false, "Failed to load data from "},
      {nullptr, false, "Failed to load data from "},
  };
  for (const auto &c : cases)
  {
    // Each row needs its own folder: in a shared one the nullptr row would find the file left by
    // the row before it.
    scratch dir;
    dir.write("messages.txt", "QUJD\nQUJD\nQUJD\n");
    if (c.conf)
      dir.write("miner_conf.json", c.conf);
    miner_with_handler m;
    dnstest::log_capture log;
    EXPECT_EQ(m.miner.init(parse({"--extra-messages-file", dir.path("messages.txt")}), cryptonote::TESTNET), c.loads)
        << (c.conf ? c.conf : "no file");
    const std::string text = log.text();
    EXPECT_NE(text.find(c.log), std::string::npos) << text;
    // Whatever the cause, a failed load also names the full path of the configuration file, so
    // rows that log an exception must log this line too.
    if (!c.loads)
    {
      EXPECT_NE(text.find("Failed to load data from " + dir.path("miner_conf.json")), std::string::npos) << text;
    }
  }

  miner_with_handler m;
  dnstest::log_capture log;
  // A messages file that cannot be read makes init fail; the miner does not carry on without
  // messages.
  EXPECT_FALSE(m.miner.init(parse({"--extra-messages-file", "/nonexistent/messages.txt"}), cryptonote::TESTNET));
  EXPECT_NE(log.text().find("Failed to load file with extra messages: /nonexistent/messages.txt"), std::string::npos);
}
} // namespace
