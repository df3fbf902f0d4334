/*
 * Checks how the Ledger device object names itself, connects, judges status words and locks, using
 * scripted answers instead of hardware. A fake application or a responder function is placed in
 * the shared `standin` state, which also records the commands sent, so tests can compare commands
 * byte by byte and errors word for word. Tests that connect a device of their own reset that state
 * first and set up the application before connect(), since connecting already talks to it. The
 * `LedgerExchange` tests get a ready `dev` from their fixture.
 */
#include <gtest/gtest.h>

#include <thread>

#include "fixture.h"

using ledgertest::error_of;
using standin::bytes;

TEST(LedgerStatus, NamesOfTheTable)
{
  using hw::ledger::Status::to_string;
  EXPECT_STREQ(to_string(0x9000), "SW_OK");
  EXPECT_STREQ(to_string(0x69ee), "SW_SECURITY_LOCKED");
  EXPECT_STREQ(to_string(0x6700), "SW_WRONG_LENGTH");
  EXPECT_STREQ(to_string(0x6985), "SW_WRONG_DATA_RANGE");
  // SW_UNKNOWN is the name of a real entry, 0x6f00, while the bare UNKNOWN below is the fallback
  // for words the table lacks.
  EXPECT_STREQ(to_string(0x6f00), "SW_UNKNOWN");
  EXPECT_STREQ(to_string(0x1234), "UNKNOWN");
  EXPECT_STREQ(to_string(0xffff), "UNKNOWN");
}

TEST(LedgerDevice, DisconnectedName)
{
  standin::reset();
  ledgertest::inspectable_ledger dev;
  dev.set_name("Ledger");
  EXPECT_EQ(dev.get_name(), "<disconnected:Ledger>");
  EXPECT_FALSE(static_cast<bool>(dev));
  EXPECT_EQ(dev.get_type(), hw::device::TYPE_LEDGER);
  EXPECT_EQ(dev.device_protocol(), hw::device::PROTOCOL_RELAYED);
}

TEST(LedgerDevice, RegistrySortsLedgerFirst)
{
  auto &devices = hw::get_device_registry()->devices();
  // ASSERT, not EXPECT: with an empty registry the begin() below must not be dereferenced.
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices.begin()->first, "Ledger");
  EXPECT_EQ(hw::get_device("Ledger").get_type(), hw::device::TYPE_LEDGER);
  EXPECT_EQ(hw::get_device("Ledger").get_name(), "<disconnected:Ledger>");
}

TEST(LedgerDevice, ConnectSendsTheVersionAndExportsTheViewKey)
{
  standin::reset();
  fake::ledger_app app(ledgertest::fixed_secret(1), ledgertest::fixed_secret(2));
  app.plug();
  ledgertest::inspectable_ledger dev;
  dev.set_name("Ledger");
  dev.init();
  dev.connect();
  EXPECT_EQ(dev.get_name(), "Ledger");
  EXPECT_TRUE(dev.has_view_key());
  const auto &commands = standin::state().commands;
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], ledgertest::unhex("040200000900302e31382e352e31"));
  // Instruction 0x20 with first parameter 02 asks for the view key; the length is 1 because only
  // the option byte follows.
  EXPECT_EQ(commands[1], ledgertest::unhex("042002000100"));
  dev.disconnect();
  EXPECT_EQ(dev.get_name(), "<disconnected:Ledger>");
}

TEST(LedgerDevice, ConnectRefusals)
{
  // Each script breaks one thing. A null view key counts as a refused export, hence the message it
  // shares with deny_key_export.
  struct
  {
    std::function<void(fake::ledger_app &)> script;
    const char *error;
  } cases[] = {
      {[](fake::ledger_app &a) { a.deny_key_export = true; }, "Key export rejected on device."},
      {[](fake::ledger_app &a) { a.null_view_key = true; }, "Key export rejected on device."},
      {[](fake::ledger_app &a) { a.short_answer = 0; }, "Communication error, less than three bytes received. Check your application version."},
      {[](fake::ledger_app &a) { a.inject_status = 0x6a30; },
       "Ostrel Ledger App doesn't support current ostrel version. Try to update the Ostrel Ledger App, at least 1.8.0 is required."},
      {[](fake::ledger_app &a) { a.inject_status = 0x6e00; }, "Make sure no other program is communicating with the Ledger."},
  };
  for (const auto &c : cases)
  {
    standin::reset();
    fake::ledger_app app(ledgertest::fixed_secret(1), ledgertest::fixed_secret(2));
    app.plug();
    // The fault must be in place before connect(), which itself sends both the version and the key
    // export.
    c.script(app);
    ledgertest::inspectable_ledger dev;
    dev.set_name("Ledger");
    dev.init();
    EXPECT_EQ(error_of([&] { dev.connect(); }), c.error);
    EXPECT_FALSE(dev.has_view_key());
  }
  // Nothing is plugged after this reset, so the search for a device comes up empty.
  standin::reset();
  ledgertest::inspectable_ledger dev;
  dev.init();
  EXPECT_EQ(error_of([&] { dev.connect(); }), "No device found");
}

