// Link-time wraps of the LMDB writes and commits and of the free-space query,
// so a test can make the n-th call after arming fail with a chosen code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ringdb_faults
{
// The (skip + 1)-th call of `function` from now on fails with `code`; the
// others pass. Names: "mdb_put", "mdb_cursor_put", "mdb_del", "mdb_txn_commit".
void fail_call(const std::string &function, int skip, int code);
// How often `function` was called since the last clear.
int calls(const std::string &function);
// What the free-space query answers: a byte count, or an error when empty.
void set_free_space(std::optional<std::uint64_t> available);
void clear();
} // namespace ringdb_faults
