/*
 * Checks how checkpoints are stored, compared and loaded from built-in values, JSON files and DNS
 * records. The DNS tests replace the TXT lookup with a function that answers from the globals
 * below, so a test sets those first, loads, and then looks at the points and at what was asked.
 * JSON tests write real temporary files. Loader and domain lists are process-wide, so tests that
 * change them put them back; the last test reads and writes one list from several threads.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "checkpoints/checkpoints.h"
#include "cryptonote_basic/network_identity.h"
#include "dns/log_capture.h"

using cryptonote::checkpoints;
using cryptonote::difficulty_type;

namespace
{
std::string hash_text(char c) { return std::string(64, c); }

// Binary twin of hash_text: v * 17 repeats a hex digit in both halves of a byte, so 'a' gives 10 *
// 17 = 170 = 0xaa. Takes 0-9 and lower-case a-f only.
crypto::hash hash_of(char c)
{
  crypto::hash h;
  const int v = c >= 'a' ? c - 'a' + 10 : c - '0';
  for (char &b : h.data)
    b = char(v * 17);
  return h;
}

// A JSON hash file that is removed again at the end of the test.
class temp_file
{
public:
  explicit temp_file(const std::string &text)
  {
    char name[] = "/tmp/vorn-checkpoints-XXXXXX";
    // mkstemp creates the file under a fresh name, so tests running at the same time do not share
    // one. Only the name is needed afterwards; the descriptor is closed and the text written
    // through a stream.
    const int fd = mkstemp(name);
    close(fd);
    m_path = name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a loader can open it.
    std::ofstream(m_path) << text;
  }
  ~temp_file() { std::remove(m_path.c_str()); }
  const std::string &path() const { return m_path; }

private:
  std::string m_path;
};

// Builds the JSON by hand, with a comma before each entry but the first; {5, h} becomes
// {"hashlines":[{"height":5,"hash":"h"}]}. Nothing is escaped, so the hash text must not contain
// quotes or backslashes.
std::string hashfile(const std::vector<std::pair<std::uint64_t, std::string>> &lines)
{
  std::string s = "{\"hashlines\":[";
  for (std::size_t i = 0; i < lines.size(); ++i)
    s += (i ? "," : "") + std::string("{\"height\":") + std::to_string(lines[i].first) + ",\"hash\":\"" +
         lines[i].second + "\"}";
  return s + "]}";
}

// DNS answers for the loader stand-in.
std::vector<std::string> dns_answer;
// False plays a lookup in which the domains reach no agreement.
bool dns_agrees = true;
// The list passed in the latest call. SetUp does not clear it.
std::vector<std::string> dns_domains_asked;
// Lets a test tell whether the DNS step ran at all.
unsigned dns_calls = 0;

// Notes the call and its domains before deciding, so a failed lookup is counted too. On failure
// the caller's records stay untouched.
bool fake_txt_loader(std::vector<std::string> &records, const std::vector<std::string> &domains)
{
  ++dns_calls;
  dns_domains_asked = domains;
  if (!dns_agrees)
    return false;
  records = dns_answer;
  return true;
}

class CheckpointsDns : public ::testing::Test
{
protected:
  void SetUp() override
  {
    cryptonote::set_checkpoint_txt_loader(&fake_txt_loader);
    dns_answer.clear();
    dns_agrees = true;
    dns_calls = 0;
  }
  void TearDown() override { cryptonote::set_checkpoint_txt_loader(nullptr); }
};
}  // namespace

TEST(Checkpoints, Zones)
{
  checkpoints cp;
  EXPECT_FALSE(cp.is_in_checkpoint_zone(0));
  // 0 is the answer both for an empty set and for a single point at height 0, so only the zone
  // check tells the two apart.
  EXPECT_EQ(cp.get_max_height(), 0u);
  ASSERT_TRUE(cp.add_checkpoint(0, hash_text('a')));
  EXPECT_TRUE(cp.is_in_checkpoint_zone(0));
  EXPECT_FALSE(cp.is_in_checkpoint_zone(1));

  checkpoints two;
  ASSERT_TRUE(two.add_checkpoint(10, hash_text('1')));
  ASSERT_TRUE(two.add_checkpoint(50, hash_text('2')));
  EXPECT_EQ(two.get_max_height(), 50u);
  const struct
  {
    std::uint64_t chain_height, block_height;
    // The highest point at or below chain_height decides: a block is allowed only above it. With
    // points at 10 and 50, chain height 100 needs a block above 50, chain height 10 one above 10,
    // and chain height 5 has no point below it, so block 1 passes.
    bool allowed;
  } cases[] = {{100, 0, false}, {100, 50, false}, {100, 51, true}, {5, 1, true}, {10, 10, false}, {10, 11, true}};
  for (const auto &c : cases)
    EXPECT_EQ(two.is_alternative_block_allowed(c.chain_height, c.block_height), c.allowed)
        << c.chain_height << "/" << c.block_height;
  // Block 0 is refused here, while an empty set still allows block 1.
  EXPECT_FALSE(cp.is_alternative_block_allowed(100, 0));
  EXPECT_TRUE(checkpoints().is_alternative_block_allowed(100, 1));
}

TEST(Checkpoints, AddCheckpoint)
{
  const struct
  {
    const char *what;
    std::string hash;
  } bad[] = {{"63 digits", std::string(63, 'a')},
             {"65 digits", std::string(65, 'a')},
             {"one non-hex character", std::string(63, 'a') + "g"},
             {"empty", ""}};
  // A hash must be 64 hex digits; a refused one leaves no entry behind.
  for (const auto &c : bad)
  {
    checkpoints cp;
    dnstest::log_capture log;
    EXPECT_FALSE(cp.add_checkpoint(1, c.hash)) << c.what;
    EXPECT_NE(log.text().find("Failed to parse checkpoint hash string into binary representation!"), std::string::npos);
    EXPECT_TRUE(cp.get_points().empty()) << c.what;
  }

  checkpoints cp;
  EXPECT_TRUE(cp.add_checkpoint(7, hash_text('a')));
  // The same hash in upper case is no conflict, since the bytes are compared and not the text.
  EXPECT_TRUE(cp.add_checkpoint(7, hash_text('A')));
  {
    dnstest::log_capture log;
    EXPECT_FALSE(cp.add_checkpoint(7, hash_text('b')));
    EXPECT_NE(log.text().find("Checkpoint at given height already exists, and hash for new checkpoint was different!"),
              std::string::npos);
  }
  // The refused hash has not replaced the first one.
  EXPECT_TRUE(cp.get_points().at(7) == hash_of('a'));
}

TEST(Checkpoints, DifficultyText)
{
  // The largest 128-bit value. Negative texts wrap around to it: -1 gives 2^128 - 1, and -0x10
  // gives 2^128 - 16, which is wrap - 15.
  const difficulty_type wrap = ~difficulty_type(0);
  const struct
  {
    std::string text;
    bool ok;
    // The prefix picks the base: 0x or 0X means hexadecimal, a leading 0 octal, so "010" is 8
    // while "08" is refused because 8 is no octal digit. A prefix or sign without digits and a
    // leading space are refused too.
    difficulty_type value;
  } cases[] = {
      {"0x10", true, 16},
      {"0X1f", true, 31},
      {"010", true, 8},
      {"10", true, 10},
      {"0", true, 0},
      {"-1", true, wrap},
      {"-0x10", true, wrap - 15},
      {"0x100000000000000000000000000000001", true, 1},  // digits beyond 128 bits wrap
      {"12z", false, 0},
      {"08", false, 0},
      {"0x", false, 0},
      {"-", false, 0},
      {" 5", false, 0},
  };
  for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
  {
    const auto &c = cases[i];
    checkpoints cp;
    dnstest::log_capture log;
    EXPECT_EQ(cp.add_checkpoint(i, hash_text('c'), c.text), c.ok) << c.text;
    const std::string lines = log.text();
    // The hash is stored even when the difficulty is refused.
    EXPECT_EQ(cp.get_points().count(i), 1u) << c.text;
    if (c.ok)
      EXPECT_TRUE(cp.get_difficulty_points().at(i) == c.value) << c.text;
    else
    {
      EXPECT_EQ(cp.get_difficulty_points().count(i), 0u) << c.text;
      EXPECT_NE(lines.find("Failed to parse difficulty checkpoint: " + c.text), std::string::npos) << lines;
    }
  }

  checkpoints cp;
  EXPECT_TRUE(cp.add_checkpoint(3, hash_text('c'), "100"));
  // 0x64 is 100, so this repeats the stored value in another spelling and is accepted.
  EXPECT_TRUE(cp.add_checkpoint(3, hash_text('c'), "0x64"));
  dnstest::log_capture log;
  EXPECT_FALSE(cp.add_checkpoint(3, hash_text('c'), "101"));
  EXPECT_NE(log.text().find("Difficulty checkpoint at given height already exists, and difficulty for new checkpoint "
                            "was different!"),
            std::string::npos);
  // The contradicting value was refused and the first one kept.
  EXPECT_TRUE(cp.get_difficulty_points().at(3) == 100);
}

TEST(Checkpoints, CheckBlock)
{
  checkpoints cp;
  ASSERT_TRUE(cp.add_checkpoint(5, hash_text('a')));
  // Set to the opposite of the expected answer, so the check below shows that the call writes it
  // even where there is no checkpoint.
  bool is_checkpoint = true;
  EXPECT_TRUE(cp.check_block(4, hash_of('b'), is_checkpoint));
  EXPECT_FALSE(is_checkpoint);
  {
    dnstest::log_capture log;
    EXPECT_TRUE(cp.check_block(5, hash_of('a'), is_checkpoint));
    EXPECT_TRUE(is_checkpoint);
    EXPECT_NE(log.text().find("CHECKPOINT PASSED FOR HEIGHT 5 <" + hash_text('a') + ">"), std::string::npos);
  }
  dnstest::log_capture log;
  // Reset again: the flag must become true although the check itself fails, as it tells that a
  // checkpoint exists and not that it matched.
  is_checkpoint = false;
  EXPECT_FALSE(cp.check_block(5, hash_of('b'), is_checkpoint));
  EXPECT_TRUE(is_checkpoint);
  EXPECT_NE(log.text().find("CHECKPOINT FAILED FOR HEIGHT 5. EXPECTED HASH: <" + hash_text('a') +
                            ">, FETCHED HASH: <" + hash_text('b') + ">"),
            std::string::npos);
  // The form without the flag gives the same verdict.
  EXPECT_FALSE(cp.check_block(5, hash_of('b')));
}

TEST(Checkpoints, Conflicts)
{
  checkpoints a, b, c;
  ASSERT_TRUE(a.add_checkpoint(1, hash_text('1')));
  ASSERT_TRUE(a.add_checkpoint(2, hash_text('2')));
  ASSERT_TRUE(b.add_checkpoint(2, hash_text('2')));
  ASSERT_TRUE(b.add_checkpoint(3, hash_text('3')));
  ASSERT_TRUE(c.add_checkpoint(2, hash_text('9')));
  // Only heights held by both sides are compared. a and b share height 2 with equal hashes, so
  // their extra heights 1 and 3 do not matter; c holds another hash at 2.
  EXPECT_TRUE(a.check_for_conflicts(b));
  EXPECT_TRUE(b.check_for_conflicts(a));
  EXPECT_FALSE(a.check_for_conflicts(c));
}

TEST(Checkpoints, BuiltInPoints)
{
  const struct
  {
    cryptonote::network_type net;
    std::size_t count;
  } cases[] = {{cryptonote::MAINNET, 0}, {cryptonote::TESTNET, 1}, {cryptonote::STAGENET, 1}, {cryptonote::FAKECHAIN, 0}};
  for (const auto &c : cases)
  {
    checkpoints cp;
    EXPECT_TRUE(cp.init_default_checkpoints(c.net));
    EXPECT_EQ(cp.get_points().size(), c.count) << int(c.net);
    EXPECT_EQ(cp.get_max_height(), 0u);
    // Networks without built-in points have nothing at height 0, and at(0) would throw.
    if (c.count == 0)
      continue;
    // Parses the network's genesis id through the same path, so that both sides are compared as
    // binary hashes.
    checkpoints genesis;
    ASSERT_TRUE(genesis.add_checkpoint(0, cryptonote::network_identity_of(c.net).genesis_block_id));
    EXPECT_TRUE(cp.get_points().at(0) == genesis.get_points().at(0));
    EXPECT_TRUE(cp.get_difficulty_points().at(0) == 1);
    // Loading them twice is harmless.
    EXPECT_TRUE(cp.init_default_checkpoints(c.net));
  }
}

TEST(Checkpoints, JsonFile)
{
  // The blocks below share this object and depend on their order: the highest point climbs from
  // 100 to 300, 400 and 600, and each file needs heights above it to have entries read at all.
  checkpoints cp;
  ASSERT_TRUE(cp.add_checkpoint(100, hash_text('1')));

  {
    dnstest::log_capture log;
    // A missing file counts as success: the JSON file is optional.
    EXPECT_TRUE(cp.load_checkpoints_from_json("/nonexistent/vorn/checkpoints.json"));
    EXPECT_NE(log.text().find("Blockchain checkpoints file not found"), std::string::npos);
  }
  {
    // Both entries lie at or below the highest point, so they are skipped before their hashes are
    // compared. That is why the different hash at 100 does not fail the load.
    temp_file f(hashfile({{5, hash_text('2')}, {100, hash_text('3')}}));
    dnstest::log_capture log;
    EXPECT_TRUE(cp.load_checkpoints_from_json(f.path()));
    const std::string lines = log.text();
    EXPECT_NE(lines.find("Hard-coded max checkpoint height is 100"), std::string::npos) << lines;
    EXPECT_NE(lines.find("ignoring checkpoint height 5"), std::string::npos) << lines;
    EXPECT_EQ(cp.get_points().size(), 1u);
  }
  {
    // The newline after the closing brace must not disturb the parser.
    temp_file f(hashfile({{200, hash_text('4')}, {300, hash_text('5')}}) + "\n");
    dnstest::log_capture log;
    EXPECT_TRUE(cp.load_checkpoints_from_json(f.path()));
    EXPECT_NE(log.text().find("Adding checkpoint height 200, hash=" + hash_text('4')), std::string::npos);
    EXPECT_EQ(cp.get_max_height(), 300u);
  }
  {
    // Missing "hash": the entry fails, and what came before it stays.
    temp_file f("{\"hashlines\":[{\"height\":400,\"hash\":\"" + hash_text('6') + "\"},{\"height\":500}]}");
    dnstest::log_capture log;
    EXPECT_FALSE(cp.load_checkpoints_from_json(f.path()));
    EXPECT_NE(log.text().find("Failed to parse checkpoint hash string into binary representation!"),
              std::string::npos);
    EXPECT_EQ(cp.get_max_height(), 400u);
  }
  {
    // A conflicting hash above the highest point cannot occur; a file entry
    // that clashes with an earlier entry of the same file does.
    temp_file f(hashfile({{600, hash_text('7')}, {600, hash_text('8')}}));
    // The limit for skipping is taken before the entries are read. Were it raised with each one,
    // the second entry at 600 would be skipped and the load would succeed.
    EXPECT_FALSE(cp.load_checkpoints_from_json(f.path()));
    EXPECT_TRUE(cp.get_points().at(600) == hash_of('7'));
  }
  const struct
  {
    const char *what;
    std::string text;
    bool ok;
    const char *logged;
  } files[] = {
      {"not JSON", "{\"hashlines\":[", false, "Error loading checkpoints from "},
      {"no hashlines", "{\"other\":1}", true, ""},
      {"height of the wrong type", "{\"hashlines\":[{\"height\":\"x\",\"hash\":\"" + hash_text('9') + "\"}]}", false,
       "Exception on unserializing: "},
      {"empty file reads as an empty object", "", true, ""},
  };
  for (const auto &c : files)
  {
    checkpoints fresh;
    temp_file f(c.text);
    dnstest::log_capture log;
    EXPECT_EQ(fresh.load_checkpoints_from_json(f.path()), c.ok) << c.what;
    // An empty text is found in any log, so rows without a message check only the result and the
    // points.
    EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.what;
    EXPECT_TRUE(fresh.get_points().empty()) << c.what;
  }
}

TEST_F(CheckpointsDns, RecordsAreReadOrSkipped)
{
  // Leading spaces are passed over and the height ends at the first non-digit, so 2000 and 3000
  // are kept. A record needs digits, a colon and exactly 64 hex digits; the others are dropped.
  dns_answer = {
      "1000:" + hash_text('a'),
      "  2000:" + hash_text('b'),
      "3000x:" + hash_text('c'),     // reading stops at the first non-digit
      "abc:" + hash_text('d'),       // no digits before the colon
      "4000" + hash_text('e'),       // no colon
      "5000:" + hash_text('f') + "0",  // hash part too long
      "6000:" + std::string(63, 'f'),
      "7000:" + std::string(63, 'f') + "z",
  };
  checkpoints cp;
  dnstest::log_capture log;
  EXPECT_TRUE(cp.load_checkpoints_from_dns(cryptonote::MAINNET));
  // Dropped records leave no trace in the log, and the load still succeeds.
  EXPECT_EQ(log.text(), "");
  std::vector<std::uint64_t> heights;
  for (const auto &p : cp.get_points())
    heights.push_back(p.first);
  EXPECT_EQ(heights, (std::vector<std::uint64_t>{1000, 2000, 3000}));
  EXPECT_TRUE(cp.get_points().at(2000) == hash_of('b'));
}

TEST_F(CheckpointsDns, DomainsAreSettingsAndEmptyByDefault)
{
  checkpoints cp;
  for (auto net : {cryptonote::MAINNET, cryptonote::TESTNET, cryptonote::STAGENET, cryptonote::FAKECHAIN})
  {
    EXPECT_TRUE(cp.load_checkpoints_from_dns(net));
    EXPECT_TRUE(dns_domains_asked.empty());
  }
  cryptonote::set_checkpoint_dns_domains(cryptonote::MAINNET, {"a.example", "b.example"});
  // FAKECHAIN has no list of its own here: it asks the domains set for MAINNET, while TESTNET
  // stays empty.
  EXPECT_TRUE(cp.load_checkpoints_from_dns(cryptonote::FAKECHAIN));
  EXPECT_EQ(dns_domains_asked, (std::vector<std::string>{"a.example", "b.example"}));
  EXPECT_TRUE(cp.load_checkpoints_from_dns(cryptonote::TESTNET));
  EXPECT_TRUE(dns_domains_asked.empty());
  // The fixture takes back only the loader, so the list is emptied by hand.
  cryptonote::set_checkpoint_dns_domains(cryptonote::MAINNET, {});
}

TEST_F(CheckpointsDns, FailuresAndConflicts)
{
  checkpoints cp;
  ASSERT_TRUE(cp.add_checkpoint(1000, hash_text('a')));
  dns_agrees = false;
  // Domains that do not agree are no error; the load just adds nothing.
  EXPECT_TRUE(cp.load_checkpoints_from_dns(cryptonote::MAINNET));

  dns_agrees = true;
  dns_answer = {"900:" + hash_text('9'), "1000:" + hash_text('b'), "1100:" + hash_text('c')};
  // Records are taken in order and the first contradiction ends the load: 900 is already stored,
  // 1100 is not reached. Unlike the JSON file, DNS may add a height below the highest point.
  EXPECT_FALSE(cp.load_checkpoints_from_dns(cryptonote::MAINNET));
  EXPECT_EQ(cp.get_points().count(900), 1u);
  EXPECT_EQ(cp.get_points().count(1100), 0u);
  EXPECT_TRUE(cp.get_points().at(1000) == hash_of('a'));
}

TEST_F(CheckpointsDns, NewCheckpointsRunDnsAfterAFailedFile)
{
  temp_file f("not json");
  dns_answer = {"10:" + hash_text('a')};
  checkpoints cp;
  // The failed file decides the result, but the DNS step still runs and its point is kept.
  EXPECT_FALSE(cp.load_new_checkpoints(f.path(), cryptonote::MAINNET, true));
  EXPECT_EQ(dns_calls, 1u);
  EXPECT_EQ(cp.get_points().count(10), 1u);

  checkpoints no_dns;
  EXPECT_FALSE(no_dns.load_new_checkpoints(f.path(), cryptonote::MAINNET, false));
  // Still 1 from the first load: with the flag false the loader is not called.
  EXPECT_EQ(dns_calls, 1u);

  temp_file good(hashfile({{20, hash_text('b')}}));
  checkpoints both;
  EXPECT_TRUE(both.load_new_checkpoints(good.path(), cryptonote::MAINNET, true));
  // Height 20 from the file and 10 from dns_answer.
  EXPECT_EQ(both.get_points().size(), 2u);
}

// Run under ThreadSanitizer (-DVORN_TSAN=ON) this also proves the
// lock: a setter and readers of the same network's list at once.
TEST(CheckpointDomains, SetterAndReadersAtOnce)
{
  // The lists differ in length and content, so a mixture of the two would match neither.
  const std::vector<std::string> a{"a.example", "b.example"}, b{"c.example", "d.example", "e.example"};
  std::atomic<bool> stop{false};
  std::atomic<unsigned> torn{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r)
    readers.emplace_back([&] {
      while (!stop.load())
      {
        const auto seen = cryptonote::checkpoint_dns_domains(cryptonote::MAINNET);
        // Empty is a valid sight too: a reader may run before the first write. Wrong sights are
        // only counted here and judged in the main thread after the join.
        if (!seen.empty() && seen != a && seen != b)
          ++torn;
      }
    });
  for (int i = 0; i < 2000; ++i)
    cryptonote::set_checkpoint_dns_domains(cryptonote::MAINNET, i % 2 ? a : b);
  // Must come before the joins, since the readers loop until they see it.
  stop = true;
  for (auto &t : readers)
    t.join();
  EXPECT_EQ(0u, torn.load());
  cryptonote::set_checkpoint_dns_domains(cryptonote::MAINNET, {});
  EXPECT_TRUE(cryptonote::checkpoint_dns_domains(cryptonote::MAINNET).empty());
}
