#include "wallet/files/wallet_names.h"

#include <cstring>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem.hpp>

#include "hoxa/string_tools.h"
#include "wallet/wallet2.h"

namespace tools
{
namespace
{
// The endings wallet_files adds to a path, and how many of them one name
// carries at most (a background wallet's temporary keys file).
constexpr const char *k_name_endings[] = {".keys", ".new", ".mms", ".address.txt", ".background", ".unportable"};
constexpr int k_most_endings = 3;

// A status that cannot be read counts as a file there: a wallet that cannot
// be read must not look absent.
bool present(const std::string &name)
{
  boost::system::error_code ec;
  return boost::filesystem::status(name, ec).type() != boost::filesystem::file_not_found;
}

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

std::optional<wallet_file_clash> find_wallet_file_clash(const std::string &path)
{
  std::string keys, cache;
  wallet_file_names(path, keys, cache, nullptr);
  for (const wallet_file &own : wallet_files(path))
    for (const std::string &owner : possible_owners(own.name))
    {
      std::string owner_keys, owner_cache;
      wallet_file_names(owner, owner_keys, owner_cache, nullptr);
      if (owner_keys == keys || !present(owner_keys))
        continue;
      for (const wallet_file &theirs : wallet_files(owner))
        if (theirs.name == own.name)
          return wallet_file_clash{own, owner_cache, theirs.role};
    }
  return std::nullopt;
}
} // namespace tools
