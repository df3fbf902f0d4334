// Stand-in for the shared ring database, replaced by the ring database issue:
// the wallet only owns an optional one, and without one every ring query
// answers false.
#pragma once

namespace tools
{
class ringdb
{
};
} // namespace tools
