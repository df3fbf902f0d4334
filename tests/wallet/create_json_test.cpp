// Wallets from a JSON description written by Python's json module: what
// each description makes, how it is refused, and that no secret is logged.
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>

#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "log_capture.h"
#include "mnemonics/electrum_words.h"
#include "mnemonics/electrum_words_internal.h"
#include "mnemonics/languages.h"
#include "pyref.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

#include "create_access.h"
#include "parse_options.h"

namespace
{
namespace fs = boost::filesystem;
namespace po = boost::program_options;
using tools::wallet2;

std::string run_ref(const std::string &args)
{
  const std::string cmd = std::string(VORN_REF_PYTHON) + " " + CREATE_REF_SCRIPT + " " + args;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    throw std::runtime_error("popen failed");
  std::string out;
  int c;
  while ((c = fgetc(p)) != EOF)
    if (c != '\n')
      out.push_back(static_cast<char>(c));
  if (pclose(p) != 0)
    throw std::runtime_error("reference script failed: " + args);
  return out;
}

std::string hex(const crypto::secret_key &k) { return testref::hex(k.data, 32); }

po::variables_map options(const std::vector<std::string> &args)
{
  po::options_description desc("Wallet options");
  wallet2::init_options(desc);
  return testopts::parse(desc, args);
}

struct scratch
{
  scratch() : path(fs::temp_directory_path() / fs::unique_path("wallet-json-%%%%-%%%%")) { fs::create_directories(path); }
  ~scratch()
  {
    boost::system::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string &name) const { return (path / name).string(); }
  fs::path path;
};

std::string hex_text(const std::string &s) { return testref::hex(s.data(), s.size()); }

struct outcome
{
  std::unique_ptr<wallet2> wallet;
  std::string password;
  std::string error;  // the exception's text, empty when none
};

outcome from_json(const scratch &dir, const std::string &python_literal, bool testnet = false,
                  const std::vector<std::string> &extra = {})
{
  const std::string path = dir / "desc.json";
  run_ref("json " + path + " " + hex_text(python_literal));
  std::vector<std::string> args{"--offline", "--password", "unused", "--daemon-ssl", "disabled"};
  if (testnet)
    args.push_back("--testnet");
  args.insert(args.end(), extra.begin(), extra.end());
  outcome o;
  try
  {
    auto made = wallet2::make_from_json(options(args), true, path, nullptr);
    o.wallet = std::move(made.first);
    o.password.assign(made.second.password().data(), made.second.password().size());
  }
  catch (const std::exception &e)
  {
    o.error = e.what();
  }
  return o;
}

// 25 words of the old English list, checksum included.
std::string old_english_seed()
{
  const unsigned char secret[32] = {0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78, 0x87, 0x96, 0xa5,
                                    0xb4, 0xc3, 0xd2, 0xe1, 0xf0, 0x01, 0x12, 0x23, 0x34, 0x45, 0x56,
                                    0x67, 0x78, 0x89, 0x9a, 0xab, 0xbc, 0xcd, 0xde, 0xef, 0xf0};
  const Language::Base &language = Language::Singleton<Language::EnglishOld>::instance();
  const std::vector<std::string> &list = language.get_word_list();
  const std::uint32_t n = static_cast<std::uint32_t>(list.size());
  crypto::ElectrumWords::word_list_t words;
  for (int i = 0; i < 8; ++i)
  {
    const std::uint32_t x = std::uint32_t(secret[4 * i]) | std::uint32_t(secret[4 * i + 1]) << 8 |
                            std::uint32_t(secret[4 * i + 2]) << 16 | std::uint32_t(secret[4 * i + 3]) << 24;
    const std::uint32_t w1 = x % n, w2 = (x / n + w1) % n, w3 = (x / n / n + w2) % n;
    for (std::uint32_t w : {w1, w2, w3})
      words.emplace_back(list[w]);
  }
  words.push_back(words[crypto::ElectrumWords::create_checksum_index(words, language)]);
  std::string phrase;
  for (const hoxa::wipeable_string &w : words)
    phrase += (phrase.empty() ? "" : " ") + std::string(w.data(), w.size());
  return phrase;
}

struct material
{
  material()
  {
    account.generate();
    view = hex(account.get_keys().m_view_secret_key);
    spend = hex(account.get_keys().m_spend_secret_key);
    address = account.get_public_address_str(cryptonote::MAINNET);
    hoxa::wipeable_string w;
    crypto::ElectrumWords::bytes_to_words(account.get_keys().m_spend_secret_key, w, "English");
    words.assign(w.data(), w.size());
  }
  cryptonote::account_base account;
  std::string view, spend, address, words;
};

TEST(WalletJson, SeedDescriptionRestoresAtThePath)
{
  scratch dir;
  material m;
  const outcome o = from_json(dir, "{'version': 1, 'filename': '" + (dir / "w") + "', 'seed': '" + m.words + "'}");
  ASSERT_TRUE(o.wallet) << o.error;
  EXPECT_EQ(o.wallet->get_address_as_str(), m.address);
  EXPECT_EQ(o.wallet->get_seed_language(), "English");
  EXPECT_EQ(o.password, "");
  EXPECT_TRUE(fs::exists(dir / "w.keys"));
  EXPECT_TRUE(fs::exists(dir / "w"));
  EXPECT_FALSE(fs::exists(dir / "w.address.txt"));
}

TEST(WalletJson, RefusedWithoutAWallet)
{
  material m;
  const std::string f = "'filename': 'X'";
  std::string words24 = m.words.substr(0, m.words.rfind(' '));
  struct row
  {
    std::string literal;
    std::string logged;  // returned false with this record
    std::string thrown;  // or thrown with this text
  } rows[] = {
      {"{'version': 2, " + f + "}", "", "Version 2 too new, we can only grok up to 1"},
      {"{'version': 1.0, " + f + "}", "Field version found in JSON, but not Uint", ""},
      {"{'version': '1', " + f + "}", "Field version found in JSON, but not Uint", ""},
      {"{'version': 1}", "Field filename not found in JSON", ""},
      {"[1, 2]", "Field version not found in JSON", ""},
      {"{'version': 1, " + f + ", 'scan_from_height': -1}", "Field scan_from_height found in JSON, but not Uint64", ""},
      {"{'version': 1, " + f + ", 'spendkey': '" + m.spend + "', 'create_address_file': True}",
       "Field create_address_file found in JSON, but not Int", ""},
      {"{'version': 1, " + f + ", 'viewkey': '" + m.view.substr(0, 62) + "'}", "", "failed to parse view key secret key"},
      {"{'version': 1, " + f + ", 'viewkey': 'g" + m.view.substr(1) + "'}", "", "failed to parse view key secret key"},
      {"{'version': 1, " + f + ", 'viewkey': ''}", "", "failed to parse view key secret key"},
      {"{'version': 1, " + f + ", 'viewkey': '" + std::string(64, '0') + "'}", "", "view secret key may not be all zeroes"},
      {"{'version': 1, " + f + ", 'spendkey': '" + std::string(64, '0') + "'}", "", "spend secret key may not be all zeroes"},
      {"{'version': 1, " + f + ", 'spendkey': '" + std::string(64, 'f') + "'}", "", "failed to verify spend key secret key"},
      {"{'version': 1, " + f + ", 'seed': 'not words at all'}", "", "Electrum-style word list failed verification"},
      {"{'version': 1, " + f + ", 'seed': '" + m.words + "', 'viewkey': '" + m.view + "'}", "",
       "Both Electrum-style word list and private key(s) specified"},
      {"{'version': 1, " + f + "}", "",
       "At least one of either an Electrum-style word list, private view key, or private spend key must be specified"},
      {"{'version': 1, " + f + ", 'spendkey': '" + m.spend + "', 'address': 'nonsense'}", "", "invalid address"},
      {"{'version': 1, " + f + ", 'seed': '" + words24 + "'}", "", "Cannot generate deprecated wallets from JSON"},
      {"{'version': 1, " + f + ", 'seed': '" + old_english_seed() + "'}", "", "Cannot generate deprecated wallets from JSON"},
  };
  for (const row &r : rows)
  {
    scratch dir;
    test::log_capture capture("wallet.wallet2:ERROR");
    const outcome o = from_json(dir, r.literal);
    EXPECT_FALSE(o.wallet) << r.literal;
    EXPECT_EQ(o.error, r.thrown) << r.literal;
    if (!r.logged.empty())
    {
      EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", r.logged), 1u) << r.literal;
    }
    EXPECT_EQ(std::vector<std::string>{"desc.json"}, [&] {
      std::vector<std::string> names;
      for (const auto &e : fs::directory_iterator(dir.path))
        names.push_back(e.path().filename().string());
      return names;
    }()) << r.literal;
  }
}

TEST(WalletJson, KeyForms)
{
  material m;
  cryptonote::account_base other;
  other.generate();
  // Same spend key, another view key: only the spend key is checked.
  cryptonote::account_public_address half = m.account.get_keys().m_account_address;
  half.m_view_public_key = other.get_keys().m_account_address.m_view_public_key;
  const std::string half_address = cryptonote::get_account_address_as_str(cryptonote::MAINNET, false, half);
  struct row
  {
    std::string members;
    std::string address;  // of the wallet made, or the error
    bool watch_only;
  } rows[] = {
      {"'viewkey': '" + m.view + "', 'address': '" + m.address + "'", m.address, true},
      {"'viewkey': '" + m.view + "'", "failed to generate new wallet: Address must be specified in order to create watch-only wallet", false},
      {"'viewkey': '" + m.view + "', 'spendkey': '" + m.spend + "', 'address': '" + m.address + "'", m.address, false},
      {"'viewkey': '" + m.view + "', 'spendkey': '" + m.spend + "', 'address': '" + half_address + "'",
       "view key does not match standard address", false},
      {"'spendkey': '" + m.spend + "', 'address': '" + half_address + "', 'seed_passphrase': 5", m.address, false},
  };
  for (const row &r : rows)
  {
    scratch dir;
    const outcome o = from_json(dir, "{'version': 0, 'filename': '', 'password': 'pw', " + r.members + "}");
    if (!o.wallet)
    {
      EXPECT_EQ(o.error, r.address) << r.members;
      continue;
    }
    EXPECT_EQ(o.wallet->get_address_as_str(), r.address) << r.members;
    EXPECT_EQ(o.password, "pw");
    EXPECT_EQ(tools::wallet2_create_test_access::watch_only(*o.wallet), r.watch_only) << r.members;
  }
}

TEST(WalletJson, AddressFileAndExistingWallet)
{
  scratch dir;
  material m;
  const std::string base = "{'version': 1, 'filename': '" + (dir / "w") + "', 'spendkey': '" + m.spend + "'";
  const outcome made = from_json(dir, base + ", 'create_address_file': 2}");
  ASSERT_TRUE(made.wallet) << made.error;
  EXPECT_TRUE(fs::exists(dir / "w.address.txt"));
  const outcome again = from_json(dir, base + "}");
  EXPECT_FALSE(again.wallet);
  EXPECT_EQ(again.error, "failed to generate new wallet: file already exists \"" + (dir / "w") + "\"");
}

TEST(WalletJson, NoWalletObjectStopsBeforeCreating)
{
  scratch dir;
  material m;
  test::log_capture capture("wallet.wallet2:ERROR");
  // A node login without its password and no prompt gives no wallet object.
  const outcome o = from_json(dir, "{'version': 1, 'filename': '" + (dir / "w") + "', 'spendkey': '" + m.spend + "'}",
                              false, {"--daemon-login", "user"});
  EXPECT_FALSE(o.wallet);
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2", "Failed to create wallet object for the JSON description"),
            1u);
  EXPECT_FALSE(fs::exists(dir / "w.keys"));
  EXPECT_FALSE(fs::exists(dir / "w"));
}

