// Link-time seam around the process-wide compute pool: a test hands the
// wallet a pool of the size it wants.
#pragma once

#include <atomic>

#include "common/threadpool.h"

namespace compute_pool_seam
{
// The pool the wallet gets; null: the process-wide one.
extern std::atomic<tools::threadpool *> pool;

// Points the wallet at `p` for one scope.
class use
{
public:
  explicit use(tools::threadpool &p) : m_previous(pool.exchange(&p)) {}
  ~use() { pool = m_previous; }
  use(const use &) = delete;
  use &operator=(const use &) = delete;

private:
  tools::threadpool *m_previous;
};
} // namespace compute_pool_seam
