// Cost of a log statement: refused by the lock-free level test, refused by a
// category rule, written as a full line to the log file; next to a raw
// write(2) of the same bytes, and paired with snprintf + fwrite of the same
// text (a buffered writer is the fair floor for a buffered logger).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "hoxa/mlog.h"
#include "logging/log.h"
#include "logging/loggers.h"
#include "paired.h"

namespace
{
class ScratchDir
{
public:
  ScratchDir()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~ScratchDir()
  {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  std::string file(const char *name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

void configure(const ScratchDir &dir)
{
  ::unsetenv("OSTREL_LOGS");
  ::unsetenv("OSTREL_LOG_FORMAT");
  mlog_configure(dir.file("bench.log"), false);
}

void BM_RefusedByLevel(benchmark::State &state)
{
  ScratchDir dir;
  configure(dir);
  el::Loggers::setCategories("*:WARNING", true);
  int i = 0;
  for (auto _ : state)
    MLOG_DEBUG("wallet.bench", "value " << ++i);
  benchmark::DoNotOptimize(i);
}
BENCHMARK(BM_RefusedByLevel);

void BM_RefusedByRule(benchmark::State &state)
{
  ScratchDir dir;
  configure(dir);
  // A Trace rule elsewhere: the lock-free test passes, the category's cached
  // rule refuses.
  el::Loggers::setCategories("*:WARNING,other:TRACE", true);
  int i = 0;
  for (auto _ : state)
    MLOG_DEBUG("wallet.bench", "value " << ++i);
  benchmark::DoNotOptimize(i);
}
BENCHMARK(BM_RefusedByRule);

void BM_WrittenLine(benchmark::State &state)
{
  ScratchDir dir;
  configure(dir);
  el::Loggers::setCategories("*:WARNING", true);
  int i = 0;
  for (auto _ : state)
    MLOG_WARNING("wallet.bench", "value " << ++i);
}
BENCHMARK(BM_WrittenLine);

// The anchor renders the same fields the service's format puts in a line.
// With `flushEach` it also flushes every line, as the logger does at its
// default flush threshold, so both make one write(2) per line.
void writtenLineVsStdio(benchmark::State &state, bool flushEach)
{
  ScratchDir dir;
  configure(dir);
  el::Loggers::setCategories("*:WARNING", true);
  FILE *f = std::fopen(dir.file("stdio.log").c_str(), "a");
  int i = 0, j = 0;
  vorn_bench::paired(
      state, 16, [&] { MLOG_WARNING("wallet.bench", "value " << ++i); },
      [&] {
        std::time_t now = std::time(nullptr);
        std::tm tm;
        ::localtime_r(&now, &tm);
        char text[256];
        const int n = std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d.%03d\t%d\t%s\t%s\t%s:%d\tvalue %d\n",
                                    tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 123,
                                    7424, "WARNING", "wallet.bench", __FILE__, __LINE__, ++j);
        std::fwrite(text, 1, static_cast<std::size_t>(n), f);
        if (flushEach)
          std::fflush(f);
      });
  std::fclose(f);
}

void BM_WrittenLine_VsSnprintfFwrite(benchmark::State &state)
{
  writtenLineVsStdio(state, false);
}
BENCHMARK(BM_WrittenLine_VsSnprintfFwrite)->UseManualTime();

void BM_WrittenLine_VsSnprintfFwriteFlushed(benchmark::State &state)
{
  writtenLineVsStdio(state, true);
}
BENCHMARK(BM_WrittenLine_VsSnprintfFwriteFlushed)->UseManualTime();

// The floor of the system call alone, not of a logger.
void BM_RawWrite(benchmark::State &state)
{
  ScratchDir dir;
  const int fd = ::open(dir.file("raw.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // A line as the service's format renders it.
  const std::string line = "2025-03-05 17:04:09.123\t7424\tWARNING\twallet.bench\tbench/logging/logging_bench.cpp:75"
                           "\tvalue 123456\n";
  for (auto _ : state)
    benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
  ::close(fd);
}
BENCHMARK(BM_RawWrite);
}  // namespace
