/*
 * Stands between the program and a few LMDB, Boost.Filesystem and tools calls, so that a test can
 * choose what they report or make them fail. The linker's wrap option sends a call of a symbol to
 * its __wrap_ function, and the __real_ name reaches the true one. Tests set the atomics, and the
 * wrappers read them at each call; a zero passes the call through. The two failure codes are used
 * up by the call they hit, while the other settings hold until changed or reset.
 */
#include "open_seams.h"

#include <cstring>

#include <boost/filesystem/operations.hpp>
#include <boost/system/system_error.hpp>

namespace opentest
{
std::atomic<std::uint64_t> reported_map_size{0};
std::atomic<std::uint64_t> reported_last_page{0};
std::atomic<double> reported_map_use{0};
std::atomic<int> fail_next_set_mapsize{0};
std::atomic<int> set_mapsize_calls{0};
std::atomic<int> fail_version_read{0};
std::atomic<std::int64_t> reported_free_space{0};
std::atomic<unsigned> reported_concurrency{0};

// Leaves set_mapsize_calls alone: it is a running count, so a test compares it before and after a
// step.
void reset_seams()
{
  reported_map_size = 0;
  reported_last_page = 0;
  reported_map_use = 0;
  fail_next_set_mapsize = 0;
  fail_version_read = 0;
  reported_free_space = 0;
  reported_concurrency = 0;
}
}  // namespace opentest

// C linkage keeps these names exactly as written, which the linker needs to match them; the long
// ones are already mangled C++ symbols.
extern "C"
{
  unsigned __real__ZN5tools19get_max_concurrencyEv();
  int __real_mdb_env_set_mapsize(MDB_env *env, size_t size);
  int __real_mdb_env_info(MDB_env *env, MDB_envinfo *stat);
  int __real_mdb_get(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data);
  boost::filesystem::space_info
  __real__ZN5boost10filesystem6detail5spaceERKNS0_4pathEPNS_6system10error_codeE(const boost::filesystem::path &p,
                                                                                  boost::system::error_code *ec);

  int __wrap_mdb_env_set_mapsize(MDB_env *env, size_t size)
  {
    // Counted before the failure is chosen, so a call made to fail counts too.
    ++opentest::set_mapsize_calls;
    const int code = opentest::fail_next_set_mapsize.exchange(0);
    return code ? code : __real_mdb_env_set_mapsize(env, size);
  }

  int __wrap_mdb_get(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data)
  {
    // The key includes its terminating zero, 8 bytes in all. Testing the size first keeps memcmp
    // from reading past a shorter key, and the armed failure is spent only on this row.
    if (key->mv_size == sizeof("version") && std::memcmp(key->mv_data, "version", sizeof("version")) == 0)
      if (const int code = opentest::fail_version_read.exchange(0))
        return code;
    return __real_mdb_get(txn, dbi, key, data);
  }

  int __wrap_mdb_env_info(MDB_env *env, MDB_envinfo *stat)
  {
    const int code = __real_mdb_env_info(env, stat);
    if (code)
      return code;
    if (const std::uint64_t size = opentest::reported_map_size.load())
      stat->me_mapsize = size;
    if (const std::uint64_t page = opentest::reported_last_page.load())
      stat->me_last_pgno = page;
    const double use = opentest::reported_map_use.load();
    // Applied last, so it replaces reported_last_page and takes its share of a map size set above:
    // 0.95 of 1 GiB in 4096-byte pages gives page 249036.
    if (use > 0)
    {
      MDB_stat st;
      mdb_env_stat(env, &st);
      stat->me_last_pgno = static_cast<size_t>(use * static_cast<double>(stat->me_mapsize) / st.ms_psize);
    }
    return code;
  }

  boost::filesystem::space_info
  __wrap__ZN5boost10filesystem6detail5spaceERKNS0_4pathEPNS_6system10error_codeE(const boost::filesystem::path &p,
                                                                                  boost::system::error_code *ec)
  {
    const std::int64_t free = opentest::reported_free_space.load();
    if (free == 0)
      return __real__ZN5boost10filesystem6detail5spaceERKNS0_4pathEPNS_6system10error_codeE(p, ec);
    // Thrown even when the caller passed an error code to fill in.
    if (free < 0)
      throw boost::filesystem::filesystem_error("space", p,
                                                boost::system::error_code(EIO, boost::system::generic_category()));
    const auto bytes = static_cast<boost::uintmax_t>(free);
    return boost::filesystem::space_info{bytes * 4, bytes, bytes};
  }

  unsigned __wrap__ZN5tools19get_max_concurrencyEv()
  {
    const unsigned n = opentest::reported_concurrency.load();
    return n ? n : __real__ZN5tools19get_max_concurrencyEv();
  }
}
