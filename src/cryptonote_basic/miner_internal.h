// The miner's configuration file, shared by its option reading and its
// hashing threads.
#pragma once

#include <string>

#include "cryptonote_basic/miner.h"

namespace cryptonote::miner_detail
{
inline constexpr const char *config_file_name = "miner_conf.json";

// False when the file cannot be read, is not JSON or holds an index of the
// wrong kind; a missing key leaves the index as it was.
bool load_config(miner::miner_config &config, const std::string &path);
bool store_config(const miner::miner_config &config, const std::string &path);
} // namespace cryptonote::miner_detail
