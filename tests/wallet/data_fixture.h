// A wallet object on a recording node client, a scratch folder and the
// reference script, shared by the data, signing and account tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "data_access.h"
#include "fake_http_client.h"
#include "pyref.h"
#include "wallet/wallet2.h"

namespace wallet_data_test
{
struct wallet_fixture
{
  explicit wallet_fixture(std::uint64_t rounds = 1)
      : wallet(cryptonote::TESTNET, rounds, true, std::make_unique<wallet_test::fake_factory>(clients))
  {
  }
  std::vector<wallet_test::fake_http_client *> clients;
  tools::wallet2 wallet;
};

struct scratch_dir
{
  scratch_dir()
      : path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("wallet-data-%%%%-%%%%"))
  {
    boost::filesystem::create_directories(path);
  }
  ~scratch_dir()
  {
    boost::system::error_code ec;
    boost::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string &name) const { return (path / name).string(); }
  boost::filesystem::path path;
};

inline std::string hex(const std::string &s) { return testref::hex(s.data(), s.size()); }
template <class T> std::string hex_of(const T &v) { return testref::hex(&v, sizeof(v)); }
} // namespace wallet_data_test
