// Writes the older-form fixtures through Boost's own native output archive and
// through Boost's example portable output archive, or checks that the
// checked-in files hold exactly those bytes.
//   make_fixtures --write DIR | --check DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "legacy_forms/generator/fixtures.h"

namespace
{
using fixture_gen::fixture;

// Filled once by build, then read by outputs for the bytes and by main for the count.
std::vector<fixture> g_fixtures;

void build()
{
  // The order of these calls sets the order in which files are written or compared.
  fixture_gen::add_records(g_fixtures);
  fixture_gen::add_construction(g_fixtures);
  fixture_gen::add_sets(g_fixtures);
  fixture_gen::add_damaged(g_fixtures);
  fixture_gen::add_caches(g_fixtures);
}

std::string native_bytes(const fixture &f)
{
  std::ostringstream os;
  {
    // The inner scope destroys the archive before os.str() is read, so anything it still has to
    // flush reaches the stream first.
    boost::archive::binary_oarchive a(os);
    f.native(a);
  }
  return os.str();
}

std::string portable_bytes(const fixture &f, unsigned flags)
{
  std::ostringstream os;
  {
    portable_binary_oarchive a(os, flags);
    f.portable(a);
  }
  return os.str();
}

std::string read_file(const std::filesystem::path &p)
{
  // Binary mode stops newline translation from altering the bytes. A file that cannot be opened
  // reads as an empty string, which main then reports as differing.
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every fixture file with the bytes it must hold.
std::vector<std::pair<std::filesystem::path, std::string>> outputs()
{
  std::vector<std::pair<std::filesystem::path, std::string>> out;
  for (const fixture &f : g_fixtures)
  {
    // Each fixture gives two files of the same name, one under binary and one under portable.
    out.emplace_back(std::filesystem::path("binary") / (f.name + ".bin"), native_bytes(f));
    out.emplace_back(std::filesystem::path("portable") / (f.name + ".bin"),
                     portable_bytes(f, endian_little));
  }
  // Just the newest cache also gets a big-endian file. The name must match the one add_cache
  // builds, or this file silently drops out of the output.
  for (const fixture &f : g_fixtures)
    if (f.name == "cache_v32")
      out.emplace_back(std::filesystem::path("portable") / "cache_v32_big_endian.bin",
                       portable_bytes(f, endian_big));
  return out;
}
} // namespace

int main(int argc, char **argv)
{
  if (argc != 3 || (std::string(argv[1]) != "--write" && std::string(argv[1]) != "--check"))
  {
    std::fprintf(stderr, "usage: %s --write DIR | --check DIR\n", argv[0]);
    // Exit code 2 marks wrong usage, apart from 1 for files that differ and 0 for success.
    return 2;
  }
  const bool write = std::string(argv[1]) == "--write";
  const std::filesystem::path dir(argv[2]);
  // Must run before outputs, which walks g_fixtures and would return nothing from an empty list.
  build();
  int failures = 0;
  for (const auto &[rel, bytes] : outputs())
  {
    const std::filesystem::path p = dir / rel;
    if (write)
    {
      std::filesystem::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    else if (read_file(p) != bytes)
    {
      std::fprintf(stderr, "differs from the generator: %s\n", p.c_str());
      ++failures;
    }
  }
  // The first number counts fixtures and the second counts files, so one fixture can add two to
  // the second.
  std::printf("%s %zu fixtures, %d differ\n", write ? "wrote" : "checked", g_fixtures.size(), failures);
  return failures == 0 ? 0 : 1;
}