using LedgerExchange = ledgertest::connected_ledger;

TEST_F(LedgerExchange, TwoByteAnswer)
{
  standin::state().responder = [](const bytes &) { return bytes{0x90, 0x00}; };
  dev->set_command_header_noopt(0x30);
  EXPECT_EQ(dev->exchange(), 0x9000u);
  // The received length excludes the status word: 2 bytes in, 2 of status, 0 of data. exchange()
  // accepts that, but reset() needs at least one data byte as well.
  EXPECT_EQ(dev->received_length(), 0u);
  EXPECT_EQ(dev->last_status(), 0x9000u);
  EXPECT_EQ(error_of([&] { dev->reset(); }),
            "Communication error, less than three bytes received. Check your application version.");
}

TEST_F(LedgerExchange, StatusWords)
{
  auto answer_with = [](unsigned int sw)
  { standin::state().responder = [sw](const bytes &) { return fake::with_status({}, sw); }; };
  answer_with(0x6a30);
  dev->set_command_header_noopt(0x30);
  // With mask 0 every word would match, since 0x6a30 & 0 equals 0, yet 0x6a30 and 0x6e00 still
  // throw. They are reported whatever status the caller tolerates.
  EXPECT_NE(error_of([&] { dev->exchange(0x0000, 0x0000); }).find("at least 1.8.0 is required."), std::string::npos);
  answer_with(0x6e00);
  EXPECT_EQ(error_of([&] { dev->exchange(0x0000, 0x0000); }),
            "Make sure no other program is communicating with the Ledger.");
  answer_with(0x6985);
  EXPECT_EQ(error_of([&] { dev->exchange(); }),
            "Wrong Device Status: 0x6985 (SW_WRONG_DATA_RANGE), EXPECTED 0x9000 (SW_OK), MASK 0xffff");
  // A denial has three outcomes: an error from exchange(), a return value of 1 from
  // exchange_wait_on_input(), and a message of its own for the key export.
  answer_with(0x6982);
  EXPECT_EQ(error_of([&] { dev->exchange(); }),
            "Wrong Device Status: 0x6982 (SW_DENY), EXPECTED 0x9000 (SW_OK), MASK 0xffff");
  EXPECT_EQ(dev->exchange_wait_on_input(), 1u);
  EXPECT_EQ(error_of([&] { dev->send_simple(0x20, 0x02); }), "Key export rejected on device.");
  answer_with(0x1234);
  EXPECT_EQ(error_of([&] { dev->exchange_wait_on_input(); }),
            "Wrong Device Status: 0x1234 (UNKNOWN), EXPECTED 0x9000 (SW_OK), MASK 0xffff");
  // One byte cannot hold a status word, and each of the two calls reports that with its own text.
  standin::state().responder = [](const bytes &) { return bytes{0x90}; };
  EXPECT_EQ(error_of([&] { dev->exchange(); }), "Communication error, less than tow bytes received");
  EXPECT_EQ(error_of([&] { dev->exchange_wait_on_input(); }), "Communication error, less than two bytes received");
}

TEST_F(LedgerExchange, TryLockFromAnotherThread)
{
  dev->lock();
  dev->lock();
  // The lock is recursive, so the owner's try_lock succeeds too: depth 3 here, 2 after the unlock.
  // The key operation below takes and releases its own level, leaving 2, and the other thread gets
  // in only after two more unlocks.
  EXPECT_TRUE(dev->try_lock());
  dev->unlock();
  crypto::public_key pub;
  EXPECT_TRUE(dev->secret_key_to_public_key(placeholder_keys.m_spend_secret_key, pub));
  auto other_try = [&]
  {
    bool got = false;
    // The probe needs its own thread because the owner would always succeed, and it unlocks there
    // because a lock belongs to the thread that took it. join() comes before `got` is read.
    std::thread t([&] {
      got = dev->try_lock();
      if (got)
        dev->unlock();
    });
    t.join();
    return got;
  };
  EXPECT_FALSE(other_try());
  dev->unlock();
  EXPECT_FALSE(other_try());
  dev->unlock();
  EXPECT_TRUE(other_try());
}
