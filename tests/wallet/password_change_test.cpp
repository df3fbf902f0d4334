// A password change ended by a crash at each of its steps: the wallet opens
// afterwards with exactly one of the two passwords, its user data intact.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include "common/time_scale.h"

#include "data_fixture.h"
#include "fake_http_client.h"
#include "replace_seam.h"
#include "wallet/wallet2.h"
#include "wallet/wallet_errors.h"

namespace
{
using wallet_data_test::scratch_dir;

crypto::hash hash_of(unsigned char b)
{
  crypto::hash h;
  std::fill(std::begin(h.data), std::end(h.data), static_cast<char>(b));
  return h;
}

struct box
{
  box() : wallet(cryptonote::TESTNET, 1, true, std::make_unique<wallet_test::fake_factory>(clients)) {}
  std::vector<wallet_test::fake_http_client *> clients;
  tools::wallet2 wallet;
};

// What only the cache holds: a note, a sent transaction's key, an address book row.
struct user_data
{
  crypto::hash txid = hash_of(7);
  crypto::secret_key tx_key;
  cryptonote::account_public_address friend_address;

  user_data()
  {
    cryptonote::account_base other;
    other.generate();
    friend_address = other.get_keys().m_account_address;
    tx_key = other.get_keys().m_view_secret_key;
  }
  void put(tools::wallet2 &w) const
  {
    w.set_tx_note(txid, "rent for may");
    w.m_tx_keys[txid] = tx_key;
    ASSERT_TRUE(w.add_address_book_row(friend_address, std::nullopt, "landlord", false));
  }
  void expect_in(tools::wallet2 &w) const
  {
    EXPECT_EQ(w.get_tx_note(txid), "rent for may");
    ASSERT_EQ(w.m_tx_keys.count(txid), 1u);
    EXPECT_EQ(w.m_tx_keys[txid], tx_key);
    ASSERT_EQ(w.get_address_book().size(), 1u);
    EXPECT_EQ(w.get_address_book()[0].m_description, "landlord");
  }
};

TEST(WalletPasswordChange, StoppedAtEachStepOpensWithOnePassword)
{
  const user_data data;
  // Steps counted in moves of the change: the keys file first, the cache second;
  // 2k-1 stops before the kth move, 2k after it, 0 lets the change finish.
  struct row
  {
    int step;
    bool opens_with_new;
  };
  const std::vector<row> rows = {{1, false}, {2, true}, {3, true}, {4, true}, {0, true}};
  for (const row &r : rows)
  {
    SCOPED_TRACE("step " + std::to_string(r.step));
    scratch_dir dir;
    const std::string path = dir / "w";
    {
      box made;
      made.wallet.generate(path, "old");
      data.put(made.wallet);
      made.wallet.store();
    }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
      ::alarm(60 * test::time_scale());
      try
      {
        box opened;
        opened.wallet.load(path, "old");
        replace_seam::stop_at(r.step);
        opened.wallet.change_password(opened.wallet.get_wallet_file(), "old", "new");
        ::_exit(0);
      }
      catch (...)
      {
        ::_exit(3);
      }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), r.step ? replace_seam::stopped_code : 0);

    const char *good = r.opens_with_new ? "new" : "old";
    const char *bad = r.opens_with_new ? "old" : "new";
    {
      box refused;
      EXPECT_THROW(refused.wallet.load(path, bad), tools::error::invalid_password);
    }
    {
      box opened;
      ASSERT_NO_THROW(opened.wallet.load(path, good));
      data.expect_in(opened.wallet);
    }
    // Opening finished the change: the cache is in place and reads directly.
    if (r.opens_with_new)
    {
      EXPECT_FALSE(boost::filesystem::exists(path + ".new"));
    }
    box again;
    ASSERT_NO_THROW(again.wallet.load(path, good));
    data.expect_in(again.wallet);
  }
}
} // namespace
