// The update download, fed a release record directly, against a python3
// HTTP server: a file already there, a fresh download, a wrong hash, a
// partial ".tmp" resumed, and a ".tmp" that cannot be removed; and the file
// names a download location may give.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "common/log_capture.h"
#include "common/tied_child.h"
#include "cryptonote_core/node/cryptonote_core_idle.h"
#include "hoxa/module_path.h"
#include "node_core/node_env.h"

extern char **environ;

namespace
{
using namespace cryptonote;

const char newer[] = "0.18.6.0";

std::string read_file(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string sha256_hex(const std::string &path)
{
  // The path is pasted into a single-quoted Python literal, so it must hold no quote or backslash.
  // Keeping 64 characters drops the newline that print adds after the hex digest.
  const auto out = nodetest::python("import hashlib\nprint(hashlib.sha256(open('" + path +
                                    "', 'rb').read()).hexdigest())\n");
  return out ? out->substr(0, 64) : std::string();
}

// Gives each test its own HTTP server process, a started node and a folder for downloads. A test
// calls offer to place a file and set the release record, then passes a version and hash to
// on_update_record itself. Downloads run on another thread, so their results are awaited through
// the log.
class update_server : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::filesystem::create_directories(served());
    const std::string script = std::string(NODE_CORE_TEST_DIR) + "/range_server.py";
    const std::string port_file = dir.file("port"), log_file = requests_file();
    std::ofstream(log_file).close();
    // argv below points into these strings, so words must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<std::string> words = test::tied({VORN_PYTHON, script, served(), port_file, log_file});
    std::vector<char *> argv;
    for (std::string &word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    ASSERT_EQ(0, ::posix_spawn(&server_pid, argv[0], nullptr, nullptr, argv.data(), environ));
    // The port is learned from this file, whose appearance is awaited for at most 200 * 25 ms = 5
    // s.
    for (int i = 0; i < 200 && !std::filesystem::exists(port_file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(std::filesystem::exists(port_file));
    base_url = "http://127.0.0.1:" + read_file(port_file);

    // Downloads land in the program's folder, or the working folder when
    // the program never named its own.
    old_cwd = std::filesystem::current_path();
    std::filesystem::create_directories(dir.file("program"));
    std::filesystem::current_path(dir.file("program"));
    const std::string module = hoxa::string_tools::get_current_module_folder();
    // An empty folder makes offer's targets bare names, which resolve in the folder just made
    // current.
    target_folder = module.empty() ? std::string() : module;

    ASSERT_TRUE(n.start({"--testnet", "--check-updates", "download"}, true));
  }

  void TearDown() override
  {
    n.core->stop();
    std::filesystem::current_path(old_cwd);
    // Still -1 when nothing was spawned; kill with -1 would signal every process the test is
    // allowed to signal. Waiting after the signal reaps the child, so no zombie stays behind.
    if (server_pid > 0)
    {
      ::kill(server_pid, SIGTERM);
      int status = 0;
      ::waitpid(server_pid, &status, 0);
    }
    // The record is shared by the whole program and would otherwise reach the next test.
    nodetest::set_update({});
    for (const std::string &f : created)
    {
      // With an error_code, remove_all does not throw for a missing file or a failed removal, so
      // the loop goes on. It also takes a folder with contents, such as one a test puts at a .tmp
      // path.
      std::error_code ec;
      std::filesystem::remove_all(f, ec);
    }
  }

  std::string served() const { return dir.file("served"); }
  std::string requests_file() const { return dir.file("requests.log"); }
  std::vector<std::string> requests() const
  {
    // Each line holds the path and the range asked for, as in "/resume.bin bytes=123456-".
    std::vector<std::string> lines;
    std::ifstream in(requests_file());
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  // Serves `content` as `name` and makes it the release of the record.
  std::string offer(const std::string &name, const std::string &content, const std::string &hash_of = {})
  {
    // hash_of names another served file, which must already be written. Its hash goes into the
    // record instead, so that the download arrives whole but fails the check.
    std::ofstream(served() + "/" + name, std::ios::binary) << content;
    const std::string hash = sha256_hex(served() + "/" + (hash_of.empty() ? name : hash_of));
    nodetest::set_update({newer, hash, base_url, "/" + name});
    this->hash = hash;
    const std::string target = (std::filesystem::path(target_folder) / name).string();
    created.push_back(target);
    created.push_back(target + ".tmp");
    return target;
  }

  std::string current_hash() const { return hash; }

  bool wait_for(const test::log_capture &log, const std::string &prefix)
  {
    // Up to 400 polls 25 ms apart, about 10 s. Only the start of a record's text is matched, so
    // callers can leave out a part that varies.
    for (int i = 0; i < 400; ++i)
    {
      for (const auto &r : log.records())
        if (r.text.rfind(prefix, 0) == 0)
          return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }

  chaintest::temp_dir dir;
  nodetest::node n;
  pid_t server_pid = -1;
  std::string base_url;
  std::filesystem::path old_cwd;
  std::string target_folder;
  std::vector<std::string> created;
  std::string hash;
};

std::string release_bytes(std::size_t size, char seed)
{
  // The i / 251 term shifts the pattern, which i * 7 alone would repeat after 256 bytes: byte 0 is
  // seed, while byte 256 is seed + 1, since 1792 wraps to 0. Data written at a wrong offset can
  // thus show up in a comparison.
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    s[i] = static_cast<char>(seed + i * 7 + i / 251);
  return s;
}

TEST_F(update_server, file_already_there_is_not_downloaded)
{
  test::log_capture log("updates:DEBUG,global:INFO");
  const std::string content = release_bytes(5000, 'a');
  const std::string target = offer("have.bin", content);
  std::ofstream(target, std::ios::binary) << content;
  EXPECT_TRUE(n.core->on_update_record(newer, current_hash()));
  EXPECT_EQ(1u, log.count(el::Level::Debug, "updates", "We already have \"" + target + "\" with expected hash"));
  std::size_t available = 0;
  for (const auto &r : log.records())
    available += r.text.rfind(std::string("Version ") + newer + " of ostrel for source is available: ", 0) == 0;
  EXPECT_EQ(1u, available);
  // Gives a download started by mistake time to reach the server's log before the absence of
  // requests is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(requests().empty());
}

TEST_F(update_server, fresh_download_replaces_the_target)
{
  test::log_capture log("updates:DEBUG,global:INFO");
  const std::string content = release_bytes(300000, 'b');
  const std::string target = offer("fresh.bin", content);
  EXPECT_TRUE(n.core->on_update_record(newer, sha256_hex(served() + "/fresh.bin")));
  ASSERT_TRUE(wait_for(log, "New version downloaded to " + target));
  EXPECT_EQ(content, read_file(target));
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
  EXPECT_EQ(1u, log.count(el::Level::Debug, "updates", "We don't have that file already, downloading"));
}

TEST_F(update_server, older_release_fetches_nothing)
{
  test::log_capture log("updates:DEBUG,global:INFO");
  // offer puts the newer version in the record, but on_update_record goes by its arguments: the
  // older version stops it before the hash 00 matters.
  offer("old.bin", "x");
  EXPECT_TRUE(n.core->on_update_record("0.18.5.1", "00"));
  EXPECT_TRUE(log.records().empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(requests().empty());
}

TEST_F(update_server, wrong_hash_removes_the_download)
{
  test::log_capture log("updates:DEBUG,global:INFO");
  // Both files are 4000 bytes long and differ only in their seed, so the size cannot give the
  // mismatch away.
  std::ofstream(served() + "/expected.bin", std::ios::binary) << release_bytes(4000, 'c');
  const std::string target = offer("mismatch.bin", release_bytes(4000, 'd'), "expected.bin");
  EXPECT_TRUE(n.core->on_update_record(newer, current_hash()));
  ASSERT_TRUE(wait_for(log, "Download from " + base_url + "/mismatch.bin does not match the expected hash"));
  // The handle is cleared before the file is removed.
  for (int i = 0; i < 100 && std::filesystem::exists(target + ".tmp"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(update_server, partial_tmp_is_resumed)
{
  test::log_capture log("updates:DEBUG,global:INFO");
  const std::string content = release_bytes(200000, 'e');
  const std::string target = offer("resume.bin", content);
  // The first 123456 of 200000 bytes are in place, so the one request must start at offset 123456,
  // the first missing byte. Comparing the whole file then shows that the rest was joined on at the
  // right place.
  std::ofstream(target + ".tmp", std::ios::binary) << content.substr(0, 123456);
  EXPECT_TRUE(n.core->on_update_record(newer, current_hash()));
  ASSERT_TRUE(wait_for(log, "New version downloaded to " + target));
  EXPECT_EQ(1u, log.count(el::Level::Debug, "updates", "We have part of the file already, resuming download"));
  EXPECT_EQ(content, read_file(target));
  const auto lines = requests();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("/resume.bin bytes=123456-", lines[0]);
}

// A removal that fails threw out of the download thread and ended the
// process; now it is logged and the next check may start again.
TEST_F(update_server, tmp_that_cannot_be_removed_is_logged)
{
  test::log_capture log("updates:DEBUG,global:INFO");
  std::ofstream(served() + "/other.bin", std::ios::binary) << "other";
  // The record carries the hash of other.bin, so this download ends in the removal that the test
  // makes fail.
  const std::string target = offer("slow.bin", release_bytes(400000, 'f'), "other.bin");
  EXPECT_TRUE(n.core->on_update_record(newer, current_hash()));
  const std::string tmp = target + ".tmp";
  for (int i = 0; i < 200 && !std::filesystem::exists(tmp); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(tmp));
  // While the server pauses, a folder that cannot simply be removed takes
  // the file's place.
  EXPECT_TRUE(n.core->on_update_record(newer, current_hash()));
  EXPECT_EQ(1u, log.count(el::Level::Debug, "updates", "Already downloading update"));
  std::filesystem::remove(tmp);
  // A folder with contents can neither be hashed as a file nor deleted by a plain remove, so both
  // error lines are expected.
  std::filesystem::create_directories(tmp + "/inside");
  ASSERT_TRUE(wait_for(log, "Failed to remove invalid downloaded file"));
  EXPECT_EQ(1u, log.count(el::Level::Error, "updates", "Failed to hash " + tmp));

  // The handle was cleared: a new check starts a new download.
  std::filesystem::remove_all(tmp);
  EXPECT_TRUE(n.core->on_update_record(newer, current_hash()));
  // Still 1, from the check made during the first download: this later one was not turned away.
  EXPECT_EQ(1u, log.count(el::Level::Debug, "updates", "Already downloading update"));
  ASSERT_TRUE(wait_for(log, "Download from " + base_url + "/slow.bin does not match the expected hash"));
}

TEST(update_file_name, refuses_names_that_leave_the_folder)
{
  struct row
  {
    const char *url;
    const char *version;
    const char *name;
  };
  // An empty name means refused. The name is what follows the last slash, or ostrel-update- plus
  // the version when the location has no slash. The version ".." passes because the prefix makes
  // it an ordinary name, while a slash or backslash in the version is refused. The last row holds
  // a backslash and the digit 0, not a null byte.
  const row rows[] = {
      {"https://host/dir/ostrel-linux.tar.bz2", "1.0", "ostrel-linux.tar.bz2"},
      {"no-slash-at-all", "1.2.3", "ostrel-update-1.2.3"},
      {"https://host/dir/", "1.0", ""},
      {"https://host/.", "1.0", ""},
      {"https://host/..", "1.0", ""},
      {"https://host/a\\..\\b", "1.0", ""},
      {"no-slash", "..", "ostrel-update-.."},
      {"no-slash", "../../evil", ""},
      {"no-slash", "1\\0", ""},
  };
  for (const row &r : rows)
    EXPECT_EQ(r.name, update_file_name(r.url, r.version)) << r.url;
}

TEST(update_file_name, refused_name_starts_no_download)
{
  test::log_capture log("updates:ERROR");
  nodetest::node n;
  ASSERT_TRUE(n.start({"--testnet", "--check-updates", "download"}, true));
  // base_url and file_path join to a location ending in a slash, whose name part is empty and so
  // refused.
  nodetest::set_update({newer, "00", "http://127.0.0.1:9", "/"});
  EXPECT_TRUE(n.core->on_update_record(newer, "00"));
  // There is no fixture here, so the test clears the shared record itself.
  nodetest::set_update({});
  EXPECT_EQ(1u, log.count(el::Level::Error, "updates", "Refusing update file name from http://127.0.0.1:9/"));
}
} // namespace
