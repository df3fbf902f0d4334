/*
 * Exercises the file downloader against real local servers: an nginx for ordinary HTTP, HTTPS,
 * range and error answers, and a small range server for answers that are slow, lack a length or
 * carry a wrong range. Each test works in its own temporary directory and compares the file on
 * disk, the captured log and often the server's access log. Asynchronous tests go through one
 * helper that records the completion callback in a result object. That object and the variables
 * used by a progress callback must outlive the worker, so tests wait for or cancel the download
 * before they return.
 */
#include "common/download.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "common/log_capture.h"
#include "logging/storage.h"
#include "nginx_server.h"

namespace
{
using dltest::read_file;
using dltest::write_file;

// Makes repeatable bytes that look random, so lost, doubled or shifted pieces show up in a
// comparison. The same size and seed give the same text, and the odd multiplier gives different
// seeds different starting states.
std::string pattern(std::size_t size, unsigned seed)
{
  std::string out(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char &c : out)
  {
    x = x * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short cycles.
    c = static_cast<char>(x >> 24);
  }
  return out;
}

std::string sha256_of(const std::string &path)
{
  // An outside tool computes the sum, independent of the downloader's own code. The path stands in
  // single quotes for the shell, so it must not contain one.
  return httptest::run("sha256sum '" + path + "' | cut -d' ' -f1");
}

// The outcome of one download, with the thread it ran on.
struct result
{
  // The completion callback writes the fields under this mutex from the worker thread. The tests
  // read them plainly, but only after a wait or cancel has returned.
  std::mutex mutex;
  std::condition_variable done;
  int calls = 0;
  bool success = false;
  std::string thread_name;
};

tools::download_async_handle start(const std::string &path, const std::string &url, result &r,
                                   tools::download_progress_callback progress = {})
{
  // The callback keeps a reference to r, so r has to live until the download has ended.
  return tools::download_async(
      path, url,
      [&r](const std::string &, const std::string &, bool success) {
        std::lock_guard<std::mutex> lock(r.mutex);
        ++r.calls;
        r.success = success;
        // The callback asks for the name of the thread it runs on, which is how a test learns the
        // worker's name.
        r.thread_name = el::base::Storage::getELPP()->getThreadName(el::base::currentThreadId());
        r.done.notify_all();
      },
      std::move(progress));
}

// Gives every test an empty directory. TearDown runs after the test body's locals are destroyed,
// so servers are stopped and the small tmpfs is unmounted before the directory is deleted.
class Download : public ::testing::Test
{
protected:
  void SetUp() override { dir = dltest::make_temp_dir(); }
  void TearDown() override { httptest::run("rm -rf '" + dir + "'"); }
  std::string dir;
};

TEST_F(Download, FreshFileOverHttpMatchesTheServedFile)
{
  dltest::nginx_server nginx;
  const std::string served = pattern(300000, 1);
  nginx.put("release.bin", served);
  const std::string target = dir + "/release.bin";
  EXPECT_TRUE(tools::download(target, nginx.http_url("release.bin")));
  // Compared inside EXPECT_TRUE, so a mismatch does not print 300000 bytes of binary data.
  EXPECT_TRUE(read_file(target) == served);
  write_file(dir + "/expected", served);
  EXPECT_EQ(sha256_of(target), sha256_of(dir + "/expected"));
  // The dash stands where the Range header would be logged: with no file on disk, the whole
  // content is requested.
  EXPECT_TRUE(nginx.logged("/release.bin 200 \"-\""));
}

TEST_F(Download, FreshFileOverHttpsWithTheSystemRoots)
{
  dltest::nginx_server nginx;
  const std::string served = pattern(70000, 2);
  nginx.put("tls.bin", served);
  // OpenSSL reads its default roots from the file named here, so the test authority counts as a
  // system root. It must be set before the download creates its TLS context.
  setenv("SSL_CERT_FILE", nginx.ca_file().c_str(), 1);
  const std::string target = dir + "/tls.bin";
  EXPECT_TRUE(tools::download(target, nginx.https_url("localhost", "tls.bin")));
  write_file(dir + "/expected", served);
  EXPECT_EQ(sha256_of(target), sha256_of(dir + "/expected"));

  // The certificate names "localhost" only.
  test::log_capture capture("net.dl:DEBUG");
  const std::string other = dir + "/other.bin";
  // The same server and the same trusted root, but the name in the URL is not in the certificate,
  // so the failure can come only from the host name check.
  EXPECT_FALSE(tools::download(other, nginx.https_url("127.0.0.1", "tls.bin")));
  EXPECT_EQ(capture.count(el::Level::Error, "net.dl", "Failed to connect to " + nginx.https_url("127.0.0.1", "tls.bin")),
            1u);
  EXPECT_EQ(read_file(other), "");
  // The environment belongs to the whole process, so later tests would otherwise keep these roots.
  unsetenv("SSL_CERT_FILE");
}

TEST_F(Download, ResumesAPartialFileLikeCurl)
{
  dltest::nginx_server nginx;
  const std::string served = pattern(250000, 3);
  nginx.put("big.bin", served);
  const std::string target = dir + "/big.bin";
  const std::string by_curl = dir + "/curl.bin";
  // Both copies start with the same true first 1000 bytes, so the downloader and curl face the
  // same task.
  write_file(target, served.substr(0, 1000));
  write_file(by_curl, served.substr(0, 1000));

  test::log_capture capture("net.dl:DEBUG");
  EXPECT_TRUE(tools::download(target, nginx.http_url("big.bin")));
  EXPECT_EQ(capture.count(el::Level::Info, "net.dl",
                          "Resuming downloading " + nginx.http_url("big.bin") + " to " + target + " from 1000"),
            1u);
  // The range begins at the file size: 1000 bytes are offsets 0 to 999, so offset 1000 is the next
  // one needed.
  EXPECT_EQ(capture.count(el::Level::Debug, "net.dl", "Asking for range: bytes=1000-"), 1u);
  // Looked up before curl runs, as curl sends the same range and would leave the same line in the
  // access log.
  EXPECT_TRUE(nginx.logged("/big.bin 206 \"bytes=1000-\"")) << nginx.access_log();

  // The option -C - makes curl work out the offset from the size of its own copy.
  httptest::run("curl -s --max-time 10 -C - -o '" + by_curl + "' '" + nginx.http_url("big.bin") + "'");
  EXPECT_TRUE(read_file(by_curl) == served);
  EXPECT_TRUE(read_file(target) == served);
}

TEST_F(Download, RangesRefusedRestartsFromZero)
{
  dltest::nginx_server nginx;
  const std::string served = pattern(40000, 4);
  nginx.put("norange/file.bin", served);
  const std::string target = dir + "/file.bin";
  // The old content is filler and not a true beginning of the served file, so the final comparison
  // fails if a byte of it is kept or the new data is appended.
  write_file(target, std::string(1000, 'z'));
  test::log_capture capture("net.dl:DEBUG");
  EXPECT_TRUE(tools::download(target, nginx.http_url("norange/file.bin")));
  EXPECT_EQ(capture.count(el::Level::Warning, "net.dl", "We did not get the requested range, downloading from start"),
            1u);
  // The range was asked for, but the server answered 200 with the whole file; this status must
  // make the downloader start over.
  EXPECT_TRUE(nginx.logged("/norange/file.bin 200 \"bytes=1000-\"")) << nginx.access_log();
  EXPECT_TRUE(read_file(target) == served);
}

TEST_F(Download, ErrorPagesNeverReachThePartialFile)
{
  dltest::nginx_server nginx;
  // The file makes "sub" a directory, so a request without the closing slash is answered with a
  // redirect.
  nginx.put("sub/index.html", "x");
  const std::string target = dir + "/partial.bin";
  const std::string partial = pattern(1000, 5);
  write_file(target, partial);
  test::log_capture capture("net.dl:DEBUG");
  EXPECT_FALSE(tools::download(target, nginx.http_url("missing.bin")));
  EXPECT_EQ(capture.count(el::Level::Error, "net.dl", "Status code 404"), 1u);
  // The body of the error page must not be appended, or a later resume would continue after
  // foreign bytes.
  EXPECT_TRUE(read_file(target) == partial);

  // A redirect is not followed.
  EXPECT_FALSE(tools::download(target, nginx.http_url("sub")));
  EXPECT_EQ(capture.count(el::Level::Error, "net.dl", "Status code 301"), 1u);
  EXPECT_TRUE(read_file(target) == partial);
}

TEST_F(Download, ContentRangeForAnotherOffset)
{
  dltest::range_server server;
  const std::string target = dir + "/partial.bin";
  const std::string partial = pattern(1000, 6);

  // Bytes for offset 0 in a partial answer would be appended at 1000: refused,
  // and the file stays as it was.
  write_file(target, partial);
  test::log_capture capture("net.dl:DEBUG");
  EXPECT_FALSE(tools::download(target, server.url("/wrong206")));
  EXPECT_EQ(capture.count(el::Level::Error, "net.dl",
                          "Unexpected Content-Range bytes 0-4999/5000 for a download resumed at 1000"),
            1u);
  EXPECT_TRUE(read_file(target) == partial);

  // A full answer restarts the file from zero, whatever Content-Range it carries.
  EXPECT_TRUE(tools::download(target, server.url("/wrong200")));
  EXPECT_EQ(capture.count(el::Level::Warning, "net.dl", "We did not get the requested range, downloading from start"),
            1u);
  const std::string body = read_file(target);
  // 5000 bytes and not 6000 show that the old 1000 were dropped before writing.
  ASSERT_EQ(body.size(), 5000u);
  // The expected byte follows from its position, for example 3 at index 0 and (36 * 7 + 3) % 251 =
  // 4 at index 36, so a shifted body is noticed.
  for (std::size_t i = 0; i < body.size(); ++i)
    ASSERT_EQ(static_cast<unsigned char>(body[i]), (i * 7 + 3) % 251) << i;
}

TEST_F(Download, NotEnoughSpace)
{
  const std::string mount_point = dir + "/small";
  httptest::run("mkdir -p '" + mount_point + "'");
  // Mounting needs privileges that a test run may lack, so a refusal skips the test.
  if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here";
  // Unmounts on every way out of the test, including a failed ASSERT. The inner block ends first,
  // so the objects in it are gone by the time the mount is released.
  struct unmount
  {
    std::string path;
    ~unmount() { umount(path.c_str()); }
  } unmount_at_end{mount_point};
  {
    dltest::nginx_server nginx;
    // One byte above 2 MiB shows the rounding: (2097153 + 1023) / 1024 = 2049 kB, where plain
    // division would give 2048.
    nginx.put("large.bin", pattern(2 * 1024 * 1024 + 1, 7));
    const std::string target = mount_point + "/large \"&\".bin";
    // statvfs needs an existing path, and an empty file leaves nothing to resume.
    write_file(target, "");
    struct statvfs fs;
    ASSERT_EQ(statvfs(target.c_str(), &fs), 0);
    // Widened before multiplying so the product is computed in 64 bits. f_bavail counts the blocks
    // open to unprivileged users, in units of f_frsize.
    const std::uint64_t available = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;

    test::log_capture capture("net.dl:DEBUG");
    EXPECT_FALSE(tools::download(target, nginx.http_url("large.bin")));
    // The log puts an & before each quote and each & in the file name, so the part \"&\" of the
    // name appears as &\"&&&\".
    EXPECT_EQ(capture.count(el::Level::Error, "net.dl",
                            "Not enough space to download 2049 kB to \"" + mount_point + "/large &\"&&&\".bin\" (" +
                                std::to_string((available + 1023) / 1024) + " kB available)"),
              1u);
    // The size is known from the answer's header, so the refusal comes before any body byte is
    // written.
    EXPECT_EQ(read_file(target), "");
  }
}

TEST_F(Download, CancelEndsASlowDownload)
{
  dltest::range_server server;
  const std::string target = dir + "/slow.bin";
  result r;
  // Atomic because the worker writes these values while the test thread is still polling them.
  std::atomic<std::uint64_t> seen{0};
  std::atomic<std::int64_t> length{0};
  const auto handle = start(target, server.url("/slow"), r,
                            [&](const std::string &, const std::string &, std::uint64_t received, std::int64_t total) {
                              seen = received;
                              length = total;
                              return true;
                            });
  // Waits up to 200 * 10 ms, about two seconds, for the first bytes, so that the cancel meets a
  // running transfer.
  for (int i = 0; i < 200 && seen == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(seen.load(), 0u);
  EXPECT_EQ(length.load(), 100000);
  EXPECT_FALSE(tools::download_finished(handle));
  // The error state is also true while the download still runs; it means "not succeeded so far"
  // and must be read together with download_finished.
  EXPECT_TRUE(tools::download_error(handle));

  test::log_capture capture("net.dl:DEBUG");
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_TRUE(tools::download_cancel(handle));
  // Cancel returns only once the worker has ended, and it must cut the slow transfer short instead
  // of waiting for the rest.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  EXPECT_TRUE(tools::download_finished(handle));
  EXPECT_TRUE(tools::download_error(handle));
  EXPECT_EQ(capture.count(el::Level::Debug, "net.dl", "Download cancelled"), 1u);
  // A cancelled download still reports through its callback, exactly once and as a failure.
  EXPECT_EQ(r.calls, 1);
  EXPECT_FALSE(r.success);
  // Nothing is deleted: what came stays for a later resume.
  EXPECT_GT(read_file(target).size(), 0u);
  // Repeating either call on an ended download is allowed and returns true at once.
  EXPECT_TRUE(tools::download_wait(handle));
  EXPECT_TRUE(tools::download_cancel(handle));
}

// A wait already joining the worker when a cancel comes: the cancel ends the
// download and both return, with one join between them.
TEST_F(Download, WaitAndCancelAtOnceOnOneHandle)
{
  dltest::range_server server;
  for (int round = 0; round < 3; ++round)
  {
    // A new name for each round, since a partial file left by the round before would turn this
    // download into a resume.
    const std::string target = dir + "/slow" + std::to_string(round) + ".bin";
    result r;
    std::atomic<bool> started{false};
    const auto handle = start(target, server.url("/slow"), r,
                              [&](const std::string &, const std::string &, std::uint64_t, std::int64_t) {
                                started = true;
                                return true;
                              });
    for (int i = 0; i < 200 && !started; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(started.load());
    std::atomic<int> ended{0};
    // Both threads run this same body with a different function. The catch is needed because an
    // exception leaving a thread's function would terminate the whole test program.
    const auto call = [&](bool (*end)(const tools::download_async_handle &)) {
      try
      {
        if (end(handle))
          ++ended;
      }
      catch (const std::exception &e)
      {
        ADD_FAILURE() << e.what();
      }
    };
    std::thread waiter(call, &tools::download_wait);
    // The first round lets the wait reach its join first; the others race.
    if (round == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread canceller(call, &tools::download_cancel);
    waiter.join();
    canceller.join();
    // Both calls must report success, whichever of them did the join.
    EXPECT_EQ(ended.load(), 2);
    EXPECT_TRUE(tools::download_finished(handle));
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.success);
  }
}

TEST_F(Download, UnknownLengthSkipsTheSpaceCheck)
{
  dltest::range_server server;
  result r;
  // Plain variables are enough here, as the test reads them only after the wait has seen the
  // worker end.
  std::int64_t length = 0;
  std::uint64_t last = 0;
  test::log_capture capture("net.dl:DEBUG");
  const auto handle = start(dir + "/close.bin", server.url("/close"), r,
                            [&](const std::string &, const std::string &, std::uint64_t received, std::int64_t total) {
                              length = total;
                              last = received;
                              return true;
                            });
  EXPECT_TRUE(tools::download_wait(handle));
  EXPECT_TRUE(r.success);
  // A total of -1 tells the progress callback that the server gave no length; the end of the
  // connection then marks the end of the file.
  EXPECT_EQ(length, -1);
  EXPECT_EQ(last, 5000u);
  EXPECT_EQ(read_file(dir + "/close.bin").size(), 5000u);
  EXPECT_EQ(capture.count(el::Level::Debug, "net.dl", "Download complete"), 1u);
}

TEST_F(Download, ProgressCanStopTheDownload)
{
  dltest::nginx_server nginx;
  nginx.put("p.bin", pattern(200000, 8));
  result r;
  // Returning false from the progress callback stops the transfer, and the outcome is the same as
  // for any failure: one callback without success and the error state set.
  const auto handle = start(dir + "/p.bin", nginx.http_url("p.bin"), r,
                            [](const std::string &, const std::string &, std::uint64_t, std::int64_t) { return false; });
  EXPECT_TRUE(tools::download_wait(handle));
  EXPECT_EQ(r.calls, 1);
  EXPECT_FALSE(r.success);
  EXPECT_TRUE(tools::download_error(handle));
}

TEST_F(Download, ThreadsAreNamedInOrder)
{
  dltest::nginx_server nginx;
  nginx.put("a.bin", "a");
  result first, second;
  // Waiting before the next start keeps the order fixed, so the two workers get neighbouring
  // numbers.
  tools::download_wait(start(dir + "/a1", nginx.http_url("a.bin"), first));
  tools::download_wait(start(dir + "/a2", nginx.http_url("a.bin"), second));
  // rfind with position 0 tests only the beginning of the name. It is an ASSERT because the number
  // is parsed from the third character on.
  ASSERT_EQ(first.thread_name.rfind("DL", 0), 0u) << first.thread_name;
  const int n = std::stoi(first.thread_name.substr(2));
  EXPECT_EQ(second.thread_name, "DL" + std::to_string(n + 1));
  EXPECT_TRUE(first.success && second.success);
  EXPECT_EQ(first.calls, 1);
}

TEST_F(Download, FailuresBeforeAnyAnswer)
{
  test::log_capture capture("net.dl:DEBUG");
  const std::string no_dir = dir + "/none/file";
  // The directory does not exist, so opening the file fails first and the address is never tried.
  EXPECT_FALSE(tools::download(no_dir, "http://127.0.0.1:1/x"));
  EXPECT_EQ(capture.count(el::Level::Error, "net.dl", "Failed to open file " + no_dir), 1u);

  // This URL parses but has an empty host, while the next one has a port above 65535 and is
  // refused as a whole; each has its own message.
  EXPECT_FALSE(tools::download(dir + "/f", "http:///x"));
  EXPECT_EQ(capture.count(el::Level::Error, "net.dl", "Failed to determine address from URL http:///x"), 1u);

  EXPECT_FALSE(tools::download(dir + "/f", "http://127.0.0.1:99999/x"));
  EXPECT_EQ(capture.count(el::Level::Error, "net.dl", "Failed to parse URL http://127.0.0.1:99999/x"), 1u);

  // The port was found free, so nothing should be listening there and the connection is refused.
  const std::string closed = "http://127.0.0.1:" + httptest::free_port() + "/x";
  EXPECT_FALSE(tools::download(dir + "/f", closed));
  EXPECT_EQ(capture.count(el::Level::Error, "net.dl", "Failed to connect to " + closed), 1u);

  // A default handle refers to no download. Each of the four calls must return false and log one
  // error, which makes the count of 4 below.
  const tools::download_async_handle none;
  EXPECT_FALSE(tools::download_finished(none));
  EXPECT_FALSE(tools::download_error(none));
  EXPECT_FALSE(tools::download_wait(none));
  EXPECT_FALSE(tools::download_cancel(none));
  EXPECT_EQ(capture.count(el::Level::Error, "net.dl", "NULL async download handle"), 4u);
}
}  // namespace
