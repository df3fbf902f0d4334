#include "support/built_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace testnode
{
namespace
{
std::string hash_hex(const std::string &s)
{
  std::ostringstream out;
  out << std::hex << std::hash<std::string>{}(s);
  return out.str();
}

// The lock file held open for the scope.
struct file_lock
{
  explicit file_lock(const std::string &path) : fd(::open(path.c_str(), O_RDWR | O_CREAT, 0600))
  {
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
      throw std::runtime_error("no lock at " + path);
  }
  ~file_lock() { ::close(fd); }
  int fd;
};
}  // namespace

built_store built_once(const std::string &key, const std::function<std::string(const std::string &dir)> &build)
{
  namespace fs = std::filesystem;
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  struct stat st{};
  // The running file itself, even when a new build has replaced it.
  if (::stat("/proc/self/exe", &st) != 0)
    throw std::runtime_error("the program's own file is not there");
  const std::string family = "vorn-built-" + key + "-" + hash_hex(exe.string()) + "-";
  const std::string stamp = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "." +
                            std::to_string(st.st_size);
  // Beside the program, in its build folder: the builds go with that folder,
  // where the system's temporary folder would keep them after it is gone.
  const fs::path kept = exe.parent_path() / "built-once";
  fs::create_directories(kept);
  const fs::path dir = kept / (family + hash_hex(stamp));
  const file_lock lock((kept / (family + "lock")).string());
  built_store out{(dir / "store").string(), ""};
  if (!fs::exists(dir / "complete"))
  {
    // Builds of an older file of the program are of no more use.
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(kept))
    {
      const std::string name = entry.path().filename().string();
      if (name.rfind(family, 0) == 0 && name != family + "lock")
        fs::remove_all(entry.path(), ec);
    }
    fs::create_directories(out.dir);
    const std::string state = build(out.dir);
    std::ofstream(dir / "state", std::ios::binary) << state;
    std::ofstream(dir / "complete") << "1";
  }
  std::ifstream in(dir / "state", std::ios::binary);
  out.state.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return out;
}

core_chain_options copy_of(const built_store &built)
{
  state_reader r(built.state);
  core_chain_options o;
  o.mode = r.pod<core_mode>();
  o.first_time = r.pod<std::uint64_t>();
  o.copy_from = built.dir;
  return o;
}
}  // namespace testnode