TEST(WalletJson, NoSecretReachesTheLog)
{
  material m;
  test::log_capture capture("*:TRACE");
  for (const std::string &members :
       {"'seed': '" + m.words + "', 'seed_passphrase': 'phrase-secret'",
        "'viewkey': '" + m.view + "', 'spendkey': '" + m.spend + "'", "'viewkey': '" + m.view + "'",
        "'spendkey': 'zz" + m.spend.substr(2) + "'", "'seed': '" + m.words.substr(0, m.words.rfind(' ')) + "'"})
  {
    scratch dir;
    from_json(dir, "{'version': 1, 'filename': '" + (dir / "w") + "', 'password': 'pw-secret', " + members + "}");
  }
  const std::string first_word = m.words.substr(0, m.words.find(' '));
  for (const test::log_record &r : capture.records())
  {
    EXPECT_EQ(r.text.find(m.view), std::string::npos) << r.text;
    EXPECT_EQ(r.text.find(m.spend.substr(2)), std::string::npos) << r.text;
    EXPECT_EQ(r.text.find(m.words.substr(0, 40)), std::string::npos) << r.text;
    EXPECT_EQ(r.text.find("pw-secret"), std::string::npos) << r.text;
    EXPECT_EQ(r.text.find("phrase-secret"), std::string::npos) << r.text;
  }
}
} // namespace

