// Update records: the newest release among voted records, and download addresses.
#include <gtest/gtest.h>

#include "common/updates.h"
#include "local_dns.h"
#include "log_capture.h"
#include "test_zones.h"

using dnstest::release_hash;

namespace
{
// One input to the record picker with the outcome it must have. The version and hash count only
// when found is true, and each logged entry is a piece that must occur somewhere in the captured
// log.
struct pick_case
{
  const char *what;
  std::vector<std::string> records;  // sorted, as the vote hands them over
  const char *buildtag;
  bool found;
  std::string version;
  std::string hash;
  std::vector<std::string> logged;
};
}  // namespace

TEST(Updates, NewestMatchingRecordIsTaken)
{
  const std::string a = release_hash('a'), b = release_hash('b'), c = release_hash('c');
  // Each row isolates one rule. In the first, 1.10.0 precedes 1.2.0 as text but wins because 10 is
  // greater than 2. Dropping the first character of a hash leaves 63, and adding a dash brings it
  // back to 64, so that row tests the characters and not the length.
  const std::vector<pick_case> cases = {
    {"versions compare per dotted part",
     {"ostrel:source:1.10.0:" + b, "ostrel:source:1.2.0:" + a}, "source", true, "1.10.0", b, {}},
    {"an older record after a newer one is passed over",
     {"ostrel:source:1.10.0:" + b, "ostrel:source:1.9.0:" + a}, "source", true, "1.10.0", b, {}},
    {"same version, other hash: the later record wins",
     {"ostrel:source:1.10.0:" + b, "ostrel:source:1.10.0:" + c}, "source", true, "1.10.0", c,
     {"Two matches found for ostrel version 1.10.0 on source"}},
    {"an empty field is still a field", {"ostrel::1.0:" + a}, "", true, "1.0", a, {}},
    {"empty build tag is not source", {"ostrel::1.0:" + a}, "source", false, "", "", {}},
    {"63-character hash", {"ostrel:source:1.0:" + a.substr(1)}, "source", false, "", "",
     {"Invalid hash: " + a.substr(1)}},
    {"hash with a dash", {"ostrel:source:1.0:" + a.substr(1) + "-"}, "source", false, "", "",
     {"Invalid hash: " + a.substr(1) + "-"}},
    {"five fields", {"ostrel:source:1:0:" + a}, "source", false, "", "",
     {"Updates record does not have 4 fields: ostrel:source:1:0:" + a}},
    {"other software and other build tag", {"other:source:9.0:" + a, "ostrel:win-x64:9.0:" + a}, "source",
     false, "", "", {}},
  };
  for (const auto &cs : cases)
  {
    // Starting from a marker value shows whether a call that finds nothing leaves both outputs
    // alone.
    std::string version = "untouched", hash = "untouched";
    dnstest::log_capture log;
    const bool found = tools::find_newest_update(cs.records, "ostrel", cs.buildtag, version, hash);
    const std::string lines = log.text();
    EXPECT_EQ(found, cs.found) << cs.what;
    EXPECT_EQ(version, cs.found ? cs.version : "untouched") << cs.what;
    EXPECT_EQ(hash, cs.found ? cs.hash : "untouched") << cs.what;
    for (const auto &line : cs.logged)
      EXPECT_NE(lines.find(line), std::string::npos) << cs.what << ": no '" << line << "' in\n" << lines;
    // Records for other software or another build tag are passed over without a message, unlike
    // malformed ones.
    if (cs.logged.empty() && !cs.found)
    {
      EXPECT_EQ(lines.find("updates"), std::string::npos) << cs.what << ": " << lines;
    }
  }
}

TEST(Updates, DownloadAddressFollowsTheBuildTag)
{
  // One address to build: the user flag picks the host, and the build tag picks the file ending.
  struct url_case
  {
    const char *subdir;
    const char *buildtag;
    bool user;
    const char *url;
  };
  // The rows probe the edges of the tag rules: sourcecode gets the same ending as source, but
  // install without a dash gets .zip where install-win64 gets .exe. An empty subdirectory adds no
  // extra slash.
  const std::vector<url_case> cases = {
    {"", "win-x64", false, "https://updates.vorn-htp.org/ostrel-win-x64-v1.2.3.zip"},
    {"", "source", true, "https://downloads.vorn-htp.org/ostrel-source-v1.2.3.tar.bz2"},
    {"cli", "install-win64", false, "https://updates.vorn-htp.org/cli/ostrel-install-win64-v1.2.3.exe"},
    {"gui", "sourcecode", true, "https://downloads.vorn-htp.org/gui/ostrel-sourcecode-v1.2.3.tar.bz2"},
    {"", "install", false, "https://updates.vorn-htp.org/ostrel-install-v1.2.3.zip"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(tools::get_update_url("ostrel", c.subdir, c.buildtag, "1.2.3", c.user), c.url) << c.buildtag;
}

// The update domains are served by the local zones: five of the seven
// publish the same records, one another release, one nothing.
TEST(Updates, CheckReadsTheVotedRecordsOfTheUpdateDomains)
{
  REQUIRE_LOCAL_DNS();
  std::string version, hash;
  dnstest::log_capture log;
  // The update zones must reach a majority before a release is chosen, so the odd 99.0.0 record
  // never competes.
  ASSERT_TRUE(tools::check_updates("ostrel", "source", version, hash));
  const std::string lines = log.text();
  EXPECT_EQ(version, "1.10.0");
  // Two records name 1.10.0, with hashes tagged b and c; c sorts later and therefore wins.
  EXPECT_EQ(hash, release_hash('c'));
  // The last text stops before the hash, since find needs only a part of the logged line.
  for (const std::string &line : std::vector<std::string>{"Checking updates for source ostrel", "Found 5/7 matching records",
                                 "Two matches found for ostrel version 1.10.0 on source",
                                 "Invalid hash: " + release_hash('d').substr(1),
                                 "Updates record does not have 4 fields: ostrel:source:1:12:0:"})
    EXPECT_NE(lines.find(line), std::string::npos) << "no '" << line << "' in\n" << lines;

  // The same voted records hold one entry for this tag, so 2.0.0 must replace the 1.10.0 left in
  // the variables by the first call.
  ASSERT_TRUE(tools::check_updates("ostrel", "linux-x64", version, hash));
  EXPECT_EQ(version, "2.0.0");
  EXPECT_EQ(hash, release_hash('g'));

  // No record has this tag, so the vote can succeed and the call must still return false without
  // touching the outputs.
  version = hash = "untouched";
  EXPECT_FALSE(tools::check_updates("ostrel", "freebsd", version, hash));
  EXPECT_EQ(version, "untouched");
  EXPECT_EQ(hash, "untouched");
}
