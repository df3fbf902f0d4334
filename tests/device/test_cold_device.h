// A test device that also offers the cold-signing interface: it reports the
// cold protocol and both cold flags, answers parse_tx_key_aux and
// recover_tx_keys from canned records and keys, and records every such call.
//
// Compile tests/device/test_cold_device.cpp and test_device.cpp into a test
// program and link `device`.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "test_device.h"

namespace hwtest
{
class test_cold_device : public test_device, public hw::device_cold
{
public:
  test_cold_device();

  // parse_tx_key_aux of these aux bytes gives the record; recover_tx_keys
  // of a record whose first string is tx_key_data gives the keys.
  void can(const std::string &aux, const hw::tx_key_aux_record &record, std::vector<crypto::secret_key> keys);
  void set_get_tx_key_supported(bool supported) { m_supported = supported; }

  // Each cold call as "parse:<aux>" or "recover:<tx_key_data>", in order.
  std::vector<std::string> cold_calls;
  // The records recover_tx_keys was given, and the view keys with them.
  std::vector<hw::tx_key_aux_record> recovered_from;
  std::vector<crypto::secret_key> view_keys_seen;

  bool has_ki_cold_sync() const override { return true; }
  bool has_tx_cold_sign() const override { return true; }
  bool is_get_tx_key_supported() const override { return m_supported; }
  void parse_tx_key_aux(hw::tx_key_aux_record &record, const std::string &aux) override;
  void recover_tx_keys(std::vector<crypto::secret_key> &tx_keys, const hw::tx_key_aux_record &record,
                       const crypto::secret_key &view_key_priv) override;

private:
  bool m_supported = true;
  std::map<std::string, hw::tx_key_aux_record> m_records;
  std::map<std::string, std::vector<crypto::secret_key>> m_keys;
};
}  // namespace hwtest
