// The files a wallet keeps beside its keys file, named from the wallet's path,
// and the test a new wallet's name passes: none of its files may be one of
// another wallet's.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tools
{
// Keys file, wallet (cache) file and message store file of a wallet path.
void wallet_file_names(const std::string &path, std::string &keys_file, std::string &wallet_file,
                       std::string *mms_file);

struct wallet_file
{
  std::string name;
  // What the file is to its wallet, as a user reads it ("keys file").
  const char *role;
};

// Every file a wallet at the path may write, its temporary files and its
// background wallet's included; the keys file, the cache and the message
// store come first.
std::vector<wallet_file> wallet_files(const std::string &path);

struct wallet_file_clash
{
  // The new wallet's file, and what it would be to that wallet.
  wallet_file own;
  // The wallet present whose file it is, and what it is to that one.
  std::string owner;
  const char *owner_role;
};

// The first file of a new wallet at the path that is, or would be, a file of
// another wallet in the same folder (one whose keys file is there); nullopt
// when there is none.
std::optional<wallet_file_clash> find_wallet_file_clash(const std::string &path);
} // namespace tools
