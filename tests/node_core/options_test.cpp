// The core's options: their order, help texts and defaults against a golden
// text, the choice of network and data folder, and the command line read
// into the core.
#include <gtest/gtest.h>

#include <boost/program_options/options_description.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/file_util.h"
#include "common/log_capture.h"
#include "cryptonote_basic/network_identity.h"
#include "hoxa/debug.h"
#include "hoxa/hex.h"
#include "node_core/node_env.h"

namespace
{
using cryptonote::core;
using nodetest::parse;

// The text includes the library's own column layout and line wrapping, so the golden file depends
// on those as well as on names, help texts and defaults.
std::string help_text()
{
  boost::program_options::options_description desc;
  core::init_options(desc);
  std::ostringstream out;
  out << desc;
  return out.str();
}

void replace_all(std::string &text, const std::string &from, const std::string &to)
{
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // replaced again: "a" to "aa" turns "aba" into "aabaa" and ends. `from` must not be empty, as an
  // empty string is found at every position.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

TEST(core_options, help_matches_golden_text)
{
  std::ifstream golden_file(std::string(NODE_CORE_TEST_DIR) + "/help.golden");
  ASSERT_TRUE(golden_file.is_open());
  std::stringstream golden;
  golden << golden_file.rdbuf();
  std::string expected = golden.str();
  // The default data folder is the running user's.
  replace_all(expected, "@DATA_DIR@", tools::get_default_data_dir());
  EXPECT_EQ(expected, help_text());
}

// The order is part of what is checked: the core's own options come first, then the miner's from
// start-mining on, then the two of the store.
TEST(core_options, names_in_order_then_miner_then_store)
{
  boost::program_options::options_description desc;
  core::init_options(desc);
  std::vector<std::string> names;
  for (const auto &option : desc.options())
    names.push_back(option->long_name());
  const std::vector<std::string> expected = {
      "data-dir", "test-drop-download", "test-drop-download-height", "testnet", "stagenet", "regtest",
      "keep-fakechain", "fixed-difficulty", "enforce-dns-checkpointing", "prep-blocks-threads", "fast-block-sync",
      "show-time-stats", "block-sync-size", "check-updates", "fluffy-blocks", "test-dbg-lock-sleep", "offline",
      "disable-dns-checkpoints", "block-download-max-size", "sync-pruned-blocks", "max-txpool-weight",
      "block-notify", "prune-blockchain", "reorg-notify", "block-rate-notify", "keep-alt-blocks",
      "extra-messages-file", "start-mining", "mining-threads", "bg-mining-enable", "bg-mining-ignore-battery",
      "bg-mining-min-idle-interval", "bg-mining-idle-threshold", "bg-mining-miner-target", "db-sync-mode",
      "db-salvage"};
  EXPECT_EQ(expected, names);
  // A second registration adds nothing.
  core::init_options(desc);
  EXPECT_EQ(expected.size(), desc.options().size());
}

TEST(core_options, network_choice_table)
{
  struct row
  {
    std::vector<std::string> args;
    int network; // -1: refused
    // Subfolder of the data folder that the network uses; empty for mainnet, which uses the data
    // folder itself, and for refused rows, where it is not read.
    const char *folder_suffix;
  };
  const row rows[] = {
      {{}, cryptonote::MAINNET, ""},
      {{"--testnet"}, cryptonote::TESTNET, "testnet"},
      {{"--stagenet"}, cryptonote::STAGENET, "stagenet"},
      {{"--regtest"}, cryptonote::FAKECHAIN, "fake"},
      {{"--testnet", "--stagenet"}, -1, ""},
      {{"--testnet", "--regtest"}, -1, ""},
      {{"--stagenet", "--regtest"}, -1, ""},
      {{"--testnet", "--stagenet", "--regtest"}, -1, ""},
  };
  for (const row &r : rows)
  {
    std::vector<std::string> args = r.args;
    // Appended to a copy, so that r.args keeps the network words alone for the failure label built
    // below.
    args.insert(args.end(), {"--data-dir", "/base"});
    const auto vm = parse(args);
    std::string shown;
    for (const auto &a : r.args)
      shown += a + " ";
    if (r.network < 0)
    {
      try
      {
        core::get_network_type_from_args(vm);
        // Reached only when nothing was thrown, so a silent acceptance of two networks counts as a
        // failure.
        ADD_FAILURE() << shown << "was accepted";
      }
      catch (const std::runtime_error &e)
      {
        EXPECT_STREQ("More than one network type argument was specified", e.what()) << shown;
      }
      continue;
    }
    EXPECT_EQ(r.network, core::get_network_type_from_args(vm)) << shown;
    const std::string expected_folder = (std::filesystem::path("/base") / r.folder_suffix).string();
    // Reading the command line needs no protocol object and opens no store, so a bare core will do
    // and "/base" need not exist.
    cryptonote::core c(nullptr);
    ASSERT_TRUE(c.handle_command_line(vm));
    // Joining a path with an empty suffix gives "/base/" with a trailing slash, while the core
    // reports "/base"; the mainnet row is therefore compared with the plain string.
    EXPECT_EQ(r.folder_suffix[0] ? expected_folder : std::string("/base"), c.get_config_folder()) << shown;
    EXPECT_EQ(r.network, c.get_nettype()) << shown;
    // No row passes --offline, and the core still reports itself offline.
    EXPECT_TRUE(c.offline()) << shown;
  }
}

// With regtest beside another network the core refused nothing and put a
// fake-chain store into that network's folder.
TEST(core_options, regtest_beside_testnet_refused_at_init)
{
  // start copies no chain, so nothing but the core could create the testnet folder looked for at
  // the end. Its absence shows that the refusal comes before any store is made.
  nodetest::node n;
  try
  {
    n.start({"--regtest", "--testnet"});
    ADD_FAILURE() << "init accepted regtest with testnet";
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_STREQ("More than one network type argument was specified", e.what());
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(n.dir.path()) / "testnet"));
}

// With no protocol object to ask, is_synchronized must still answer, and the answer is no.
TEST(core_options, before_init_the_network_is_undefined)
{
  cryptonote::core c(nullptr);
  EXPECT_EQ(cryptonote::UNDEFINED, c.get_nettype());
  EXPECT_FALSE(c.is_synchronized());
}

TEST(core_options, mainnet_height_zero_checkpoint_is_the_built_genesis)
{
  cryptonote::core c(nullptr);
  ASSERT_TRUE(c.handle_command_line(parse({"--data-dir", "/base"})));
  const auto &points = c.get_checkpoints().get_points();
  // Fatal when the point is missing, since at(0) below would throw.
  ASSERT_EQ(1u, points.count(0));
  EXPECT_EQ(std::string(cryptonote::network_identity_of(0).genesis_block_id),
            hoxa::to_hex::string(hoxa::as_byte_span(points.at(0))));

  // Other networks keep the chain object's own set.
  cryptonote::core t(nullptr);
  ASSERT_TRUE(t.handle_command_line(parse({"--data-dir", "/base", "--testnet"})));
  EXPECT_EQ(0u, t.get_checkpoints().get_points().count(0));
}

// Three cores read different command lines in turn. The log capture spans them all, so the warning
// count of 0 after the first and 1 after the second ties the message to --fluffy-blocks.
TEST(core_options, command_line_settings)
{
  test::log_capture log("cn:WARNING");
  cryptonote::core c(nullptr);
  ASSERT_TRUE(c.handle_command_line(parse({"--data-dir", "/base", "--testnet", "--offline"})));
  // The getter runs opposite to the option: it is true while --test-drop-download is absent and
  // false once the option is given, as the second core shows.
  EXPECT_TRUE(c.get_test_drop_download());
  EXPECT_EQ(0u, log.count(el::Level::Warning, "cn", "fluffy-blocks is obsolete, it is now default"));

  cryptonote::core d(nullptr);
  ASSERT_TRUE(d.handle_command_line(parse({"--data-dir", "/base", "--testnet", "--fluffy-blocks",
                                           "--test-drop-download", "--test-dbg-lock-sleep", "7"})));
  EXPECT_EQ(1u, log.count(el::Level::Warning, "cn", "fluffy-blocks is obsolete, it is now default"));
  EXPECT_FALSE(d.get_test_drop_download());
  EXPECT_TRUE(d.offline());
  // The delay belongs to the process, not to a core. The 7 set here is still in force when the
  // third core reads -5, so the 0 found afterwards was really written by that core.
  EXPECT_EQ(7u, hoxa::debug::g_test_dbg_lock_sleep());

  // A negative delay is no delay.
  cryptonote::core e(nullptr);
  ASSERT_TRUE(e.handle_command_line(parse({"--data-dir", "/base", "--testnet", "--test-dbg-lock-sleep", "-5"})));
  EXPECT_EQ(0u, hoxa::debug::g_test_dbg_lock_sleep());
}

// The getter starts out true and turns false once a height below the chain's own is reported. On a
// chain of height h, reporting h changes nothing and reporting h - 1 flips it.
TEST(core_options, drop_download_height_against_the_chain)
{
  nodetest::node n;
  ASSERT_TRUE(n.start_testnet({"--test-drop-download-height", "0"}));
  EXPECT_TRUE(n.core->get_test_drop_download_height());
  const std::uint64_t height = n.core->get_current_blockchain_height();
  n.core->test_drop_download_height(height);
  EXPECT_TRUE(n.core->get_test_drop_download_height());
  n.core->test_drop_download_height(height - 1);
  EXPECT_FALSE(n.core->get_test_drop_download_height());
}
} // namespace
