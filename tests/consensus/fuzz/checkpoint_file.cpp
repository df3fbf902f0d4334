// The checkpoint hash file is JSON anyone may hand the node. Whatever it
// holds, loading never crashes; a file that loads adds exactly its lines
// above height zero, and loading it again changes nothing. The same text also
// goes through the difficulty reader.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "checkpoints/checkpoints.h"
#include "cryptonote_basic/cryptonote_basic_impl.h"
#include "hoxa/serialization/keyvalue_serialization.h"
#include "logging/loggers.h"

namespace
{
struct line_text
{
  std::uint64_t height = 0;
  std::string hash;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(height)
    HOXA_KV(hash)
  HOXA_KV_MAP_END
};

struct file_text
{
  std::vector<line_text> hashlines;
  HOXA_KV_MAP_BEGIN
    HOXA_KV(hashlines)
  HOXA_KV_MAP_END
};

void check(bool condition)
{
  if (!condition)
    std::abort();
}

// One scratch file per process, removed at exit.
struct Scratch
{
  std::string path;
  Scratch()
  {
    char name[] = "/tmp/vorn-checkpoint-fuzz-XXXXXX";
    const int fd = ::mkstemp(name);
    check(fd >= 0);
    ::close(fd);
    path = name;
  }
  ~Scratch() { std::remove(path.c_str()); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool quiet = (el::Loggers::setCategories("*:FATAL"), true);
  (void)quiet;
  static Scratch scratch;
  const std::string text(reinterpret_cast<const char *>(data), size);

  cryptonote::difficulty_type difficulty;
  (void)cryptonote::parse_difficulty(text, difficulty);

  FILE *out = std::fopen(scratch.path.c_str(), "wb");
  check(out != nullptr);
  check(std::fwrite(text.data(), 1, text.size(), out) == text.size());
  check(std::fclose(out) == 0);

  cryptonote::checkpoints points;
  if (!points.load_checkpoints_from_json(scratch.path))
    return 0;
  file_text lines;
  check(hoxa::serialization::load_t_from_json(lines, text));
  std::map<std::uint64_t, crypto::hash> expected;
  for (const line_text &line : lines.hashlines)
  {
    if (line.height == 0)
      continue;
    crypto::hash h;
    check(parse_hash256(line.hash, h));
    check(expected.emplace(line.height, h).first->second == h);
  }
  check(points.get_points() == expected);
  check(points.load_checkpoints_from_json(scratch.path));
  check(points.get_points() == expected);
  return 0;
}
