// Cost of a log statement: refused by the lock-free level test, refused by a
// category rule, written as a full line to the log file; next to a raw
// write(2) of the same bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "hoxa/mlog.h"
#include "logging/log.h"
#include "logging/loggers.h"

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
