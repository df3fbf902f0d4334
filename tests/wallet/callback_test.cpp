// Defaults of the wallet's host callback and of the key-device interface.
#include <gtest/gtest.h>

#include "device/device.h"
#include "wallet/wallet2.h"

namespace
{
struct silent_host : tools::i_wallet2_callback
{
};

struct plain_cold : hw::device_cold
{
};
} // namespace

TEST(wallet_callback, device_prompts_default_to_the_device)
{
  silent_host host;
  tools::i_wallet2_callback &cb = host;
  bool on_device = false;
  EXPECT_FALSE(cb.on_device_passphrase_request(on_device).has_value());
  EXPECT_TRUE(on_device);
  EXPECT_FALSE(cb.on_device_pin_request().has_value());
  EXPECT_FALSE(cb.on_get_password("reason").has_value());
  // The others only have to return.
  cb.on_device_button_request(7);
  cb.on_device_button_pressed();
  cb.on_device_progress(hw::device_progress{});
  cb.on_lw_new_block(1);
  cb.on_lw_money_received(1, crypto::hash{}, 2);
  cb.on_lw_unconfirmed_money_received(1, crypto::hash{}, 2);
  cb.on_lw_money_spent(1, crypto::hash{}, 2);
  cb.on_new_block(1, cryptonote::block{});
  cb.on_reorg(1, 2, 3);
  cb.on_money_received(1, crypto::hash{}, cryptonote::transaction{}, 2, 0, {}, false, 0);
  cb.on_unconfirmed_money_received(1, crypto::hash{}, cryptonote::transaction{}, 2, {});
  cb.on_money_spent(1, crypto::hash{}, cryptonote::transaction{}, 2, cryptonote::transaction{}, {});
  cb.on_skip_transaction(1, crypto::hash{}, cryptonote::transaction{});
  cb.on_pool_tx_removed(crypto::hash{});
}

TEST(wallet_callback, device_adapter_does_not_own_its_wallet)
{
  // Destroying the adapter leaves the wallet pointer alone.
  auto adapter = std::make_unique<tools::wallet_device_callback>(nullptr);
  adapter.reset();
  SUCCEED();
}

TEST(wallet_callback, software_device_keeps_the_interface_defaults)
{
  hw::device &dev = hw::get_device("default");
  EXPECT_FALSE(dev.has_ki_cold_sync());
  EXPECT_FALSE(dev.has_tx_cold_sign());
  EXPECT_EQ(dev.device_protocol(), 0u);
  EXPECT_TRUE(dev.set_mode(hw::device::MODE_PARSE));
  EXPECT_EQ(dev.get_mode(), hw::device::MODE_PARSE);
  EXPECT_TRUE(dev.set_mode(hw::device::MODE_NONE));
  // These ignore their argument.
  dev.set_callback(nullptr);
  dev.set_derivation_path("m/44'/0'");
  dev.computing_key_images(true);
  dev.set_network_type(cryptonote::STAGENET);
  dev.display_address(cryptonote::subaddress_index{0, 1}, std::nullopt);

  plain_cold cold;
  EXPECT_FALSE(cold.is_get_tx_key_supported());
}
