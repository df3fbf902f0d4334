// How the node core reads the chain store's sync option.
#pragma once

#include <cstdint>
#include <string>

#include "cryptonote_core/blockchain/blockchain.h"

namespace cryptonote
{
// The largest number of blocks asked for in one synchronisation step.
constexpr std::uint64_t block_sync_size_limit = 2048;

struct db_sync_settings
{
  int db_flags = 2;
  blockchain_db_sync_mode sync_mode = db_defaultsync;
  bool sync_on_blocks = true;
  std::uint64_t sync_threshold = 1;
};

// "[safe|fast|fastest]:[sync|async]:[<n>[blocks]|<n>bytes]", words split at
// ':' and ' '; a defaulted option ("given" false) leaves the sync mode to the
// chain object. False with the unreadable third word in bad_word.
bool parse_db_sync_mode(const std::string &text, bool given, db_sync_settings &out, std::string &bad_word);
} // namespace cryptonote
