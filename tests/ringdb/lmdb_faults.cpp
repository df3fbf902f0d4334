/*
 * Stands in for four LMDB calls and Boost's free-space query: each wrapper either answers with an
 * armed fault or passes the call on to the real function. The LMDB wrappers ask next(), which
 * counts the call under its name and compares that count with the plan set by fail_call. Plans and
 * the faked free space are shared by the whole process and outlive a test, so clear() has to run
 * between tests.
 */
#include "lmdb_faults.h"

#include <map>

#include <boost/filesystem.hpp>
#include <lmdb.h>

namespace
{
struct plan
{
  // An index counted from 0, like calls; -1 matches no call.
  int fail_at = -1;
  int code = 0;
  int calls = 0;
};

std::map<std::string, plan> &plans()
{
  static std::map<std::string, plan> p;
  return p;
}

// Together with fake_available this gives three states: not faked, a faked byte count, and a faked
// failing query when the optional is empty.
bool space_faked = false;
std::optional<std::uint64_t> fake_available;

// The code to fail with, or 0 to pass the call on.
int next(const char *function)
{
  plan &p = plans()[function];
  // The count rises for failing calls too, so a plan fires once and later calls pass.
  const int n = p.calls++;
  return n == p.fail_at ? p.code : 0;
}
} // namespace

namespace ringdb_faults
{
void fail_call(const std::string &function, int skip, int code)
{
  plan &p = plans()[function];
  // Counts from the calls already made: after 3 calls, skip 1 gives index 4, the fifth call.
  p.fail_at = p.calls + skip;
  p.code = code;
}

int calls(const std::string &function) { return plans()[function].calls; }

void set_free_space(std::optional<std::uint64_t> available)
{
  space_faked = true;
  fake_available = available;
}

void clear()
{
  plans().clear();
  space_faked = false;
  fake_available.reset();
}
} // namespace ringdb_faults

#define BOOST_SPACE _ZN5boost10filesystem6detail5spaceERKNS0_4pathEPNS_6system10error_codeE
// Operands of ## are not expanded, so WRAPPED goes through this second macro to get the mangled
// name rather than the text BOOST_SPACE.
#define WRAPPED_(p, n) p##n
#define WRAPPED(p, n) WRAPPED_(p, n)

extern "C"
{
  int __real_mdb_put(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data, unsigned int flags);
  int __real_mdb_cursor_put(MDB_cursor *cursor, MDB_val *key, MDB_val *data, unsigned int flags);
  int __real_mdb_del(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data);
  int __real_mdb_txn_commit(MDB_txn *txn);
  boost::filesystem::space_info WRAPPED(__real_, BOOST_SPACE)(const boost::filesystem::path &p,
                                                              boost::system::error_code *ec);

  int __wrap_mdb_put(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data, unsigned int flags)
  {
    if (const int code = next("mdb_put"))
      return code;
    return __real_mdb_put(txn, dbi, key, data, flags);
  }

  int __wrap_mdb_cursor_put(MDB_cursor *cursor, MDB_val *key, MDB_val *data, unsigned int flags)
  {
    if (const int code = next("mdb_cursor_put"))
      return code;
    return __real_mdb_cursor_put(cursor, key, data, flags);
  }

  int __wrap_mdb_del(MDB_txn *txn, MDB_dbi dbi, MDB_val *key, MDB_val *data)
  {
    if (const int code = next("mdb_del"))
      return code;
    return __real_mdb_del(txn, dbi, key, data);
  }

  // A failed commit ends the transaction, as LMDB's own does.
  int __wrap_mdb_txn_commit(MDB_txn *txn)
  {
    if (const int code = next("mdb_txn_commit"))
    {
      mdb_txn_abort(txn);
      return code;
    }
    return __real_mdb_txn_commit(txn);
  }

  boost::filesystem::space_info WRAPPED(__wrap_, BOOST_SPACE)(const boost::filesystem::path &p,
                                                              boost::system::error_code *ec)
  {
    if (!space_faked)
      return WRAPPED(__real_, BOOST_SPACE)(p, ec);
    boost::filesystem::space_info si{};
    // A null ec means the caller wants an exception instead of an error code.
    if (fake_available)
    {
      si.capacity = si.free = si.available = *fake_available;
      if (ec)
        ec->clear();
    }
    else if (ec)
      *ec = boost::system::error_code(EIO, boost::system::system_category());
    else
      throw boost::filesystem::filesystem_error("space", p, boost::system::error_code(EIO, boost::system::system_category()));
    return si;
  }
}
