#include "wallet/files/wallet_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>

#include "common/file_util.h"
#include "hoxa/file_io_utils.h"
#include "hoxa/string_tools.h"
#include "logging/log.h"
#include "wallet/wallet2.h"
#include "wallet/wallet2_log.h"
#include "wallet/wallet_errors.h"

namespace tools
{
namespace
{
// The endings wallet_files adds to a path, and how many of them one name
// carries at most (a background wallet's temporary keys file).
constexpr const char *k_name_endings[] = {".keys", ".new", ".mms", ".address.txt", ".background", ".unportable"};
constexpr int k_most_endings = 3;

// A status that cannot be read counts as a file there: a wallet that cannot
// be read must not look absent. The file system keeps no file under a name
// it refuses as too long.
bool present(const std::string &name)
{
  boost::system::error_code ec;
  const boost::filesystem::file_type type = boost::filesystem::status(name, ec).type();
  return type != boost::filesystem::file_not_found && ec != boost::system::errc::filename_too_long;
}

bool name_too_long(const std::string &name)
{
  boost::system::error_code ec;
  boost::filesystem::status(name, ec);
  return ec == boost::system::errc::filename_too_long;
}

std::string keys_file_of(const std::string &path)
{
  std::string keys, cache;
  wallet_file_names(path, keys, cache, nullptr);
  return keys;
}

std::string cache_of(const std::string &path)
{
  std::string keys, cache;
  wallet_file_names(path, keys, cache, nullptr);
  return cache;
}

std::string background_keys_file_of(const std::string &path)
{
  return keys_file_of(wallet2::make_background_wallet_file_name(cache_of(path)));
}

std::string base_name(const std::string &file) { return boost::filesystem::path(file).filename().string(); }

// The paths whose wallets could own the name: the name itself and the name
// less each run of endings a wallet adds.
std::vector<std::string> possible_owners(const std::string &name)
{
  std::vector<std::string> found{name};
  for (std::size_t from = 0, depth = 0; depth < k_most_endings; ++depth)
  {
    const std::size_t to = found.size();
    for (std::size_t i = from; i < to; ++i)
      for (const char *ending : k_name_endings)
        if (boost::algorithm::ends_with(found[i], ending) && found[i].size() > std::strlen(ending))
          found.push_back(found[i].substr(0, found[i].size() - std::strlen(ending)));
    from = to;
  }
  return found;
}
} // namespace

void wallet_file_names(const std::string &path, std::string &keys_file, std::string &wallet_file,
                       std::string *mms_file)
{
  keys_file = path;
  wallet_file = path;
  if (hoxa::string_tools::get_extension(keys_file) == "keys")
    wallet_file = hoxa::string_tools::cut_off_extension(wallet_file);
  else
    keys_file += ".keys";
  if (mms_file)
    *mms_file = path + ".mms";
}

std::vector<wallet_file> wallet_files(const std::string &path)
{
  std::string keys, cache, mms;
  wallet_file_names(path, keys, cache, &mms);
  std::vector<wallet_file> files{{keys, "keys file"},
                                 {cache, "cache"},
                                 {mms, "message store"},
                                 {keys + ".new", "temporary keys file"},
                                 {cache + ".new", "temporary cache file"},
                                 {mms + ".new", "temporary message store"},
                                 {cache + ".address.txt", "address file"},
                                 {cache + ".unportable", "copy of an unportable cache"}};
  // The background wallet is a wallet of its own beside this one.
  std::string background_keys, background_cache;
  wallet_file_names(wallet2::make_background_wallet_file_name(cache), background_keys, background_cache, nullptr);
  files.insert(files.end(), {{background_keys, "background keys file"},
                             {background_cache, "background cache"},
                             {background_keys + ".new", "temporary background keys file"},
                             {background_cache + ".new", "temporary background cache file"},
                             {background_cache + ".address.txt", "background address file"}});
  return files;
}

namespace
{
// The first wallet present, other than those is_own tells apart by their
// path, that has the name as one of its files.
template <class Own> std::optional<wallet_file_owner> owner_of(const std::string &name, const Own &is_own)
{
  for (const std::string &owner : possible_owners(name))
  {
    if (is_own(owner) || !present(keys_file_of(owner)))
      continue;
    for (const wallet_file &theirs : wallet_files(owner))
      if (theirs.name == name)
        return wallet_file_owner{cache_of(owner), theirs.role};
  }
  return std::nullopt;
}
} // namespace

std::optional<wallet_file_clash> find_wallet_file_clash(const std::string &path)
{
  const std::string keys = keys_file_of(path);
  const auto is_own = [&keys](const std::string &owner) { return keys_file_of(owner) == keys; };
  for (const wallet_file &own : wallet_files(path))
    if (const std::optional<wallet_file_owner> owner = owner_of(own.name, is_own))
      return wallet_file_clash{own, owner->owner, owner->role};
  return std::nullopt;
}

std::optional<wallet_file> find_too_long_wallet_file(const std::string &path)
{
  for (const wallet_file &own : wallet_files(path))
    if (name_too_long(own.name))
      return own;
  return std::nullopt;
}

std::optional<wallet_file_owner> other_wallets_file(const std::string &own_path, const std::string &name)
{
  // A wallet and its background wallet write each other's files.
  const std::string keys = keys_file_of(own_path);
  const std::string background_keys = background_keys_file_of(own_path);
  // A file the wallet writes itself is no other wallet's keys file, whatever
  // its name ends in: a wallet "k.keys.keys" keeps its cache in "k.keys".
  // The message store follows the form the wallet was opened by, its keys
  // file's name or its cache's.
  std::vector<std::string> own;
  for (const wallet_file &file : wallet_files(keys))
    own.push_back(file.name);
  own.push_back(cache_of(own_path) + ".mms");
  own.push_back(cache_of(own_path) + ".mms.new");
  const auto is_own = [&](const std::string &owner) {
    const std::string owner_keys = keys_file_of(owner);
    return owner_keys == keys || owner_keys == background_keys || background_keys_file_of(owner) == keys ||
           std::find(own.begin(), own.end(), owner_keys) != own.end();
  };
  return owner_of(name, is_own);
}

void refuse_file_of_another_wallet(const std::string &own_path, const std::string &name, const char *role,
                                   const char *verb)
{
  const std::optional<wallet_file_owner> owner = other_wallets_file(own_path, name);
  THROW_WALLET_EXCEPTION_IF(owner != std::nullopt, error::file_of_another_wallet,
                            "Wallet \"" + base_name(cache_of(own_path)) + "\" cannot " + verb + " its " + role + " \"" +
                                base_name(name) + "\": it is the " + owner->role + " of wallet \"" +
                                base_name(owner->owner) + "\". Rename one of the two wallets");
}

bool wallet_file_writer::write_new(const std::string &name, const std::string &bytes, const char *role) const
{
  refuse_file_of_another_wallet(m_own, name, role);
  return hoxa::file_io_utils::save_string_to_new_file(name, bytes);
}

void wallet_file_writer::write_spare(const std::string &name, const std::string &bytes, const char *role) const
{
  try
  {
    errno = 0;
    if (write_new(name, bytes, role))
      return;
    const int cause = errno;
    MLOG_ERROR(category, "Not written, " << role << " " << name << ": " << std::strerror(cause));
    remove(name, role);
  }
  catch (const error::file_of_another_wallet &e)
  {
    MLOG_ERROR(category, "Not written: " << e.what());
  }
}

void wallet_file_writer::write_copy(const std::string &name, const std::string &bytes, const char *role) const
{
  constexpr int k_most_copies = 100;
  for (int i = 0; i < k_most_copies; ++i)
  {
    const std::string candidate = i == 0 ? name : name + "." + std::to_string(i);
    struct stat there;
    if (::lstat(candidate.c_str(), &there) == 0)
    {
      std::string held;
      if (S_ISREG(there.st_mode) && static_cast<std::size_t>(there.st_size) == bytes.size() &&
          hoxa::file_io_utils::load_file_to_string(candidate, held) && held == bytes)
        return;
      continue;
    }
    if (errno != ENOENT)
      continue;
    if (const std::optional<wallet_file_owner> owner = other_wallets_file(m_own, candidate))
    {
      MLOG_ERROR(category, "Not written at " << candidate << ", " << role << ": it is the " << owner->role
                                             << " of wallet " << owner->owner);
      continue;
    }
    errno = 0;
    if (hoxa::file_io_utils::save_string_to_new_file(candidate, bytes))
      return;
    const int cause = errno;
    MLOG_ERROR(category, "Not written, " << role << " " << candidate << ": " << std::strerror(cause));
    remove(candidate, role);
    return;
  }
  MLOG_ERROR(category, "Not written, " << role << " " << name << ": every name for it is taken");
}

std::error_code wallet_file_writer::move(const std::string &from, const std::string &to, const char *role) const
{
  // The wallet's keys file, cache and message store are its own whatever
  // another wallet would write as a temporary file under their names: a
  // wallet copied in as "e.new" beside "e" keeps its cache.
  std::string keys, cache;
  wallet_file_names(m_own, keys, cache, nullptr);
  if (to != keys && to != cache && to != m_own + ".mms")
    refuse_file_of_another_wallet(m_own, to, role);
  return replace_file(from, to);
}

bool wallet_file_writer::remove(const std::string &name, const char *role) const
{
  struct stat there;
  if (::lstat(name.c_str(), &there) != 0)
    return errno == ENOENT;
  if (!S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode))
  {
    MLOG_ERROR(category, "Not removed, " << role << " " << name << ": not a file");
    return false;
  }
  if (const std::optional<wallet_file_owner> owner = other_wallets_file(m_own, name))
  {
    MLOG_ERROR(category, "Not removed, " << role << " " << name << ": it is the " << owner->role << " of wallet "
                                         << owner->owner);
    return false;
  }
  if (::unlink(name.c_str()) != 0 && errno != ENOENT)
  {
    const int cause = errno;
    MLOG_ERROR(category, "Not removed, " << role << " " << name << ": " << std::strerror(cause));
    return false;
  }
  return true;
}
} // namespace tools
