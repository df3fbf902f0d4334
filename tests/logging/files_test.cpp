/*
 * Checks how logger settings turn into file streams: sharing by name, rolling at a size limit,
 * failed opens, file names with dates, and the size a stream keeps of itself. Hand-built loggers
 * receive a local LogStreamsReferenceMap, declared before them so that it outlives them. Rolling
 * is triggered by calling validateFileRolling with a callback, which receives the file's name and
 * size and may move the file before the stream is reopened. Further tests cover the conversion of
 * setting text into typed values.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "log_test_util.h"
#include "logging/configurations.h"
#include "logging/log_format.h"
#include "logging/logger.h"
#include "logging/loggers.h"
#include "logging/storage.h"

using el::ConfigurationType;
using el::Configurations;
using el::Level;

namespace
{
// Defaults go in first so that the two later calls override them at every real level; their false
// argument leaves the Global entries at the default.
Configurations fileSettings(const std::string &path, const char *maxSize = "0")
{
  Configurations conf;
  conf.setToDefault();
  conf.setGlobally(ConfigurationType::Filename, path, false);
  conf.setGlobally(ConfigurationType::MaxLogFileSize, maxSize, false);
  return conf;
}

// Records each callback call in order. The name is copied into a std::string, so it stays valid
// after the callback returns.
struct Rolled
{
  std::vector<std::pair<std::string, std::size_t>> calls;
};

TEST(LogFiles, OneStreamPerFileName)
{
  log_test::TempDir dir;
  const std::string path = dir.file("shared.log");
  el::base::LogStreamsReferenceMap streams;
  el::Logger a("a", fileSettings(path), &streams);
  el::Logger b("b", fileSettings(path), &streams);
  el::base::utils::FileStream *stream = a.typedConfigurations()->fileStream(Level::Info);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream, a.typedConfigurations()->fileStream(Level::Debug));
  EXPECT_EQ(stream, b.typedConfigurations()->fileStream(Level::Error));
  EXPECT_EQ(streams.size(), 1u);
  *a.typedConfigurations()->fileStream(Level::Info) << "from a\n";
  *b.typedConfigurations()->fileStream(Level::Info) << "from b\n";
  // Flushing through a also writes b's line, because both loggers hold the same stream.
  a.flush();
  EXPECT_EQ(log_test::readFile(path), "from a\nfrom b\n");
}

TEST(LogFiles, RollingThroughTheCallback)
{
  log_test::TempDir dir;
  const std::string path = dir.file("roll.log");
  el::base::LogStreamsReferenceMap streams;
  el::Logger a("a", fileSettings(path, "100"), &streams);
  el::Logger b("b", fileSettings(path, "100"), &streams);
  auto *stream = a.typedConfigurations()->fileStream(Level::Info);
  *stream << std::string(99, 'x');
  Rolled rolled;
  auto callback = [&](const char *name, std::size_t size) {
    rolled.calls.emplace_back(name, size);
    std::rename(name, (std::string(name) + ".old").c_str());
  };
  // 99 bytes are below the limit of 100, so nothing may happen yet. Two more make 101, the size
  // the callback is then given.
  EXPECT_FALSE(a.typedConfigurations()->validateFileRolling(Level::Info, callback));
  *stream << "yz";
  EXPECT_TRUE(a.typedConfigurations()->validateFileRolling(Level::Info, callback));
  ASSERT_EQ(rolled.calls.size(), 1u);
  EXPECT_EQ(rolled.calls[0].first, path);
  EXPECT_EQ(rolled.calls[0].second, 101u);
  EXPECT_EQ(log_test::readFile(path + ".old"), std::string(99, 'x') + "yz");
  // The reopened stream is shared: both loggers now write the new file.
  *b.typedConfigurations()->fileStream(Level::Warning) << "after\n";
  b.flush();
  EXPECT_EQ(log_test::readFile(path), "after\n");
}

TEST(LogFiles, RollingNeverLosesWhatTheCallbackCouldNotMove)
{
  log_test::TempDir dir;
  const std::string path = dir.file("kept.log");
  el::base::LogStreamsReferenceMap streams;
  // 12 bytes pass the limit of 10, but this callback leaves the file where it is. Reopening must
  // therefore append, and "!" has to land after the old text.
  el::Logger logger("a", fileSettings(path, "10"), &streams);
  auto *stream = logger.typedConfigurations()->fileStream(Level::Info);
  *stream << "0123456789AB";
  int calls = 0;
  EXPECT_TRUE(logger.typedConfigurations()->validateFileRolling(Level::Info, [&](const char *, std::size_t) { ++calls; }));
  EXPECT_EQ(calls, 1);
  *stream << "!";
  stream->flush();
  EXPECT_EQ(log_test::readFile(path), "0123456789AB!");
}

TEST(LogFiles, FullFileAtConfigurationKeepsItsContent)
{
  log_test::TempDir dir;
  const std::string path = dir.file("full.log");
  // The file is already over the limit of 20 before the logger exists. Configuring must neither
  // truncate nor move it when no callback is set.
  log_test::writeFile(path, std::string(50, 'o'));
  el::base::LogStreamsReferenceMap streams;
  el::Logger logger("a", fileSettings(path, "20"), &streams);
  logger.flush();
  EXPECT_EQ(log_test::readFile(path), std::string(50, 'o'));
}

TEST(LogFiles, NullDeviceIsNeverRolled)
{
  el::base::LogStreamsReferenceMap streams;
  // The ten bytes written below would pass the limit of 1 on an ordinary file, so it is the device
  // itself that must prevent rolling.
  el::Logger logger("a", fileSettings("/dev/null", "1"), &streams);
  auto *stream = logger.typedConfigurations()->fileStream(Level::Info);
  ASSERT_NE(stream, nullptr);
  *stream << "some bytes";
  int calls = 0;
  EXPECT_FALSE(logger.typedConfigurations()->validateFileRolling(Level::Info, [&](const char *, std::size_t) { ++calls; }));
  EXPECT_EQ(calls, 0);
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  // Confirms that the path is still a character device and was not replaced by a regular file.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(LogFiles, FailedStreamIsRetriedNotRolled)
{
  log_test::TempDir dir;
  const std::string path = dir.file("failed.log");
  el::base::LogStreamsReferenceMap streams;
  el::Logger logger("a", fileSettings(path, "5"), &streams);
  auto *stream = logger.typedConfigurations()->fileStream(Level::Info);
  // Simulates a write failure. The next check must reopen the stream instead of treating it as
  // full, and still return false. Later rounds then see a healthy, empty file.
  stream->setstate(std::ios::badbit);
  int calls = 0;
  auto callback = [&](const char *, std::size_t) { ++calls; };
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(logger.typedConfigurations()->validateFileRolling(Level::Info, callback));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(stream->good());
  *stream << "ok";
  // Pushes the buffer out, so the comparison shows that the recovered stream really writes to the
  // file.
  stream->flush();
  EXPECT_EQ(log_test::readFile(path), "ok");
}

TEST(LogFiles, UnopenableFileSwitchesOnlyItsLevelOff)
{
  log_test::TempDir dir;
  ::chmod(dir.path().c_str(), 0500);
  Configurations conf = fileSettings("", "0");
  // The directory is read-only while the logger is built, so "sub" cannot be created in it.
  conf.set(Level::Error, ConfigurationType::Filename, dir.file("sub/x.log"));
  // /proc/version is a file, so no path can exist beneath it, whoever runs the test.
  conf.set(Level::Info, ConfigurationType::Filename, "/proc/version/x.log");
  el::base::LogStreamsReferenceMap streams;
  el::Logger logger("a", conf, &streams);
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_FALSE(logger.typedConfigurations()->toFile(Level::Info));
  EXPECT_TRUE(logger.typedConfigurations()->toFile(Level::Debug));
  // Root ignores the directory's permission bits and could create the file, so the Error level is
  // checked for other users only.
  if (::geteuid() != 0)
  {
    EXPECT_FALSE(logger.typedConfigurations()->toFile(Level::Error));
  }
}

TEST(LogFiles, NamesDirectoriesAndDateTime)
{
  log_test::TempDir dir;
  el::base::utils::DateTime::setClock(&log_test::fixedClock);
  Configurations conf = fileSettings("", "0");
  // The directories a and b do not exist yet and have to be made when the file is opened.
  conf.set(Level::Info, ConfigurationType::Filename, dir.file("a/b/log-%datetime{%Y%M%d}.txt"));
  // Without a format in braces, %datetime gives 2025-03-05_17-04, which has no colon or blank in
  // it.
  conf.set(Level::Debug, ConfigurationType::Filename, dir.file("plain-%datetime.txt"));
  // A doubled percent sign turns the substitution off, and the name keeps both signs as written.
  conf.set(Level::Error, ConfigurationType::Filename, dir.file("kept-%%datetime.txt"));
  el::base::LogStreamsReferenceMap streams;
  el::Logger logger("a", conf, &streams);
  // The names were worked out while the logger was being built, so the real clock can return
  // before they are checked.
  el::base::utils::DateTime::setClock(nullptr);
  EXPECT_EQ(logger.typedConfigurations()->filename(Level::Info), dir.file("a/b/log-20250305.txt"));
  EXPECT_TRUE(el::base::utils::File::pathExists(dir.file("a/b/log-20250305.txt").c_str(), true));
  EXPECT_EQ(logger.typedConfigurations()->filename(Level::Debug), dir.file("plain-2025-03-05_17-04.txt"));
  EXPECT_EQ(logger.typedConfigurations()->filename(Level::Error), dir.file("kept-%%datetime.txt"));
}

TEST(TypedSettings, BooleansNumbersAndFallbacks)
{
  Configurations conf;
  // The first Enabled entry, so it also serves as the Global value. Info has no entry of its own
  // and therefore reads false.
  conf.set(Level::Debug, ConfigurationType::Enabled, "false");
  // This spelling with a capital T reads as false, whereas the 1 below is accepted despite the
  // blanks around it.
  conf.set(Level::Info, ConfigurationType::ToStandardOutput, "True");
  conf.set(Level::Warning, ConfigurationType::ToStandardOutput, " 1 ");
  // 9 is not an accepted width, so the result is 3.
  conf.set(Level::Info, ConfigurationType::SubsecondPrecision, "9");
  conf.set(Level::Info, ConfigurationType::LogFlushThreshold, "3");
  // A unit suffix makes the whole value invalid: it is reported on stderr and read as 0.
  conf.set(Level::Info, ConfigurationType::MaxLogFileSize, "10MB");
  conf.set(Level::Info, ConfigurationType::Format, "%msg");
  el::base::LogStreamsReferenceMap streams;
  ::testing::internal::CaptureStderr();
  el::base::TypedConfigurations typed(&conf, &streams);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "ASSERTION FAILURE FROM VANTORELL (LINE: 1848) [valid] WITH MESSAGE \"Configuration value not a "
                 "valid integer [10MB]\"\n");
  // The first value stored for a kind becomes its Global value.
  EXPECT_FALSE(typed.enabled(Level::Info));
  EXPECT_FALSE(typed.toStandardOutput(Level::Info));
  EXPECT_TRUE(typed.toStandardOutput(Level::Warning));
  EXPECT_EQ(typed.subsecondPrecision(Level::Info).m_width, 3);
  // Trace has no threshold of its own and takes Info's 3 through the Global value.
  EXPECT_EQ(typed.logFlushThreshold(Level::Trace), 3u);
  EXPECT_EQ(typed.maxLogFileSize(Level::Info), 0u);
  // No Filename was set, so there is no stream, and asking for the name throws.
  EXPECT_EQ(typed.fileStream(Level::Info), nullptr);
  EXPECT_THROW(typed.filename(Level::Info), std::out_of_range);
}

TEST(TypedSettings, LargeSizesAreReadWhole)
{
  Configurations conf;
  conf.set(Level::Info, ConfigurationType::MaxLogFileSize, "104850000");
  // Too large for 32 bits, so it would change if it passed through a narrower type. The longer
  // value below does not fit size_t either and is held at its maximum.
  conf.set(Level::Error, ConfigurationType::MaxLogFileSize, "6000000000");
  conf.set(Level::Debug, ConfigurationType::MaxLogFileSize, "99999999999999999999999");
  // This is 2 to the power 32, plus 6. Cut to 32 bits it would look like a valid 6; read whole it
  // is out of range, and the result is 3.
  conf.set(Level::Info, ConfigurationType::SubsecondPrecision, "4294967302");
  el::base::LogStreamsReferenceMap streams;
  el::base::TypedConfigurations typed(&conf, &streams);
  EXPECT_EQ(typed.maxLogFileSize(Level::Info), 104850000u);
  EXPECT_EQ(typed.maxLogFileSize(Level::Error), 6000000000u);
  EXPECT_EQ(typed.maxLogFileSize(Level::Debug), std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(typed.subsecondPrecision(Level::Info).m_width, 3);
}

TEST(TypedSettings, FlushThresholdCountsPerLevel)
{
  Configurations conf = fileSettings("/dev/null");
  conf.setGlobally(ConfigurationType::LogFlushThreshold, "3", true);
  el::base::LogStreamsReferenceMap streams;
  el::Logger logger("a", conf, &streams);
  EXPECT_FALSE(logger.isFlushNeeded(Level::Info));
  // Debug has its own counter. Info is asked at counts 1, 2 and 3 and reports true at the third; a
  // counter shared with Debug would have done so one call earlier.
  EXPECT_FALSE(logger.isFlushNeeded(Level::Debug));
  EXPECT_FALSE(logger.isFlushNeeded(Level::Info));
  EXPECT_TRUE(logger.isFlushNeeded(Level::Info));
  logger.flush(Level::Info, nullptr);
  // Flushing a level sets its count back, so this call is the first of three again.
  EXPECT_FALSE(logger.isFlushNeeded(Level::Info));
}

TEST(Loggers, ReconfigureAndIds)
{
  Configurations conf;
  conf.setToDefault();
  el::base::LogStreamsReferenceMap streams;
  el::Logger logger("wallet.wallet2", conf, &streams);
  // The level and logger name are filled in when the format is stored; %datetime and %msg stay to
  // be replaced for each record.
  EXPECT_EQ(logger.typedConfigurations()->logFormat(Level::Info).format(), "%datetime INFO [wallet.wallet2] %msg");
  EXPECT_TRUE(el::Logger::isValidId("wallet.wallet2"));
  EXPECT_TRUE(el::Logger::isValidId(""));
  EXPECT_FALSE(el::Logger::isValidId("wallet rpc"));
  EXPECT_FALSE(el::Logger::isValidId("a:b"));

  el::Logger *registered = el::Loggers::reconfigureLogger("reconf.test", ConfigurationType::Format, "%level|%msg");
  ASSERT_NE(registered, nullptr);
  for (Level level : el::kRealLevels)
    EXPECT_EQ(registered->typedConfigurations()->logFormat(level).userFormat(), "%level|%msg");

  el::Logger copy(logger);
  EXPECT_EQ(copy.id(), "wallet.wallet2");
  // The copy builds its own typed settings instead of pointing at those of the original.
  EXPECT_NE(copy.typedConfigurations(), logger.typedConfigurations());
}
}  // namespace

TEST(LogFiles, SizeIsKeptInMemoryAndRollsAtTheExactLimit)
{
  log_test::TempDir dir;
  const std::string path = dir.file("exact.log");
  // These 40 bytes exist before the stream opens and have to count towards the limit.
  log_test::writeFile(path, std::string(40, 'o'));
  el::base::LogStreamsReferenceMap streams;
  el::Logger logger("a", fileSettings(path, "100"), &streams);
  auto *stream = logger.typedConfigurations()->fileStream(Level::Info);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->size(), 40u); // found once on opening
  int calls = 0;
  std::size_t rolledSize = 0;
  auto callback = [&](const char *name, std::size_t size) {
    ++calls;
    rolledSize = size;
    std::rename(name, (std::string(name) + ".old").c_str());
  };
  // Buffered and written bytes both count; one byte short of the limit keeps the file.
  *stream << std::string(30, 'a');
  stream->flush();
  *stream << std::string(29, 'b');
  // 40 found on opening, 30 flushed and 29 still buffered make 99.
  EXPECT_EQ(stream->size(), 99u);
  EXPECT_FALSE(logger.typedConfigurations()->validateFileRolling(Level::Info, callback));
  *stream << "c";
  // The one byte added brings the size to exactly 100, so reaching the limit is enough to roll.
  EXPECT_TRUE(logger.typedConfigurations()->validateFileRolling(Level::Info, callback));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(rolledSize, 100u);
  EXPECT_EQ(log_test::readFile(path + ".old"), std::string(40, 'o') + std::string(30, 'a') + std::string(29, 'b') + "c");
  // The count starts again from the new, empty file.
  EXPECT_EQ(stream->size(), 0u);
  EXPECT_EQ(log_test::readFile(path), "");
}

TEST(LogFiles, LinesLargerThanTheBufferAreWrittenWholeAndInOrder)
{
  log_test::TempDir dir;
  const std::string path = dir.file("large.log");
  el::base::LogStreamsReferenceMap streams;
  el::Logger logger("a", fileSettings(path), &streams);
  auto *stream = logger.typedConfigurations()->fileStream(Level::Info);
  std::string want;
  // The lengths sit just below, at and above 4096, with one far larger and short ones in between,
  // so a large piece can meet a partly filled buffer. Each length gives a different fill letter,
  // so a lost or misplaced piece would show in the comparison.
  for (std::size_t len : {10u, 4095u, 4096u, 4097u, 1u, 20000u, 3u})
  {
    const std::string piece(len, static_cast<char>('a' + len % 26));
    stream->write(piece.data(), static_cast<std::streamsize>(piece.size()));
    want += piece;
  }
  // Checked before the flush, so the size has to include bytes that are still buffered.
  EXPECT_EQ(stream->size(), want.size());
  stream->flush();
  EXPECT_TRUE(stream->good());
  EXPECT_EQ(log_test::readFile(path), want);
}

TEST(LogFiles, WritingAfterCloseFailsAndReopeningAppends)
{
  log_test::TempDir dir;
  const std::string path = dir.file("closed.log");
  // Opened directly, without a logger, so that close and open can be called on the stream itself.
  el::base::utils::FileStream stream(path, std::ios::out | std::ios::app | std::ios::ate);
  ASSERT_TRUE(stream.is_open());
  stream << "one\n";
  stream.close();
  EXPECT_EQ(log_test::readFile(path), "one\n");
  stream << "lost";
  stream.flush();
  // Text written to a closed stream is discarded, and the failure shows in the stream's state.
  EXPECT_TRUE(stream.bad());
  stream.open(path, std::ios::out | std::ios::app | std::ios::ate);
  EXPECT_TRUE(stream.good());
  // Reopening cleared the error and found the 4 bytes of "one\n". With app set, the next line goes
  // after them.
  EXPECT_EQ(stream.size(), 4u);
  stream << "two\n";
  stream.close();
  EXPECT_EQ(log_test::readFile(path), "one\ntwo\n");
}
