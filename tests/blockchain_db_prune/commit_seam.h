// LMDB's commit, wrapped at link time in this program only: a set switch
// makes a later commit fail with its code.
#pragma once

#include <atomic>

namespace prunetest
{
// The LMDB result the failing commit gives; 0 lets every commit through.
extern std::atomic<int> fail_commit_code;
// Commits let through before the failing one.
extern std::atomic<int> commits_before_failure;
}  // namespace prunetest
