/*
 * Checks the option helpers built on Boost.Program_options and the reading of yes and no answers.
 * The option tests register descriptors with add_arg, pass a list of words through parse() and
 * read the results with get_arg. The dependent option also runs the ringdb_dir callback, which
 * derives its default from two network flags.
 */
#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <boost/program_options/parsers.hpp>
#include <sstream>

#include "common/command_line.h"
#include "common/i18n.h"

namespace po = boost::program_options;

namespace
{
po::variables_map parse(const po::options_description &desc, std::vector<const char *> argv)
{
  // The parser skips the first word as the program name, so one is put in front.
  argv.insert(argv.begin(), "program");
  po::variables_map vm;
  po::store(po::parse_command_line(static_cast<int>(argv.size()), argv.data(), desc), vm);
  // Required options are checked here and not while parsing; without this call a missing one would
  // go unnoticed.
  po::notify(vm);
  return vm;
}

const command_line::arg_descriptor<bool> arg_testnet = {"testnet", "Use the test network", false, false};
const command_line::arg_descriptor<bool> arg_stagenet = {"stagenet", "Use the staging network", false, false};

// The flags arrive in the order of the descriptor's list, testnet and then stagenet. A value the
// user gave is returned as it is; only the default gets a suffix, and testnet wins if both flags
// are set.
std::string ringdb_dir(std::array<bool, 2> flags, bool defaulted, std::string value)
{
  if (!defaulted)
    return value;
  if (flags[0])
    return value + "/testnet";
  if (flags[1])
    return value + "/stagenet";
  return value;
}

// The 2 is the number of options the default depends on. They are held by address, so they must
// live as long as this descriptor.
const command_line::arg_descriptor<std::string, false, true, 2> arg_ringdb = {
    "shared-ringdb-dir", "Ring database folder", "/data/ringdb", {{&arg_testnet, &arg_stagenet}}, ringdb_dir, false};
}  // namespace

TEST(CommandLine, DuplicatesAreKeptOnce)
{
  po::options_description desc;
  command_line::add_arg(desc, command_line::arg_help);
  command_line::add_arg(desc, command_line::arg_help);
  command_line::add_arg(desc, command_line::arg_help, false);
  command_line::add_arg(desc, command_line::arg_version);
  // Three additions of help and one of version leave two options, whether or not the extra
  // argument is passed.
  EXPECT_EQ(desc.options().size(), 2u);
  EXPECT_EQ(desc.find("help", false).description(), "Produce help message");

  const auto vm = parse(desc, {"--help"});
  EXPECT_TRUE(command_line::get_arg(vm, command_line::arg_help));
  // A flag that was not given reads as false and does not throw.
  EXPECT_FALSE(command_line::get_arg(vm, command_line::arg_version));
}

