// Wallet and export files: binary and armoured forms, limits, outside
// readers and writers of the armour, writes that run out of space, and the
// names a wallet writes that are another wallet's files.
#include <cstdio>
#include <fstream>
#include <sstream>

#include <sys/mount.h>

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "hoxa/file_io_utils.h"
#include "log_capture.h"
#include "wallet/files/wallet_names.h"

namespace
{
using namespace wallet_data_test;
using tools::wallet2;

std::string read_all(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string sample(std::size_t n)
{
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  return s;
}

std::string shell(const std::string &cmd)
{
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
    out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

TEST(WalletFiles, RoundTripInBothFormats)
{
  scratch_dir dir;
  for (const std::uint32_t format : {0u, 1u})
    for (const std::size_t size : {std::size_t(1), std::size_t(47), std::size_t(48), std::size_t(5000)})
    {
      wallet_fixture f;
      f.wallet.set_export_format(format);
      const std::string path = dir / ("f" + std::to_string(format) + "-" + std::to_string(size));
      const std::string data = sample(size);
      ASSERT_TRUE(f.wallet.save_to_file(path, data));
      const std::string raw = read_all(path);
      if (format == 0)
        EXPECT_EQ(raw, data);
      else
        EXPECT_EQ(raw.rfind("-----BEGIN OstrelAsciiDataV1-----\n", 0), 0u);
      std::string back;
      ASSERT_TRUE(wallet2::load_from_file(path, back));
      EXPECT_EQ(back, data);
    }
}

TEST(WalletFiles, PrintableIsWrittenAsItIs)
{
  scratch_dir dir;
  wallet_fixture f;
  f.wallet.set_export_format(1);
  ASSERT_TRUE(f.wallet.save_to_file(dir / "p", "plain text", true));
  EXPECT_EQ(read_all(dir / "p"), "plain text");
}

TEST(WalletFiles, ArmourIsOpensslPemWithSixtyFourCharacterLines)
{
  scratch_dir dir;
  wallet_fixture f;
  f.wallet.set_export_format(1);
  const std::string data = sample(1000);
  ASSERT_TRUE(f.wallet.save_to_file(dir / "a", data));
  const std::string raw = read_all(dir / "a");
  std::istringstream lines(raw);
  std::string line, body;
  std::vector<std::string> all;
  while (std::getline(lines, line))
    all.push_back(line);
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all.front(), "-----BEGIN OstrelAsciiDataV1-----");
  EXPECT_EQ(all.back(), "-----END OstrelAsciiDataV1-----");
  for (std::size_t i = 1; i + 1 < all.size(); ++i)
  {
    EXPECT_LE(all[i].size(), 64u);
    if (i + 2 < all.size())
    {
      EXPECT_EQ(all[i].size(), 64u);
    }
    body += all[i] + "\n";
  }
  {
    std::ofstream out(dir / "body", std::ios::binary);
    out << body;
  }
  EXPECT_EQ(shell("openssl base64 -d -in '" + dir / "body" + "'"), data);
}

TEST(WalletFiles, ArmourWrittenByPythonLoads)
{
  scratch_dir dir;
  const std::string data = sample(777);
  testref::run("armour '" + dir / "py" + "' " + hex(data));
  std::string back;
  ASSERT_TRUE(wallet2::load_from_file(dir / "py", back));
  EXPECT_EQ(back, data);
}

TEST(WalletFiles, LoadFailures)
{
  scratch_dir dir;
  std::string out = "untouched";
  EXPECT_FALSE(wallet2::load_from_file(dir / "missing", out));

  ASSERT_TRUE(hoxa::file_io_utils::save_string_to_file(dir / "big", std::string(101, 'x')));
  EXPECT_FALSE(wallet2::load_from_file(dir / "big", out, 100));
  EXPECT_TRUE(wallet2::load_from_file(dir / "big", out, 101));
  EXPECT_EQ(out, std::string(101, 'x'));

  // The magic anywhere makes the file armoured; without a block it fails.
  ASSERT_TRUE(hoxa::file_io_utils::save_string_to_file(dir / "magic", std::string("\x01\x02OstrelAsciiDataV1\x03", 21)));
  out = "untouched";
  EXPECT_FALSE(wallet2::load_from_file(dir / "magic", out));
  EXPECT_EQ(out, "untouched");
}

// Writes that run out of space must not be reported as done. /dev/full
// refuses every byte with "No space left on device".
TEST(WalletFiles, FullDeviceIsReportedInBothModes)
{
  for (const std::uint32_t format : {0u, 1u})
  {
    wallet_fixture f;
    f.wallet.set_export_format(format);
    EXPECT_FALSE(f.wallet.save_to_file("/dev/full", sample(3000))) << format;
  }
}

// The same on a real file system that fills up part-way through the write.
TEST(WalletFiles, FullFileSystemIsReportedInBothModes)
{
  scratch_dir dir;
  if (::mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "mounting a tmpfs is refused here; /dev/full covers the writer";
  struct unmount
  {
    std::string path;
    ~unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } guard{dir.path.string()};
  for (const std::uint32_t format : {0u, 1u})
  {
    wallet_fixture f;
    f.wallet.set_export_format(format);
    EXPECT_FALSE(f.wallet.save_to_file(dir / ("big" + std::to_string(format)), sample(1536 * 1024))) << format;
    boost::filesystem::remove(dir / ("big" + std::to_string(format)));
    EXPECT_TRUE(f.wallet.save_to_file(dir / ("small" + std::to_string(format)), sample(4096))) << format;
  }
}

TEST(WalletFiles, UnwritablePathIsLogged)
{
  wallet_fixture f;
  f.wallet.set_export_format(1);
  {
    test::log_capture capture("*:WARNING");
    EXPECT_FALSE(f.wallet.save_to_file("/nonexistent-dir/x", "data"));
    EXPECT_EQ(capture.count(el::Level::Error, "wallet.wallet2",
                            "Failed to open wallet file for writing: /nonexistent-dir/x: No such file or directory"),
              1u);
  }
  f.wallet.set_export_format(0);
  EXPECT_FALSE(f.wallet.save_to_file("/nonexistent-dir/x", "data"));
}
// A name is another wallet's file only when that wallet's keys file is
// there, and is no file of the writing wallet's own; a wallet and its
// background wallet write each other's, and a name the file system refuses
// as too long is no file.
TEST(WalletFiles, OtherWalletsFiles)
{
  const std::string n(230, 'n');
  struct row
  {
    std::vector<std::string> present;
    std::string own, name;
    const char *owner, *role;
  };
  const row rows[] = {
      {{"e.keys", "e.new.keys"}, "e", "e.new", "e.new", "cache"},
      {{"e.keys"}, "e", "e.new", nullptr, nullptr},
      {{"e.keys", "e.new.keys"}, "e.new", "e.new.new", nullptr, nullptr},
      {{"x.keys", "x.keys.new.keys"}, "x.keys", "x.keys.new", "x.keys.new", "cache"},
      {{"m.keys", "m.mms.new.keys"}, "m", "m.mms.new", "m.mms.new", "cache"},
      {{"a.keys", "a.address.txt.keys"}, "a", "a.address.txt", "a.address.txt", "cache"},
      {{"b.keys", "b.background.keys"}, "b", "b.background.keys.new", nullptr, nullptr},
      {{"b.keys", "b.background.keys"}, "b.background.keys", "b.background.keys.new", nullptr, nullptr},
      {{"b.keys", "b.background.keys"}, "b.background", "b.background.new", nullptr, nullptr},
      {{n + ".keys"}, n, n + ".background.address.txt", nullptr, nullptr},
      // A wallet's own cache read by its name as another's keys file.
      {{"k.keys.keys", "k.keys"}, "k.keys.keys", "k.keys.new", nullptr, nullptr},
      {{"k.keys.keys", "k.keys", "k.keys.mms"}, "k.keys.keys", "k.keys.mms.new", nullptr, nullptr},
      {{"s.mms.keys", "s.mms"}, "s.mms", "s.mms.new", nullptr, nullptr},
      // The same names beside a wallet that is there.
      {{"k.keys.keys", "k.keys", "k.keys.new.keys"}, "k.keys.keys", "k.keys.new", "k.keys.new", "cache"},
  };
  for (const row &r : rows)
  {
    SCOPED_TRACE(r.own + " writing " + r.name);
    scratch_dir dir;
    for (const std::string &file : r.present)
      ASSERT_TRUE(hoxa::file_io_utils::save_string_to_file(dir / file, "k"));
    const std::optional<tools::wallet_file_owner> owner = tools::other_wallets_file(dir / r.own, dir / r.name);
    ASSERT_EQ(owner.has_value(), r.owner != nullptr);
    if (owner)
    {
      EXPECT_EQ(owner->owner, dir / r.owner);
      EXPECT_STREQ(owner->role, r.role);
    }
  }
}
} // namespace
