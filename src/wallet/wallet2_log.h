// The log category of the wallet object's files, defined once so that the
// files can share a compiler run in a unity batch.
#pragma once

namespace tools
{
inline constexpr const char *category = "wallet.wallet2";
}
