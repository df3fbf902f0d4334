// The same owned-output and history records through Boost's native binary
// archive, as the yardstick for the wallet's own form.
#pragma once

#include <string>
#include <vector>

#include "wallet/files/wallet2_cache.h"

namespace bench_boost
{
struct records
{
  std::vector<tools::wallet2_records::transfer_details> transfers;
  std::vector<tools::wallet2_records::payment_details> payments;
  std::vector<tools::wallet2_records::confirmed_transfer_details> confirmed;
};

std::string store(const records &r);
void load(const std::string &blob, records &r);
} // namespace bench_boost