TEST(CommandLine, PlainRequiredAndListOptions)
{
  const command_line::arg_descriptor<std::uint32_t> threads = {"threads", "Worker count", 4, false};
  // The last field, true, means that there is no default: the 0 before it is never used, and the
  // port stays absent until it is given.
  const command_line::arg_descriptor<std::uint16_t> port = {"port", "Port", 0, true};
  // The second template argument makes the option required, so every successful parse below passes
  // a wallet file.
  const command_line::arg_descriptor<std::string, true> wallet = {"wallet-file", "Wallet file"};
  const command_line::arg_descriptor<std::vector<std::string>> peers = {"peer", "Peers", {"ignored"}, false};
  // 2^100 does not fit in 64 bits, so a default cut short on the way to the help text or the value
  // would show.
  const command_line::arg_descriptor<boost::multiprecision::uint128_t> credits = {
      "credits", "Credits", boost::multiprecision::uint128_t(1) << 100, false};
  po::options_description desc;
  command_line::add_arg(desc, threads);
  command_line::add_arg(desc, port);
  command_line::add_arg(desc, wallet);
  command_line::add_arg(desc, peers);
  command_line::add_arg(desc, credits);

  std::ostringstream help;
  help << desc;
  EXPECT_NE(help.str().find("--threads arg (=4)"), std::string::npos) << help.str();
  EXPECT_NE(help.str().find("(=1267650600228229401496703205376)"), std::string::npos) << help.str();

  auto vm = parse(desc, {"--wallet-file", "w"});
  EXPECT_EQ(command_line::get_arg(vm, threads), 4u);
  EXPECT_TRUE(command_line::is_arg_defaulted(vm, threads));
  EXPECT_FALSE(command_line::has_arg(vm, port));
  EXPECT_EQ(command_line::get_arg(vm, wallet), "w");
  // A list option takes no default: the "ignored" entry in its descriptor must not appear.
  EXPECT_TRUE(command_line::get_arg(vm, peers).empty());
  EXPECT_EQ(command_line::get_arg(vm, credits), boost::multiprecision::uint128_t(1) << 100);
  // Reading an absent option without a default throws, so callers must ask has_arg first.
  EXPECT_THROW(command_line::get_arg(vm, port), boost::bad_any_cast);

  vm = parse(desc, {"--wallet-file", "w", "--port", "18082", "--threads", "2", "--peer", "a", "--peer", "b"});
  EXPECT_TRUE(command_line::has_arg(vm, port));
  EXPECT_EQ(command_line::get_arg(vm, port), 18082);
  EXPECT_EQ(command_line::get_arg(vm, threads), 2u);
  EXPECT_FALSE(command_line::is_arg_defaulted(vm, threads));
  // A repeated list option collects its values in the order given.
  EXPECT_EQ(command_line::get_arg(vm, peers), (std::vector<std::string>{"a", "b"}));

  EXPECT_THROW(parse(desc, {}), po::required_option);
}

TEST(CommandLine, DependentOption)
{
  po::options_description desc;
  command_line::add_arg(desc, arg_testnet);
  command_line::add_arg(desc, arg_stagenet);
  command_line::add_arg(desc, arg_ringdb);

  std::ostringstream help;
  help << desc;
  // The help text shows the plain default and then the one for each flag, which comes from calling
  // ringdb_dir with that flag set.
  EXPECT_NE(help.str().find("/data/ringdb, /data/ringdb/testnet if 'testnet', /data/ringdb/stagenet if 'stagenet'"),
            std::string::npos)
      << help.str();

  EXPECT_EQ(command_line::get_arg(parse(desc, {}), arg_ringdb), "/data/ringdb");
  EXPECT_EQ(command_line::get_arg(parse(desc, {"--testnet"}), arg_ringdb), "/data/ringdb/testnet");
  EXPECT_EQ(command_line::get_arg(parse(desc, {"--stagenet"}), arg_ringdb), "/data/ringdb/stagenet");
  // An explicit path is used unchanged, even with --testnet.
  EXPECT_EQ(command_line::get_arg(parse(desc, {"--testnet", "--shared-ringdb-dir", "/x"}), arg_ringdb), "/x");
}

TEST(CommandLine, YesAndNo)
{
  for (const char *yes : {"y", "Y", "yes", "YES", "yEs"})
  {
    EXPECT_TRUE(command_line::is_yes(yes)) << yes;
    EXPECT_FALSE(command_line::is_no(yes)) << yes;
  }
  for (const char *no : {"n", "N", "no", "No", "NO"})
  {
    EXPECT_TRUE(command_line::is_no(no)) << no;
    EXPECT_FALSE(command_line::is_yes(no)) << no;
  }
  // The whole word must match: a prefix, an extra letter, a trailing space or an empty answer is
  // neither yes nor no.
  for (const char *neither : {"", "ye", "yess", "yes ", "nope", "o", "x"})
  {
    EXPECT_FALSE(command_line::is_yes(neither)) << neither;
    EXPECT_FALSE(command_line::is_no(neither)) << neither;
  }
}

TEST(CommandLine, TranslatedAnswers)
{
  // Must succeed although the directory holds no translation file. The language applies to the
  // whole process, since is_yes and is_no take no language argument.
  ASSERT_EQ(i18n_set_language("/nonexistent", "ostrel", "de"), 0);
  EXPECT_TRUE(command_line::is_yes("JA"));
  EXPECT_TRUE(command_line::is_no("Nein"));
  // The English words stay valid beside the translated ones, and case is ignored for both.
  EXPECT_TRUE(command_line::is_yes("yes"));
  EXPECT_FALSE(command_line::is_yes("nein"));
}
