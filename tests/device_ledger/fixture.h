// Shared set-up of the Ledger tests: a fake application plugged into the HID
// stand-in and a device object connected to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/device_ledger.h"
#include "fake_ledger.h"

namespace ledgertest
{
crypto::secret_key fixed_secret(unsigned seed);
std::string hex(const void *data, std::size_t len);
template <class T> std::string hex(const T &v) { return hex(&v, sizeof(v)); }
standin::bytes unhex(const std::string &text);

// The Ledger device with its state readable by the tests.
class inspectable_ledger : public hw::ledger::device_ledger
{
public:
  const unsigned char *sent() const { return send_buffer; }
  const unsigned char *received() const { return receive_buffer; }
  unsigned int received_length() const { return receive_length; }
  unsigned int last_status() const { return status_word; }
  bool is_transaction_open() const { return transaction_open; }
  bool has_view_key() const { return view_key_known; }
  bool lists_empty() const { return output_keys.empty() && secret_macs.empty(); }
  hw::io::device_io_hid &hid() { return transport; }
};

class connected_ledger : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;
  // The APDUs the device received since the last call.
  std::vector<standin::bytes> take_commands();

  std::unique_ptr<fake::ledger_app> app;
  std::unique_ptr<inspectable_ledger> dev;
  cryptonote::account_keys placeholder_keys;
};

// Runs f and returns the text of the std::runtime_error it throws, or "".
template <class F> std::string error_of(F &&f)
{
  try
  {
    f();
  }
  catch (const std::runtime_error &e)
  {
    return e.what();
  }
  return "";
}
}  // namespace ledgertest
