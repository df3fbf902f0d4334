/*
 * Checks owner-only files, file locks, SHA-256 sums, file replacement and the standard folders
 * against a real file system. Tests that create files work in a scratch_dir of their own, and
 * outside programs such as stat, cat, flock and sha256sum give a second opinion on modes, locks
 * and digests. Inner braces end the life of a private file or a locker, so the checks after them
 * see the state its destructor left. The lock tests widen step by step: two lockers in one
 * process, a forked child, the flock command, and a thread racing against renames.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <cstring>
#include <fstream>

#include "common/file_util.h"
#include "hoxa/file_io_utils.h"
#include "crypto/hash.h"
#include "scratch_dir.h"

using test::quoted;
using test::read_file;
using test::write_file;
using test::run_command;

namespace
{
// Writes the high half of each byte first, so 0xba becomes "ba", the lower-case form that
// sha256sum prints.
std::string to_hex(const std::array<unsigned char, 32> &digest)
{
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : digest)
  {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}
}  // namespace

TEST(PrivateFile, OwnerOnlyForAnotherProcessAndGoneAfterRelease)
{
  test::scratch_dir dir;
  const std::string name = dir.file("login");
  {
    // The braces matter: the file has to vanish when its owner is destroyed, which is checked
    // right after them.
    tools::private_file file = tools::private_file::create(name);
    ASSERT_NE(file.handle(), nullptr);
    std::fputs("user:secret", file.handle());
    // The text sits in the stdio buffer until flushed; without this the cat below, being another
    // process, would read an empty file.
    std::fflush(file.handle());

    // Mode 400 lets even the owner only read. Writing through the handle still works because
    // permissions are checked when a file is opened, not at each write.
    EXPECT_EQ(run_command("stat -c %a " + quoted(name)), "400\n");
    EXPECT_EQ(run_command("cat " + quoted(name)), "user:secret");

    // Moving passes on the duty to delete as well. The source ends up with no handle and no name,
    // and the file has to stay, since its new owner is still alive.
    tools::private_file moved(std::move(file));
    EXPECT_EQ(file.handle(), nullptr);
    EXPECT_TRUE(file.name().empty());
    EXPECT_TRUE(boost::filesystem::exists(name));
  }
  EXPECT_FALSE(boost::filesystem::exists(name));
}

TEST(PrivateFile, ExistingNameOrLinkIsRefusedUnlessDropped)
{
  test::scratch_dir dir;
  const std::string name = dir.file("taken");
  write_file(name, "old");
  EXPECT_EQ(tools::private_file::create(name).handle(), nullptr);
  // A refused create must not have truncated the file on its way to failing.
  EXPECT_EQ(read_file(name), "old");

  const std::string target = dir.file("target");
  const std::string link = dir.file("link");
  // The link dangles: its target does not exist. An open that followed it would create the target,
  // which the check below would notice.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(tools::private_file::create(link).handle(), nullptr);
  EXPECT_FALSE(boost::filesystem::exists(target));

  // Kept in a named variable because a temporary would delete the file again at the end of the
  // statement.
  tools::private_file fresh = tools::private_file::drop_and_recreate(name);
  ASSERT_NE(fresh.handle(), nullptr);
  EXPECT_EQ(read_file(name), "");

  // A link is dropped itself; what it pointed at is not created.
  tools::private_file relinked = tools::private_file::drop_and_recreate(link);
  ASSERT_NE(relinked.handle(), nullptr);
  EXPECT_FALSE(boost::filesystem::is_symlink(link));
  EXPECT_FALSE(boost::filesystem::exists(target));
}

TEST(PrivateFile, MoveAssignReleasesTheOldFile)
{
  test::scratch_dir dir;
  tools::private_file first = tools::private_file::create(dir.file("a"));
  tools::private_file second = tools::private_file::create(dir.file("b"));
  // The assignment has two effects to check: "a", which first owned until now, is deleted, while
  // "b" survives under its new owner.
  first = std::move(second);
  EXPECT_FALSE(boost::filesystem::exists(dir.file("a")));
  EXPECT_TRUE(boost::filesystem::exists(dir.file("b")));
  EXPECT_EQ(first.name(), dir.file("b"));
  tools::private_file empty;
  EXPECT_EQ(empty.handle(), nullptr);
}

TEST(FileLocker, ExcludesOtherProcessesAndOtherLockers)
{
  test::scratch_dir dir;
  const std::string name = dir.file("wallet.keys");
  // With -n flock fails at once instead of waiting, so a held lock gives a non-zero status and not
  // a hanging test. When the lock is free, the status is that of true, which is 0.
  const std::string probe = "flock -n " + quoted(name) + " true";
  {
    tools::file_locker locker(name);
    ASSERT_TRUE(locker.locked());
    EXPECT_TRUE(boost::filesystem::exists(name));
    // Locking a name that does not exist creates the file, and nothing is written into it.
    EXPECT_EQ(boost::filesystem::file_size(name), 0u);

    // Starts at the value the check rejects, so a status that was never filled in fails the test.
    // The later probe starts at -1 for the same reason.
    int status = 0;
    run_command(probe, &status);
    EXPECT_NE(status, 0);

    // The lock excludes a second locker in the same process too. A classic fcntl record lock would
    // be granted here, because those belong to the process as a whole.
    tools::file_locker second(name);
    EXPECT_FALSE(second.locked());
  }
  int status = -1;
  run_command(probe, &status);
  EXPECT_EQ(status, 0);
  tools::file_locker again(name);
  EXPECT_TRUE(again.locked());
}

// The whole-file reader and writer take a lock of the same kind, so a held
// file is neither read nor overwritten, whoever holds it.
TEST(FileLocker, HeldFileIsNeitherReadNorWritten)
{
  test::scratch_dir dir;
  const std::string name = dir.file("wallet.keys");
  ASSERT_TRUE(hoxa::file_io_utils::save_string_to_file(name, "secret"));
  // A marker value: a refused load must leave the caller's string as it was.
  std::string text = "untouched";
  {
    tools::file_locker locker(name);
    ASSERT_TRUE(locker.locked());
    EXPECT_FALSE(hoxa::file_io_utils::save_string_to_file(name, "other"));
    EXPECT_FALSE(hoxa::file_io_utils::load_file_to_string(name, text));
    EXPECT_EQ(text, "untouched");
  }
  EXPECT_EQ(read_file(name), "secret");
  ASSERT_TRUE(hoxa::file_io_utils::load_file_to_string(name, text));
  EXPECT_EQ(text, "secret");
}

TEST(FileLocker, HeldByAnotherProcess)
{
  test::scratch_dir dir;
  const std::string name = dir.file("wallet.keys");
  ASSERT_TRUE(hoxa::file_io_utils::save_string_to_file(name, "secret"));
  // The child reports through ready whether it got the lock. Nothing is ever written to release;
  // closing its write end is the signal to quit.
  int ready[2], release[2];
  ASSERT_EQ(0, ::pipe(ready));
  ASSERT_EQ(0, ::pipe(release));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    ::close(ready[0]);
    ::close(release[1]);
    tools::file_locker locker(name);
    const char state = locker.locked() ? 'L' : 'N';
    if (::write(ready[1], &state, 1) != 1)
      _exit(2);
    char done;
    // Blocks, and so keeps the lock, until every write end of the pipe is closed. That is why the
    // child closed its own copy of release[1] first: otherwise end of file would never come.
    const ssize_t got = ::read(release[0], &done, 1);  // the parent closes its end
    // _exit runs no destructors, so the child does not delete the scratch folder it shares with
    // the parent. The lock goes when the kernel closes the child's descriptors.
    _exit(got == 0 ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char state = 0;
  // Waits until the child has tried for the lock, so the checks below cannot run too early. As the
  // parent closed its own write end, a child that dies gives end of file here and not a hang.
  ASSERT_EQ(1, ::read(ready[0], &state, 1));
  ::close(ready[0]);
  EXPECT_EQ(state, 'L');

  std::string text = "untouched";
  EXPECT_FALSE(hoxa::file_io_utils::save_string_to_file(name, "other"));
  EXPECT_FALSE(hoxa::file_io_utils::load_file_to_string(name, text));
  EXPECT_EQ(text, "untouched");
  tools::file_locker second(name);
  EXPECT_FALSE(second.locked());

  ::close(release[1]);
  int status = 0;
  // Only once the child has been reaped are its descriptors surely closed, so loading and saving
  // are tried after this point.
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(hoxa::file_io_utils::load_file_to_string(name, text));
  EXPECT_EQ(text, "secret");
  EXPECT_TRUE(hoxa::file_io_utils::save_string_to_file(name, "other"));
}

// A reader and a locker exclude each other too; two readers do not.
TEST(FileLocker, ReaderHeldByTheFlockCommand)
{
  test::scratch_dir dir;
  const std::string name = dir.file("wallet.keys");
  ASSERT_TRUE(hoxa::file_io_utils::save_string_to_file(name, "secret"));
  std::string text;
  // Held shared by another process: reading still works, writing does not.
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // The shell starts only when flock has the shared lock, so "held" proves it is taken. After
  // that, cat blocks on the fifo and keeps the lock in place until somebody opens the fifo for
  // writing.
  const std::string holder = "flock -s " + quoted(name) + " sh -c 'echo held; cat " + quoted(fifo) + " >/dev/null'";
  FILE *proc = ::popen(holder.c_str(), "r");
  ASSERT_NE(proc, nullptr);
  char line[16] = {0};
  ASSERT_NE(std::fgets(line, sizeof(line), proc), nullptr);
  EXPECT_TRUE(hoxa::file_io_utils::load_file_to_string(name, text));
  EXPECT_EQ(text, "secret");
  EXPECT_FALSE(hoxa::file_io_utils::save_string_to_file(name, "other"));
  EXPECT_FALSE(tools::file_locker(name).locked());
  {
    // Opening the fifo lets cat go on and closing it gives end of file, so the holder exits.
    // pclose waits for that, and only then must writing work again.
    std::ofstream unblock(fifo);
  }
  EXPECT_EQ(0, ::pclose(proc));
  EXPECT_TRUE(hoxa::file_io_utils::save_string_to_file(name, "other"));
}

// A writer renames a locked copy over the file and then lets the old lock
// go; a locker racing it must never count a lock won on the replaced inode.
TEST(FileLocker, LockOnAReplacedFileDoesNotCount)
{
  test::scratch_dir dir;
  const std::string name = dir.file("wallet.keys");
  const std::string fresh = dir.file("wallet.keys.new");
  // Held through a pointer so that the loop can exchange one lock for the next.
  auto held = std::make_unique<tools::file_locker>(name);
  ASSERT_TRUE(held->locked());
  std::atomic<bool> done{false};
  std::atomic<int> stolen{0};
  // Tries for the lock without pause; a single success means that a moment existed when the name
  // could be locked.
  std::thread racer([&] {
    while (!done)
      if (tools::file_locker(name).locked())
        ++stolen;
  });
  for (int i = 0; i < 3000; ++i)
  {
    // The previous rename took the name away, so each round locks a newly created file.
    auto next = std::make_unique<tools::file_locker>(fresh);
    ASSERT_TRUE(next->locked());
    ASSERT_EQ(::rename(fresh.c_str(), name.c_str()), 0);
    // Releases the old lock only now, when the name already leads to a locked file. With this
    // before the rename, the file under the name would be free for a moment and the racer could
    // rightly win.
    held = std::move(next);
  }
  // Has to come before join, since the racer loops until it sees this.
  done = true;
  racer.join();
  EXPECT_EQ(stolen.load(), 0);
}

TEST(FileLocker, UnopenableFileHoldsNothing)
{
  tools::file_locker locker("/nonexistent-dir-for-lock/x");
  EXPECT_FALSE(locker.locked());
}

TEST(Sha256Sum, FilesMatchCoreutils)
{
  test::scratch_dir dir;
  // Covers the empty file, one byte either side of 4096, where reading in blocks could slip, and a
  // file of ten million bytes.
  for (std::size_t size : {0u, 4095u, 4096u, 4097u, 10000000u})
  {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    // A xorshift generator never leaves zero, so the seed must not be zero. It depends on the size
    // alone, so a failing run can be repeated exactly.
    std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(size);
    for (char &c : content)
    {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    const std::string name = dir.file("f" + std::to_string(size));
    write_file(name, content);

    std::array<unsigned char, 32> from_file{}, from_buffer{};
    ASSERT_TRUE(tools::sha256sum(name, from_file));
    ASSERT_TRUE(tools::sha256sum(reinterpret_cast<const std::uint8_t *>(content.data()), content.size(),
                                 from_buffer));
    EXPECT_EQ(from_file, from_buffer);
    // The output is 64 hex digits followed by the file name, so only the digits are kept.
    const std::string expected = run_command("sha256sum " + quoted(name)).substr(0, 64);
    EXPECT_EQ(to_hex(from_file), expected);
  }
}

TEST(Sha256Sum, KnownDigestAndMissingFile)
{
  std::array<unsigned char, 32> digest{};
  ASSERT_TRUE(tools::sha256sum(reinterpret_cast<const std::uint8_t *>("abc"), 3, digest));
  EXPECT_EQ(to_hex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The failed call must also leave digest alone: the comparison below still expects the sum of
  // "abc" in it.
  EXPECT_FALSE(tools::sha256sum(std::string("/nonexistent/file"), digest));

  test::scratch_dir dir;
  write_file(dir.file("abc"), "abc");
  crypto::hash hash;
  ASSERT_TRUE(tools::sha256sum(dir.file("abc"), hash));
  EXPECT_EQ(std::memcmp(&hash, digest.data(), 32), 0);
  write_file(dir.file("empty"), "");
  ASSERT_TRUE(tools::sha256sum(dir.file("empty"), hash));
  // A null pointer with length 0 is valid input and gives the same digest as an empty file.
  ASSERT_TRUE(tools::sha256sum(nullptr, 0, digest));
  EXPECT_EQ(std::memcmp(&hash, digest.data(), 32), 0);
  EXPECT_EQ(to_hex(digest), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(FileOps, ReplaceAndCopy)
{
  test::scratch_dir dir;
  const std::string from = dir.file("new"), to = dir.file("old");
  write_file(from, "fresh");
  write_file(to, "stale");
  // A read-only target must not stop the replacement: a rename needs write permission on the
  // folder, not on the file.
  ASSERT_EQ(chmod(to.c_str(), 0400), 0);
  // The result is an error code, so false means success.
  EXPECT_FALSE(tools::replace_file(from, to));
  EXPECT_EQ(read_file(to), "fresh");
  EXPECT_FALSE(boost::filesystem::exists(from));
  EXPECT_EQ(tools::replace_file(from, to), std::errc::no_such_file_or_directory);

  const std::string copy = dir.file("copy");
  // Longer than the source, so a copy that failed to truncate would leave old text at the end.
  write_file(copy, "something longer than fresh");
  tools::copy_file(to, copy);
  EXPECT_EQ(read_file(copy), "fresh");
  // copy_file reports failure by throwing, where replace_file returns a code.
  EXPECT_THROW(tools::copy_file(dir.file("missing"), copy), boost::filesystem::filesystem_error);
}

TEST(FileOps, CreateDirectories)
{
  test::scratch_dir dir;
  // A folder that already exists counts as success; a plain file in its place, as at the end, does
  // not.
  EXPECT_TRUE(tools::create_directories_if_necessary(dir.path()));
  EXPECT_TRUE(tools::create_directories_if_necessary(dir.file("a/b/c")));
  EXPECT_TRUE(boost::filesystem::is_directory(dir.file("a/b/c")));
  write_file(dir.file("plain"), "x");
  EXPECT_FALSE(tools::create_directories_if_necessary(dir.file("plain")));
}

TEST(SpecialFolders, FollowHomeAndXdg)
{
  test::scratch_dir dir;
  test::scoped_env home("HOME", dir.path().c_str());
  // A null value unsets the variable, so the settings of the person running the tests do not leak
  // in.
  test::scoped_env data("XDG_DATA_HOME", nullptr);
  test::scoped_env config("XDG_CONFIG_HOME", nullptr);

  EXPECT_EQ(tools::get_special_folder_path(tools::folder_profile, false), dir.path());
  EXPECT_EQ(tools::get_special_folder_path(tools::folder_appdata, false), dir.path() + "/.config");
  EXPECT_EQ(tools::get_default_data_dir(), dir.path() + "/.local/share/vorn-htp-regtest");
  // Asking for the data directory has also created its parent folder.
  EXPECT_TRUE(boost::filesystem::is_directory(dir.path() + "/.local/share"));
  EXPECT_EQ(tools::get_special_folder_path(0x7fff, false), "");

  const std::string xdg = dir.file("xdg");
  test::scoped_env data_set("XDG_DATA_HOME", xdg.c_str());
  EXPECT_EQ(tools::get_default_data_dir(), xdg + "/vorn-htp-regtest");
  // A relative path is ignored and the folder under HOME is used again.
  test::scoped_env data_relative("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(tools::get_default_data_dir(), dir.path() + "/.local/share/vorn-htp-regtest");
}

TEST(SpecialFolders, DataDirIsNeverTheRoot)
{
  test::scoped_env data("XDG_DATA_HOME", nullptr);
  // Without a usable HOME the folder falls back to the account's own home,
  // which is the person's running the tests: what it makes there goes again.
  std::vector<std::string> made;
  // Notes only folders that do not exist yet, the inner one first, so that the loop at the end can
  // remove the child before its parent. As rmdir removes only empty folders, one that has gained
  // contents stays.
  if (const passwd *account = getpwuid(getuid()); account != nullptr && account->pw_dir[0] == '/')
    for (const std::string &below : {std::string("/.local/share"), std::string("/.local")})
    {
      struct stat st;
      if (::stat((account->pw_dir + below).c_str(), &st) != 0)
        made.push_back(account->pw_dir + below);
    }
  for (const char *home : {"", "relative"})
  {
    SCOPED_TRACE(home);
    test::scoped_env set_home("HOME", home);
    const std::string data_dir = tools::get_default_data_dir();
    EXPECT_NE(data_dir, "/vorn-htp-regtest");
    // Searching backwards from position 0 can match only at the start, so this refuses every path
    // that begins with the folder name directly under the root.
    EXPECT_NE(data_dir.rfind("/vorn-htp-regtest", 0), 0u);
  }
  for (const std::string &folder : made)
    ::rmdir(folder.c_str());
}