namespace
{
TEST(WalletFactories, FromFileOpensWithThePasswordOption)
{
  scratch dir;
  std::string address;
  {
    const outcome made = from_json(dir, "{'version': 1, 'filename': '" + (dir / "w") + "', 'password': 'pw', " +
                                            "'spendkey': '" + material().spend + "'}");
    ASSERT_TRUE(made.wallet) << made.error;
    address = made.wallet->get_address_as_str();
  }
  const std::vector<std::string> base{"--offline", "--daemon-ssl", "disabled"};
  auto with = [&](std::vector<std::string> extra) {
    extra.insert(extra.end(), base.begin(), base.end());
    return options(extra);
  };

  auto opened = wallet2::make_from_file(with({"--password", "pw"}), true, dir / "w", nullptr);
  ASSERT_TRUE(opened.first);
  EXPECT_EQ(opened.first->get_address_as_str(), address);
  EXPECT_EQ(std::string(opened.second.password().data(), opened.second.password().size()), "pw");
  opened.first.reset();

  EXPECT_THROW(wallet2::make_from_file(with({"--password", "wrong"}), true, dir / "w", nullptr),
               tools::error::invalid_password);
  EXPECT_EQ(
      [&] {
        try
        {
          wallet2::make_from_file(with({}), true, dir / "w", nullptr);
        }
        catch (const std::exception &e)
        {
          return std::string(e.what());
        }
        return std::string("<no throw>");
      }(),
      "no password specified; use --prompt-for-password to prompt for a password");

  // No path: the wallet object alone, nothing read.
  auto bare = wallet2::make_from_file(with({"--password", "pw"}), true, "", nullptr);
  ASSERT_TRUE(bare.first);
  EXPECT_EQ(bare.first->get_wallet_file(), "");
}
// A word that is not UTF-8 makes the word lookup throw; the description is
// refused as any other phrase that fails.
TEST(WalletJson, SeedWithAWordThatIsNotUtf8)
{
  material m;
  scratch dir;
  const std::string path = dir / "desc.json";
  std::ofstream(path, std::ios::binary) << "{\"version\": 1, \"filename\": \"" << (dir / "w") << "\", \"seed\": \"\x80"
                                        << m.words.substr(1) << "\"}";
  std::string error;
  try
  {
    wallet2::make_from_json(options({"--offline", "--password", "unused"}), true, path, nullptr);
  }
  catch (const std::exception &e)
  {
    error = e.what();
  }
  EXPECT_EQ(error, "Electrum-style word list failed verification");
  EXPECT_FALSE(fs::exists(dir / "w.keys"));
}
} // namespace
