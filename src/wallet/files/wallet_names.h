// The files a wallet keeps beside its keys file, named from the wallet's path;
// the test a new wallet's name passes: none of its files may be one of
// another wallet's; and the same test for each file a wallet writes.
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

struct wallet_file_owner
{
  // The cache name of a wallet present, and what a file is to it.
  std::string owner;
  const char *role;
};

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

// The first file of a wallet at the path whose name the file system refuses
// as too long; nullopt when they all fit.
std::optional<wallet_file> find_too_long_wallet_file(const std::string &path);

// The wallet present, other than the one at own_path and its background
// wallet, one of whose files the name is; nullopt when there is none. A
// wallet made before the rule on new names, or copied in, may have as its
// cache a name another wallet writes as a temporary file.
std::optional<wallet_file_owner> other_wallets_file(const std::string &own_path, const std::string &name);

// Throws error::file_of_another_wallet, naming both wallets, when the name
// the wallet at own_path is about to write as its role is another wallet's
// file: writing it would destroy that file.
void refuse_file_of_another_wallet(const std::string &own_path, const std::string &name, const char *role);
} // namespace tools
