// For tests: stand-ins for the service's automatic refresh and its clocks, so
// the schedule runs without a node or a wait. Only the objects built with
// VORN_TEST_SEAMS, which only test programs link, have these.
#pragma once

#include <cstdint>
#include <functional>

namespace tools
{
class wallet2;

namespace test_hooks
{
// Blocks fetched, at most `max_blocks`; the wallet is null when none is open.
// An empty function puts the wallet's own refresh back, as do the others.
void set_wallet_rpc_refresh(std::function<std::uint64_t(wallet2 *, std::uint64_t max_blocks)> refresh);
// Nanoseconds of the steady clock that the refresh schedule reads.
void set_wallet_rpc_steady_clock(std::function<std::int64_t()> now_ns);
// Unix seconds, for the confirmations a time lock still asks for.
void set_wallet_rpc_unix_clock(std::function<std::uint64_t()> now);
}  // namespace test_hooks
}  // namespace tools
