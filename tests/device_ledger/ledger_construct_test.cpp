// Whole transactions built by the transaction builder with the Ledger as the
// sender's device, against the fake application.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "cryptonote_core/construct_helpers.h"
#include "cryptonote_core/tx_construction/cryptonote_tx_utils.h"
#include "fixture.h"

using ledgertest::error_of;

namespace
{
// The wallet's real secrets go only to the fake application, while `sender` pairs the real address
// with placeholder secrets. A transaction that verifies therefore shows that the secret work went
// through the device.
class LedgerConstruct : public ::testing::Test
{
protected:
  void SetUp() override
  {
    standin::reset();
    app = std::make_unique<fake::ledger_app>(w.keys().m_view_secret_key, w.keys().m_spend_secret_key);
    app->plug();
    dev = std::make_unique<ledgertest::inspectable_ledger>();
    dev->set_name("Ledger");
    ASSERT_TRUE(dev->init());
    ASSERT_TRUE(dev->connect());
    sender.m_account_address = w.keys().m_account_address;
    // These are the same fill patterns that get_secret_keys() hands out, so the sender looks like
    // an account restored from the device.
    std::memset(sender.m_view_secret_key.data, 0x00, 32);
    std::memset(sender.m_spend_secret_key.data, 0xFF, 32);
    sender.set_device(*dev);
  }
  void TearDown() override
  {
    // The device is destroyed while the application is still plugged; only then is the shared
    // state cleared for the next test.
    dev.reset();
    standin::reset();
  }

  // Tells whether the device lock was left held. Asking from the test's own thread would prove
  // nothing, as a recursive lock admits its owner again.
  bool other_thread_can_lock()
  {
    bool got = false;
    std::thread t(
        [&]
        {
          got = dev->try_lock();
          if (got)
            dev->unlock();
        });
    t.join();
    return got;
  }

  coretest::wallet w;
  cryptonote::account_keys sender;
  std::unique_ptr<fake::ledger_app> app;
  std::unique_ptr<ledgertest::inspectable_ledger> dev;
};
}  // namespace

TEST_F(LedgerConstruct, TwoInTwoOutClsagVerifies)
{
  ASSERT_TRUE(dev->set_mode(hw::device::MODE_CREATE_REAL));
  // Inputs of 7000 + 5000 = 12000 against outputs of 9000 + 2900 = 11900 leave a fee of 100.
  std::vector<cryptonote::tx_source_entry> sources{w.source(7000, 11, 3), w.source(5000, 11, 9)};
  std::vector<cryptonote::tx_destination_entry> dests{coretest::dest(coretest::stranger(), 9000),
                                                      coretest::dest(w.address(), 2900)};
  cryptonote::transaction tx;
  crypto::secret_key tx_key;
  std::vector<crypto::secret_key> additional;
  ASSERT_TRUE(cryptonote::construct_tx_and_get_tx_key(sender, w.subaddresses, sources, dests, w.address(), {}, tx,
                                                      tx_key, additional, true, coretest::bpp(), true));
  EXPECT_EQ(tx.rct_signatures.type, rct::rct_type_bulletproof_plus);
  EXPECT_EQ(tx.rct_signatures.p.CLSAGs.size(), 2u);
  EXPECT_TRUE(coretest::round_trip_verifies(tx, sources));
  // The second byte of a command is its instruction, and each comparison adds 0 or 1. The log
  // still holds the commands from connect() and set_mode(), but those use other instructions. The
  // signing total expected is 2 * 299 = 598.
  std::size_t clsag_commands = 0, validate_commands = 0;
  for (const auto &c : standin::state().commands)
  {
    clsag_commands += c[1] == 0x7F;
    validate_commands += c[1] == 0x7C;
  }
  // Two inputs of ring 11: a prepare, 11 streams of 27 keys and a sign each.
  EXPECT_EQ(clsag_commands, 2u * (1 + 11 * 27 + 1));
  // Fee, two outputs, two commitments and the final command.
  EXPECT_EQ(validate_commands, 6u);
  // Finishing the build must end the transaction and give back the lock; otherwise other threads
  // would stay shut out of the device.
  EXPECT_FALSE(dev->is_transaction_open());
  EXPECT_TRUE(other_thread_can_lock());
  // The transaction key came back in protected form only.
  EXPECT_NE(ledgertest::hex(tx_key), ledgertest::hex(app->tx_key));
}

TEST_F(LedgerConstruct, RefusalsCloseTheBracket)
{
  ASSERT_TRUE(dev->set_mode(hw::device::MODE_CREATE_REAL));
  struct
  {
    std::function<void(fake::ledger_app &)> script;
    const char *error;
  } cases[] = {
      {[](fake::ledger_app &a) { a.deny_fee = true; }, "Fee denied on device."},
      {[](fake::ledger_app &a) { a.deny_outputs = true; }, "Transaction denied on device."},
  };
  for (const auto &c : cases)
  {
    // The application outlives the iteration, so both flags are cleared first. Otherwise deny_fee
    // would still be set in the second case, which is meant to get past the fee and fail on the
    // outputs.
    app->deny_fee = app->deny_outputs = false;
    c.script(*app);
    std::vector<cryptonote::tx_source_entry> sources{w.source(7000, 4, 1), w.source(5000, 4, 2)};
    std::vector<cryptonote::tx_destination_entry> dests{coretest::dest(coretest::stranger(), 9000),
                                                        coretest::dest(w.address(), 2900)};
    cryptonote::transaction tx;
    crypto::secret_key tx_key;
    std::vector<crypto::secret_key> additional;
    // A denial leaves the builder as an exception, not as a false return, and its text reaches the
    // caller unchanged.
    EXPECT_EQ(error_of(
                  [&]
                  {
                    cryptonote::construct_tx_and_get_tx_key(sender, w.subaddresses, sources, dests, w.address(), {},
                                                            tx, tx_key, additional, true, coretest::bpp(), true);
                  }),
              c.error);
    // The exception cuts the build short, so the clean-up has to happen on the error path too: no
    // open transaction, no records left in the lists and no lock held. The next case reuses this
    // same device and depends on it.
    EXPECT_FALSE(dev->is_transaction_open());
    EXPECT_TRUE(dev->lists_empty());
    EXPECT_TRUE(other_thread_can_lock());
  }
}

TEST_F(LedgerConstruct, StakingRefusesTheLedger)
{
  std::vector<cryptonote::tx_source_entry> sources{w.source(7000, 4, 1)};
  std::vector<cryptonote::tx_destination_entry> dests{coretest::dest(w.address(), 6000)};
  cryptonote::transaction tx;
  crypto::secret_key tx_key;
  // Bytes of 1 make a nonzero scalar below the group order, whose highest byte is 0x10.
  std::memset(tx_key.data, 1, 32);
  // This refusal is a false return, unlike the denials above, which throw.
  EXPECT_FALSE(cryptonote::construct_staking_tx_with_tx_key(sender, w.subaddresses, sources, dests, w.address(), {},
                                                            tx, tx_key, {}, true, coretest::bpp(), false, true,
                                                            {30}));
  // Connecting already sent two commands, the version and the view key export, so a limit of two
  // means the refusal came before the device was asked for anything.
  EXPECT_TRUE(standin::state().commands.size() <= 2u);
}
