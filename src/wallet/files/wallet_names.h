// The files a wallet keeps beside its keys file, named from the wallet's path;
// the test a new wallet's name passes: none of its files may be one of
// another wallet's; and the same test for each file a wallet writes.
#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <utility>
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
// the wallet at own_path is about to write (or remove, as the verb says) as
// its role is another wallet's file: that would destroy the file.
void refuse_file_of_another_wallet(const std::string &own_path, const std::string &name, const char *role,
                                   const char *verb = "write");

// The one way the files of a wallet are written, moved and removed, each
// step asking first whether the name is another wallet's file. own_path is
// the wallet's keys file, whose names were fixed when it was made or opened.
class wallet_file_writer
{
public:
  explicit wallet_file_writer(std::string own_path) : m_own(std::move(own_path)) {}

  // Writes the bytes anew at the name, synced: whatever had the name first
  // loses only the name (a link's target keeps every byte), and a folder
  // there stays. Throws error::file_of_another_wallet for another wallet's
  // file; false on a failure, errno telling why.
  bool write_new(const std::string &name, const std::string &bytes, const char *role) const;
  // The same for a copy the wallet can do without: another wallet's file or
  // a failure skips it, logged.
  void write_spare(const std::string &name, const std::string &bytes, const char *role) const;
  // A copy kept beside the wallet, never replacing one: written at the name
  // where nothing is there, else at the first free name of name.1, name.2,
  // ...; a file there with the same bytes is the copy already. Another
  // wallet's file or a failure skips a name, logged.
  void write_copy(const std::string &name, const std::string &bytes, const char *role) const;
  // The file at from takes the name to. Throws error::file_of_another_wallet
  // when to is another wallet's file.
  std::error_code move(const std::string &from, const std::string &to, const char *role) const;
  // Removes the name when it holds a regular file or a link (the link alone)
  // and is no other wallet's file; a folder or any other kind stays. True
  // when nothing is left there; never throws.
  bool remove(const std::string &name, const char *role) const;

private:
  std::string m_own;
};
} // namespace tools
