/*
 * Sits between this program and three LMDB calls, which the linker redirects to the __wrap_
 * functions while the __real_ names still reach LMDB. The atomics in storetest decide whether a
 * call goes through, fails with a chosen code, is slowed down or has its figures changed. A
 * failure code is taken with exchange, so each one is used once and the next call works again.
 */
#include "lmdb_seams.h"

#include <lmdb.h>

#include <chrono>
#include <thread>

namespace
{
std::atomic<int> env_infos_running{0};
}  // namespace

namespace storetest
{
std::atomic<int> fail_next_commit{0};
std::atomic<int> commits_before_failure{0};
std::atomic<int> fail_next_set_mapsize{0};
std::atomic<int> set_mapsize_calls{0};
std::atomic<double> reported_map_use{0};
std::atomic<int> slow_env_info_us{0};
std::atomic<int> map_changes_during_env_info{0};
std::function<void()> after_next_commit;
}  // namespace storetest

extern "C"
{
  int __real_mdb_txn_commit(MDB_txn *txn);
  int __real_mdb_env_set_mapsize(MDB_env *env, size_t size);
  int __real_mdb_env_info(MDB_env *env, MDB_envinfo *stat);

  int __wrap_mdb_txn_commit(MDB_txn *txn)
  {
    // The countdown moves only while a failure is armed: a value of 2 lets two commits through and
    // fails the third.
    if (storetest::fail_next_commit.load() == 0 || storetest::commits_before_failure.fetch_sub(1) > 0)
    {
      const int result = __real_mdb_txn_commit(txn);
      if (result == 0 && storetest::after_next_commit)
      {
        // Emptied before it runs, so that a commit made inside the callback does not start it
        // again.
        const auto then = std::move(storetest::after_next_commit);
        storetest::after_next_commit = nullptr;
        then();
      }
      return result;
    }
    const int code = storetest::fail_next_commit.exchange(0);
    storetest::commits_before_failure = 0;
    // A failed commit ends the transaction, as LMDB's own does.
    mdb_txn_abort(txn);
    return code;
  }

  int __wrap_mdb_env_set_mapsize(MDB_env *env, size_t size)
  {
    ++storetest::set_mapsize_calls;
    if (env_infos_running.load() > 0)
      ++storetest::map_changes_during_env_info;
    const int code = storetest::fail_next_set_mapsize.exchange(0);
    if (code == 0)
      return __real_mdb_env_set_mapsize(env, size);
    return code;
  }

  int __wrap_mdb_env_info(MDB_env *env, MDB_envinfo *stat)
  {
    const int slow = storetest::slow_env_info_us.load();
    if (slow > 0)
    {
      // Raised before the sleep, so that a map change during the whole wait is counted.
      ++env_infos_running;
      std::this_thread::sleep_for(std::chrono::microseconds(slow));
    }
    const int code = __real_mdb_env_info(env, stat);
    if (slow > 0)
      --env_infos_running;
    const double use = storetest::reported_map_use.load();
    if (code == 0 && use > 0)
    {
      MDB_stat st;
      mdb_env_stat(env, &st);
      // Turns the share back into a page number: 0.95 of a 1 GiB map with 4096-byte pages gives
      // 249036.
      stat->me_last_pgno = static_cast<size_t>(use * static_cast<double>(stat->me_mapsize) / st.ms_psize);
    }
    return code;
  }
}
