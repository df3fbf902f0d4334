/*
 * Tests device lookup and ownership, the defaults of the device interface, and the test device
 * other tests rely on. Lookup and refusal are tried on a private registry first, then on the
 * process-wide one. Tests that clear the process-wide registry run in a child process, because the
 * remaining tests still need its devices. The last part checks that the test device counts,
 * scripts and journals calls as its users expect.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/device_default.h"
#include "cryptonote_basic/cryptonote_format_utils.h"
#include "device/device_trezor.h"
#include "helpers.h"
#include "test_device.h"

namespace
{
// A registry of the test's own: the software device under "default" and a
// test device standing in for the hardware one under "Ledger".
struct own_registry
{
  hw::device_registry registry;
  // Registration hands both devices to the registry, so these pointers do not own them. They are
  // kept to compare addresses with what a lookup returns.
  hw::core::device_default *software = new hw::core::device_default();
  hwtest::test_device *ledger = new hwtest::test_device();

  own_registry()
  {
    // The registry knows it by name only; this makes get_type agree with that name.
    ledger->report_type(hw::device::TYPE_LEDGER);
    EXPECT_TRUE(registry.register_device("default", software));
    EXPECT_TRUE(registry.register_device("Ledger", ledger));
  }
};

// A lookup cuts the descriptor at its first colon and needs an exact match of the rest, including
// case and spaces. "Ledger:0001:1" finds "Ledger", while ":x" leaves an empty name and fails.
TEST(device_registry, lookup_by_the_name_before_the_first_colon)
{
  own_registry r;
  struct row
  {
    std::string descriptor;
    hw::device *expected;  // null: the lookup fails
  };
  const std::vector<row> rows = {
      {"default", r.software},
      {"default:x", r.software},
      {"default:", r.software},
      {"default:a:b", r.software},
      {"Ledger", r.ledger},
      {"Ledger:", r.ledger},
      {"Ledger:0001:1", r.ledger},
      {":x", nullptr},
      {":", nullptr},
      {"", nullptr},
      {"ledger", nullptr},
      {"DEFAULT", nullptr},
      {"Ledger ", nullptr},
      {" default", nullptr},
  };
  for (const row &c : rows)
  {
    SCOPED_TRACE("descriptor '" + c.descriptor + "'");
    if (c.expected)
    {
      // Compares addresses, so an equal but separate device would not pass.
      EXPECT_EQ(c.expected, &r.registry.get_device(c.descriptor));
      continue;
    }
    const devtest::captured_log log;
    try
    {
      r.registry.get_device(c.descriptor);
      ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error &e)
    {
      // The error carries the full descriptor, not just the part before the colon.
      EXPECT_EQ("device not found: " + c.descriptor, e.what());
    }
    const std::vector<std::string> lines = log.messages("serialization");
    const std::vector<std::string> expected = {
        "Device not found in registry: '" + c.descriptor + "'. Known devices: ", " - Ledger", " - default"};
    // The known devices are listed in name order, where the capital L of "Ledger" sorts before the
    // small d of "default".
    EXPECT_EQ(expected, lines);
  }
}

TEST(device_registry, a_taken_name_is_refused_and_the_first_device_stays)
{
  own_registry r;
  auto second = std::make_unique<hw::core::device_default>();
  // get() only lends the pointer. A registry that kept it after refusing would delete the device a
  // second time.
  EXPECT_FALSE(r.registry.register_device("default", second.get()));
  EXPECT_EQ(r.software, &r.registry.get_device("default"));
  // The refused device is still the caller's: it is destroyed here, once.
  second.reset();
  EXPECT_EQ(2u, r.registry.devices().size());

  auto third = std::make_unique<hwtest::test_device>();
  // release() gives up ownership, which is right here because the name is free and the
  // registration succeeds.
  EXPECT_TRUE(r.registry.register_device("Trezor", third.release()));
  EXPECT_EQ(3u, r.registry.devices().size());
}

// default_core_device must point at the very object the registry serves, since other code may
// reach the software device either way.
TEST(device_registry, process_wide_registry_serves_the_software_device)
{
  hw::device &dev = hw::get_device("default");
  EXPECT_EQ(hw::core::default_core_device, &dev);
  EXPECT_EQ(&dev, &hw::get_device("default:anything"));
  EXPECT_EQ("default_core_device", dev.get_name());
  EXPECT_EQ(hw::device::TYPE_SOFTWARE, dev.get_type());
  EXPECT_EQ(hw::get_device_registry(), hw::get_device_registry());
  // The software device and the Ledger; the Ledger sorts first.
  EXPECT_EQ(2u, hw::get_device_registry()->devices().size());
  EXPECT_EQ(hw::device::TYPE_LEDGER, hw::get_device("Ledger").get_type());
  const devtest::captured_log log;
  // A failed lookup must not add a device; the list logged below still has the two known names.
  EXPECT_THROW(hw::get_device("Trezor"), std::runtime_error);
  const std::vector<std::string> expected = {"Device not found in registry: 'Trezor'. Known devices: ",
                                             " - Ledger", " - default"};
  EXPECT_EQ(expected, log.messages("serialization"));
}

TEST(device_registry, process_wide_registration_refuses_a_taken_name)
{
  auto extra = std::make_unique<hw::core::device_default>();
  EXPECT_FALSE(hw::register_device("default", extra.get()));
  // Creating, refusing and later destroying a second software device must leave the global pointer
  // on the registered one.
  EXPECT_EQ(hw::core::default_core_device, &hw::get_device("default"));
}

// Run in a child process: clearing is for good in a process.
TEST(device_registry_death, clearing_deletes_the_devices_and_later_lookups_fail_cleanly)
{
  // Expectations that fail in the child would not reach the parent, so the outcome is folded into
  // the exit code: 0 if all conditions held, otherwise 1. std::_Exit ends the child without
  // running static destructors.
  EXPECT_EXIT(
      {
        hw::get_device("default");
        hw::clear_device_registry();
        const bool cleared = hw::get_device_registry(true) == nullptr && hw::core::default_core_device == nullptr;
        bool refused = false;
        try
        {
          // After clearing, a lookup must fail with the ordinary error; it must neither rebuild
          // the registry nor touch a deleted device.
          hw::get_device("default");
        }
        catch (const std::runtime_error &e)
        {
          refused = std::string(e.what()) == "device not found: default";
        }
        std::_Exit(cleared && refused && !hw::register_device("x", nullptr) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Clearing first resets default_core_device to null, which register_all needs before it can create
// the software device again. With the name taken, it must leave both the map and the pointer
// alone. With an empty map it creates the device and sets the pointer, and destroying that device
// must set the pointer back to null.
TEST(device_registry_death, software_family_registration_leaves_a_taken_name)
{
  // Runs in a child because the process-wide registry is lost for good.
  EXPECT_EXIT(
      {
        hw::get_device("default");
        hw::clear_device_registry();
        hw::device_map taken;
        auto *first = new hwtest::test_device();
        taken.emplace("default", std::unique_ptr<hw::device>(first));
        hw::core::register_all(taken);
        const bool kept = taken.size() == 1 && taken["default"].get() == first && !hw::core::default_core_device;
        hw::device_map fresh;
        hw::core::register_all(fresh);
        const bool made = fresh.size() == 1 && fresh["default"].get() == hw::core::default_core_device &&
                          fresh["default"]->get_name() == "default_core_device";
        fresh.clear();
        std::_Exit(kept && made && !hw::core::default_core_device ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(device_registry, the_software_family_has_one_owner)
{
  // This lookup comes first so that the software device already exists and has its owner when
  // register_all is called.
  hw::device &global = hw::get_device("default");
  // The process-wide device already belongs to the process-wide registry;
  // a second registry gets no second owner of it.
  hw::device_map other;
  hw::core::register_all(other);
  // A second entry for the same object would delete it twice.
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(&global, hw::core::default_core_device);

  hw::device_map trezor;
  // Neither form has a device to add; the map must stay empty.
  hw::trezor::register_all(trezor);
  hw::trezor::register_all();
  EXPECT_TRUE(trezor.empty());
}

// The values wallet files store; they never change.
TEST(device_interface, fixed_enumeration_values)
{
  EXPECT_EQ(0u, hw::device::MODE_NONE);
  EXPECT_EQ(1u, hw::device::MODE_CREATE_REAL);
  EXPECT_EQ(2u, hw::device::MODE_CREATE_TRIAL);
  EXPECT_EQ(3u, hw::device::MODE_PARSE);
  EXPECT_EQ(0u, hw::device::TYPE_SOFTWARE);
  EXPECT_EQ(1u, hw::device::TYPE_LEDGER);
  EXPECT_EQ(2u, hw::device::TYPE_TREZOR);
  EXPECT_EQ(0u, hw::device::PROTOCOL_LOCAL);
  EXPECT_EQ(1u, hw::device::PROTOCOL_RELAYED);
  EXPECT_EQ(2u, hw::device::PROTOCOL_COLD);
  // The width counts as much as the values, because a stored mode takes this many bytes.
  EXPECT_EQ(4u, sizeof(hw::device::device_mode));
}

// A device that defines only what the interface leaves to each device keeps
// every base default.
TEST(device_interface, base_defaults)
{
  hw::core::device_default dev;
  // Calls go through the base reference, as callers of the interface make them.
  hw::device &base = dev;
  EXPECT_EQ(hw::device::MODE_NONE, base.get_mode());
  EXPECT_TRUE(base.set_mode(hw::device::MODE_PARSE));
  EXPECT_EQ(hw::device::MODE_PARSE, base.get_mode());
  // 77 is no named mode, which shows that set_mode stores what it is given without checking it.
  // The odd value also serves as a marker for the check after the notices below.
  EXPECT_TRUE(base.set_mode(static_cast<hw::device::device_mode>(77)));
  EXPECT_EQ(77u, base.get_mode());
  EXPECT_EQ(hw::device::PROTOCOL_LOCAL, base.device_protocol());
  EXPECT_FALSE(base.has_ki_cold_sync());
  EXPECT_FALSE(base.has_tx_cold_sign());
  EXPECT_TRUE(base.has_ki_live_refresh());

  cryptonote::account_keys keys = devtest::make_account(1, dev);
  cryptonote::keypair eph;
  crypto::key_image ki;
  EXPECT_FALSE(base.compute_key_image(keys, devtest::make_keys(2).pub, {}, 0, {0, 0}, eph, ki));

  hw::i_device_callback callback;
  // These calls return nothing to compare, so the test asks that they do not throw and that the
  // mode is still 77 afterwards.
  base.set_callback(&callback);
  base.set_derivation_path("44'/128'/0'");
  base.set_pin(hoxa::wipeable_string("1234"));
  base.set_passphrase(hoxa::wipeable_string("secret"));
  base.computing_key_images(true);
  base.computing_key_images(false);
  base.set_network_type(cryptonote::TESTNET);
  base.display_address({0, 1}, std::nullopt);
  // None of the notices touches the stored mode.
  EXPECT_EQ(77u, base.get_mode());
  // A null result shows that the software device does not offer the cold-signing interface.
  EXPECT_EQ(nullptr, dynamic_cast<hw::device_cold *>(&base));

  // The callback's own defaults supply neither a PIN nor a passphrase, so a user interface has to
  // override them.
  EXPECT_FALSE(callback.on_pin_request());
  bool on_device = false;
  EXPECT_FALSE(callback.on_passphrase_request(on_device));
}

TEST(software_device, identity_and_lifecycle)
{
  hw::core::device_default dev;
  EXPECT_FALSE(static_cast<bool>(dev));
  EXPECT_EQ("", dev.get_name());
  // The device keeps the whole text; cutting at a colon is done by the registry alone.
  EXPECT_TRUE(dev.set_name("default:with text"));
  EXPECT_EQ("default:with text", dev.get_name());
  EXPECT_TRUE(dev.init());
  EXPECT_TRUE(dev.connect());
  EXPECT_TRUE(dev.disconnect());
  EXPECT_TRUE(dev.release());
  EXPECT_EQ(hw::device::TYPE_SOFTWARE, dev.get_type());
  dev.lock();
  // The lock can be taken again by the thread that holds it. Two acquisitions need two unlocks,
  // hence the pair below.
  EXPECT_TRUE(dev.try_lock());
  dev.unlock();
  dev.unlock();
  EXPECT_TRUE(dev.close_tx());
}

// The software device works on keys its callers pass in, so asking it for an address or keys must
// throw and not return unfilled values.
TEST(software_device, has_no_address_or_keys_of_its_own)
{
  hw::core::device_default dev;
  cryptonote::account_public_address address;
  crypto::secret_key view, spend;
  struct row
  {
    const char *operation;
    std::function<void()> call;
  };
  const std::vector<row> rows = {
      {"get_public_address", [&] { dev.get_public_address(address); }},
      {"get_secret_keys", [&] { dev.get_secret_keys(view, spend); }},
  };
  for (const row &c : rows)
  {
    try
    {
      c.call();
      ADD_FAILURE() << c.operation << " did not throw";
    }
    catch (const std::runtime_error &e)
    {
      // The message names the refused function, so the operation text in a row must match the
      // member's name exactly.
      EXPECT_EQ(std::string("device function not supported: ") + c.operation + " (declared in device/device.h)",
                e.what());
    }
  }
}

TEST(test_device, counts_scripts_and_reports)
{
  hwtest::test_device dev;
  dev.report_type(hw::device::TYPE_TREZOR);
  dev.report_protocol(hw::device::PROTOCOL_COLD);
  EXPECT_EQ(hw::device::TYPE_TREZOR, dev.get_type());
  EXPECT_EQ(hw::device::PROTOCOL_COLD, dev.device_protocol());
  EXPECT_TRUE(dev.set_mode(hw::device::MODE_CREATE_TRIAL));
  EXPECT_EQ(hw::device::MODE_CREATE_TRIAL, dev.get_mode());
  // A reported mode hides the stored one without replacing it: get_mode gives MODE_CREATE_REAL
  // until nullopt lifts the report, then the MODE_CREATE_TRIAL set earlier.
  dev.report_mode(hw::device::MODE_CREATE_REAL);
  EXPECT_EQ(hw::device::MODE_CREATE_REAL, dev.get_mode());
  dev.report_mode(std::nullopt);
  EXPECT_EQ(hw::device::MODE_CREATE_TRIAL, dev.get_mode());

  // The two numbers mean one call let through, then one call affected, so three calls give true,
  // false, true.
  dev.script("open_tx", hwtest::test_device::action::refuse, 1, 1);
  crypto::secret_key k;
  EXPECT_TRUE(dev.open_tx(k));
  EXPECT_FALSE(dev.open_tx(k));
  EXPECT_TRUE(dev.open_tx(k));
  // open_tx draws its key through the device's own generate_keys.
  EXPECT_EQ(3u, dev.calls("open_tx"));
  // The refused call does not reach generate_keys, so three calls of open_tx make two of these.
  EXPECT_EQ(2u, dev.calls("generate_keys"));

  // Without numbers the script applies from the first call and stays until clear_scripts, so the
  // second call throws too.
  dev.script("close_tx", hwtest::test_device::action::raise);
  EXPECT_THROW(dev.close_tx(), std::runtime_error);
  EXPECT_THROW(dev.close_tx(), std::runtime_error);
  dev.script("get_subaddress", hwtest::test_device::action::refuse);
  cryptonote::account_keys keys = devtest::make_account(3, dev);
  // get_subaddress has no bool to return, so a scripted refusal surfaces as an exception.
  EXPECT_THROW(dev.get_subaddress(keys, {0, 1}), std::runtime_error);
  dev.clear_scripts();
  EXPECT_TRUE(dev.close_tx());

  // A refused call is journalled like the others: the second open_tx has no generate_keys after
  // it. The report_ and script calls that set up the device do not appear.
  const std::vector<std::string> head = {"get_type", "device_protocol", "set_mode", "get_mode", "get_mode",
                                         "get_mode", "open_tx", "generate_keys", "open_tx", "open_tx",
                                         "generate_keys"};
  const std::vector<std::string> journal = dev.journal();
  // Guards the iterator range below, which would run past the end of a shorter journal. Only the
  // head is compared, so entries from later calls do not matter.
  ASSERT_GE(journal.size(), head.size());
  EXPECT_EQ(head, std::vector<std::string>(journal.begin(), journal.begin() + head.size()));
  // Resets the counts and the journal together, so a test can start measuring after its setup.
  dev.reset_counts();
  EXPECT_EQ(0u, dev.calls("open_tx"));
  EXPECT_TRUE(dev.journal().empty());
}
}  // namespace
